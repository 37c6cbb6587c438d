/*
 * Places fog puffs over the terrain and turns them into camera-facing quads. BuildSamples must run
 * first: it stores sixteen ground samples per cell, each with a flatness and a height. Build then
 * takes the visible tiles, reads the fog map at the cell corners and keeps a puff wherever fog,
 * distance and flatness together leave enough density. BuildQuads expands the kept puffs into four
 * vertices and six indices each, using one frame of camera axes, drift and colour shared by all of
 * them. The random word given to a puff picks its texture tile and its drift.
 */
#include "veskGfx/effects/veskFOWPuffs.h"

#include "veskGfx/veskFOWMap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Vesk {

namespace {

// The ground grid is bounded like the fog-of-war map.
constexpr int64_t kiPuffMaxCells = CFOWMap::kiMaxCells;

// NaN fails the first comparison and comes out as 0.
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

// A zero vector stays zero instead of dividing by 0; CameraBasis then rejects it by its length.
Vec3 PuffNormalised(const Vec3& p_krV)
{
    const float fLength = PuffLength(p_krV);
    return fLength > 0.0f ? Vec3(p_krV.x / fLength, p_krV.y / fLength, p_krV.z / fLength) : Vec3(0, 0, 0);
}

Vec3 PuffCross(const Vec3& p_krA, const Vec3& p_krB)
{
    return Vec3(p_krA.y * p_krB.z - p_krA.z * p_krB.y, p_krA.z * p_krB.x - p_krA.x * p_krB.z,
                p_krA.x * p_krB.y - p_krA.y * p_krB.x);
}

// The brightness waves read a sine table with linear steps between its
// entries (error below 1e-5): the library call dominated the pass, and floor
// is a call on the Windows runtime too.
constexpr int32_t kiPuffSineSteps = 1024;

// A Taylor series in which each term is derived from the one before, written out because the table
// is built at compile time and std::sin is not constexpr there.
constexpr double PuffSeriesSin(double p_fX)
{
    double fTerm = p_fX;
    double fSum = p_fX;
    for (int32_t i = 1; i < 20; ++i) {
        fTerm *= -p_fX * p_fX / ((2.0 * i) * (2.0 * i + 1.0));
        fSum += fTerm;
    }
    return fSum;
}

// Holds one entry more than the steps in a turn, so interpolation from entry 1023 can read entry
// 1024, which is again 0. Entry 256 is a quarter turn, about 1.
constexpr std::array<float, kiPuffSineSteps + 1> PuffMakeSineTable()
{
    std::array<float, kiPuffSineSteps + 1> afTable{};
    for (int32_t i = 0; i <= kiPuffSineSteps; ++i) {
        // Reduced to -pi..pi, where the series converges fast.
        const double fTurn = static_cast<double>(i) / kiPuffSineSteps;
        const double kfPi = 3.14159265358979323846;
        afTable[static_cast<size_t>(i)] =
            static_cast<float>(PuffSeriesSin(2.0 * kfPi * (fTurn < 0.5 ? fTurn : fTurn - 1.0)));
    }
    return afTable;
}

constexpr std::array<float, kiPuffSineSteps + 1> kafPuffSine = PuffMakeSineTable();

// 0 for arguments beyond two million turns, where a float holds no
// fraction of a turn any more.
float PuffFastSin(float p_fX)
{
    const float fSteps = p_fX * static_cast<float>(kiPuffSineSteps / (2.0 * 3.14159265358979323846));
    // The limit keeps the conversion to int32_t in range, and the negated comparison sends NaN to
    // 0 as well.
    if (!(std::fabs(fSteps) < 2e9f)) {
        return 0.0f;
    }
    int32_t iStep = static_cast<int32_t>(fSteps);
    // Conversion truncates toward zero, so negative values are moved down to act as floor. For
    // fSteps = -0.25 the step becomes -1, the fraction 0.75 and the masked index 1023.
    iStep -= fSteps < static_cast<float>(iStep) ? 1 : 0;
    const float fFraction = fSteps - static_cast<float>(iStep);
    const size_t iIndex = static_cast<size_t>(static_cast<uint32_t>(iStep) & (kiPuffSineSteps - 1));
    return kafPuffSine[iIndex] + (kafPuffSine[iIndex + 1] - kafPuffSine[iIndex]) * fFraction;
}

// Measures across the ground alone; the eye's height plays no part in the distance fade or the
// near cut.
float PuffDistanceSq(float p_fX, float p_fY, const Vec3& p_krEye)
{
    return (p_fX - p_krEye.x) * (p_fX - p_krEye.x) + (p_fY - p_krEye.y) * (p_fY - p_krEye.y);
}

bool PuffUnitish(float p_fLength)
{
    return p_fLength > 0.8f && p_fLength < 1.2f;
}

}  // namespace

