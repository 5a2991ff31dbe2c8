/*
 * Builds the configuration paths from the user's home directory, each on top of the previous one,
 * and creates the two folders one level at a time, parent first.
 */
#include "config/DataFolder.h"

#include <wx/utils.h>

#include <filesystem>
#include <system_error>

wxString DataFolderParent()
{
    return wxGetHomeDir() + "/My Tarnwell Data";
}

wxString DataFolder()
{
    return DataFolderParent() + "/QVX";
}

wxString DefaultConfigFile()
{
    return DataFolder() + "/Untitled.cfg";
}

void CreateDataFolders()
{
    for (const wxString& folder : {DataFolderParent(), DataFolder()}) {
        std::error_code ignored;
        std::filesystem::create_directory(std::filesystem::path(folder.fn_str().data()), ignored);
    }
}
