// Shore classification: blocks, the sub-cells of coast blocks and lakes.
#include "veskGfx/veskScapeShoreMap.h"

#include "veskCore/veskByteGrid.h"
#include "veskGfx/landscape/veskShoreSquare.h"
#include "veskGfx/veskTerrain.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

namespace {

constexpr float kfShoreBlockUnits = 32.0f;
constexpr float kfShoreSubUnits = 4.0f;
// Lies outside -1..1, the range of a unit direction's components, so it can mark a missing
// direction. Exact comparison with it works because it is assigned, not computed.
constexpr float kfShoreNoDir = -10.0f;
constexpr float kfShoreFar = 1000000.0f;
// Blocks whose box lies wholly above 18 or wholly below 14 are settled without sampling their
// perimeter.
constexpr float kfShoreDryAbove = 18.0f;
constexpr float kfShoreSeaBelow = 14.0f;
// Height change per unit walked along the perimeter; a value above this makes the coast steep.
constexpr float kfShoreSteepSlope = 0.8f;
constexpr int32_t kiShoreEdgeSteps = 32;
// Marks in the flood grid of MarkLakes. There 0 means not dry and not yet visited, so no mark may
// be 0.
constexpr uint8_t kiShoreGridDry = 255;
constexpr uint8_t kiShoreGridSeen = 1;
constexpr uint8_t kiShoreGridSea = 2;
constexpr uint8_t kiShoreGridLake = 3;

int32_t ShoreSign(float p_fValue)
{
    // Zero is a sign of its own: samples 1, 0, -1 around sea level count as two crossings.
    return p_fValue > 0.0f ? 1 : (p_fValue < 0.0f ? -1 : 0);
}

// The perimeter walk: down the west edge, east along the south edge, up the
// east edge, west along the north edge back to the start (129 samples).
Vec3 ShorePerimeterPoint(float p_fX, float p_fY, float p_fSize, float p_fStep, int32_t p_iIndex)
{
    // Index 128 gives edge 4, which ends in the last return and repeats the starting corner,
    // closing the loop.
    const int32_t iEdge = p_iIndex / kiShoreEdgeSteps;
    const float fK = static_cast<float>(p_iIndex % kiShoreEdgeSteps) * p_fStep;
    switch (iEdge) {
    case 0:
        return Vec3(p_fX, p_fY + fK, 0.0f);
    case 1:
        return Vec3(p_fX + fK, p_fY + p_fSize, 0.0f);
    case 2:
        return Vec3(p_fX + p_fSize, p_fY + p_fSize - fK, 0.0f);
    default:
        return iEdge == 3 ? Vec3(p_fX + p_fSize - fK, p_fY, 0.0f) : Vec3(p_fX, p_fY, 0.0f);
    }
}

}  // namespace

CShoreSubCells::CShoreSubCells()
{
    for (int32_t i = 0; i < kiCount; ++i) {
        m_aiClass[i] = -1;
        m_afDirX[i] = kfShoreNoDir;
        m_afDirY[i] = kfShoreNoDir;
        m_afDistance[i] = kfShoreFar;
        m_axSegment[i] = CSegment();
    }
}

// Samples only the perimeter, 32 steps an edge, and keeps the first crossing of sea level and the
// last two. The step is 1 unit for a 32-unit block and 0.125 for a 4-unit sub-cell.
SShoreSquare ClassifyShoreSquare(const CTerrain& p_krTerrain, float p_fX, float p_fY, float p_fSize)
{
    SShoreSquare xOut;
    const float fStep = p_fSize / static_cast<float>(kiShoreEdgeSteps);
    int32_t iCrossings = 0;
    float fSlope = 0.0f;
    Vec3 vFirst;
    Vec3 vLast;
    Vec3 vBeforeLast;
    float fPrev = 0.0f;
    for (int32_t i = 0; i <= 4 * kiShoreEdgeSteps; ++i) {
        Vec3 vPoint = ShorePerimeterPoint(p_fX, p_fY, p_fSize, fStep, i);
        const float fD = p_krTerrain.GetHeight(vPoint.x, vPoint.y, false) - CScapeShoreMap::kfSeaLevel;
        if (i > 0 && ShoreSign(fD) != ShoreSign(fPrev)) {
            // The crossing is placed at the sample just after the change, without interpolation,
            // so it is up to one step off.
            vPoint.z = CScapeShoreMap::kfSeaLevel;
            if (iCrossings == 0) {
                vFirst = vPoint;
                // The sign tells whether the walk came ashore (positive) or entered the water
                // (negative) at the first crossing.
                fSlope = fD - fPrev;
            }
            vBeforeLast = vLast;
            vLast = vPoint;
            ++iCrossings;
        }
        fPrev = fD;
    }
    if (iCrossings == 0) {
        // Without a crossing all samples share one sign, so the last one decides; a perimeter
        // exactly at sea level counts as dry.
        xOut.m_iClass = fPrev < 0.0f ? kSC_Sea : kSC_Dry;
        return xOut;
    }
    return ShoreSquareFromCrossings(vFirst, fSlope, vLast, vBeforeLast, iCrossings, fStep);
}

