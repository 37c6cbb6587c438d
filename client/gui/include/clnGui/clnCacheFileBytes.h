#pragma once

#include "yem/yStr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cln {

// Reads a whole cache file in chunks; false when it cannot be opened or holds
// more than p_iMaxBytes (what was read is then left in po_rxBytes).
bool ReadCacheFileBytes(const YStr& p_krFile, size_t p_iMaxBytes, std::vector<uint8_t>& po_rxBytes);

}  // namespace cln
