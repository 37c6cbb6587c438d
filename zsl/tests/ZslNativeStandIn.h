#pragma once
// The common part of the native objects tests register with the runtime:
// no copy, no base part, no member holders, a native object always carried.
// A stand-in only says what its methods do.
#include "zsl/zslInstance.h"

#include <cstdint>

namespace zsltest {

class CNativeStandIn : public CClassInstance
{
public:
    CNativeStandIn(CZSLProcess* p_pxProcess, int32_t p_iTypeId, uint32_t p_iFlags);

    CClassInstance* Clone() const override;
    CClassInstance* GetBasePart() const override;
    CClassInstance* GetMemberHolder(int32_t p_iIndex, CZSLProcess* p_pxProcess) override;
    bool IsNativeInstance() const override;
    bool CarriesNativeObject() const override;
};

}  // namespace zsltest
