// The compile pass of a build: every procedure of every class that this
// build declared, and the classes each one's code refers to.
#include "zslc/zslcBuildDriver.h"

#include "zsl/zslScriptClass.h"
#include "zsl/zslSystem.h"
#include "zslcCompileClass.h"
#include "zslcCompiler.h"
#include "zslcExporter.h"
#include "zslcMessages.h"

bool CScriptBuildDriver::CompilePass()
{
    if (m_bExportMode) {
        return ExportPass();
    }
    m_rxCompiler.SetOptimize(m_rxSystem.GetOptimizeCode());
    for (CClassDecl* pxClass : *m_pxOrdered) {
        if (!CompileNested(*pxClass)) {
            return false;
        }
    }
    return true;
}

bool CScriptBuildDriver::ExportPass()
{
    // One exporter per run: its lists and its name seed start empty, so an
    // unchanged source exports to the same text again.
    CScriptExporter xExporter(&m_rxTypes);
    xExporter.SetSettings(m_xExportSettings);
    for (CClassDecl* pxClass : *m_pxOrdered) {
        xExporter.ExportClass(*pxClass);
    }
    if (!xExporter.ExportAll()) {
        return Fail(CCompileError::kiStageBackend, kiMsgInternal, xExporter.GetMessage(), "");
    }
    return true;
}

bool CScriptBuildDriver::CompileNested(CClassDecl& p_rxClass)
{
    if (!p_rxClass.m_bDescBound) {
        if (!CompileClassProcedures(m_rxCompiler, p_rxClass, m_xError)) {
            return false;
        }
        // Besides the code, the base and the member types count as referred:
        // a class referring to a derived class is then rebuilt with the base.
        CScriptClassDesc& rxDesc = *p_rxClass.m_pxDesc;
        rxDesc.ResolveTypeID(rxDesc.m_iBaseTypeId);
        for (const CClassMember& rkMember : rxDesc.m_vxMembers) {
            rxDesc.ResolveTypeID(rkMember.m_xType.m_iTypeId);
        }
    }
    for (CClassDecl* pxNested : p_rxClass.m_xClasses) {
        if (!CompileNested(*pxNested)) {
            return false;
        }
    }
    return true;
}
