/*
 * Defines the shared port number and channel counter, both starting at 0.
 */
#include "engine/Globals.h"

std::uint32_t g_nCommPort = 0;
int g_nChannel = 0;
