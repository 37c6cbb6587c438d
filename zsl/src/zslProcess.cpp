/*
 * Owns the parts a script program runs on and fixes the order in which they are built, replaced
 * and torn down. The monitor, default context and procedure table form the runtime, which Reset
 * builds anew for the next program, while the type manager stays and only loses its script types.
 * Instances whose deletion was deferred are destroyed first in both Reset and the destructor,
 * because they still need the old context. The list of live instances feeds the leak report and
 * the introspection children, and the Owner functions at the end give other code access to the
 * parts through a process reference.
 */
#include "zsl/zslProcess.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProgramOwner.h"
#include "zsl/zslProgramProcs.h"
#include "zsl/zslType.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <utility>

namespace {

// Uses the steady clock, so a change of the system time cannot distort a measurement. Only the
// difference between two readings has a meaning.
int64_t NowMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

CZSLProcess::CZSLProcess()
{
    m_xLastError.Clear();
    // The runtime parts come before the type manager, which receives this process and may ask it
    // for them while the built-in types are registered.
    CreateRuntime();
    m_pxTypeMgr = std::make_unique<CTypeMgr>(this);
    m_pxTypeMgr->RegisterBuiltinTypes();
}

CZSLProcess::~CZSLProcess()
{
    // Must run while the default context exists, since each Delete is given that context.
    DeleteDeferred();
    // The report looks up type names and procedure locations, so it has to come before those
    // tables go.
    DumpMemoryLeaks();
    // Descriptors reach the context and the type table while they go:
    // clear it while both are still in place.
    m_pxTypeMgr->Clear();
    // The explicit resets set the order of destruction, whatever the order in which the members
    // are declared.
    m_pxTypeMgr.reset();
    m_pxDefCtx.reset();
    m_pxMonitor.reset();
    m_pxProcTable.reset();
}

// Called by the constructor and by Reset. On a second call each assignment destroys the old part,
// so references obtained from GetMonitor, GetDefCtx or GetProcTable do not survive a Reset.
void CZSLProcess::CreateRuntime()
{
    m_pxMonitor = std::make_unique<CVMMonitor>();
    m_pxDefCtx = std::make_unique<CVMContext>(this);
    m_pxProcTable = std::make_unique<CProcTable>();
}

void CZSLProcess::Log(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkFormat, ...) const
{
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    YLogHook::LogV(p_pkChannel, p_iLevel, p_pkFormat, xArgs);
    va_end(xArgs);
}

bool CZSLProcess::IsTypeIDValid(int32_t p_iTypeId) const
{
    return m_pxTypeMgr->IsTypeIDValid(p_iTypeId);
}

void CZSLProcess::ReportError(int32_t p_iStage, int32_t p_iCode, const char* p_pkText1, const char* p_pkText2,
                              int32_t p_iLine)
{
    m_xLastError.Set(p_iStage, p_iCode, p_pkText1, p_pkText2, p_iLine);
}

void CZSLProcess::CreateStaticMembers()
{
    m_pxTypeMgr->CreateStaticMembers();
}

// Prepares the process for another program. Execution limits and profiling totals are not touched
// here.
void CZSLProcess::Reset()
{
    DeleteDeferred();
    // Script classes go while the procedure table and context they use are
    // still the old ones; a new program numbers its classes from 8192 again.
    m_pxTypeMgr->ClearScriptTypes();
    // The host's choices on the monitor outlive the program.
    const CVMFatalHooks xHooks = m_pxMonitor->m_xHooks;
    // These are copies, because CreateRuntime destroys the monitor they are taken from.
    const YStr sCrashLog = m_pxMonitor->m_sCrashLogPath;
    const bool bBoxes = m_pxMonitor->m_bShowMessageBoxes;
    CreateRuntime();
    m_pxMonitor->m_xHooks = xHooks;
    m_pxMonitor->m_sCrashLogPath = sCrashLog;
    m_pxMonitor->m_bShowMessageBoxes = bBoxes;
    m_vsSourceFiles.Clear();
    // The records hold procedure ids of the old program, which would be looked up in the new
    // procedure table and give wrong locations.
    m_vxLive.Clear();
}

// Null counts as success. A native instance is deleted directly and gives true; for any other the
// context decides and its result is returned.
bool CZSLProcess::DeleteInstance(CClassInstance* p_pxInstance)
{
    if (p_pxInstance == nullptr) {
        return true;
    }
    if (p_pxInstance->IsNativeInstance()) {
        p_pxInstance->Delete(m_pxDefCtx.get());
        return true;
    }
    return m_pxDefCtx->DeleteInstance(p_pxInstance);
}

void CZSLProcess::DeleteDeferred()
{
    // The list is moved out first, so an instance deferred by one of these deletions goes into the
    // member list and not into the array being walked.
    DynArray<CClassInstance*> vpxDeferred(std::move(m_vpxDeferred));
    for (CClassInstance* pxInstance : vpxDeferred) {
        pxInstance->Delete(m_pxDefCtx.get());
    }
}

void CZSLProcess::OnInstanceCreated(CClassInstance*, int32_t, CVMContext*)
{
    // Nothing is recorded: without a matching notification on deletion the
    // leak report would list every instance ever made.
}

void CZSLProcess::SetSourceFileName(int32_t p_iRecord, const YStr& p_krName)
{
    if (p_iRecord < 0) {
        return;
    }
    // Fills the gap with empty names. With one entry present, setting record 3 adds entries 1, 2
    // and 3; 1 and 2 stay empty, which GetSourceFileName treats as not set.
    while (m_vsSourceFiles.NumEntries() <= p_iRecord) {
        m_vsSourceFiles.AddEntry(YStr());
    }
    m_vsSourceFiles[p_iRecord] = p_krName;
}

YStr CZSLProcess::GetSourceFileName(int32_t p_iRecord) const
{
    // A name set through SetSourceFileName wins over the type manager's record.
    if (p_iRecord >= 0 && p_iRecord < m_vsSourceFiles.NumEntries() && !m_vsSourceFiles[p_iRecord].IsEmpty()) {
        return m_vsSourceFiles[p_iRecord];
    }
    // Otherwise the type manager's record of the compiled (or loaded) file.
    if (p_iRecord >= 0 && p_iRecord < m_pxTypeMgr->NumSourceRecords() &&
        !m_pxTypeMgr->GetSourceRecord(p_iRecord).m_sFile.IsEmpty()) {
        return m_pxTypeMgr->GetSourceRecord(p_iRecord).m_sFile;
    }
    return YStr("<nofilename>");
}

// Limit and ceiling are written as pairs, so that no ceiling from an earlier call is left beside a
// new limit.
void CZSLProcess::SetExecutionLimits(int32_t p_iMaxCallDepth, int32_t p_iMaxInstructions, int32_t p_iMaxStackSize)
{
    m_iCallDepthLimit = p_iMaxCallDepth;
    m_iInstructionLimit = p_iMaxInstructions;
    m_iStackSizeLimit = p_iMaxStackSize;
    m_iCallDepthCeiling = p_iMaxCallDepth;
    m_iInstructionCeiling = p_iMaxInstructions;
    m_iStackSizeCeiling = p_iMaxStackSize;
}

void CZSLProcess::SetEntryBound(int64_t p_iMaxInstructions, int32_t p_iMaxSleepMs)
{
    m_iEntryInstructionBound = p_iMaxInstructions;
    m_iEntrySleepBoundMs = p_iMaxSleepMs;
}

void CZSLProcess::StartProfiling()
{
    // A second start during a measurement is ignored, which keeps the first start time.
    if (!m_bProfiling) {
        m_bProfiling = true;
        m_iProfileStartUs = NowMicroseconds();
    }
}

void CZSLProcess::StopProfiling()
{
    if (m_bProfiling) {
        m_bProfiling = false;
        // Adds to the total, so runs of 1500 and 500 microseconds give 2.0 ms. The subtraction is
        // done on integers first, because a float could not hold a large clock reading to the
        // microsecond.
        m_fProfiledMs += static_cast<float>(NowMicroseconds() - m_iProfileStartUs) / 1000.0f;
        m_iProfileStartUs = -1;
    }
}

// Also ends a running measurement, and the time since its start is discarded without being added.
void CZSLProcess::ResetProfiling()
{
    m_bProfiling = false;
    m_iProfileStartUs = -1;
    m_fProfiledMs = 0.0f;
    m_iMaxCallDepthReached = 0;
    m_iMaxStackReached = 0;
    m_iMaxInstructionsReached = 0;
    m_pxDefCtx->m_xStack.ResetMax();
}

YStr CZSLProcess::GetLiveLocationText(const CLiveInstance& p_krRecord) const
{
    const CProcCode* pkProc = m_pxProcTable->Get(p_krRecord.m_iProcId);
    return pkProc != nullptr ? GetCodeLocationText(pkProc, p_krRecord.m_iCodePos) : YStr("<unknown location>");
}

void CZSLProcess::DumpMemoryLeaks() const
{
    if (m_vxLive.NumEntries() == 0) {
        return;
    }
    Log("Zsl.Process", kiLogWarn, "Detected memory leaks! Dumping objects (%i):\n", m_vxLive.NumEntries());
    std::printf("Warning: Detected memory leaks! Dumping objects (%i):\n", m_vxLive.NumEntries());
    for (const CLiveInstance& rkRecord : m_vxLive) {
        const YStr sLine = YStr::Create("    Type: %s, %s\n", m_pxTypeMgr->GetTypeName(rkRecord.m_iTypeId).c_str(),
                                        GetLiveLocationText(rkRecord).c_str());
        // The line goes in as an argument and not as the format, since a percent sign in a type or
        // file name would otherwise be read as a conversion.
        Log("Zsl.Process", kiLogWarn, "%s", sLine.c_str());
        std::fputs(sLine.c_str(), stdout);
    }
}

// The first number of each pair is the highest value reached, the second is the limit.
YStr CZSLProcess::Dump() const
{
    YStr sText("ZSLProcess Dump:\n");
    sText += YStr::Create("\tCallStack     (cur/max): %i/%i\n", m_iMaxCallDepthReached, m_iCallDepthLimit);
    sText += YStr::Create("\tStack\t\t  (cur/max): %i/%i\n", m_iMaxStackReached, m_iStackSizeLimit);
    sText += YStr::Create("\tInstructionsPC(cur/max): %i/%i", m_iMaxInstructionsReached, m_iInstructionLimit);
    return sText;
}

CIntrospectionNode* CZSLProcess::GetChild(int32_t p_iIndex)
{
    if (p_iIndex < 0 || p_iIndex >= m_vxLive.NumEntries()) {
        return nullptr;
    }
    // The pointer may be null for a valid index; GetChildName allows for that too.
    return m_vxLive[p_iIndex].m_pxInstance;
}

YStr CZSLProcess::GetChildName(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= m_vxLive.NumEntries()) {
        return YStr("<?>");
    }
    const CLiveInstance& rkRecord = m_vxLive[p_iIndex];
    YStr sName = rkRecord.m_pxInstance != nullptr ? rkRecord.m_pxInstance->GetName() : YStr("<?>");
    sName += ' ';
    sName += GetLiveLocationText(rkRecord);
    return sName;
}

// Method tables come through here to find the type manager of their process.
CTypeMgr& OwnerTypeMgr(CZSLProcess& p_rxProcess)
{
    return p_rxProcess.GetTypeMgr();
}

CProcTable& OwnerProcTable(CZSLProcess& p_rxProcess)
{
    return p_rxProcess.GetProcTable();
}

// The pointer is good only until the next Reset, which builds a new context.
CVMContext* OwnerDefaultContext(CZSLProcess& p_rxProcess)
{
    return &p_rxProcess.GetDefCtx();
}

YStr OwnerSourceFileName(const CZSLProcess& p_krProcess, int32_t p_iRecord)
{
    return p_krProcess.GetSourceFileName(p_iRecord);
}

void OwnerReportError(CZSLProcess& p_rxProcess, int32_t p_iStage, int32_t p_iCode, const char* p_pkText1,
                      const char* p_pkText2, int32_t p_iLine)
{
    p_rxProcess.ReportError(p_iStage, p_iCode, p_pkText1, p_pkText2, p_iLine);
}
