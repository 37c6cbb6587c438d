/*
 * Holds a method's name and parameter types and answers two questions about them: whether two
 * signatures are identical, and whether a declared one accepts a given call. It also builds a text
 * form and reads or writes itself through an archive.
 */
#include "zsl/zslMethodSig.h"

#include "yem/yArc.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslTypeMgr.h"

CMethodSignature::CMethodSignature(const YStr& p_krName, const CTypeRef& p_krParam) : m_sName(p_krName)
{
    m_vxParams.AddEntry(p_krParam);
}

CMethodSignature::CMethodSignature(const YStr& p_krName, const CTypeRef& p_krParam1, const CTypeRef& p_krParam2)
    : m_sName(p_krName)
{
    m_vxParams.AddEntry(p_krParam1);
    m_vxParams.AddEntry(p_krParam2);
}

CMethodSignature::CMethodSignature(const YStr& p_krName, const DynArray<CTypeRef>& p_krParams)
    : m_sName(p_krName), m_vxParams(p_krParams)
{
}

bool CMethodSignature::operator==(const CMethodSignature& p_krOther) const
{
    if (this == &p_krOther) {
        return true;
    }
    if (m_sName != p_krOther.m_sName || m_vxParams.NumEntries() != p_krOther.m_vxParams.NumEntries()) {
        return false;
    }
    for (int32_t i = 0; i < m_vxParams.NumEntries(); ++i) {
        if (m_vxParams[i] != p_krOther.m_vxParams[i]) {
            return false;
        }
    }
    return true;
}

// Tells whether an argument fits a declared parameter. Equal types always fit; otherwise both must
// be pointers or both not. After that the null type on either side fits, and it is tested before
// the class lookup because it needs no class description.
bool CMethodSignature::IsArgumentCompatible(const CTypeMgr& p_krTypeMgr, const CTypeRef& p_krDeclared,
                                            const CTypeRef& p_krArgument)
{
    if (p_krDeclared == p_krArgument) {
        return true;
    }
    if (p_krDeclared.IsPointer() != p_krArgument.IsPointer()) {
        return false;
    }
    if (p_krDeclared.m_iTypeId == kiTypeNull || p_krArgument.m_iTypeId == kiTypeNull) {
        return true;
    }
    const CClassDesc* pkDeclared = p_krTypeMgr.GetClassDesc(p_krDeclared.m_iTypeId);
    const CClassDesc* pkArgument = p_krTypeMgr.GetClassDesc(p_krArgument.m_iTypeId);
    // The direction matters: a derived argument fits a base parameter, not the reverse. A type
    // without a class description fits nothing but itself or the null type.
    return pkDeclared != nullptr && pkArgument != nullptr && pkDeclared->IsBaseOf(pkArgument);
}

// Not symmetric: this object is the declaration and p_krCall the call.
bool CMethodSignature::IsCallableWith(const CTypeMgr& p_krTypeMgr, const CMethodSignature& p_krCall) const
{
    if (m_sName != p_krCall.m_sName || m_vxParams.NumEntries() != p_krCall.m_vxParams.NumEntries()) {
        return false;
    }
    for (int32_t i = 0; i < m_vxParams.NumEntries(); ++i) {
        if (!IsArgumentCompatible(p_krTypeMgr, m_vxParams[i], p_krCall.m_vxParams[i])) {
            return false;
        }
    }
    return true;
}

YStr CMethodSignature::GetSignatureText(const CTypeMgr& p_krTypeMgr, bool p_bWithSignatures) const
{
    YStr sText = m_sName;
    for (const CTypeRef& krParam : m_vxParams) {
        // Each parameter adds '@' and its type, giving name@type1@type2; without parameters only
        // the name remains.
        sText += YStr('@');
        sText += p_krTypeMgr.GetSignatureTypeText(krParam, p_bWithSignatures);
    }
    return sText;
}

bool CMethodSignature::DoArc(YArc& p_rxArc)
{
    DoYArc(p_rxArc, m_sName);
    int32_t iCount = m_vxParams.NumEntries();
    DoYArc(p_rxArc, iCount);
    if (p_rxArc.Reading()) {
        if (iCount < 0) {
            p_rxArc.Drop();
            return false;
        }
        // Shrink at once; grow only as parameters really arrive.
        if (iCount < m_vxParams.NumEntries()) {
            m_vxParams.SetArraySize(iCount);
        }
    }
    for (int32_t i = 0; i < iCount && p_rxArc.IsOpen(); ++i) {
        // Existing entries are overwritten first: reading three parameters into a signature that
        // has one reuses entry 0 and appends two. A huge count in a broken archive thus allocates
        // nothing in advance.
        if (i == m_vxParams.NumEntries()) {
            m_vxParams.NewEntry();
        }
        m_vxParams[i].DoArc(p_rxArc);
    }
    return p_rxArc.IsOpen();
}
