/*
 * Turns fog-of-war values into drifting puffs over the ground near the camera. BuildSamples comes
 * first and stores flatness and height for 16 points in each grid cell. Build then reads the fog
 * map at the corners of the cells under the given tiles and lists a puff for each point that is
 * dense enough. BuildQuads finally makes a quad and six indices for each listed puff, moved and
 * brightened by time. Without samples Build leaves an empty list, and BuildQuads then returns
 * false.
 */
#include "veskGfx/veskFOWPuffs.h"

#include "veskGfx/veskFOWMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Vesk {

namespace {

// The ground grid is bounded like the fog-of-war map.
constexpr int64_t kiPuffMaxCells = CFOWMap::kiMaxCells;

// A NaN fails the first comparison and comes out as 0.
float PuffClamp01(float p_fValue)
{
    return p_fValue > 0.0f ? (p_fValue < 1.0f ? p_fValue : 1.0f) : 0.0f;
}

Vec3 PuffSub(const Vec3& p_krA, const Vec3& p_krB)
{
    return Vec3(p_krA.x - p_krB.x, p_krA.y - p_krB.y, p_krA.z - p_krB.z);
}

float PuffLength(const Vec3& p_krV)
{
    return std::sqrt(p_krV.x * p_krV.x + p_krV.y * p_krV.y + p_krV.z * p_krV.z);
}

Vec3 PuffNormalised(const Vec3& p_krV)
{
    const float fLength = PuffLength(p_krV);
    // A zero vector stays zero instead of being divided by 0; CameraBasis then rejects it by its
    // length.
    return fLength > 0.0f ? Vec3(p_krV.x / fLength, p_krV.y / fLength, p_krV.z / fLength) : Vec3(0, 0, 0);
}

Vec3 PuffCross(const Vec3& p_krA, const Vec3& p_krB)
{
    return Vec3(p_krA.y * p_krB.z - p_krA.z * p_krB.y, p_krA.z * p_krB.x - p_krA.x * p_krB.z,
                p_krA.x * p_krB.y - p_krA.y * p_krB.x);
}

// Sine to about 1e-3 after reduction to -pi..pi: the puffs' brightness
// wobble needs no more, and the library call dominated the pass.
float PuffFastSin(float p_fX)
{
    constexpr float kfPi = 3.14159265f;
    constexpr float kfTwoPi = 6.28318531f;
    // Shifts by whole turns: 4.0 has a floor term of 1 and becomes about -2.283. The parabola
    // below holds for -pi..pi alone.
    float fX = p_fX - kfTwoPi * std::floor((p_fX + kfPi) / kfTwoPi);
    // A parabola through 0 and both ends, reaching 1 at pi/2 (2 - 1) and -1 at -pi/2.
    const float fY = 4.0f / kfPi * fX - 4.0f / (kfPi * kfPi) * fX * std::fabs(fX);
    // Mixes in the signed square to pull the parabola towards the sine. For pi/6, fY is 0.5556 and
    // the result 0.5000.
    return 0.225f * (fY * std::fabs(fY) - fY) + fY;
}

// Ground distance without the eye's height, left squared so that callers comparing with a limit
// need no root.
float PuffDistanceSq(float p_fX, float p_fY, const Vec3& p_krEye)
{
    return (p_fX - p_krEye.x) * (p_fX - p_krEye.x) + (p_fY - p_krEye.y) * (p_fY - p_krEye.y);
}

// The open interval also turns away a NaN length, since both comparisons fail.
bool PuffUnitish(float p_fLength)
{
    return p_fLength > 0.8f && p_fLength < 1.2f;
}

}  // namespace

