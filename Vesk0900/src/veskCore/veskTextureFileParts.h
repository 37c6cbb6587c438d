#pragma once
// The per-format halves of the texture file check (veskTextureFileCheck.h)
// and what they share. Each takes the file's start, its whole size and the
// limits, fills the facts and returns null or the reason for refusing.
#include "veskCore/veskTextureFileCheck.h"

namespace Vesk::TextureFile {

struct SFile
{
    const uint8_t* m_pkHead;
    size_t m_iHeadSize;
    uint64_t m_iFileSize;
};

inline uint32_t LE16(const uint8_t* p_pkBytes)
{
    return static_cast<uint32_t>(p_pkBytes[0]) | static_cast<uint32_t>(p_pkBytes[1]) << 8;
}

inline uint32_t BE16(const uint8_t* p_pkBytes)
{
    return static_cast<uint32_t>(p_pkBytes[0]) << 8 | static_cast<uint32_t>(p_pkBytes[1]);
}

inline uint32_t BE32(const uint8_t* p_pkBytes)
{
    return BE16(p_pkBytes) << 16 | BE16(p_pkBytes + 2);
}

// Sizes of at least 1 within the limits (the depth only for a volume).
const char* CheckExtent(const STextureFileFacts& p_krFacts, const STextureLimits& p_krLimits, bool p_bVolume);

const char* CheckDds(const SFile& p_krFile, const STextureLimits& p_krLimits, STextureFileFacts& po_rxFacts);
const char* CheckTga(const SFile& p_krFile, const STextureLimits& p_krLimits, STextureFileFacts& po_rxFacts);
const char* CheckBmp(const SFile& p_krFile, const STextureLimits& p_krLimits, STextureFileFacts& po_rxFacts);
const char* CheckJpeg(const SFile& p_krFile, const STextureLimits& p_krLimits, STextureFileFacts& po_rxFacts);
const char* CheckPng(const SFile& p_krFile, const STextureLimits& p_krLimits, STextureFileFacts& po_rxFacts);

}  // namespace Vesk::TextureFile
