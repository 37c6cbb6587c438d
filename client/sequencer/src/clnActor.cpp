/*
 * Puts a client object under a sequence's control and gives it back afterwards. Construction reads
 * the object's identity, saves its state, marks it as held and unlinks it; destruction detaches
 * the items and writes the saved state back. In between, the actor owns its items sorted by start
 * time, and changes to them re-sort the list where needed, rebuild the start state or mark the
 * overlap list for a later rebuild. Object access goes through the interface that
 * cln::SeqActorObj() returns, and the handle is checked for existence because the object can
 * vanish before its actor.
 */
#include "clnSeq/clnActor.h"

#include "clnSeq/clnActorFace.h"
#include "clnObjects/clnObj.h"
#include "clnSeq/clnItemFlags.h"
#include "clnSeq/clnItemLink.h"
#include "clnSeq/clnSeqEditorLinks.h"
#include "clnSeq/clnSeqElement.h"
#include "clnSeq/clnSeqKinds.h"
#include "clnSeq/clnSequence.h"
#include "zem/zemAttribs.h"

#include <algorithm>

// InitHeader has to run before TakeOver: SaveObjState branches on m_dwObjType, and for a missing
// object TakeOver replaces the name InitHeader stored.
CActor::CActor(CSequence& p_rxSequence, CClntHndl p_xObj, bool p_bOwnsObj)
    : m_xObj(p_xObj),
      m_pxSequence(&p_rxSequence),
      m_bOwnsObj(p_bOwnsObj),
      m_pxFlags(std::make_unique<CItemFlags>()),
      m_pxLink(std::make_unique<CItemLink>()),
      m_pxFace(std::make_unique<CActorFace>(*this))
{
    InitHeader(p_xObj);
    TakeOver();
}

// The restore comes last, after the items have let go, so the saved state overrides whatever
// detaching them did to the object. After ReleaseObj the handle is empty, and only the detaching
// is left to do.
CActor::~CActor()
{
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    DeleteCreated();
    const bool bValid = IsValid();
    if (bValid) {
        rxObjs.SetSequenced(m_xObj, false);
    }
    ClearItems();
    if (m_bOwnsObj && bValid) {
        rxObjs.DeleteObj(m_xObj);
    }
    // These two are members of their own, not entries of m_vpxItems, so ClearItems does not reach
    // them.
    m_pxFlags->SetActor(nullptr, true);
    m_pxLink->SetActor(nullptr, true);
    if (bValid) {
        // RestoreObject looks the object up again and returns if the deletion above has already
        // removed it.
        RestoreObject(true);
    }
}

void CActor::TakeOver()
{
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    // With no object nothing is saved, and the flag and link items stay unattached.
    if (!IsValid()) {
        m_sName = "invalid actor";
        return;
    }
    rxObjs.SetSequenced(m_xObj, true);
    if (rxObjs.GetAttribs(m_xObj) == nullptr) {
        rxObjs.InitAttribs(m_xObj);
    }
    // The state must be saved before the next steps change it: otherwise the held flag and the
    // missing parent link would be restored as if they were the object's own.
    SaveObjState();
    rxObjs.SetFlags(m_xObj, rxObjs.GetFlags(m_xObj) | kdwHeldFlag);
    // The link entries are collected here, while the object is still linked; Unlink follows.
    FillPlacement();
    rxObjs.Unlink(m_xObj);
    m_xQuery = SeqActorQuery();
    m_xQuery.m_sClass = rxObjs.GetClassName(m_xObj);
    m_xQuery.m_iOwner = rxObjs.GetPlace(m_xObj).m_iOwner;
    m_pxFlags->SetActor(this, true);
    m_pxLink->SetActor(this, true);
    m_pxLink->SetHideUnlinked(true);
    m_pxFace->ReadSetup(m_pxSequence->GetSettings());
    m_bAnimsEnabled = true;
    RebuildAtStart();
    m_iCurrentFrame = -1;
    m_bOverlapsDirty = false;
    BuildLinkNames();
}

