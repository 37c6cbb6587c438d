#pragma once
// The check a texture file passes before any decoder sees it: the sizes,
// depth, level count and format its header claims against the bytes really
// in the file and the device's limits. DDS, TGA, BMP, JPEG and PNG files are
// known; anything else is refused, since nothing here can vouch for it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vesk {

struct STextureLimits
{
    uint32_t m_iMaxWidth = 0;
    uint32_t m_iMaxHeight = 0;
    uint32_t m_iMaxDepth = 0;  // edge of a volume texture
};

struct STextureFileFacts
{
    uint32_t m_iWidth = 0;
    uint32_t m_iHeight = 0;
    uint32_t m_iDepth = 1;
    uint32_t m_iLevels = 1;
};

// The most of a file's start the check reads: enough for any header and for
// the markers a JPEG may put before its frame header.
constexpr size_t kiTextureHeadBytes = 262144;

// p_pkHead holds the file's first p_iHeadSize bytes (all of it, or at
// least kiTextureHeadBytes), p_iFileSize is the file's whole size, and the
// name's extension tells a TGA (which has no signature). Null when the
// file passes, else the reason for the log line; po_rxFacts gets what the
// header says.
const char* CheckTextureFile(const uint8_t* p_pkHead, size_t p_iHeadSize, uint64_t p_iFileSize, const char* p_pkName,
                             const STextureLimits& p_krLimits, STextureFileFacts& po_rxFacts);

// Reads the file's start and size for the check; false when it can't be read.
bool ReadTextureFileHead(const char* p_pkPath, std::vector<uint8_t>& po_rviHead, uint64_t& po_riFileSize);

}  // namespace Vesk
