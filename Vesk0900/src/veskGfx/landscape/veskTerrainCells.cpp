// Normals and cell classes of the terrain.
#include "veskGfx/veskTerrain.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Vesk {

namespace {

// Sign bit and magnitude; a magnitude that truncates to zero keeps the sign
// bit set, as stored maps have it.
uint32_t TerrainPackComponent(float p_fValue, float p_fScale, int32_t p_iShift, uint32_t p_iMask)
{
    // NaN becomes 0 and larger magnitudes are cut to 1 before the conversion, which would be
    // undefined for NaN or a value out of range. -0.5 at scale 1023 gives magnitude 511 and, with
    // the sign bit, 0x5FF.
    const uint32_t iMagnitude =
        static_cast<uint32_t>(std::min(std::fabs(std::isnan(p_fValue) ? 0.0f : p_fValue), 1.0f) * p_fScale);
    const bool bSign = p_fValue < 0.0f || iMagnitude == 0;
    // The sign sits just above the magnitude, so the mask must be an unbroken run of low ones.
    return ((iMagnitude & p_iMask) << p_iShift) | (bSign ? (p_iMask + 1) << p_iShift : 0);
}

// TerrainPackComponent for a value known to lie in -1..1.
inline uint32_t TerrainPackUnit(float p_fValue, float p_fScale, int32_t p_iShift, uint32_t p_iMask)
{
    // There is no clamp or mask here: a magnitude above 1 would spill into the sign bit and the
    // neighbouring field.
    const uint32_t iMagnitude = static_cast<uint32_t>(std::fabs(p_fValue) * p_fScale);
    const uint32_t iSign = p_fValue < 0.0f || iMagnitude == 0 ? p_iMask + 1 : 0;
    return (iMagnitude | iSign) << p_iShift;
}

// A zero magnitude with its sign bit set comes back as -0.0f, which still compares equal to 0.
float TerrainUnpackComponent(uint32_t p_iWord, float p_fScale, int32_t p_iShift, uint32_t p_iMask)
{
    const float fMagnitude = static_cast<float>((p_iWord >> p_iShift) & p_iMask) / p_fScale;
    return ((p_iWord >> p_iShift) & (p_iMask + 1)) != 0 ? -fMagnitude : fMagnitude;
}

}  // namespace

// A ring of three sample rows, each the columns first..last of one row as
// floats, filled on first use: the normal update reads every sample of the
// rows above and below several times.
class CTerrain::CTerrainNormalRows
{
public:
    // Both ends are included and must be even units: 30 to 64 gives 18 columns.
    CTerrainNormalRows(const CTerrain& p_krTerrain, int32_t p_iFirstX, int32_t p_iLastX)
        : m_krTerrain(p_krTerrain),
          m_iFirstX(p_iFirstX),
          m_iCount((p_iLastX - p_iFirstX) / 2 + 1),
          m_vfRows(static_cast<size_t>(m_iCount) * 3)
    {
    }

    // Takes a unit position between the first and last column; nothing checks the range.
    int32_t Column(int32_t p_iX) const { return (p_iX - m_iFirstX) >> 1; }

    const float* Row(int32_t p_iY)
    {
        // Three neighbouring sample rows fall into three different slots, so the pointers for the
        // rows above, at and below stay valid together. For unit row 6 the rows 4, 6 and 8 use
        // slots 2, 0 and 1; moving on to 8 loads row 10 over row 4 only.
        const int32_t iSlot = (p_iY >> 1) % 3;
        float* pfRow = m_vfRows.data() + static_cast<size_t>(iSlot) * static_cast<size_t>(m_iCount);
        if (m_aiRowOf[iSlot] != p_iY) {
            m_aiRowOf[iSlot] = p_iY;
            Fill(p_iY, pfRow);
        }
        return pfRow;
    }

private:
    void Fill(int32_t p_iY, float* po_pfRow) const
    {
        const std::vector<uint16_t>& krSamples = m_krTerrain.m_viHeights;
        size_t iIndex = static_cast<size_t>(
            m_krTerrain.BlockSampleIndex(m_iFirstX >> 5, p_iY >> 5, (m_iFirstX & 31) >> 1, (p_iY & 31) >> 1));
        int32_t iColumn = (m_iFirstX & 31) >> 1;
        for (int32_t k = 0; k < m_iCount; ++k) {
            // The top bit of a stored sample isn't part of the height; the rest counts in steps of
            // 1/128, so 0x4000 is 128 units.
            po_pfRow[k] = static_cast<float>(krSamples[iIndex] & 0x7FFF) * (1.0f / 128.0f);
            // Column 15 continues in the next block of the same row.
            if (++iColumn == 16) {
                iColumn = 0;
                // Samples lie block by block, 256 to a block, so from column 15 to column 0 of the
                // same row in the next block is 256 - 15 = 241.
                iIndex += 241;
            } else {
                ++iIndex;
            }
        }
    }