// Orients the segment so that it starts where the walk climbs out of the water. If the height fell
// at the first crossing, the first and last points change places, which keeps the land on the same
// side of the segment.
SShoreSquare ShoreSquareFromCrossings(const Vec3& p_krvFirst, float p_fStepAtFirst, const Vec3& p_krvLast,
                                      const Vec3& p_krvBeforeLast, int32_t p_iCrossings, float p_fStep)
{
    SShoreSquare xOut;
    float fSlope = p_fStepAtFirst;
    Vec3 vStart = p_krvFirst;
    Vec3 vEnd = p_krvLast;
    if (fSlope < 0.0f) {
        vStart = p_krvLast;
        vEnd = p_krvFirst;
        fSlope = -fSlope;
    }
    float fDX = vEnd.x - vStart.x;
    float fDY = vEnd.y - vStart.y;
    // Ends closer than one step give no dependable direction, so with three or more crossings the
    // segment runs to the one before the last instead.
    if (std::sqrt(fDX * fDX + fDY * fDY) < p_fStep && p_iCrossings >= 3) {
        fDX = p_krvBeforeLast.x - vStart.x;
        fDY = p_krvBeforeLast.y - vStart.y;
    }
    const float fLength = std::sqrt(fDX * fDX + fDY * fDY);
    xOut.m_xSegment = CSegment(vStart, Vec3(fDX, fDY, 0.0f));
    // The segment turned by a quarter, pointing to the land. With land at y below 16 in a 32-unit
    // block, the segment runs from about (32, 16) to (0, 16), and (-32, 0) becomes (0, -1). A zero
    // length gives (0, 0) instead of a division by zero.
    xOut.m_fDirX = fLength > 0.0f ? -fDY / fLength : 0.0f;
    xOut.m_fDirY = fLength > 0.0f ? fDX / fLength : 0.0f;
    xOut.m_fDistance = 0.0f;
    // Dividing by the step makes blocks and sub-cells comparable: a rise of 0.11 over 0.125 units
    // is 0.88 and steep, the same rise over 1 unit is gentle.
    xOut.m_iClass = fSlope / p_fStep > kfShoreSteepSlope ? kSC_CoastSteep : kSC_CoastGentle;
    return xOut;
}

CScapeShoreMap::CScapeShoreMap() = default;

CScapeShoreMap::~CScapeShoreMap() = default;

// The size is zeroed along with the arrays, so that GetBlockAt returns null instead of indexing an
// empty vector.
void CScapeShoreMap::FreeBlocks()
{
    ReleaseBuffers();
    m_vxBlocks.clear();
    m_vxWaves.clear();
    m_vxLines.clear();
    m_iWidth = 0;
    m_iHeight = 0;
}

void CScapeShoreMap::ReleaseBuffers()
{
    m_pxBuffers.reset();
    m_bBuffersBuilt = false;
}

// Drops the old result, classifies block by block, then marks lakes. MarkLakes must come last
// because its regions run across block borders and need each class in place.
void CScapeShoreMap::Build(const CTerrain& p_krTerrain)
{
    FreeBlocks();
    m_pkTerrain = &p_krTerrain;
    m_bWaveDataBuilt = false;
    m_bGridRefused = false;
    m_bFromCache = false;
    m_iWidth = p_krTerrain.GetWidthBlocks();
    m_iHeight = p_krTerrain.GetHeightBlocks();
    if (m_iWidth <= 0 || m_iHeight <= 0) {
        m_iWidth = 0;
        m_iHeight = 0;
        return;
    }
    m_vxBlocks.resize(static_cast<size_t>(m_iWidth) * static_cast<size_t>(m_iHeight));
    // Parallel to the blocks: one index serves both arrays.
    m_vxWaves.resize(m_vxBlocks.size());
    for (int32_t iY = 0; iY < m_iHeight; ++iY) {
        for (int32_t iX = 0; iX < m_iWidth; ++iX) {
            ClassifyBlock(iX, iY);
        }
    }
    MarkLakes();
}