// Measures how uneven the ground is around a point by comparing heights on growing rings with the
// centre. Even ground gives flatness 1, broken ground goes down to 0, and AddCellPuffs multiplies
// the density by it.
SFOWSample CFOWPuffField::MakeSample(float p_fX, float p_fY, const HeightFunc& p_krHeight)
{
    const float fE = p_krHeight(p_fX, p_fY);
    float fLargest = 0.0f;
    float fSum = 0.0f;
    float fWeight = 1.0f;
    // Runs four rings, at 2, 3, 4.5 and 6.75; the next would be 10.125 and fails the test at the
    // end. Their weights are 1, 0.7, 0.49 and 0.343, so near bumps count more.
    for (float fR = 2.0f;; fR *= 1.5f) {
        const float afOffsets[8][3] = {{-fR, -fR, 1.0f},  {fR, -fR, 1.0f},  {-fR, fR, 1.0f},   {fR, fR, 1.0f},
                                       {0.0f, -fR, 0.8f}, {0.0f, fR, 0.8f}, {-fR, 0.0f, 0.8f}, {fR, 0.0f, 0.8f}};
        for (const auto& rafOffset : afOffsets) {
            const float fContribution =
                fWeight * rafOffset[2] * std::fabs(p_krHeight(p_fX + rafOffset[0], p_fY + rafOffset[1]) - fE);
            fLargest = std::max(fLargest, fContribution);
            fSum += fContribution;
        }
        fWeight *= 0.7f;
        if (!(fR * 1.5f < 7.0f)) {
            break;
        }
    }
    // The 32 is four rings of eight points, so the sum becomes a mean. With a largest difference
    // of 2 and a mean of 1 the result is (1.5 - 0.8) * 0.95 = 0.665, a flatness of 0.335. Averages
    // up to 0.8 count as flat.
    const float fU = PuffClamp01(((fLargest + fSum / 32.0f) * 0.5f - 0.8f) * 0.95f);
    // Heights below 16 are raised to 16, so puffs over low ground float at that level.
    return {1.0f - fU, std::max(fE, 16.0f)};
}

// Samples the terrain for two cells per block along each axis. An empty or too large grid clears
// the field and returns false, after which Build yields no puffs. Call it again when the terrain
// changes, as Build reads the stored heights.
bool CFOWPuffField::BuildSamples(int32_t p_iBlocksX, int32_t p_iBlocksY, const HeightFunc& p_krHeight)
{
    // Widened before doubling, so that a large block count does not overflow 32 bits here.
    const int64_t iWidth = int64_t{p_iBlocksX} * 2;
    const int64_t iHeight = int64_t{p_iBlocksY} * 2;
    if (iWidth <= 0 || iHeight <= 0 || iWidth * iHeight > kiPuffMaxCells) {
        Clear();
        return false;
    }
    // Storage is laid out anew when the size differs or Clear has emptied it; the samples below
    // are recomputed on each call either way.
    if (iWidth != m_iGridWidth || iHeight != m_iGridHeight || m_vxSamples.empty()) {
        m_iGridWidth = static_cast<int32_t>(iWidth);
        m_iGridHeight = static_cast<int32_t>(iHeight);
        m_vxSamples.assign(static_cast<size_t>(iWidth * iHeight) * 16, SFOWSample{});
        m_vfCorners.assign(static_cast<size_t>(iWidth * iHeight) * 4, 0.0f);
    }
    for (int32_t iRow = 0; iRow < m_iGridHeight; ++iRow) {
        for (int32_t iColumn = 0; iColumn < m_iGridWidth; ++iColumn) {
            SFOWSample* pxCell = &m_vxSamples[(static_cast<size_t>(iRow) * m_iGridWidth + iColumn) * 16];
            for (int32_t k = 0; k < 4; ++k) {
                for (int32_t l = 0; l < 4; ++l) {
                    // k steps along y and l along x, so a point's index is row * 4 + column.
                    // AddCellPuffs reads with the same order, and both have to change together.
                    pxCell[k * 4 + l] = MakeSample(kfCell * iColumn + 4.0f * l, kfCell * iRow + 4.0f * k, p_krHeight);
                }
            }
        }
    }
    return true;
}

void CFOWPuffField::Clear()
{
    m_iGridWidth = 0;
    m_iGridHeight = 0;
    m_vxSamples.clear();
    m_vfCorners.clear();
    m_viCells.clear();
    m_vxPuffs.clear();
}

// Visibility at a grid corner: fade 128 or less gives 0, 192 gives 0.5 and 255 gives about 0.992.
// A map without size counts as 255, which leaves a density of at most 1/128.
float CFOWPuffField::CornerValue(const CFOWMap& p_krMap, int32_t p_iX, int32_t p_iY)
{
    const int32_t iFade = p_krMap.GetWidth() == 0 && p_krMap.GetHeight() == 0 ? 255 : p_krMap.GetFade(p_iX, p_iY);
    return std::max((static_cast<float>(iFade) - 128.0f) / 128.0f, 0.0f);
}

