#pragma once
// A method name with its parameter types: what overload resolution and the
// built-in method tables compare. The return type is not part of it.
#include "yem/DynArray.h"
#include "yem/yStr.h"
#include "zsl/zslType.h"

class CTypeMgr;
class YArc;

class CMethodSignature
{
public:
    CMethodSignature() = default;
    explicit CMethodSignature(const YStr& p_krName) : m_sName(p_krName) {}
    CMethodSignature(const YStr& p_krName, const CTypeRef& p_krParam);
    CMethodSignature(const YStr& p_krName, const CTypeRef& p_krParam1, const CTypeRef& p_krParam2);
    CMethodSignature(const YStr& p_krName, const DynArray<CTypeRef>& p_krParams);

    // Same name (case-sensitive), same count and pairwise the same types.
    bool operator==(const CMethodSignature& p_krOther) const;
    bool operator!=(const CMethodSignature& p_krOther) const { return !(*this == p_krOther); }

    // Whether a call with the argument types of p_krCall may select this
    // method: no implicit conversion between different simple types; null
    // fits any position; a class parameter takes that class and classes
    // derived from it, but a pointer only a pointer.
    bool IsCallableWith(const CTypeMgr& p_krTypeMgr, const CMethodSignature& p_krCall) const;

    // "Name@int@^CFoo"; with p_bWithSignatures callable parameters add
    // their "<ret@param...>".
    YStr GetSignatureText(const CTypeMgr& p_krTypeMgr, bool p_bWithSignatures) const;

    // Name, then int32 count and each parameter in the long form. Returns
    // whether the archive is still open.
    bool DoArc(YArc& p_rxArc);

    YStr m_sName;
    DynArray<CTypeRef> m_vxParams;

private:
    static bool IsArgumentCompatible(const CTypeMgr& p_krTypeMgr, const CTypeRef& p_krDeclared,
                                     const CTypeRef& p_krArgument);
};
