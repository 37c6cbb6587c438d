// The minimap's client, its three event sinks and its per-frame work.
#include "clnWorld/clnMiniMap.h"
#include "veskGfx/veskTerrain.h"

#include <cmath>

namespace cln {

namespace {

// Minimum game time between periodic refreshes. A hidden map is still refreshed outside the editor
// modes, only forty times less often.
constexpr double kfMiniMapShownRefresh = 0.1;
constexpr double kfMiniMapHiddenRefresh = 4.0;

}  // namespace

bool SMiniMapCamera::operator==(const SMiniMapCamera& p_krOther) const
{
    // Exact comparison is intended: UpdateCamera uses it to skip frames in which the camera did
    // not move, and the smallest change has to count.
    const auto kSame = [](const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    return kSame(m_vEye, p_krOther.m_vEye) && kSame(m_vLookAt, p_krOther.m_vLookAt) && kSame(m_vUp, p_krOther.m_vUp) &&
           m_fFov == p_krOther.m_fFov && m_fAspect == p_krOther.m_fAspect && m_fNear == p_krOther.m_fNear &&
           m_fFar == p_krOther.m_fFar;
}

CMiniMap::CMiniMap()
    : m_xTerrainSink(*this, "EventSink_CMiniMap_TerrainChanges", &CMiniMap::OnTerrainEvent),
      m_xFogSink(*this, "EventSink_CMiniMap_FOWUpdate", &CMiniMap::OnFogEvent),
      m_xForestSink(*this, "EventSink_CMiniMap_ForestUpdate", &CMiniMap::OnForestEvent)
{
    // Unexplored passability stays black without a colour table too.
    m_aiClass4444[kiClassBlack] = kiOpaqueBlack4444;
    // Stays hidden until the terrain reports a loaded map.
    SetVisible(false);
    SetTransparent(true);
    InvalidateWindow();
    SetPos(0, 0);
    SetSize(kiDisplaySize, kiDisplaySize);
}

CMiniMap::~CMiniMap()
{
    // The sinks are members, so the host must let go of them before they are destroyed. The
    // markers are owned by the map and deleted here.
    ReleaseClient();
    for (CMiniMapMarkerInt* pxMarker : m_vpxMarkers) {
        delete pxMarker;
    }
}

void CMiniMap::SetClient(IMiniMapHost* p_pxHost)
{
    // The old host is released first, which keeps subscriptions paired even if the same host is
    // set again. The host must outlive this object or be replaced with null beforehand, because
    // the destructor still calls it.
    ReleaseClient();
    m_pxHost = p_pxHost;
    if (m_pxHost == nullptr) {
        return;
    }
    m_pxHost->SubscribeTerrain(&m_xTerrainSink, true);
    m_pxHost->SubscribeFog(&m_xFogSink, true);
    m_pxHost->SubscribeForest(&m_xForestSink, true);
    m_bFogOfWarShown = m_pxHost->IsFogOfWarSettingOn();
}

void CMiniMap::ReleaseClient()
{
    if (m_pxHost == nullptr) {
        return;
    }
    m_pxHost->SubscribeTerrain(&m_xTerrainSink, false);
    m_pxHost->SubscribeFog(&m_xFogSink, false);
    m_pxHost->SubscribeForest(&m_xForestSink, false);
    m_pxHost = nullptr;
}

void CMiniMap::SetEditorMode(int32_t p_iMode)
{
    if (p_iMode == m_iEditorMode) {
        return;
    }
    m_iEditorMode = p_iMode;
    // Marks everything as outdated but requests no content, so the change shows with the next
    // content update.
    m_dwDirty = 0xFFFFFFFFu;
    m_iMargin = p_iMode == 0 ? 128 : 0;
}

void CMiniMap::RequestContent()
{
    InvalidateContent();
}

void CMiniMap::Update()
{
    if (m_iEditorMode != 0 && !GetVisible()) {
        return;
    }
    m_dwDirty = 0xFFFFFFFFu;
    RequestContent();
}

void CMiniMap::Tick()
{
    // The index advances only past a marker that stays, since erase moves the next one into the
    // same slot. An inactive marker is deleted here, so pointers to it must not be used after
    // this. This happens even without a host.
    for (size_t i = 0; i < m_vpxMarkers.size();) {
        if (!m_vpxMarkers[i]->GetActive()) {
            delete m_vpxMarkers[i];
            m_vpxMarkers.erase(m_vpxMarkers.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    if (m_pxHost == nullptr) {
        return;
    }
    if (m_pxHost->HasTemplateOverride()) {
        m_dwDirty |= kdwTerrain;
        MarkAllCells(kiLayerPassability);
        MarkAllCells(kiLayerScape);
        RequestContent();
    }
    if (m_iEditorMode != 0 && !GetVisible()) {
        return;
    }
    const double fNow = m_pxHost->GetGameTime();
    // The game clock has gone back, for instance from 500 to 3. Without the reset the difference
    // of -497 would block refreshes until the clock had passed 500 again; -1 forces one at once.
    if (fNow < m_fLastRefresh) {
        m_fLastRefresh = -1.0;
    }
    const double fInterval = GetVisible() ? kfMiniMapShownRefresh : kfMiniMapHiddenRefresh;
    if (m_fLastRefresh == -1.0 || fNow - m_fLastRefresh > fInterval) {
        m_fLastRefresh = fNow;
        m_dwDirty |= kdwFog;
        RequestContent();
    }
}

void CMiniMap::UpdateCamera()
{
    if (m_pxHost == nullptr || !m_pxHost->HasTerrain() || !GetVisible()) {
        return;
    }
    SMiniMapCamera xCamera;
    // The stored camera changes only when a new one is accepted, so a movement made while the map
    // is hidden is picked up once it is visible.
    if (!m_pxHost->GetCamera(xCamera) || xCamera == m_xCamera) {
        return;
    }
    m_xCamera = xCamera;
    if (m_bFollowCamera) {
        const float fDX = xCamera.m_vLookAt.x - xCamera.m_vEye.x;
        const float fDY = xCamera.m_vLookAt.y - xCamera.m_vEye.y;
        // Looking straight up or down leaves no horizontal direction, and heading 0 is used. A
        // view along +x has heading 0 and rotation -1.5707964; a view along +y has heading
        // 1.5707964 and rotation -3.1415927.
        const float fHeading = (fDX == 0.0f && fDY == 0.0f) ? 0.0f : std::atan2(fDY, fDX);
        m_fRotation = -1.5707964f - fHeading;
    }
    UpdateView(false);
    if (m_iEditorMode != 0) {
        InvalidateWindow();
    }
}

bool CMiniMap::OnTerrainEvent(const CEvtPointer& p_krEvent)
{
    if (m_pxHost == nullptr || !m_pxHost->HasTerrain() || !p_krEvent.IsValid()) {
        return false;
    }
    const CEvtClass xClass = p_krEvent->GetClass();
    if (xClass == Vesk::CTerrain::EvtMapLoaded()) {
        MapLoaded();
        SetVisible(true);
        return true;
    }
    if (xClass == Vesk::CTerrain::EvtMapClosed()) {
        SetVisible(false);
        return true;
    }
    // The event counts as handled even when it marks nothing. Where it does, the flag waits for
    // the next content request, such as the periodic one in Tick, so a burst of changes leads to
    // one sampling.
    if (xClass == Vesk::CTerrain::EvtRectChanged()) {
        if (m_iEditorMode == 0 && GetVisible()) {
            m_dwDirty |= kdwTerrain;
        }
        return true;
    }
    return false;
}

bool CMiniMap::OnFogEvent(const CEvtPointer&)
{
    if (m_pxHost == nullptr) {
        return false;
    }
    // No content is requested here; the flag waits for the next update.
    m_dwDirty |= kdwFog;
    return true;
}

bool CMiniMap::OnForestEvent(const CEvtPointer&)
{
    MarkAllCells(kiLayerForest);
    m_dwDirty |= kdwLayers;
    return true;
}

void CMiniMap::OnUpdateContent()
{
    // Returning here leaves the dirty bits set, so the work is done once there is a host and a
    // texture size.
    if (m_iTexW == 0 || m_iTexH == 0 || m_pxHost == nullptr) {
        return;
    }
    if ((m_dwDirty & kdwTerrainAll) != 0) {
        // Both terrain bits are cleared together because one sampling serves both.
        m_dwDirty &= ~(kdwTerrainAll | kdwTerrain);
        SampleTerrain();
    } else if ((m_dwDirty & kdwTerrain) != 0) {
        m_dwDirty &= ~kdwTerrain;
        SampleTerrain();
    }
    if ((m_dwDirty & kdwFog) != 0) {
        UpdateFog();
    }
    // The textures must exist before a layer is rebuilt, and a layer already marked as built is
    // skipped.
    EnsureTextures();
    for (int32_t iLayer : {kiLayerScape, kiLayerPassability, kiLayerForest}) {
        if (!m_axLayers[iLayer].m_bBuilt) {
            RebuildLayer(iLayer);
        }
    }
    // The cell marks are cleared only after all three layers have had their turn, as clearing them
    // earlier would lose them for a later layer.
    std::fill(m_viChangedCells.begin(), m_viChangedCells.end(), uint8_t{0});
    UpdateViewCoords();
    m_vxDots.clear();
    AddDots();
    m_bOutlineDone = false;
    if (m_iEditorMode != 0) {
        InvalidateWindow();
    }
    // Clears the remaining bits as well, including kdwLayers, which no branch above tests.
    m_dwDirty = 0;
}

}  // namespace cln
