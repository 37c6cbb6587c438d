/*
 * Lets an actor walk along way points that the user sets, while the server works out the real path
 * and animation. Edits change m_xWayPoints and end in OnAttached, which sends them to the server
 * with the flags, walk set and speed. The answer comes in through TakeServerMotion, and
 * SetServerResult stores it as m_xWalkPath and m_xCtrl. The way points are what is edited and
 * archived; the walk path supplies the end position and rotation and, with m_xCtrl, the playback.
 * Until an answer arrives, the former result stays in use.
 */
#include "clnSeq/clnItemWalkAct.h"

#include "clnSeq/clnActor.h"
#include "clnSeq/clnItemKeyPropCtrl.h"
#include "clnSeq/clnItemVisPath.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSeqPathKeys.h"
#include "clnSeq/clnSeqServerMotion.h"
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yMsgBlock.h"
#include "zem/zemCmdWorld.h"

#include <cmath>

namespace {

// clang-format off
constexpr SeqItemWindowDesc kxSeqWalkActWindow = {"WalkAct", "WalkAct", 0xFF967A56, 0xFFF2B566, false, 16, 6, false, true};
// clang-format on

float SeqGroundDistance(const Vec3& p_krvA, const Vec3& p_krvB)
{
    // The squared distance in x and y is enough to compare with and saves the root. A difference
    // in z doesn't count.
    const float fX = p_krvA.x - p_krvB.x;
    const float fY = p_krvA.y - p_krvB.y;
    return fX * fX + fY * fY;
}

}  // namespace

CItemWalkAct::CItemWalkAct() : m_dwWalkSet(cln::SeqCodeOf("def")) {}

const SeqItemWindowDesc& CItemWalkAct::WindowDesc()
{
    return kxSeqWalkActWindow;
}

const SeqItemWindowDesc& CItemWalkAct::GetWindowDesc() const
{
    return WindowDesc();
}

std::unique_ptr<CItemPropCtrl> CItemWalkAct::NewPropCtrl(cln::ISeqItemWindow* p_pxWindow)
{
    return std::make_unique<CItemPropCtrlWalkAct>(p_pxWindow, *this);
}

bool CItemWalkAct::GetEndPos(Vec3& po_rvPos) const
{
    return m_xWalkPath.GetLastPos(po_rvPos);
}

bool CItemWalkAct::GetEndRot(Quat& po_rxRot) const
{
    return m_xWalkPath.GetLastRot(cln::kfSeqEndRotWindow, po_rxRot);
}

void CItemWalkAct::Translate(const Vec3& p_krvBy)
{
    cln::SeqTranslatePath(m_xWayPoints, p_krvBy);
}

std::vector<cln::SeqWalkSet> CItemWalkAct::GetWalkSets() const
{
    return GetActor() != nullptr ? cln::SeqActorObj().GetWalkSets(GetActor()->GetObjHandle())
                                 : std::vector<cln::SeqWalkSet>();
}

bool CItemWalkAct::HasWalkSets() const
{
    if (!GetWalkSets().empty()) {
        return true;
    }
    YLogHook::Log(cln::kpkSeqWalkActChannel, kiLogWarn, "Actor '%s' hat keine walkanims",
                  GetActor() != nullptr ? GetActor()->GetName().c_str() : "");
    return false;
}

// Runs after each edit as well and asks the server for a new motion. The length set here comes
// from the way points and holds only until SetServerResult replaces it with that of the real
// motion.
void CItemWalkAct::OnAttached()
{
    if (GetActor() == nullptr) {
        return;
    }
    m_xWayPoints.Reset(0.0, false);
    m_xWayPoints.CalcEndTime();
    SetLength(static_cast<float>(m_xWayPoints.GetEndTime() - m_xWayPoints.GetStartTime()), false);
    CSeqItem::OnAttached();
    SendRequest();
}

void CItemWalkAct::SendRequest()
{
    CActor* pxActor = GetActor();
    if (pxActor == nullptr) {
        return;
    }
    ZEM::CSeqEdItemPathMsg xMsg;
    xMsg.m_sActor = pxActor->GetClassName();
    xMsg.m_xItem = GetGuid();
    xMsg.m_viFlag[0] = (m_dwFlags & kdwTwoPoints) != 0 ? 1 : 0;
    xMsg.m_viFlag[1] = (m_dwFlags & kdwHeightAdapt) != 0 ? 1 : 0;
    xMsg.m_viValue[0] = static_cast<int32_t>(m_dwWalkSet);
    xMsg.m_viValue[1] = m_iSpeed;
    CEvtPointer xBlock;
    // The way points go out in the path's own archive form. The result of sending is dropped, so a
    // failed send leaves the item with its former motion.
    if (ZEM::BuildSSeqEd2(xBlock, xMsg, [this](YArc& p_rxArc) { m_xWayPoints.DoYArc(p_rxArc); })) {
        (void)cln::ISeqHost::Get().SendToServer(xBlock);
    }
}

