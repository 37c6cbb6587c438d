#pragma once
// CMiniMap: the overview map window. It keeps its own picture of the map in
// three 16-bit layer textures (scape, passability, forest) sampled from the
// terrain, the water level, the fog of war and the forest, collects the
// object dots of each content update, the camera's outline on the ground,
// the markers and the background with its compass. The minimap renderer
// draws it; the window itself only turns clicks into world positions.
#include "clnWorld/clnMiniMapHost.h"
#include "clnWorld/clnMiniMapMarker.h"
#include "wefa/wefaCallback.h"
#include "wefa/wefaWindow.h"
#include "yem/yEvtQueue.h"
#include "yem/yImage.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace cln {

inline constexpr const char* kpkMiniMapChannel = "Zem.Client.MiniMap";

class CMiniMap : public Weve::CWindow
{
public:
    // clang-format off
    static constexpr uint32_t LT_Scape           = 1;
    static constexpr uint32_t LT_Forest          = 2;
    static constexpr uint32_t LT_Resources       = 4;
    static constexpr uint32_t LT_Items           = 8;
    static constexpr uint32_t LT_Buildings       = 16;
    static constexpr uint32_t LT_Units           = 32;
    static constexpr uint32_t LT_Passability     = 64;
    static constexpr uint32_t LT_GameModeObjects = 128;
    static constexpr uint32_t LT_All             = 0xFFFFFFFFu;
    static constexpr uint32_t MB_Left     = 1;
    static constexpr uint32_t MB_Right    = 2;
    static constexpr uint32_t MB_Middle   = 4;
    static constexpr uint32_t MB_LeftUp   = 8;
    static constexpr uint32_t MB_RightUp  = 16;
    static constexpr uint32_t MB_MiddleUp = 32;
    // Dirty bits.
    static constexpr uint32_t kdwTerrainAll  = 1;
    static constexpr uint32_t kdwTerrain     = 2;
    static constexpr uint32_t kdwFog         = 4;
    static constexpr uint32_t kdwView        = 8;
    static constexpr uint32_t kdwLayers      = 16;
    static constexpr uint32_t kdwTextures    = 32;
    // clang-format on
    static constexpr int32_t kiCell = 20;
    static constexpr int32_t kiTexelUnits = 4;
    static constexpr int32_t kiDisplaySize = 132;
    // The terrain is at most 128 blocks of 32 units a side.
    static constexpr int32_t kiMaxMapUnits = 128 * 32;
    // The colour table's size, and the two colours a layer texel may take
    // besides its entries.
    static constexpr int32_t kiTableColumns = 21;
    static constexpr int32_t kiTableRows = 6;
    static constexpr uint8_t kiClassClear = kiTableColumns * kiTableRows;
    static constexpr uint8_t kiClassBlack = kiClassClear + 1;
    static constexpr uint16_t kiOpaqueBlack4444 = 0xF000;
    static constexpr int32_t kiForestColumn = 12;

    enum ELayer : int32_t
    {
        kiLayerScape = 0,
        kiLayerForest = 1,
        kiLayerPassability = 2,
        kiLayers = 3
    };
    enum ECategory : int32_t
    {
        kiResources = 0,
        kiItems,
        kiBuildings,
        kiUnits,
        kiTrees,
        kiGameModeObjects,
        kiCategories,
        kiNoCategory = -1
    };

    struct STexel
    {
        int32_t m_iFog = 3;
        float m_fHeight = 0.0f;
        uint8_t m_iClass = 0;
        int32_t m_iShade = 0;
    };
    struct SLayer
    {
        int32_t m_iEdge = 0;
        std::vector<uint16_t> m_viStaging;  // edge x edge
        std::unique_ptr<IMiniMapTexture> m_pxTexture;
        bool m_bBuilt = false;
        bool m_bTextureLogged = false;
        std::vector<uint8_t> m_viDirty;  // per cell
        // Per cell: its texels' inputs changed since they were classified.
        std::vector<uint8_t> m_viStale;
        // Per texel (texture width x height): the colour it shows, as a
        // table entry (row x 21 + column) or kiClassClear / kiClassBlack.
        std::vector<uint8_t> m_viClasses;
        // The water level the scape and passability classes were made at.
        float m_fClassWater = 0.0f;
    };
    struct SDot
    {
        int32_t m_iX = 0;
        int32_t m_iY = 0;
        uint32_t m_iColor = 0;
        float m_fSize = 0.0f;
    };
    CMiniMap();
    ~CMiniMap() override;