    const CTerrain& m_krTerrain;
    int32_t m_iFirstX;
    // Must stay declared before m_vfRows, whose size is initialised from it.
    int32_t m_iCount;
    std::vector<float> m_vfRows;
    // -1 marks an empty slot; real rows start at 0.
    int32_t m_aiRowOf[3] = {-1, -1, -1};
};

// x takes bits 21..30 with its sign in 31, y bits 10..19 with its sign in 20, z bits 0..8 with its
// sign in 9. Straight up packs to 0x801001FF, as the zero x and y carry their sign bits.
// UpdateNormalsRect writes the same layout directly, so the two must change together.
uint32_t CTerrain::PackNormal(const Vec3& p_krvNormal)
{
    return TerrainPackComponent(p_krvNormal.x, 1023.0f, 21, 0x3FF) |
           TerrainPackComponent(p_krvNormal.y, 1023.0f, 10, 0x3FF) |
           TerrainPackComponent(p_krvNormal.z, 511.0f, 0, 0x1FF);
}

// The result isn't normalised again, so its length can be slightly off 1 from the truncation in
// packing.
Vec3 CTerrain::UnpackNormal(uint32_t p_iWord)
{
    return Vec3(TerrainUnpackComponent(p_iWord, 1023.0f, 21, 0x3FF),
                TerrainUnpackComponent(p_iWord, 1023.0f, 10, 0x3FF), TerrainUnpackComponent(p_iWord, 511.0f, 0, 0x1FF));
}

// Takes unit coordinates, and answers straight up where there is no sample.
Vec3 CTerrain::GetNormal(int32_t p_iX, int32_t p_iY) const
{
    const int32_t iIndex = SampleIndex(p_iX, p_iY);
    return iIndex < 0 ? Vec3(0.0f, 0.0f, 1.0f) : UnpackNormal(m_viNormals[iIndex]);
}

Vec3 CTerrain::GetSampleNormal(int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iColumn, int32_t p_iRow) const
{
    const int32_t iIndex = BlockSampleIndex(p_iBlockX, p_iBlockY, p_iColumn, p_iRow);
    return iIndex < 0 ? Vec3(0.0f, 0.0f, 1.0f) : UnpackNormal(m_viNormals[iIndex]);
}

// A value set here lasts only until UpdateNormalsRect next covers the sample and derives it from
// the heights again.
void CTerrain::SetNormal(int32_t p_iX, int32_t p_iY, const Vec3& p_krvNormal)
{
    const int32_t iIndex = SampleIndex(p_iX, p_iY);
    if (iIndex >= 0) {
        m_viNormals[iIndex] = PackNormal(p_krvNormal);
    }
}

// Null stands for the whole map. The list is only walked, not emptied, so the caller clears it
// afterwards, as OnEndFrame does.
void CTerrain::UpdateNormals(const YRectList* p_pkList)
{
    if (p_pkList == nullptr) {
        UpdateNormalsRect(0, 0, m_iWidth, m_iHeight);
        return;
    }
    int32_t iPos = 0;
    YRct xRect;
    p_pkList->BeginIter(iPos);
    while (p_pkList->Next(iPos, xRect)) {
        UpdateNormalsRect(xRect.left, xRect.top, xRect.right, xRect.bottom);
    }
}

