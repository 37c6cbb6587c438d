/*
 * Keeps a list of spirits and, while they are shown, a ghost object in the object manager for
 * those the local player may see. Each record holds the handle of its ghost, which ties the two
 * together: ShowSpirits creates and deletes ghosts through it, Update moves them, and the lookups
 * go from a ghost back to its record. AddSpirit only stores a record; it creates no ghost.
 */
#include "clnObjects/clnSpiritMgrClient.h"

#include "clnObjects/clnModeView.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjGuid.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjServices.h"
#include "zem/zemGfxMgrBase.h"

namespace {

constexpr uint32_t kdwSpiritType = 0x54525053;  // "SPRT"
constexpr int32_t kiSpiritAllied = 2;

// The game mode or a plain client: the level editor shows no ghosts.
cln::IModeView* SpiritMode(CObjMgr* p_pxMgr)
{
    cln::IModeView* pxMode = p_pxMgr != nullptr ? p_pxMgr->GetMode() : nullptr;
    return pxMode != nullptr && pxMode->GetModeKind() != cln::IModeView::kiKindLevelEditor ? pxMode : nullptr;
}

}  // namespace

void CSpiritMgrClient::AddSpirit(const CSpiritInfo& p_krSpirit)
{
    CSpiritInfo xSpirit = p_krSpirit;
    // A handle copied from the caller could name someone else's object, which DeleteGhost would
    // later remove.
    xSpirit.m_xGhost = CClntHndl();
    m_vxSpirits.AddEntry(xSpirit);
}

void CSpiritMgrClient::RemoveSpirit(int32_t p_iId)
{
    for (int32_t i = 0; i < m_vxSpirits.NumEntries(); ++i) {
        if (m_vxSpirits[i].m_iId == p_iId) {
            if (SpiritMode(CObjMgr::Get()) != nullptr) {
                DeleteGhost(m_vxSpirits[i]);
            }
            // Deleting shifts the entries behind this one, so the loop must not go on with the
            // same index; the first match is the only one removed.
            m_vxSpirits.DeleteEntry(i);
            return;
        }
    }
}

void CSpiritMgrClient::Clear()
{
    m_vxSpirits.Clear();
    // Without this, the next ShowSpirits(true) would see no change of state and return early.
    m_bShown = false;
}

void CSpiritMgrClient::ShowSpirits(bool p_bShow)
{
    if (p_bShow == m_bShown) {
        return;
    }
    m_bShown = p_bShow;
    if (SpiritMode(CObjMgr::Get()) == nullptr) {
        return;
    }
    for (CSpiritInfo& rxSpirit : m_vxSpirits) {
        if (p_bShow) {
            ShowGhost(rxSpirit);
        } else {
            DeleteGhost(rxSpirit);
        }
    }
}

// Creates the ghost for one record unless it already has a valid one. Any early return leaves the
// record without a new ghost.
void CSpiritMgrClient::ShowGhost(CSpiritInfo& p_rxSpirit)
{
    CObjMgr* pxMgr = CObjMgr::Get();
    cln::IModeView* pxMode = SpiritMode(pxMgr);
    if (pxMode == nullptr || p_rxSpirit.m_xGhost.IsValid()) {
        return;
    }
    const int32_t iLocal = pxMode->GetLocalPlayerID();
    // The player's own spirits pass without a relation check; others need the relation value 2.
    if (iLocal != p_rxSpirit.m_iOwner && pxMgr->GetServices().GetRelation(p_rxSpirit.m_iOwner) != kiSpiritAllied) {
        return;
    }
    const ZEM::CGfxMgrBase* pkGfx = pxMgr->GetServices().GetGfxMgr();
    int32_t iSet = -1;
    int32_t iEntry = -1;
    if (pkGfx == nullptr || !pkGfx->FindGraphicSetEntry(YStr("fx_ghost_big"), iSet, iEntry)) {
        return;
    }
    auto* pxGhost = new CObj();
    pxGhost->SetGuid(cln::NewObjGuid());
    pxGhost->SetType(kdwSpiritType);
    p_rxSpirit.m_xGhost = pxMgr->AddObj(pxGhost);
    // The manager did not take the object, so it is still owned here and must be freed. Once
    // added, a ghost is removed through DeleteObj instead.
    if (p_rxSpirit.m_xGhost.AsInt() == CClntHndl::kiNone) {
        delete pxGhost;
        return;
    }
    const Vec3& krvPos = p_rxSpirit.m_vPos;
    pxGhost->SetPos(krvPos.x, krvPos.y, krvPos.z);
    pxGhost->SetName(YStr("SpiritObj"));
    pxGhost->SetGraphicSetEntry(iSet, iEntry);
    pxGhost->SetSelectable(true);
    pxGhost->SetHitable(true);
    pxGhost->SetOwner(p_rxSpirit.m_iOwner);
    pxGhost->InitAttribs();
}

void CSpiritMgrClient::DeleteGhost(CSpiritInfo& p_rxSpirit)
{
    CObjMgr* pxMgr = CObjMgr::Get();
    if (pxMgr != nullptr && p_rxSpirit.m_xGhost.IsValid()) {
        pxMgr->DeleteObj(p_rxSpirit.m_xGhost);
    }
    // Cleared even without a manager, so that ShowGhost can give this record a new ghost later.
    p_rxSpirit.m_xGhost = CClntHndl();
}

const CSpiritInfo* CSpiritMgrClient::FindByGhost(const CObj* p_pkGhost) const
{
    if (p_pkGhost == nullptr) {
        return nullptr;
    }
    for (const CSpiritInfo& krSpirit : m_vxSpirits) {
        // An empty handle is skipped before resolving, and the objects themselves are compared.
        if (krSpirit.m_xGhost.AsInt() != CClntHndl::kiNone && krSpirit.m_xGhost.GetObj() == p_pkGhost) {
            return &krSpirit;
        }
    }
    return nullptr;
}

YStr CSpiritMgrClient::GetSpiritDescription(const CObj* p_pkGhost) const
{
    const CSpiritInfo* pkSpirit = FindByGhost(p_pkGhost);
    return pkSpirit != nullptr ? pkSpirit->m_sDescription : YStr();
}

int32_t CSpiritMgrClient::GetSpiritHandle(const CObj* p_pkGhost) const
{
    const CSpiritInfo* pkSpirit = FindByGhost(p_pkGhost);
    return pkSpirit != nullptr ? pkSpirit->m_iId : -1;
}

void CSpiritMgrClient::Update()
{
    CObjMgr* pxMgr = CObjMgr::Get();
    if (pxMgr == nullptr) {
        return;
    }
    const double fNow = pxMgr->GetServices().GetGameTime();
    for (const CSpiritInfo& krSpirit : m_vxSpirits) {
        if (CObj* pxGhost = krSpirit.m_xGhost.GetObj()) {
            // Height is worked out from the stored start, not added per frame, so the frame rate
            // has no influence: 4 time units after m_fTime the ghost stands 4 * kfRiseSpeed above
            // its start.
            const double fRise = (fNow - krSpirit.m_fTime) * kfRiseSpeed;
            pxGhost->SetPos(krSpirit.m_vPos.x, krSpirit.m_vPos.y, static_cast<float>(krSpirit.m_vPos.z + fRise));
        }
    }
}
