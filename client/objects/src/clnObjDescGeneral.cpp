/*
 * Answers the object description interface straight from a general object's packed entry: box,
 * link points, animations, parts and attack zones. Small helpers check the index and find the
 * record, and the public methods turn a missing one into 0, null or an untouched output. A
 * description refers to its entry and copies nothing, so the entry must outlive it. The source
 * creates one description per entry on first request and keeps it for later ones.
 */
#include "clnObjects/clnObjDescGeneral.h"

#include "veskGfx/veskGFXObjMgr.h"
#include "veskGfx/veskObjEntry.h"

#include <cstring>

using namespace Vesk;

namespace cln {

namespace {

const SLinkRec* LinkAt(const CGeneralObject& p_krEntry, int32_t p_iIndex)
{
    // The link range packs the count in the upper 16 bits and the first component index in the
    // lower 16: 0x00030005 means three links, at components 5, 6 and 7.
    if (p_iIndex < 0 || p_iIndex >= static_cast<int32_t>(p_krEntry.m_iLinkRange >> 16)) {
        return nullptr;
    }
    const int32_t iComponent = static_cast<int32_t>(p_krEntry.m_iLinkRange & 0xFFFFu) + p_iIndex;
    const uint8_t* pkRecord = p_krEntry.Component(iComponent);
    if (pkRecord == nullptr) {
        return nullptr;
    }
    const uint32_t iType = reinterpret_cast<const SCompHead*>(pkRecord)->m_iType;
    // The skinned bit is masked out before the comparison, so a skinned link counts as a link. A
    // component of another type gives null rather than a wrongly cast record.
    return (iType & ~ObjType::kSkinned) == ObjType::kLink ? reinterpret_cast<const SLinkRec*>(pkRecord) : nullptr;
}

const CGFXAnimBinding* BindingAt(const CGeneralObject& p_krEntry, int32_t p_iIndex)
{
    const SRelArray& krBindings = p_krEntry.m_xBindings;
    if (krBindings.IsEmpty() || p_iIndex < 0 || p_iIndex >= krBindings.m_iCount) {
        return nullptr;
    }
    return krBindings.At<CGFXAnimBinding>(p_iIndex);
}

float MarkerFloat(const SMarker& p_krMarker, int32_t p_iByte)
{
    float fValue = 0.0f;
    // Copying the bytes avoids reading a float through a pointer of another type. The caller must
    // keep p_iByte + 4 within the marker.
    std::memcpy(&fValue, reinterpret_cast<const uint8_t*>(&p_krMarker) + p_iByte, 4);
    return fValue;
}

}  // namespace

bool CGeneralObjDesc::IsLoaded() const
{
    return (m_krEntry.m_iEntryFlags & 1u) != 0;
}

Vec3 CGeneralObjDesc::GetBoxOrigin() const
{
    return m_krEntry.m_vBoxOrigin.Get();
}

Vec3 CGeneralObjDesc::GetBoxSize() const
{
    return m_krEntry.m_vBoxSize.Get();
}

int32_t CGeneralObjDesc::NumLinkPoints() const
{
    return static_cast<int32_t>(m_krEntry.m_iLinkRange >> 16);
}

uint32_t CGeneralObjDesc::GetLinkPointId(int32_t p_iIndex) const
{
    const SLinkRec* pkLink = LinkAt(m_krEntry, p_iIndex);
    // An id of 0 stands for an index without a link record, so a search for id 0 can hit such an
    // index.
    return pkLink != nullptr ? pkLink->m_iKey : 0;
}

void CGeneralObjDesc::GetLinkPoint(int32_t p_iIndex, Vec3& po_rvPos, Quat& po_rxRot) const
{
    const SLinkRec* pkLink = LinkAt(m_krEntry, p_iIndex);
    // Without a link record both outputs stay as the caller set them.
    if (pkLink != nullptr) {
        po_rvPos = pkLink->m_vPos.Get();
        po_rxRot = pkLink->m_xRot.Get();
    }
}

int32_t CGeneralObjDesc::NumAnims() const
{
    return m_krEntry.m_xBindings.IsEmpty() ? 0 : m_krEntry.m_xBindings.m_iCount;
}

int32_t CGeneralObjDesc::GetAnimFrames(int32_t p_iIndex) const
{
    const CGFXAnimBinding* pkBinding = BindingAt(m_krEntry, p_iIndex);
    return pkBinding != nullptr ? GetAnimFrameLCM(pkBinding->m_xTracks) : 0;
}

const CGFXAnimBinding* CGeneralObjDesc::GetAnimRecord(int32_t p_iIndex) const
{
    return BindingAt(m_krEntry, p_iIndex);
}

int32_t CGeneralObjDesc::NumParts() const
{
    return m_krEntry.NumComponents();
}

int32_t CGeneralObjDesc::NumAttackZones() const
{
    return m_krEntry.m_xMarkers.IsEmpty() ? 0 : m_krEntry.m_xMarkers.m_iCount;
}

TObjAttackZone CGeneralObjDesc::GetAttackZone(int32_t p_iIndex) const
{
    TObjAttackZone xZone;
    // A bad index yields the zone's default values, not an error.
    if (p_iIndex < 0 || p_iIndex >= NumAttackZones()) {
        return xZone;
    }
    const SMarker& krMarker = *m_krEntry.m_xMarkers.At<SMarker>(p_iIndex);
    std::memcpy(&xZone.m_iType, &krMarker, 4);
    xZone.m_vCentre = Vec3(MarkerFloat(krMarker, 4), MarkerFloat(krMarker, 8), MarkerFloat(krMarker, 12));
    // Bytes 20 to 23 are read twice, as the radius here and as the y of the vector below; the
    // zone's type tells a reader which of them to use.
    xZone.m_fRadius = MarkerFloat(krMarker, 20);
    xZone.m_vVector = Vec3(MarkerFloat(krMarker, 16), MarkerFloat(krMarker, 20), MarkerFloat(krMarker, 24));
    return xZone;
}

bool CGeneralObjDesc::HasComponentFlag(uint32_t p_dwFlag) const
{
    return m_krEntry.FindByKey(ObjType::kMesh, p_dwFlag, 0) != nullptr;
}

uint32_t CGeneralObjDesc::GetKindCode() const
{
    // All bits set stands for no kind and is reported as 0.
    return m_krEntry.m_iKind == 0xFFFFFFFFu ? 0 : m_krEntry.m_iKind;
}

const IObjDesc* CGeneralObjDescSource::GetDesc(int32_t p_iGfxID) const
{
    const CGeneralObject* pkEntry = m_krMgr.GetObject(p_iGfxID);
    // An entry that is not loaded gives null and nothing is stored, so a later call can still
    // succeed. The flag is tested on each call, also for entries that already have a description.
    if (pkEntry == nullptr || (pkEntry->m_iEntryFlags & 1u) == 0) {
        return nullptr;
    }
    // The map is keyed by the entry's address and owns the description through a pointer, so the
    // address handed out stays the same when the map grows.
    std::unique_ptr<CGeneralObjDesc>& rpxFace = m_xFaces[pkEntry];
    if (rpxFace == nullptr) {
        rpxFace = std::make_unique<CGeneralObjDesc>(*pkEntry);
    }
    return rpxFace.get();
}

}  // namespace cln
