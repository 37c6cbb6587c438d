// Each library's lines reach the process's one log hook with their channel
// and level; this program links them all.
#include "clnApp/clnLaunchCommand.h"
#include "net/vornNetEnv.h"
#include "testing/tlLogCapture.h"
#include "veskCore/veskDXResult.h"
#include "yem/yFSM.h"
#include "yem/yLog.h"
#include "yem/yState.h"
#include "zem/zemLog.h"
#include "zem/zemObjUpdateStats.h"
#include "zsl/zslCompileError.h"
#include "zsl/zslProcess.h"
#include "zsl/zslSystem.h"

#if defined(_WIN32)
#include "veskCore/win/veskD3DXLoader.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Makes each linked library write one known line and checks that it arrives at the shared log hook
// with the right channel and level. A table pairs a small trigger function with the channel, level
// and text expected from it. The loop captures the log, runs the trigger and searches the captured
// records for the text. A last test checks how a line with a source position is formatted.
struct CSeamCase
{
    const char* m_pkLibrary;
    std::function<void()> m_fnLog;
    std::string m_sChannel;
    int32_t m_iLevel;
    std::string m_sText;  // held by the line's text
};

// Empty callbacks are enough, as the state is only used as one the machine does not know.
class CIdleState : public CState
{
public:
    void OnTick(int32_t) override {}
    void OnEnter(CState*, CState*) override {}
    void OnLeave(CState*, CState*) override {}
    void OnSubChange(CState*, CState*) override {}
};

// The state was never added to the machine, so the change is refused and logged as an error.
void FsmRefusal()
{
    CFSM xFSM;
    CIdleState xStranger;
    xFSM.ChangeState(&xStranger);
}

// The code has its top bit set, so it is negative as an int32_t and counts as a failed result.
void DeviceFailure()
{
    const Vesk::CDXResult xResult(static_cast<int32_t>(0x88760868u));
    EXPECT_TRUE(xResult.Failed());
}

// Same code as above, but through Check with a file and line. This report goes to the debugger
// channel as an error, not to VeskCore as a warning.
void DeviceCheck()
{
    Vesk::CDXResult xResult;
    xResult = static_cast<int32_t>(0x88760868u);
    xResult.Check("seam.cpp", 7);
}

void CompileReport()
{
    CCompileError xError;
    xError.SetMessage(YStr("seam report"));
    xError.Report(CCompileError::kiReportLog);
}

// The arguments are formatted on the way, so the table looks for "seam process 2".
void ScriptProcessLine()
{
    const CZSLProcess xProcess;
    xProcess.Log("Zsl.Process", kiLogError, "seam process %d", 2);
}

// No script process has been set up for this system, which is what the refusal reports.
void ScriptSystemRefusal()
{
    CZSLSystem xSystem;
    xSystem.CreateStaticMembers();
}

#if defined(_WIN32)
void LoaderRefusal()
{
    const Vesk::CD3DXLoader xLoader("tl_no_such_d3dx.dll");
    EXPECT_FALSE(xLoader.ReportMissing());
}
#endif

// The caller gives only level and text; the "VORN" channel in the table must come from the
// library.
void NetLine()
{
    const CNetEnv xEnv;
    xEnv.Log(kiLogWarn, "seam %d", 5);
}

void ModelDump()
{
    ZEM::CObjInfoStat xStat;
    xStat.Dump();
}

void ClientRefusal()
{
    CLaunchCommand xCommand;
    EXPECT_FALSE(BuildLaunchCommand(YStr("relative"), {}, "", xCommand));
}

TEST(LogSeam, EveryLibraryReachesTheOneHookWithChannelAndLevel)
{
    // The texts are parts of lines, and their case matters: "DXError:" and "DxErr: " belong to two
    // different reports.
    std::vector<CSeamCase> vxCases = {
        {"yem", &FsmRefusal, "Qor.FSM", kiLogError, "ChangeState failed"},
        {"vesk", &DeviceFailure, "VeskCore", kiLogWarn, "DXError:"},
        {"vesk", &DeviceCheck, YLogHook::kpkDebugger, kiLogError, "DxErr: "},
        {"zsl", &CompileReport, "Zsl", kiLogError, "seam report"},
        {"zsl", &ScriptProcessLine, "Zsl.Process", kiLogError, "seam process 2"},
        {"zsl", &ScriptSystemRefusal, "Zsl", kiLogError, "CreateStaticMembers without a script process"},
        {"net", &NetLine, "VORN", kiLogWarn, "seam 5"},
        {"shared", [] { ZEM::LogPrint("Zem.Shared.Seam", kiLogInfo, "model %s", "line"); }, "Zem.Shared.Seam",
         kiLogInfo, "model line"},
        {"shared", &ModelDump, YLogHook::kpkDebugger, kiLogInfo, "CObjInfoStat::Dump Begin"},
        {"client", &ClientRefusal, "Zem.Client.ConMgr", kiLogError, "no launcher path"},
    };
#if defined(_WIN32)
    vxCases.push_back({"vesk win", &LoaderRefusal, "VeskGfx.D3DXLoader", kiLogError, "Can't load tl_no_such_d3dx.dll"});
#endif
    for (const CSeamCase& krCase : vxCases) {
        // The inner brackets build a std::string first; adding a literal straight to the const
        // char* would not compile.
        SCOPED_TRACE(krCase.m_pkLibrary + (": " + krCase.m_sText));
        const tltest::CLogCapture xCapture;
        krCase.m_fnLog();
        const std::vector<tltest::CLogLine> vxLines = xCapture.Records();
        // A trigger may write further lines, such as the rest of a dump; only the first one
        // holding the text is checked.
        const auto itLine = std::find_if(vxLines.begin(), vxLines.end(), [&](const tltest::CLogLine& p_krLine) {
            return p_krLine.m_sText.find(krCase.m_sText) != std::string::npos;
        });
        // Must stop the test here, because the checks below read through the iterator.
        ASSERT_NE(itLine, vxLines.end());
        EXPECT_EQ(itLine->m_sChannel, krCase.m_sChannel);
        EXPECT_EQ(itLine->m_iLevel, krCase.m_iLevel);
    }
}

TEST(LogSeam, APositionedLineKeepsItsPositionForTheProgramsLog)
{
    const tltest::CLogCapture xCapture;
    YLogHook::LogAt("Seam.Pos", kiLogWarn, {"seam.cpp", 9}, "at %d", 1);
    // Lines gives the whole formatted text, with the level's name and the position after two
    // spaces, where Records gives the parts.
    EXPECT_EQ(xCapture.Lines(), std::vector<std::string>{"Seam.Pos WARN :at 1  (seam.cpp,9)"});
}

}  // namespace
