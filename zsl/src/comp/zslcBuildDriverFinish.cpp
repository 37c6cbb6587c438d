// The end of a build: the checks that can still refuse it, then either the
// commit of the new classes, their statics and the files' time stamps, or
// the return of the previous classes. Also the compiler seam.
#include "zslc/zslcBuildDriver.h"

#include "zsl/zslProcess.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"
#include "zslcCompiler.h"
#include "zslcMessages.h"

bool CScriptBuildDriver::Finish(const DynArray<YStr>& p_krFiles, bool p_bPassed)
{
    // A running program's instances keep the old layouts, so a changed
    // member list refuses the build. After a failed pass the classes go back
    // anyway, and a half-declared class would only hide the real message.
    // An export replaces nothing, so a running program does not refuse it.
    const bool bOk = p_bPassed && (m_bExportMode || CheckReplacedLayouts()) && CheckPrefixViolations();
    // An export only reads the new classes: the previous ones go back and
    // no time stamp is stored, so the next incremental compile still runs.
    if (!bOk || m_bExportMode) {
        RollBack();
        return bOk;
    }
    if (!bOk) {
        RollBack();
        return false;
    }
    if (m_bCreateStatics && !m_bExportMode) {
        TakeOverStatics();
    }
    m_rxTypes.CommitPendingClasses();
    m_rxTypes.UpdateSourceTimes(p_krFiles);
    ClearSources();
    return true;
}

bool CScriptBuildDriver::CheckReplacedLayouts()
{
    CClassDesc* pxOffending = nullptr;
    if (!m_rxSystem.IsRunning() || m_rxTypes.ValidatePendingClasses(&pxOffending)) {
        return true;
    }
    const YStr sName = pxOffending != nullptr ? pxOffending->m_sName : YStr("unknown");
    m_xError.SetFileName(YStr(""));
    m_xError.Set(CCompileError::kiStageBackend, kiMsgRebuildLayout, sName.c_str(), "", -1);
    return false;
}

bool CScriptBuildDriver::CheckPrefixViolations()
{
    YStr sText;
    if (!GetCompilerErrorText(sText)) {
        return true;
    }
    m_xError.SetMessage(sText);
    m_xError.SetFileName(YStr(""));
    return false;
}

void CScriptBuildDriver::TakeOverStatics()
{
    for (int32_t iTypeId : m_viRegistered) {
        auto* pxNew = dynamic_cast<CScriptClassDesc*>(m_rxTypes.GetClassDesc(iTypeId));
        if (pxNew == nullptr) {
            continue;
        }
        const CTypeEntry* pkPrevious = m_rxTypes.GetPendingEntry(iTypeId);
        auto* pxOld = pkPrevious != nullptr ? dynamic_cast<CScriptClassDesc*>(pkPrevious->m_pxDesc) : nullptr;
        // Holders only fit a class with the same members; a changed class
        // (possible before the program runs) starts with fresh ones.
        if (pxOld != nullptr && !pxNew->m_bStaticsCreated && pxOld->m_bStaticsCreated &&
            pxOld->m_vxMembers == pxNew->m_vxMembers) {
            pxNew->ExchangeStaticMembers(*pxOld);
        }
        pxNew->CreateStaticMembers();
    }
}

void CScriptBuildDriver::RollBack()
{
    m_rxTypes.RollbackPendingClasses();
    // The parsed nodes may point at descriptors that are gone now.
    ClearSources();
}

// ---- the compiler seam ----

CScriptCompiler::CScriptCompiler() = default;

CScriptCompiler::~CScriptCompiler() = default;

std::unique_ptr<CScriptBuilder> CScriptCompiler::CreateBuilder(CZSLSystem& p_rxSystem)
{
    CZSLProcess* pxProcess = p_rxSystem.GetProcess();
    if (pxProcess == nullptr) {
        return nullptr;
    }
    if (m_pxCompiler == nullptr || m_pkSystem != &p_rxSystem || m_pkProcess != pxProcess ||
        m_iProcessSerial != p_rxSystem.GetProcessSerial()) {
        m_pxCompiler.reset();
        m_pxCompiler = std::make_unique<CCompiler>(*pxProcess);
        m_pkSystem = &p_rxSystem;
        m_pkProcess = pxProcess;
        m_iProcessSerial = p_rxSystem.GetProcessSerial();
    }
    m_pxCompiler->SetProcedureHook(m_pxProcHook);
    auto pxDriver = std::make_unique<CScriptBuildDriver>(p_rxSystem, *m_pxCompiler);
    pxDriver->SetExportSettings(m_xExportSettings);
    return pxDriver;
}