// Rates how even the ground is around a point. Eight neighbours are compared with the centre on
// rings of radius 2, 3, 4.5 and 6.75, with weights falling by 0.7 per ring. The height function is
// therefore asked for points up to 6.75 units away, including negative coordinates at the grid's
// edge, and must answer there.
SFOWSample CFOWPuffField::MakeSample(float p_fX, float p_fY, const HeightFunc& p_krHeight)
{
    const float fE = p_krHeight(p_fX, p_fY);
    float fLargest = 0.0f;
    float fSum = 0.0f;
    float fWeight = 1.0f;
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
        // Stops after 6.75, since the next ring would be at 10.125; the division by 32 below
        // relies on these four rings of eight.
        if (!(fR * 1.5f < 7.0f)) {
            break;
        }
    }
    // Averages the largest weighted difference with the mean one. Level ground gives 0, so
    // flatness is 1; an average of 1.8 gives 0.95 and flatness 0.05. The sample's height is never
    // below 16.
    const float fU = PuffClamp01(((fLargest + fSum / 32.0f) * 0.5f - 0.8f) * 0.95f);
    return {1.0f - fU, std::max(fE, 16.0f)};
}

// Each terrain block becomes 2 x 2 cells, so it holds 64 samples. A size that is empty or too
// large clears the field and returns false. Run it again when the ground changes, because Build
// reads the stored samples and never the height function.
bool CFOWPuffField::BuildSamples(int32_t p_iBlocksX, int32_t p_iBlocksY, const HeightFunc& p_krHeight)
{
    const int64_t iWidth = int64_t{p_iBlocksX} * 2;
    const int64_t iHeight = int64_t{p_iBlocksY} * 2;
    if (iWidth <= 0 || iHeight <= 0 || iWidth * iHeight > kiPuffMaxCells) {
        Clear();
        return false;
    }
    // With an unchanged size the buffers are reused, as the loop below overwrites every sample.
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
                    // k runs along y and l along x, so sample k * 4 + l has to be read back in the
                    // same order, as AddCellPuffs does with j * 4 + k.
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

// Gives 0 for full fog and up to 127/128 for clear ground; fade bytes of 128 and less count as
// full fog. A map without a size counts as clear everywhere, while corners past the edge of a
// sized map read 0 and are fogged.
float CFOWPuffField::CornerValue(const CFOWMap& p_krMap, int32_t p_iX, int32_t p_iY)
{
    const int32_t iFade = p_krMap.GetWidth() == 0 && p_krMap.GetHeight() == 0 ? 255 : p_krMap.GetFade(p_iX, p_iY);
    return std::max((static_cast<float>(iFade) - 128.0f) / 128.0f, 0.0f);
}

// Density stays full to about 58% of the view range beyond the first 10 units and falls to 0 at
// 75%. With a range of 100 it is 1 up to roughly 68 units, 0.6 at 75 and 0 at 85. Farther away, or
// with a range of 0 or less, the result is -1, which the density test in AddCellPuffs rejects.
float CFOWPuffField::DistanceFactor(float p_fDistance, float p_fViewRange)
{
    const float fB = p_fViewRange > 0.0f ? PuffClamp01((p_fDistance - 10.0f) / p_fViewRange) : 1.0f;
    const float fC = (1.0f - fB - 0.25f) * 6.0f;
    if (fC < 0.0f) {
        return -1.0f;
    }
    return fC > 1.0f ? 1.0f : fC;
}

// Rebuilds the puff list from scratch for the tiles passed in. Without samples or tiles the list
// ends up empty, and BuildQuads then returns false. A tile listed twice adds its puffs twice.
void CFOWPuffField::Build(const CFOWMap& p_krMap, const uint8_t* p_pkTiles, int32_t p_iTiles, const Vec3& p_krEye,
                          float p_fViewRange)
{
    m_viCells.clear();
    m_vxPuffs.clear();
    if (m_vxSamples.empty() || p_pkTiles == nullptr) {
        return;
    }
    for (int32_t i = 0; i < p_iTiles; ++i) {
        const uint8_t* pkTile = p_pkTiles + static_cast<size_t>(i) * kiTileRecordBytes;
        int16_t aiPos[2];
        // Two 16-bit block coordinates, x then y, start at byte 2 of the record; copying them
        // avoids an unaligned read.
        std::memcpy(aiPos, pkTile + 2, sizeof aiPos);
        for (int32_t iCell = 0; iCell < 4; ++iCell) {
            // Block (3, 5) covers columns 6 and 7 of rows 10 and 11; bit 0 of iCell picks the
            // column and bit 1 the row.
            const int32_t iColumn = 2 * aiPos[0] + (iCell & 1);
            const int32_t iRow = 2 * aiPos[1] + (iCell >> 1);
            if (iColumn < 0 || iRow < 0 || iColumn >= m_iGridWidth || iRow >= m_iGridHeight) {
                continue;
            }
            const int32_t iIndex = iRow * m_iGridWidth + iColumn;
            m_viCells.push_back(iIndex);
            float* pfCorners = &m_vfCorners[static_cast<size_t>(iIndex) * 4];
            // Corners are stored low row first, x before y, which is the order AddCellPuffs
            // interpolates in.
            pfCorners[0] = CornerValue(p_krMap, iColumn, iRow);
            pfCorners[1] = CornerValue(p_krMap, iColumn + 1, iRow);
            pfCorners[2] = CornerValue(p_krMap, iColumn, iRow + 1);
            pfCorners[3] = CornerValue(p_krMap, iColumn + 1, iRow + 1);
        }
    }
    // Sixteen per cell is the upper bound, so adding puffs never reallocates.
    m_vxPuffs.reserve(m_viCells.size() * 16);
    for (int32_t iIndex : m_viCells) {
        AddCellPuffs(&m_vfCorners[static_cast<size_t>(iIndex) * 4], iIndex % m_iGridWidth, iIndex / m_iGridWidth,
                     p_krEye, p_fViewRange);
    }
}

// Considers sixteen puffs on a 4 x 4 grid in one cell. The distance factor is taken once, at the
// cell's low corner, so a distant cell is dropped before any per-puff work.
void CFOWPuffField::AddCellPuffs(const float* p_pkCorners, int32_t p_iColumn, int32_t p_iRow, const Vec3& p_krEye,
                                 float p_fViewRange)
{
    const float fCornerX = kfCell * p_iColumn;
    const float fCornerY = kfCell * p_iRow;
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
            // Blends the four corner values; k / 4 and j / 4 stop at 0.75, because the far edges
            // belong to the neighbouring cells.
            const float fTop = p_pkCorners[0] + (p_pkCorners[1] - p_pkCorners[0]) * fK;
            const float fBottom = p_pkCorners[2] + (p_pkCorners[3] - p_pkCorners[2]) * fK;
            const float fJ = PuffClamp01(fTop + (fBottom - fTop) * static_cast<float>(j) / 4.0f);
            const SFOWSample& rxSample = GetSample(iCell, j * 4 + k);
            // Fog, distance and flatness are multiplied, so any one of them near 0 removes the
            // puff.
            const float fP = (1.0f - fJ) * fC * rxSample.m_fFlatness;
            const float fX = fCornerX + 4.0f * k;
            const float fY = fCornerY + 4.0f * j;
            // Also leaves out puffs within one unit of the eye, measured on the ground plane.
            if (fP <= kfMinDensity || PuffDistanceSq(fX, fY, p_krEye) <= 1.0f) {
                continue;
            }
            // The index depends just on the puff's place in the grid, so a puff keeps its tile and
            // drift from one Build to the next. For m = 1, k = 2 and o = j = 0 it is 78 ^ 42 =
            // 100. The mask keeps it within the table's 256 words.
            const uint32_t iWord = static_cast<uint32_t>(
                ((52 * m + 13 * k) ^ (28 * m + 7 * k) ^ (68 * o + 17 * j) ^ (36 * o + 9 * j)) & 255);
            m_vxPuffs.push_back({fX, fY, rxSample.m_fHeight, fP, pkRandom[iWord]});
        }
    }
}

