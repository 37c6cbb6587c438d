#pragma once
// Placement checks: whether an object of a class may stand at a position
// with a rotation (dry, gentle terrain, no trees, no blocked ground, no other
// footprints), and the coastal check that snaps harbours to the shore.
// Answers for a square window of 4-unit cells around the asked cell are
// cached in a ring buffer, so a cursor moving one cell costs one row or
// column. The terrain, forest and object tables are small interfaces their
// owners implement; the client's checker supplies the object queries.
#include "veskCore/veskBox.h"
#include "veskCore/veskGeometry.h"
#include "yem/yQuat.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace ZEM {

class CWallMap;
class CTerrainEvents;

inline constexpr const char* kpkPlaceChannel = "Zem.Shared.ObjPlaceChecker";

// An oriented rectangle: centre, unit axes, half-lengths.
using CPlaceFootprint = Vesk::COBox2D;

// One footprint shape of an object description.
struct CPlaceShape
{
    static constexpr int32_t kiCircle = 0;  // centre x, y and radius
    static constexpr int32_t kiRect = 1;    // corner x, y and size x, y
    int32_t m_iKind = kiRect;
    uint32_t m_iMask = 0xFFFFFFFF;
    float m_afValues[4] = {};
};

// What the checker needs of an object description.
struct CPlaceDesc
{
    Vesk::CAABox m_xBounds;
    std::vector<CPlaceShape> m_vxShapes;
    std::vector<std::pair<YStr, Vec3>> m_vxLinks;

    bool GetLink(const char* p_pkName, Vec3& po_rvLink) const;
};

// An object as the checker sees it.
struct CPlaceObj
{
    Vec3 m_vPos;
    Quat m_xRot;
    uint32_t m_iFootprintMask = 0xFFFFFFFF;
    uint32_t m_iVisibleMask = 1;
    const CPlaceDesc* m_pkDesc = nullptr;
    YStr m_sClass;  // the wall map tells wall pieces from obstacles by it
};

class IPlaceTerrain
{
public:
    virtual float GetHeight(float p_fX, float p_fY) const = 0;
    // The 3-bit class of a 4-unit cell; -1 outside the map.
    virtual int32_t GetCellClass(int32_t p_iCX, int32_t p_iCY) const = 0;
    // The coast segment nearest to the point (start and direction) and the
    // parameter of its point nearest to it; false without a coast.
    virtual bool FindCoast(const Vec3& p_krvPoint, Vec3& po_rvStart, Vec3& po_rvDir, float& po_rfT) const = 0;
    // Where the terrain announces loads, closes and height changes; null when
    // it announces nothing.
    virtual CTerrainEvents* GetChangeEvents() const { return nullptr; }

protected:
    ~IPlaceTerrain() = default;
};

class IPlaceForest
{
public:
    virtual bool HasTreeIn(const CPlaceFootprint& p_krFootprint) const = 0;
    // Trees within the radius of the point. A forest that cannot count says
    // whether there is one in the square around the circle.
    virtual int32_t CountTrees(float p_fX, float p_fY, float p_fRadius) const;

protected:
    ~IPlaceForest() = default;
};

// The object class table and the graphic-set manager with the descriptions.
class IPlaceTables
{
public:
    // The class's graphic name; false when the class is unknown.
    virtual bool FindClassGfx(const YStr& p_krsClass, YStr& po_rsGfx) const = 0;
    // Null when the graphic is unknown.
    virtual const CPlaceDesc* FindGfxDesc(const YStr& p_krsGfx) const = 0;

protected:
    ~IPlaceTables() = default;
};

// Bit map of 2-unit cells, row-major, set = blocked.
struct CPlaceBitGrid
{
    const uint8_t* m_pkBits = nullptr;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;

    bool IsBlocked(int32_t p_iX, int32_t p_iY) const;
};

class CObjPlaceChecker
{
public:
    static constexpr float kfSeaLevel = 16.0f;
    static constexpr int32_t kiMaxGridSize = 255;

    CObjPlaceChecker();
    virtual ~CObjPlaceChecker() = default;
    CObjPlaceChecker(const CObjPlaceChecker&) = delete;
    CObjPlaceChecker& operator=(const CObjPlaceChecker&) = delete;

    virtual void SetCellClass(int32_t p_iClass, bool p_bAdd);
    virtual void SetOnlyCellClass(int32_t p_iClass) { SetCellClass(p_iClass, false); }
    virtual void ClearCellClasses() { SetForbiddenMask(0); }
    virtual void SetMaxSlope(float p_fSlope);
    // Objects whose box overlaps and that block placement.
    virtual void GetObjectsInBox(const Vesk::CAABox& p_krBox, std::vector<CPlaceObj>& po_rxObjects) = 0;
    virtual bool HasObjectInBox(const Vesk::CAABox& p_krBox, bool p_bStopAtFirst) = 0;
    virtual CPlaceBitGrid GetBlockingGrid() = 0;
    // The map's size in world units; false when no map is loaded.
    virtual bool GetMapSize(int32_t& po_riWidth, int32_t& po_riHeight) const
    {
        (void)po_riWidth;
        (void)po_riHeight;
        return false;
    }