// Recomputes the normals of the samples in a rectangle whose right and bottom edges are exclusive.
// It reads m_viHeights, so the heights must be final before the call.
void CTerrain::UpdateNormalsRect(int32_t p_iLeft, int32_t p_iTop, int32_t p_iRight, int32_t p_iBottom)
{
    if (!HasMap()) {
        return;
    }
    // Kept inside the map: a dirty rectangle reaching past the east edge
    // would otherwise write the next block row's normals through the flat
    // index.
    const int32_t iLastX = m_iWidthBlocks * kiBlockUnits - 2;
    // Samples are two units apart, so the last one lies 2 before the edge: unit 126 in a map four
    // blocks high.
    const int32_t iLastY = m_iHeightBlocks * kiBlockUnits - 2;
    // Clearing the lowest bit moves an odd edge down to the sample at or before it, so 5 becomes
    // 4.
    const int32_t iLeft = std::max(p_iLeft & ~1, 0);
    const int32_t iTop = std::max(p_iTop & ~1, 0);
    const int32_t iRight = std::min(p_iRight & ~1, iLastX + 2);
    const int32_t iBottom = std::min(p_iBottom & ~1, iLastY + 2);
    if (iLeft >= iRight || iTop >= iBottom) {
        return;
    }
    // The sample rows around the current one as row-major floats, from the
    // left neighbour of the first sample to the right one of the last.
    CTerrainNormalRows xRows(*this, std::max(iLeft - 2, 0), std::min(iRight, iLastX));
    for (int32_t iY = iTop; iY < iBottom; iY += 2) {
        // At the map's edge the missing neighbour is replaced by the sample itself. The depth then
        // shrinks from 4 to 2, so the slope keeps its scale.
        const int32_t iYU = std::max(iY - 2, 0);
        const int32_t iYD = std::min(iY + 2, iLastY);
        const float* pkfRow = xRows.Row(iY);
        const float* pkfUp = xRows.Row(iYU);
        const float* pkfDown = xRows.Row(iYD);
        const float fDepth = static_cast<float>(iYD - iYU);
        size_t iIndex = static_cast<size_t>(BlockSampleIndex(iLeft >> 5, iY >> 5, (iLeft & 31) >> 1, (iY & 31) >> 1));
        for (int32_t iX = iLeft; iX < iRight; iX += 2) {
            const int32_t iXL = std::max(iX - 2, 0);
            const int32_t iXR = std::min(iX + 2, iLastX);
            // vl x vu + vd x vl + vu x vr + vr x vd of the edge vectors sums
            // to ((yd - yu)(hl - hr), (xr - xl)(hu - hd), (xr - xl)(yd - yu)).
            const float fWidth = static_cast<float>(iXR - iXL);
            const int32_t iK = xRows.Column(iX);
            // With 10 on the left, 14 on the right and no slope along y, an inner sample gets
            // (-16, 0, 16), normalised to (-0.707, 0, 0.707) and packed with magnitudes 723, 0 and
            // 361.
            const float fX = fDepth * (pkfRow[xRows.Column(iXL)] - pkfRow[xRows.Column(iXR)]);
            const float fY = fWidth * (pkfUp[iK] - pkfDown[iK]);
            const float fZ = fWidth * fDepth;
            // Never zero: width and depth are at least 2, so every component
            // of the quotient is a number in -1..1 and the packing needs no
            // guard.
            const float fLength = std::sqrt(fX * fX + fY * fY + fZ * fZ);
            m_viNormals[iIndex] = TerrainPackUnit(fX / fLength, 1023.0f, 21, 0x3FF) |
                                  TerrainPackUnit(fY / fLength, 1023.0f, 10, 0x3FF) |
                                  TerrainPackUnit(fZ / fLength, 511.0f, 0, 0x1FF);
            // Unit 30 of a block is its column 15, where the flat index jumps to the next block as
            // in Fill.
            iIndex += (iX & 31) == 30 ? 241 : 1;
        }
    }
}

// ---- cell classes ----

