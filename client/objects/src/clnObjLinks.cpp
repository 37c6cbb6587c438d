/*
 * Hangs child objects and graphics on an object's link points and gives each link point in use a
 * small slot number. A child owns a link record with its parent's handle and link index, while the
 * parent lists the child's handle in m_vxChildren; LinkTo() and Unlink() change both sides.
 * Attached graphics are plain entries in m_pxAttached, held to 16 by LinkGfx() and SetLinkDescs().
 * LinkTo() and LinkGfx() end a successful change with RebuildLinkTable(), which assigns the slots
 * from both lists anew.
 */
#include "clnObjects/clnObjLinks.h"

#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjDesc.h"
#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjServices.h"
#include "zem/zemLog.h"

#include <algorithm>

namespace cln {

// Leaves m_vxAnims alone on purpose: ObjLinksRebuildAnims() runs after it and looks up the old
// states there.
void CObjLinkTable::Clear()
{
    std::fill(std::begin(m_abyMap), std::end(m_abyMap), kbyNoSlot);
    m_viPoseSlots.clear();
    m_viSlotSprings.clear();
}

// Slots are given out in order of first use, and m_viPoseSlots maps them back. After Clear(), link
// index 7 gets slot 0, index 3 gets slot 1, and 7 again still gets 0. The index is not checked
// here; RebuildLinkTable() passes only 0..kiLinkPoints - 1.
uint8_t CObjLinkTable::SlotFor(int32_t p_iLinkIndex)
{
    uint8_t& rbySlot = m_abyMap[p_iLinkIndex];
    if (rbySlot == kbyNoSlot) {
        rbySlot = static_cast<uint8_t>(m_viPoseSlots.size());
        m_viPoseSlots.push_back(p_iLinkIndex);
    }
    return rbySlot;
}

// Reads the id from its low byte up. Zero bytes become spaces, so an id of 0 gives four spaces
// rather than an empty text.
void ObjLinkIdText(uint32_t p_dwId, char (&po_racText)[5])
{
    for (int32_t i = 0; i < 4; ++i) {
        const char cChar = static_cast<char>((p_dwId >> (8 * i)) & 0xFF);
        po_racText[i] = cChar == 0 ? ' ' : cChar;
    }
    po_racText[4] = 0;
}

}  // namespace cln

namespace {

constexpr int32_t kiObjLinksMostAttached = 16;

// Null when there is no object manager, so callers must check the result.
const cln::IObjDescSource* ObjLinksDescs()
{
    CObjMgr* pxMgr = CObjMgr::Get();
    return pxMgr != nullptr ? pxMgr->GetServices().GetObjDescs() : nullptr;
}

// The animation states of the attached graphics that play one; a state
// that the rebuild finds again keeps its start.
void ObjLinksRebuildAnims(const std::vector<cln::TObjAttachedGfx>& p_krvxAttached, cln::CObjLinkTable& p_rxTable)
{
    const cln::IObjDescSource* pkDescs = ObjLinksDescs();
    std::vector<cln::TObjLinkAnimState> vxAnims;
    for (const cln::TObjAttachedGfx& krGfx : p_krvxAttached) {
        // LinkGfx() stores -1 here, so graphics attached that way get no state.
        if (krGfx.m_iAnimIndex < 0) {
            continue;
        }
        auto xOld = std::find_if(
            p_rxTable.m_vxAnims.begin(), p_rxTable.m_vxAnims.end(), [&krGfx](const cln::TObjLinkAnimState& p_krState) {
                return p_krState.m_dwLinkId == krGfx.m_dwLinkId && p_krState.m_iGfxID == krGfx.m_iGfxID &&
                       p_krState.m_iAnimIndex == krGfx.m_iAnimIndex;
            });
        if (xOld != p_rxTable.m_vxAnims.end()) {
            vxAnims.push_back(*xOld);
            continue;
        }
        // A new state starts at -1.0. Its frame count stays 0 if the description is missing or has
        // no such animation.
        cln::TObjLinkAnimState xState{krGfx.m_dwLinkId, krGfx.m_iGfxID, krGfx.m_iAnimIndex, -1.0, 0};
        const cln::IObjDesc* pkDesc = pkDescs != nullptr ? pkDescs->GetDesc(krGfx.m_iGfxID) : nullptr;
        if (pkDesc != nullptr && krGfx.m_iAnimIndex < pkDesc->NumAnims()) {
            xState.m_iFrames = pkDesc->GetAnimFrames(krGfx.m_iAnimIndex);
        }
        vxAnims.push_back(xState);
    }
    // Replacing the whole list drops the states of graphics that are no longer attached.
    p_rxTable.m_vxAnims = std::move(vxAnims);
}

bool ObjLinksFail(const char* p_pkWhy)
{
    ZEM::LogPrint(cln::kpkObjChannel, kiLogWarn, "LinkGfx() failed (%s)", p_pkWhy);
    return false;
}

}  // namespace