    // ---- client, sinks, per-frame work (clnMiniMap.cpp) ----
    void SetClient(IMiniMapHost* p_pxHost);
    void ReleaseClient();
    IMiniMapHost* GetHost() const { return m_pxHost; }
    void SetEditorMode(int32_t p_iMode);
    int32_t GetEditorMode() const { return m_iEditorMode; }
    void Tick();
    void UpdateCamera();
    void Update();
    bool GetVisible() const { return IsShown(); }
    bool OnTerrainEvent(const CEvtPointer& p_krEvent);
    bool OnFogEvent(const CEvtPointer& p_krEvent);
    bool OnForestEvent(const CEvtPointer& p_krEvent);
    // Whether a fog of war is shown: the application's setting when the
    // client is set, then the application's fog-of-war player choice.
    void SetFogOfWarShown(bool p_bShown) { m_bFogOfWarShown = p_bShown; }
    bool IsFogOfWarShown() const { return m_bFogOfWarShown; }

    // ---- script values (clnMiniMapView.cpp) ----
    void EnableLayers(uint32_t p_dwLayers);
    uint32_t GetEnabledLayers() const { return m_dwLayers; }
    void SetBorderWidth(int32_t p_iBorder) { m_iBorder = p_iBorder; }
    int32_t GetBorderWidth() const { return m_iBorder; }
    void SetColorMode(int32_t p_iColorMode) { m_iColorMode = p_iColorMode; }
    int32_t GetColorMode() const { return m_iColorMode; }
    void SetFollowCamera(bool p_bValue);
    bool GetFollowCamera() const { return m_bFollowCamera; }
    void SetMapPing(bool p_bValue) { m_bMapPing = p_bValue; }
    bool GetMapPing() const { return m_bMapPing; }
    // Non-finite factors are refused.
    void SetZoomFactor(float p_fZoomFactor);
    float GetZoomFactor() const { return m_fZoom; }
    // A negative size counts as 0.
    void SetDestinationSize(int32_t p_iWidth, int32_t p_iHeight);
    void DumpMarkers() const {}

    // ---- geometry (clnMiniMapView.cpp) ----
    Vec3 WorldToMap(const Vec3& p_krvWorld) const;
    bool MapToWorld(const YPnt& p_krPoint, Vec3& po_rvWorld) const;
    void UpdateView(bool p_bCentre);
    YPnt GetDisplaySize() const { return YPnt(m_iDisplayW, m_iDisplayH); }
    YPnt GetScreenCenter() const;
    int32_t GetTextureWidth() const { return m_iTexW; }
    int32_t GetTextureHeight() const { return m_iTexH; }
    float GetFactorX() const { return m_fFactorX; }
    float GetFactorY() const { return m_fFactorY; }
    int32_t GetMargin() const { return m_iMargin; }
    float GetRotation() const { return m_fRotation; }
    void SetRotation(float p_fRotation) { m_fRotation = p_fRotation; }
    float GetDefaultRotation() const { return m_fDefaultRotation; }
    YPnt GetViewOffset() const { return YPnt(m_iViewCol, m_iViewRow); }
    YPnt GetViewSize() const;
    const YRct& GetVisibleRect() const { return m_xVisible; }
    // The view's texture coordinates, corners in drawing order (u, v).
    const std::array<float, 8>& GetViewUV() const { return m_afViewUV; }
    uint32_t GetDirty() const { return m_dwDirty; }

    // ---- window operations (clnMiniMapMouse.cpp) ----
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    Weve::CWindow* HitTest(const YPnt& p_krAbs) override;
    bool OnResize() override;
    void OnUpdateContent() override;
    void Paint(Weve::CPaintContext& p_rxContext) override;
    // The script procedure called with the world position, the button word
    // and the modifiers.
    Weve::CCallbackMember m_xOnMouseEvent;

    // ---- camera outline (clnMiniMapOutline.cpp) ----
    void UpdateCameraOutline();
    const std::array<YPnt, 4>& GetOutline() const { return m_axOutline; }
    bool GetOutlineDone() const { return m_bOutlineDone; }
    void SetOutlineDone(bool p_bDone) { m_bOutlineDone = p_bDone; }

    // ---- layers (clnMiniMapLayers.cpp) ----
    bool LoadColorMap();
    // Tests and the map-type switch may hand a table directly.
    void SetColorTable(const YImage& p_krTable);
    uint32_t GetTableColor(int32_t p_iColumn, int32_t p_iRow) const;
    static int32_t ShadeClass(float p_fSlope, int32_t p_iCellClass);
    static int32_t PowerOfTwoEdge(int32_t p_iSize);
    static uint16_t To4444(uint32_t p_iARGB);
    void OnDeviceReset();
    void ReleaseTextures();
    void EnsureTextures();
    const STexel& GetTexel(int32_t p_iColumn, int32_t p_iRow) const;
    const SLayer& GetLayer(int32_t p_iLayer) const { return m_axLayers[p_iLayer]; }
    uint16_t GetLayerTexel(int32_t p_iLayer, int32_t p_iColumn, int32_t p_iRow) const;

