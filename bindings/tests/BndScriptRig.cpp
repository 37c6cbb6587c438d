/*
 * Compiles a script source and runs its CMain.Main in a throwaway script system, then reports what
 * it printed and the last VM error. A source goes through a temporary file, since Compile takes
 * file names, and the system lives only for the one call. A failed set-up or compile returns early
 * with its text in m_sPrinted and the error still kiVMErrNone.
 */
#include "BndScriptRig.h"

#include "BndShapes.zslbind.h"
#include "BndShapesNatives.h"
#include "bindings/bndBatches.h"
#include "clnApp/clnClientScripts.h"
#include "testing/tlTempDir.h"
#include "yem/DynArray.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslSystem.h"
#include "zsl/zslValue.h"
#include "zslc/zslcBuildDriver.h"

#include <fstream>

SBndRun BndRunScript(const std::string& p_krSource)
{
    // Comes before the process is created, which takes the quiet default then, and as the first
    // local is destroyed last.
    const CBndKeepRunning xKeep;
    SBndRun xRun;
    CBndCounters::ms_sOut.clear();
    const tltest::CTempDir xDir("bndrig");
    const std::string sFile = (xDir.Path() / "Rig.zsl").string();
    // The unnamed stream closes at the semicolon, so the text is on disk before Compile reads it.
    std::ofstream(sFile) << p_krSource;
    CScriptCompiler xCompiler;
    CZSLSystem xSystem;
    xSystem.SetCompiler(&xCompiler);
    if (!xSystem.CreateProcess(cln::kiClientLibFlags) ||
        !bnd::RegisterClassBatches(*xSystem.GetProcess(), cln::EScriptRun::Game) ||
        !ZslRegister_BndShapes(xSystem.GetProcess())) {
        xRun.m_sPrinted = "no process";
        return xRun;
    }
    DynArray<YStr> vsFiles;
    vsFiles.AddEntry(YStr(sFile.c_str()));
    if (!xSystem.Compile(vsFiles, false, true)) {
        xRun.m_sPrinted = std::string("compile: ") + xSystem.GetLastError().c_str();
        return xRun;
    }
    CScriptMethod xMain(xSystem, "CMain", "Main");
    CScriptValue xResult;
    if (xMain.Resolve()) {
        xSystem.CallScriptMethod(nullptr, xMain, {}, xResult);
    }
    xRun.m_sPrinted = CBndCounters::ms_sOut;
    xRun.m_iError = xSystem.GetProcess()->GetMonitor().m_iLastVMError;
    return xRun;
}

std::string BndMainSource(const std::string& p_krBody)
{
    return "class CMain\n    export static proc void Main()\n" + p_krBody + "    endproc\nendclass\n";
}
