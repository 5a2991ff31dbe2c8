// Where the configuration files live. The design keeps them in
// "\My Tarnwell Data\QVX" at the root of the current drive; the user's home
// folder stands for that root here ($HOME/My Tarnwell Data/QVX), since a
// user cannot make folders at "/".
#pragma once

#include <wx/string.h>

// The home folder is folders::Home(); with none the folders are "" (the
// file dialogs then start in the current folder) and the default file is
// Untitled.cfg there.
wxString DataFolderParent();    // $HOME/My Tarnwell Data
wxString DataFolder();          // $HOME/My Tarnwell Data/QVX
wxString DefaultConfigFile();   // $HOME/My Tarnwell Data/QVX/Untitled.cfg

// Makes the parent folder, then the data folder. A folder that exists, or
// one that cannot be made, is passed over: the file dialog or the file's
// own open or save then says what is wrong.
void CreateDataFolders();
