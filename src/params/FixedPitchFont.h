#pragma once
// The font for inputs whose columns must line up with each other.

#include <QFont>

// A font that is fixed-pitch as resolved on this machine. The system's fixed font is the
// first choice, but it is not always fixed-pitch when resolved (some "Mono" families keep
// proportional metrics), so every candidate is checked against what the font database
// gives: then the family the setup installs, then any fixed-pitch family it knows. Only a
// machine without a single fixed-pitch family gets the system's choice as it is.
QFont FixedPitchFont();
