// The overlay items scripts hold: icons forward to the debris renderer's
// item while it lives, the others keep their values for the draw.
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjOverlays.h"

#include <utility>

namespace cln {

// With a living object the given position is an offset along the world axes, not turned with the
// object; without one it is a world position. An overlay whose object has gone is therefore placed
// at its bare offset.
Vec3 OverlayPos(CClntHndl p_xObj, const Vec3& p_krvPos)
{
    const CObj* pkObj = p_xObj.GetObj();
    if (pkObj == nullptr) {
        return p_krvPos;
    }
    const Vec3 vAt = pkObj->GetPos();
    return Vec3(vAt.x + p_krvPos.x, vAt.y + p_krvPos.y, vAt.z + p_krvPos.z);
}

namespace {

// Overlays keep a handle and not the pointer, so each use has to resolve it again and notices when
// the object is gone. Null gives the default handle, which detaches the overlay.
CClntHndl OverlayHandle(const CObj* p_pkObj)
{
    return p_pkObj != nullptr ? p_pkObj->GetHandle() : CClntHndl();
}

}  // namespace

// The debris renderer can drop an item while the script still holds the icon, so the item number
// is looked up again on each call.
bool CInfoIcon::IsAlive() const
{
    return m_pxDebris != nullptr && m_iItem >= 0 && m_pxDebris->IndexOf(m_iItem) >= 0;
}

// Null means that the item is gone; the setters below rely on this as their only test and then do
// nothing.
TIconItemSettings* CInfoIcon::Settings() const
{
    return IsAlive() ? m_pxDebris->UseIconSettings(m_iItem) : nullptr;
}

// Returns the new number of icons, or 0 for a dead item, where GetNumIcons returns -1.
int32_t CInfoIcon::AddIcon(int32_t p_iIconIndex)
{
    if (!IsAlive()) {
        return 0;
    }
    m_pxDebris->AddIcon(m_iItem, p_iIconIndex);
    return m_pxDebris->NumIcons(m_iItem);
}

void CInfoIcon::Clear()
{
    if (IsAlive()) {
        m_pxDebris->ClearIcons(m_iItem);
    }
}

int32_t CInfoIcon::GetNumIcons() const
{
    return IsAlive() ? m_pxDebris->NumIcons(m_iItem) : -1;
}

// Replaces existing slots only; an index equal to the count does not append.
void CInfoIcon::ReplaceIcon(int32_t p_iIndex, int32_t p_iIconIndex)
{
    if (IsAlive() && p_iIndex >= 0 && p_iIndex < m_pxDebris->NumIcons(m_iItem)) {
        m_pxDebris->SetIcon(m_iItem, p_iIndex, p_iIconIndex);
    }
}

void CInfoIcon::SetAdditive(bool p_bAdditive)
{
    if (TIconItemSettings* pxSet = Settings()) {
        pxSet->m_bAdditive = p_bAdditive;
    }
}

void CInfoIcon::SetColor(int32_t p_iIndex, uint32_t p_dwColor)
{
    if (TIconItemSettings* pxSet = Settings()) {
        pxSet->m_adwColors[p_iIndex] = p_dwColor;
    }
}

void CInfoIcon::SetDrift(const Vec3& p_krvDrift)
{
    if (TIconItemSettings* pxSet = Settings()) {
        pxSet->m_vDrift = p_krvDrift;
    }
}

void CInfoIcon::SetHSpacing(float p_fSpacing)
{
    if (TIconItemSettings* pxSet = Settings()) {
        pxSet->m_fSpacing = p_fSpacing;
    }
}

void CInfoIcon::SetObject(const CObj* p_pkObj)
{
    if (IsAlive()) {
        m_xObj = OverlayHandle(p_pkObj);
    }
}

// The position is always remembered, since DrawInfoIcons uses it as the offset for an attached
// icon. A free icon has to be moved at once, because the per-frame update passes over icons
// without an object.
void CInfoIcon::SetPos(const Vec3& p_krvPos)
{
    if (!IsAlive()) {
        return;
    }
    m_vPos = p_krvPos;
    if (m_xObj.GetObj() == nullptr) {
        m_pxDebris->SetIconPos(m_iItem, p_krvPos);
    }
}

void CInfoIcon::SetScaleMode(int32_t p_iMode)
{
    if (TIconItemSettings* pxSet = Settings()) {
        pxSet->m_iScaleMode = p_iMode;
    }
}

void CInfoIcon::SetSize(float p_fX, float p_fY)
{
    if (TIconItemSettings* pxSet = Settings()) {
        pxSet->m_afSize[0] = p_fX;
        pxSet->m_afSize[1] = p_fY;
    }
}

void CInfoIcon::SetTimeToLive(float p_fSeconds)
{
    if (TIconItemSettings* pxSet = Settings()) {
        pxSet->m_fTimeToLive = p_fSeconds;
    }
}

void CInfoText::SetObject(const CObj* p_pkObj)
{
    m_xObj = OverlayHandle(p_pkObj);
}

void CObjLineConnection::SetObject1(const CObj* p_pkObj)
{
    m_xObj1 = OverlayHandle(p_pkObj);
}

void CObjLineConnection::SetObject2(const CObj* p_pkObj)
{
    m_xObj2 = OverlayHandle(p_pkObj);
}

void CRangeMarker::SetObject(const CObj* p_pkObj)
{
    m_xObj = OverlayHandle(p_pkObj);
}

// Points are held by unique_ptr, so the returned pointer stays valid while the list grows. The
// path owns the point; RemWaypoint destroys it.
CWaypoint* CWaypointPath::AddWaypoint(const Vec3& p_krvPos)
{
    m_vpxPoints.push_back(std::make_unique<CWaypoint>());
    m_vpxPoints.back()->m_vPos = p_krvPos;
    return m_vpxPoints.back().get();
}

CWaypoint* CWaypointPath::GetWaypoint(int32_t p_iIdx) const
{
    return p_iIdx >= 0 && p_iIdx < NumWaypoints() ? m_vpxPoints[static_cast<size_t>(p_iIdx)].get() : nullptr;
}

// Later points move down by one index, so indices kept by a caller shift while pointers to the
// other points stay valid.
void CWaypointPath::RemWaypoint(int32_t p_iIdx)
{
    if (p_iIdx >= 0 && p_iIdx < NumWaypoints()) {
        m_vpxPoints.erase(m_vpxPoints.begin() + p_iIdx);
    }
}

}  // namespace cln
