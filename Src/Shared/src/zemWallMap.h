#pragma once
// The wall tile grid: one word per 8-unit tile telling which player's and
// race's wall, gate, tower or trap stands there and whether the tile is
// blocked; the static table of wall classes; the placement rules and the
// planner that lays a wall from a start to an end point.
//
// Tile word: bits 0-3 owner (signed, 15 = nobody), 4-6 race, 7-8 wall class
// of a wall or gate piece, 9 gate, 10-11 tower class, 12 blocked, 13-15 a
// further piece kind set and cleared as a group.
#include "yem/yStr.h"
#include "yem/yVec.h"
#include "zem/zemObjPlaceChecker.h"
#include "zemCmdRecords.h"
#include "zemTerrainEvents.h"

#include <array>
#include <cstdint>
#include <vector>

class CMsgBlock;

namespace ZEM {

class CObjBase;

inline constexpr const char* kpkWallMapChannel = "ZEM.Shared.WallMap";

class CWallMap : public ITerrainEventSink
{
public:
    // The planned wall: a value byte (race bits 0-2, class 3-5, part 6-7)
    // and its tiles with their built flags.
    using CWall = CWallDesc;
    // One value per direction: the neighbour's height step, or kiAbsent.
    using CNeighbourSet = std::array<int32_t, 8>;

    enum EPart : int32_t
    {
        Wall = 0,
        Gate = 1,
        Tower = 2,
        Trap = 3,
        Group = 4,
    };

    static constexpr int32_t kiRaces = 4;
    static constexpr int32_t kiClasses = 6;
    static constexpr int32_t kiParts = 4;
    static constexpr int32_t kiAbsent = -10;
    static constexpr float kfTileSize = 8.0f;
    static constexpr int32_t kiDefaultTiles = 640;
    static constexpr int32_t kiMaxTiles = 2048;
    static constexpr uint16_t kiEmptyWord = 15;
    static constexpr int32_t kiMaxPathPasses = 2500;

    CWallMap();
    virtual ~CWallMap();
    CWallMap(const CWallMap&) = delete;
    CWallMap& operator=(const CWallMap&) = delete;

    // ---- virtual operations, in this order ----
    virtual int32_t OnTileChanged(int32_t p_iCol, int32_t p_iRow, int32_t p_iMode);
    virtual void OnTileHeightChanged(int32_t p_iCol, int32_t p_iRow);
    virtual void OnTileSet(int32_t p_iCol, int32_t p_iRow);
    virtual void OnTileCleared(int32_t p_iCol, int32_t p_iRow, const CObjBase* p_pkObj);
    virtual void OnTowerPlaced(int32_t p_iCol, int32_t p_iRow, const CObjBase* p_pkObj, int32_t p_iChanged);
    virtual void Init();

    void Attach(CObjPlaceChecker* p_pxChecker, const IPlaceTerrain* p_pkTerrain);
    bool GetNewGates() const { return m_bNewGates; }
    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }

    // ---- tiles ----
    static int32_t Dir(int32_t p_iDir) { return ((p_iDir % 8) + 8) % 8; }
    static int32_t DirX(int32_t p_iDir);
    static int32_t DirY(int32_t p_iDir);
    bool IsInside(int32_t p_iCol, int32_t p_iRow) const;
    // 15 outside the map.
    uint16_t GetWord(int32_t p_iCol, int32_t p_iRow) const;
    bool GetTrapBit(int32_t p_iCol, int32_t p_iRow) const;
    static void WorldToTile(float p_fX, float p_fY, int32_t& po_riCol, int32_t& po_riRow);
    Vec3 TileToWorld(int32_t p_iCol, int32_t p_iRow, bool p_bWallLevel) const;
    Vec3 PartToWorld(int32_t p_iCol, int32_t p_iRow, int32_t p_iDir, bool p_bWallLevel) const;
    int32_t TileLevel(int32_t p_iCol, int32_t p_iRow) const;
    int32_t PartLevel(int32_t p_iCol, int32_t p_iRow, int32_t p_iDir) const;
    float TerrainHeight(float p_fX, float p_fY) const;
    void SetTile(int32_t p_iCol, int32_t p_iRow, int32_t p_iOwner, int32_t p_iRace, int32_t p_iClass, int32_t p_iPart);
    void ClearTile(int32_t p_iCol, int32_t p_iRow, int32_t p_iOwner, int32_t p_iRace, int32_t p_iClass,
                   int32_t p_iPart);
    void SetBlocked(int32_t p_iCol, int32_t p_iRow, bool p_bFlag);
    bool IsWallTile(int32_t p_iCol, int32_t p_iRow, int32_t p_iOwner, int32_t p_iRace, int32_t p_iPart) const;
    bool IsOwnWallOrGate(int32_t p_iCol, int32_t p_iRow, int32_t p_iOwner, int32_t p_iRace) const;
    int32_t GetTileKind(float p_fX, float p_fY) const;
    // Rotation about the vertical axis an odd multiple of 45 degrees.
    static bool IsGateDiagonal(const CObjBase& p_krObj);

