/*
 * Joins the user's configuration folder and the program's name.
 */
#include "config/SettingsFile.h"

#include "platform/UserFolders.h"

std::string SettingsFile(const std::string& programName)
{
    return folders::Below(folders::ConfigHome(), "Tarnwell/" + programName + ".conf");
}
