#include "engine/Globals.h"

thread_local std::uint32_t g_nCommPort = 0;
thread_local int g_nChannel = 0;
