#pragma once
// Where the program's files live: everything is relative to the executable's folder.

#include <QString>

// The executable's folder with a trailing "/".
QString ExeDir();
// ExeDir() + "Config/", + "Styles/", + "Plugins/".
QString ConfigDir();
QString StylesDir();
QString PluginsDir();

// Tests run the windows from their own build folder; this points ExeDir elsewhere
// (an empty text restores the executable's folder).
void SetExeDirOverride(const QString& dir);
