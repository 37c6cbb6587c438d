// ApplyUpdate: one change record of an object, the shared base's part
// followed by the client sections in their fixed order.
#include "clnObjUpdate.h"

#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjDesc.h"
#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjServices.h"
#include "veskLogic/veskAnimCtrl.h"
#include "yem/yArc.h"
#include "zem/zemAnimCtrlNet.h"
#include "zem/zemAttribs.h"
#include "zem/zemCmdFields.h"
#include "zem/zemLog.h"
#include "zem/zemMsgKindStats.h"
#include "zem/zemObjUpdateStats.h"
#include "zem/zemVisPath.h"
#include "zem/zemMsgRecords.h"

namespace cln {

IObjServices& ObjUpdateServices()
{
    // Objects outside a manager (tools, tests) see every neighbour absent.
    static IObjServices ms_xNone;
    CObjMgr* pxMgr = CObjMgr::Get();
    return pxMgr != nullptr ? pxMgr->GetServices() : ms_xNone;
}

}  // namespace cln

namespace {

// Sections that exist only on the way to the client.
constexpr uint32_t kdwObjUpdReadOnly = ZEM::UF_Anim | ZEM::UF_Inventory | ZEM::UF_VisPath | ZEM::UF_SCEvents;
// Row for the size of a whole record, fed by both ApplyUpdate and ApplyBaseUpdate.
constexpr int32_t kiObjUpdStatTotalRow = 1;

// Ties a mask bit to the method that carries its section. The method returns false when the
// section is damaged, which ends the record; the row number and name serve only statistics and the
// log.
struct TObjUpdSection
{
    uint32_t m_dwBit;
    int32_t m_iStatRow;
    const char* m_pkName;
    bool (CObj::*m_pfnApply)(YArc&, cln::TObjUpdateNotes&);
};

// The attached-graphics table travels as a link list: the graphic id as
// target, the link point index as kind, the animation index as value.
cln::TObjAttachedGfx ObjUpdAttachedOf(const ZEM::CObjLink& p_krLink, const cln::IObjDesc* p_pkDesc)
{
    cln::TObjAttachedGfx xGfx;
    xGfx.m_iGfxID = static_cast<int32_t>(p_krLink.m_dwTarget);
    xGfx.m_iLinkIndex = p_krLink.m_iKind;
    xGfx.m_iAnimIndex = p_krLink.m_iValue;
    // Point 255 is the origin: no link id.
    if (p_pkDesc != nullptr && xGfx.m_iLinkIndex != cln::TObjAttachedGfx::kiAtOrigin && xGfx.m_iLinkIndex >= 0 &&
        xGfx.m_iLinkIndex < p_pkDesc->NumLinkPoints()) {
        xGfx.m_dwLinkId = p_pkDesc->GetLinkPointId(xGfx.m_iLinkIndex);
    }
    return xGfx;
}

}  // namespace

