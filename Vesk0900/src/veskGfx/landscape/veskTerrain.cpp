/*
 * Keeps a landscape as blocks of 16 by 16 height samples and 8 by 8 class cells, and answers
 * height questions from them. A map begins in InitMap, which empties the old one, sizes the arrays
 * through AllocateMap and fills in one start height; Clear ends it and tells the listeners. Point
 * and sample access share one index calculation that gives -1 for an index outside the array,
 * which the readers turn into the outside height. Block bounds and class noise planes are worked
 * out at the first request and then kept.
 */
#include "veskGfx/veskTerrain.h"

#include "veskCore/veskNoise.h"
#include "veskGfx/veskForestMgr.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Vesk {

namespace {

// Positions beyond this are far outside any map; trunc of them would not fit.
constexpr float kfTerrainFarAway = 1.0e8f;

// For a position from 0 up this is the coordinate of the sample at or before it, as samples stand
// 2 units apart: 7.9 becomes 7 and then 6.
int32_t TerrainEvenTrunc(float p_fValue)
{
    return static_cast<int32_t>(p_fValue) & ~1;
}

}  // namespace

CTerrain::CTerrain() = default;

CTerrain::~CTerrain() = default;

void CTerrain::OnInit(CModuleParam* p_pxParam)
{
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    if (GetMgr() != nullptr) {
        // Optional: without pages the tile choice gives transition words only.
        CModule* pxPages = GetMgr()->FindModuleByID(CEvtClass("SCAPETXT"), iRow);
        // The cast passes a null on and also gives null for a module of another type, so every use
        // of the pointer needs a test.
        m_pkTilePages = dynamic_cast<const ITerrainTilePages*>(pxPages);
        // Optional: the template paste carries forest flags into it.
        m_pxForest = dynamic_cast<CForestMgr*>(GetMgr()->FindModuleByID(CEvtClass("FRSTMNGR"), iRow));
    }
    SetState(kiStarted);
    YLogHook::Log(kpkLogChannel, kiLogInfo, "Init()");
}

void CTerrain::OnDone()
{
    m_pkTilePages = nullptr;
    m_pxForest = nullptr;
}

bool CTerrain::InitMap(int32_t p_iWidth, int32_t p_iHeight, float p_fHeight)
{
    YLogHook::Log(kpkLogChannel, kiLogInfo, "Map init %d %d", p_iWidth, p_iHeight);
    const int32_t iW = p_iWidth / kiBlockUnits;
    const int32_t iH = p_iHeight / kiBlockUnits;
    // The remainder tests refuse sizes that are not whole blocks, which the division alone would
    // round down: 100 units would pass as 3 blocks of 32. All tests come before Clear, so a
    // refused size leaves the present map as it was.
    if (iW < 1 || iW > kiMaxBlocks || iH < 1 || iH > kiMaxBlocks || p_iWidth % kiBlockUnits != 0 ||
        p_iHeight % kiBlockUnits != 0) {
        YLogHook::Log(kpkLogChannel, kiLogError, "InitMap: size %d x %d refused", p_iWidth, p_iHeight);
        return false;
    }
    // Must run before the sizes are stored, because Clear sets them to 0.
    Clear();
    m_iWidth = p_iWidth;
    m_iHeight = p_iHeight;
    AllocateMap(iW, iH);
    const float fClamped = std::clamp(p_fHeight, 0.0f, 255.0f);
    // Heights are kept in steps of 1/128: 1.5 becomes 192, and the top value 255 becomes 32640,
    // which stays below bit 15. AllocateMap has just marked the block bounds as not computed, so
    // they will be taken from this fill.
    std::fill(m_viHeights.begin(), m_viHeights.end(), static_cast<uint16_t>(fClamped * 128.0f));
    return true;
}

void CTerrain::AllocateMap(int32_t p_iWidthBlocks, int32_t p_iHeightBlocks)
{
    // The dimensions come first, since InitCaches and ResetBlockHeightCaches take their block
    // count from the members set here.
    SetDimensions(p_iWidthBlocks, p_iHeightBlocks);
    const size_t iBlocks = static_cast<size_t>(p_iWidthBlocks) * static_cast<size_t>(p_iHeightBlocks);
    // A block is 32 units wide with a sample every 2 units, hence 256 heights and normals; class
    // cells are 4 units wide, hence 64.
    m_viHeights.assign(iBlocks * 256, 0);
    m_viNormals.assign(iBlocks * 256, 0);
    m_viClasses.assign(iBlocks * 64, 0);
    InitCaches();
    ResetBlockHeightCaches();
}

