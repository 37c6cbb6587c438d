#pragma once
// A building as the wall map stamped it: class, owner, position and
// rotation at that moment. Removing the stamp goes through this record, not
// through the live object, whose fields may have changed since.
#include "clnObjects/clnObj.h"
#include "zem/zemObjBase.h"

namespace cln {

class CPlacedBuilding : public ZEM::CObjBase
{
public:
    explicit CPlacedBuilding(const CObj& p_krObj) : m_sClass(p_krObj.GetClassName())
    {
        SetType(p_krObj.GetType());
        SetOwner(p_krObj.GetOwner());
        const Vec3 vPos = p_krObj.GetPos();
        ZEM::CObjBase::SetPos(vPos.x, vPos.y, vPos.z);
        const Quat xRot = p_krObj.GetRot();
        SetRot(xRot.x, xRot.y, xRot.z, xRot.w);
    }

    YStr GetClassName() const override { return m_sClass; }

private:
    YStr m_sClass;
};

}  // namespace cln
