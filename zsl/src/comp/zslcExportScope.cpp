// Translation scopes of the script exporter.
#include "zslcExportScope.h"

#include <algorithm>
#include <cstring>

// Keeps the names visible at one point of a method body as a chain of nested scopes, each owning
// at most one child and pointing back to its parent. AddVariable keeps each scope's list sorted by
// strcmp, which Find needs for its binary search before it moves on to the parent. Only the root
// stores the class descriptor.
CExportScope::CExportScope(const CClassDesc* p_pkClass) : m_pkClass(p_pkClass) {}

CExportScope::CExportScope(CExportScope* p_pxParent) : m_pxParent(p_pxParent), m_iDepth(p_pxParent->m_iDepth + 1) {}

CExportScope& CExportScope::OpenChild()
{
    // A reference returned by an earlier call on this scope dangles from here on.
    m_pxChild.reset(new CExportScope(this));
    return *m_pxChild;
}

void CExportScope::AddVariable(const YStr& p_krName, int32_t p_iTypeId, int32_t p_iFlags)
{
    // lower_bound stops before equal names, so a redeclared name hides its older entry from Find.
    const auto xAt = std::lower_bound(m_vxVariables.begin(), m_vxVariables.end(), p_krName,
                                      [](const SVariable& p_krVar, const YStr& p_krKey) {
                                          return std::strcmp(p_krVar.m_sName.c_str(), p_krKey.c_str()) < 0;
                                      });
    m_vxVariables.insert(xAt, SVariable{p_krName, p_iTypeId, p_iFlags});
}

bool CExportScope::Find(const YStr& p_krName, int32_t& po_riTypeId, int32_t& po_riFlags) const
{
    for (const CExportScope* pkScope = this; pkScope != nullptr; pkScope = pkScope->m_pxParent) {
        const auto xAt = std::lower_bound(pkScope->m_vxVariables.begin(), pkScope->m_vxVariables.end(), p_krName,
                                          [](const SVariable& p_krVar, const YStr& p_krKey) {
                                              return std::strcmp(p_krVar.m_sName.c_str(), p_krKey.c_str()) < 0;
                                          });
        // The search may stop at the next greater name, hence the equality test; on a miss both
        // outputs stay untouched.
        if (xAt != pkScope->m_vxVariables.end() && xAt->m_sName == p_krName) {
            po_riTypeId = xAt->m_iTypeId;
            po_riFlags = xAt->m_iFlags;
            return true;
        }
    }
    return false;
}

const CClassDesc* CExportScope::GetClassDesc() const
{
    const CExportScope* pkScope = this;
    while (pkScope->m_pxParent != nullptr) {
        pkScope = pkScope->m_pxParent;
    }
    return pkScope->m_pkClass;
}