int32_t CTerrain::GlobalCellIndex(int32_t p_iCellX, int32_t p_iCellY) const
{
    // Floor division: the flat index decides, as for samples.
    const int64_t iBX = p_iCellX >> 3;
    const int64_t iBY = p_iCellY >> 3;
    // Blocks follow one another with 64 cells each. With a map 4 blocks wide, cell (10, 3) is in
    // block 1 at index (8 + 3) * 8 + 2 = 90. Cell (-1, 8) gives 199, a cell of the block row
    // above, because only the final index is checked.
    const int64_t iIndex = ((iBY * m_iWidthBlocks + iBX) * 8 + (p_iCellY & 7)) * 8 + (p_iCellX & 7);
    return iIndex >= 0 && iIndex < static_cast<int64_t>(m_viClasses.size()) ? static_cast<int32_t>(iIndex) : -1;
}

// The class is the low three bits of the cell byte; the upper bits are masked off.
int32_t CTerrain::ClassAtGlobalCell(int32_t p_iCellX, int32_t p_iCellY) const
{
    const int32_t iIndex = GlobalCellIndex(p_iCellX, p_iCellY);
    return iIndex < 0 ? kiOutsideClass : (m_viClasses[iIndex] & 7);
}

int32_t CTerrain::GetCellClass(float p_fX, float p_fY, bool p_bUsePatch) const
{
    // Written as a negated "less than" so that NaN is refused too. The bound also keeps the casts
    // to int32 in range.
    if (!(std::fabs(p_fX) < 1.0e8f && std::fabs(p_fY) < 1.0e8f)) {
        return kiOutsideClass;
    }
    const int32_t iEX = static_cast<int32_t>(p_fX) & ~1;
    const int32_t iEY = static_cast<int32_t>(p_fY) & ~1;
    if (p_bUsePatch && InPatch(iEX, iEY)) {
        return 0;
    }
    // Position (45, 13) becomes (44, 12): block 1, column 3, row 3, index 91. These divisions
    // truncate toward zero while GlobalCellIndex rounds down, so the two match for positions from
    // 0 upwards.
    const int64_t iIndex =
        ((static_cast<int64_t>(iEY / kiBlockUnits) * m_iWidthBlocks + iEX / kiBlockUnits) * 8 + (iEY % 32) / 4) * 8 +
        (iEX % 32) / 4;
    return iIndex >= 0 && iIndex < static_cast<int64_t>(m_viClasses.size()) ? (m_viClasses[iIndex] & 7)
                                                                            : kiOutsideClass;
}

// Fills p_iW * p_iH bytes row by row, for a grid centred on the position.
void CTerrain::GetCellClasses(float p_fX, float p_fY, uint8_t* po_pviGrid, int32_t p_iW, int32_t p_iH) const
{
    // A cell is 4 units wide, so half the grid is 2 units per cell: centre 40 and width 4 start at
    // unit 32, which is cell 8.
    const int32_t iOX = static_cast<int32_t>(std::lround(p_fX - 2.0f * static_cast<float>(p_iW)));
    const int32_t iOY = static_cast<int32_t>(std::lround(p_fY - 2.0f * static_cast<float>(p_iH)));
    const int32_t iCX = (iOX / kiBlockUnits) * 8 + (iOX % kiBlockUnits) / 4;
    const int32_t iCY = (iOY / kiBlockUnits) * 8 + (iOY % kiBlockUnits) / 4;
    for (int32_t j = 0; j < p_iH; ++j) {
        for (int32_t i = 0; i < p_iW; ++i) {
            const int32_t iX = iCX + i;
            const int32_t iY = iCY + j;
            // Both axes are tested here because the flat index alone would let a cell past the
            // side edge read from another block row.
            const bool bInside = iX >= 0 && iX < 8 * m_iWidthBlocks && iY >= 0 && iY < 8 * m_iHeightBlocks;
            po_pviGrid[j * p_iW + i] = static_cast<uint8_t>(bInside ? ClassAtGlobalCell(iX, iY) : kiOutsideClass);
        }
    }
}