// Works in both directions. The mask goes in as what the caller wants written, or is filled from
// the archive when reading, and comes back holding only the parts that went through. A false
// result with a mask that is not zero therefore means that the record was applied in part.
bool CObj::ApplyUpdate(YArc& p_rxArc, uint32_t& p_rdwMask, double p_fTimeBase)
{
    // The order of the rows is the order of the sections in the record. Nothing in the stream
    // marks where a section begins, so moving a row makes both sides misread each other. The
    // statistics rows follow no such order.
    static constexpr TObjUpdSection kaxSections[] = {
        {ZEM::UF_Gfx, 14, "Gfx", &CObj::UpdGfx},
        {ZEM::UF_Anim, 4, "Anim", &CObj::UpdAnim},
        {ZEM::UF_LinkInfo, 16, "LinkInfo", &CObj::UpdLinkInfo},
        {ZEM::UF_Inventory, 22, "Inventory", &CObj::UpdInventory},
        {ZEM::UF_Attribs, 5, "Attribs", &CObj::UpdAttribs},
        {ZEM::UF_VisPath, 3, "VisPath", &CObj::UpdPath},
        {ZEM::UF_Techtree, 18, "Techtree", &CObj::UpdTechTree},
        {ZEM::UF_ObjLink, 21, "ObjLink", &CObj::UpdObjLink},
        {ZEM::UF_Group, 7, "Group", &CObj::UpdGroup},
        {ZEM::UF_LookAt, 20, "LookAt", &CObj::UpdLookAt},
        {ZEM::UF_SCEvents, 9, "SCEvents", &CObj::UpdEvents},
    };
    const bool bReading = p_rxArc.Reading();
    const int32_t iStart = p_rxArc.GetByteCount();
    // This matters for writing, where UpdAttribs uses the attribute set without a null check. When
    // reading, the mask from the archive replaces this one, and UpdAttribs creates a missing set
    // itself.
    if (GetAttribs() == nullptr) {
        p_rdwMask &= ~(ZEM::UF_Attribs | ZEM::UF_Inventory);
    }
    if (p_rxArc.Writing()) {
        p_rdwMask &= ~kdwObjUpdReadOnly;
    }
    ::DoYArc(p_rxArc, p_rdwMask);
    // Taken before the base part is read, since that may change the flags; ReactToUpdate gets the
    // old value to compare with.
    const uint32_t dwOldFlags = m_dwFlags;
    // The base reads nothing for a mask without its bits.
    if (!p_rxArc.IsOpen() || ((p_rdwMask & ZEM::UF_ObjBaseDelta) != 0 && !DoYArcDelta(p_rxArc, p_rdwMask))) {
        // If the mask or the base part fails, no section is tried and ReactToUpdate does not run.
        p_rdwMask = 0;
        return false;
    }
    // A new position ends the old paths and animation state. This must come before the sections,
    // because the same record may bring a new path or animation that would otherwise be wiped.
    if (bReading && (p_rdwMask & ZEM::UF_PosRot) != 0) {
        ClearPaths();
        ClearAnimState();
    }
    cln::TObjUpdateNotes xNotes;
    xNotes.m_fTimeBase = p_fTimeBase;
    xNotes.m_dwMask = p_rdwMask;
    uint32_t dwApplied = p_rdwMask & ZEM::UF_ObjBaseDelta;
    bool bWhole = true;
    for (const TObjUpdSection& krSection : kaxSections) {
        if ((p_rdwMask & krSection.m_dwBit) == 0) {
            continue;
        }
        const int32_t iBefore = p_rxArc.GetByteCount();
        // Some methods return true without looking at the archive again, so it is checked here as
        // well.
        if (!(this->*krSection.m_pfnApply)(p_rxArc, xNotes) || !p_rxArc.IsOpen()) {
            ZEM::LogPrint(cln::kpkObjChannel, kiLogWarn,
                          "ApplyUpdate: damaged %s section of '%s', rest of the record dropped", krSection.m_pkName,
                          m_sName.c_str());
            // Without section lengths the start of the next section cannot be found, so the
            // remaining bytes are given up. Sections already applied stay, and the code after the
            // loop still reacts to them.
            p_rxArc.Drop();
            bWhole = false;
            break;
        }
        dwApplied |= krSection.m_dwBit;
        if (bReading) {
            const int32_t iBytes = p_rxArc.GetByteCount() - iBefore;
            ZEM::CObjInfoStat::Get().AddSize(krSection.m_dwBit, iBytes);
            ZEM::CMsgKindStats::Get().AddSample(krSection.m_iStatRow, iBytes);
        }
    }
    // The caller and ReactToUpdate see the applied bits, not the requested ones, so nothing reacts
    // to a section that was dropped.
    p_rdwMask = dwApplied;
    if (bReading) {
        ZEM::CMsgKindStats::Get().AddSample(kiObjUpdStatTotalRow, p_rxArc.GetByteCount() - iStart);
        ReactToUpdate(dwApplied, dwOldFlags, xNotes);
    }
    return bWhole;
}

