/*
 * Moves an actor along a path of position and rotation keys that the user edits directly. The item
 * keeps its path starting at time 0, and each successful key edit ends in OnAttached, which ties
 * the path to the items before it, updates the length and tells the actor. For playback,
 * ApplyToActor hands over a copy shifted to the real start time. The two helpers in cln for
 * archiving a path and for finding a frame's offset also serve other item kinds.
 */
#include "clnSeq/clnItemVisPath.h"

#include "clnSeq/clnActor.h"
#include "clnSeq/clnItemKeyPropCtrl.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSeqPathKeys.h"
#include "yem/yArc.h"

#include <climits>

namespace {

// clang-format off
constexpr SeqItemWindowDesc kxSeqVisPathWindow = {"VisPath", "VisPath", 0xFFA9A042, 0xFFDCCF5E, false, 15, 6, false};
// clang-format on

}  // namespace

namespace cln {

void SeqDoYArcItemPath(YArc& p_rxArc, uint32_t p_iVersion, ZEM::CVisualisationPath& p_rxPath)
{
    // Version 0 archives hold the path in its network form, which is read with the terrain
    // heights; later ones use the path's own archive form.
    if (p_iVersion > 0) {
        p_rxPath.DoYArc(p_rxArc);
        return;
    }
    p_rxPath.DoYArcNetwork(p_rxArc, ISeqHost::Get().GetTerrainHeights(), 0.0);
}

int32_t SeqItemFrameOffset(const CSeqItem& p_krItem, int32_t p_iFrame)
{
    // Computed in 64 bits so that the subtraction can't overflow. For an item starting at frame
    // 20, frame 30 gives 10 and frame 15 gives -1, which callers take as outside the item.
    const int64_t iOffset = int64_t{p_iFrame} - p_krItem.GetStartFrame();
    return iOffset < 0 || iOffset > INT32_MAX ? -1 : static_cast<int32_t>(iOffset);
}

}  // namespace cln

const SeqItemWindowDesc& CItemVisPath::WindowDesc()
{
    return kxSeqVisPathWindow;
}

const SeqItemWindowDesc& CItemVisPath::GetWindowDesc() const
{
    return WindowDesc();
}

bool CItemVisPath::GetEndPos(Vec3& po_rvPos) const
{
    return m_xPath.GetLastPos(po_rvPos);
}

bool CItemVisPath::GetEndRot(Quat& po_rxRot) const
{
    return m_xPath.GetLastRot(cln::kfSeqEndRotWindow, po_rxRot);
}

void CItemVisPath::Translate(const Vec3& p_krvBy)
{
    cln::SeqTranslatePath(m_xPath, p_krvBy);
}

// Serves as the last step of each key edit too, not just of attaching. The first position and
// rotation keys are set to where the actor stands before this item, so a change to either of them
// doesn't last.
void CItemVisPath::OnAttached()
{
    CActor* pxActor = GetActor();
    if (pxActor == nullptr) {
        return;
    }
    m_xPath.Reset(0.0, false);
    const Vec3 vPos = pxActor->GetPosBefore(*this);
    if (m_xPath.NumPosKeys() > 0) {
        cln::SeqSetPosKey(m_xPath, 0, 0, vPos);
    } else {
        m_xPath.AddPosKey(vPos, 0.0);
    }
    const Quat xRot = pxActor->GetRotBefore(*this);
    if (m_xPath.NumRotKeys() > 0) {
        cln::SeqSetRotKey(m_xPath, 0, 0, xRot);
    } else {
        m_xPath.AddRotKey(xRot, 0.0);
    }
    m_xPath.CalcEndTime();
    SetLength(static_cast<float>(m_xPath.GetEndTime() - m_xPath.GetStartTime()), false);
    CSeqItem::OnAttached();
    // Comes last, when the path and the length are settled and the actor can work with them.
    pxActor->OnItemChanged(*this);
}

void CItemVisPath::ApplyToActor(double p_fSequenceStart)
{
    ZEM::CVisPathList* pxPaths = GetActor() != nullptr ? GetActor()->GetPathList() : nullptr;
    if (pxPaths == nullptr) {
        return;
    }
    // A copy is shifted, as the item's own path has to stay at time 0 for editing. With the
    // sequence at 10.0 and the item at 2.5, the copy starts at 12.5.
    ZEM::CVisualisationPath xPath = m_xPath;
    xPath.Reset(p_fSequenceStart + static_cast<double>(GetStart()), false);
    xPath.CalcEndTime();
    pxPaths->AddEntry(xPath);
}

void CItemVisPath::DoYArc(YArc& p_rxArc)
{
    CSeqItem::DoYArc(p_rxArc);
    uint32_t iVersion = kiKindVersion;
    ::DoYArc(p_rxArc, iVersion);
    // The version must be handled before the path, since it selects the path's format.
    cln::SeqDoYArcItemPath(p_rxArc, iVersion, m_xPath);
}

void CItemVisPath::ObjectMoved(const Vec3& p_krvPos, int32_t p_iFrame)
{
    const int32_t iOffset = cln::SeqItemFrameOffset(*this, p_iFrame);
    if (iOffset < 0) {
        return;
    }
    m_xPath.Reset(0.0, false);
    cln::SeqPutPosKey(m_xPath, iOffset, p_krvPos);
    OnAttached();
}

void CItemVisPath::ObjectRotated(const Quat& p_krxRot, int32_t p_iFrame)
{
    const int32_t iOffset = cln::SeqItemFrameOffset(*this, p_iFrame);
    if (iOffset < 0) {
        return;
    }
    m_xPath.Reset(0.0, false);
    cln::SeqPutRotKey(m_xPath, iOffset, p_krxRot);
    OnAttached();
}

std::unique_ptr<CPropCtrl> CItemVisPath::NewKeyPropCtrl()
{
    // The path window notes every key move in the log.
    return std::make_unique<CItemKeyPropCtrl>(*this, true);
}

void CItemVisPath::DeleteKey(const SeqKeyEntry& p_krEntry)
{
    if (cln::SeqDeletePathKey(m_xPath, p_krEntry.m_iKind, p_krEntry.m_iFrame)) {
        // The keys were changed from outside the path, so its caches are dropped before OnAttached
        // computes the end time.
        m_xPath.InvalidateCaches();
        OnAttached();
    }
}

void CItemVisPath::MoveKey(const SeqKeyEntry& p_krEntry, int32_t p_iFrame)
{
    if (cln::SeqMovePathKey(m_xPath, p_krEntry.m_iKind, p_krEntry.m_iFrame, p_iFrame)) {
        m_xPath.InvalidateCaches();
        OnAttached();
    }
}

void CItemVisPath::GetKeys(std::vector<SeqKeyEntry>& po_rvxKeys, CPropCtrl* p_pxKeyCtrl) const
{
    const std::vector<SeqKeyEntry> vxKeys = cln::SeqPathKeyEntries(m_xPath, p_pxKeyCtrl);
    // Appends, so entries already in the caller's list are kept.
    po_rvxKeys.insert(po_rvxKeys.end(), vxKeys.begin(), vxKeys.end());
}
