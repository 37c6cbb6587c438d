// The track control's actors: their track groups, the actors it makes from
// presets, presets it saves, captions and visibility.
#include "clnSeq/clnActor.h"
#include "clnSeq/clnActorPreset.h"
#include "clnSeq/clnSeqActorObj.h"
#include "clnSeq/clnSeqKinds.h"
#include "clnSeq/clnSeqTrack.h"
#include "clnSeq/clnSeqTrackCtrl.h"
#include "clnSeq/clnSeqTrackHead.h"
#include "clnSeq/clnSequence.h"
#include "wefa/wefaTrackTree.h"
#include "wefa/wefaWindowMgr.h"
#include "yem/yArc.h"
#include "yem/yLogHook.h"

#include <vector>

namespace {

// Adds the row; head and bar are deleted when the tree refuses it.
Weve::STrackNode* TrackCtrlAddRow(Weve::CTrackCtrl& p_rxCtrl, Weve::STrackNode* p_pxParent, Weve::CWindow* p_pxHead,
                                  IBaseTrack* p_pxTrack, std::vector<Weve::CWindowHandle>& p_raiAdded)
{
    // On a refusal both windows still belong to this function, so it deletes them and the caller
    // must not touch either pointer again.
    Weve::STrackNode* pxNode = p_rxCtrl.AddTrack(p_pxParent, p_pxHead, p_pxTrack, true);
    if (pxNode == nullptr) {
        delete p_pxTrack;
        delete p_pxHead;
        return nullptr;
    }
    // Handles are kept rather than pointers, so AddActor's last loop can look each track up again
    // and pass over one that no longer exists.
    p_raiAdded.push_back(p_pxTrack->GetHandle());
    return pxNode;
}

}  // namespace

// The rows first, then their bars take the heads' places and heights, then
// each track makes its item windows at that height.
void CSeqTrackCtrl::AddActor(CActor* p_pxActor)
{
    if (p_pxActor == nullptr) {
        return;
    }
    std::vector<Weve::CWindowHandle> aiTracks;
    // The head goes in with a null parent, which makes this the actor's top row. The other rows
    // hang below it, so without it there is no entry and nothing more is built.
    CTrackHead* pxHead = CTrackHead::NewActorHead(*p_pxActor);
    const Weve::CWindowHandle iHead = pxHead->GetHandle();
    Weve::STrackNode* pxNode = TrackCtrlAddRow(*this, nullptr, pxHead, new CActorTrack(this, p_pxActor), aiTracks);
    if (pxNode == nullptr) {
        YLogHook::Log(kpkLogChannel, kiLogError, "actor '%s': no track row", p_pxActor->GetName().c_str());
        return;
    }
    auto* pxAction = new CActionTrack(this, p_pxActor);
    // Read before the call below, because TrackCtrlAddRow deletes the track when its row is
    // refused.
    const Weve::CWindowHandle iAction = pxAction->GetHandle();
    Weve::STrackNode* pxActionNode =
        TrackCtrlAddRow(*this, pxNode, CTrackHead::NewActionHead(*p_pxActor), pxAction, aiTracks);
    // Event rows are children of the action row and are left out when that row was refused. Only a
    // character gets the second one, for "LipS".
    if (pxActionNode != nullptr) {
        TrackCtrlAddRow(*this, pxActionNode, CTrackHead::NewEventHead(false),
                        new CEventTrack(this, p_pxActor, cln::SeqCodeOf("AEvt")), aiTracks);
        if (SeqActorIsChar(*p_pxActor)) {
            TrackCtrlAddRow(*this, pxActionNode, CTrackHead::NewEventHead(true),
                            new CEventTrack(this, p_pxActor, cln::SeqCodeOf("LipS")), aiTracks);
        }
    }
    // An actor whose action row was refused is still entered, with 0 as its action handle. The
    // life pointer is stored beside the raw actor pointer so that DropGoneActors can learn of the
    // actor's end without reading the actor itself.
    m_vxActors.push_back(
        SActorEntry{pxActionNode != nullptr ? iAction : 0, pxNode, iHead, p_pxActor, p_pxActor->GetLife().Get()});
    SetTrackVisible(pxNode, p_pxActor->GetEditorVisible());
    SyncBars();
    for (const Weve::CWindowHandle iTrack : aiTracks) {
        if (auto* pxTrack = dynamic_cast<IBaseTrack*>(Weve::CWindowMgr::Get().GetWindow(iTrack))) {
            pxTrack->Build();
        }
    }
}

