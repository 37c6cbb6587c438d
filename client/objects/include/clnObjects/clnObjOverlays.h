#pragma once
// The overlays scripts put on the world: info icons and texts above
// objects, lines between objects, range markers on the ground, the position
// marker and the editor's waypoint path. The manager owns them, one list per
// kind in creation order; an overlay attached to an object keeps its
// position relative to it and goes when the object is removed.
#include "clnObjects/clnClntHndl.h"
#include "clnObjects/clnObjDebris.h"
#include "yem/yColor.h"
#include "yem/yStr.h"
#include "yem/yVec.h"
#include "zem/zemScriptLives.h"

#include <cstdint>
#include <memory>
#include <vector>

class CObj;

namespace cln {

// The position of an overlay: its own, or relative to its object.
Vec3 OverlayPos(CClntHndl p_xObj, const Vec3& p_krvPos);

// CObjMgr.CInfoIcon: forwards to its icon item while the debris renderer
// still has it.
class CInfoIcon
{
public:
    CInfoIcon(IObjDebris* p_pxDebris, int32_t p_iItem, int32_t p_iSerial = -1)
        : m_pxDebris(p_pxDebris), m_iItem(p_iItem), m_iSerial(p_iSerial)
    {
    }

    int32_t AddIcon(int32_t p_iIconIndex);
    void Clear();
    int32_t GetNumIcons() const;
    void ReplaceIcon(int32_t p_iIndex, int32_t p_iIconIndex);
    void SetAdditive(bool p_bAdditive);
    void SetColor1(uint32_t p_dwColor) { SetColor(0, p_dwColor); }
    void SetColor2(uint32_t p_dwColor) { SetColor(1, p_dwColor); }
    void SetColor3(uint32_t p_dwColor) { SetColor(2, p_dwColor); }
    void SetDrift(const Vec3& p_krvDrift);
    void SetHSpacing(float p_fSpacing);
    void SetObject(const CObj* p_pkObj);
    void SetPos(const Vec3& p_krvPos);
    void SetScaleMode(int32_t p_iMode);
    void SetSize(float p_fX, float p_fY);
    void SetTimeToLive(float p_fSeconds);

    bool IsAlive() const;
    int32_t GetItem() const { return m_iItem; }
    // Its number in the manager's list, never given twice.
    int32_t GetSerial() const { return m_iSerial; }
    CClntHndl GetObject() const { return m_xObj; }
    const Vec3& GetPos() const { return m_vPos; }
    // Ends when the manager deletes the icon: a script's wrapper then
    // reports VM error 4.
    const CClassInstance::CLifePtr& GetScriptLife() const { return m_xScriptLife.Get(); }

private:
    void SetColor(int32_t p_iIndex, uint32_t p_dwColor);
    // Null when the item is gone.
    TIconItemSettings* Settings() const;

    IObjDebris* m_pxDebris;
    int32_t m_iItem;
    int32_t m_iSerial;
    CClntHndl m_xObj;
    Vec3 m_vPos;
    ZEM::CRecordLife m_xScriptLife;
};

// CObjMgr.CInfoText.
struct CInfoText
{
    void SetColor(uint32_t p_dwColor) { m_dwColor = p_dwColor; }
    void SetObject(const CObj* p_pkObj);
    void SetPos(const Vec3& p_krvPos) { m_vOffset = p_krvPos; }
    void SetText(const YStr& p_krText) { m_sText = p_krText; }

    CClntHndl m_xObj;
    Vec3 m_vOffset;
    YStr m_sText;
    uint32_t m_dwColor = 0;
    // Ends with the text, as the icon's.
    ZEM::CRecordLife m_xScriptLife;
};

// CObjMgr.CObjLineConnection.
struct CObjLineConnection
{
    CObj* GetObject1() const { return m_xObj1.GetObj(); }
    CObj* GetObject2() const { return m_xObj2.GetObj(); }
    void SetObject1(const CObj* p_pkObj);
    void SetObject2(const CObj* p_pkObj);

    YColor m_xColor{0x00FFFFFFu};
    CClntHndl m_xObj1;
    CClntHndl m_xObj2;
    Vec3 m_vPos1;
    Vec3 m_vPos2;
    // Ends with the line, as the icon's.
    ZEM::CRecordLife m_xScriptLife;
};

// CObjMgr.CRangeMarker.
struct CRangeMarker
{
    CObj* GetObject() const { return m_xObj.GetObj(); }
    void SetObject(const CObj* p_pkObj);

