// The object test and Execute of CObjQueryCln.
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjQuery.h"

#include <algorithm>

namespace {

bool QueryExecIsDeleting(const CObj& p_krObj)
{
    return p_krObj.HasState(CObj::kdwStateDeleting);
}

}  // namespace

// Compares stored texts, so a value matches only when both sides are written alike. The two early
// exits spare objects the lookups when no pair is set or the object has no attributes.
bool CObjQueryCln::AttribsPass(const CObj& p_krObj) const
{
    if (m_xAttribsPos.NumEntries() == 0 && m_xAttribsNeg.NumEntries() == 0) {
        return true;
    }
    ZEM::CAttribs* pxOwn = p_krObj.GetAttribs();
    if (pxOwn == nullptr) {
        // Without attributes nothing forbidden can be present, but a required pair can't be met
        // either.
        return m_xAttribsPos.NumEntries() == 0;
    }
    YStr sKey;
    YStr sValue;
    for (int32_t i = 0; i < m_xAttribsPos.NumEntries(); ++i) {
        // A missing key fails a required pair, whereas in the loop below it lets a forbidden pair
        // pass.
        if (!m_xAttribsPos.GetEntry(i, sKey, sValue) || !pxOwn->ContainsKey(sKey) ||
            pxOwn->GetValueAny(sKey) != sValue) {
            return false;
        }
    }
    for (int32_t i = 0; i < m_xAttribsNeg.NumEntries(); ++i) {
        if (m_xAttribsNeg.GetEntry(i, sKey, sValue) && pxOwn->ContainsKey(sKey) && pxOwn->GetValueAny(sKey) == sValue) {
            return false;
        }
    }
    return true;
}

// A criterion that fails ends the test at once. Mask checks come first and the attribute texts
// last, as they cost the most.
bool CObjQueryCln::Accepts(const CObj& p_krObj) const
{
    const uint32_t dwFlags = p_krObj.GetFlags();
    // Required 0x5 against flags 0x4 fails, because bit 0 is missing; a single forbidden bit is
    // enough to reject.
    if ((dwFlags & m_dwFlagsPos) != m_dwFlagsPos || (dwFlags & m_dwFlagsNeg) != 0) {
        return false;
    }
    if (m_dwOwners != kdwNoTest) {
        if ((m_dwOwners & OwnerBit(p_krObj.GetOwner())) == 0) {
            return false;
        }
    }
    if (!m_vdwTypes.empty() && !std::binary_search(m_vdwTypes.begin(), m_vdwTypes.end(), p_krObj.GetType())) {
        return false;
    }
    if (!m_viClasses.empty() && !std::binary_search(m_viClasses.begin(), m_viClasses.end(), p_krObj.GetClassID())) {
        return false;
    }
    if (m_dwVisibility != kdwNoTest) {
        const uint32_t dwLo = m_dwVisibility & 0xFFu;
        const uint32_t dwHi = (m_dwVisibility >> 8) & 0xFFu;
        const uint32_t dwSeen = p_krObj.GetVisibleMask();
        // For the mask 0x402 dwLo is 2 and dwHi is 4: player 1 must see the object and player 2
        // must not. A visible mask of 2 passes, 6 fails.
        if ((dwLo != 0xFFu && (dwSeen & dwLo) != dwLo) || (dwHi != 0 && (dwHi & ~dwSeen) != dwHi)) {
            return false;
        }
    }
    if (m_xExcludes.FindEntry(p_krObj.GetHandle()) >= 0) {
        return false;
    }
    return AttribsPass(p_krObj);
}

// Gathers coarsely by a circle around the region's box; the exact shape is left to Collect.
void CObjQueryCln::GatherRegion(const ZEM::CSubRegion& p_krSub, std::vector<CObj*>& po_rvxOut) const
{
    CObjMgr* pxMgr = CObjMgr::Get();
    if (pxMgr == nullptr) {
        return;
    }
    const Vec3& krvSize = p_krSub.m_xBox.m_vSize;
    // The squared half diagonal, so the corners are covered: a box of 6 by 8 gives 9 + 16 = 25, a
    // radius of 5.
    const float fRadiusSq = (krvSize.x * 0.5f) * (krvSize.x * 0.5f) + (krvSize.y * 0.5f) * (krvSize.y * 0.5f);
    ZEM::CPosGridList xCells;
    pxMgr->GetGrid().QuerySphere(p_krSub.GetPos(), fRadiusSq, xCells);
    for (int32_t i = 0; i < xCells.NumEntries(); ++i) {
        // The cast relies on the client grid holding only CObj entries. Overlapping regions can
        // add the same object twice.
        po_rvxOut.push_back(static_cast<CObj*>(xCells[i]));
    }
}

void CObjQueryCln::Collect(const std::vector<CObj*>& p_krvxCandidates, const ZEM::CSubRegion* p_pkInside,
                           CObjList& po_rxResult) const
{
    for (CObj* pxObj : p_krvxCandidates) {
        // Objects being deleted may still be in the grid and are dropped before Accepts, which
        // expects a live object.
        if (pxObj == nullptr || QueryExecIsDeleting(*pxObj) ||
            (p_pkInside != nullptr && !p_pkInside->IsInside(pxObj->GetPos())) || !Accepts(*pxObj)) {
            continue;
        }
        po_rxResult.Include(pxObj->GetHandle());
    }
}

bool CObjQueryCln::Execute(CObjList& po_rxResult) const
{
    // Cleared before the first exit, so old handles don't survive a failed search.
    po_rxResult.Clear();
    CObjMgr* pxMgr = CObjMgr::Get();
    if (pxMgr == nullptr) {
        return false;
    }
    std::vector<CObj*> vxCandidates;
    if (m_xMain.m_sName.IsEmpty() && !m_xMain.IsEmpty()) {
        GatherRegion(m_xMain.m_xSub, vxCandidates);
        for (const SRegion& krAux : m_axAux) {
            GatherRegion(krAux.m_xSub, vxCandidates);
        }
        // The whole candidate list is tested against each region in turn, which makes the result
        // the union of the shapes.
        Collect(vxCandidates, &m_xMain.m_xSub, po_rxResult);
        for (const SRegion& krAux : m_axAux) {
            Collect(vxCandidates, &krAux.m_xSub, po_rxResult);
        }
        return po_rxResult.NumEntries() > 0;
    }
    // A named region is searched near its sub-regions, without an inside
    // test; a name no region has searches the whole map.
    std::vector<ZEM::CSubRegion> vxAreas;
    if (!m_xMain.m_sName.IsEmpty() && pxMgr->GetServices().GetRegionAreas(m_xMain.m_sName, vxAreas)) {
        for (const ZEM::CSubRegion& krArea : vxAreas) {
            GatherRegion(krArea, vxCandidates);
        }
        Collect(vxCandidates, nullptr, po_rxResult);
        return po_rxResult.NumEntries() > 0;
    }
    // Reached with no region at all as well as with an unresolved name.
    ZEM::CPosGridList xAll;
    pxMgr->GetGrid().QueryAll(xAll);
    for (int32_t i = 0; i < xAll.NumEntries(); ++i) {
        vxCandidates.push_back(static_cast<CObj*>(xAll[i]));
    }
    Collect(vxCandidates, nullptr, po_rxResult);
    return po_rxResult.NumEntries() > 0;
}
