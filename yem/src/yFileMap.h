#pragma once
#include "yStr.h"

// Every data file the library opens is first passed through the add-on file
// mapping, which the client installs once its add-on manager exists. Until
// then, also in static initialisers, every path maps to itself.
using YFileNameMapper = YStr (*)(const char* p_pkPath);

// Installs the mapper (null restores the identity); returns the previous one.
YFileNameMapper YSetFileNameMapper(YFileNameMapper p_pfMapper);

// The path through which p_pkPath is to be opened; a null path gives the
// null string.
YStr YMapFileName(const char* p_pkPath);