// The walk starts at p_krParent itself, so an object counts as its own ancestor and LinkTo()
// refuses to link it to itself. It ends where there is no link record or the parent's handle no
// longer resolves.
bool CObj::IsLinkAncestorOf(const CObj& p_krParent) const
{
    // A bounded walk up: a loop already present ends it too.
    const CObj* pkAt = &p_krParent;
    for (int32_t iStep = 0; pkAt != nullptr && iStep < 65536; ++iStep) {
        if (pkAt == this) {
            return true;
        }
        pkAt = pkAt->m_pxLink != nullptr ? CClntHndl(pkAt->m_pxLink->m_iParent).GetObj() : nullptr;
    }
    return false;
}

bool CObj::LinkTo(int32_t p_iLinkIndex, CObj& p_rxChild)
{
    // Checked before Unlink(), so a refused child keeps its present link.
    if (p_rxChild.IsLinkAncestorOf(*this)) {
        ZEM::LogPrint(cln::kpkObjChannel, kiLogWarn, "LinkTo(): '%s' would become its own parent, not linked",
                      p_rxChild.m_sName.c_str());
        return false;
    }
    // Takes the child out of its old parent's list first; linking it again to the same parent thus
    // leaves no second entry.
    p_rxChild.Unlink();
    p_rxChild.m_pxLink = std::make_unique<cln::CObjLinkRecord>();
    p_rxChild.m_pxLink->m_iParent = m_xHandle.AsInt();
    p_rxChild.m_pxLink->m_iLinkIndex = p_iLinkIndex;
    // Both the record and this entry must exist before the rebuild, which reads the index from the
    // record and drops children that have none.
    m_vxChildren.push_back(p_rxChild.m_xHandle);
    RebuildLinkTable();
    return true;
}

void CObj::Unlink()
{
    if (m_pxLink == nullptr) {
        return;
    }
    if (CObj* pxParent = CClntHndl(m_pxLink->m_iParent).GetObj()) {
        std::vector<CClntHndl>& rvxChildren = pxParent->m_vxChildren;
        rvxChildren.erase(std::remove(rvxChildren.begin(), rvxChildren.end(), m_xHandle), rvxChildren.end());
    }
    m_pxLink.reset();
}

// Copies the offset, value and flags only. Parent and link index stay, since changing them here
// would bypass the parent's child list.
void CObj::SetLinkValues(const cln::CObjLinkRecord& p_krValues)
{
    if (m_pxLink != nullptr) {
        m_pxLink->m_vOffset = p_krValues.m_vOffset;
        m_pxLink->m_fValue = p_krValues.m_fValue;
        m_pxLink->m_byFlags = p_krValues.m_byFlags;
    }
}

void CObj::RemoveLinkAt(int32_t p_iLinkIndex)
{
    for (const CClntHndl xChild : m_vxChildren) {
        CObj* pxChild = xChild.GetObj();
        if (pxChild != nullptr && pxChild->m_pxLink != nullptr && pxChild->m_pxLink->m_iLinkIndex == p_iLinkIndex) {
            // Unlink() erases from the very list being walked, so the loop must stop at once; at
            // most one child is removed per call.
            pxChild->Unlink();
            break;
        }
    }
    if (m_pxAttached != nullptr) {
        auto xAt = std::find_if(
            m_pxAttached->begin(), m_pxAttached->end(),
            [p_iLinkIndex](const cln::TObjAttachedGfx& p_krGfx) { return p_krGfx.m_iLinkIndex == p_iLinkIndex; });
        if (xAt != m_pxAttached->end()) {
            m_pxAttached->erase(xAt);
        }
    }
}

// Covers the description's link points only, so a child linked at -1 stays, and without a
// description nothing is removed.
void CObj::RemoveAllLinks()
{
    const cln::IObjDesc* pkDesc = GetObjDesc();
    const int32_t iPoints = pkDesc != nullptr ? pkDesc->NumLinkPoints() : 0;
    for (int32_t i = 0; i < iPoints; ++i) {
        RemoveLinkAt(i);
    }
}

bool CObj::LinkGfx(int32_t p_iLinkIndex, const YStr& p_krEntryName)
{
    const cln::IObjDescSource* pkDescs = ObjLinksDescs();
    const ZEM::CGfxSetEntry* pkEntry = pkDescs != nullptr ? pkDescs->FindEntry(p_krEntryName) : nullptr;
    if (pkEntry == nullptr) {
        ZEM::LogPrint(cln::kpkObjChannel, kiLogWarn, "LinkGfx() failed (graphicset entry '%s' not found)",
                      p_krEntryName.c_str());
        return false;
    }
    const cln::IObjDesc* pkDesc = GetObjDesc();
    // An index outside the link points is refused like a missing description.
    if (pkDesc == nullptr || p_iLinkIndex < 0 || p_iLinkIndex >= pkDesc->NumLinkPoints()) {
        return ObjLinksFail("1");
    }
    if (m_pxAttached == nullptr) {
        m_pxAttached = std::make_unique<std::vector<cln::TObjAttachedGfx>>();
    }
    const cln::TObjAttachedGfx xNew{pkDesc->GetLinkPointId(p_iLinkIndex), pkDescs->GetEntryGfxID(*pkEntry),
                                    p_iLinkIndex, -1};
    // Matched by link id, not by index: a graphic with the same id is replaced in place, which
    // works even when all 16 places are taken.
    auto xAt = std::find_if(m_pxAttached->begin(), m_pxAttached->end(), [&xNew](const cln::TObjAttachedGfx& p_krOld) {
        return p_krOld.m_dwLinkId == xNew.m_dwLinkId;
    });
    if (xAt != m_pxAttached->end()) {
        *xAt = xNew;
    } else if (m_pxAttached->size() < kiObjLinksMostAttached) {
        m_pxAttached->push_back(xNew);
    } else {
        return ObjLinksFail("2");
    }
    RebuildLinkTable();
    return true;
}