void CActor::SaveObjState()
{
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    m_xSaved.m_xPlace = rxObjs.GetPlace(m_xObj);
    const ZEM::CAttribs* pkAttribs = rxObjs.GetAttribs(m_xObj);
    m_xSaved.m_pxAttribs = pkAttribs != nullptr ? std::make_unique<ZEM::CAttribs>(*pkAttribs) : nullptr;
    m_xSaved.m_byVisible = rxObjs.GetVisible(m_xObj);
    m_xSaved.m_dwFlags = rxObjs.GetFlags(m_xObj);
    m_xSaved.m_dwFlags2 = rxObjs.GetFlags2(m_xObj);
    // The original graphics instance is set aside for the full restore, and the object gets a new
    // one to be changed during the sequence.
    m_xSaved.m_pxGfx = rxObjs.TakeGfxInstance(m_xObj);
    rxObjs.CreateGfxInstance(m_xObj);
    m_xSaved.m_vxChildren.clear();
    for (const cln::SeqObjChild& krChild : rxObjs.GetChildren(m_xObj)) {
        // Children are kept by GUID and looked up again on restore, so one deleted meanwhile is
        // skipped.
        m_xSaved.m_vxChildren.push_back({rxObjs.GetGuid(krChild.m_xHandle), krChild.m_iLinkIndex});
    }
    m_xSaved.m_vxAttachments = rxObjs.GetAttachments(m_xObj);
    cln::CObjLinkRecord xLink;
    m_xSaved.m_oxLink.reset();
    if (rxObjs.GetLinkRecord(m_xObj, xLink)) {
        m_xSaved.m_oxLink = xLink;
    }
    // Read before the alias below replaces the entry, so a full restore can return to it.
    rxObjs.GetGfxEntry(m_xObj, m_xSaved.m_iGfxSet, m_xSaved.m_iGfxEntry);
    if (m_dwObjType != kdwCharacterType) {
        return;
    }
    int32_t iSet = -1;
    int32_t iEntry = -1;
    // A character switches to its class's alias graphics only if the alias is set and has an
    // entry; the instance is then made again from the new entry.
    const YStr sAlias = rxObjs.GetClassGfxAlias(m_xObj);
    if (!sAlias.IsEmpty() && rxObjs.FindGfxEntry(sAlias, iSet, iEntry)) {
        rxObjs.SetGfxEntry(m_xObj, iSet, iEntry);
        rxObjs.CreateGfxInstance(m_xObj);
    }
}

// Records the start state the sequence works with, apart from m_xSaved: Translate moves this
// position, while the restore still uses the saved place.
void CActor::FillPlacement()
{
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    const cln::SeqObjPlace xPlace = rxObjs.GetPlace(m_xObj);
    m_xPlacement.m_vPos = xPlace.m_vPos;
    m_xPlacement.m_xRot = xPlace.m_xRot;
    m_xPlacement.m_dwVisible = rxObjs.GetVisible(m_xObj);
    m_xPlacement.m_dwFlags = rxObjs.GetFlags(m_xObj);
    m_xPlacement.m_dwFlags2 = rxObjs.GetFlags2(m_xObj);
    m_xPlacement.m_fScale = xPlace.m_fScale;
    m_xPlacement.m_iOwner = xPlace.m_iOwner;
    m_xPlacement.m_vxEntries.clear();
    cln::SeqCollectLinkEntries(m_xObj, m_xPlacement.m_vxEntries);
}