void CTerrain::SetDimensions(int32_t p_iWidthBlocks, int32_t p_iHeightBlocks)
{
    m_iWidthBlocks = p_iWidthBlocks;
    m_iHeightBlocks = p_iHeightBlocks;
    // Without a map no point is inside.
    m_fInsideX = p_iWidthBlocks > 0 ? static_cast<float>(p_iWidthBlocks * kiBlockUnits - 2) : 0.0f;
    // On both axes the limit is the position of the last sample: 4 blocks of 32 units have samples
    // from 0 to 126, and past 126 there is no next one to blend with.
    m_fInsideY = p_iHeightBlocks > 0 ? static_cast<float>(p_iHeightBlocks * kiBlockUnits - 2) : 0.0f;
    // Sample (column, row) of block (bx, by) is (by W + bx) 256 + 16 row + column.
    m_viRowOffsets.resize(static_cast<size_t>(std::max(p_iHeightBlocks * 16, 0)));
    for (size_t i = 0; i < m_viRowOffsets.size(); ++i) {
        // The upper bits of i are the block row, the low 4 bits the row within it. With 4 blocks
        // across, row 18 is row 2 of block row 1: (1 * 4 * 16 + 2) * 16 = 1056.
        m_viRowOffsets[i] =
            static_cast<uint32_t>(((i >> 4) * static_cast<size_t>(p_iWidthBlocks) * 16 + (i & 15)) * 16);
    }
    m_viColumnOffsets.resize(static_cast<size_t>(std::max(p_iWidthBlocks * 16, 0)));
    for (size_t i = 0; i < m_viColumnOffsets.size(); ++i) {
        // Column 35 is column 3 of block 2, so 2 * 256 + 3 = 515. Added to a row offset this gives
        // the whole sample index.
        m_viColumnOffsets[i] = static_cast<uint32_t>((i >> 4) * 256 + (i & 15));
    }
}

// Sizes the caches from the present dimensions, so it has to follow each change to a new map size.
void CTerrain::InitCaches()
{
    const size_t iBlocks = static_cast<size_t>(m_iWidthBlocks) * static_cast<size_t>(m_iHeightBlocks);
    m_viTiles.assign(iBlocks * 64, kiTileNotComputed);
    m_viClass2Weights.assign(iBlocks * 64, 1);
    m_viSlopeRecords.assign(iBlocks * kiSlopeRecordBytes, 0);
    for (size_t i = 0; i < iBlocks; ++i) {
        m_viSlopeRecords[i * kiSlopeRecordBytes] = 1;
    }
}

void CTerrain::Clear()
{
    m_iWidth = m_iHeight = m_iSetting = 0;
    SetDimensions(0, 0);
    m_viHeights.clear();
    m_viNormals.clear();
    m_viClasses.clear();
    // Comes last so that listeners find the map already empty. InitMap passes here too, before the
    // new map exists.
    BroadcastEvent(MakeMapClosedEvent());
}

void CTerrain::BroadcastEvent(const CEvtPointer& p_krEvent)
{
    if (p_krEvent.IsValid()) {
        m_xEvents.Broadcast(p_krEvent);
    }
}

// ---- heights ----

int32_t CTerrain::BlockSampleIndex(int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iColumn, int32_t p_iRow) const
{
    // Taken in 64 bits so that large block numbers cannot overflow before the range test. Callers
    // must check for -1 before they index with the result.
    const int64_t iIndex =
        ((static_cast<int64_t>(p_iBlockY) * m_iWidthBlocks + p_iBlockX) * 16 + p_iRow) * 16 + p_iColumn;
    return iIndex >= 0 && iIndex < static_cast<int64_t>(m_viHeights.size()) ? static_cast<int32_t>(iIndex) : -1;
}

int32_t CTerrain::SampleIndex(int32_t p_iX, int32_t p_iY) const
{
    return BlockSampleIndex(p_iX / kiBlockUnits, p_iY / kiBlockUnits, (p_iX % kiBlockUnits) / 2,
                            (p_iY % kiBlockUnits) / 2);
}

float CTerrain::HeightAtIndex(int32_t p_iIndex) const
{
    // Only the low 15 bits are height: a stored 0x8140 counts as 0x0140 = 320, which is 2.5 units.
    return p_iIndex < 0 ? kfOutsideHeight : static_cast<float>(m_viHeights[p_iIndex] & 0x7FFF) / 128.0f;
}

bool CTerrain::InPatch(int32_t p_iX, int32_t p_iY) const
{
    if (m_pkPatch == nullptr) {
        return false;
    }
    const int32_t iDX = p_iX / kiBlockUnits - m_iPatchX;
    const int32_t iDY = p_iY / kiBlockUnits - m_iPatchY;
    return iDX >= 0 && iDX < m_pkPatch->GetWidthBlocks() && iDY >= 0 && iDY < m_pkPatch->GetHeightBlocks();
}

