#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjServices.h"

namespace {

cln::IObjServices* ObjDebugTextServices()
{
    CObjMgr* pxMgr = CObjMgr::Get();
    return pxMgr != nullptr ? &pxMgr->GetServices() : nullptr;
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
    const Vec3 vTurned = cln::ObjQuatTurn(GetRot(), p_krvOffset);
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
    m_iDebugText = -1;
}