// Writes m_xSaved back. Only a full restore also returns a character's graphics entry and hands
// over the saved graphics instance; a partial one keeps that instance for later.
void CActor::RestoreObject(bool p_bFull)
{
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    if (!IsValid()) {
        return;
    }
    if (p_bFull && m_dwObjType == kdwCharacterType) {
        rxObjs.SetGfxEntry(m_xObj, m_xSaved.m_iGfxSet, m_xSaved.m_iGfxEntry);
        rxObjs.CreateGfxInstance(m_xObj);
    }
    rxObjs.SetPlace(m_xObj, m_xSaved.m_xPlace);
    if (rxObjs.GetAttribs(m_xObj) == nullptr) {
        rxObjs.InitAttribs(m_xObj);
    }
    ZEM::CAttribs* pxAttribs = rxObjs.GetAttribs(m_xObj);
    if (pxAttribs != nullptr && m_xSaved.m_pxAttribs != nullptr) {
        *pxAttribs = *m_xSaved.m_pxAttribs;
    }
    rxObjs.SetVisible(m_xObj, m_xSaved.m_byVisible);
    rxObjs.SetFlags(m_xObj, m_xSaved.m_dwFlags);
    rxObjs.ReleaseGfxParts(m_xObj);
    rxObjs.SetFlags2(m_xObj, m_xSaved.m_dwFlags2);
    rxObjs.CreateGfxInstance(m_xObj);
    for (const SeqSavedObjState::Child& krChild : m_xSaved.m_vxChildren) {
        const CClntHndl xChild = rxObjs.Find(krChild.m_xGuid);
        if (rxObjs.Exists(xChild)) {
            rxObjs.LinkTo(m_xObj, krChild.m_iLinkIndex, xChild);
        }
    }
    rxObjs.SetAttachments(m_xObj, m_xSaved.m_vxAttachments);
    if (m_xSaved.m_oxLink.has_value()) {
        const CClntHndl xParent(m_xSaved.m_oxLink->m_iParent);
        // The parent may be gone or refuse the link; the link values are set only once the link is
        // made.
        if (rxObjs.Exists(xParent) && rxObjs.LinkTo(xParent, m_xSaved.m_oxLink->m_iLinkIndex, m_xObj)) {
            rxObjs.SetLinkValues(m_xObj, *m_xSaved.m_oxLink);
        }
    }
    if (p_bFull) {
        // The saved instance is moved out, so it can be given back only once. It comes last
        // because the CreateGfxInstance calls above would otherwise follow it.
        rxObjs.PutGfxInstance(m_xObj, std::move(m_xSaved.m_pxGfx));
    }
}

// Copies the attributes instead of pointing at the object's, so the actor's set outlives the
// object; it is null if the object has none.
void CActor::InitHeader(CClntHndl p_xObj)
{
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    m_xObjGuid = rxObjs.GetGuid(p_xObj);
    m_sName = rxObjs.GetName(p_xObj);
    m_sClassName = rxObjs.GetClassName(p_xObj);
    m_dwObjType = rxObjs.GetType(p_xObj);
    const ZEM::CAttribs* pkAttribs = rxObjs.GetAttribs(p_xObj);
    m_pxAttribs = pkAttribs != nullptr ? std::make_unique<ZEM::CAttribs>(*pkAttribs) : nullptr;
}

// Forgets the object and the created objects without touching them, so the destructor neither
// restores nor deletes them.
void CActor::ReleaseObj()
{
    m_xObj = CClntHndl();
    m_vxCreated.clear();
}

CObj* CActor::GetObj() const
{
    return m_xObj.GetObj();
}

bool CActor::IsValid() const
{
    return cln::SeqActorObj().Exists(m_xObj);
}

uint32_t CActor::GetGODClass() const
{
    const uint32_t dwClass = IsValid() ? cln::SeqActorObj().GetGfxClass(m_xObj) : 0;
    return dwClass != 0 ? dwClass : kdwNoGODClass;
}

void CActor::SetEditorVisible(bool p_bOn)
{
    m_dwEditorFlags = p_bOn ? (m_dwEditorFlags | kdwEditorVisible) : (m_dwEditorFlags & ~kdwEditorVisible);
}

