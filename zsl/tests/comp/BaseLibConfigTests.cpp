// CConfig as scripts see it (library flag 0x10), over a configuration of
// the test's own: sub-path forms, reads that create nothing, GetSet's
// creation and the no-create switch, choices, the modified flag, and the
// execution limits that scripts may not write.
#include "ZslcCompileRig.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlTempDir.h"
#include "yem/yConfig.h"
#include "zsl/zslConfigNatives.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs script bodies against a configuration that lives in a temporary folder and is installed as
// the process-wide target of CConfig. Tests seed m_xConfig from C++, run a script through Run,
// compare what it printed, and in places read m_xConfig again to see what the script left behind.
// The configuration lasts for the whole test, so a second Run sees keys that the first one
// created.
class BaseLibConfig : public ::testing::Test
{
protected:
    BaseLibConfig() : m_xDir("zslconfig"), m_xConfig(tltest::TempBaseFolders(m_xDir.Path()), "Quillmarsh", "Test")
    {
        // The configuration belongs to one test, so nothing of it needs saving when it is
        // destroyed.
        m_xConfig.SetSaveAtExit(false);
        CZslConfig::SetTarget(&m_xConfig);
    }
    // Detaches the target while m_xConfig still exists, since members are destroyed only after
    // this body. The no-create switch is static and would otherwise carry over from the test that
    // turns it on.
    ~BaseLibConfig() override
    {
        CZslConfig::SetTarget(nullptr);
        YConfig::SetNoCreate(false);
    }

    std::string Run(const std::string& p_krBody) { return RunMainBody(p_krBody, 0x10); }

    // Declared before m_xConfig because that member's initializer needs the folder's path;
    // destruction runs in reverse, so the folder outlives the configuration.
    tltest::CTempDir m_xDir;
    YConfig m_xConfig;
};

TEST_F(BaseLibConfig, SubPathsJoinTheKey)
{
    // The two keys share the tail Limits/Max, so the printed number tells which path was read: 12
    // with the sub-path, 3 without it.
    m_xConfig.SetS("Client/Script/Limits/Max", "12");
    m_xConfig.SetS("Limits/Max", "3");
    EXPECT_EQ(Run(R"(
        var ^CConfig pxA = new CConfig("Client\\Script");
        var ^CConfig pxB = new CConfig("Client/Script/");
        var CConfig xC;
        IPRINT(pxA^.GetI("Limits/Max", 0));
        IPRINT(pxB^.GetI("Limits/Max", 0));
        IPRINT(xC.GetI("Limits/Max", 0));
        xC.SetSubPath("Client\\Script\\");
        IPRINT(xC.GetI("Limits/Max", 0));
        delete pxA;
        delete pxB;
)"),
              "12 \n12 \n3 \n12 \n");
}

TEST_F(BaseLibConfig, ReadsCreateNothingGetSetCreatesUnlessSwitchedOff)
{
    // GetI returns its default 4 and leaves A absent; GetSetI returns the same 4 but stores it, so
    // GetS then finds the text "4".
    EXPECT_EQ(Run(R"(
        var CConfig xC;
        xC.SetSubPath("Game");
        IPRINT(xC.GetI("A", 4));
        BPRINT(xC.Exists("A"));
        IPRINT(xC.GetSetI("A", 4));
        BPRINT(xC.Exists("A"));
        SPRINT(xC.GetS("A") + "\n");
)"),
              "4 \nfalse \n4 \ntrue \n4\n");
    // B is used here because A already exists from the first run and would hide whether creation
    // was stopped.
    YConfig::SetNoCreate(true);
    EXPECT_EQ(Run(R"(
        var CConfig xC;
        xC.SetSubPath("Game");
        IPRINT(xC.GetSetI("B", 6));
        BPRINT(xC.Exists("B"));
)"),
              "6 \nfalse \n");
}