// Density factor by distance: full near the eye, then fading out, and -1 beyond reach. With a view
// range of 100 it stays 1 up to about 68, is 0.45 at 77.5 and reaches 0 at 85. A range of 0 or
// less gives -1.
float CFOWPuffField::DistanceFactor(float p_fDistance, float p_fViewRange)
{
    const float fB = p_fViewRange > 0.0f ? PuffClamp01((p_fDistance - 10.0f) / p_fViewRange) : 1.0f;
    const float fC = (1.0f - fB - 0.25f) * 6.0f;
    if (fC < 0.0f) {
        return -1.0f;
    }
    return fC > 1.0f ? 1.0f : fC;
}

void CFOWPuffField::Build(const CFOWMap& p_krMap, const uint8_t* p_pkTiles, int32_t p_iTiles, const Vec3& p_krEye,
                          float p_fViewRange)
{
    // Cleared before the checks, so a call without tiles or samples leaves no puffs of an earlier
    // frame.
    m_viCells.clear();
    m_vxPuffs.clear();
    if (m_vxSamples.empty() || p_pkTiles == nullptr) {
        return;
    }
    for (int32_t i = 0; i < p_iTiles; ++i) {
        const uint8_t* pkTile = p_pkTiles + static_cast<size_t>(i) * kiTileRecordBytes;
        int16_t aiPos[2];
        // The block position is two 16-bit numbers from byte 2 of the record. Copying avoids a
        // misaligned read.
        std::memcpy(aiPos, pkTile + 2, sizeof aiPos);
        for (int32_t iCell = 0; iCell < 4; ++iCell) {
            // Bit 0 of iCell picks the column and bit 1 the row: block (3, 5) with iCell 3 gives
            // cell (7, 11).
            const int32_t iColumn = 2 * aiPos[0] + (iCell & 1);
            const int32_t iRow = 2 * aiPos[1] + (iCell >> 1);
            // Tiles may reach past the grid; their outside cells are dropped before they can index
            // the corner array.
            if (iColumn < 0 || iRow < 0 || iColumn >= m_iGridWidth || iRow >= m_iGridHeight) {
                continue;
            }
            const int32_t iIndex = iRow * m_iGridWidth + iColumn;
            // Repeated tiles are not filtered: a tile listed twice yields its puffs twice.
            m_viCells.push_back(iIndex);
            float* pfCorners = &m_vfCorners[static_cast<size_t>(iIndex) * 4];
            pfCorners[0] = CornerValue(p_krMap, iColumn, iRow);
            pfCorners[1] = CornerValue(p_krMap, iColumn + 1, iRow);
            pfCorners[2] = CornerValue(p_krMap, iColumn, iRow + 1);
            pfCorners[3] = CornerValue(p_krMap, iColumn + 1, iRow + 1);
        }
    }
    m_vxPuffs.reserve(m_viCells.size() * 16);
    for (int32_t iIndex : m_viCells) {
        AddCellPuffs(&m_vfCorners[static_cast<size_t>(iIndex) * 4], iIndex % m_iGridWidth, iIndex / m_iGridWidth,
                     p_krEye, p_fViewRange);
    }
}

void CFOWPuffField::AddCellPuffs(const float* p_pkCorners, int32_t p_iColumn, int32_t p_iRow, const Vec3& p_krEye,
                                 float p_fViewRange)
{
    const float fCornerX = kfCell * p_iColumn;
    const float fCornerY = kfCell * p_iRow;
    // One factor, taken at the cell's first corner, serves all 16 points. Visibility and flatness
    // merely scale it by 0 to 1, so a cell at or below the minimum can be left at once.
    const float fC = DistanceFactor(std::sqrt(PuffDistanceSq(fCornerX, fCornerY, p_krEye)), p_fViewRange);
    if (fC <= kfMinDensity) {
        return;
    }
    const uint32_t* pkRandom = RandomTable();
    const int32_t iCell = p_iRow * m_iGridWidth + p_iColumn;
    const int32_t m = p_iColumn;
    const int32_t o = p_iRow;
    for (int32_t j = 0; j < 4; ++j) {
        for (int32_t k = 0; k < 4; ++k) {
            const float fK = static_cast<float>(k) / 4.0f;
            // Interpolates along x on both edges and then along y. The fractions stop at 0.75, as
            // the far edge belongs to the neighbouring cell.
            const float fTop = p_pkCorners[0] + (p_pkCorners[1] - p_pkCorners[0]) * fK;
            const float fBottom = p_pkCorners[2] + (p_pkCorners[3] - p_pkCorners[2]) * fK;
            const float fJ = PuffClamp01(fTop + (fBottom - fTop) * static_cast<float>(j) / 4.0f);
            const SFOWSample& rxSample = GetSample(iCell, j * 4 + k);
            const float fP = (1.0f - fJ) * fC * rxSample.m_fFlatness;
            const float fX = fCornerX + 4.0f * k;
            const float fY = fCornerY + 4.0f * j;
            // Points within one unit of the eye on the ground plane are skipped too, besides the
            // thin ones.
            if (fP <= kfMinDensity || PuffDistanceSq(fX, fY, p_krEye) <= 1.0f) {
                continue;
            }
            // Mixes the point's overall column 4m+k and row 4o+j, so a puff keeps its random word
            // whenever the list is rebuilt. For m=1, k=2, o=0, j=1: 78 ^ 42 ^ 17 ^ 9 = 124.
            const uint32_t iWord = static_cast<uint32_t>(
                ((52 * m + 13 * k) ^ (28 * m + 7 * k) ^ (68 * o + 17 * j) ^ (36 * o + 9 * j)) & 255);
            m_vxPuffs.push_back({fX, fY, rxSample.m_fHeight, fP, pkRandom[iWord]});
        }
    }
}

