// The demo's game scripts, the same text the main job runs: they compile
// against every batch, so a binding change that breaks them fails here
// rather than only in the demo run.
#include "BndDemoScripts.h"
#include "BndScriptRig.h"

#include <gtest/gtest.h>

#include <string>

TEST(BndDemoScripts, TheGameModesScriptsCompileWithEveryBatch)
{
    const SBndRun xRun = BndRunScript(std::string(kpkBndDemoMainSource) + kpkBndDemoPanelSource + BndMainSource(""));
    EXPECT_EQ(xRun.m_sPrinted, "");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
}
