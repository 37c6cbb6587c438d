// The process's part of the compiled archive and the checks on a program
// read from it.
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslProcess.h"
#include "zsl/zslProgramMethods.h"
#include "zsl/zslProgramProcs.h"
#include "zsl/zslTypeMgr.h"
#include "zslCodeCheck.h"
#include "zslCodeVerify.h"

namespace {

constexpr const char* kpkArchiveChannel = "Zsl.Process";
constexpr const char* kpkValidateFailure = "internal (CZSLProcess_BCValidate_failure)";
constexpr const char* kpkDamaged = "internal (CZSLProcess_BinaryArchive_damaged)";

}  // namespace

// Moves the classes first and the procedures second, in the same order for both directions. A
// program that was read must also pass ValidateLoadedProgram before the result is true.
bool CZSLProcess::DoArc(YArc& p_rxArc)
{
    const bool bReading = p_rxArc.Reading();
    m_pxTypeMgr->DoArc(p_rxArc);
    // The type manager returns true on a wrapper digest mismatch and reports it only through the
    // last error, so that is what gets tested here.
    if (m_xLastError.HasError()) {
        return false;
    }
    if (p_rxArc.IsOpen()) {
        m_pxProcTable->DoArc(p_rxArc);
    }
    if (!p_rxArc.IsOpen()) {
        // On a failed write nothing is logged here; ZslArchive::Save reports it with the file
        // name.
        if (bReading) {
            Log(kpkArchiveChannel, kiLogError, "binary archive ends early or holds damaged records");
            SetLastErrorText(YStr(kpkDamaged));
        }
        return false;
    }
    return !bReading || ValidateLoadedProgram();
}

// Goes from the outside in: class records, then the link between methods and procedures, then each
// procedure's code, then all procedures together. The first failure stops it, so later steps can
// build on what earlier ones checked.
bool CZSLProcess::ValidateLoadedProgram()
{
    if (!CheckLoadedClasses(*m_pxTypeMgr)) {
        SetLastErrorText(YStr(kpkDamaged));
        return false;
    }
    if (!BindProcedures()) {
        SetLastErrorText(YStr(kpkValidateFailure));
        return false;
    }
    for (int32_t i = 0; i < m_pxProcTable->GetSlotCount(); ++i) {
        const CProcCode* pkProc = m_pxProcTable->Get(i);
        // Table slots without a procedure are passed over.
        if (pkProc != nullptr && !CheckProcCode(*m_pxTypeMgr, *pkProc)) {
            SetLastErrorText(YStr(kpkDamaged));
            return false;
        }
    }
    if (!VerifyProcedures(*m_pxTypeMgr, *m_pxProcTable)) {
        SetLastErrorText(YStr(kpkDamaged));
        return false;
    }
    // The marks are not archived; the checked code gives them back.
    for (int32_t i = 0; i < m_pxProcTable->GetSlotCount(); ++i) {
        if (const CProcCode* pkProc = m_pxProcTable->Get(i)) {
            MarkCalledMethodsUsed(*m_pxTypeMgr, *pkProc);
        }
    }
    return true;
}

// Gives each procedure a pointer back to the class whose method uses it. Script slot 2, for
// example, is looked up as type id kiFirstScriptType + 2.
bool CZSLProcess::BindProcedures()
{
    for (int32_t i = 0; i < m_pxTypeMgr->NumScriptSlots(); ++i) {
        const CClassDesc* pkClass = m_pxTypeMgr->GetClassDesc(kiFirstScriptType + i);
        if (pkClass == nullptr) {
            continue;
        }
        for (int32_t iSlot = 0; iSlot < pkClass->m_xMethods.GetSlotCount(); ++iSlot) {
            const CMethodEntry* pkEntry = pkClass->m_xMethods.GetOwnEntry(iSlot);
            // These two ids mark methods without code in the table, so a failed lookup for them
            // would be no damage.
            if (pkEntry == nullptr || pkEntry->m_iProcId == kiProcNone || pkEntry->m_iProcId == kiProcEmptyBody) {
                continue;
            }
            CProcCode* pxProc = m_pxProcTable->Get(pkEntry->m_iProcId);
            // A method that names a procedure the table lacks makes the whole program invalid.
            if (pxProc == nullptr) {
                Log(kpkArchiveChannel, kiLogError, "internal BC validate Error on: %s.%s", pkClass->m_sName.c_str(),
                    pkEntry->m_xSignature.GetSignatureText(*m_pxTypeMgr, false).c_str());
                return false;
            }
            pxProc->m_pkClass = pkClass;
        }
    }
    return true;
}