// Filled on the first call and kept for the process; filling takes 768 numbers from the shared
// std::rand sequence.
const uint32_t* CFOWPuffField::RandomTable()
{
    static const struct SPuffRandom
    {
        uint32_t m_aiWords[256];
        SPuffRandom()
        {
            for (uint32_t& riWord : m_aiWords) {
                const uint32_t iR1 = static_cast<uint32_t>(std::rand());
                const uint32_t iR2 = static_cast<uint32_t>(std::rand());
                const uint32_t iR3 = static_cast<uint32_t>(std::rand());
                // std::rand may give as few as 15 bits, so three results are shifted by 24, 12 and
                // 0 to reach all 32.
                riWord = (((iR1 << 12) ^ iR2) << 12) ^ iR3;
            }
        }
    } s_xTable;
    return s_xTable.m_aiWords;
}

// Scales the camera's axes to the puff size: right by 6, used to both sides, and up by 8, giving
// quads about 12 wide and 8 high. The outputs stay untouched when it returns false.
bool CFOWPuffField::CameraBasis(const SFOWCamera& p_krCamera, Vec3& po_rvRight, Vec3& po_rvUp)
{
    const Vec3 vDir = PuffNormalised(PuffSub(p_krCamera.m_vLookAt, p_krCamera.m_vEye));
    const Vec3 vUp = PuffNormalised(p_krCamera.m_vUp);
    const Vec3 vRight = PuffCross(vUp, vDir);
    // An up vector nearly along the view makes the cross product short, and zero vectors fail as
    // well.
    if (!PuffUnitish(PuffLength(vRight)) || !PuffUnitish(PuffLength(vUp)) || !PuffUnitish(PuffLength(vDir))) {
        return false;
    }
    po_rvRight = Vec3(vRight.x * 6.0f, vRight.y * 6.0f, vRight.z * 6.0f);
    po_rvUp = Vec3(vUp.x * 8.0f, vUp.y * 8.0f, vUp.z * 8.0f);
    return true;
}

// Makes 64 shared offsets per frame, so that puffs need no sines of their own. The first term
// moves all entries together and the second sets them apart; each axis stays within 3 units.
void CFOWPuffField::MakeDrift(float p_fW, Vec3* po_pvDrift)
{
    for (int32_t b = 0; b < 64; ++b) {
        const float fB = static_cast<float>(b);
        po_pvDrift[b] =
            Vec3(std::sin(7.234f * p_fW) + 2.0f * std::sin(0.05f * p_fW * (1.141f * fB + 105.0f)),
                 std::sin(7.723f * p_fW) + 2.0f * std::sin(0.05f * p_fW * (0.131f * fB + (70.0f - fB) + 154.0f)), 0.0f);
    }
}