void CActor::DeleteCreated()
{
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    for (const CClntHndl xCreated : m_vxCreated) {
        rxObjs.DeleteObj(xCreated);
    }
    m_vxCreated.clear();
}

// The list is emptied before the items are detached, so an item that calls back finds no items
// here. The items are deleted when the local vector goes out of scope.
void CActor::ClearItems()
{
    std::vector<std::unique_ptr<CSeqItem>> vpxItems = std::move(m_vpxItems);
    m_vpxItems.clear();
    for (std::unique_ptr<CSeqItem>& rpxItem : vpxItems) {
        rpxItem->SetActor(nullptr, true);
    }
}

void CActor::AddItem(std::unique_ptr<CSeqItem> p_pxItem)
{
    if (p_pxItem == nullptr) {
        return;
    }
    // The reference stays valid after the move and the sort, since only the owning pointers change
    // places. The item is attached last, when it is already in its sorted position.
    CSeqItem& rxItem = *p_pxItem;
    m_vpxItems.push_back(std::move(p_pxItem));
    SortItems();
    m_bOverlapsDirty = true;
    rxItem.SetActor(this, true);
}

// Hands ownership to the caller, so dropping the result deletes the item. Null means this actor
// does not hold it.
std::unique_ptr<CSeqItem> CActor::RemoveItem(CSeqItem& p_rxItem)
{
    const int32_t iIndex = FindItem(p_rxItem);
    if (iIndex < 0) {
        return nullptr;
    }
    std::unique_ptr<CSeqItem> pxItem = std::move(m_vpxItems[static_cast<size_t>(iIndex)]);
    m_vpxItems.erase(m_vpxItems.begin() + iIndex);
    pxItem->SetActor(nullptr, true);
    RebuildAtStart();
    m_bOverlapsDirty = true;
    return pxItem;
}

CSeqItem* CActor::GetItem(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < NumItems() ? m_vpxItems[static_cast<size_t>(p_iIndex)].get() : nullptr;
}

int32_t CActor::FindItem(const CSeqItem& p_krItem) const
{
    for (int32_t i = 0; i < NumItems(); ++i) {
        if (m_vpxItems[static_cast<size_t>(i)].get() == &p_krItem) {
            return i;
        }
    }
    return -1;
}

void CActor::OnItemMoved(CSeqItem& p_rxItem)
{
    (void)p_rxItem;
    SortItems();
    RebuildAtStart();
    m_bOverlapsDirty = true;
}

// A new length leaves the order by start time as it was, so no sort is needed.
void CActor::OnItemResized(CSeqItem& p_rxItem)
{
    (void)p_rxItem;
    RebuildAtStart();
    m_bOverlapsDirty = true;
}

void CActor::OnItemChanged(CSeqItem& p_rxItem)
{
    // Start and length changes arrive here too: keep the order and the
    // overlap list right for them.
    OnItemMoved(p_rxItem);
}

// Tells only the nearest later item on the move track that its predecessor changed; other kinds in
// between are skipped.
void CActor::NotifyNextPositionItem(const CSeqItem& p_krItem)
{
    if ((p_krItem.GetTrackMask() & cln::kdwSeqTrackMove) == 0) {
        return;
    }
    // An item not in the list gives -1 + 1 = 0, and i > 0 then ends the loop before it starts.
    for (int32_t i = FindItem(p_krItem) + 1; i > 0 && i < NumItems(); ++i) {
        CSeqItem& rxNext = *m_vpxItems[static_cast<size_t>(i)];
        if ((rxNext.GetTrackMask() & cln::kdwSeqTrackMove) != 0) {
            rxNext.OnAttached();
            return;
        }
    }
}

