// Natives of the script classes CGuid and CFourCC: plain values over the
// base library's types.
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zslBaseLib.zslbind.h"

// CGuid
CGuid* ZslNative_CGuid_constructor(CClassInstance*)
{
    return new CGuid();
}
// Returns the target itself so that script assignments can be chained.
CGuid* ZslNative_CGuid_op_Assign(CGuid* p_pxSelf, const CGuid& p_kxrGuid)
{
    *p_pxSelf = p_kxrGuid;
    return p_pxSelf;
}
int32_t ZslNative_CGuid_Compare(CGuid* p_pxSelf, const CGuid& p_kxrGuid)
{
    return p_pxSelf->Compare(p_kxrGuid);
}
void ZslNative_CGuid_FromString(CGuid* p_pxSelf, const YStr& p_ksrGuid)
{
    p_pxSelf->FromYStr(p_ksrGuid);
}
// On Windows a successful call returns before the warning. Elsewhere no id is made: the guid is
// reset to its default value, losing any id it held, and the warning is logged on each call.
void ZslNative_CGuid_Generate(CGuid* p_pxSelf)
{
#ifdef _WIN32
    if (p_pxSelf->Generate()) {
        return;
    }
#else
    *p_pxSelf = CGuid();
#endif
    YLogHook::Log("Zsl", kiLogWarn, "CGuid.Generate: no new id, the guid stays null");
}
uint32_t ZslNative_CGuid_HashVal(CGuid* p_pxSelf)
{
    return HashVal(*p_pxSelf);
}
bool ZslNative_CGuid_IsNull(CGuid* p_pxSelf)
{
    return p_pxSelf->IsNull();
}
YStr ZslNative_CGuid_ToString(CGuid* p_pxSelf)
{
    return p_pxSelf->ToString();
}
bool ZslNative_CGuid_op_NotEqual(CGuid* p_pxSelf, const CGuid& p_kxrGuid)
{
    return *p_pxSelf != p_kxrGuid;
}
bool ZslNative_CGuid_op_Equal(CGuid* p_pxSelf, const CGuid& p_kxrGuid)
{
    return *p_pxSelf == p_kxrGuid;
}

// CFourCC
CFourCC* ZslNative_CFourCC_constructor(CClassInstance*)
{
    return new CFourCC();
}
CFourCC* ZslNative_CFourCC_op_Assign(CFourCC* p_pxSelf, const CFourCC& p_kxrFourCC)
{
    *p_pxSelf = p_kxrFourCC;
    return p_pxSelf;
}
// Gives the same text as ToString below; both script names lead to one conversion, so a change to
// one should be made in both.
YStr ZslNative_CFourCC_AsString(CFourCC* p_pxSelf)
{
    return FourCCToYStr(*p_pxSelf);
}
CFourCC* ZslNative_CFourCC_constructor_2(CClassInstance*, int32_t p_iVal)
{
    // The cast keeps the bit pattern, so a negative script int is valid input: -1 becomes
    // 0xffffffff.
    return new CFourCC(static_cast<uint32_t>(p_iVal));
}
CFourCC* ZslNative_CFourCC_constructor_3(CClassInstance*, const YStr& p_ksrString)
{
    return new CFourCC(p_ksrString);
}
YStr ZslNative_CFourCC_ToString(CFourCC* p_pxSelf)
{
    return FourCCToYStr(*p_pxSelf);
}
// The text goes through the same conversion as the string constructor, so building from a string
// and assigning one give equal codes.
CFourCC* ZslNative_CFourCC_op_Assign_2(CFourCC* p_pxSelf, const YStr& p_ksrString)
{
    *p_pxSelf = CFourCC(p_ksrString);
    return p_pxSelf;
}
// The text is turned into a code first and the codes are compared, not the strings. Texts that
// convert to the same code therefore count as equal.
bool ZslNative_CFourCC_op_Equal(CFourCC* p_pxSelf, const YStr& p_ksrString)
{
    return *p_pxSelf == CFourCC(p_ksrString);
}
bool ZslNative_CFourCC_op_NotEqual(CFourCC* p_pxSelf, const YStr& p_ksrString)
{
    return *p_pxSelf != CFourCC(p_ksrString);
}
// The overloads on two codes compare directly, without any conversion.
bool ZslNative_CFourCC_op_NotEqual_2(CFourCC* p_pxSelf, const CFourCC& p_kxrFourCC)
{
    return *p_pxSelf != p_kxrFourCC;
}
bool ZslNative_CFourCC_op_Equal_2(CFourCC* p_pxSelf, const CFourCC& p_kxrFourCC)
{
    return *p_pxSelf == p_kxrFourCC;
}