void CFOWPuffField::WriteQuad(const SFOWPuff& p_krPuff, const Vec3& p_krRight, const Vec3& p_krUp,
                              const Vec3* p_pkDrift, float p_fW, const float* p_pkColor, SFOWPuffVertex* po_pxVertices)
{
    const uint32_t g = p_krPuff.m_iRandom;
    // Bits 0-1 and 2-3 choose one of 4 by 4 texture tiles, and bits 0-5 the drift entry. A low
    // byte of 45 gives u 0.25, v 0.75 and drift 45.
    const float fU = static_cast<float>(g & 3) * 0.25f;
    const float fV = static_cast<float>((g >> 2) & 3) * 0.25f;
    const Vec3& rvDrift = p_pkDrift[g & 63];
    const Vec3 vP(p_krPuff.m_fX + rvDrift.x, p_krPuff.m_fY + rvDrift.y, p_krPuff.m_fZ + rvDrift.z + 0.1f);
    const float fS1 = PuffFastSin((vP.x + 1.9f * p_fW) * 0.07f + (vP.y + 1.79f * p_fW) * 0.13f + 1.7f * p_fW);
    const float fS2 = PuffFastSin((vP.x + 2.1f * p_fW) * 0.11f + (vP.y + 1.89f * p_fW) * 0.095f + 2.1f * p_fW);
    // The two waves sum to about -2..2, which maps to a brightness of 205..255.
    const float fK = ((fS1 + fS2) * 0.25f + 0.5f) * 50.0f + 205.0f;
    const auto Channel = [](float p_fValue) {
        return static_cast<uint32_t>(std::clamp(static_cast<int32_t>(p_fValue), 0, 255));
    };
    // Packed as ARGB. Alpha peaks at 150, so density 0.5 with an opaque colour gives 75.
    const uint32_t iDiffuse = (Channel(150.0f * p_krPuff.m_fDensity * p_pkColor[0]) << 24) |
                              (Channel(fK * p_pkColor[1]) << 16) | (Channel(fK * p_pkColor[2]) << 8) |
                              Channel(fK * p_pkColor[3]);
    const float afCorner[4][4] = {{-1.0f, 0.0f, fU, fV + 0.25f},
                                  {1.0f, 0.0f, fU + 0.25f, fV + 0.25f},
                                  {-1.0f, 1.0f, fU, fV},
                                  {1.0f, 1.0f, fU + 0.25f, fV}};
    for (int32_t i = 0; i < 4; ++i) {
        const float fSide = afCorner[i][0];
        const float fLift = afCorner[i][1];
        po_pxVertices[i] = {vP.x + fSide * p_krRight.x + fLift * p_krUp.x,
                            vP.y + fSide * p_krRight.y + fLift * p_krUp.y,
                            vP.z + fSide * p_krRight.z + fLift * p_krUp.z,
                            iDiffuse,
                            0xFFFFFFFFu,
                            afCorner[i][2],
                            afCorner[i][3]};
    }
}

bool CFOWPuffField::BuildQuads(const SFOWCamera& p_krCamera, double p_fTimeSec, uint32_t p_iColor,
                               std::vector<SFOWPuffVertex>& po_rvxVertices, std::vector<uint32_t>& po_rviIndices) const
{
    po_rvxVertices.clear();
    po_rviIndices.clear();
    Vec3 vRight;
    Vec3 vUp;
    if (m_vxPuffs.empty() || !CameraBasis(p_krCamera, vRight, vUp)) {
        return false;
    }
    // Scaled in double before narrowing, which keeps more precision when the clock has run long.
    const float fW = static_cast<float>(p_fTimeSec * 0.02);
    Vec3 avDrift[64];
    MakeDrift(fW, avDrift);
    const float afColor[4] = {
        static_cast<float>(p_iColor >> 24) / 255.0f, static_cast<float>((p_iColor >> 16) & 0xFF) / 255.0f,
        static_cast<float>((p_iColor >> 8) & 0xFF) / 255.0f, static_cast<float>(p_iColor & 0xFF) / 255.0f};
    po_rvxVertices.resize(m_vxPuffs.size() * 4);
    po_rviIndices.resize(m_vxPuffs.size() * 6);
    for (size_t i = 0; i < m_vxPuffs.size(); ++i) {
        WriteQuad(m_vxPuffs[i], vRight, vUp, avDrift, fW, afColor, &po_rvxVertices[i * 4]);
        const uint32_t iBase = static_cast<uint32_t>(i * 4);
        // Two triangles sharing the diagonal from corner 0 to 3; the second puff gets 4, 5, 7, 4,
        // 7, 6.
        const uint32_t aiTriangles[6] = {iBase, iBase + 1, iBase + 3, iBase, iBase + 3, iBase + 2};
        std::memcpy(&po_rviIndices[i * 6], aiTriangles, sizeof aiTriangles);
    }
    return true;
}

}  // namespace Vesk
