#pragma once
// One script program with what it needs to run: the type manager, the
// procedure table, the default VM context, the VM monitor, the error record,
// the execution limits with the highest values reached, and the live
// instances. Logging goes to the log the host hands in (none: no lines).
// It is also an introspection node, so tools list its statistics.
#include "yem/DynArray.h"
#include "zsl/zslCompileError.h"
#include "zsl/zslIntrospection.h"

#include <cstdint>
#include <memory>

class CClassInstance;
class CProcTable;
class CTypeMgr;
class CVMContext;
class CVMMonitor;
class CZSLSystem;
class YArc;

class CZSLProcess : public CIntrospectionNode
{
public:
    // An instance recorded for the leak report.
    struct CLiveInstance
    {
        int32_t m_iProcId = -1;
        int32_t m_iCodePos = 0;
        int32_t m_iTypeId = -1;
        CClassInstance* m_pxInstance = nullptr;
    };

    CZSLProcess();
    CZSLProcess(const CZSLProcess&) = delete;
    CZSLProcess& operator=(const CZSLProcess&) = delete;
    ~CZSLProcess() override;

    // The system that made the process; null for one made on its own.
    CZSLSystem* GetOwner() const { return m_pxOwner; }
    void SetOwner(CZSLSystem* p_pxOwner) { m_pxOwner = p_pxOwner; }
    CTypeMgr& GetTypeMgr() { return *m_pxTypeMgr; }
    const CTypeMgr& GetTypeMgr() const { return *m_pxTypeMgr; }
    CVMContext& GetDefCtx() { return *m_pxDefCtx; }
    CProcTable& GetProcTable() { return *m_pxProcTable; }
    const CProcTable& GetProcTable() const { return *m_pxProcTable; }
    CVMMonitor& GetMonitor() { return *m_pxMonitor; }
    CCompileError& GetLastError() { return m_xLastError; }
    // Writes one line on a channel of the log seam.
    void Log(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkFormat, ...) const YSTR_PRINTF_FORMAT(4, 5);

    bool IsTypeIDValid(int32_t p_iTypeId) const;
    // Formats the message of the code into the error record.
    void ReportError(int32_t p_iStage, int32_t p_iCode, const char* p_pkText1, const char* p_pkText2, int32_t p_iLine);
    void SetLastErrorText(const YStr& p_krText) { m_xLastError.SetMessage(p_krText); }
    // The static members of every script class, in id order.
    void CreateStaticMembers();
    // Drops the program: new context, monitor and procedure table, every
    // script class removed; native classes stay.
    void Reset();
    // The program part of the compiled archive: type manager, then (when
    // the last error is still empty) the procedure table. Reading checks
    // the program before it can run; a failure sets the last error and
    // returns false (the caller resets the process).
    bool DoArc(YArc& p_rxArc);
    // A native instance goes through its Delete, any other through the
    // default context (destructors run); false when one fails.
    bool DeleteInstance(CClassInstance* p_pxInstance);
    // Keeps a holder deleted while in use until the default context is
    // idle again, then deletes it (it runs no script code by then).
    void DeferDelete(CClassInstance* p_pxInstance) { m_vpxDeferred.AddEntry(p_pxInstance); }
    void DeleteDeferred();
    // Called where instances are created; records nothing.
    void OnInstanceCreated(CClassInstance* p_pxInstance, int32_t p_iReserved, CVMContext* p_pxContext);

    // Source file names by source record index (what code locations show).
    void SetSourceFileName(int32_t p_iRecord, const YStr& p_krName);
    // "<nofilename>" for an unknown record.
    YStr GetSourceFileName(int32_t p_iRecord) const;

    // Limits (-1: none) and the highest values reached. The host's limits
    // are also the ceiling of what scripts may set.
    void SetExecutionLimits(int32_t p_iMaxCallDepth, int32_t p_iMaxInstructions, int32_t p_iMaxStackSize);
    int32_t m_iCallDepthCeiling = -1;
    int32_t m_iInstructionCeiling = -1;
    int32_t m_iStackSizeCeiling = -1;
    // Set by scripts; the limit checks do not consult it.
    bool m_bLimitsEnabled = true;
    int32_t m_iCallDepthLimit = -1;
    int32_t m_iMaxCallDepthReached = 0;
    int32_t m_iStackSizeLimit = -1;
    int32_t m_iMaxStackReached = 0;
    int32_t m_iInstructionLimit = -1;
    int32_t m_iMaxInstructionsReached = 0;
    // The host's bound on one call into scripts from native code, whatever
    // it calls in turn: instructions of all its frames and milliseconds of
    // sleep its scripts ask for (-1: none). Scripts cannot change it.
    void SetEntryBound(int64_t p_iMaxInstructions, int32_t p_iMaxSleepMs);
    int64_t m_iEntryInstructionBound = -1;
    int32_t m_iEntrySleepBoundMs = -1;

    // Script time between StartProfiling and StopProfiling, accumulated.
    void StartProfiling();
    void StopProfiling();
    // Zeroes the time, the three statistics and the default context's
    // operand-stack maximum.
    void ResetProfiling();
    float GetProfiledMilliseconds() const { return m_fProfiledMs; }

    // Leak report of the live instances (nothing when there are none).
    void DumpMemoryLeaks() const;
    // "ZSLProcess Dump:" with the three statistic lines.
    YStr Dump() const;
    DynArray<CLiveInstance>& GetLiveInstances() { return m_vxLive; }

    // Introspection.
    CIntrospectionNode* GetChild(int32_t p_iIndex) override;
    YStr GetName() const override { return YStr("ZSLProcess"); }
    bool HasValue() const override { return true; }
    YStr GetValueText() const override { return Dump(); }
    int32_t NumChildren() const override { return m_vxLive.NumEntries(); }
    YStr GetChildName(int32_t p_iIndex) const override;

private:
    void CreateRuntime();
    bool ValidateLoadedProgram();
    bool BindProcedures();
    YStr GetLiveLocationText(const CLiveInstance& p_krRecord) const;

    CCompileError m_xLastError;
    CZSLSystem* m_pxOwner = nullptr;
    std::unique_ptr<CVMMonitor> m_pxMonitor;
    std::unique_ptr<CVMContext> m_pxDefCtx;
    std::unique_ptr<CProcTable> m_pxProcTable;
    std::unique_ptr<CTypeMgr> m_pxTypeMgr;
    DynArray<YStr> m_vsSourceFiles;
    DynArray<CLiveInstance> m_vxLive;
    DynArray<CClassInstance*> m_vpxDeferred;
    bool m_bProfiling = false;
    int64_t m_iProfileStartUs = -1;
    float m_fProfiledMs = 0.0f;
};
