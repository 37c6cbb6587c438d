// The client's placement checker over the manager's object grid.
#include "clnObjects/clnObjPlaceCheckerCln.h"

#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjPlacedBuilding.h"
#include "clnWallMapCln.h"
#include "zem/zemPosGrid.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace cln {

// The base class gets a plain pointer to the wall map while m_pxWallMap keeps the ownership, so
// the map has to exist before SetWallMap is called.
CObjPlaceCheckerCln::CObjPlaceCheckerCln(CObjMgr& p_rxMgr)
    : m_rxMgr(p_rxMgr), m_pxWallMap(std::make_unique<CWallMapCln>(p_rxMgr)), m_xClock([] {
          // A steady clock, because HoldsLock compares two readings: setting the system time must
          // not stretch or cut a lock.
          return static_cast<int64_t>(
              std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                  .count());
      })
{
    SetGridSize(kiDefaultGridSize);
    SetWallMap(m_pxWallMap.get());
}

// Defined here, where CWallMapCln and CPlacedBuilding are complete types, as their owning pointers
// need for deletion.
CObjPlaceCheckerCln::~CObjPlaceCheckerCln() = default;

// The component tables are built from the wall classes, so they follow a successful read; after a
// failed one they stay as they were.
bool CObjPlaceCheckerCln::ReadWallClasses(const CMsgBlock& p_krBlock)
{
    if (!ZEM::CWallMap::ReadWallClassMap(p_krBlock)) {
        return false;
    }
    m_pxWallMap->BuildComponentTables();
    return true;
}

int32_t CObjPlaceCheckerCln::GetWallComponent(int32_t p_iRace, int32_t p_iLevel, int32_t p_iPart,
                                              int32_t p_iIndex) const
{
    return m_pxWallMap->GetComponent(p_iRace, p_iLevel, p_iPart, p_iIndex);
}

// Calling this again while locked restarts the period from now.
void CObjPlaceCheckerCln::LockTimed()
{
    m_iLockTime = m_xClock();
    m_bLocked = true;
}

// No timer ends the lock; the first question after its time clears it. A lock taken at time t
// still holds at t + kiLockMs and is gone one millisecond later.
bool CObjPlaceCheckerCln::HoldsLock()
{
    if (!m_bLocked) {
        return false;
    }
    if (std::llabs(m_xClock() - m_iLockTime) <= kiLockMs) {
        return true;
    }
    m_bLocked = false;
    return false;
}

// While the lock holds, the answer is false and the base check is not run at all.
bool CObjPlaceCheckerCln::Check(const YStr& p_krsClass, const Vec3& p_kvrPos, const Vec3& p_kvrRot)
{
    return !HoldsLock() && ZEM::CObjPlaceChecker::Check(p_krsClass, p_kvrPos, p_kvrRot);
}

// While locked this returns false and leaves both outputs untouched.
bool CObjPlaceCheckerCln::CheckGetCoastal(const YStr& p_krsClass, const Vec3& p_kvrPos, Vec3& po_rvNewPos,
                                          Quat& po_rvNewRot)
{
    return !HoldsLock() && ZEM::CObjPlaceChecker::CheckGetCoastal(p_krsClass, p_kvrPos, po_rvNewPos, po_rvNewRot);
}

// Drops the cached grid only when the object stands within one grid size of the cached cell on
// both axes. With a grid size of 8 and cached cell (10, 10), a change in cell (18, 2) invalidates
// and one in cell (19, 10) does not.
void CObjPlaceCheckerCln::OnObjChanged(const CObj& p_krObj)
{
    const Vec3 vPos = p_krObj.GetPos();
    const float fCX = vPos.x / kfCell;
    const float fCY = vPos.y / kfCell;
    // Beyond this no map reaches, and the cast would overflow.
    constexpr float kfFarCells = 1.0e9f;
    // Written as a negated "less than" so that a NaN position is turned away too; every comparison
    // with NaN is false.
    if (!(std::fabs(fCX) < kfFarCells && std::fabs(fCY) < kfFarCells)) {
        return;
    }
    const int64_t iCX = static_cast<int64_t>(fCX);
    const int64_t iCY = static_cast<int64_t>(fCY);
    const int64_t iN = GetGridSize();
    if (std::llabs(iCX - GetCachedCellX()) <= iN && std::llabs(iCY - GetCachedCellY()) <= iN) {
        Invalidate();
    }
}

