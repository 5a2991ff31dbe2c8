// Where the program keeps its settings, for the window and the qvx command
// alike: <config home>/Tarnwell/<program name>.conf. Not what is in it.
#pragma once

#include <string>

// "" when the user has no home folder: then no settings are read or written.
std::string SettingsFile(const std::string& programName);