// Filled once, on the first call, and unchanged afterwards. It draws 768 values from std::rand, so
// its contents follow the seed in force at that moment and the draws advance the shared sequence.
const uint32_t* CFOWPuffField::RandomTable()
{
    static const struct SPuffRandom
    {
        uint32_t m_aiWords[256];
        SPuffRandom()
        {
            for (uint32_t& riWord : m_aiWords) {
                // Separate statements fix the order of the three draws, which a single expression
                // would leave open.
                const uint32_t iR1 = static_cast<uint32_t>(std::rand());
                const uint32_t iR2 = static_cast<uint32_t>(std::rand());
                const uint32_t iR3 = static_cast<uint32_t>(std::rand());
                riWord = (((iR1 << 12) ^ iR2) << 12) ^ iR3;
            }
        }
    } s_xTable;
    return s_xTable.m_aiWords;
}

// Returns false and leaves the outputs alone when the axes are unusable: eye and target coincide,
// the up vector is zero, or up lies within about 53 degrees of the view line, where the cross
// product is 0.8 or shorter.
bool CFOWPuffField::CameraBasis(const SFOWCamera& p_krCamera, Vec3& po_rvRight, Vec3& po_rvUp)
{
    const Vec3 vDir = PuffNormalised(PuffSub(p_krCamera.m_vLookAt, p_krCamera.m_vEye));
    const Vec3 vUp = PuffNormalised(p_krCamera.m_vUp);
    const Vec3 vRight = PuffCross(vUp, vDir);
    if (!PuffUnitish(PuffLength(vRight)) || !PuffUnitish(PuffLength(vUp)) || !PuffUnitish(PuffLength(vDir))) {
        return false;
    }
    // The right axis is a half width, applied to both sides of the puff, while the up axis is the
    // full height: quads are up to 12 wide and 8 tall.
    po_rvRight = Vec3(vRight.x * 6.0f, vRight.y * 6.0f, vRight.z * 6.0f);
    po_rvUp = Vec3(vUp.x * 8.0f, vUp.y * 8.0f, vUp.z * 8.0f);
    return true;
}