// The reading half of ApplyUpdate for a plain byte buffer that holds the base part alone. It
// follows the same order: old flags, delta, clearing on a new position, then the reaction.
bool CObj::ApplyBaseUpdate(const uint8_t* p_pkFields, uint32_t p_iBytes, uint32_t& p_rdwMask, double p_fTimeBase)
{
    uint32_t iUsed = 0;
    const uint32_t dwOldFlags = m_dwFlags;
    // A section bit in the mask refuses the record before any byte is read, as this path has no
    // code for sections. An empty mask is valid and reads nothing.
    if ((p_rdwMask & ~ZEM::UF_ObjBaseDelta) != 0 ||
        ((p_rdwMask & ZEM::UF_ObjBaseDelta) != 0 && !ReadDelta(p_pkFields, p_iBytes, p_rdwMask, iUsed))) {
        p_rdwMask = 0;
        return false;
    }
    if ((p_rdwMask & ZEM::UF_PosRot) != 0) {
        ClearPaths();
        ClearAnimState();
    }
    cln::TObjUpdateNotes xNotes;
    xNotes.m_fTimeBase = p_fTimeBase;
    xNotes.m_dwMask = p_rdwMask;
    // The mask's own four bytes are counted too, so 12 bytes of fields are booked as 16, in line
    // with ApplyUpdate, which counts the mask it reads.
    ZEM::CMsgKindStats::Get().AddSample(kiObjUpdStatTotalRow, static_cast<int32_t>(sizeof p_rdwMask + iUsed));
    ReactToUpdate(p_rdwMask, dwOldFlags, xNotes);
    return true;
}

bool CObj::UpdGfx(YArc& p_rxArc, cln::TObjUpdateNotes& p_rxNotes)
{
    (void)p_rxNotes;
    // The stored pair goes out, so an editor's record reads back unchanged.
    int32_t iSet = m_iGfxSet;
    int32_t iEntry = m_iGfxEntry;
    ::DoYArc(p_rxArc, iSet);
    ::DoYArc(p_rxArc, iEntry);
    if (!p_rxArc.IsOpen()) {
        return false;
    }
    // The pair was read into locals, so a record that breaks off leaves the graphic alone. The
    // animation state and graphic parts belong to the previous graphic and go once the new pair is
    // set.
    if (p_rxArc.Reading()) {
        SetGraphicSetEntry(iSet, iEntry);
        ClearAnimState();
        ReleaseGfxParts();
    }
    return true;
}

// Runs only for reading within ApplyUpdate, which takes the bit out of the mask when writing. The
// control is read into a local one, so a damaged section does not touch the running animation.
bool CObj::UpdAnim(YArc& p_rxArc, cln::TObjUpdateNotes& p_rxNotes)
{
    Vesk::CAnimCtrl xCtrl;
    if (!ZEM::DoAnimCtrlNetwork(p_rxArc, xCtrl, p_rxNotes.m_fTimeBase) || !p_rxArc.IsOpen()) {
        return false;
    }
    ApplyServerAnim(xCtrl);
    return true;
}

bool CObj::UpdLinkInfo(YArc& p_rxArc, cln::TObjUpdateNotes& p_rxNotes)
{
    (void)p_rxNotes;
    ZEM::CObjLinkList xList;
    // Without a table an empty list is still written, because the section's bit is already in the
    // mask and the reader expects its bytes.
    if (p_rxArc.Writing() && m_pxAttached != nullptr) {
        for (const cln::TObjAttachedGfx& krGfx : *m_pxAttached) {
            xList.Add(ZEM::CObjLink{static_cast<uint32_t>(krGfx.m_iGfxID), krGfx.m_iLinkIndex, krGfx.m_iAnimIndex});
        }
    }
    // The list reader refuses more than 16 entries whole.
    xList.DoYArc(p_rxArc);
    if (!p_rxArc.IsOpen()) {
        return false;
    }
    if (p_rxArc.Reading()) {
        const cln::IObjDesc* pkDesc = GetObjDesc();
        // The received table replaces the old one whole, so an empty list takes all attached
        // graphics away.
        std::vector<cln::TObjAttachedGfx> vxTable;
        for (int32_t i = 0; i < xList.NumLinks(); ++i) {
            vxTable.push_back(ObjUpdAttachedOf(xList.GetLink(i), pkDesc));
        }
        SetLinkDescs(vxTable);
    }
    return true;
}

bool CObj::UpdInventory(YArc& p_rxArc, cln::TObjUpdateNotes& p_rxNotes)
{
    // The inventory is made when its first section arrives, and later ones go into the same
    // object.
    if (m_pxInventory == nullptr) {
        m_pxInventory = std::make_unique<CClientInventory>();
    }
    if (!m_pxInventory->DoYArc(p_rxArc)) {
        return false;
    }
    p_rxNotes.m_dwChanges |= cln::TObjUpdateNotes::kdwInventory;
    return true;
}

