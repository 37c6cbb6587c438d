/*
 * Builds a script system from a compiler and one process, and replaces the hooks through which a
 * script would print, read or stop the program. The input and output hooks are set before the
 * process is made. The monitor's hooks and the execution limits follow only if the process and its
 * extra classes succeeded, since they need that process.
 */
#include "tlFuzzScript.h"

#include "tlFuzzInput.h"
#include "zsl/zslInterp.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslVMError.h"

namespace tlfuzz {

namespace {

void ScriptHostPrint(const char*) {}

// Reports that no number was read and leaves the target untouched.
bool ScriptHostReadInt(int32_t*)
{
    return false;
}

// The run goes on; the report was recorded on the monitor.
void ScriptHostTerminate(int32_t) {}

}  // namespace

CScriptHost::CScriptHost(uint32_t p_iLibFlags, RegisterFunc p_pfRegister)
{
    InterpIO().m_pfnPrint = &ScriptHostPrint;
    InterpIO().m_pfnReadInt = &ScriptHostReadInt;
    m_xSystem.SetCompiler(&m_xCompiler);
    m_bReady =
        m_xSystem.CreateProcess(p_iLibFlags) && (p_pfRegister == nullptr || p_pfRegister(*m_xSystem.GetProcess()));
    if (m_bReady) {
        CVMMonitor& rxMonitor = m_xSystem.GetProcess()->GetMonitor();
        rxMonitor.m_xHooks.m_pfnTerminate = &ScriptHostTerminate;
        rxMonitor.m_xHooks.m_pfnShowBox = nullptr;
        rxMonitor.m_sCrashLogPath = (ScratchFolder() + "/crash.log").c_str();
        m_xSystem.SetExecutionLimits(kiMaxCallDepth, kiMaxInstructions, -1);
    }
}

void CScriptHost::RunMain()
{
    CScriptMethod xMethod(m_xSystem, "CMain", "Main");
    CScriptValue xResult;
    if (xMethod.Resolve()) {
        m_xSystem.CallScriptMethod(nullptr, xMethod, {}, xResult);
    }
}

}  // namespace tlfuzz
