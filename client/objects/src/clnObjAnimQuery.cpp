// What scripts ask of a client object's running animation.
#include "clnObjAnim.h"
#include "clnObjUpdate.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjServices.h"
#include "zem/zemGfxMgrBase.h"

namespace {

// The base entry running just after now; null when none.
const Vesk::CAnimCtrl::CBaseAnim* ObjAnimCurrentEntry(const cln::CObjGfxInstance* p_pkInst)
{
    if (p_pkInst == nullptr) {
        return nullptr;
    }
    // Looking a millisecond ahead lets an entry that starts exactly now count as running.
    // AnimateInstance uses the same offset, so both agree on the entry.
    const int32_t iEntry = p_pkInst->m_xCtrl.FindBaseAnim(cln::ObjUpdateServices().GetGameTime() + 0.001);
    return iEntry >= 0 ? &p_pkInst->m_xCtrl.GetBaseAnims()[iEntry] : nullptr;
}

}  // namespace

YStr CObj::GetCurrentAnimName()
{
    const Vesk::CAnimCtrl::CBaseAnim* pkEntry = ObjAnimCurrentEntry(AnimInstance(true));
    // The index comes from the queue and is checked against the entry's parts; nothing running or
    // an index outside gives an empty name.
    if (pkEntry == nullptr || pkEntry->m_iAnimIndex < 0 ||
        pkEntry->m_iAnimIndex >= static_cast<int32_t>(m_pkGfxEntry->m_axParts.size())) {
        return YStr();
    }
    return m_pkGfxEntry->m_axParts[static_cast<size_t>(pkEntry->m_iAnimIndex)].m_sName;
}

// Returns the part's m_iValueA, whose lowest bit ApplyServerAnim tests, or 0 when nothing runs.
uint32_t CObj::GetCurrentAnimFlags()
{
    const Vesk::CAnimCtrl::CBaseAnim* pkEntry = ObjAnimCurrentEntry(AnimInstance(true));
    if (pkEntry == nullptr || pkEntry->m_iAnimIndex < 0 ||
        pkEntry->m_iAnimIndex >= static_cast<int32_t>(m_pkGfxEntry->m_axParts.size())) {
        return 0;
    }
    return static_cast<uint32_t>(m_pkGfxEntry->m_axParts[static_cast<size_t>(pkEntry->m_iAnimIndex)].m_iValueA);
}

int32_t CObj::GetCurrentAnimMode()
{
    const Vesk::CAnimCtrl::CBaseAnim* pkEntry = ObjAnimCurrentEntry(AnimInstance(true));
    return pkEntry != nullptr ? pkEntry->m_eAnimMode : -1;
}

// Length in seconds from the start frame to the end. An entry of 50 frames starting at 10 with
// speed 25 lasts 40 / 25 = 1.6 s. A speed of zero or less gives 0 instead of a division.
float CObj::GetCurrentAnimLength()
{
    const Vesk::CAnimCtrl::CBaseAnim* pkEntry = ObjAnimCurrentEntry(AnimInstance(true));
    if (pkEntry == nullptr || pkEntry->m_fSpeed <= 0.0f) {
        return 0.0f;
    }
    return static_cast<float>(pkEntry->m_iFrameCount - pkEntry->m_iStartFrame) / pkEntry->m_fSpeed;
}

// The frame stored by the last AnimateInstance step, not one computed for the present moment; -1
// without an instance or a running animation.
int32_t CObj::GetCurrentAnimFrame() const
{
    return m_pxGfxInstance != nullptr ? m_pxGfxInstance->m_iFrame : -1;
}

void CObj::GetAllAnims(DynArray<YStr>& po_rvsNames) const
{
    // Cleared before the check, so a caller's old names are gone even when no entry is bound.
    po_rvsNames.Clear();
    if (m_pkGfxEntry == nullptr) {
        return;
    }
    for (const ZEM::CGfxSetPart& krPart : m_pkGfxEntry->m_axParts) {
        po_rvsNames.AddEntry(krPart.m_sName);
    }
}

YStr CObj::GetGraphicSetEntryName() const
{
    return m_pkGfxEntry != nullptr ? m_pkGfxEntry->m_sAlias : YStr();
}
