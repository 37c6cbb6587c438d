#pragma once
// Turns the chunk tree of one object-description or animation file into one
// entry of a bank. A load that fails releases everything it allocated and
// leaves the entry empty.
#include "veskGfx/veskObjEntry.h"

#include <cstdint>

class CUOFFileReader;
class CUOFReadChunk;

namespace Vesk {

inline constexpr uint32_t kiMaxPoseClothVertices = 256;
// Blocks one file may take: releasing many tiny blocks costs the arena's
// allocator time that grows with the square of their number.
inline constexpr int32_t kiMaxFileBlocks = 8192;

struct SObjLoadSource
{
    CUOFFileReader& m_rxReader;
    CUOFReadChunk& m_rxRoot;
    const char* m_pkFileName;  // for messages only
};

// The entry must be empty. True with the entry filled and bit 0 of its flags
// set.
bool LoadObjectEntry(CObjArena& p_rxArena, CGeneralObject& p_rxEntry, uint32_t p_iKind, const SObjLoadSource& p_krSrc,
                     SBankHeader& p_rxBank);
bool LoadAnimEntry(CObjArena& p_rxArena, SAnimEntry& p_rxEntry, uint32_t p_iKind, const char* p_pkName,
                   uint32_t p_iFrames, const SObjLoadSource& p_krSrc, SBankHeader& p_rxBank);

// Inverse bind matrices of a read skeleton: tail bones numbered last.
bool BuildBindPose(CObjArena& p_rxArena, SSkeletonRec& p_rxSkeleton);

}  // namespace Vesk
