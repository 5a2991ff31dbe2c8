// The window's side of the history: switched on as the settings say at
// start, and File, History..., whose window opens an entry as the
// configuration, compares with the pages and keeps its settings.
#pragma once

class wxConfigBase;
class wxWindow;

// Records the window's operations unless the settings say otherwise.
void StartHistory(wxConfigBase* settings);
// The History window of the main frame.
void ShowHistoryWindow(wxWindow* frame);