void CItemWalkAct::TakeServerMotion(const CMsgBlock& p_krBlock)
{
    Vesk::CAnimCtrl xCtrl;
    ZEM::CVisualisationPath xPath;
    // A block that can't be read changes nothing, and the former result stays.
    if (cln::SeqReadServerMotion(p_krBlock, xCtrl, xPath)) {
        SetServerResult(xCtrl, xPath);
    }
}

// Gives each way point the time at which the server's walk comes nearest to it. The way points
// keep their positions; only their ticks change.
void CItemWalkAct::Retime(const ZEM::CVisualisationPath& p_krWalk)
{
    ZEM::CVisualisationPath xWalk = p_krWalk;
    xWalk.Reset(0.0, false);
    xWalk.CalcEndTime();
    // The samples once; the end is bounded by the tick range.
    std::vector<Vec3> vvSamples;
    const double fEnd = std::fmin(xWalk.GetEndTime(), cln::kfSeqMaxPathSeconds);
    // The small margin keeps the sample at the very end of the path, which rounding could
    // otherwise push just past fEnd.
    for (int32_t i = 0; static_cast<double>(i) * kfSampleStep <= fEnd + 1e-9; ++i) {
        Vec3 vPos;
        if (!xWalk.GetPos(static_cast<double>(i) * kfSampleStep, vPos)) {
            break;
        }
        vvSamples.push_back(vPos);
    }
    // Without samples there is nothing to compare with, so the way points keep their old times.
    if (vvSamples.empty()) {
        return;
    }
    for (int32_t k = 0; k < m_xWayPoints.NumPosKeys(); ++k) {
        const Vec3 vKey = m_xWayPoints.GetPosKey(k).m_vPos;
        size_t iBest = 0;
        for (size_t i = 1; i < vvSamples.size(); ++i) {
            // The strict comparison lets the earliest sample win when several are equally near, as
            // when the walk passes the same place twice.
            if (SeqGroundDistance(vvSamples[i], vKey) < SeqGroundDistance(vvSamples[iBest], vKey)) {
                iBest = i;
            }
        }
        // trunc(t * 50) of t = i * 0.04, without the float product's error.
        const size_t iTicks = 2 * iBest;
        // Sample 25, at 1.0 s, gives tick 50. Ticks are stored in 16 bits, so larger values are
        // held at 0xFFFF instead of wrapping round to an early time.
        cln::SeqSetPosKey(m_xWayPoints, k, static_cast<uint16_t>(iTicks > 0xFFFF ? 0xFFFF : iTicks), vKey);
    }
}

void CItemWalkAct::SetServerResult(const Vesk::CAnimCtrl& p_krCtrl, const ZEM::CVisualisationPath& p_krPath)
{
    // With kdwTwoPoints the way points are rebuilt from the first and last key of the server's
    // path, and a path without position keys leaves them empty. Otherwise the user's points stay
    // and just get new times.
    if ((m_dwFlags & kdwTwoPoints) != 0) {
        m_xWayPoints.Clear();
        m_xWayPoints.Reset(0.0, false);
        const int32_t iKeys = p_krPath.NumPosKeys();
        if (iKeys > 0) {
            const ZEM::CVisualisationPath::PosKey xFirst = p_krPath.GetPosKey(0);
            const ZEM::CVisualisationPath::PosKey xLast = p_krPath.GetPosKey(iKeys - 1);
            cln::SeqAppendPosKey(m_xWayPoints, xFirst.m_iTicks, xFirst.m_vPos);
            cln::SeqAppendPosKey(m_xWayPoints, xLast.m_iTicks, xLast.m_vPos);
        }
    } else {
        Retime(p_krPath);
    }
    m_xWayPoints.Reset(0.0, false);
    m_xWayPoints.CalcEndTime();
    m_xCtrl = p_krCtrl;
    m_xWalkPath = p_krPath;
    m_xWalkPath.Reset(0.0, false);
    m_xWalkPath.CalcEndTime();
    SetLength(cln::SeqMotionLength(m_xWalkPath, m_xCtrl), false);
    // Calls the base version on purpose: this class's own OnAttached would send another request,
    // whose answer would lead back here without end.
    CSeqItem::OnAttached();
    if (GetActor() != nullptr) {
        GetActor()->OnItemChanged(*this);
    }
}