// With p_bStopAtFirst the walk ends at the first obstacle and nothing is added to the list, so
// such a caller may use only the returned bool.
bool CObjPlaceCheckerCln::CollectObstacles(const Vesk::CAABox& p_krBox, bool p_bStopAtFirst,
                                           std::vector<CObj*>& po_rvpxObjs) const
{
    ZEM::CPosGridList xFound;
    m_rxMgr.GetGrid().QueryBox(p_krBox, xFound);
    bool bAny = false;
    for (int32_t i = 0; i < xFound.NumEntries(); ++i) {
        CObj* pxObj = static_cast<CObj*>(xFound[i]);
        // A stale entry whose object went is passed over.
        if (pxObj == nullptr || m_rxMgr.GetObjByHandle(pxObj->GetHandle()) != pxObj ||
            (pxObj->GetFlags() & kdwObstacleFlag) == 0) {
            continue;
        }
        bAny = true;
        if (p_bStopAtFirst) {
            break;
        }
        po_rvpxObjs.push_back(pxObj);
    }
    return bAny;
}

// Appends to the caller's list without clearing it. An object whose class or graphic is not found
// in the tables is still listed, without a looked-up description.
void CObjPlaceCheckerCln::GetObjectsInBox(const Vesk::CAABox& p_krBox, std::vector<ZEM::CPlaceObj>& po_rxObjects)
{
    std::vector<CObj*> vpxObjs;
    CollectObstacles(p_krBox, false, vpxObjs);
    for (CObj* pxObj : vpxObjs) {
        ZEM::CPlaceObj xObj;
        xObj.m_vPos = pxObj->GetPos();
        xObj.m_xRot = pxObj->GetRot();
        xObj.m_iVisibleMask = pxObj->GetVisibleMask();
        xObj.m_sClass = pxObj->GetClassName();
        YStr sGfx;
        const ZEM::IPlaceTables* pkTables = GetTables();
        if (pkTables != nullptr && pkTables->FindClassGfx(xObj.m_sClass, sGfx)) {
            xObj.m_pkDesc = pkTables->FindGfxDesc(sGfx);
        }
        po_rxObjects.push_back(xObj);
    }
}

// The collected list is thrown away. The flag changes how far the walk goes, not the answer.
bool CObjPlaceCheckerCln::HasObjectInBox(const Vesk::CAABox& p_krBox, bool p_bStopAtFirst)
{
    std::vector<CObj*> vpxObjs;
    return CollectObstacles(p_krBox, p_bStopAtFirst, vpxObjs);
}

// The outputs are written only on success. A terrain of 4 by 6 blocks gives 128 by 192 map units.
bool CObjPlaceCheckerCln::GetMapSize(int32_t& po_riWidth, int32_t& po_riHeight) const
{
    int32_t iW = 0;
    int32_t iH = 0;
    // A terrain of no blocks is no map yet.
    if (!m_rxMgr.GetServices().GetTerrainBlocks(iW, iH) || iW <= 0 || iH <= 0) {
        return false;
    }
    po_riWidth = iW * 32;
    po_riHeight = iH * 32;
    return true;
}

