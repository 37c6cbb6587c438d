// The oriented boxes of a client object and the world places of its link
// points.
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjDesc.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjSupport.h"
#include "yem/yFourCC.h"

namespace {

// The box from origin o and size s in object space, placed in the world.
ZEM::COBox ObjBoxPlaced(const Vec3& p_krvOrigin, const Vec3& p_krvSize, const Quat& p_krxRot, const Vec3& p_krvPos)
{
    ZEM::COBox xBox;
    // The origin is turned before the position is added, so the box swings about the object's
    // position and not about its own corner. Origin (1, 0, 0), a quarter turn that takes x to y,
    // and position (10, 0, 0) put the corner at (10, 1, 0).
    const Vec3 vOrigin = cln::ObjQuatTurn(p_krxRot, p_krvOrigin);
    xBox.m_vOrigin = Vec3(vOrigin.x + p_krvPos.x, vOrigin.y + p_krvPos.y, vOrigin.z + p_krvPos.z);
    // The edges are turned but not moved, as they are directions that carry the box's lengths. A
    // size component of 0 gives a zero edge.
    xBox.m_avEdge[0] = cln::ObjQuatTurn(p_krxRot, Vec3(p_krvSize.x, 0.0f, 0.0f));
    xBox.m_avEdge[1] = cln::ObjQuatTurn(p_krxRot, Vec3(0.0f, p_krvSize.y, 0.0f));
    xBox.m_avEdge[2] = cln::ObjQuatTurn(p_krxRot, Vec3(0.0f, 0.0f, p_krvSize.z));
    return xBox;
}

}  // namespace

ZEM::COBox CObj::GetOBox() const
{
    return ObjBoxPlaced(m_vLocalBoxOrigin, m_vLocalBoxSize, GetRot(), GetPos());
}

void CObj::RemakeRenderOBox() const
{
    const Quat& krxRot = GetRot();
    const Vec3& krvPos = GetPos();
    // The four inputs are stored beside the box they produced, so that comparing them with the
    // current values can tell whether the box still fits. A further input to the box would need a
    // key of its own here.
    m_xRenderBox = ObjBoxPlaced(m_vLocalBoxOrigin, m_vLocalBoxSize, krxRot, krvPos);
    m_xBoxKeyRot = krxRot;
    m_vBoxKeyPos = krvPos;
    m_vBoxKeyOrigin = m_vLocalBoxOrigin;
    m_vBoxKeySize = m_vLocalBoxSize;
}

// Without a description the result is false and the output box keeps what the caller put in it.
bool CObj::GetGfxBox(ZEM::CAABox& po_rxBox) const
{
    const cln::IObjDesc* pkDesc = GetObjDesc();
    if (pkDesc == nullptr) {
        return false;
    }
    po_rxBox = ZEM::CAABox(pkDesc->GetBoxOrigin(), pkDesc->GetBoxSize());
    return true;
}

ZEM::COBox CObj::GetGfxOBox() const
{
    // The zero box is the fallback when GetGfxBox fails: its result is not looked at, and the
    // object then gets a box without extent at its position.
    ZEM::CAABox xBox(Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f));
    GetGfxBox(xBox);
    return ObjBoxPlaced(xBox.m_vOrigin, xBox.m_vSize, GetRot(), GetPos());
}

ZEM::COBox CObj::GetGroupOBox(bool p_bVisibleOnly) const
{
    ZEM::COBox xBox = GetOBox();
    CObjMgr* pxMgr = CObjMgr::Get();
    if (!HasGroupedChildren() || pxMgr == nullptr) {
        return xBox;
    }
    // The object's own first edge is put back after the children are merged, so the group box
    // keeps it whatever AddOBox makes of that edge.
    const Vec3 vFirstEdge = xBox.m_avEdge[0];
    for (const TGroupedChild& krSlot : m_axGroupedChildren) {
        const CObj* pkChild = krSlot.m_byAux != 0 ? pxMgr->GetObj(krSlot.m_xGuid) : nullptr;
        // Slots whose m_byAux is zero are not looked up. Characters never widen the group box, and
        // hidden children are left out only when the caller asks for visible ones.
        if (pkChild == nullptr || pkChild->GetType() == CFourCC("CHTR").GetValue() ||
            (p_bVisibleOnly && pkChild->GetVisibleMask() == 0)) {
            continue;
        }
        xBox.AddOBox(pkChild->GetOBox());
    }
    xBox.m_avEdge[0] = vFirstEdge;
    return xBox;
}

// The position stays in object space, and the link's rotation is read but dropped. The first link
// point with the id wins; without a match po_rvPos is not written.
bool CObj::GetLinkPosObj(const YStr& p_krName, Vec3& po_rvPos) const
{
    const cln::IObjDesc* pkDesc = GetObjDesc();
    if (pkDesc == nullptr) {
        return false;
    }
    const uint32_t dwId = CFourCC(p_krName).GetValue();
    for (int32_t i = 0; i < pkDesc->NumLinkPoints(); ++i) {
        if (pkDesc->GetLinkPointId(i) == dwId) {
            Quat xRot;
            pkDesc->GetLinkPoint(i, po_rvPos, xRot);
            return true;
        }
    }
    return false;
}

bool CObj::GetLinkPosRotWorld(uint32_t p_dwLinkId, Vec3& po_rvPos, Quat& po_rxRot) const
{
    // The poses of attached graphics live in the render back end; until it
    // exists the description's link points answer.
    const cln::IObjDesc* pkDesc = m_pkGfxEntry != nullptr && m_iGfxID >= 0 ? GetObjDesc() : nullptr;
    if (pkDesc == nullptr) {
        return false;
    }
    for (int32_t i = 0; i < pkDesc->NumLinkPoints(); ++i) {
        if (pkDesc->GetLinkPointId(i) != p_dwLinkId) {
            continue;
        }
        Vec3 vLocal;
        Quat xLocal;
        pkDesc->GetLinkPoint(i, vLocal, xLocal);
        // The local place is turned by the object's rotation first and then moved by its position.
        const Vec3 vTurned = cln::ObjQuatTurn(GetRot(), vLocal);
        const Vec3 vPos = GetPos();
        po_rvPos = Vec3(vTurned.x + vPos.x, vTurned.y + vPos.y, vTurned.z + vPos.z);
        // The order of the factors matters, as quaternion products do not commute: the object's
        // rotation stands on the left, the link's own on the right.
        po_rxRot = GetRot() * xLocal;
        return true;
    }
    return false;
}