bool CObj::SetLinkDescs(const std::vector<cln::TObjAttachedGfx>& p_krvxTable)
{
    if (p_krvxTable.size() > kiObjLinksMostAttached) {
        ZEM::LogPrint(cln::kpkObjChannel, kiLogWarn, "SetLinkDescs(): %u attached graphics for '%s', table kept",
                      static_cast<uint32_t>(p_krvxTable.size()), m_sName.c_str());
        return false;
    }
    // With an empty table and no children, the link table goes too. If children remain, they still
    // need slots, so the code goes on with an empty list and builds a fresh table.
    if (p_krvxTable.empty()) {
        ReleaseAttachedGraphics();
        m_pxLinkTable.reset();
        if (m_vxChildren.empty()) {
            return true;
        }
    }
    m_pxAttached = std::make_unique<std::vector<cln::TObjAttachedGfx>>(p_krvxTable);
    RebuildLinkTable();
    return true;
}

void CObj::ReleaseAttachedGraphics()
{
    m_pxAttached.reset();
}

void CObj::RebuildLinkTable()
{
    if (m_pxLinkTable == nullptr) {
        m_pxLinkTable = std::make_unique<cln::CObjLinkTable>();
    }
    m_pxLinkTable->Clear();
    constexpr int32_t kiPoints = cln::CObjLinkTable::kiLinkPoints;
    char acId[5] = {};
    if (m_pxAttached != nullptr) {
        // Must come after Clear() and before the old table's states are lost; it only carries over
        // what is still attached.
        ObjLinksRebuildAnims(*m_pxAttached, *m_pxLinkTable);
        // Attached graphics come before the children and so take the lower slots. Those at the
        // origin use no link point and get neither a slot nor a warning.
        for (const cln::TObjAttachedGfx& krGfx : *m_pxAttached) {
            if (krGfx.m_iLinkIndex == cln::TObjAttachedGfx::kiAtOrigin) {
                continue;
            }
            if (krGfx.m_iLinkIndex >= 0 && krGfx.m_iLinkIndex < kiPoints) {
                m_pxLinkTable->SlotFor(krGfx.m_iLinkIndex);
            } else {
                cln::ObjLinkIdText(krGfx.m_dwLinkId, acId);
                ZEM::LogPrint(cln::kpkObjChannel, kiLogWarn, "Link Idx (%i>=%i) exceeded: '%s' link FCC: '%s' \n",
                              krGfx.m_iLinkIndex, kiPoints, m_sName.c_str(), acId);
            }
        }
    }
    const cln::IObjDesc* pkDesc = GetObjDesc();
    for (size_t i = 0; i < m_vxChildren.size();) {
        CObj* pxChild = m_vxChildren[i].GetObj();
        if (pxChild == nullptr || pxChild->m_pxLink == nullptr) {
            if (pxChild != nullptr) {
                ZEM::LogPrint(cln::kpkObjChannel, kiLogWarn, "Invalid Link desc! in: '%s'\n", pxChild->m_sName.c_str());
            }
            // Moves the last child into the gap, so i must not advance: the moved child is still
            // to be checked. The order of the children can change by this.
            m_vxChildren[i] = m_vxChildren.back();
            m_vxChildren.pop_back();
            continue;
        }
        const int32_t iIndex = pxChild->m_pxLink->m_iLinkIndex;
        // An index of -1 is accepted without a slot or a warning; other indices outside the table
        // are only logged, and the child stays linked.
        if (iIndex >= 0 && iIndex < kiPoints) {
            m_pxLinkTable->SlotFor(iIndex);
        } else if (iIndex != -1) {
            const bool bKnown = pkDesc != nullptr && iIndex >= 0 && iIndex < pkDesc->NumLinkPoints();
            cln::ObjLinkIdText(bKnown ? pkDesc->GetLinkPointId(iIndex) : 0, acId);
            ZEM::LogPrint(cln::kpkObjChannel, kiLogWarn,
                          "Link Idx (%i>=%i) exceeded: '%s' linked child: '%s' link FCC: '%s'\n", iIndex, kiPoints,
                          m_sName.c_str(), pxChild->m_sName.c_str(), acId);
        }
        ++i;
    }
}
