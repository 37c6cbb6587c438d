/*
 * Keeps at most one debug text per object and moves it along with the object. m_iDebugText holds
 * the id given by the services, or -1 for none, and the services are reached through the object
 * manager, which may be absent.
 */
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjServices.h"

namespace {

cln::IObjServices* ObjDebugTextServices()
{
    CObjMgr* pxMgr = CObjMgr::Get();
    return pxMgr != nullptr ? &pxMgr->GetServices() : nullptr;
}

Vec3 ObjDebugTextAt(const Vec3& p_krvPos, const Quat& p_krxRot, const Vec3& p_krvOffset)
{
    const Vec3 vTurned = cln::ObjQuatTurn(p_krxRot, p_krvOffset);
    return Vec3(p_krvPos.x + vTurned.x, p_krvPos.y + vTurned.y, p_krvPos.z + vTurned.z);
}

}  // namespace

void CObj::SetDebugText(const YStr& p_krText, const Vec3& p_krvOffset)
{
    // The old text goes first, since its id is about to be overwritten and could not be removed
    // afterwards.
    RemoveDebugText();
    // The offset is kept in object space, so UpdateDebugTextPos can turn it with the object's
    // current rotation.
    m_vDebugTextOffset = p_krvOffset;
    cln::IObjServices* pxServices = ObjDebugTextServices();
    if (pxServices == nullptr) {
        return;
    }
    m_iDebugText = pxServices->AddDebugText(p_krText, ObjDebugTextAt(GetPos(), GetRot(), p_krvOffset));
}

void CObj::UpdateDebugTextPos()
{
    if (m_iDebugText == -1) {
        return;
    }
    if (cln::IObjServices* pxServices = ObjDebugTextServices()) {
        pxServices->MoveDebugText(m_iDebugText, ObjDebugTextAt(GetPos(), GetRot(), m_vDebugTextOffset));
    }
}

void CObj::RemoveDebugText()
{
    if (m_iDebugText == -1) {
        return;
    }
    if (cln::IObjServices* pxServices = ObjDebugTextServices()) {
        pxServices->RemoveDebugText(m_iDebugText);
    }
    // The id is dropped even when no services could be reached.
    m_iDebugText = -1;
}