// One bit stands for a cell of 2 by 2 map units, rounded up to whole bytes: 128 by 192 units make
// 64 by 96 cells, which is 6144 bits or 768 bytes. The grid is built over the storage of
// m_viFreeGrid, which must outlive its use. The bits are zeroed only when the byte count changes;
// otherwise the earlier contents remain.
ZEM::CPlaceBitGrid CObjPlaceCheckerCln::GetBlockingGrid()
{
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    // An unknown or oversized map gives an empty grid, before anything is allocated.
    if (!GetMapSize(iWidth, iHeight) || iWidth <= 0 || iHeight <= 0 || iWidth > kiMaxMapUnits ||
        iHeight > kiMaxMapUnits) {
        return ZEM::CPlaceBitGrid();
    }
    const int32_t iCols = iWidth / 2;
    const int32_t iRows = iHeight / 2;
    const size_t iBytes = (static_cast<size_t>(iCols) * static_cast<size_t>(iRows) + 7) / 8;
    if (m_viFreeGrid.size() != iBytes) {
        m_viFreeGrid.assign(iBytes, 0);
    }
    return ZEM::CPlaceBitGrid{m_viFreeGrid.data(), iCols, iRows};
}

// The green is strongest in the middle and fades towards the corners. For p_iN = 8, cell (0, 0)
// has fT = 1 and alpha 0, while cell (4, 4) has fT = 0.25 and alpha 0.9375 * 255, cut to 239.
uint32_t CObjPlaceCheckerCln::GridCellColor(int32_t p_iRow, int32_t p_iCol, int32_t p_iN)
{
    const int32_t iHalf = p_iN / 2;
    const int32_t iW = p_iRow <= iHalf ? p_iRow : p_iN - p_iRow;
    const int32_t iU = p_iCol <= iHalf ? p_iCol : p_iN - p_iCol;
    const float fT = std::clamp(1.0f - (static_cast<float>(iU + iW) / static_cast<float>(p_iN)) * 0.75f, 0.0f, 1.0f);
    const uint32_t dwAlpha = static_cast<uint32_t>((1.0f - fT * fT) * 255.0f);
    return dwAlpha << 24 | 0x0000FF00u;
}

void CObjPlaceCheckerCln::BuildGrid()
{
    const int32_t iN = GetGridSize();
    // Half a cell is added so that the centre lies in the middle of the cached cell, not on its
    // corner.
    m_vGridCentre = Vec3((static_cast<float>(GetCachedCellX()) + 0.5f) * kfCell,
                         (static_cast<float>(GetCachedCellY()) + 0.5f) * kfCell, 0.0f);
    m_iGridCount = iN;
    m_vdwGridColors.assign(static_cast<size_t>(iN * iN), 0);
    const std::vector<uint8_t>& krvBytes = GetCacheBytes();
    for (int32_t i = 0; i < iN; ++i) {
        for (int32_t j = 0; j < iN; ++j) {
            // The cache is a ring in both directions, starting at its origin row and column. With
            // iN = 8 and origin row 6, row i = 3 is read from row (6 + 3) % 8 = 1.
            const size_t iAt = static_cast<size_t>(((GetCacheOriginY() + i) % iN) * iN + (GetCacheOriginX() + j) % iN);
            // An index past the cached bytes counts as free; a taken cell gets colour 0 and so is
            // fully transparent.
            const bool bTaken = iAt < krvBytes.size() && krvBytes[iAt] != 0;
            m_vdwGridColors[static_cast<size_t>(i * iN + j)] = bTaken ? 0 : GridCellColor(i, j, iN);
        }
    }
}

// The wall map's debug views are drawn only while the grid is switched off.
void CObjPlaceCheckerCln::RenderPlacementGrid()
{
    IObjDebris* pxDebris = m_rxMgr.GetOverlays().GetDebris();
    if (m_bGridRendering) {
        BuildGrid();
    } else if (IObjDebugDraw* pxDraw = m_rxMgr.GetOverlays().GetDebugDraw()) {
        m_pxWallMap->DrawViews(*pxDraw);
    }
    if (pxDebris != nullptr) {
        pxDebris->RenderGridField(m_vGridCentre, kfCell, m_iGridCount, m_vdwGridColors.data());
    }
    // Reset after drawing, so a later call with the grid switched off passes a count of zero
    // instead of repeating the old field.
    m_iGridCount = 0;
}

}  // namespace cln
