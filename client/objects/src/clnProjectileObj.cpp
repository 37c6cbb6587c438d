/*
 * A projectile that enrolls itself with its object manager when built and withdraws by handle when
 * destroyed.
 */
#include "clnObjects/clnProjectileObj.h"

#include "clnObjects/clnObjMgr.h"

namespace cln {

CProjectileObj::CProjectileObj(CObjMgr& p_rxMgr) : m_rxMgr(p_rxMgr)
{
    m_rxMgr.AddLocalObj(this);
    SetState(kdwStateAlwaysDynamic, true);
}

CProjectileObj::~CProjectileObj()
{
    m_rxMgr.RemoveLocalObj(GetHandle());
}

}  // namespace cln
