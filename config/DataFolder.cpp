/*
 * Builds each path on the one before it, so a missing home folder passes through as an empty
 * string.
 */
#include "config/DataFolder.h"

#include "platform/UserFolders.h"

#include <filesystem>
#include <system_error>

wxString DataFolderParent()
{
    return wxString::FromUTF8(folders::Below(folders::Home(), "My Tarnwell Data"));
}

wxString DataFolder()
{
    const wxString parent = DataFolderParent();
    return parent.empty() ? wxString() : parent + "/QVX";
}

wxString DefaultConfigFile()
{
    const wxString folder = DataFolder();
    return folder.empty() ? wxString("Untitled.cfg") : folder + "/Untitled.cfg";
}

void CreateDataFolders()
{
    for (const wxString& folder : {DataFolderParent(), DataFolder()}) {
        if (folder.empty())
            continue;
        // create_directory makes a single level, so the parent must come first; this overload
        // reports failure without throwing.
        std::error_code ignored;
        std::filesystem::create_directory(std::filesystem::path(folder.fn_str().data()), ignored);
    }
}