bool CObj::UpdAttribs(YArc& p_rxArc, cln::TObjUpdateNotes& p_rxNotes)
{
    int32_t iBytes = 0;
    if (p_rxArc.Writing()) {
        // When writing, all attribute groups are sent, whatever has changed.
        m_pxAttribs->DoYArcDelta(~0u, p_rxArc, true, iBytes);
        return p_rxArc.IsOpen();
    }
    // The section can arrive before the object has a set, so one is made here. If that fails, the
    // section counts as damaged, since its bytes cannot be skipped.
    if (m_pxAttribs == nullptr) {
        InitAttribs();
    }
    if (m_pxAttribs == nullptr) {
        return false;
    }
    // The delta reader writes straight into the set: a copy puts back
    // what a damaged section changed.
    ZEM::CAttribs xBefore;
    m_pxAttribs->CopyTo(xBefore);
    const uint32_t dwGroups = m_pxAttribs->DoYArcDelta(~0u, p_rxArc, false, iBytes);
    if (!p_rxArc.IsOpen()) {
        xBefore.CopyTo(*m_pxAttribs);
        return false;
    }
    p_rxNotes.m_dwAttribGroups |= dwGroups;
    p_rxNotes.m_dwChanges |= cln::TObjUpdateNotes::kdwAttribs;
    // The reaction to attributes runs right here, before the later sections of the record are
    // read. The notes must be filled first because they are its only argument.
    ReactToAttribs(p_rxNotes);
    return true;
}

bool CObj::UpdPath(YArc& p_rxArc, cln::TObjUpdateNotes& p_rxNotes)
{
    if (p_rxArc.Reading()) {
        return ReceivePath(p_rxArc, p_rxNotes.m_fTimeBase);
    }
    // In the writing direction an empty path goes out; the object's own path is not sent.
    ZEM::CVisualisationPath xPath;
    xPath.DoYArcNetwork(p_rxArc, nullptr, p_rxNotes.m_fTimeBase);
    return p_rxArc.IsOpen();
}

bool CObj::UpdTechTree(YArc& p_rxArc, cln::TObjUpdateNotes& p_rxNotes)
{
    Vesk::CTechTreeDef* pxDef = InitTechTreeDef();
    if (p_rxArc.Writing()) {
        pxDef->DoYArc(p_rxArc);
        return p_rxArc.IsOpen();
    }
    Vesk::CTechTreeDef xNew(*pxDef);
    // With the lists emptied before the read, the copy afterwards holds only the changes this
    // record brought. Left in place, old changes would be reported again through the notes.
    xNew.ClearChangeLists();
    xNew.DoYArc(p_rxArc);
    if (!p_rxArc.IsOpen()) {
        return false;
    }
    *pxDef = xNew;
    // The notes keep a copy for ReactToUpdate, which runs after all sections.
    p_rxNotes.m_xFilterChanges = xNew;
    p_rxNotes.m_bFilterChanges = true;
    p_rxNotes.m_dwChanges |= cln::TObjUpdateNotes::kdwTechTree;
    // Whatever was worked out from the former definition no longer holds, so its valid bit is
    // cleared.
    m_dwState &= ~kdwStateTechTreeValid;
    return true;
}

