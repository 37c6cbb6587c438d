// CObj operations the renderer, the sequencer and the script bindings use:
// link points, box corners, predicted position and rotation, grouping and
// the animation's state masks.
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjDesc.h"
#include "clnObjects/clnObjMgr.h"
#include "yem/yFourCC.h"
#include "zem/zemUpdateFlags.h"

namespace {

constexpr float kfObjFutureRotWindow = 0.3f;

}  // namespace

// The rotation goes straight to the base class's SetRot, past any override, while the position
// takes the object's own SetPos. The rotation is already in place when SetPos runs.
void CObj::SetPosRot(const Quat& p_krxRot, const Vec3& p_krvPos)
{
    ZEM::CObjBase::SetRot(p_krxRot.x, p_krxRot.y, p_krxRot.z, p_krxRot.w);
    SetPos(p_krvPos.x, p_krvPos.y, p_krvPos.z);
}

void CObj::MarkAttribsChanged()
{
    OnChanged(ZEM::UF_Attribs);
}

int32_t CObj::GetNumLinks() const
{
    const cln::IObjDesc* pkDesc = GetObjDesc();
    return pkDesc != nullptr ? pkDesc->NumLinkPoints() : 0;
}

// On failure the three outputs are left untouched, so callers must test the result before they use
// them.
bool CObj::GetLinkLocal(int32_t p_iIndex, Vec3& po_rvPos, Quat& po_rxRot, uint32_t& po_rdwId) const
{
    const cln::IObjDesc* pkDesc = GetObjDesc();
    if (pkDesc == nullptr || p_iIndex < 0 || p_iIndex >= pkDesc->NumLinkPoints()) {
        return false;
    }
    pkDesc->GetLinkPoint(p_iIndex, po_rvPos, po_rxRot);
    po_rdwId = pkDesc->GetLinkPointId(p_iIndex);
    return true;
}

// Turns a link point id into its index, the value that GetLinkLocal takes. With duplicate ids the
// lowest index wins; an unknown id or an object without a description gives -1.
int32_t CObj::GetLinkID(uint32_t p_dwId) const
{
    const cln::IObjDesc* pkDesc = GetObjDesc();
    for (int32_t i = 0; pkDesc != nullptr && i < pkDesc->NumLinkPoints(); ++i) {
        if (pkDesc->GetLinkPointId(i) == p_dwId) {
            return i;
        }
    }
    return -1;
}

// Bits 0, 1 and 2 of the corner number add the box size on x, y and z. Corner 0 is the origin
// itself, corner 5 (binary 101) is moved on x and z, and corner 7 is the opposite one. Higher bits
// are ignored. The result is in local space.
Vec3 CObj::GetBBoxCorner(uint32_t p_dwCorner) const
{
    Vec3 vCorner = m_vLocalBoxOrigin;
    vCorner.x += (p_dwCorner & 1u) != 0 ? m_vLocalBoxSize.x : 0.0f;
    vCorner.y += (p_dwCorner & 2u) != 0 ? m_vLocalBoxSize.y : 0.0f;
    vCorner.z += (p_dwCorner & 4u) != 0 ? m_vLocalBoxSize.z : 0.0f;
    return vCorner;
}

// Past the end of the path its last position is used. Without a path, without position keys or
// when the path gives no value, the present position is the answer, so the caller gets a usable
// position in each case.
Vec3 CObj::GetFuturePos(double p_fTime)
{
    const int32_t iPath = m_xPaths.FindPathAt(p_fTime);
    if (iPath >= 0 && m_xPaths[iPath].NumPosKeys() > 0) {
        ZEM::CVisualisationPath& rxPath = m_xPaths[iPath];
        Vec3 vPos;
        if (rxPath.GetEndTime() <= p_fTime ? rxPath.GetLastPos(vPos) : rxPath.GetPos(p_fTime, vPos)) {
            return vPos;
        }
    }
    return GetPos();
}

// Works like GetFuturePos, but needs rotation keys and passes a fixed window instead of the
// object's own m_fRotBlendTime.
Quat CObj::GetFutureRot(double p_fTime)
{
    const int32_t iPath = m_xPaths.FindPathAt(p_fTime);
    if (iPath >= 0 && m_xPaths[iPath].NumRotKeys() > 0) {
        ZEM::CVisualisationPath& rxPath = m_xPaths[iPath];
        Quat xRot;
        if (rxPath.GetEndTime() <= p_fTime ? rxPath.GetLastRot(kfObjFutureRotWindow, xRot)
                                           : rxPath.GetRot(p_fTime, kfObjFutureRotWindow, xRot)) {
            return xRot;
        }
    }
    return m_qRot;
}

void CObj::ResetAnimTime()
{
    if (m_pxGfxInstance != nullptr) {
        m_pxGfxInstance->m_xCtrl.SetStartTime(-1.0);
    }
}

void CObj::AdaptPathsToTerrain(const ZEM::IVisPathHeights& p_krTerrain, const YRct& p_krArea)
{
    for (int32_t i = 0; i < m_xPaths.NumEntries(); ++i) {
        m_xPaths[i].SnapToGround(p_krTerrain, p_krArea.left, p_krArea.top, p_krArea.right, p_krArea.bottom);
    }
}

