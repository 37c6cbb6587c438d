#pragma once
// The client's placement checker: the shared checks over the client's
// object grid, a short lock after a placement, a cached answer that new
// objects nearby drop, the wall map it owns, and the grid of free cells
// drawn around the last checked cell.
#include "yem/yQuat.h"
#include "yem/yStr.h"
#include "yem/yVec.h"
#include "zem/zemObjPlaceChecker.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class CMsgBlock;
class CObj;
class CObjMgr;

namespace cln {

class CPlacedBuilding;
class CWallMapCln;

class CObjPlaceCheckerCln : public ZEM::CObjPlaceChecker
{
public:
    static constexpr uint32_t kdwObstacleFlag = 0x40000;
    static constexpr int64_t kiLockMs = 500;
    static constexpr int32_t kiDefaultGridSize = 11;
    static constexpr float kfCell = 4.0f;
    // 128 blocks of 32 units.
    static constexpr int32_t kiMaxMapUnits = 4096;

    explicit CObjPlaceCheckerCln(CObjMgr& p_rxMgr);
    ~CObjPlaceCheckerCln() override;

    // Milliseconds of a steady clock; tests turn it.
    void SetClock(std::function<int64_t()> p_xClock) { m_xClock = std::move(p_xClock); }

    void EnableGridRendering(bool p_bEnabled) { m_bGridRendering = p_bEnabled; }
    bool GetGridRenderingEnabled() const { return m_bGridRendering; }
    CWallMapCln& GetWallMap() { return *m_pxWallMap; }
    // "SGameCmd" 27: the wall class names, then the wall map's component
    // tables; a damaged table changes nothing (false).
    bool ReadWallClasses(const CMsgBlock& p_krBlock);
    // The wall map's graphic component for a component index; -1 none.
    int32_t GetWallComponent(int32_t p_iRace, int32_t p_iLevel, int32_t p_iPart, int32_t p_iIndex) const;
    void LockTimed();
    bool IsLocked() const { return m_bLocked; }

    // Not placeable within the lock; the shared checks after it.
    bool Check(const YStr& p_krsClass, const Vec3& p_kvrPos, const Vec3& p_kvrRot);
    bool CheckGetCoastal(const YStr& p_krsClass, const Vec3& p_kvrPos, Vec3& po_rvNewPos, Quat& po_rvNewRot);

    // An object appeared or went: a cached answer around it is dropped.
    void OnObjChanged(const CObj& p_krObj);

    // Buildings in the wall map. Each stamp keeps what it was made with, so
    // that removing it clears those pieces even after the object's owner,
    // class or position changed.
    void AddBuilding(const CObj& p_krObj);
    void RemoveBuilding(const CObj& p_krObj);
    // Owner, class or graphic changed: the old stamp goes, a building is
    // stamped anew.
    void UpdateBuilding(const CObj& p_krObj);
    int32_t NumBuildings() const { return static_cast<int32_t>(m_xBuildings.size()); }

    // The placement-obstacle objects of the grid in the box, in grid order;
    // true when there is one. With p_bStopAtFirst the first ends the walk
    // and is not listed.
    bool CollectObstacles(const Vesk::CAABox& p_krBox, bool p_bStopAtFirst, std::vector<CObj*>& po_rvpxObjs) const;

    // Rebuilds the grid's colours while grid rendering is on (the wall map's
    // views otherwise), hands the grid to the debris renderer and empties it.
    void RenderPlacementGrid();
    // The colours of the last rebuilt grid, row by row.
    const std::vector<uint32_t>& GetGridColors() const { return m_vdwGridColors; }
    int32_t GetGridCount() const { return m_iGridCount; }
    static uint32_t GridCellColor(int32_t p_iRow, int32_t p_iCol, int32_t p_iN);

    // ZEM::CObjPlaceChecker
    void GetObjectsInBox(const Vesk::CAABox& p_krBox, std::vector<ZEM::CPlaceObj>& po_rxObjects) override;
    bool HasObjectInBox(const Vesk::CAABox& p_krBox, bool p_bStopAtFirst) override;
    // The client knows no passability of its own: a free grid over the map.
    ZEM::CPlaceBitGrid GetBlockingGrid() override;
    bool GetMapSize(int32_t& po_riWidth, int32_t& po_riHeight) const override;

private:
    // True within the lock; an expired lock is cleared.
    bool HoldsLock();
    void BuildGrid();

    CObjMgr& m_rxMgr;
    std::unique_ptr<CWallMapCln> m_pxWallMap;
    std::function<int64_t()> m_xClock;
    bool m_bGridRendering = false;
    bool m_bLocked = false;
    int64_t m_iLockTime = 0;
    Vec3 m_vGridCentre;
    int32_t m_iGridCount = 0;
    std::vector<uint32_t> m_vdwGridColors;
    std::vector<uint8_t> m_viFreeGrid;
    // By handle.
    std::unordered_map<int32_t, std::unique_ptr<CPlacedBuilding>> m_xBuildings;
};

}  // namespace cln
