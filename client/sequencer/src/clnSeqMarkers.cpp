/*
 * Provides the helper objects that stand in the world for sound, light and particle items while
 * these are selected. CSeqMarker wraps one client object and passes its ownership between itself
 * and the object manager; the three item markers build on it. Selecting brings the item's
 * placement to the object, and the ObjectMoved and ObjectRotated methods carry changes of the
 * object back to the item.
 */
#include "clnSeq/clnSeqMarkers.h"

#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "clnSeq/clnItemLight.h"
#include "clnSeq/clnItemParticle.h"
#include "clnSeq/clnItemSound.h"
#include "clnSeq/clnSeqActorObj.h"
#include "clnSeq/clnSeqHost.h"

namespace {

constexpr uint32_t kdwSoundMarkerType = 0x504E4453;  // "SNDP"

}  // namespace

namespace cln {

// The object starts out owned by the marker and unknown to the object manager. Type 0 leaves its
// type untouched, and name and graphic are set only when a name is given and the graphic entry is
// found.
CSeqMarker::CSeqMarker(uint32_t p_dwType, const char* p_pkName, bool p_bInitAttribs) : m_pxOwned(new CObj())
{
    m_pxOwned->SetGuid(SeqNewGuid());
    if (p_dwType != 0) {
        m_pxOwned->SetType(p_dwType);
    }
    if (p_bInitAttribs) {
        m_pxOwned->InitAttribs();
    }
    int32_t iSet = -1;
    int32_t iEntry = -1;
    if (p_pkName != nullptr && SeqActorObj().FindGfxEntry(YStr(kpkGfxEntry), iSet, iEntry)) {
        m_pxOwned->SetName(YStr(p_pkName));
        m_pxOwned->SetGraphicSetEntry(iSet, iEntry);
    }
}

// An owned object is destroyed directly. A registered one belongs to the manager and is deleted
// through its handle, provided the handle still leads to an object.
CSeqMarker::~CSeqMarker()
{
    if (m_pxOwned != nullptr) {
        m_pxOwned->Destroy();
        return;
    }
    CObjMgr* pxMgr = CObjMgr::Get();
    if (pxMgr != nullptr && m_xHandle.GetObj() != nullptr) {
        pxMgr->DeleteObj(m_xHandle);
    }
}

// Works in both states, registered or not. It can return null if the manager's object has gone,
// which is why callers test the result.
CObj* CSeqMarker::GetObj() const
{
    return m_pxOwned != nullptr ? m_pxOwned : m_xHandle.GetObj();
}

// Hands the object to the manager. Ownership is given up only after a valid handle came back, so
// after a failure the marker still holds its object and a later call can try again.
bool CSeqMarker::Register()
{
    CObjMgr* pxMgr = CObjMgr::Get();
    if (m_pxOwned == nullptr || pxMgr == nullptr) {
        return false;
    }
    const CClntHndl xHandle = pxMgr->AddObj(m_pxOwned);
    if (xHandle.AsInt() == CClntHndl::kiNone) {
        return false;
    }
    m_xHandle = xHandle;
    m_pxOwned = nullptr;
    return true;
}

void CSeqMarker::Unregister()
{
    CObjMgr* pxMgr = CObjMgr::Get();
    // Fetched while the handle is still valid, because after the removal this pointer is the only
    // way back to the object.
    CObj* pxObj = m_xHandle.GetObj();
    if (m_pxOwned != nullptr || pxMgr == nullptr || pxObj == nullptr) {
        return;
    }
    pxMgr->RemoveObj(m_xHandle);
    m_xHandle.Invalidate();
    // Taking the pointer back makes the marker the owner again: the destructor will destroy the
    // object, and Register can add it once more.
    m_pxOwned = pxObj;
}

void CSeqMarker::ShowSelected()
{
    if (CObj* pxObj = GetObj()) {
        pxObj->SetVisibleMask(255);
        ISeqHost::Get().SelectOnly(*pxObj);
    }
}

void CSeqMarker::Unselect()
{
    if (CObj* pxObj = GetObj()) {
        ISeqHost::Get().Unselect(*pxObj);
    }
}

void CSeqMarker::MoveTo(const Vec3& p_krvPos)
{
    if (CObj* pxObj = GetObj()) {
        pxObj->SetPos(p_krvPos.x, p_krvPos.y, p_krvPos.z);
    }
}

CSeqSoundMarker::CSeqSoundMarker() : m_xMarker(kdwSoundMarkerType, "DummySoundObj", true) {}

// Only positional sounds have a place to show. A marker that is already registered is left as it
// is, so a repeated call does not pull it back to the item's stored position.
void CSeqSoundMarker::Select(CItemSound& p_rxItem)
{
    if (p_rxItem.GetType() != CItemSound::kiPositional || m_xMarker.IsRegistered()) {
        return;
    }
    if (m_xMarker.Register()) {
        m_xMarker.ShowSelected();
        m_xMarker.MoveTo(p_rxItem.GetPosition());
    }
}

void CSeqSoundMarker::Deselect()
{
    if (m_xMarker.IsRegistered()) {
        m_xMarker.Unregister();
        m_xMarker.Unselect();
    }
}

void CSeqSoundMarker::ObjectMoved(CItemSound& p_rxItem)
{
    if (const CObj* pkObj = m_xMarker.GetObj()) {
        p_rxItem.SetPosition(pkObj->GetPos());
    }
}

CSeqLightMarker::CSeqLightMarker() : m_xMarker(CObjMgr::kdwTypeLight, "DummyLightObj", true) {}

YStr CSeqLightMarker::GetLabel() const
{
    return SeqLightLabel(m_iType);
}

// False tells the caller that the key is not handled here; "light_type" is the only one that is.
bool CSeqLightMarker::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    if (p_krKey != YStr("light_type")) {
        return false;
    }
    m_iType = SeqLightTypeOf(p_krValue);
    return true;
}