float CTerrain::GetHeightEdge(float p_fX, float p_fY, bool p_bUsePatch) const
{
    // Written as a negated "less than" so that NaN, for which each comparison is false, also ends
    // here and never reaches the integer conversion.
    if (!(std::fabs(p_fX) < kfTerrainFarAway && std::fabs(p_fY) < kfTerrainFarAway)) {
        return kfOutsideHeight;
    }
    const int32_t iEX = TerrainEvenTrunc(p_fX);
    const int32_t iEY = TerrainEvenTrunc(p_fY);
    // Inside the patch the answer is the patch's plain sample height, without blending between
    // neighbours.
    if (p_bUsePatch && InPatch(iEX, iEY)) {
        return m_pkPatch->GetSampleHeight(iEX / kiBlockUnits - m_iPatchX, iEY / kiBlockUnits - m_iPatchY,
                                          (iEX % kiBlockUnits) / 2, (iEY % kiBlockUnits) / 2);
    }
    const float fH00 = HeightAtIndex(SampleIndex(iEX, iEY));
    const float fH10 = HeightAtIndex(SampleIndex(iEX + 2, iEY));
    const float fH01 = HeightAtIndex(SampleIndex(iEX, iEY + 2));
    const float fH11 = HeightAtIndex(SampleIndex(iEX + 2, iEY + 2));
    // The fractions are the way from one sample to the next, 2 units on. At x = 5 the even
    // coordinate is 4 and the fraction 0.5, so heights 10 and 12 blend to 11; the two row results
    // are then blended along y.
    const float fFX = (p_fX - static_cast<float>(iEX)) * 0.5f;
    const float fFY = (p_fY - static_cast<float>(iEY)) * 0.5f;
    const float fTop = fH00 + fFX * (fH10 - fH00);
    const float fBottom = fH01 + fFX * (fH11 - fH01);
    return fTop + fFY * (fBottom - fTop);
}

float CTerrain::GetSampleHeight(int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iColumn, int32_t p_iRow) const
{
    return HeightAtIndex(BlockSampleIndex(p_iBlockX, p_iBlockY, p_iColumn, p_iRow));
}

// Takes map coordinates, where GetSampleHeight takes block and sample numbers: x = 70 is block 2,
// column 3.
float CTerrain::GetHeightAtSample(int32_t p_iX, int32_t p_iY) const
{
    return HeightAtIndex(SampleIndex(p_iX, p_iY));
}

void CTerrain::SetSampleHeight(int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iColumn, int32_t p_iRow, float p_fHeight)
{
    const int32_t iIndex = BlockSampleIndex(p_iBlockX, p_iBlockY, p_iColumn, p_iRow);
    // std::clamp lets NaN through, and converting NaN to an integer is undefined, so such a height
    // is dropped and the old one stays.
    if (iIndex >= 0 && !std::isnan(p_fHeight)) {
        m_viHeights[iIndex] = static_cast<uint16_t>(std::clamp(p_fHeight, 0.0f, 255.0f) * 128.0f);
    }
}

void CTerrain::AddBlockHeight(int32_t p_iBlockX, int32_t p_iBlockY, float p_fDelta)
{
    for (int32_t iRow = 0; iRow < 16; ++iRow) {
        for (int32_t iColumn = 0; iColumn < 16; ++iColumn) {
            // Each write clamps to 0 to 255, so a raise cannot always be undone: 250 plus 10 is
            // stored as 255, and minus 10 then gives 245.
            SetSampleHeight(p_iBlockX, p_iBlockY, iColumn, iRow,
                            GetSampleHeight(p_iBlockX, p_iBlockY, iColumn, iRow) + p_fDelta);
        }
    }
    m_bChanged = true;
}

// Keeps only the pointer, so the patch must outlive its use here; null switches the override off.
void CTerrain::SetOverridePatch(const ITerrainPatch* p_pkPatch, int32_t p_iBlockX, int32_t p_iBlockY)
{
    m_pkPatch = p_pkPatch;
    m_iPatchX = p_iBlockX;
    m_iPatchY = p_iBlockY;
}

// ---- block bounds ----

void CTerrain::ResetBlockHeightCaches()
{
    const size_t iBlocks = static_cast<size_t>(m_iWidthBlocks) * static_cast<size_t>(m_iHeightBlocks);
    // -FLT_MAX means "not computed", a value no stored height can have. Bounds once computed stay
    // until this runs again.
    m_vfBlockMin.assign(iBlocks, -FLT_MAX);
    m_vfBlockMax.assign(iBlocks, -FLT_MAX);
}

