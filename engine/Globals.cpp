/*
 * Gives each thread its own port number and channel counter, zero-initialized.
 */
#include "engine/Globals.h"

constinit thread_local std::uint32_t g_nCommPort = 0;
constinit thread_local int g_nChannel = 0;