    // ---- the wall class map, one for the program ----
    static void SetWallClassName(int32_t p_iRace, int32_t p_iClass, int32_t p_iPart, const YStr& p_krsName,
                                 uint8_t p_iWalkable);
    static YStr GetWallClassName(int32_t p_iRace, int32_t p_iClass, int32_t p_iPart);
    static uint8_t IsWalkable(int32_t p_iRace, int32_t p_iClass, int32_t p_iPart);
    static int32_t GetHighestClass(int32_t p_iRace, int32_t p_iPart);
    static bool FindWallClass(const YStr& p_krsName, int32_t& po_riRace, int32_t& po_riClass, int32_t& po_riPart);
    // Takes over the game server's table whole (command 27).
    static void TakeWallClassMap(const CWallPieceTable& p_krTable);
    // Reads a command-27 payload; a damaged one leaves the table as it was.
    static bool ReadWallClassMap(const CMsgBlock& p_krBlock);
    static void ClearWallClassMap();
    static bool LoadWallClassMap(const char* p_pkFile);

    // ---- wall objects ----
    void AddWallObject(const CObjBase& p_krObj);
    void RemoveWallObject(const CObjBase& p_krObj);
    void SnapWallObject(CObjBase& p_rxObj) const;

    // ---- blocking and undo ----
    void SaveTile(int32_t p_iCol, int32_t p_iRow);
    void RestoreTiles();
    void ClearUndo() { m_vxUndo.clear(); }
    int32_t NumUndo() const { return static_cast<int32_t>(m_vxUndo.size()); }
    void BlockFootprint(const CPlaceFootprint& p_krPrint, bool p_bFlag);
    void BlockObject(const CPlaceObj& p_krObj, bool p_bFlag);
    void MarkObstacles(int32_t p_iCol0, int32_t p_iRow0, int32_t p_iCol1, int32_t p_iRow1, bool p_bMark);

    // ---- shapes and placement ----
    static void DropCornerDiagonals(CNeighbourSet& p_rxSet);
    static int32_t ClassifyNeighbours(const CNeighbourSet& p_krSet);
    bool IsTileFree(int32_t p_iCol, int32_t p_iRow) const;
    bool IsPartFree(int32_t p_iCol, int32_t p_iRow, int32_t p_iDir) const;
    bool BuildNeighbourSet(int32_t p_iCol, int32_t p_iRow, int32_t p_iOwner, int32_t p_iRace, int32_t p_iPart,
                           CNeighbourSet& po_rxSet) const;
    bool IsShapeValid(int32_t p_iCol, int32_t p_iRow, int32_t p_iOwner, int32_t p_iRace, int32_t p_iPart) const;
    bool IsBlocked(int32_t p_iCol, int32_t p_iRow, int32_t p_iOwner, int32_t p_iRace, int32_t p_iPart) const;
    bool CanPlaceAt(int32_t p_iCol, int32_t p_iRow, int32_t p_iOwner, int32_t p_iRace, int32_t p_iClass,
                    int32_t p_iPart);
    bool CanPlaceGate(int32_t p_iCol, int32_t p_iRow, int32_t p_iDir, int32_t p_iOwner, int32_t p_iRace) const;
    int32_t FindGateDirection(int32_t p_iCol, int32_t p_iRow) const;
    int32_t GetTileShapeBits(int32_t p_iCol, int32_t p_iRow, int32_t p_iOwner, int32_t p_iRace) const;
    static YStr CornerName(const CNeighbourSet& p_krSet);
    YStr GetCornerName(int32_t p_iCol, int32_t p_iRow, int32_t p_iOwner, int32_t p_iRace) const;
    bool FindPath(int32_t p_iCol0, int32_t p_iRow0, int32_t p_iCol1, int32_t p_iRow1, int32_t p_iOwner, int32_t p_iRace,
                  int32_t p_iClass, int32_t p_iPart, std::vector<CWallPoint>& po_rvxTiles);
    bool PlanWall(int32_t p_iOwner, const YStr& p_krsClass, const Vec3& p_krvStart, const Vec3& p_krvEnd,
                  CWall& p_rxWall, int32_t p_iKeep);

