// The render caches of the terrain: tile words, class-2 weights and slope
// texture coordinates, each computed on first use.
#include "veskGfx/veskTerrain.h"

#include <cmath>

namespace Vesk {

namespace {

// Turns the terrain's cell classes and heights into small values for drawing and stores them in
// the terrain's own arrays. A getter maps a block and a local position to a flat index, checks for
// the mark of a missing entry, then computes and stores what is missing. Tile words and weights
// both start from the classes at a cell's four corners, while a slope record samples the block's
// heights and measures lengths along the surface. Tiles and weights outside the stored range are
// computed but not kept; a slope record outside it is refused with null.
constexpr uint8_t kaiTerrainClass2Weights[5] = {0, 128, 160, 192, 255};

// Class in bits 0..3, column in 4..8, row in 9..13, kind in 14..15, so column and row must lie in
// 0..31. Class 2, column 5, row 3 and kind 1 give 0x4652.
uint16_t TerrainPlainTile(int32_t p_iClass, int32_t p_iColumn, int32_t p_iRow, uint32_t p_iKind)
{
    return static_cast<uint16_t>((p_iKind << 14) | static_cast<uint32_t>(p_iClass) |
                                 (static_cast<uint32_t>(p_iColumn) << 4) | (static_cast<uint32_t>(p_iRow) << 9));
}

// Positions 0..4 along one row or column of the block's 5 x 5 grid.
void TerrainSlopeRun(const float p_afH[5], uint8_t po_aiOut[3])
{
    float afSum[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (int32_t k = 1; k <= 4; ++k) {
        // Grid points are 8 units apart, so the factor 1/8 makes a flat step exactly 1 long and
        // the total at least 4, which keeps the division below away from zero.
        const float fRise = std::fabs(p_afH[k] - p_afH[k - 1]) * 0.125f;
        afSum[k] = afSum[k - 1] + std::sqrt(1.0f + fRise * fRise);
    }
    for (int32_t k = 1; k <= 3; ++k) {
        // Heights 0, 8, 8, 8, 8 give lengths 1.41, 2.41, 3.41 and 4.41, hence 81, 139 and 197: the
        // steep first step takes a larger share of the texture.
        po_aiOut[k - 1] = static_cast<uint8_t>(afSum[k] / afSum[4] * 255.0f);
    }
}

}  // namespace

void CTerrain::CornerClasses(int32_t p_iCellX, int32_t p_iCellY, int32_t po_viK[4]) const
{
    po_viK[0] = ClassAtGlobalCell(p_iCellX, p_iCellY);
    po_viK[1] = ClassAtGlobalCell(p_iCellX + 1, p_iCellY);
    po_viK[2] = ClassAtGlobalCell(p_iCellX, p_iCellY + 1);
    po_viK[3] = ClassAtGlobalCell(p_iCellX + 1, p_iCellY + 1);
}

bool CTerrain::SameClassRun(int32_t p_iCellX, int32_t p_iCellY, int32_t p_iSpan, int32_t p_iClass) const
{
    for (int32_t j = 0; j < p_iSpan; ++j) {
        for (int32_t i = 0; i < p_iSpan; ++i) {
            if (ClassAtGlobalCell(p_iCellX + i, p_iCellY + j) != p_iClass) {
                return false;
            }
        }
    }
    return true;
}

uint16_t CTerrain::ComputeTile(int32_t p_iCellX, int32_t p_iCellY) const
{
    int32_t aiK[4];
    CornerClasses(p_iCellX, p_iCellY, aiK);
    // Kind 3 in the top two bits marks a corner tile, with three bits per corner below it. Corners
    // 1, 2, 1, 1 give 0xC251.
    const uint16_t iCorners = static_cast<uint16_t>(0xC000 | aiK[0] | (aiK[1] << 3) | (aiK[2] << 6) | (aiK[3] << 9));
    if (m_pkTilePages == nullptr || !m_pkTilePages->TilePagesReady()) {
        return iCorners;
    }
    // The variation pattern repeats every 32 cells; the mask also brings negative cells into
    // 0..31.
    const int32_t iGX = p_iCellX & 31;
    const int32_t iGY = p_iCellY & 31;
    const uint32_t iW = m_pkTilePages->GetVariationWord(aiK[0], iGX, iGY);
    if (aiK[1] != aiK[0] || aiK[2] != aiK[0] || aiK[3] != aiK[0]) {
        // Folds the word's low six bits into two, for bits 12..13. Low bits 000111 give 3 ^ 1 ^ 0
        // = 2.
        return static_cast<uint16_t>(iCorners | (((iW ^ (iW >> 2) ^ (iW >> 4)) & 3) << 12));
    }
    // A tile whose corners are not all of the class falls back to the
    // smaller tile, then to the single cell.
    if ((iW & 0x80000000u) != 0 && SameClassRun(p_iCellX - static_cast<int32_t>((iW >> 26) & 3),
                                                p_iCellY - static_cast<int32_t>((iW >> 28) & 3), 5, aiK[0])) {
        return TerrainPlainTile(aiK[0], iGX, iGY, 2);
    }
    // Bits 24 and 25 tell which cell of a 2 x 2 tile this is. Two cells have three corners per
    // side, hence the span of 3; the 4 x 4 tile above needs 5 for the same reason.
    if ((iW & 0x40000000u) != 0 && SameClassRun(p_iCellX - static_cast<int32_t>((iW >> 24) & 1),
                                                p_iCellY - static_cast<int32_t>((iW >> 25) & 1), 3, aiK[0])) {
        return TerrainPlainTile(aiK[0], iGX, iGY, 1);
    }
    return TerrainPlainTile(aiK[0], iGX, iGY, 0);
}

uint16_t CTerrain::GetTile(int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iColumn, int32_t p_iRow)
{
    const int32_t iCellX = p_iBlockX * 8 + p_iColumn;
    const int32_t iCellY = p_iBlockY * 8 + p_iRow;
    const int32_t iIndex = GlobalCellIndex(iCellX, iCellY);
    if (iIndex < 0 || static_cast<size_t>(iIndex) >= m_viTiles.size()) {
        return ComputeTile(iCellX, iCellY);
    }
    if (m_viTiles[iIndex] == kiTileNotComputed) {
        m_viTiles[iIndex] = ComputeTile(iCellX, iCellY);
    }
    return m_viTiles[iIndex];
}

uint8_t CTerrain::GetClass2Weight(int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iColumn, int32_t p_iRow)
{
    const int32_t iCellX = p_iBlockX * 8 + p_iColumn;
    const int32_t iCellY = p_iBlockY * 8 + p_iRow;
    const int32_t iIndex = GlobalCellIndex(iCellX, iCellY);
    // The value 1 marks a weight not yet computed; it can't be mistaken for a result because the
    // weight table doesn't contain it.
    if (iIndex >= 0 && static_cast<size_t>(iIndex) < m_viClass2Weights.size() && m_viClass2Weights[iIndex] != 1) {
        return m_viClass2Weights[iIndex];
    }
    int32_t aiK[4];
    CornerClasses(iCellX, iCellY, aiK);
    int32_t iCount = 0;
    for (int32_t iK : aiK) {
        iCount += iK == 2 ? 1 : 0;
    }
    const uint8_t iWeight = kaiTerrainClass2Weights[iCount];
    if (iIndex >= 0 && static_cast<size_t>(iIndex) < m_viClass2Weights.size()) {
        m_viClass2Weights[iIndex] = iWeight;
    }
    return iWeight;
}

const uint8_t* CTerrain::GetSlopeTexCoords(int32_t p_iBlockX, int32_t p_iBlockY)
{
    const int64_t iBlock = static_cast<int64_t>(p_iBlockY) * m_iWidthBlocks + p_iBlockX;
    if (iBlock < 0 || (iBlock + 1) * kiSlopeRecordBytes > static_cast<int64_t>(m_viSlopeRecords.size())) {
        return nullptr;
    }
    uint8_t* pviRecord = m_viSlopeRecords.data() + iBlock * kiSlopeRecordBytes;
    // A nonzero first byte means the record still has to be filled. The returned pointer leads
    // into m_viSlopeRecords, so it doesn't survive a reallocation of that vector.
    if (pviRecord[0] != 0) {
        pviRecord[0] = 0;
        FillSlopeRecord(p_iBlockX, p_iBlockY, pviRecord);
    }
    return pviRecord;
}

void CTerrain::FillSlopeRecord(int32_t p_iBlockX, int32_t p_iBlockY, uint8_t* po_pviRecord) const
{
    float afH[5][5];
    for (int32_t d = 0; d < 5; ++d) {
        for (int32_t j = 0; j < 5; ++j) {
            afH[d][j] = GetHeight(static_cast<float>(32 * p_iBlockX + 8 * j),
                                  static_cast<float>(32 * p_iBlockY + 8 * d), false);
        }
    }
    for (int32_t i = 0; i < 5; ++i) {
        for (int32_t k = 1; k <= 3; ++k) {
            // 63, 127 and 191, the same bytes TerrainSlopeRun yields for level ground. They stay
            // in place when slope coordinates are switched off.
            const uint8_t iDefault = static_cast<uint8_t>(static_cast<float>(k) * 0.25f * 255.0f);
            po_pviRecord[1 + 3 * i + (k - 1)] = iDefault;
            po_pviRecord[16 + 5 * (k - 1) + i] = iDefault;
        }
    }
    if (!m_bSlopeTexCoords) {
        return;
    }
    for (int32_t d = 0; d < 5; ++d) {
        TerrainSlopeRun(afH[d], po_pviRecord + 1 + 3 * d);
    }
    for (int32_t j = 0; j < 5; ++j) {
        const float afColumn[5] = {afH[0][j], afH[1][j], afH[2][j], afH[3][j], afH[4][j]};
        uint8_t aiV[3];
        TerrainSlopeRun(afColumn, aiV);
        for (int32_t k = 1; k <= 3; ++k) {
            // Bytes 1..15 hold three values per grid row, but bytes 16..30 hold five columns per
            // position k: k = 2 and column 3 land in byte 24.
            po_pviRecord[16 + 5 * (k - 1) + j] = aiV[k - 1];
        }
    }
}

}  // namespace Vesk
