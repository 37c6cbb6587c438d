/*
 * Drives AssignProcessors through a temporary configuration and reads the outcome back from
 * Windows as the affinity mask. That mask belongs to the whole test process, so the test puts it
 * back at the end.
 */
#include "ConfigTestSupport.h"
#include "zem/zemProcessors.h"

#include <gtest/gtest.h>
#include <windows.h>

using namespace ZEM;

namespace {

DWORD_PTR ProcessorsWinMask()
{
    DWORD_PTR iProcess = 0;
    DWORD_PTR iSystem = 0;
    GetProcessAffinityMask(GetCurrentProcess(), &iProcess, &iSystem);
    return iProcess;
}

TEST(ProcessorsWinTest, MaskFromTheSettingsBecomesTheProcessAffinity)
{
    const DWORD_PTR iBefore = ProcessorsWinMask();
    modeltest::CTempConfig xConfig;
    CProcessorEnvWin xEnv(xConfig.Get());

    AssignProcessors(kiProcessorRoleClient, xEnv);
    // With neither setting present the mask must stay as it was.
    EXPECT_EQ(ProcessorsWinMask(), iBefore);

    xConfig.Get().SetI("Global/CPUAssign/ClientEnable", 1);
    xConfig.Get().SetI("Global/CPUAssign/ClientPrefer", 1);
    AssignProcessors(kiProcessorRoleClient, xEnv);
    EXPECT_EQ(ProcessorsWinMask(), DWORD_PTR(1));

    SetProcessAffinityMask(GetCurrentProcess(), iBefore);
    EXPECT_EQ(ProcessorsWinMask(), iBefore);
}

}  // namespace