bool CSeqLightMarker::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    if (p_krKey != YStr("light_type")) {
        return false;
    }
    po_rsValue = SeqLightTypeName(m_iType);
    return true;
}

void CSeqLightMarker::Select(CItemLight& p_rxItem)
{
    // Registers only when needed, so selecting again refreshes the position and light values of a
    // marker already shown.
    if (!m_xMarker.IsRegistered() && !m_xMarker.Register()) {
        return;
    }
    m_xMarker.ShowSelected();
    m_xMarker.MoveTo(p_rxItem.GetPos());
    p_rxItem.ApplyTo(m_xMarker.GetObj());
}

void CSeqLightMarker::Deselect()
{
    m_xMarker.Unregister();
    m_xMarker.Unselect();
}

void CSeqLightMarker::ObjectMoved(CItemLight& p_rxItem)
{
    if (const CObj* pkObj = m_xMarker.GetObj()) {
        p_rxItem.SetPos(pkObj->GetPos());
    }
}

// The copy gets an object and GUID of its own, not yet registered; only the light type is carried
// over.
std::unique_ptr<CSeqLightMarker> CSeqLightMarker::Copy() const
{
    auto pxCopy = std::make_unique<CSeqLightMarker>();
    pxCopy->m_iType = m_iType;
    return pxCopy;
}

// Without terrain heights no marker is made and m_pxMarker stays null, so the other methods have
// to test it. Otherwise the object is registered here and stays so across selections, unlike those
// of sounds and lights.
CSeqParticleMarker::CSeqParticleMarker()
{
    if (ISeqHost::Get().GetTerrainHeights() == nullptr) {
        return;
    }
    m_pxMarker = std::make_unique<CSeqMarker>(0, nullptr, false);
    (void)m_pxMarker->Register();
}

// Name and graphic come from the item's first level, or from "invalid particle" and the class of
// an empty name if it has none. When no graphic entry is found, the function leaves before placing
// the object, so the old position and rotation stay too.
void CSeqParticleMarker::UpdateMarker(const CItemParticle& p_krItem)
{
    const std::vector<YStr> vsLevels = p_krItem.GetLevels();
    CSeqParticleData& rxData = CSeqParticleData::Get();
    const YStr sName = vsLevels.empty() ? YStr("invalid particle") : vsLevels.front();
    const YStr sClass = vsLevels.empty() ? rxData.ClassOf(YStr()) : rxData.ClassOf(vsLevels.front());
    int32_t iSet = -1;
    int32_t iEntry = -1;
    CObj* pxObj = m_pxMarker != nullptr ? m_pxMarker->GetObj() : nullptr;
    if (pxObj == nullptr || !SeqActorObj().FindGfxEntry(sClass, iSet, iEntry)) {
        return;
    }
    pxObj->SetName(sName);
    pxObj->SetGraphicSetEntry(iSet, iEntry);
    const Vec3& krvPos = p_krItem.GetPos();
    const Quat& krxRot = p_krItem.GetRot();
    pxObj->SetPos(krvPos.x, krvPos.y, krvPos.z);
    pxObj->SetRot(krxRot.x, krxRot.y, krxRot.z, krxRot.w);
    pxObj->SetOwner(p_krItem.GetOwner());
}

void CSeqParticleMarker::Select(const CItemParticle& p_krItem)
{
    if (m_pxMarker != nullptr) {
        m_pxMarker->ShowSelected();
    }
    UpdateMarker(p_krItem);
}

// Ends only the selection; the object remains registered until the marker is destroyed.
void CSeqParticleMarker::Deselect()
{
    if (m_pxMarker != nullptr) {
        m_pxMarker->Unselect();
    }
}

void CSeqParticleMarker::ObjectMoved(CItemParticle& p_rxItem)
{
    if (const CObj* pkObj = m_pxMarker != nullptr ? m_pxMarker->GetObj() : nullptr) {
        p_rxItem.SetPos(pkObj->GetPos());
    }
}

void CSeqParticleMarker::ObjectRotated(CItemParticle& p_rxItem)
{
    if (const CObj* pkObj = m_pxMarker != nullptr ? m_pxMarker->GetObj() : nullptr) {
        p_rxItem.SetRot(pkObj->GetRot());
    }
}

}  // namespace cln