// The node is copied out first because the erase destroys the entry that holds it. The entry
// leaves the list before the rows are deleted, so the list never names a deleted node. The index
// is not checked, and the sequence keeps its actor.
void CSeqTrackCtrl::RemoveActorGroup(size_t p_iIndex)
{
    Weve::STrackNode* pxNode = m_vxActors[p_iIndex].m_pxNode;
    m_vxActors.erase(m_vxActors.begin() + static_cast<std::ptrdiff_t>(p_iIndex));
    DeleteTrack(pxNode);
}

void CSeqTrackCtrl::DropGoneActors()
{
    // Runs from the back so that an erase shifts only entries already looked at. With entries 0 to
    // 3 where 1 and 2 are gone, it removes 2, then 1; a forward loop would remove 1, move the old
    // 2 into its place and step past it.
    for (size_t i = m_vxActors.size(); i-- > 0;) {
        const CClassInstance::CLifePtr& krLife = m_vxActors[i].m_xActorLife;
        // An entry without a life pointer counts as gone. krLife refers into the entry, so it must
        // not be read after RemoveActorGroup.
        if (krLife == nullptr || !krLife->m_bAlive) {
            RemoveActorGroup(i);
        }
    }
}

void CSeqTrackCtrl::RemoveAllActorGroups()
{
    while (!m_vxActors.empty()) {
        RemoveActorGroup(m_vxActors.size() - 1);
    }
}

// The pointer leads into m_vxActors, so it holds only until a group is added or removed. An index
// outside the list gives null.
const CSeqTrackCtrl::SActorEntry* CSeqTrackCtrl::GetActorEntry(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < NumActorEntries() ? &m_vxActors[static_cast<size_t>(p_iIndex)] : nullptr;
}

const CSeqTrackCtrl::SActorEntry* CSeqTrackCtrl::FindActorEntry(const CGuid& p_krGuid) const
{
    for (const SActorEntry& krEntry : m_vxActors) {
        if (krEntry.Actor() != nullptr && krEntry.Actor()->GetGuid() == p_krGuid) {
            return &krEntry;
        }
    }
    return nullptr;
}

// The rows go while the actor still exists, and the sequence deletes the actor last. A GUID the
// sequence does not know changes nothing.
void CSeqTrackCtrl::DelActor(const CGuid& p_krGuid)
{
    // A plain line: the program sends it to the debugger output.
    YLogHook::LogText("", kiLogInfo, "CSeqTrackCtrl::DelActor()\n");
    CSequence* pxSequence = GetSequence();
    if (pxSequence == nullptr || pxSequence->GetActor(p_krGuid) == nullptr) {
        return;
    }
    for (size_t i = 0; i < m_vxActors.size(); ++i) {
        if (m_vxActors[i].Actor() != nullptr && m_vxActors[i].Actor()->GetGuid() == p_krGuid) {
            RemoveActorGroup(i);
            break;
        }
    }
    pxSequence->DelActor(p_krGuid);
}

