/*
 * Puts an actor at a fixed position and rotation at one moment of a sequence. On attaching, an
 * unset pose is taken from what precedes the item on the actor; Translate can move it later, and
 * ApplyToActor hands it to the actor's path list.
 */
#include "clnSeq/clnItemBeam.h"

#include "clnSeq/clnActor.h"
#include "yem/yArc.h"
#include "zem/zemVisPath.h"

namespace {

// clang-format off
constexpr SeqItemWindowDesc kxSeqBeamWindow = {"Beam", "Beam", 0xFFFC611F, 0xFFFDA079, false, 24, 6, false};
// clang-format on

}  // namespace

const SeqItemWindowDesc& CItemBeam::WindowDesc()
{
    return kxSeqBeamWindow;
}

const SeqItemWindowDesc& CItemBeam::GetWindowDesc() const
{
    return WindowDesc();
}

bool CItemBeam::GetEndPos(Vec3& po_rvPos) const
{
    po_rvPos = m_vPos;
    return true;
}

bool CItemBeam::GetEndRot(Quat& po_rxRot) const
{
    po_rxRot = m_xRot;
    return true;
}

void CItemBeam::Translate(const Vec3& p_krvBy)
{
    m_vPos = Vec3(m_vPos.x + p_krvBy.x, m_vPos.y + p_krvBy.y, m_vPos.z + p_krvBy.z);
}

void CItemBeam::OnAttached()
{
    CActor* pxActor = GetActor();
    if (pxActor == nullptr) {
        return;
    }
    // The origin and, below, the identity rotation count as not yet set. Each is tested on its
    // own, so a given position is kept even if the rotation is still filled in.
    if (m_vPos.x == 0.0f && m_vPos.y == 0.0f && m_vPos.z == 0.0f) {
        m_vPos = pxActor->GetPosBefore(*this);
    }
    if (m_xRot.x == 0.0f && m_xRot.y == 0.0f && m_xRot.z == 0.0f && m_xRot.w == 1.0f) {
        m_xRot = pxActor->GetRotBefore(*this);
    }
    CSeqItem::OnAttached();
    // The actor is told last, when the pose is complete.
    pxActor->OnItemChanged(*this);
}

void CItemBeam::ApplyToActor(double p_fSequenceStart)
{
    ZEM::CVisPathList* pxPaths = GetActor() != nullptr ? GetActor()->GetPathList() : nullptr;
    if (pxPaths == nullptr) {
        return;
    }
    ZEM::CVisualisationPath xPath;
    // Two equal keys at time 0 give a path whose start and end coincide, so the actor jumps to the
    // pose instead of moving there.
    xPath.AddPosKey(m_vPos, 0.0);
    xPath.AddPosKey(m_vPos, 0.0);
    xPath.AddRotKey(m_xRot, 0.0);
    xPath.AddRotKey(m_xRot, 0.0);
    // Keys are relative to the path, while this start is absolute: the sequence's start plus the
    // item's.
    xPath.Reset(p_fSequenceStart + GetStart(), false);
    xPath.CalcEndTime();
    pxPaths->AddEntry(xPath);
}

void CItemBeam::DoYArc(YArc& p_rxArc)
{
    CSeqItem::DoYArc(p_rxArc);
    uint32_t iVersion = kiKindVersion;
    ::DoYArc(p_rxArc, iVersion);
    ::DoYArc(p_rxArc, m_vPos.x);
    ::DoYArc(p_rxArc, m_vPos.y);
    ::DoYArc(p_rxArc, m_vPos.z);
    ::DoYArc(p_rxArc, m_xRot.x);
    ::DoYArc(p_rxArc, m_xRot.y);
    ::DoYArc(p_rxArc, m_xRot.z);
    ::DoYArc(p_rxArc, m_xRot.w);
}

std::vector<SeqKeyEntry> CItemBeam::GetKeyEntries() const
{
    std::vector<SeqKeyEntry> vxKeys(2);
    // Kind 0 marks the position entry and kind 1 the rotation entry.
    vxKeys[0].m_iKind = 0;
    vxKeys[0].m_sText = YStr::Create("[%.4g %.4g %.4g]", m_vPos.x, m_vPos.y, m_vPos.z);
    vxKeys[1].m_iKind = 1;
    vxKeys[1].m_sText = YStr::Create("[%.4g %.4g %.4g %.4g]", m_xRot.x, m_xRot.y, m_xRot.z, m_xRot.w);
    return vxKeys;
}