void CScapeShoreMap::ClassifyBlock(int32_t p_iBlockX, int32_t p_iBlockY)
{
    SShoreBlock& rxBlock = m_vxBlocks[static_cast<size_t>(p_iBlockY * m_iWidth + p_iBlockX)];
    Vec3 vOrigin;
    Vec3 vSize;
    m_pkTerrain->GetBlockBox(p_iBlockX, p_iBlockY, vOrigin, vSize);
    // The box test comes first because it saves the 129 height samples of the perimeter walk.
    // Blocks settled here get no sub-cells.
    if (vOrigin.z > kfShoreDryAbove) {
        rxBlock.m_iClass = kSC_Dry;
        return;
    }
    if (vOrigin.z + vSize.z < kfShoreSeaBelow) {
        rxBlock.m_iClass = kSC_Sea;
        return;
    }
    const SShoreSquare xSquare =
        ClassifyShoreSquare(*m_pkTerrain, kfShoreBlockUnits * static_cast<float>(p_iBlockX),
                            kfShoreBlockUnits * static_cast<float>(p_iBlockY), kfShoreBlockUnits);
    rxBlock.m_iClass = xSquare.m_iClass;
    rxBlock.m_fDirX = xSquare.m_fDirX;
    rxBlock.m_fDirY = xSquare.m_fDirY;
    rxBlock.m_fDistance = xSquare.m_fDistance;
    rxBlock.m_xSegment = xSquare.m_xSegment;
    if (rxBlock.m_iClass == kSC_CoastGentle || rxBlock.m_iClass == kSC_CoastSteep) {
        ClassifySubCells(rxBlock, p_iBlockX, p_iBlockY);
    }
}

void CScapeShoreMap::ClassifySubCells(SShoreBlock& p_rxBlock, int32_t p_iBlockX, int32_t p_iBlockY)
{
    // Row-major, 8 cells a row: cell 10 of block (1, 0) is column 2, row 1, and starts at x = 32 +
    // 8 = 40, y = 4.
    p_rxBlock.m_pxSubCells = std::make_unique<CShoreSubCells>();
    CShoreSubCells& rxCells = *p_rxBlock.m_pxSubCells;
    for (int32_t i = 0; i < CShoreSubCells::kiCount; ++i) {
        const float fX =
            kfShoreBlockUnits * static_cast<float>(p_iBlockX) + kfShoreSubUnits * static_cast<float>(i % 8);
        const float fY =
            kfShoreBlockUnits * static_cast<float>(p_iBlockY) + kfShoreSubUnits * static_cast<float>(i / 8);
        const SShoreSquare xSquare = ClassifyShoreSquare(*m_pkTerrain, fX, fY, kfShoreSubUnits);
        rxCells.m_aiClass[i] = xSquare.m_iClass;
        rxCells.m_afDistance[i] = xSquare.m_fDistance;
        // Other cells keep the missing direction set by the constructor, which makes GetShoreDir
        // fall back to the block's.
        if (xSquare.m_iClass == kSC_CoastGentle || xSquare.m_iClass == kSC_CoastSteep) {
            rxCells.m_afDirX[i] = xSquare.m_fDirX;
            rxCells.m_afDirY[i] = xSquare.m_fDirY;
            rxCells.m_axSegment[i] = xSquare.m_xSegment;
        }
    }
}

