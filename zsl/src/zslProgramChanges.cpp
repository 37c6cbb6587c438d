#include "zsl/zslProgramChanges.h"

// Starts above the zero a fresh cache entry holds, so no entry is current
// before its first look-up.
std::atomic<uint64_t> CProgramChanges::ms_iCount{1};