// Success means that the sequence holds the new actor. AddActor returns nothing, so a refused
// track row shows only in the log.
bool CSeqTrackCtrl::CreateActor(const CActorPreset& p_krPreset, const Vec3& p_krvPos, const Quat& p_krxRot)
{
    CSequence* pxSequence = GetSequence();
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    if (pxSequence == nullptr) {
        YLogHook::Log(kpkLogChannel, kiLogError, "CreateActor: no sequence");
        return false;
    }
    const CClntHndl xObj = rxObjs.CreateObj(p_krPreset.GetObjClass(), cln::SeqNewGuid());
    if (!rxObjs.Exists(xObj)) {
        YLogHook::Log(kpkLogChannel, kiLogError, "CreateActor: no object of class '%s'",
                      p_krPreset.GetObjClass().c_str());
        return false;
    }
    // The whole place is read, changed and written back, so that fields not set here keep the
    // object's own values. Position and rotation come from the caller, scale and owner from the
    // preset.
    cln::SeqObjPlace xPlace = rxObjs.GetPlace(xObj);
    xPlace.m_vPos = p_krvPos;
    xPlace.m_xRot = p_krxRot;
    xPlace.m_fScale = p_krPreset.GetScale();
    xPlace.m_iOwner = p_krPreset.GetOwner();
    rxObjs.SetPlace(xObj, xPlace);
    rxObjs.SetFlags(xObj, p_krPreset.GetFlags());
    rxObjs.SetFlags2(xObj, p_krPreset.GetFlags2());
    std::vector<CClntHndl> vxCreated;
    cln::SeqCreateLinkedObjects(xObj, p_krPreset.GetEntries(), vxCreated, true);
    CActor* pxActor = pxSequence->AddActor(xObj, true);
    if (pxActor == nullptr) {
        return false;
    }
    pxActor->AddCreatedObjs(vxCreated);
    AddActor(pxActor);
    return true;
}

bool CSeqTrackCtrl::SaveActorPreset(const CGuid& p_krGuid, const YStr& p_krFile)
{
    const CSequence* pkSequence = GetSequence();
    const CActor* pkActor = pkSequence != nullptr ? pkSequence->GetActor(p_krGuid) : nullptr;
    if (pkActor == nullptr) {
        return false;
    }
    CActorPreset xPreset;
    xPreset.InitFromObject(pkActor->GetObjHandle());
    YArc xArc;
    if (!xArc.OpenWrite(p_krFile, kiPresetLevel)) {
        YLogHook::Log(kpkLogChannel, kiLogError, "can't open file to write: '%s'", p_krFile.c_str());
        return false;
    }
    xPreset.DoYArc(xArc);
    // Asked before Close, while the archive's state still tells how the writing went. Close stands
    // first in the return expression so that it runs even when bWritten is false.
    const bool bWritten = xArc.IsOpen();
    // The gz file's close result: 0 when its tail was written.
    return xArc.Close() == 0 && bWritten;
}

// Compares the GUID of the actor's world object, not the actor's own as FindActorEntry does. It
// colours matches and resets no other caption, so a changed selection needs DeselectAllActors
// first.
void CSeqTrackCtrl::SelectActor(const CGuid& p_krObjGuid)
{
    for (const SActorEntry& krEntry : m_vxActors) {
        const CActor* pkActor = krEntry.Actor();
        if (pkActor == nullptr || !pkActor->IsValid() ||
            cln::SeqActorObj().GetGuid(pkActor->GetObjHandle()) != p_krObjGuid) {
            continue;
        }
        if (auto* pxHead = dynamic_cast<CTrackHead*>(Weve::CWindowMgr::Get().GetWindow(krEntry.m_iHead))) {
            pxHead->SetCaptionColor(kdwCaptionSelected);
        }
    }
}

void CSeqTrackCtrl::DeselectAllActors()
{
    for (const SActorEntry& krEntry : m_vxActors) {
        if (auto* pxHead = dynamic_cast<CTrackHead*>(Weve::CWindowMgr::Get().GetWindow(krEntry.m_iHead))) {
            pxHead->SetCaptionColor(kdwCaptionNormal);
        }
    }
}

// Changes the rows only; the actor's own editor visibility, which AddActor reads, is not written.
// An unknown GUID is ignored.
void CSeqTrackCtrl::SetActorVisible(const CGuid& p_krGuid, bool p_bVisible)
{
    if (const SActorEntry* pkEntry = FindActorEntry(p_krGuid)) {
        SetTrackVisible(pkEntry->m_pxNode, p_bVisible);
    }
}

void CSeqTrackCtrl::RenameActor(CActor& p_rxActor)
{
    for (const SActorEntry& krEntry : m_vxActors) {
        // Compares addresses without reading the stored actor, so an entry whose actor is gone
        // does no harm here.
        if (krEntry.m_pxActor != &p_rxActor) {
            continue;
        }
        if (auto* pxHead = dynamic_cast<CTrackHead*>(Weve::CWindowMgr::Get().GetWindow(krEntry.m_iHead))) {
            pxHead->Rename(p_rxActor);
        }
    }
}
