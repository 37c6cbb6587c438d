#pragma once
// The compiler's message codes (zslMessageTable.h) and the process-wide
// list of naming-prefix violations collected during a build.
#include "yem/yStr.h"
#include "zsl/zslMessageTable.h"

#include <cstdint>

// The naming-prefix violations of the current build, one line each. One
// list for the whole program: the checks append, the build driver empties
// it before each parse pass.
void ZslcAddPrefixViolation(const YStr& p_krLine);
void ZslcClearPrefixViolations();
int32_t ZslcPrefixViolationCount();

// Appends every collected violation, each followed by "\n", to po_rsOut;
// false (po_rsOut untouched) when there are none.
bool GetCompilerErrorText(YStr& po_rsOut);