float CTerrain::GetBlockMinHeight(int32_t p_iBlockX, int32_t p_iBlockY) const
{
    const int64_t iBlock = static_cast<int64_t>(p_iBlockY) * m_iWidthBlocks + p_iBlockX;
    if (iBlock < 0 || iBlock >= static_cast<int64_t>(m_vfBlockMin.size())) {
        return 0.0f;
    }
    // The first request scans the block's 256 samples, which lie together in the array from iBlock
    // * 256. The const getter therefore writes to the cache.
    if (m_vfBlockMin[iBlock] == -FLT_MAX) {
        float fMin = FLT_MAX;
        for (int32_t i = 0; i < 256; ++i) {
            fMin = std::min(fMin, HeightAtIndex(static_cast<int32_t>(iBlock * 256 + i)));
        }
        m_vfBlockMin[iBlock] = fMin;
    }
    return m_vfBlockMin[iBlock];
}

float CTerrain::GetBlockMaxHeight(int32_t p_iBlockX, int32_t p_iBlockY) const
{
    const int64_t iBlock = static_cast<int64_t>(p_iBlockY) * m_iWidthBlocks + p_iBlockX;
    if (iBlock < 0 || iBlock >= static_cast<int64_t>(m_vfBlockMax.size())) {
        return 0.0f;
    }
    if (m_vfBlockMax[iBlock] == -FLT_MAX) {
        float fMax = -FLT_MAX;
        for (int32_t i = 0; i < 256; ++i) {
            fMax = std::max(fMax, HeightAtIndex(static_cast<int32_t>(iBlock * 256 + i)));
        }
        m_vfBlockMax[iBlock] = fMax;
    }
    return m_vfBlockMax[iBlock];
}

void CTerrain::GetBlockBox(int32_t p_iBlockX, int32_t p_iBlockY, Vec3& po_rvOrigin, Vec3& po_rvSize) const
{
    // Set before the test, so a block outside the map still gets its place and a flat box at
    // height 0. Block (2, 1) starts at (64, 32).
    po_rvOrigin = Vec3(32.0f * static_cast<float>(p_iBlockX), 32.0f * static_cast<float>(p_iBlockY), 0.0f);
    po_rvSize = Vec3(32.0f, 32.0f, 0.0f);
    if (!HasMap() || p_iBlockX < 0 || p_iBlockX >= m_iWidthBlocks || p_iBlockY < 0 || p_iBlockY >= m_iHeightBlocks) {
        return;
    }
    po_rvOrigin.z = GetBlockMinHeight(p_iBlockX, p_iBlockY);
    po_rvSize.z = GetBlockMaxHeight(p_iBlockX, p_iBlockY) - po_rvOrigin.z;
}

// ---- class noise parameters ----

bool CTerrain::GetClassNoiseParams(int32_t p_iClass, STerrainNoiseParams& po_rxParams) const
{
    if (p_iClass < 0 || p_iClass >= kiClasses) {
        return false;
    }
    po_rxParams = m_axNoiseParams[p_iClass];
    return true;
}

// Reads kiClasses entries, so the array must hold that many. Planes already made change only at
// the next GetClassNoisePlane call for their class.
void CTerrain::SetClassNoiseParams(const STerrainNoiseParams* p_pkxParams)
{
    std::copy(p_pkxParams, p_pkxParams + kiClasses, m_axNoiseParams);
}

void CTerrain::GetAllClassNoiseParams(STerrainNoiseParams* po_pxParams) const
{
    std::copy(m_axNoiseParams, m_axNoiseParams + kiClasses, po_pxParams);
}

// The plane belongs to this object, so callers must not free the result. A class out of range
// gives null.
const float* CTerrain::GetClassNoisePlane(int32_t p_iClass)
{
    if (p_iClass < 0 || p_iClass >= kiClasses) {
        return nullptr;
    }
    const STerrainNoiseParams& krWanted = m_axNoiseParams[p_iClass];
    CNoiseParams xParams;
    xParams.m_iOctaves = krWanted.m_iOctaves;
    xParams.m_fPersistence = krWanted.m_fPersistence;
    xParams.m_fExtraA = krWanted.m_fScaleX;
    xParams.m_fExtraB = krWanted.m_fScaleY;
    std::unique_ptr<CPerlinPlane>& rpxPlane = m_apxNoisePlanes[p_iClass];
    if (rpxPlane == nullptr) {
        rpxPlane = std::make_unique<CPerlinPlane>();
        // SetParams makes the table only when the values differ from the
        // plane's own start values; a new plane needs one either way.
        const CNoiseParams xStart = rpxPlane->GetParams();
        rpxPlane->SetParams(xParams);
        if (xStart.m_iOctaves == xParams.m_iOctaves && xStart.m_fPersistence == xParams.m_fPersistence) {
            rpxPlane->Generate();
        }
    } else {
        rpxPlane->SetParams(xParams);
    }
    return rpxPlane->GetPlane();
}

}  // namespace Vesk
