#include "zslClassDesc.h"

#include "zslProcess.h"
#include "zslTypeMgr.h"

const CClassDesc* CClassDesc::GetDirectBase() const
{
    if (m_iBaseTypeId < 0 || m_pxProcess == nullptr) {
        return nullptr;
    }
    return m_pxProcess->GetTypeMgr().GetClassDesc(m_iBaseTypeId);
}

bool CClassDesc::IsBaseOf(const CClassDesc* p_pkOther) const
{
    return IsDerivedFrom(p_pkOther, this);
}

const CClassDesc* CClassDesc::GetBaseClass(int32_t p_iSteps) const
{
    const CClassDesc* pkClass = this;
    for (int32_t i = 0; i < p_iSteps && pkClass != nullptr && i < kiMaxBaseDepth; ++i) {
        pkClass = pkClass->GetDirectBase();
    }
    return p_iSteps <= kiMaxBaseDepth ? pkClass : nullptr;
}

YStr CClassDesc::GetMemberName(int32_t p_iIndex) const
{
    const CClassDesc* pkClass = this;
    for (int32_t i = 0; i < kiMaxBaseDepth && pkClass != nullptr; ++i) {
        if (p_iIndex >= pkClass->m_iInheritedMembers) {
            const int32_t iOwn = p_iIndex - pkClass->m_iInheritedMembers;
            return iOwn < pkClass->m_vxMembers.NumEntries() ? pkClass->m_vxMembers[iOwn].m_sName : YStr("<?>");
        }
        if (p_iIndex < 0) {
            break;
        }
        pkClass = pkClass->GetDirectBase();
    }
    return YStr("<?>");
}

bool IsDerivedFrom(const CClassDesc* p_pkClass, const CClassDesc* p_pkBase)
{
    if (p_pkClass == nullptr || p_pkBase == nullptr) {
        return false;
    }
    const CClassDesc* pkClass = p_pkClass;
    for (int32_t i = 0; i <= CClassDesc::kiMaxBaseDepth && pkClass != nullptr; ++i) {
        if (pkClass->m_iTypeId == p_pkBase->m_iTypeId) {
            return true;
        }
        pkClass = pkClass->GetBaseClass(1);
    }
    return false;
}