void CItemWalkAct::ApplyToActor(double p_fSequenceStart)
{
    if (GetActor() != nullptr) {
        cln::SeqApplyServerMotion(*GetActor(), m_xWalkPath, m_xCtrl, p_fSequenceStart, GetStart(), GetLength());
    }
}

void CItemWalkAct::SetFlags(uint32_t p_dwFlags)
{
    m_dwFlags = p_dwFlags;
    // Sends a request even if the flags are unchanged, as SetSpeed does for the speed; only
    // SetWalkSet leaves out equal values.
    OnAttached();
}

void CItemWalkAct::SetWalkSet(uint32_t p_dwCode)
{
    if (p_dwCode == m_dwWalkSet) {
        return;
    }
    m_dwWalkSet = p_dwCode;
    OnAttached();
}

void CItemWalkAct::SetSpeed(int32_t p_iSpeed)
{
    m_iSpeed = p_iSpeed;
    OnAttached();
}

void CItemWalkAct::DoYArc(YArc& p_rxArc)
{
    CSeqItem::DoYArc(p_rxArc);
    uint32_t iVersion = kiKindVersion;
    ::DoYArc(p_rxArc, iVersion);
    ::DoYArc(p_rxArc, m_dwFlags);
    // Archives up to version 1 have no walk set and those up to version 2 no speed. The members
    // then keep the values they had, which for a new item means the walk set "def".
    if (iVersion > 1) {
        ::DoYArc(p_rxArc, m_dwWalkSet);
    }
    if (iVersion > 2) {
        ::DoYArc(p_rxArc, m_iSpeed);
    }
    cln::SeqDoYArcItemPath(p_rxArc, iVersion, m_xWayPoints);
}

void CItemWalkAct::ObjectMoved(const Vec3& p_krvPos, int32_t p_iFrame)
{
    const int32_t iOffset = cln::SeqItemFrameOffset(*this, p_iFrame);
    // HasWalkSets stands last because it writes a warning to the log, which is wanted only for an
    // edit that would otherwise go ahead.
    if (GetActor() == nullptr || iOffset < 0 || !HasWalkSets()) {
        return;
    }
    m_xWayPoints.Reset(0.0, false);
    // A walk needs a starting point, so an empty path first gets the actor's position before this
    // item at time 0, and the user's point is added to that.
    if (m_xWayPoints.NumPosKeys() == 0) {
        m_xWayPoints.AddPosKey(GetActor()->GetPosBefore(*this), 0.0);
    }
    cln::SeqPutPosKey(m_xWayPoints, iOffset, p_krvPos);
    OnAttached();
}

void CItemWalkAct::ObjectRotated(const Quat& p_krxRot, int32_t p_iFrame)
{
    const int32_t iOffset = cln::SeqItemFrameOffset(*this, p_iFrame);
    if (GetActor() == nullptr || iOffset < 0 || !HasWalkSets()) {
        return;
    }
    m_xWayPoints.Reset(0.0, false);
    // As with positions, the first rotation key is the one the actor has before this item.
    if (m_xWayPoints.NumRotKeys() == 0) {
        m_xWayPoints.AddRotKey(GetActor()->GetRotBefore(*this), 0.0);
    }
    cln::SeqPutRotKey(m_xWayPoints, iOffset, p_krxRot);
    OnAttached();
}

std::unique_ptr<CPropCtrl> CItemWalkAct::NewKeyPropCtrl()
{
    return std::make_unique<CItemKeyPropCtrl>(*this, false);
}

void CItemWalkAct::DeleteKey(const SeqKeyEntry& p_krEntry)
{
    if (cln::SeqDeletePathKey(m_xWayPoints, p_krEntry.m_iKind, p_krEntry.m_iFrame)) {
        m_xWayPoints.InvalidateCaches();
        OnAttached();
    }
}

void CItemWalkAct::MoveKey(const SeqKeyEntry& p_krEntry, int32_t p_iFrame)
{
    if (cln::SeqMovePathKey(m_xWayPoints, p_krEntry.m_iKind, p_krEntry.m_iFrame, p_iFrame)) {
        m_xWayPoints.InvalidateCaches();
        OnAttached();
    }
}

void CItemWalkAct::GetKeys(std::vector<SeqKeyEntry>& po_rvxKeys, CPropCtrl* p_pxKeyCtrl) const
{
    const std::vector<SeqKeyEntry> vxKeys = cln::SeqPathKeyEntries(m_xWayPoints, p_pxKeyCtrl);
    po_rvxKeys.insert(po_rvxKeys.end(), vxKeys.begin(), vxKeys.end());
}
