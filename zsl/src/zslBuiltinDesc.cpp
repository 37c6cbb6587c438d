/*
 * Fills the type manager's built-in ids with descriptors named after their type entries; ids that
 * are unregistered or already served are skipped, so a repeated run replaces nothing.
 */
#include "zslBuiltinDesc.h"

#include "zsl/zslTypeMgr.h"

#include <memory>

CBuiltinClassDesc::CBuiltinClassDesc(CZSLProcess* p_pxProcess, int32_t p_iTypeId, const CTypeEntry& p_krEntry)
    : CClassDesc(p_pxProcess)
{
    m_sName = p_krEntry.m_sName;
    m_iTypeId = p_iTypeId;
}

int32_t InstallBuiltinClassDescs(CTypeMgr& p_rxTypes)
{
    int32_t iInstalled = 0;
    for (int32_t iTypeId = kiTypeVec2; iTypeId <= kiTypeProcRef; ++iTypeId) {
        const CTypeEntry* pkEntry = p_rxTypes.GetType(iTypeId);
        if (pkEntry == nullptr || pkEntry->m_pxDesc != nullptr) {
            continue;
        }
        auto pxDesc = std::make_unique<CBuiltinClassDesc>(p_rxTypes.GetProcess(), iTypeId, *pkEntry);
        // Ownership passes only when SetClassDesc accepts; after a refusal pxDesc still deletes
        // the descriptor.
        if (p_rxTypes.SetClassDesc(iTypeId, pxDesc.get())) {
            pxDesc.release();
            ++iInstalled;
        }
    }
    return iInstalled;
}
