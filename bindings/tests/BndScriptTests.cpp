// Scripts compiled by the build driver against the registered batches:
// what they print and the last VM error.
#include "BndScriptRig.h"
#include "BndShapesNatives.h"
#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

namespace {

TEST(BndScript, ScriptsReachEveryShape)
{
    struct SCase
    {
        const char* m_pkBody;
        const char* m_pkPrinted;
        int32_t m_iError;
    };
    // clang-format off
    const SCase axCases[] = {
        // Holders write the field; the native reads it.
        {"var BndValue xV; xV.m_iInt = 7; BndByte.OutInt(xV.GetInt()); BndByte.OutInt(xV.m_iInt + 1);", "7 8 ",
         kiVMErrNone},
        // (int, string) -> int: the int on top, the string below.
        {"BndByte.OutInt(BndMgr.Get().Sum(3, \"four\"));", "304 ", kiVMErrNone},
        // The batch demands the prefix "h" for BndByte variables.
        {"var BndByte hB; BndByte.Out(\"h\");", "h", kiVMErrNone},
        // A static reached two levels up.
        {"BndByte.OutInt(BndLeaf.Level());", "16 ", kiVMErrNone},
        // Outside the manager's list: null.
        {"if (BndMgr.Get().GetItem(3) == null) then BndByte.Out(\"null\"); endif", "null", kiVMErrNone},
        // A pending method fails with error 3, which the script outlives.
        {"BndByte.Out(\"a\"); BndMgr.Get().Later(); BndByte.Out(\"b\");", "ab", kiVMErrPureVirtual},
        // Vector results are copies: assigned into a variable and through a
        // member holder into the field, later results change neither.
        {"var BndValue xV; var vec3 vP; var vec3 vQ; vQ = BndMgr.Get().GetPos(); xV.m_vPos = vQ;"
         " xV.m_iInt = 5; BndMgr.Get().Take(xV); vP = BndMgr.Get().GetPos();"
         " if (vP != vQ) then BndByte.Out(\"b\"); endif if (xV.GetPos() == vQ) then BndByte.Out(\"c\"); endif",
         "bc", kiVMErrNone},
        // Inherited members of a derived class, and its own.
        {"var BndLeaf xL; xL.m_iDepth = 4; BndByte.OutInt(xL.Twice()); BndByte.OutInt(xL.Depth());", "8 4 ",
         kiVMErrNone},
    };
    // clang-format on
    for (const SCase& rkCase : axCases) {
        const SBndRun xRun = BndRunScript(BndMainSource(std::string("        ") + rkCase.m_pkBody + "\n"));
        EXPECT_EQ(xRun.m_sPrinted, rkCase.m_pkPrinted) << rkCase.m_pkBody;
        EXPECT_EQ(xRun.m_iError, rkCase.m_iError) << rkCase.m_pkBody;
    }
}

TEST(BndScript, HiddenMissingAndMisnamedDoNotCompile)
{
    for (const char* pkBody : {"var BndMgr xM;", "var BndWnd xW;", "BndMgr.Get().Later2();", "var BndByte xB;"}) {
        const SBndRun xRun = BndRunScript(BndMainSource(std::string("        ") + pkBody + "\n"));
        EXPECT_EQ(xRun.m_sPrinted.rfind("compile: ", 0), 0u) << pkBody << " -> " << xRun.m_sPrinted;
    }
}

TEST(BndScript, TheRegistrarNamesTheBatchesOfTheRun)
{
    const tltest::CLogCapture xLog;
    const SBndRun xRun = BndRunScript(BndMainSource("        BndByte.Out(\"x\");\n"));
    EXPECT_EQ(xRun.m_sPrinted, "x");
    EXPECT_TRUE(xLog.Has("Script classes (game mode): registered: engine logic, UI toolkit, shared game model, "
                         "client, game mode"));
    EXPECT_FALSE(xLog.Has("Script classes (game mode): absent: the game mode batch"));
}

}  // namespace