    // ---- objects and dots (clnMiniMapDots.cpp) ----
    static int32_t CategoryOf(const SMiniMapObject& p_krObject);
    // No category for a handle that no longer resolves.
    int32_t CategoryOfHandle(CClntHndl p_xHandle) const;
    void AddObject(CClntHndl p_xHandle);
    void RemoveObject(CClntHndl p_xHandle);
    void RemoveAllObjects();
    const std::vector<CClntHndl>& GetCategory(int32_t p_iCategory) const { return m_avxCategories[p_iCategory]; }
    const std::vector<SDot>& GetDots() const { return m_vxDots; }
    void AddDots();

    // ---- markers and background (clnMiniMapMarkers.cpp) ----
    CMiniMapMarkerInt* NewMarker(const YStr& p_ksrID, const Vec3& p_krvPos, uint32_t p_kxColor, float p_fSize,
                                 bool p_bAbsSize, float p_fTimeToLive, float p_fFrequency, bool p_bVisible,
                                 bool p_bActive);
    CMiniMapMarkerInt* NewMarkerReuse(const YStr& p_ksrID, const Vec3& p_krvPos, uint32_t p_kxColor, float p_fSize,
                                      bool p_bAbsSize, float p_fTimeToLive, float p_fFrequency, bool p_bVisible,
                                      bool p_bActive);
    void DestroyMarker(CMiniMapMarkerInt* p_pxMarker);
    void DestroyMarkerByID(const YStr& p_ksrID);
    int32_t NumMarkers() const { return static_cast<int32_t>(m_vpxMarkers.size()); }
    CMiniMapMarkerInt* GetMarker(int32_t p_iIndex) const;
    void UpdateMarkers(float p_fElapsed);
    // Clamped into the display inside the border.
    Vec3 MarkerMapPos(const Vec3& p_krvWorld) const;
    void UpdateBackground();
    static float DefaultRotationFor(float p_fHeading);
    // Blends the compass quarter of the range (0..3) into the background.
    static void BlendCompass(YImage& p_rxBackground, const YImage& p_krCompass, int32_t p_iRange);
    const YImage& GetBackground() const { return m_xBackground; }
    IMiniMapTexture* GetBackgroundTexture() const { return m_pxBackgroundTexture.get(); }
    IMiniMapTexture* GetLayerTexture(int32_t p_iLayer) const { return m_axLayers[p_iLayer].m_pxTexture.get(); }

private:
    class CSink : public CEvtSink
    {
    public:
        using Handler = bool (CMiniMap::*)(const CEvtPointer&);
        CSink(CMiniMap& p_rxOwner, const char* p_pkName, Handler p_xHandler)
            : m_rxOwner(p_rxOwner), m_pkName(p_pkName), m_xHandler(p_xHandler)
        {
        }
        bool OnPush(const CEvtPointer& p_krEvent) override { return (m_rxOwner.*m_xHandler)(p_krEvent); }
        const char* GetName() const override { return m_pkName; }

    private:
        CMiniMap& m_rxOwner;
        const char* m_pkName;
        Handler m_xHandler;
    };

    struct SGeometry
    {
        int32_t m_iViewW = 0;
        int32_t m_iViewH = 0;
        int32_t m_iInnerW = 0;
        int32_t m_iInnerH = 0;
        float m_fOriginX = 0.0f;
        float m_fOriginY = 0.0f;
    };
    SGeometry Geometry() const;
    // The world to window mapping of the current view, worked out once for
    // many points.
    struct SMapping
    {
        bool m_bValid = false;
        float m_fInnerW = 0.0f;
        float m_fInnerH = 0.0f;
        float m_fOriginX = 0.0f;
        float m_fOriginY = 0.0f;
        float m_fSpanX = 0.0f;
        float m_fSpanY = 0.0f;
        float m_fOffsetX = 0.0f;
        float m_fOffsetY = 0.0f;

