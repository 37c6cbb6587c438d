// The manager's overlay lists and their per-frame drawing.
#include "clnObjects/clnObjOverlays.h"

#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjLog.h"
#include "zem/zemLog.h"

#include <algorithm>
#include <cmath>

namespace cln {

namespace {

constexpr float kfOverlayRaise = 2.0f;
constexpr uint32_t kdwWaypointPicked = 0xFF00FF00u;
constexpr uint32_t kdwWaypointOther = 0xFFFF0000u;
constexpr uint32_t kdwWaypointLine = 0xFFFFFFFFu;

// Deletes the listed entry that is the pointer; an unlisted one is ignored.
template <typename T>
void OverlayErase(std::vector<std::unique_ptr<T>>& p_rvList, const T* p_pkItem)
{
    auto it = std::find_if(p_rvList.begin(), p_rvList.end(),
                           [p_pkItem](const std::unique_ptr<T>& p_krItem) { return p_krItem.get() == p_pkItem; });
    // The null test keeps a null argument from ever reaching the erase, which lets callers pass a
    // pointer that may be unset.
    if (p_pkItem != nullptr && it != p_rvList.end()) {
        p_rvList.erase(it);
    }
}

// Destroys every entry that passes the test and keeps the order of the rest. The test receives a
// reference, so the lists must never hold a null entry.
template <typename T, typename F>
void OverlayEraseIf(std::vector<std::unique_ptr<T>>& p_rvList, F p_xTest)
{
    p_rvList.erase(std::remove_if(p_rvList.begin(), p_rvList.end(),
                                  [&p_xTest](const std::unique_ptr<T>& p_krItem) { return p_xTest(*p_krItem); }),
                   p_rvList.end());
}

// An unattached overlay holds kiNone. Without that test it would match an object that has no
// handle yet, and free overlays would be deleted along with it.
bool OverlayIs(CClntHndl p_xHandle, const CObj* p_pkObj)
{
    return p_pkObj != nullptr && p_xHandle.AsInt() != CClntHndl::kiNone &&
           p_xHandle.AsInt() == p_pkObj->GetHandle().AsInt();
}

// Compares bare handles, so it also works when the object can no longer be resolved.
bool OverlayIs(CClntHndl p_xHandle, CClntHndl p_xOther)
{
    return p_xHandle.AsInt() != CClntHndl::kiNone && p_xHandle.AsInt() == p_xOther.AsInt();
}

Vec3 OverlayRaised(const Vec3& p_krvPos)
{
    return Vec3(p_krvPos.x, p_krvPos.y, p_krvPos.z + kfOverlayRaise);
}

bool IsFiniteMark(const TGroundMark& p_krMark)
{
    return std::isfinite(p_krMark.m_vPos.x) && std::isfinite(p_krMark.m_vPos.y) && std::isfinite(p_krMark.m_vPos.z) &&
           std::isfinite(p_krMark.m_fRange) && std::isfinite(p_krMark.m_fWidth1) && std::isfinite(p_krMark.m_fWidth2);
}

}  // namespace

// Guards the drawing methods and logs the absence once per instance, not once per frame. The
// overlays are still kept, as scripts go on using them.
bool CObjOverlays::HasDebris()
{
    if (m_pxDebris == nullptr && !m_bDebrisLogged) {
        m_bDebrisLogged = true;
        ZEM::LogPrint(kpkObjMgrChannel, kiLogInfo,
                      "The debris renderer is absent: the overlays are kept but not drawn");
    }
    return m_pxDebris != nullptr;
}

// Has its own flag, so a missing debug drawing is reported even after a missing debris renderer
// was.
bool CObjOverlays::HasDebugDraw()
{
    if (m_pxDraw == nullptr && !m_bDrawLogged) {
        m_bDrawLogged = true;
        ZEM::LogPrint(kpkObjMgrChannel, kiLogInfo,
                      "The debug drawing is absent: the overlay lines and texts are not drawn");
    }
    return m_pxDraw != nullptr;
}

// Letting the lists destroy themselves would free the icons but leave their items in the debris
// renderer. DeleteAll removes those too, so a debris renderer that was set must still exist at
// this point.
CObjOverlays::~CObjOverlays()
{
    DeleteAll();
}

CInfoIcon* CObjOverlays::CreateInfoIcon()
{
    // Without a debris renderer the item is -1. The icon is still created and returned, but
    // IsAlive is false for it and its setters do nothing.
    const int32_t iItem = m_pxDebris != nullptr ? m_pxDebris->CreateIconItem(0, 0, 0, 10000.0f) : -1;
    m_vpxIcons.push_back(std::make_unique<CInfoIcon>(m_pxDebris, iItem, m_iNextIconSerial));
    m_iNextIconSerial = (m_iNextIconSerial + 1) & 0x7FFFFFFF;
    return m_vpxIcons.back().get();
}

// The pointer is compared and never dereferenced, so a pointer to an icon that is already deleted
// may be passed.
bool CObjOverlays::HasInfoIcon(const CInfoIcon* p_pkIcon) const
{
    return p_pkIcon != nullptr &&
           std::any_of(m_vpxIcons.begin(), m_vpxIcons.end(),
                       [p_pkIcon](const std::unique_ptr<CInfoIcon>& p_krIcon) { return p_krIcon.get() == p_pkIcon; });
}

// Looks an icon up by its serial, which unlike an address says nothing about memory. A negative
// serial finds nothing.
CInfoIcon* CObjOverlays::FindInfoIcon(int32_t p_iSerial) const
{
    for (const std::unique_ptr<CInfoIcon>& krpxIcon : m_vpxIcons) {
        if (p_iSerial >= 0 && krpxIcon->GetSerial() == p_iSerial) {
            return krpxIcon.get();
        }
    }
    return nullptr;
}

void CObjOverlays::DeleteInfoIcon(const CInfoIcon* p_pkIcon)
{
    // Must come before the first use of the pointer, which may belong to an icon already deleted.
    if (!HasInfoIcon(p_pkIcon)) {
        return;
    }
    // The item goes first, because its number is stored in the icon that OverlayErase destroys. An
    // item that the renderer has already dropped is left alone.
    if (p_pkIcon->IsAlive()) {
        m_pxDebris->RemoveIconItem(p_pkIcon->GetItem());
    }
    OverlayErase(m_vpxIcons, p_pkIcon);
}

void CObjOverlays::DeleteInfoIconsForObj(const CObj* p_pkObj)
{
    // The icons are gathered first because DeleteInfoIcon erases from m_vpxIcons, which would
    // invalidate the iterator of a loop running over it.
    std::vector<const CInfoIcon*> vpkGone;
    for (const std::unique_ptr<CInfoIcon>& krIcon : m_vpxIcons) {
        if (OverlayIs(krIcon->GetObject(), p_pkObj)) {
            vpkGone.push_back(krIcon.get());
        }
    }
    for (const CInfoIcon* pkIcon : vpkGone) {
        DeleteInfoIcon(pkIcon);
    }
}

void CObjOverlays::DeleteAllInfoIcons()
{
    // Goes through DeleteInfoIcon so that the debris items are removed as well. Each pass erases
    // the last entry, so nothing has to be shifted and the loop ends.
    while (!m_vpxIcons.empty()) {
        DeleteInfoIcon(m_vpxIcons.back().get());
    }
}

CInfoText* CObjOverlays::CreateInfoText()
{
    m_vpxTexts.push_back(std::make_unique<CInfoText>());
    return m_vpxTexts.back().get();
}

void CObjOverlays::DeleteInfoText(const CInfoText* p_pkText)
{
    OverlayErase(m_vpxTexts, p_pkText);
}

void CObjOverlays::DeleteInfoTextsForObj(const CObj* p_pkObj)
{
    OverlayEraseIf(m_vpxTexts, [p_pkObj](const CInfoText& p_krText) { return OverlayIs(p_krText.m_xObj, p_pkObj); });
}

void CObjOverlays::DeleteAllInfoTexts()
{
    m_vpxTexts.clear();
}

CObjLineConnection* CObjOverlays::CreateObjLineConnection()
{
    m_vpxLines.push_back(std::make_unique<CObjLineConnection>());
    return m_vpxLines.back().get();
}

void CObjOverlays::DeleteObjLineConnection(const CObjLineConnection* p_pkLine)
{
    OverlayErase(m_vpxLines, p_pkLine);
}

// One matching end is enough: a line is removed as soon as either of its objects is the given one.
void CObjOverlays::DeleteObjLineConnectionsForObj(const CObj* p_pkObj)
{
    OverlayEraseIf(m_vpxLines, [p_pkObj](const CObjLineConnection& p_krLine) {
        return OverlayIs(p_krLine.m_xObj1, p_pkObj) || OverlayIs(p_krLine.m_xObj2, p_pkObj);
    });
}

void CObjOverlays::DeleteAllObjLineConnections()
{
    m_vpxLines.clear();
}

CRangeMarker* CObjOverlays::CreateRangeMarker()
{
    m_vpxMarkers.push_back(std::make_unique<CRangeMarker>());
    return m_vpxMarkers.back().get();
}

void CObjOverlays::DeleteRangeMarker(const CRangeMarker* p_pkMarker)
{
    // m_pxMarkerRing points to a marker that m_vpxMarkers owns. If it stayed set after the erase,
    // DeleteRangeMarkersForObj and RemoveOverlays would read a destroyed marker through it.
    if (p_pkMarker != nullptr && p_pkMarker == m_pxMarkerRing) {
        m_pxMarkerRing = nullptr;
    }
    OverlayErase(m_vpxMarkers, p_pkMarker);
}

void CObjOverlays::DeleteRangeMarkersForObj(const CObj* p_pkObj)
{
    // Has to run before the erase, since it reads the ring's own handle.
    if (m_pxMarkerRing != nullptr && OverlayIs(m_pxMarkerRing->m_xObj, p_pkObj)) {
        m_pxMarkerRing = nullptr;
    }
    OverlayEraseIf(m_vpxMarkers,
                   [p_pkObj](const CRangeMarker& p_krMarker) { return OverlayIs(p_krMarker.m_xObj, p_pkObj); });
}

void CObjOverlays::DeleteAllRangeMarkers()
{
    m_pxMarkerRing = nullptr;
    m_vpxMarkers.clear();
}

// Replaces the previous marker, so there is at most one marker with at most one ring. The entry -1
// just removes it, and a radius of 0 or less gives a marker without a ring. The ring is an
// ordinary range marker and is drawn by DrawRangeMarkers with the others.
void CObjOverlays::SetPositionMarker(int32_t p_iGfxEntry, const Vec3& p_krvPos, float p_fRadius)
{
    ClearPosiotionMarker();
    if (p_iGfxEntry == -1) {
        return;
    }
    m_iMarkerGfx = p_iGfxEntry;
    m_vMarkerPos = p_krvPos;
    if (p_fRadius > 0.0f) {
        CRangeMarker* pxRing = CreateRangeMarker();
        pxRing->m_bVisible = true;
        pxRing->m_fRange = p_fRadius;
        pxRing->m_fWidth1 = kfMarkerRingWidth;
        pxRing->m_vPos = p_krvPos;
        pxRing->m_xColor1 = YColor(kdwMarkerRingColor);
        m_pxMarkerRing = pxRing;
    }
}

// The ring may be null here, which DeleteRangeMarker accepts. The position is left as it was;
// m_iMarkerGfx alone tells whether a marker is set.
void CObjOverlays::ClearPosiotionMarker()
{
    DeleteRangeMarker(m_pxMarkerRing);
    m_iMarkerGfx = -1;
}

// Both outputs are written even when the result is false; the position is then the one of the last
// marker.
bool CObjOverlays::GetPositionMarker(int32_t& po_riGfxEntry, Vec3& po_rvPos) const
{
    po_riGfxEntry = m_iMarkerGfx;
    po_rvPos = m_vMarkerPos;
    return m_iMarkerGfx != -1;
}

// Removes all four kinds of overlay tied to a handle, by the same steps as the ForObj methods but
// without needing the object. A new kind of overlay that holds a handle has to be added here as
// well.
void CObjOverlays::RemoveOverlays(CClntHndl p_xHandle)
{
    std::vector<const CInfoIcon*> vpkGone;
    for (const std::unique_ptr<CInfoIcon>& krIcon : m_vpxIcons) {
        if (OverlayIs(krIcon->GetObject(), p_xHandle)) {
            vpkGone.push_back(krIcon.get());
        }
    }
    for (const CInfoIcon* pkIcon : vpkGone) {
        DeleteInfoIcon(pkIcon);
    }
    OverlayEraseIf(m_vpxTexts,
                   [p_xHandle](const CInfoText& p_krText) { return OverlayIs(p_krText.m_xObj, p_xHandle); });
    OverlayEraseIf(m_vpxLines, [p_xHandle](const CObjLineConnection& p_krLine) {
        return OverlayIs(p_krLine.m_xObj1, p_xHandle) || OverlayIs(p_krLine.m_xObj2, p_xHandle);
    });
    if (m_pxMarkerRing != nullptr && OverlayIs(m_pxMarkerRing->m_xObj, p_xHandle)) {
        m_pxMarkerRing = nullptr;
    }
    OverlayEraseIf(m_vpxMarkers,
                   [p_xHandle](const CRangeMarker& p_krMarker) { return OverlayIs(p_krMarker.m_xObj, p_xHandle); });
}

// DeleteAllRangeMarkers drops the ring but not the marker's graphics entry, so that is reset here.
// The waypoint path is not touched.
void CObjOverlays::DeleteAll()
{
    DeleteAllInfoIcons();
    DeleteAllInfoTexts();
    DeleteAllObjLineConnections();
    DeleteAllRangeMarkers();
    m_iMarkerGfx = -1;
}

void CObjOverlays::DrawLineConnections()
{
    if (!HasDebugDraw()) {
        return;
    }
    m_pxDraw->FlushLines();
    for (const std::unique_ptr<CObjLineConnection>& krLine : m_vpxLines) {
        // Both ends are resolved anew on each draw, so the line follows its objects. The same
        // colour at both ends makes the gradient a plain line.
        m_pxDraw->DrawGradientLine(OverlayPos(krLine->m_xObj1, krLine->m_vPos1),
                                   OverlayPos(krLine->m_xObj2, krLine->m_vPos2), krLine->m_xColor.GetARGB(),
                                   krLine->m_xColor.GetARGB());
    }
    m_pxDraw->FlushLines();
}

void CObjOverlays::DrawRangeMarkers()
{
    if (!HasDebris()) {
        return;
    }
    for (const std::unique_ptr<CRangeMarker>& krMarker : m_vpxMarkers) {
        if (!krMarker->m_bVisible) {
            continue;
        }
        TGroundMark xMark;
        // The mark is built afresh on each call, so a marker moves with its object and script
        // changes show at the next draw.
        xMark.m_vPos = OverlayPos(krMarker->m_xObj, krMarker->m_vPos);
        xMark.m_fRange = krMarker->m_fRange;
        xMark.m_fWidth1 = krMarker->m_fWidth1;
        xMark.m_fWidth2 = krMarker->m_fWidth2;
        xMark.m_dwColor1 = krMarker->m_xColor1.GetARGB();
        xMark.m_dwColor2 = krMarker->m_xColor2.GetARGB();
        // Scripts write the fields: a marker with a value that is not
        // finite is not drawn.
        if (IsFiniteMark(xMark)) {
            m_pxDebris->AddGroundMark(xMark);
        }
    }
}

void CObjOverlays::DrawInfoIcons(bool p_bEffectsSuspended)
{
    if (!HasDebris()) {
        return;
    }
    // Set even when there are no icons, so the renderer's state always follows the last call.
    m_pxDebris->SetIconAnimation(!p_bEffectsSuspended);
    for (const std::unique_ptr<CInfoIcon>& krIcon : m_vpxIcons) {
        // Only attached icons are moved here; a free icon was already placed by CInfoIcon::SetPos.
        if (krIcon->GetObject().GetObj() != nullptr && krIcon->IsAlive()) {
            m_pxDebris->SetIconPos(krIcon->GetItem(), OverlayPos(krIcon->GetObject(), krIcon->GetPos()));
        }
    }
}

void CObjOverlays::DrawInfoTexts()
{
    if (!HasDebugDraw() || m_vpxTexts.empty()) {
        return;
    }
    m_pxDraw->FlushLines();
    for (const std::unique_ptr<CInfoText>& krText : m_vpxTexts) {
        // The offset is applied before the visibility test, so the text is tested at the place
        // where it is drawn.
        const Vec3 vAt = OverlayPos(krText->m_xObj, krText->m_vOffset);
        if (m_pxDraw->TestSphereVisible(vAt, 1.0f, kfTextMaxDist) > 0.0f) {
            m_pxDraw->DrawText3D(krText->m_sText.c_str(), vAt, krText->m_dwColor);
        }
    }
    m_pxDraw->FlushLines();
}

void CObjOverlays::DrawWaypointPath()
{
    const int32_t iCount = m_xPath.NumWaypoints();
    if (!HasDebugDraw() || !m_xPath.GetDraw() || iCount == 0) {
        return;
    }
    const Vec3 vUp(0.0f, 0.0f, 1.0f);
    for (int32_t i = 0; i < iCount; ++i) {
        const CWaypoint& krPoint = *m_xPath.GetWaypoint(i);
        const Vec3 vAt = OverlayRaised(krPoint.m_vPos);
        if (i + 1 < iCount) {
            m_pxDraw->DrawGradientLine(vAt, OverlayRaised(m_xPath.GetWaypoint(i + 1)->m_vPos), kdwWaypointLine,
                                       kdwWaypointLine);
        }
        m_pxDraw->DrawOrientedCircle(vAt, vUp, 1.0f, krPoint.m_bPicked ? kdwWaypointPicked : kdwWaypointOther);
    }
    m_pxDraw->FlushLines();
}

void CObjOverlays::DrawGroundMarkers(const std::vector<TOverlayGroundMarker>& p_krvMarkers)
{
    if (!HasDebris()) {
        return;
    }
    // Two passes over the same list put all rings, marked by tile -1, ahead of all tiled glows,
    // whatever their order in the list. Both kinds go into one batch, which FlushJobs ends.
    m_pxDebris->BeginJobs();
    for (const TOverlayGroundMarker& krMarker : p_krvMarkers) {
        if (krMarker.m_iTile == -1) {
            m_pxDebris->RenderGlowRing(krMarker.m_vPos, krMarker.m_fRadius, krMarker.m_dwColor);
        }
    }
    for (const TOverlayGroundMarker& krMarker : p_krvMarkers) {
        if (krMarker.m_iTile != -1) {
            m_pxDebris->RenderGroundGlow(krMarker.m_iTile, krMarker.m_vPos, krMarker.m_fRadius, krMarker.m_dwColor);
        }
    }
    m_pxDebris->FlushJobs();
}

}  // namespace cln
