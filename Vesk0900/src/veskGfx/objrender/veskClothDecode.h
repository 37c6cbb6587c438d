#pragma once
// Cloth vertex records to positions: the 13-bit codes dequantised in the
// geometry block's box and placed by a matrix (row vectors, translation in
// the fourth row). Records are 8 bytes, or 16 with the bone block.
#include "yem/yVec.h"

#include <cstdint>

namespace Vesk {

struct SClothSub;

// Writes the sub-mesh's vertex count of positions.
void DecodeClothVertices(const SClothSub& p_krSub, int32_t p_iRecordBytes, Vec3* po_pvOut, const float p_afMin[3],
                         const float p_afMax[3], const float p_afMatrix[16]);
// 16-byte records skinned: each position placed by M (with translation),
// then blended over up to four weighted bones (a 0xFF index or a 0 weight
// ends the list; an index at or past p_iBones is skipped), then moved by
// M's translation once more. A vertex without influences keeps p x M.
void DecodeClothVerticesSkinned(const SClothSub& p_krSub, Vec3* po_pvOut, const float p_afMin[3],
                                const float p_afMax[3], const float p_afMatrix[16], const float* p_pkBones,
                                int32_t p_iBones);

}  // namespace Vesk
