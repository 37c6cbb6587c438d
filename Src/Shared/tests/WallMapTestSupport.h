/*
 * Gives wall map tests a complete world held in memory, whose inputs are plain public members. A
 * test builds a CWallWorld, which creates the map, attaches it to the checker and hands the
 * terrain and forest to the checker's Init. The test then shapes heights, trees, objects or
 * blocked cells, works on the map and reads the recorded callbacks or the tile words. The wall
 * class names and the add-on environment are process-wide, so the constructor refills the first
 * and swaps the second only for a moment.
 */
#pragma once
// A small wall map over a fake terrain, forest and checker: 16 x 16 tiles,
// flat ground at height 30 unless a test shapes it, a free blocking grid, and
// a map that records its change callbacks.
#include "zem/zemAddOnEnv.h"
#include "zem/zemObjBase.h"
#include "zemWallMap.h"

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace WallTest {

using namespace ZEM;
using CTile = std::pair<int32_t, int32_t>;

class CWallTerrain : public IPlaceTerrain
{
public:
    float GetHeight(float p_fX, float p_fY) const override { return m_fnHeight ? m_fnHeight(p_fX, p_fY) : 30.0f; }
    int32_t GetCellClass(int32_t, int32_t) const override { return 0; }
    bool FindCoast(const Vec3&, Vec3&, Vec3&, float&) const override { return false; }
    CTerrainEvents* GetChangeEvents() const override { return &m_xEvents; }

    std::function<float(float, float)> m_fnHeight;
    // Mutable because the const getter has to hand out a pointer through which events can be
    // changed.
    mutable CTerrainEvents m_xEvents;
};

class CWallForest : public IPlaceForest
{
public:
    bool HasTreeIn(const CPlaceFootprint&) const override { return false; }
    // Measures in the plane, and a tree exactly on the radius counts. HasTreeIn does not look at
    // this list.
    int32_t CountTrees(float p_fX, float p_fY, float p_fRadius) const override
    {
        int32_t iCount = 0;
        for (const Vec2& krvTree : m_vxTrees) {
            iCount += std::hypot(krvTree.x - p_fX, krvTree.y - p_fY) <= p_fRadius ? 1 : 0;
        }
        return iCount;
    }
    std::vector<Vec2> m_vxTrees;
};

class CWallChecker : public CObjPlaceChecker
{
public:
    // Appends without clearing what the caller has collected, and tests x and y only, so height
    // plays no part.
    void GetObjectsInBox(const Vesk::CAABox& p_krBox, std::vector<CPlaceObj>& po_rxObjects) override
    {
        for (const CPlaceObj& krObj : m_vxObjects) {
            if (p_krBox.Contains2D(krObj.m_vPos)) {
                po_rxObjects.push_back(krObj);
            }
        }
    }
    bool HasObjectInBox(const Vesk::CAABox&, bool) override { return false; }
    // The grid points into m_viGrid, so the vector must not be resized while a grid is in use.
    CPlaceBitGrid GetBlockingGrid() override { return CPlaceBitGrid{m_viGrid.data(), kiGridSide, kiGridSide}; }
    bool GetMapSize(int32_t& po_riWidth, int32_t& po_riHeight) const override
    {
        po_riWidth = m_iMapSize;
        po_riHeight = m_iMapSize;
        // A size of -1000 plays the map without a size; the outputs are written even then.
        return m_iMapSize != -1000;
    }
    // Blocks every 2-unit cell of a tile.
    void BlockTileCells(int32_t p_iCol, int32_t p_iRow)
    {
        // A tile spans four cells, but both ends are included, so 5 x 5 cells are set and
        // neighbours share an edge: tile 1, 0 covers x 4 to 8 and y 0 to 4. Only the upper side is
        // bounded; column and row must not be negative.
        for (int32_t iY = 4 * p_iRow; iY <= 4 * p_iRow + 4 && iY < kiGridSide; ++iY) {
            for (int32_t iX = 4 * p_iCol; iX <= 4 * p_iCol + 4 && iX < kiGridSide; ++iX) {
                const int32_t iBit = iY * kiGridSide + iX;
                // Cells are numbered row by row, eight to a byte from the lowest bit: cell 0, 1 is
                // bit 256, the first of byte 32.
                m_viGrid[static_cast<size_t>(iBit >> 3)] |= static_cast<uint8_t>(1u << (iBit & 7));
            }
        }
    }

    static constexpr int32_t kiGridSide = 256;  // maps up to 64 tiles a side
    int32_t m_iMapSize = 128;
    std::vector<CPlaceObj> m_vxObjects;
    std::vector<uint8_t> m_viGrid = std::vector<uint8_t>(kiGridSide * kiGridSide / 8, 0);
};

class CRecordingWallMap : public CWallMap
{
public:
    // Records without calling the base class, so what the base would do here does not happen.
    int32_t OnTileChanged(int32_t p_iCol, int32_t p_iRow, int32_t) override
    {
        m_vxChanged.emplace_back(p_iCol, p_iRow);
        return 7;
    }
    void OnTileHeightChanged(int32_t p_iCol, int32_t p_iRow) override { m_vxHeights.emplace_back(p_iCol, p_iRow); }
    void OnTowerPlaced(int32_t, int32_t, const CObjBase*, int32_t p_iChanged) override { m_iTowerValue = p_iChanged; }

    std::vector<CTile> m_vxChanged;
    std::vector<CTile> m_vxHeights;
    int32_t m_iTowerValue = 0;
};

class CWallObj : public CObjBase
{
public:
    CWallObj(const char* p_pkClass, float p_fX, float p_fY, float p_fAngle, int32_t p_iOwner) : m_sClass(p_pkClass)
    {
        SetPos(p_fX, p_fY, 0.0f);
        Quat xRot;
        xRot.SetRotationZ(p_fAngle);
        SetRot(xRot.x, xRot.y, xRot.z, xRot.w);
        SetOwner(p_iOwner);
    }
    YStr GetClassName() const override { return m_sClass; }

    YStr m_sClass;
};

// Race 0 and 1 classes of each kind, and the trap of class 1.
inline void FillWallClasses()
{
    // The class map is static, so names left by an earlier test have to go first.
    CWallMap::ClearWallClassMap();
    for (int32_t iRace = 0; iRace < 2; ++iRace) {
        CWallMap::SetWallClassName(iRace, 1, CWallMap::Wall, YStr::Create("wall%d", iRace), 0);
        CWallMap::SetWallClassName(iRace, 1, CWallMap::Gate, YStr::Create("gate%d", iRace), 0);
        CWallMap::SetWallClassName(iRace, 1, CWallMap::Tower, YStr::Create("tower%d", iRace), 1);
    }
    // Traps are filed under first argument 2, apart from the loop above, with one name for each
    // second argument.
    CWallMap::SetWallClassName(2, 0, CWallMap::Trap, "trap0", 0);
    CWallMap::SetWallClassName(2, 1, CWallMap::Trap, "trap1", 0);
}

class CGatesEnv : public CAddOnEnv
{
public:
    // Answers any key with the same value and remembers only the latest question.
    int32_t GetSetI(const char* p_pkKey, int32_t p_iDefault) override
    {
        m_sAsked = p_pkKey;
        m_iDefault = p_iDefault;
        return m_iNewGates;
    }
    int32_t m_iNewGates = 1;
    YStr m_sAsked;
    int32_t m_iDefault = 0;
};

// A map made with the new-gates switch as asked, attached to the fakes.
class CWallWorld
{
public:
    explicit CWallWorld(bool p_bNewGates, int32_t p_iMapSize = 128)
    {
        CGatesEnv xEnv;
        xEnv.m_iNewGates = p_bNewGates ? 1 : 0;
        // The environment is in place only while the map is constructed. It is a local object, so
        // the old one must return before the constructor ends, and the recorded question is copied
        // out.
        CAddOnEnv* pxOld = CAddOnEnv::Set(&xEnv);
        m_pxMap = std::make_unique<CRecordingWallMap>();
        CAddOnEnv::Set(pxOld);
        m_sAskedKey = xEnv.m_sAsked;
        m_iAskedDefault = xEnv.m_iDefault;
        m_xChecker.m_iMapSize = p_iMapSize;
        m_xChecker.SetWallMap(m_pxMap.get());
        m_xChecker.Init(&m_xTerrain, &m_xForest, nullptr);
        FillWallClasses();
    }
    CRecordingWallMap& Map() { return *m_pxMap; }
    // Lists the tiles row by row, so tile iCol, iRow is at iRow * width + iCol; two such lists
    // show what a change touched.
    std::vector<uint16_t> Words() const
    {
        std::vector<uint16_t> viWords;
        for (int32_t iRow = 0; iRow < m_pxMap->GetHeight(); ++iRow) {
            for (int32_t iCol = 0; iCol < m_pxMap->GetWidth(); ++iCol) {
                viWords.push_back(m_pxMap->GetWord(iCol, iRow));
            }
        }
        return viWords;
    }

    // Declared before the checker that receives their addresses. Members are destroyed in reverse
    // order, so the terrain and forest outlive it.
    CWallTerrain m_xTerrain;
    CWallForest m_xForest;
    CWallChecker m_xChecker;
    std::unique_ptr<CRecordingWallMap> m_pxMap;
    YStr m_sAskedKey;
    int32_t m_iAskedDefault = 0;
};

}  // namespace WallTest