// Fills 64 offsets, so the array must hold that many. Each adds a sway common to all and a slower
// one of its own, which keeps x and y within -3..3; z stays 0.
void CFOWPuffField::MakeDrift(float p_fW, Vec3* po_pvDrift)
{
    for (int32_t b = 0; b < 64; ++b) {
        const float fB = static_cast<float>(b);
        po_pvDrift[b] =
            Vec3(std::sin(7.234f * p_fW) + 2.0f * std::sin(0.05f * p_fW * (1.141f * fB + 105.0f)),
                 std::sin(7.723f * p_fW) + 2.0f * std::sin(0.05f * p_fW * (0.131f * fB + (70.0f - fB) + 154.0f)), 0.0f);
    }
}

// Gathers everything the quads of one pass share, so the sines of the drift are computed 64 times
// per pass and not per puff. On false the frame is not complete and must not be used.
bool CFOWPuffField::MakeQuadFrame(const SFOWCamera& p_krCamera, double p_fTimeSec, uint32_t p_iColor,
                                  SFOWQuadFrame& po_rxFrame)
{
    if (!CameraBasis(p_krCamera, po_rxFrame.m_vRight, po_rxFrame.m_vUp)) {
        return false;
    }
    // The product is taken in double before narrowing, so a long running time loses less
    // precision.
    const float fW = static_cast<float>(p_fTimeSec * 0.02);
    MakeDrift(fW, po_rxFrame.m_avDrift);
    // The waves' arguments (x + 1.9w) 0.07 + (y + 1.79w) 0.13 + 1.7w and
    // (x + 2.1w) 0.11 + (y + 1.89w) 0.095 + 2.1w, their time terms gathered.
    po_rxFrame.m_fPhase1 = 1.9f * fW * 0.07f + 1.79f * fW * 0.13f + 1.7f * fW;
    po_rxFrame.m_fPhase2 = 2.1f * fW * 0.11f + 1.89f * fW * 0.095f + 2.1f * fW;
    for (int32_t i = 0; i < 4; ++i) {
        // Index 0 is the top byte, alpha, followed by red, green and blue.
        po_rxFrame.m_afColor[i] = static_cast<float>((p_iColor >> (24 - 8 * i)) & 0xFF) / 255.0f;
    }
    return true;
}