// Writes a grid placed as in GetCellClasses and marks what depends on it: the tile words at once,
// the rest through the dirty list that OnEndFrame works off. The result is true even if no cell
// was inside the map.
bool CTerrain::SetCellClasses(float p_fX, float p_fY, const uint8_t* p_pkviGrid, int32_t p_iW, int32_t p_iH)
{
    const int32_t iOX = static_cast<int32_t>(std::lround(p_fX - 2.0f * static_cast<float>(p_iW)));
    const int32_t iOY = static_cast<int32_t>(std::lround(p_fY - 2.0f * static_cast<float>(p_iH)));
    const int32_t iCX = (iOX / kiBlockUnits) * 8 + (iOX % kiBlockUnits) / 4;
    const int32_t iCY = (iOY / kiBlockUnits) * 8 + (iOY % kiBlockUnits) / 4;
    for (int32_t j = 0; j < p_iH && HasMap(); ++j) {
        for (int32_t i = 0; i < p_iW; ++i) {
            const int32_t iX = iCX + i;
            const int32_t iY = iCY + j;
            if (iX >= 0 && iX < 8 * m_iWidthBlocks && iY >= 0 && iY < 8 * m_iHeightBlocks) {
                uint8_t& riCell = m_viClasses[GlobalCellIndex(iX, iY)];
                // Keeps the upper five bits of the cell and limits the class to 7: 0x2B with class
                // 9 becomes 0x2F.
                riCell = static_cast<uint8_t>((riCell & ~7) | std::min<int32_t>(p_pkviGrid[j * p_iW + i], 7));
            }
        }
    }
    ResetTilesAround(iOX / kiBlockUnits, iOY / kiBlockUnits, p_iW, p_iH);
    const int32_t iTX = static_cast<int32_t>(p_fX - 2.0f * static_cast<float>(p_iW));
    const int32_t iTY = static_cast<int32_t>(p_fY - 2.0f * static_cast<float>(p_iH));
    // The rectangle is in units, 4 per cell.
    m_xDirty.AddDirty(iTX, iTY, iTX + 4 * p_iW, iTY + 4 * p_iH);
    return true;
}

void CTerrain::ResetTilesAround(int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iW, int32_t p_iH)
{
    // The range gets a margin of one block because ComputeTile looks up to three cells back and
    // four ahead, so a changed cell can alter tiles in a neighbouring block. Block 2 with 12 cells
    // resets blocks 1 to 4, as far as the map reaches.
    const int32_t iX0 = std::max(p_iBlockX - 1, 0);
    const int32_t iY0 = std::max(p_iBlockY - 1, 0);
    const int32_t iX1 = std::min(p_iBlockX + 1 + p_iW / 8, m_iWidthBlocks - 1);
    const int32_t iY1 = std::min(p_iBlockY + 1 + p_iH / 8, m_iHeightBlocks - 1);
    for (int32_t iBY = iY0; iBY <= iY1; ++iBY) {
        for (int32_t iBX = iX0; iBX <= iX1; ++iBX) {
            const size_t iFirst = static_cast<size_t>(iBY * m_iWidthBlocks + iBX) * 64;
            // GetTile recomputes these 64 words when they are next asked for.
            std::fill_n(m_viTiles.begin() + static_cast<std::ptrdiff_t>(iFirst), 64, kiTileNotComputed);
        }
    }
}

int32_t CTerrain::GetPredominantClass(int32_t p_iBlockX, int32_t p_iBlockY) const
{
    if (!HasMap() || p_iBlockX < 0 || p_iBlockX >= m_iWidthBlocks || p_iBlockY < 0 || p_iBlockY >= m_iHeightBlocks) {
        return kiOutsideClass;
    }
    int32_t aiCount[kiClasses] = {};
    const size_t iFirst = static_cast<size_t>(p_iBlockY * m_iWidthBlocks + p_iBlockX) * 64;
    for (size_t i = 0; i < 64; ++i) {
        // A block's 64 cells are contiguous, so one flat run covers it. The masked class reaches
        // 7, so kiClasses must be at least 8.
        ++aiCount[m_viClasses[iFirst + i] & 7];
    }
    // max_element keeps the first of equal counts: the lower class wins ties.
    return static_cast<int32_t>(std::max_element(aiCount, aiCount + kiClasses) - aiCount);
}

}  // namespace Vesk