        Vec3 Map(const Vec3& p_krvWorld) const
        {
            if (!m_bValid) {
                return Vec3{};
            }
            return Vec3{m_fInnerW * (p_krvWorld.x - m_fOriginX) / m_fSpanX + m_fOffsetX,
                        m_fInnerH * (p_krvWorld.y - m_fOriginY) / m_fSpanY + m_fOffsetY, 0.0f};
        }
    };
    SMapping Mapping() const;
    int32_t MappedW() const;
    int32_t MappedH() const;
    void MapLoaded();
    void SizeTextures();
    void UpdateViewCoords();
    void RequestContent();
    void TakeButton(bool p_bLeft);
    uint32_t ReleaseButton(bool p_bLeft);
    // Layers.
    int32_t CellOf(int32_t p_iColumn, int32_t p_iRow) const;
    int32_t NumCells() const;
    // The cell's inputs changed: classified again and drawn.
    void MarkCell(int32_t p_iCell, uint32_t p_dwLayers);
    // A texel's height or shade changed: its cell, and the cells around it
    // whose passability looks at it are classified again at their next
    // rebuild.
    void MarkTexel(int32_t p_iColumn, int32_t p_iRow);
    // p_bInputs false: only the colours are looked up again (a new table, a
    // new texture).
    void MarkAllCells(int32_t p_iLayer, bool p_bInputs = true);
    void SampleTerrain();
    void UpdateShades();
    void UpdateFog();
    void RebuildLayer(int32_t p_iLayer);
    void ColourCell(int32_t p_iLayer, int32_t p_iCell);
    void DrawTrees(int32_t p_iCell);
    // ---- layer classes (clnMiniMapClasses.cpp) ----
    void ClassifyCell(int32_t p_iLayer, int32_t p_iCell);
    void ClassifyForestCell(int32_t p_iCell);
    static uint8_t ScapeClass(const STexel& p_krTexel, float p_fWater);
    uint8_t PassClass(int32_t p_iColumn, int32_t p_iRow, float p_fWater) const;
    bool MakeTexture(SLayer& p_rxLayer, const char* p_pkName);
    void BuildBackgroundTexture();
    // Dots.
    uint32_t OwnerColor(const SMiniMapObject& p_krObject, int32_t p_iRow, int32_t p_iLocal) const;
    void AddCategoryDots(int32_t p_iCategory, const SMapping& p_krMapping);
    bool DotPlace(const SMapping& p_krMapping, const Vec3& p_krvWorld, int32_t& po_riX, int32_t& po_riY) const;

    IMiniMapHost* m_pxHost = nullptr;
    std::vector<CMiniMapMarkerInt*> m_vpxMarkers;
    CSink m_xTerrainSink;
    CSink m_xFogSink;
    CSink m_xForestSink;
    float m_fFactorX = 0.0f;
    float m_fFactorY = 0.0f;
    uint32_t m_dwButtons = 0;
    bool m_bCapture = false;
    int32_t m_iLeftDown = 0;
    int32_t m_iRightDown = 0;
    SMiniMapCamera m_xCamera;
    float m_fRotation = 0.0f;
    float m_fDefaultRotation = 0.0f;
    bool m_bFollowCamera = false;
    int32_t m_iBorder = 0;
    int32_t m_iMargin = 128;
    float m_fZoom = 1.0f;
    int32_t m_iEditorMode = 0;
    int32_t m_iColorMode = 0;
    bool m_bMapPing = true;
    bool m_bFogOfWarShown = true;
    bool m_bOutlineDone = false;
    uint32_t m_dwLayers = LT_All;
    uint32_t m_dwDirty = 0xFFFFFFFFu;
    int32_t m_iViewCol = 0;
    int32_t m_iViewRow = 0;
    YImage m_xColorTable;
    // The table as A4R4G4B4 by class (row x 21 + column, then clear and
    // black) for the layer rebuilds, and as ARGB for the dots.
    std::array<uint16_t, kiClassBlack + 1> m_aiClass4444{};
    std::array<uint32_t, kiClassClear> m_aiTableARGB{};
    YImage m_xBackground;
    std::unique_ptr<IMiniMapTexture> m_pxBackgroundTexture;
    int32_t m_iDisplayW = kiDisplaySize;
    int32_t m_iDisplayH = kiDisplaySize;
    int32_t m_iTexW = 0;
    int32_t m_iTexH = 0;
    std::vector<STexel> m_vxTexels;
    std::array<SLayer, kiLayers> m_axLayers;
    std::vector<uint8_t> m_viChangedCells;
    std::array<std::vector<CClntHndl>, kiCategories> m_avxCategories;
    std::vector<SDot> m_vxDots;
    std::array<float, 8> m_afViewUV{};
    YRct m_xVisible;
    std::array<YPnt, 4> m_axOutline{};
    double m_fLastRefresh = -1.0;
};

}  // namespace cln