    // Attaches the wall map, when one is set, to the new terrain.
    void Init(const IPlaceTerrain* p_pkTerrain, const IPlaceForest* p_pkForest, const IPlaceTables* p_pkTables);
    // The owner's wall map; it must outlive the checker's use of it.
    void SetWallMap(CWallMap* p_pxWallMap) { m_pxWallMap = p_pxWallMap; }
    CWallMap* GetWallMap() const { return m_pxWallMap; }
    const IPlaceTerrain* GetTerrain() const { return m_pkTerrain; }
    const IPlaceForest* GetForest() const { return m_pkForest; }
    const IPlaceTables* GetTables() const { return m_pkTables; }
    // The game server's command 25 sets the mask as it comes.
    void SetForbiddenMask(uint32_t p_iMask);
    uint32_t GetForbiddenMask() const { return m_iForbiddenMask; }
    float GetMaxSlope() const { return m_fMaxSlope; }
    // N is clamped to 1..255 and made odd.
    void SetGridSize(int32_t p_iN);
    int32_t GetGridSize() const { return m_iN; }
    float GetExtent() const { return m_fExtent; }
    // Forgets every cached answer.
    void Invalidate();
    // The cached window: N x N bytes (0 free) kept as a ring whose origin
    // moves with the asked cell, and the cell it is centred on.
    const std::vector<uint8_t>& GetCacheBytes() const { return m_viCache; }
    int32_t GetCacheOriginX() const { return m_iRingX; }
    int32_t GetCacheOriginY() const { return m_iRingY; }
    int32_t GetCachedCellX() const { return m_iCachedCX; }
    int32_t GetCachedCellY() const { return m_iCachedCY; }

    bool Check(const YStr& p_krsClass, const Vec3& p_kvrPos, const Vec3& p_kvrRot);
    bool CheckGetCoastal(const YStr& p_krsClass, const Vec3& p_kvrPos, Vec3& po_rvNewPos, Quat& po_rvNewRot);

    static CPlaceFootprint GetFootprint(const CPlaceObj& p_krObj);
    static void GetFootprints(const std::vector<CPlaceObj>& p_krObjects, std::vector<CPlaceFootprint>& po_rxPrints);
    bool CanPlaceFootprint(const Vesk::CAABox& p_krBox, const Vec3& p_kvrPos);
    float FindFreeSize(const Vec3& p_kvrPos, float p_fLargest, float p_fSmallestStep, float p_fSize, float p_fStep);
    static Vec3 SnapToGrid(const Vec3& p_kvrPoint, float p_fCell, bool p_bThreeQuarters = false);
    bool AreMaskedCellsWet(const CPlaceFootprint& p_krRect, const Vec3& p_kvrPos) const;

private:
    struct CWindowPlan;

    bool PlanWindow(const YStr& p_krsClass, const Vec3& p_kvrRot, int32_t p_iCX, int32_t p_iCY, CWindowPlan& po_rxPlan);
    void CommitWindow(const YStr& p_krsClass, const Vec3& p_kvrRot, const CWindowPlan& p_krPlan);
    const CPlaceDesc* LookUp(const YStr& p_krsClass) const;
    uint8_t& CacheAt(int32_t p_iJ, int32_t p_iI);
    Vec3 CellCentre(const CWindowPlan& p_krPlan, int32_t p_iJ, int32_t p_iI) const;
    void FetchObjects(const CWindowPlan& p_krPlan, float p_fDiagonal);
    bool TerrainFits(const Vec3& p_krvOrigin, const Vec3& p_krvE1, const Vec3& p_krvE2) const;
    bool GridFree(const CPlaceFootprint& p_krPrint);
    bool ObjectsFree(const CPlaceFootprint& p_krPrint) const;
    bool TreeIn(const CPlaceFootprint& p_krPrint) const;
    bool CellClassesFree(const CPlaceFootprint& p_krPrint) const;
    // Places the building at the coast nearest to the cell's centre (no
    // coast: the position stays) and tells whether it may stand there.
    bool CoastalCellFree(const CPlaceDesc& p_krDesc, const Vec3& p_krvCentre, Vec3& po_rvPos, Quat& po_rxRot) const;

    float m_fMaxSlope = 0.3f;
    uint32_t m_iForbiddenMask = 0;
    int32_t m_iN = 1;
    float m_fExtent = 4.0f;
    int32_t m_iCachedCX = -2;
    int32_t m_iCachedCY = -2;
    YStr m_sCachedClass;
    Vec3 m_vCachedRot;
    Vec3 m_vCoastPos;
    Quat m_xCoastRot;
    std::vector<uint8_t> m_viCache;
    int32_t m_iRingX = 0;
    int32_t m_iRingY = 0;
    std::vector<CPlaceObj> m_vxNearObjects;
    std::vector<CPlaceFootprint> m_vxNearPrints;
    const IPlaceTerrain* m_pkTerrain = nullptr;
    const IPlaceForest* m_pkForest = nullptr;
    const IPlaceTables* m_pkTables = nullptr;
    CWallMap* m_pxWallMap = nullptr;
};

}  // namespace ZEM