// Flood-fills the connected cells that are not dry, at sub-cell resolution. A region that touches
// the map border or has at least kiLakeThreshold cells is sea; the rest become lakes.
void CScapeShoreMap::MarkLakes()
{
    const int32_t iW = kiSubDivision * m_iWidth;
    const int32_t iH = kiSubDivision * m_iHeight;
    CByteGrid xGrid(iW, iH, 0);
    // A block without sub-cells answers for all its cells with its own class, so a write through
    // this pointer changes the whole block.
    const auto xClassAt = [&](int32_t p_iX, int32_t p_iY) -> int32_t* {
        SShoreBlock& rxBlock = m_vxBlocks[static_cast<size_t>((p_iY / 8) * m_iWidth + p_iX / 8)];
        return rxBlock.m_pxSubCells ? &rxBlock.m_pxSubCells->m_aiClass[(p_iY % 8) * 8 + p_iX % 8] : &rxBlock.m_iClass;
    };
    for (int32_t iY = 0; iY < iH; ++iY) {
        for (int32_t iX = 0; iX < iW; ++iX) {
            // Coast cells stay 0 like water, so they join the region they border and are turned
            // into lake coast with it.
            if (*xClassAt(iX, iY) == kSC_Dry) {
                xGrid.Set(iX, iY, kiShoreGridDry);
            }
        }
    }
    for (int32_t iY = 0; iY < iH; ++iY) {
        for (int32_t iX = 0; iX < iW; ++iX) {
            if (xGrid.Get(iX, iY, kiShoreGridDry) != 0) {
                continue;
            }
            // Two fills are needed: the size and border contact are known only once the whole
            // region has been visited, and the second fill then writes the verdict.
            const int32_t iCount = xGrid.FloodFill(iX, iY, kiShoreGridSeen);
            const bool bSea = xGrid.TouchesBorder() || iCount >= kiLakeThreshold;
            xGrid.FloodFill(iX, iY, bSea ? kiShoreGridSea : kiShoreGridLake);
        }
    }
    // Lake classes match neither branch, so repeated calls on one block's class change nothing
    // further.
    const auto xToLake = [](int32_t& p_riClass) {
        if (p_riClass == kSC_CoastGentle || p_riClass == kSC_CoastSteep) {
            p_riClass = kSC_LakeCoast;
        } else if (p_riClass == kSC_Sea) {
            p_riClass = kSC_Lake;
        }
    };
    for (int32_t iY = 0; iY < iH; ++iY) {
        for (int32_t iX = 0; iX < iW; ++iX) {
            if (xGrid.Get(iX, iY, 0) == kiShoreGridLake) {
                // One lake cell is enough to turn the block's own class, even if other cells of it
                // belong to the sea.
                xToLake(m_vxBlocks[static_cast<size_t>((iY / 8) * m_iWidth + iX / 8)].m_iClass);
                xToLake(*xClassAt(iX, iY));
            }
        }
    }
}

const SShoreBlock* CScapeShoreMap::GetBlockAt(int32_t p_iBlockX, int32_t p_iBlockY) const
{
    if (p_iBlockX < 0 || p_iBlockY < 0 || p_iBlockX >= m_iWidth || p_iBlockY >= m_iHeight) {
        return nullptr;
    }
    return &m_vxBlocks[static_cast<size_t>(p_iBlockY * m_iWidth + p_iBlockX)];
}

const SShoreBlockWaves* CScapeShoreMap::GetBlockWaves(int32_t p_iBlockX, int32_t p_iBlockY) const
{
    if (GetBlockAt(p_iBlockX, p_iBlockY) == nullptr) {
        return nullptr;
    }
    return &m_vxWaves[static_cast<size_t>(p_iBlockY * m_iWidth + p_iBlockX)];
}

// Returns the row-major cell index, or -1 with all four outputs at -1 when the point is rejected.
int32_t CScapeShoreMap::GetCellIndex(float p_fX, float p_fY, int32_t& po_riBlockX, int32_t& po_riBlockY,
                                     int32_t& po_riColumn, int32_t& po_riRow) const
{
    po_riBlockX = -1;
    po_riBlockY = -1;
    po_riColumn = -1;
    po_riRow = -1;
    // NaN and far-away points fail here before any conversion.
    if (!(p_fX > -kfShoreBlockUnits && p_fY > -kfShoreBlockUnits &&
          p_fX < kfShoreBlockUnits * static_cast<float>(m_iWidth) &&
          p_fY < kfShoreBlockUnits * static_cast<float>(m_iHeight))) {
        return -1;
    }
    // The cast cuts toward zero, so x = -5 lands in block 0 and the clamp below puts it in column
    // 0, while x = 70 gives block 2, column 1. On an empty map such slightly negative points still
    // get an index, so callers must also check GetBlockAt for null.
    po_riBlockX = static_cast<int32_t>(p_fX / kfShoreBlockUnits);
    po_riBlockY = static_cast<int32_t>(p_fY / kfShoreBlockUnits);
    const float fLocalX = p_fX - kfShoreBlockUnits * static_cast<float>(po_riBlockX);
    const float fLocalY = p_fY - kfShoreBlockUnits * static_cast<float>(po_riBlockY);
    po_riColumn = std::min(7, std::max(0, static_cast<int32_t>(fLocalX / kfShoreSubUnits)));
    po_riRow = std::min(7, std::max(0, static_cast<int32_t>(fLocalY / kfShoreSubUnits)));
    return po_riRow * kiSubDivision + po_riColumn;
}