    // A tile already listed gets the new built flag instead of a second record.
    static void AddWallTile(CWall& p_rxWall, int32_t p_iCol, int32_t p_iRow, bool p_bBuilt);
    static void ClearLastTiles(CWall& p_rxWall, int32_t p_iCnt);
    // The class map's name for the wall's race, class and part.
    static YStr GetWallClassNameOf(const CWall& p_krWall);

    // ITerrainEventSink
    const char* GetSinkName() const override { return "EventSink_CWallMap_TerrainChanges"; }
    void OnTerrainEvent(const char* p_pkEvent, const std::vector<CTerrainRect>& p_krvRects) override;

private:
    struct CUndo
    {
        int32_t m_iCol = 0;
        int32_t m_iRow = 0;
        uint16_t m_iWord = 0;
        uint8_t m_iTrap = 0;
    };
    struct CObjTile;
    struct CPathSearch;

    size_t Index(int32_t p_iCol, int32_t p_iRow) const;
    void SetTrapBit(int32_t p_iCol, int32_t p_iRow, bool p_bSet);
    void SetWord(int32_t p_iCol, int32_t p_iRow, uint16_t p_iWord);
    bool ObjectTile(const CObjBase& p_krObj, bool p_bCentreShift, CObjTile& po_rxTile) const;
    void StampObject(const CObjBase& p_krObj, const CObjTile& p_krTile);
    void BlockGateSides(int32_t p_iCol, int32_t p_iRow, int32_t p_iDir, bool p_bFlag);
    void TellNeighbours(int32_t p_iCol, int32_t p_iRow, int32_t p_iOwner, int32_t p_iRace, int32_t p_iPart);
    int32_t LevelAt(float p_fX, float p_fY) const;
    bool BandsBlocked(int32_t p_iX0, int32_t p_iY0, int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2,
                      int32_t p_iX3, int32_t p_iY3) const;
    bool NeighbourShapeValid(int32_t p_iCol, int32_t p_iRow, int32_t p_iOwner, int32_t p_iRace, int32_t p_iPart) const;
    bool GateSideFits(int32_t p_iCol, int32_t p_iRow, int32_t p_iBaseLevel, int32_t p_iDir, int32_t p_iOwner,
                      int32_t p_iRace, bool p_bSecond) const;
    bool CanPlaceNewGate(int32_t p_iCol, int32_t p_iRow, int32_t p_iDir, int32_t p_iOwner, int32_t p_iRace) const;
    bool CanPlaceOldGate(int32_t p_iCol, int32_t p_iRow, int32_t p_iDir, int32_t p_iOwner, int32_t p_iRace) const;
    bool PlanGate(int32_t p_iCol, int32_t p_iRow, const Vec3& p_krvStart, int32_t p_iOwner, int32_t p_iRace,
                  int32_t p_iClass, CWall& p_rxWall);
    bool PlacesKeptTiles(const CWall& p_krWall, int32_t p_iKeep, int32_t p_iOwner, int32_t p_iRace, int32_t p_iClass,
                         int32_t p_iPart);
    int32_t CountTrees(float p_fX, float p_fY, float p_fRadius) const;
    bool SearchPath(CPathSearch& p_rxS, int32_t p_iCol0, int32_t p_iRow0, int32_t p_iCol1, int32_t p_iRow1,
                    int32_t p_iOwner, int32_t p_iRace, int32_t p_iClass, int32_t p_iPart,
                    std::vector<CWallPoint>& po_rvxTiles);
    // Moves to the cheapest neighbour below the limit where the piece may go.
    bool StepBack(CPathSearch& p_rxS, int32_t& p_riCol, int32_t& p_riRow, bool p_bAllDirs, float p_fBelow,
                  int32_t p_iOwner, int32_t p_iRace, int32_t p_iClass, int32_t p_iPart);
    bool WalkBack(CPathSearch& p_rxS, int32_t p_iCol0, int32_t p_iRow0, int32_t p_iCol1, int32_t p_iRow1,
                  int32_t p_iOwner, int32_t p_iRace, int32_t p_iClass, int32_t p_iPart,
                  std::vector<CWallPoint>& po_rvxTiles);
    // Gives back the undo records written after the mark.
    void RestoreSince(size_t p_iMark);

    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    const IPlaceTerrain* m_pkTerrain = nullptr;
    const IPlaceForest* m_pkForest = nullptr;
    CObjPlaceChecker* m_pxChecker = nullptr;
    CTerrainEvents* m_pxEvents = nullptr;
    std::vector<uint16_t> m_viTiles;
    std::vector<uint8_t> m_viTraps;
    std::vector<CUndo> m_vxUndo;
    bool m_bNewGates = true;
};

}  // namespace ZEM