// Writes four vertices at po_pxVertices, which must have room for them.
void CFOWPuffField::WriteQuad(const SFOWPuff& p_krPuff, const SFOWQuadFrame& p_krFrame, SFOWPuffVertex* po_pxVertices)
{
    const uint32_t g = p_krPuff.m_iRandom;
    // The lowest two bits choose the column and the next two the row of a 4 x 4 texture sheet. For
    // g = 6 the tile starts at u = 0.5, v = 0.25 and the drift entry is 6.
    const float fU = static_cast<float>(g & 3) * 0.25f;
    const float fV = static_cast<float>((g >> 2) & 3) * 0.25f;
    const Vec3& rvDrift = p_krFrame.m_avDrift[g & 63];
    const Vec3 vP(p_krPuff.m_fX + rvDrift.x, p_krPuff.m_fY + rvDrift.y, p_krPuff.m_fZ + rvDrift.z + 0.1f);
    const float fWaves = PuffFastSin(vP.x * 0.07f + vP.y * 0.13f + p_krFrame.m_fPhase1) +
                         PuffFastSin(vP.x * 0.11f + vP.y * 0.095f + p_krFrame.m_fPhase2);
    // The table's sines lie in -1..1, so the brightness in 205..255 and its
    // products with the colour (0..1) convert as they are; the density comes
    // from the ground samples and is bounded, NaN included.
    const float fK = (fWaves * 0.25f + 0.5f) * 50.0f + 205.0f;
    const float* pkColor = p_krFrame.m_afColor;
    // A puff of density 1 under an opaque colour reaches an alpha of 150, so even full fog stays
    // partly see-through.
    const float fAlpha = 150.0f * p_krPuff.m_fDensity * pkColor[0];
    const auto Channel = [](float p_fValue) { return static_cast<uint32_t>(static_cast<int32_t>(p_fValue)); };
    const uint32_t iDiffuse = (Channel(fAlpha > 0.0f ? (fAlpha < 255.0f ? fAlpha : 255.0f) : 0.0f) << 24) |
                              (Channel(fK * pkColor[1]) << 16) | (Channel(fK * pkColor[2]) << 8) |
                              Channel(fK * pkColor[3]);
    // Corners bottom-left, bottom-right, top-left, top-right, each written
    // whole: a corner table on the stack cost more than the rest together.
    const Vec3& rvRight = p_krFrame.m_vRight;
    const Vec3& rvUp = p_krFrame.m_vUp;
    const float fLeftX = vP.x - rvRight.x;
    const float fLeftY = vP.y - rvRight.y;
    const float fLeftZ = vP.z - rvRight.z;
    const float fRightX = vP.x + rvRight.x;
    const float fRightY = vP.y + rvRight.y;
    const float fRightZ = vP.z + rvRight.z;
    // The bottom corners take the larger v because v grows downward in the texture; the index
    // pattern in BuildQuads depends on this corner order.
    po_pxVertices[0] = {fLeftX, fLeftY, fLeftZ, iDiffuse, 0xFFFFFFFFu, fU, fV + 0.25f};
    po_pxVertices[1] = {fRightX, fRightY, fRightZ, iDiffuse, 0xFFFFFFFFu, fU + 0.25f, fV + 0.25f};
    po_pxVertices[2] = {fLeftX + rvUp.x, fLeftY + rvUp.y, fLeftZ + rvUp.z, iDiffuse, 0xFFFFFFFFu, fU, fV};
    po_pxVertices[3] = {fRightX + rvUp.x, fRightY + rvUp.y, fRightZ + rvUp.z, iDiffuse, 0xFFFFFFFFu, fU + 0.25f, fV};
}

// With no puffs or an unusable camera both buffers are emptied and the result is false, so old
// quads cannot be drawn again.
bool CFOWPuffField::BuildQuads(const SFOWCamera& p_krCamera, double p_fTimeSec, uint32_t p_iColor,
                               std::vector<SFOWPuffVertex>& po_rvxVertices, std::vector<uint32_t>& po_rviIndices) const
{
    SFOWQuadFrame xFrame;
    if (m_vxPuffs.empty() || !MakeQuadFrame(p_krCamera, p_fTimeSec, p_iColor, xFrame)) {
        po_rvxVertices.clear();
        po_rviIndices.clear();
        return false;
    }
    // Every element is written below: resizing without clearing first keeps
    // a reused buffer from being zeroed each pass.
    po_rvxVertices.resize(m_vxPuffs.size() * 4);
    po_rviIndices.resize(m_vxPuffs.size() * 6);
    SFOWPuffVertex* pxVertices = po_rvxVertices.data();
    uint32_t* piIndices = po_rviIndices.data();
    for (size_t i = 0; i < m_vxPuffs.size(); ++i) {
        WriteQuad(m_vxPuffs[i], xFrame, pxVertices + i * 4);
        const uint32_t iBase = static_cast<uint32_t>(i * 4);
        uint32_t* piQuad = piIndices + i * 6;
        // Corners 0, 1, 3 and 0, 3, 2 form two triangles with the same winding that share the
        // diagonal from bottom-left to top-right.
        piQuad[0] = iBase;
        piQuad[1] = iBase + 1;
        piQuad[2] = iBase + 3;
        piQuad[3] = iBase;
        piQuad[4] = iBase + 3;
        piQuad[5] = iBase + 2;
    }
    return true;
}

}  // namespace Vesk
