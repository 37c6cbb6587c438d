/*
 * Shows a debug text near an object: the offset is turned by the object's rotation, added to its
 * position, and the id from the services is kept. An id of -1 means no text, and setting one
 * removes the previous text first. Without an object manager the offset is still stored but no
 * text is added.
 */
#include "clnObj.h"
#include "clnObjMgr.h"
#include "clnObjServices.h"

namespace {

cln::IObjServices* ObjDebugTextServices()
{
    CObjMgr* pxMgr = CObjMgr::Get();
    return pxMgr != nullptr ? &pxMgr->GetServices() : nullptr;
}

// v + 2w (u x v) + 2 u x (u x v) for the unit quaternion (u, w).
Vec3 ObjDebugTextTurn(const Quat& p_krxRot, const Vec3& p_krvV)
{
    const Vec3 vU(p_krxRot.x, p_krxRot.y, p_krxRot.z);
    const auto xCross = [](const Vec3& p_krvA, const Vec3& p_krvB) {
        return Vec3(p_krvA.y * p_krvB.z - p_krvA.z * p_krvB.y, p_krvA.z * p_krvB.x - p_krvA.x * p_krvB.z,
                    p_krvA.x * p_krvB.y - p_krvA.y * p_krvB.x);
    };
    // A quarter turn about z (z = w = 0.7071) takes (1, 0, 0) to (0, 1, 0).
    const Vec3 vT = xCross(vU, p_krvV);
    const Vec3 vTT = xCross(vU, vT);
    return Vec3(p_krvV.x + 2.0f * (p_krxRot.w * vT.x + vTT.x), p_krvV.y + 2.0f * (p_krxRot.w * vT.y + vTT.y),
                p_krvV.z + 2.0f * (p_krxRot.w * vT.z + vTT.z));
}

}  // namespace

void CObj::SetDebugText(const YStr& p_krText, const Vec3& p_krvOffset)
{
    RemoveDebugText();
    m_vDebugTextOffset = p_krvOffset;
    cln::IObjServices* pxServices = ObjDebugTextServices();
    if (pxServices == nullptr) {
        return;
    }
    const Vec3 vTurned = ObjDebugTextTurn(GetRot(), p_krvOffset);
    const Vec3 vPos = GetPos();
    m_iDebugText = pxServices->AddDebugText(p_krText, Vec3(vPos.x + vTurned.x, vPos.y + vTurned.y, vPos.z + vTurned.z));
}

void CObj::RemoveDebugText()
{
    if (m_iDebugText == -1) {
        return;
    }
    if (cln::IObjServices* pxServices = ObjDebugTextServices()) {
        pxServices->RemoveDebugText(m_iDebugText);
    }
    // Forgotten even when no services were there to remove it.
    m_iDebugText = -1;
}
