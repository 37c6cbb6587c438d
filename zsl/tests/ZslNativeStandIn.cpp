/*
 * Fixed answers shared by the tests' native objects: requests for a copy, base part or member
 * holder give null, both native checks give true, and construction passes straight to
 * CClassInstance.
 */
#include "ZslNativeStandIn.h"

namespace zsltest {

CNativeStandIn::CNativeStandIn(CZSLProcess* p_pxProcess, int32_t p_iTypeId, uint32_t p_iFlags)
    : CClassInstance(p_pxProcess, p_iTypeId, p_iFlags)
{
}

CClassInstance* CNativeStandIn::Clone() const
{
    return nullptr;
}

CClassInstance* CNativeStandIn::GetBasePart() const
{
    return nullptr;
}

CClassInstance* CNativeStandIn::GetMemberHolder(int32_t, CZSLProcess*)
{
    return nullptr;
}

bool CNativeStandIn::IsNativeInstance() const
{
    return true;
}

bool CNativeStandIn::CarriesNativeObject() const
{
    return true;
}

}  // namespace zsltest
