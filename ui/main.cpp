// The program's entry point.
#include "ui/CQVXConfigurationApp.h"

wxIMPLEMENT_APP(CQVXConfigurationApp);
