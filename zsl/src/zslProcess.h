#pragma once
// One script program with what it needs to run: the type manager, the
// default VM context, the VM monitor, the error record and the execution
// limits. Logging goes to the log the host hands in (none: no log lines).
#include "zslCompileError.h"

#include <cstdint>
#include <memory>

class CProcTable;
class CTypeMgr;
class CVMContext;
class CVMMonitor;
class YLog;

class CZSLProcess
{
public:
    explicit CZSLProcess(YLog* p_pxLog = nullptr);
    CZSLProcess(const CZSLProcess&) = delete;
    CZSLProcess& operator=(const CZSLProcess&) = delete;
    ~CZSLProcess();

    CTypeMgr& GetTypeMgr() { return *m_pxTypeMgr; }
    const CTypeMgr& GetTypeMgr() const { return *m_pxTypeMgr; }
    CVMContext& GetDefCtx() { return *m_pxDefCtx; }
    CProcTable& GetProcTable() { return *m_pxProcTable; }
    CVMMonitor& GetMonitor() { return *m_pxMonitor; }
    CCompileError& GetLastError() { return m_xLastError; }
    YLog* GetLog() const { return m_pxLog; }

    bool IsTypeIDValid(int32_t p_iTypeId) const;
    // Formats the message of the code into the error record.
    void ReportError(int32_t p_iStage, int32_t p_iCode, const char* p_pkText1, const char* p_pkText2,
                     int32_t p_iLine);
    void SetLastErrorText(const YStr& p_rkText) { m_xLastError.SetMessage(p_rkText); }
    // The static members of every script class, in id order.
    void CreateStaticMembers();

    // Limits (-1: none) and the highest values reached.
    int32_t m_iCallDepthLimit = -1;
    int32_t m_iMaxCallDepthReached = 0;
    int32_t m_iStackSizeLimit = -1;
    int32_t m_iMaxStackReached = 0;
    int32_t m_iInstructionLimit = -1;
    int32_t m_iMaxInstructionsReached = 0;

private:
    YLog* m_pxLog;
    CCompileError m_xLastError;
    std::unique_ptr<CVMMonitor> m_pxMonitor;
    std::unique_ptr<CVMContext> m_pxDefCtx;
    std::unique_ptr<CProcTable> m_pxProcTable;
    std::unique_ptr<CTypeMgr> m_pxTypeMgr;
};
