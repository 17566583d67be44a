#pragma once
// Shared pieces of the polling and connect tests: waiting while the GUI thread's events
// run, an outside Modbus master, and what the emulator's distance register can hold.

#include "support/emulator/OutsideMaster.h"
#include "support/WaitUntil.h"

// The emulator's distance register stays inside these counts.
inline constexpr int MinDistanceCounts = 3884;
inline constexpr int MaxDistanceCounts = 28884;
