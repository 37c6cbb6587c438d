/*
 * Answers queries about an object's components and its animation tracks, and starts animations on
 * it. On the animation side, the frame counts of all tracks are folded into one period that
 * AddAnim stores with the running entry, and the first looping skeleton track supplies loop bounds
 * and speeds. On the component side, a packed link range selects the components searched by key,
 * while the type search and the bounding box walk the whole list. Searches that find nothing
 * report it through null, -1, 0 or false.
 */
#include "veskGfx/veskObjBounds.h"
#include "veskGfx/veskObjEntry.h"

namespace Vesk {

namespace {

constexpr int64_t kiMaxPeriod = 0x7FFFFFFF;

// Euclid's method: 12 and 8 go to 8 and 4, then 4 and 0, giving 4. The caller passes values of at
// least 1, so its division by the result is sound.
int64_t AccessGcd(int64_t p_iA, int64_t p_iB)
{
    while (p_iB != 0) {
        const int64_t iRest = p_iA % p_iB;
        p_iA = p_iB;
        p_iB = iRest;
    }
    return p_iA;
}

const STrackRef* AccessTrack(const SRelArray& p_krTracks, int32_t p_iIndex)
{
    return p_krTracks.At<STrackRef>(p_iIndex);
}

}  // namespace

int32_t GetAnimFrameLCM(const SRelArray& p_krTracks)
{
    if (p_krTracks.IsEmpty()) {
        return 0;
    }
    // 64 bits and a cap: a 32-bit product overflows to 0 or a negative
    // modulus for large frame counts.
    int64_t iPeriod = AccessTrack(p_krTracks, 0)->m_iFrames;
    // A track without frames counts as one frame, which keeps the period a usable divisor.
    if (iPeriod < 1) {
        iPeriod = 1;
    }
    for (int32_t i = 1; i < p_krTracks.m_iCount; ++i) {
        const int64_t iCount = AccessTrack(p_krTracks, i)->m_iFrames;
        if (iCount > 1) {
            // Dividing first keeps the product small: 12 and 8 give 12 / 4 * 8 = 24. Both factors
            // fit in 31 bits, so the 64-bit product cannot overflow before the cap is tested.
            iPeriod = iPeriod / AccessGcd(iPeriod, iCount) * iCount;
            if (iPeriod > kiMaxPeriod) {
                return static_cast<int32_t>(kiMaxPeriod);
            }
        }
    }
    return static_cast<int32_t>(iPeriod);
}

// Track order decides: the first present record of the skeleton type whose loop start is not -1
// wins.
const SSkeletonAnimRec* CGFXAnimBinding::FindSkeletonAnim() const
{
    for (int32_t i = 0; i < m_xTracks.m_iCount && !m_xTracks.m_xFirst.IsNone(); ++i) {
        const auto* pxAnim = AccessTrack(m_xTracks, i)->m_xAnim.As<SSkeletonAnimRec>();
        if (pxAnim != nullptr && pxAnim->m_xHead.m_iType == ObjType::kSkeletonAnim && pxAnim->m_iLoopStart != -1) {
            return pxAnim;
        }
    }
    return nullptr;
}

float CGFXAnimBinding::GetLoopSpeed() const
{
    const SSkeletonAnimRec* pxAnim = FindSkeletonAnim();
    if (pxAnim == nullptr) {
        return 0.0f;
    }
    // The second speed is preferred when positive; otherwise the third is returned whatever its
    // value.
    return pxAnim->m_afSpeed[1] > 0.0f ? pxAnim->m_afSpeed[1] : pxAnim->m_afSpeed[2];
}

// On false the output is left untouched, so callers must test the result before reading it.
bool CGeneralObject::QueryComponentInfo(const CGFXAnimBinding& p_krBinding, SAnimPhaseInfo& po_rxInfo)
{
    const SSkeletonAnimRec* pxAnim = p_krBinding.FindSkeletonAnim();
    if (pxAnim == nullptr) {
        return false;
    }
    po_rxInfo.m_iLoopStart = pxAnim->m_iLoopStart;
    po_rxInfo.m_iLoopEnd = pxAnim->m_iLoopEnd;
    for (int32_t i = 0; i < 3; ++i) {
        po_rxInfo.m_afSpeed[i] = pxAnim->m_afSpeed[i];
    }
    return true;
}

// The low 16 bits give the first component, the high 16 the count. 0x00030005 covers components 5,
// 6 and 7, and a match on 6 returns 1: the result is relative to the range, as GetComponent
// expects.
int32_t CGeneralObject::FindComponent(uint32_t p_iKey) const
{
    const uint32_t iFirst = m_iLinkRange & 0xFFFF;
    const uint32_t iCount = m_iLinkRange >> 16;
    if (m_iLinkRange == 0xFFFFFFFFu || iFirst == 0xFFFF) {
        return -1;
    }
    for (uint32_t i = 0; i < iCount; ++i) {
        const auto* pxLink = reinterpret_cast<const SLinkRec*>(Component(static_cast<int32_t>(iFirst + i)));
        if (pxLink != nullptr && pxLink->m_iKey == p_iKey) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

SPVec3* CGeneralObject::GetComponent(int32_t p_iIndex) const
{
    const uint32_t iFirst = m_iLinkRange & 0xFFFF;
    const uint32_t iCount = m_iLinkRange >> 16;
    // The sign is tested before the unsigned comparison, so a -1 from FindComponent yields null.
    if (p_iIndex < 0 || iFirst == 0xFFFF || static_cast<uint32_t>(p_iIndex) >= iCount) {
        return nullptr;
    }
    auto* pxLink = reinterpret_cast<SLinkRec*>(Component(static_cast<int32_t>(iFirst) + p_iIndex));
    return pxLink == nullptr ? nullptr : &pxLink->m_vPos;
}

uint8_t* CGeneralObject::FindByKey(uint32_t p_iType, uint32_t p_iRequired, uint32_t p_iExcluded) const
{
    for (int32_t i = 0; i < NumComponents(); ++i) {
        uint8_t* pRecord = Component(i);
        const auto* pxHead = reinterpret_cast<const SCompHead*>(pRecord);
        // All required bits must be set and no excluded one. With required 6 and excluded 1, flags
        // 14 pass and flags 7 do not.
        if (pxHead != nullptr && pxHead->m_iType == p_iType && (pxHead->m_iFlags & p_iRequired) == p_iRequired &&
            (pxHead->m_iFlags & p_iExcluded) == 0) {
            return pRecord;
        }
    }
    return nullptr;
}

// With p_bCopy the first component that has bounds replaces the box and later ones extend it; if
// none has bounds, the box keeps its old content. Without it, the box passed in is extended and
// must already be meaningful.
void CGeneralObject::CalcBoundingBox(CAABox& p_rxBox, bool p_bCopy) const
{
    bool bCopy = p_bCopy;
    for (int32_t i = 0; i < NumComponents(); ++i) {
        CAABox xBox;
        if (!GetComponentBounds(Component(i), xBox)) {
            continue;
        }
        if (bCopy) {
            p_rxBox = xBox;
            bCopy = false;
        } else {
            p_rxBox.AddBox(xBox);
        }
    }
}

const CGeneralObject* CGFXAnimList::GetObject() const
{
    return m_pkObjField == nullptr ? nullptr : m_pkObjField->As<const CGeneralObject>();
}

// Accepts only a binding whose owner is this very object; every refusal happens before the list is
// changed.
bool CGFXAnimList::AddAnim(const CGFXAnimBinding& p_krBinding, uint32_t p_iWord0, uint32_t p_iWord1, uint32_t p_iWord2)
{
    const CGeneralObject* pxObject = GetObject();
    if (pxObject == nullptr || p_krBinding.m_xOwner.As<const CGeneralObject>() != pxObject) {
        return false;
    }
    if (pxObject->m_iSkeletonSlots == 0 || p_krBinding.m_xTracks.IsEmpty()) {
        return false;
    }
    SRunning xRun;
    xRun.m_aiWords[0] = p_iWord0;
    xRun.m_aiWords[1] = p_iWord1;
    xRun.m_aiWords[2] = p_iWord2;
    xRun.m_iPeriod = GetAnimFrameLCM(p_krBinding.m_xTracks);
    // A slot beyond the binding's references gets no track.
    xRun.m_vpkTracks.assign(pxObject->m_iSkeletonSlots, nullptr);
    for (int32_t i = 0; i < pxObject->m_iSkeletonSlots && i < p_krBinding.m_xTracks.m_iCount; ++i) {
        // Plain pointers are stored, so the animation records must stay in place while the entry
        // is in use.
        xRun.m_vpkTracks[static_cast<size_t>(i)] = AccessTrack(p_krBinding.m_xTracks, i)->m_xAnim.Get();
    }
    m_vxRunning.push_back(std::move(xRun));
    return true;
}

}  // namespace Vesk