const SShoreBlock* CScapeShoreMap::GetBlock(float p_fX, float p_fY) const
{
    int32_t iBlockX = 0;
    int32_t iBlockY = 0;
    int32_t iColumn = 0;
    int32_t iRow = 0;
    return GetCellIndex(p_fX, p_fY, iBlockX, iBlockY, iColumn, iRow) < 0 ? nullptr : GetBlockAt(iBlockX, iBlockY);
}

int32_t CScapeShoreMap::GetBlockType(int32_t p_iBlockX, int32_t p_iBlockY) const
{
    const SShoreBlock* pkBlock = GetBlockAt(p_iBlockX, p_iBlockY);
    return pkBlock != nullptr ? pkBlock->m_iClass : -1;
}

// Prefers the nearest usable segment among the sub-cells and falls back to the block's own. Steep
// sea coast is passed over at both levels; on false the outputs are left untouched.
bool CScapeShoreMap::FindShoreSegment(float p_fX, float p_fY, CSegment& po_rxSegment, float& po_rfParam) const
{
    const SShoreBlock* pkBlock = GetBlock(p_fX, p_fY);
    if (pkBlock == nullptr) {
        return false;
    }
    const Vec3 vPoint(p_fX, p_fY, 0.0f);
    if (pkBlock->m_pxSubCells) {
        const CShoreSubCells& krCells = *pkBlock->m_pxSubCells;
        float fBest = 100000.0f;
        int32_t iBest = -1;
        float fBestParam = 0.0f;
        for (int32_t i = 0; i < CShoreSubCells::kiCount; ++i) {
            const int32_t iClass = krCells.m_aiClass[i];
            const Vec3& krvDir = krCells.m_axSegment[i].m_vDir;
            // Also skips segments of almost no length, whose two ends fell together.
            if ((iClass != kSC_CoastGentle && iClass != kSC_LakeCoast) ||
                krvDir.x * krvDir.x + krvDir.y * krvDir.y + krvDir.z * krvDir.z <= 0.001f) {
                continue;
            }
            float fParam = 0.0f;
            const float fDistance = krCells.m_axSegment[i].DistanceSq(vPoint, fParam);
            if (fDistance < fBest) {
                fBest = fDistance;
                iBest = i;
                fBestParam = fParam;
            }
        }
        if (iBest >= 0) {
            po_rxSegment = krCells.m_axSegment[iBest];
            po_rfParam = fBestParam;
            return true;
        }
    }
    if (pkBlock->m_iClass != kSC_CoastGentle && pkBlock->m_iClass != kSC_LakeCoast) {
        return false;
    }
    po_rxSegment = pkBlock->m_xSegment;
    // Called for the parameter alone; the distance is dropped.
    pkBlock->m_xSegment.DistanceSq(vPoint, po_rfParam);
    return true;
}

bool CScapeShoreMap::GetShoreDir(float p_fX, float p_fY, float& po_rfX, float& po_rfY) const
{
    int32_t iBlockX = 0;
    int32_t iBlockY = 0;
    int32_t iColumn = 0;
    int32_t iRow = 0;
    const int32_t iCell = GetCellIndex(p_fX, p_fY, iBlockX, iBlockY, iColumn, iRow);
    const SShoreBlock* pkBlock = iCell < 0 ? nullptr : GetBlockAt(iBlockX, iBlockY);
    if (pkBlock == nullptr) {
        return false;
    }
    po_rfX = pkBlock->m_fDirX;
    po_rfY = pkBlock->m_fDirY;
    // The cell's direction replaces the block's only where the cell is itself a coast.
    if (pkBlock->m_pxSubCells && pkBlock->m_pxSubCells->m_afDirX[iCell] != kfShoreNoDir) {
        po_rfX = pkBlock->m_pxSubCells->m_afDirX[iCell];
        po_rfY = pkBlock->m_pxSubCells->m_afDirY[iCell];
    }
    // On this path the outputs are written even when the result is false, and then hold the
    // missing-direction mark. A direction of (0, 0) counts as found.
    return !(po_rfX == kfShoreNoDir && po_rfY == kfShoreNoDir);
}

}  // namespace Vesk