void CObj::UpdateGridEntry()
{
    if (CObjMgr* pxMgr = CObjMgr::Get()) {
        pxMgr->MoveObjInGrid(*this);
    }
}

void CObj::RemoveFromPlayerUnitList()
{
    CObjMgr* pxMgr = CObjMgr::Get();
    const cln::IModeView* pkMode = pxMgr != nullptr ? pxMgr->GetMode() : nullptr;
    // In the level editor the state bit stays set as well. Without a manager the bit is still
    // cleared below, though no service is told.
    if (!HasState(kdwStateInUnitList) ||
        (pkMode != nullptr && pkMode->GetModeKind() == cln::IModeView::kiKindLevelEditor)) {
        return;
    }
    if (pxMgr != nullptr) {
        pxMgr->GetServices().RemovePlayerUnit(m_xHandle);
    }
    m_dwState &= ~kdwStateInUnitList;
}

// Returns the object itself when it has no parent or the parent's handle no longer resolves, so
// the result is never null.
const CObj* CObj::GetGroupedParentObj() const
{
    CObjMgr* pxMgr = CObjMgr::Get();
    const CObj* pkParent = HasGroupedParent() && pxMgr != nullptr ? pxMgr->GetObj(GetGroupedParent()) : nullptr;
    return pkParent != nullptr ? pkParent : this;
}

// Checks p_iSteps + 1 objects, starting with this one: 0 accepts only an object without a parent,
// 1 also accepts its direct parent. The limit ends the walk when parents form a loop, or when a
// parent does not resolve and GetGroupedParentObj keeps returning the same object; both give null.
const CObj* CObj::GetGroupedRootParentObj(int32_t p_iSteps) const
{
    const CObj* pkAt = this;
    // The counter has 64 bits so that p_iSteps at the int32_t maximum still ends the loop.
    for (int64_t iStep = 0; iStep <= static_cast<int64_t>(p_iSteps); ++iStep) {
        if (!pkAt->HasGroupedParent()) {
            return pkAt;
        }
        pkAt = pkAt->GetGroupedParentObj();
    }
    return nullptr;
}

// Tells whether a value moving from p_fB to p_fC passed p_fA. The start is excluded and the end
// included, so steps 1 to 2 and 2 to 3 report the threshold 2 once, in the first step. A value
// that did not move crosses nothing, not even in the default mode, which asks for an exact hit.
bool CObj::IsValueCrossed(float p_fA, int32_t p_iMode, float p_fB, float p_fC)
{
    if (p_fB == p_fC) {
        return false;
    }
    switch (p_iMode) {
    case 1:
        return p_fB < p_fA && p_fA <= p_fC;
    case 2:
        return p_fC <= p_fA && p_fA < p_fB;
    case 3:
        // Rising with wrap-around: a move from 350 to 10 crosses 355 and 5, but not 180. Mode 4 is
        // the mirror image for falling values.
        return p_fB >= p_fC ? (p_fA > p_fB || p_fA <= p_fC) : (p_fB < p_fA && p_fA <= p_fC);
    case 4:
        return p_fC >= p_fB ? (p_fA < p_fB || p_fA >= p_fC) : (p_fC <= p_fA && p_fA < p_fB);
    default:
        return p_fA == p_fC;
    }
}

// Builds a 64-bit mask whose upper half is dwHigh, so kdwAlways ends up as bit 51 and kdwSequence
// as bit 53.
uint64_t CObj::GetStateMask(uint32_t p_dwCode) const
{
    constexpr uint32_t kdwAlways = 1u << 19;
    constexpr uint32_t kdwSequence = 1u << 21;
    uint32_t dwLow = 0;
    uint32_t dwHigh = kdwAlways;
    if (p_dwCode == FourCCCode("Bldg") || p_dwCode == FourCCCode("Fiel") || p_dwCode == FourCCCode("Wall")) {
        // Construct levels start at bit 21 and destruct levels at bit 26, which leaves room for
        // construct levels 0 to 4. Construct level 2, destruct level 1 and age 3 set bits 23, 27
        // and 11; age 0 sets no bit.
        dwLow |= 1u << (21 + GetConstructLevel());
        dwLow |= 1u << (26 + GetDestructLevel());
        if (GetAge() >= 1) {
            dwLow |= 1u << (8 + GetAge());
        }
        if (p_dwCode == FourCCCode("Wall")) {
            // Walls carry no upper bits at all, not even kdwAlways.
            dwHigh = 0;
        }
    } else if (p_dwCode == FourCCCode("Ship")) {
        dwLow |= 1u << (26 + GetDestructLevel());
    } else if (p_dwCode == FourCCCode("Misc")) {
        CObjMgr* pxMgr = CObjMgr::Get();
        cln::IObjRenderEnv* pxEnv = pxMgr != nullptr ? pxMgr->GetRenderEnv() : nullptr;
        if (pxEnv != nullptr && pxEnv->IsAutoSequence()) {
            dwHigh |= kdwSequence;
        }
    }
    return static_cast<uint64_t>(dwHigh) << 32 | dwLow;
}