    Vec3 m_vPos;
    CClntHndl m_xObj;
    bool m_bVisible = true;
    float m_fRange = 10.0f;
    float m_fWidth1 = 0.0f;
    float m_fWidth2 = 0.0f;
    YColor m_xColor1{0x00FFFFFFu};
    YColor m_xColor2{0x00FFFFFFu};
    // Ends the script wrappers of a deleted marker.
    ZEM::CRecordLife m_xScriptLife;
};

// CObjMgr.CWaypointPath.CWaypoint.
struct CWaypoint
{
    Vec3 m_vPos;
    bool m_bPicked = false;
    // Ends with the waypoint: a script's reference to its position then
    // reports VM error 4.
    ZEM::CRecordLife m_xScriptLife;
};

// CObjMgr.CWaypointPath.
class CWaypointPath
{
public:
    CWaypoint* AddWaypoint(const Vec3& p_krvPos);
    void Clear() { m_vpxPoints.clear(); }
    bool GetDraw() const { return m_bDraw; }
    // Null outside the list.
    CWaypoint* GetWaypoint(int32_t p_iIdx) const;
    int32_t NumWaypoints() const { return static_cast<int32_t>(m_vpxPoints.size()); }
    // Nothing outside the list.
    void RemWaypoint(int32_t p_iIdx);
    void SetDraw(bool p_bDraw) { m_bDraw = p_bDraw; }

private:
    std::vector<std::unique_ptr<CWaypoint>> m_vpxPoints;
    bool m_bDraw = false;
};

// A ground marker the frame render collects: decal tile (-1 the glow
// ring), position, radius, colour.
struct TOverlayGroundMarker
{
    int32_t m_iTile = -1;
    Vec3 m_vPos;
    float m_fRadius = 0.0f;
    uint32_t m_dwColor = 0xFFFFFFFF;
};

class CObjOverlays
{
public:
    static constexpr float kfTextMaxDist = 200.0f;
    static constexpr uint32_t kdwMarkerRingColor = 0xFFFFFF00u;
    static constexpr float kfMarkerRingWidth = 0.2f;

    CObjOverlays() = default;
    ~CObjOverlays();
    CObjOverlays(const CObjOverlays&) = delete;
    CObjOverlays& operator=(const CObjOverlays&) = delete;

    // Not owned; null: icons get no item and nothing is drawn.
    void SetDebris(IObjDebris* p_pxDebris) { m_pxDebris = p_pxDebris; }
    IObjDebris* GetDebris() const { return m_pxDebris; }
    void SetDebugDraw(IObjDebugDraw* p_pxDraw) { m_pxDraw = p_pxDraw; }
    IObjDebugDraw* GetDebugDraw() const { return m_pxDraw; }

    CInfoIcon* CreateInfoIcon();
    void DeleteInfoIcon(const CInfoIcon* p_pkIcon);
    void DeleteInfoIconsForObj(const CObj* p_pkObj);
    void DeleteAllInfoIcons();
    bool HasInfoIcon(const CInfoIcon* p_pkIcon) const;
    // Null for a number no listed icon has.
    CInfoIcon* FindInfoIcon(int32_t p_iSerial) const;
    CInfoText* CreateInfoText();
    void DeleteInfoText(const CInfoText* p_pkText);
    void DeleteInfoTextsForObj(const CObj* p_pkObj);
    void DeleteAllInfoTexts();
    CObjLineConnection* CreateObjLineConnection();
    void DeleteObjLineConnection(const CObjLineConnection* p_pkLine);
    void DeleteObjLineConnectionsForObj(const CObj* p_pkObj);
    void DeleteAllObjLineConnections();
    CRangeMarker* CreateRangeMarker();
    void DeleteRangeMarker(const CRangeMarker* p_pkMarker);
    void DeleteRangeMarkersForObj(const CObj* p_pkObj);
    void DeleteAllRangeMarkers();
    CWaypointPath& GetWaypointPath() { return m_xPath; }

    // The marker's graphic-set entry (-1: none, and no ring) at the
    // position; a radius above 0 adds a ring.
    void SetPositionMarker(int32_t p_iGfxEntry, const Vec3& p_krvPos, float p_fRadius);
    void ClearPosiotionMarker();
    // False without a marker graphic.
    bool GetPositionMarker(int32_t& po_riGfxEntry, Vec3& po_rvPos) const;
    const CRangeMarker* GetPositionRing() const { return m_pxMarkerRing; }

    // Every overlay attached to the object.
    void RemoveOverlays(CClntHndl p_xHandle);
    void DeleteAll();

    int32_t NumInfoIcons() const { return static_cast<int32_t>(m_vpxIcons.size()); }
    int32_t NumInfoTexts() const { return static_cast<int32_t>(m_vpxTexts.size()); }
    int32_t NumLineConnections() const { return static_cast<int32_t>(m_vpxLines.size()); }
    int32_t NumRangeMarkers() const { return static_cast<int32_t>(m_vpxMarkers.size()); }

    // ---- drawing, one call each per frame ----
    void DrawLineConnections();
    void DrawRangeMarkers();
    void DrawInfoIcons(bool p_bEffectsSuspended);
    void DrawInfoTexts();
    void DrawWaypointPath();
    void DrawGroundMarkers(const std::vector<TOverlayGroundMarker>& p_krvMarkers);

private:
    // False, with one Info line the first time, while the member is absent.
    bool HasDebris();
    bool HasDebugDraw();

    IObjDebris* m_pxDebris = nullptr;
    bool m_bDebrisLogged = false;
    bool m_bDrawLogged = false;
    IObjDebugDraw* m_pxDraw = nullptr;
    std::vector<std::unique_ptr<CInfoIcon>> m_vpxIcons;
    int32_t m_iNextIconSerial = 0;
    std::vector<std::unique_ptr<CInfoText>> m_vpxTexts;
    std::vector<std::unique_ptr<CObjLineConnection>> m_vpxLines;
    std::vector<std::unique_ptr<CRangeMarker>> m_vpxMarkers;
    CWaypointPath m_xPath;
    // Owned through the marker list.
    CRangeMarker* m_pxMarkerRing = nullptr;
    int32_t m_iMarkerGfx = -1;
    Vec3 m_vMarkerPos;
};

}  // namespace cln
