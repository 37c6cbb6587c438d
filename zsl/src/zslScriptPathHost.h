#pragma once
// The path the system opens for a name, links resolved, in the "/" form:
// for the name itself when it exists, else for its nearest existing folder
// with the rest of the name appended. False when no part exists.
#include "yem/yStr.h"

#include <cstdio>

bool ScriptPathHostFinal(const char* p_pkPath, YStr& po_rsFinal);
// The same for a file already open.
bool ScriptPathHostFinalOfFile(std::FILE* p_pxFile, YStr& po_rsFinal);