TEST_F(BaseLibConfig, ChoicesAndTheModifiedFlag)
{
    m_xConfig.SetS("Game/Q", "MEDIUM");
    m_xConfig.SetS("Game/O", "other");
    // Seeding counts as a change, so the flag is cleared afterwards; only the script's own writes
    // can set it again.
    m_xConfig.ClearModified(3);
    // MEDIUM matches Medium regardless of case and gives index 1. For a missing key the default is
    // limited to 0 up to the number of names: 7 becomes 3 and -2 becomes 0. GetSetE on the
    // unlisted value "other" returns its default 7 unchanged.
    EXPECT_EQ(Run(R"(
        var CConfig xC;
        xC.SetSubPath("Game");
        IPRINT(xC.GetE("Q", "low,Medium,high", 0));
        IPRINT(xC.GetE("None", "low,Medium,high", 7));
        IPRINT(xC.GetE("None", "low,Medium,high", -2));
        IPRINT(xC.GetSetE("O", "low,Medium,high", 7));
        xC.SetS("Q", "MEDIUM");
)"),
              "1 \n3 \n0 \n7 \n");
    EXPECT_FALSE(m_xConfig.IsModified(3)) << "the same value written again";
    // Indexes 5 and 9 name no entry of "a,b", so neither call creates a key, though GetSetE still
    // returns its 9. Index 1 is valid and is stored as the text "b", not as a number.
    EXPECT_EQ(Run(R"(
        var CConfig xC;
        xC.SetSubPath("Game");
        xC.SetE("E", "a,b", 5);
        BPRINT(xC.Exists("E"));
        IPRINT(xC.GetSetE("F", "a,b", 9));
        BPRINT(xC.Exists("F"));
        xC.SetE("E", "a,b", 1);
        SPRINT(xC.GetS("E") + "\n");
)"),
              "false \n9 \nfalse \nb\n");
}

TEST_F(BaseLibConfig, ExecutionLimitsAreNotWritten)
{
    m_xConfig.SetS("Client/ZSLExecutionLimits/MaxCallDepth", "64");
    // The refusal holds for both slash forms, for a sub-path that already ends in the section, and
    // for the creation done by GetSetI. Reading still works: GetSetI returns the stored 64 rather
    // than its default 5. ZSLExecutionLimitsOther can be written, so sharing the section's first
    // letters is not enough to be refused.
    EXPECT_EQ(Run(R"(
        var CConfig xC;
        xC.SetSubPath("Client");
        xC.SetI("ZSLExecutionLimits/MaxCallDepth", 100000);
        xC.SetS("ZSLExecutionLimits\\MaxCallDepth", "100000");
        IPRINT(xC.GetSetI("ZSLExecutionLimits/MaxInstructions", -1));
        BPRINT(xC.Exists("ZSLExecutionLimits/MaxInstructions"));
        var CConfig xL;
        xL.SetSubPath("Client\\ZSLExecutionLimits");
        xL.SetB("MaxStackSize", true);
        BPRINT(xL.Exists("MaxStackSize"));
        IPRINT(xL.GetSetI("MaxCallDepth", 5));
        xC.SetI("ZSLExecutionLimitsOther", 1);
        BPRINT(xC.Exists("ZSLExecutionLimitsOther"));
)"),
              "-1 \nfalse \nfalse \n64 \ntrue \n");
    // Read from the host's side, so the result does not depend on the script class under test.
    EXPECT_EQ(m_xConfig.GetI("Client/ZSLExecutionLimits/MaxCallDepth", 0), 64);
}

// Where the client connects and loads its data from is the host's too; the
// game's own options next to them stay writable.
TEST_F(BaseLibConfig, ConnectionAndDataFolderKeysAreNotWritten)
{
    m_xConfig.SetS("Vesk/Network/LocalDataAddress", "127.0.0.1");
    // ZemRelPathNote only begins like a protected key and is written, as is MaxBandwidthOverride
    // beside the protected network keys. The last name, with "x " in front of LocalDataAddress, is
    // refused as well.
    EXPECT_EQ(Run(R"(
        var CConfig xC;
        xC.SetS("Vesk/Network/LocalDataAddress", "evil.example");
        xC.SetS("Vesk\Global\ZemRelPath", "../../elsewhere");
        xC.SetB("Vesk/Network/AlwaysRouteRemote", true);
        BPRINT(xC.Exists("Vesk/Global/ZemRelPath"));
        BPRINT(xC.Exists("Vesk/Network/AlwaysRouteRemote"));
        xC.SetI("Vesk/Network/MaxBandwidthOverride", 5);
        xC.SetS("Vesk/Global/ZemRelPathNote", "x");
        IPRINT(xC.GetI("Vesk/Network/MaxBandwidthOverride", 0));
        BPRINT(xC.Exists("Vesk/Global/ZemRelPathNote"));
        xC.SetS("Vesk/Network/x LocalDataAddress", "evil.example");
        BPRINT(xC.Exists("Vesk/Network/x LocalDataAddress"));
)"),
              "false \nfalse \n5 \ntrue \nfalse \n");
    // The script never prints this value, so the check that its write had no effect is made here.
    EXPECT_STREQ(m_xConfig.GetS("Vesk/Network/LocalDataAddress").c_str(), "127.0.0.1");
}

}  // namespace
