#pragma once
#include "yem/yStr.h"

// Every data file the library opens is first passed through the add-on file
// mapping, which the client installs once its add-on manager exists. Until
// then, also in static initialisers, every path maps to itself.
using YFileNameMapper = YStr (*)(const char* p_pkPath);

// Installs the mapper for reads (null restores the identity); returns the
// previous one.
YFileNameMapper YSetFileNameMapper(YFileNameMapper p_pfMapper);

// The path through which p_pkPath is to be opened for reading; a null path
// gives the null string.
YStr YMapFileName(const char* p_pkPath);

// Files opened for writing take a mapping of their own: add-ons redirect
// what the game reads, never where it writes.
YFileNameMapper YSetWriteFileNameMapper(YFileNameMapper p_pfMapper);
YStr YMapWriteFileName(const char* p_pkPath);
