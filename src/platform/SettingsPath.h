#pragma once

#include <QString>

// Where the settings file lies: in the working directory the program was started from (not
// beside the executable), named after the executable with the extension ".ini".
// Set once by InitSettingsPath at start-up, read-only afterwards.
extern QString ConfigDir;      // the working directory and one "/"
extern QString ConfigFileName; // ConfigDir and the settings file's name

struct TSettingsPath {
    QString ConfigDir;
    QString ConfigFileName;
};

// ConfigDir is WorkingDir with "/" appended even when it already ends in one ("/" gives "//").
// The file's name is ExecutablePath's last component with the text from its last "." on
// replaced by ".ini", or ".ini" appended when it has no ".".
TSettingsPath SettingsPathFor(const QString& WorkingDir, const QString& ExecutablePath);

// Sets ConfigDir and ConfigFileName from the process's working directory and the executable
// the kernel started (/proc/self/exe), or Argv0 where /proc is not available. Needs no
// application object, so main calls it before creating one.
void InitSettingsPath(const char* Argv0);
