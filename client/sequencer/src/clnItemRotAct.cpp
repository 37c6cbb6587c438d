/*
 * Turns an actor on the spot by an angle about chosen axes, with the motion worked out by the
 * server. OnAttached sends the start and target rotation; the reply arrives in TakeServerMotion,
 * and SetServerResult stores its path and animation, from which the item gets its length.
 * ApplyToActor then plays that stored result. Changing the axes or the angle sends a new request,
 * so the old motion stays in use until the next reply.
 */
#include "clnSeq/clnItemRotAct.h"

#include "clnSeq/clnActor.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSeqPathKeys.h"
#include "clnSeq/clnSeqServerMotion.h"
#include "clnSeq/clnSequence.h"
#include "yem/yArc.h"
#include "yem/yMsgBlock.h"
#include "zem/zemCmdWorld.h"

namespace {

// clang-format off
constexpr SeqItemWindowDesc kxSeqRotActWindow = {"RotAct", "RotAct", 0xFFA23874, 0xFFDF53A2, false, 13, 6, false};
// clang-format on

}  // namespace

const SeqItemWindowDesc& CItemRotAct::WindowDesc()
{
    return kxSeqRotActWindow;
}

const SeqItemWindowDesc& CItemRotAct::GetWindowDesc() const
{
    return WindowDesc();
}

std::unique_ptr<CItemPropCtrl> CItemRotAct::NewPropCtrl(cln::ISeqItemWindow* p_pxWindow)
{
    return std::make_unique<CItemPropCtrlRotAct>(p_pxWindow, *this);
}

bool CItemRotAct::GetEndPos(Vec3& po_rvPos) const
{
    return m_xPath.GetLastPos(po_rvPos);
}

bool CItemRotAct::GetEndRot(Quat& po_rxRot) const
{
    return m_xPath.GetLastRot(cln::kfSeqEndRotWindow, po_rxRot);
}

// Bits 1, 2 and 4 of m_dwAxes select x, y and z: flags of 2 give the axis (0, 1, 0). The turn is
// multiplied on the right of the start rotation, and swapping the factors would give a different
// result.
Quat CItemRotAct::TargetOf(const Quat& p_krxStart) const
{
    const Vec3 vAxis((m_dwAxes & 1) != 0 ? 1.0f : 0.0f, (m_dwAxes & 2) != 0 ? 1.0f : 0.0f,
                     (m_dwAxes & 4) != 0 ? 1.0f : 0.0f);
    Quat xTurn;
    xTurn.FromAxisAngle(vAxis, m_fAngle);
    return p_krxStart * xTurn;
}

void CItemRotAct::OnAttached()
{
    CActor* pxActor = GetActor();
    if (pxActor == nullptr) {
        return;
    }
    // The start is the actor's rotation before this item, so the turn builds on what precedes it.
    const Quat xStart = pxActor->GetRotBefore(*this);
    const Quat xTarget = TargetOf(xStart);
    ZEM::CSeqEdActorMsg xMsg;
    xMsg.m_sActor = pxActor->GetClassName();
    xMsg.m_xItem = GetGuid();
    // The message's position field carries the four components of the start rotation here, not a
    // place.
    xMsg.m_vPos = Vec4(xStart.x, xStart.y, xStart.z, xStart.w);
    xMsg.m_xRot = xTarget;
    CEvtPointer xBlock;
    if (ZEM::BuildSSeqEd0(xBlock, xMsg)) {
        (void)cln::ISeqHost::Get().SendToServer(xBlock);
    }
}

void CItemRotAct::TakeServerMotion(const CMsgBlock& p_krBlock)
{
    Vesk::CAnimCtrl xCtrl;
    ZEM::CVisualisationPath xPath;
    // A block that cannot be read leaves the previous motion and length untouched.
    if (cln::SeqReadServerMotion(p_krBlock, xCtrl, xPath)) {
        SetServerResult(xCtrl, xPath);
    }
}

void CItemRotAct::SetServerResult(const Vesk::CAnimCtrl& p_krCtrl, const ZEM::CVisualisationPath& p_krPath)
{
    m_xCtrl = p_krCtrl;
    // Only the turn: the actor never moves on the spot.
    m_xPath = p_krPath;
    // The end time is computed after the position keys are gone, so that the length below comes
    // from the path as it will be played.
    m_xPath.ClearPosKeys();
    m_xPath.Reset(0.0, false);
    m_xPath.CalcEndTime();
    SetLength(cln::SeqMotionLength(m_xPath, m_xCtrl), false);
    // The base version is called by name: this class's own OnAttached would send another request,
    // and each reply would trigger the next. It runs after SetLength, so the new length is already
    // in place for it and for OnItemChanged.
    CSeqItem::OnAttached();
    if (GetActor() != nullptr) {
        GetActor()->OnItemChanged(*this);
    }
}

void CItemRotAct::ApplyToActor(double p_fSequenceStart)
{
    if (GetActor() != nullptr) {
        cln::SeqApplyServerMotion(*GetActor(), m_xPath, m_xCtrl, p_fSequenceStart, GetStart(), GetLength());
    }
}

void CItemRotAct::MarkSequenceDirty() const
{
    if (CSequence* pxSequence = GetSequence()) {
        pxSequence->MarkDirty();
    }
}

void CItemRotAct::SetAxisFlags(uint32_t p_dwFlags)
{
    m_dwAxes = p_dwFlags;
    OnAttached();
    MarkSequenceDirty();
}

void CItemRotAct::SetAngle(float p_fAngle)
{
    // A rejected angle leaves the old value, sends no request and does not mark the sequence
    // dirty.
    if (!cln::SeqFiniteOk(p_fAngle, "rotation angle")) {
        return;
    }
    m_fAngle = p_fAngle;
    OnAttached();
    MarkSequenceDirty();
}

void CItemRotAct::DoYArc(YArc& p_rxArc)
{
    CSeqItem::DoYArc(p_rxArc);
    uint32_t iVersion = kiKindVersion;
    ::DoYArc(p_rxArc, iVersion);
    ::DoYArc(p_rxArc, m_dwAxes);
    ::DoYArc(p_rxArc, m_fAngle);
}

PropRowDesc CItemPropCtrlRotAct::GetKindRow(int32_t p_iRow)
{
    PropRowDesc xRow;
    (void)p_iRow;
    xRow.m_iKind = kiPropReal;
    xRow.m_sLabel = "angle:";
    // Gives the three range pieces -6.28, 6.28 and 0.05, split at the tabs when the spin row is
    // built.
    xRow.m_sChoices = YStr::Create("%.2f\t%.2f\t%.2f", -6.28, 6.28, 0.05);
    xRow.m_sValue = YStr::Create("%.2f", static_cast<double>(m_rxRot.GetAngle()));
    return xRow;
}

bool CItemPropCtrlRotAct::SetKindRow(int32_t p_iRow, const YStr& p_krText)
{
    (void)p_iRow;
    m_rxRot.SetAngle(static_cast<float>(cln::PropTextReal(p_krText)));
    return false;
}