void CActor::Translate(const Vec3& p_krvBy)
{
    const Vec3 vStart = GetStartPos();
    m_xPlacement.m_vPos = Vec3(vStart.x + p_krvBy.x, vStart.y + p_krvBy.y, vStart.z + p_krvBy.z);
    // Walks a copy of the pointers, so a re-sort set off by an item cannot disturb the loop. It
    // does not protect against an item being deleted.
    for (CSeqItem* pxItem : ItemOrder()) {
        pxItem->Translate(p_krvBy);
        pxItem->OnAttached();
    }
    RebuildAtStart();
}

// Rebuilt only when marked dirty. The entries are plain pointers to the items, so any change to
// the list has to mark it before the next call.
const std::vector<SeqItemOverlap>& CActor::GetOverlaps()
{
    if (!m_bOverlapsDirty) {
        return m_vxOverlaps;
    }
    m_vxOverlaps.clear();
    // Writing i + 1 < size() keeps an empty list from wrapping around, as size() - 1 would.
    for (size_t i = 0; i + 1 < m_vpxItems.size(); ++i) {
        const CSeqItem& krItem = *m_vpxItems[i];
        const float fEnd = krItem.GetStart() + krItem.GetLength();
        SeqItemOverlap xOverlap{m_vpxItems[i].get(), {}};
        for (size_t j = i + 1; j < m_vpxItems.size(); ++j) {
            const CSeqItem& krLater = *m_vpxItems[j];
            // The list is sorted, so later items start no earlier and only their start needs
            // testing. With a shared track bit, an item from 0 to 10 overlaps one starting at 8,
            // but not one starting at 10.
            if ((krLater.GetTrackMask() & krItem.GetTrackMask()) != 0 && krLater.GetStart() < fEnd) {
                xOverlap.m_vpxLater.push_back(m_vpxItems[j].get());
            }
        }
        if (!xOverlap.m_vpxLater.empty()) {
            m_vxOverlaps.push_back(std::move(xOverlap));
        }
    }
    m_bOverlapsDirty = false;
    return m_vxOverlaps;
}

std::vector<CSeqItem*> CActor::ItemOrder() const
{
    std::vector<CSeqItem*> vpxItems;
    for (const std::unique_ptr<CSeqItem>& krpxItem : m_vpxItems) {
        vpxItems.push_back(krpxItem.get());
    }
    return vpxItems;
}

void CActor::SortItems()
{
    // Stable, so items with equal starts keep their relative order: starts 3, 1, 1 become 1, 1, 3
    // with the two ones as they were.
    std::stable_sort(m_vpxItems.begin(), m_vpxItems.end(),
                     [](const std::unique_ptr<CSeqItem>& p_krA, const std::unique_ptr<CSeqItem>& p_krB) {
                         return p_krA->GetStart() < p_krB->GetStart();
                     });
}

void CActor::OnPause(CSequence& p_rxSequence)
{
    for (const std::unique_ptr<CSeqItem>& krpxItem : m_vpxItems) {
        krpxItem->OnPause(p_rxSequence);
    }
}

void CActor::OnStop(CSequence& p_rxSequence)
{
    for (const std::unique_ptr<CSeqItem>& krpxItem : m_vpxItems) {
        krpxItem->OnStop(p_rxSequence);
    }
}

void CActor::AddCreatedObjs(const std::vector<CClntHndl>& p_krvxObjs)
{
    for (const CClntHndl xObj : p_krvxObjs) {
        // Each handle is listed once, so DeleteCreated asks for its deletion only once.
        if (std::find(m_vxCreated.begin(), m_vxCreated.end(), xObj) == m_vxCreated.end()) {
            m_vxCreated.push_back(xObj);
        }
    }
}

void CActor::SetName(const YStr& p_krName)
{
    m_sName = p_krName;
    // The editor, if one is set, is told after the name is stored, since it reads the new name
    // from the actor.
    if (cln::ISeqEditor* pxEditor = m_pxSequence != nullptr ? m_pxSequence->GetEditor() : nullptr) {
        pxEditor->RenameActor(*this);
    }
}
