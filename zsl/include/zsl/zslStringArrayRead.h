#pragma once
// Reading a script's base-library CStringArray from native code.
#include "yem/DynArray.h"
#include "yem/yStr.h"

class CClassInstance;

// Copies a script's CStringArray into po_rvsTexts (emptied first); false,
// with the texts empty, for null or another class's instance.
bool ZslReadStringArray(CClassInstance* p_pxArray, DynArray<YStr>& po_rvsTexts);