bool CObj::UpdObjLink(YArc& p_rxArc, cln::TObjUpdateNotes& p_rxNotes)
{
    (void)p_rxNotes;
    CObjMgr* pxMgr = CObjMgr::Get();
    if (p_rxArc.Writing()) {
        // The server knows the parent by its own handle.
        std::unique_ptr<cln::CObjLinkRecord> pxOut;
        if (m_pxLink != nullptr) {
            // The parent handle is swapped in a copy, so the object's own link keeps the client
            // handle. A parent that cannot be found goes out as -1.
            pxOut = std::make_unique<cln::CObjLinkRecord>(*m_pxLink);
            const CObj* pkParent = CClntHndl(m_pxLink->m_iParent).GetObj();
            pxOut->m_iParent = pkParent != nullptr ? pkParent->GetSrvHandle() : -1;
        }
        return cln::CObjLinkRecord::DoYArc(p_rxArc, pxOut);
    }
    std::unique_ptr<cln::CObjLinkRecord> pxIn;
    if (!cln::CObjLinkRecord::DoYArc(p_rxArc, pxIn)) {
        return false;
    }
    // Comes after the read has succeeded, so a damaged section keeps the old link. It also runs
    // when no record was sent, which is how a link is taken away.
    Unlink();
    // The incoming parent is a server handle. If no object here matches it, this object stays
    // unlinked, yet the method returns true, because the bytes were sound and later sections can
    // still be read.
    CObj* pxParent = pxIn != nullptr && pxMgr != nullptr ? pxMgr->GetMirrorObjFromSrvHandle(pxIn->m_iParent) : nullptr;
    if (pxParent != nullptr && IsLinkAncestorOf(*pxParent)) {
        // Its children would walk round for ever.
        ZEM::LogPrint(cln::kpkObjChannel, kiLogWarn, "ApplyUpdate: '%s' would become its own parent, link dropped",
                      m_sName.c_str());
        pxParent = nullptr;
    }
    if (pxParent != nullptr) {
        // The link stores the client handle, so it has to be converted before the record is moved
        // into place. The parent's child list and link table then follow, to keep both ends in
        // step.
        pxIn->m_iParent = pxParent->GetHandle().AsInt();
        m_pxLink = std::move(pxIn);
        pxParent->m_vxChildren.push_back(m_xHandle);
        pxParent->RebuildLinkTable();
    }
    UpdateRideSim();
    return true;
}

bool CObj::UpdGroup(YArc& p_rxArc, cln::TObjUpdateNotes& p_rxNotes)
{
    (void)p_rxNotes;
    // The locals start from the current values, so a part whose flag bit is missing keeps what the
    // object had. Bit 1 announces the parent and bit 2 the children.
    uint8_t byFlags = m_byGroupFlags;
    CGuid xParent = m_xGroupedParent;
    TGroupedChild axSlots[kiGroupSlots];
    std::copy(std::begin(m_axGroupedChildren), std::end(m_axGroupedChildren), axSlots);
    ::DoYArc(p_rxArc, byFlags);
    if ((byFlags & 1) != 0) {
        ZEM::DoCmdGuid(p_rxArc, xParent);
    }
    if ((byFlags & 2) != 0) {
        // All slots travel, used or not, as no count is sent; a change to kiGroupSlots therefore
        // changes the record's layout.
        for (TGroupedChild& rxSlot : axSlots) {
            ZEM::DoCmdGuid(p_rxArc, rxSlot.m_xGuid);
            ::DoYArc(p_rxArc, rxSlot.m_byAux);
        }
    }
    if (!p_rxArc.IsOpen()) {
        return false;
    }
    if (p_rxArc.Reading()) {
        m_byGroupFlags = byFlags;
        m_xGroupedParent = xParent;
        std::copy(std::begin(axSlots), std::end(axSlots), m_axGroupedChildren);
    }
    return true;
}

bool CObj::UpdLookAt(YArc& p_rxArc, cln::TObjUpdateNotes& p_rxNotes)
{
    (void)p_rxNotes;
    Vec3 vAt = m_vLookAtPos;
    ZEM::DoCmdVec3(p_rxArc, vAt);
    if (!p_rxArc.IsOpen()) {
        return false;
    }
    if (p_rxArc.Reading()) {
        SetLookAtPos(vAt.x, vAt.y, vAt.z);
        // The exact origin stands for no target, so the extra rotation goes back to identity and
        // the object stops turning towards the old point.
        if (vAt.x == 0.0f && vAt.y == 0.0f && vAt.z == 0.0f) {
            SetAdditionalRot(Quat(0.0f, 0.0f, 0.0f, 1.0f));
        }
    }
    return true;
}

bool CObj::UpdEvents(YArc& p_rxArc, cln::TObjUpdateNotes& p_rxNotes)
{
    TSCEventList xEvents;
    if (!DoYArcEvents(p_rxArc, xEvents, p_rxNotes.m_fTimeBase)) {
        return false;
    }
    // The events are handled only after the full list has been read, so a damaged section triggers
    // none of them. As the last row of the table, they find the record's other sections already
    // applied.
    HandleServerEvents(xEvents);
    return true;
}
