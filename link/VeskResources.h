// Texts built into the library from link/vesk_com.idl and link/vesk_com.rgs.
#pragma once

const char* VeskTypeLibrary();
const char* VeskRegistryScript();
