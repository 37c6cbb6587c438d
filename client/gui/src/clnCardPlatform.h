#pragma once
// What the card-bitmap manager needs of the platform.
#include "yem/yStr.h"

#include <cstdint>

namespace cln {

// The last write time of a file as a Windows file time (100 ns units since
// 1601); false when there is no such file.
bool CardFileWriteTime(const char* p_pkPath, uint64_t& po_riTime);

// The configuration's temporary folder, ending in a separator (natively
// empty: the current folder).
YStr CardTempFolder();

// The text of a newly generated GUID; false when none could be made
// (natively a process-wide running number in the same letters).
bool NewGuidText(YStr& po_rsText);

}  // namespace cln
