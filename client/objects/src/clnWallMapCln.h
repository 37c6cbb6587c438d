#pragma once
// The client's wall map: the shared tile grid plus what the player sees.
// Built walls show only the graphic components that fit their tile's
// neighbours; the wall tool plans a wall, previews it as ghosts and
// evaluates a placement; three debug views draw the map. Every tool puts
// the tile words and trap bits back before it returns.
#include "clnObjects/clnObjDebris.h"
#include "yem/yStr.h"
#include "yem/yVec.h"
#include "zemWallMap.h"

#include <cstdint>
#include <vector>

class CGhost;
class CObj;
class CObjMgr;

namespace cln {

class CWallMapCln : public ZEM::CWallMap
{
public:
    static constexpr int32_t WC_Wall = 0;
    static constexpr int32_t WC_Gate = 1;
    static constexpr int32_t WC_Tower = 2;
    static constexpr int32_t WC_Trap = 3;
    static constexpr int32_t WC_Siege = 4;
    static constexpr int32_t WC_Invalid = -1;
    static constexpr int32_t kiComponents = 1200;
    static constexpr int32_t kiWallLevels = 6;
    static constexpr uint32_t kdwPreviewCyan = 0xFF00FFFFu;
    static constexpr uint32_t kdwOpaqueBlack = 0xFF000000u;
    static constexpr int32_t kiAllTiles = 2147483647;

    explicit CWallMapCln(CObjMgr& p_rxMgr);

    // ---- components ----
    // The table index of a component name, -1 for any other text.
    static int32_t ComponentIndex(const char* p_pkName);
    // The four-character name of a table index.
    static YStr ComponentName(int32_t p_iIndex);
    // From the wall class map (after "SGameCmd" 27); -1 where nothing fits.
    void BuildComponentTables();
    int32_t GetComponent(int32_t p_iRace, int32_t p_iLevel, int32_t p_iPart, int32_t p_iIndex) const;
    void RefreshComponents(int32_t p_iCol, int32_t p_iRow, CObj& p_rxObj);

    // ---- the shared map's hooks ----
    // The wall object of the tile, its components refreshed; null for any
    // other tile. Gates found there get their side bits.
    CObj* GetWallObj(int32_t p_iCol, int32_t p_iRow, int32_t p_iKind);
    int32_t OnTileChanged(int32_t p_iCol, int32_t p_iRow, int32_t p_iMode) override;
    void OnTileHeightChanged(int32_t p_iCol, int32_t p_iRow) override;

    // ---- the wall tool ----
    bool CalcWall(int32_t p_iOwner, const YStr& p_krsClass, const Vec3& p_krvStart, const Vec3& p_krvEnd,
                  CWall& po_rxWall, int32_t p_iNumValidTiles);
    CGhost* PreviewWall(const CWall& p_krWall, const YStr& p_krsGfx, uint32_t p_dwColorA, int32_t p_iNumA,
                        uint32_t p_dwColorB);
    // The whole wall in one colour.
    CGhost* PreviewWall(const CWall& p_krWall, const YStr& p_krsGfx, uint32_t p_dwColor)
    {
        return PreviewWall(p_krWall, p_krsGfx, p_dwColor, kiAllTiles, kdwOpaqueBlack);
    }
    void ShowPlacement(const CWall& p_krWall, const Vec3& p_krvPos);
    // The 3 x 3 result around the centre tile (-1..1 each way).
    bool GetPlacement(int32_t p_iDX, int32_t p_iDY) const;
    CObj* GetWall(const CWall& p_krWall);
    static int32_t GetWallClass(const YStr& p_krsClass);

    // ---- debug views ----
    void EnableGridRendering(bool p_bEnabled) { m_bGridView = p_bEnabled; }
    // The shared map's start-up would empty the tile grid, so switching the
    // view on draws the grid as it is.
    void EnableMapRendering(bool p_bEnabled) { m_bMapView = p_bEnabled; }
    void EnablePassageRendering(bool p_bEnabled) { m_bPassageView = p_bEnabled; }
    bool GetGridRenderingEnabled() const { return m_bGridView; }
    bool GetMapRenderingEnabled() const { return m_bMapView; }
    bool GetPassageRendering() const { return m_bPassageView; }
    void DrawViews(IObjDebugDraw& p_rxDraw);
    static uint32_t MapViewColor(int32_t p_iValue);

    // The gate's side bits (mask bits 11 and 7) for its direction.
    void SetGateBits(CObj& p_rxGate, int32_t p_iCol, int32_t p_iRow);
    // The direction of a gate from its heading; -1 when not finite.
    static int32_t GateDirection(const CObj& p_krGate);

private:
    static constexpr uint8_t kiMarked = 1;
    static constexpr uint8_t kiNew = 2;

    // The objects of the tile's area, in grid order.
    void TileObjects(int32_t p_iCol, int32_t p_iRow, std::vector<CObj*>& po_rvpxObjs) const;
    bool HoldsWallOrTower(int32_t p_iCol, int32_t p_iRow, int32_t p_iOwner, int32_t p_iRace) const;
    void WriteRecordTiles(const CWall& p_krWall, int32_t p_iOwner, bool p_bFirstOnly);
    void MarkPreview(const CWall& p_krWall, int32_t p_iOwner);
    CGhost* PreviewTile(int32_t p_iCol, int32_t p_iRow, int32_t p_iPart, const YStr& p_krsGfx, uint32_t p_dwColor);
    CGhost* PreviewGate(const CWall& p_krWall, uint32_t p_dwColor);
    void LinkPreviewed(CGhost& p_rxGhost, int32_t p_iCol, int32_t p_iRow, int32_t p_iPart, bool p_bNew);
    uint8_t& Mark(int32_t p_iCol, int32_t p_iRow);
    void DrawGridView(IObjDebugDraw& p_rxDraw);
    void DrawMapView(IObjDebugDraw& p_rxDraw);
    int32_t LocalPlayer() const;

    CObjMgr& m_rxMgr;
    std::vector<int16_t> m_viComponents;
    std::vector<uint8_t> m_viMarks;
    bool m_abPlacement[9] = {};
    int32_t m_iPlaceCol = -1;
    int32_t m_iPlaceRow = -1;
    bool m_bGridView = false;
    bool m_bMapView = false;
    bool m_bPassageView = false;
};

}  // namespace cln
