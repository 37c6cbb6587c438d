/*
 * Runs AssignProcessors against an environment that only records, so the test process keeps its
 * own settings. The role picks a pair of keys, and the enable mask is read before the prefer mask.
 * A non-zero enable mask is then set on the process, and only if that is accepted does the lowest
 * processor present in both masks become the ideal one. The tests compare the recorded lists,
 * which also catches extra or reordered calls.
 */
#include "ModelTestSupport.h"
#include "zem/zemProcessors.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace ZEM;

namespace {

// Settings from a table, with every read, mask and ideal processor recorded.
class CRecordingProcessorEnv : public CProcessorEnv
{
public:
    // A key missing from the table reads as 0, and the read is recorded all the same.
    int32_t ReadSetting(const char* p_pkKey) override
    {
        m_vsReads.emplace_back(p_pkKey);
        const auto xFound = m_xSettings.find(p_pkKey);
        return xFound != m_xSettings.end() ? xFound->second : 0;
    }
    // The mask is recorded before the answer is given, so a refused one still shows up in the
    // list.
    bool SetProcessMask(uint32_t p_iMask) override
    {
        m_viMasks.push_back(p_iMask);
        return m_bAccept;
    }
    void SetIdealProcessor(int32_t p_iProcessor) override { m_viIdeal.push_back(p_iProcessor); }

    std::map<std::string, int32_t> m_xSettings;
    bool m_bAccept = true;
    std::vector<std::string> m_vsReads;
    std::vector<uint32_t> m_viMasks;
    std::vector<int32_t> m_viIdeal;
};

TEST(ProcessorsTest, PreferredProcessorIsTheLowestInBothMasks)
{
    const struct
    {
        uint32_t m_iEnable;
        uint32_t m_iPrefer;
        // 0xC & 0xA is 0x8, so the answer is bit 3, while 0x6 & 0x1 is 0 and gives -1. The
        // 0x80000000 rows cover the top bit, which would be the sign bit in a signed mask.
        int32_t m_iExpected;
    } kaxCases[] = {
        {0x1, 0x1, 0},
        {0x6, 0x0, -1},
        {0x6, 0x1, -1},
        {0xC, 0xA, 3},
        {0xFFFFFFFF, 0x0, -1},
        {0xFFFFFFFF, 0x80000000, 31},
        {0x80000001, 0x80000000, 31},
        {0x0, 0xFFFFFFFF, -1},
        {0xF0, 0xFF, 4},
    };
    for (const auto& krCase : kaxCases) {
        EXPECT_EQ(PreferredProcessor(krCase.m_iEnable, krCase.m_iPrefer), krCase.m_iExpected)
            << std::hex << krCase.m_iEnable << " " << krCase.m_iPrefer;
    }
}

TEST(ProcessorsTest, RolesReadTheirOwnKeysAndApplyTheMask)
{
    const struct
    {
        int32_t m_iRole;
        const char* m_pkEnable;
        const char* m_pkPrefer;
    } kaxCases[] = {
        {kiProcessorRoleClient, "Global/CPUAssign/ClientEnable", "Global/CPUAssign/ClientPrefer"},
        {kiProcessorRoleServer, "Global/CPUAssign/ServerEnable", "Global/CPUAssign/ServerPrefer"},
    };
    for (const auto& krCase : kaxCases) {
        CRecordingProcessorEnv xEnv;
        xEnv.m_xSettings[krCase.m_pkEnable] = 0xC;
        xEnv.m_xSettings[krCase.m_pkPrefer] = 0x8;
        AssignProcessors(krCase.m_iRole, xEnv);
        EXPECT_EQ(xEnv.m_vsReads, (std::vector<std::string>{krCase.m_pkEnable, krCase.m_pkPrefer}));
        EXPECT_EQ(xEnv.m_viMasks, std::vector<uint32_t>{0xC});
        EXPECT_EQ(xEnv.m_viIdeal, std::vector<int32_t>{3});
    }
}

TEST(ProcessorsTest, NothingChangesForZeroMasksOrOtherRoles)
{
    CRecordingProcessorEnv xDefaults;
    AssignProcessors(kiProcessorRoleClient, xDefaults);
    EXPECT_EQ(xDefaults.m_vsReads.size(), 2u);
    EXPECT_TRUE(xDefaults.m_viMasks.empty());
    EXPECT_TRUE(xDefaults.m_viIdeal.empty());

    for (int32_t iRole : {0, 3, -1}) {
        CRecordingProcessorEnv xEnv;
        // The client key is filled so that an unknown role falling back to the client's settings
        // would leave a read and a mask behind.
        xEnv.m_xSettings["Global/CPUAssign/ClientEnable"] = 1;
        AssignProcessors(iRole, xEnv);
        EXPECT_TRUE(xEnv.m_vsReads.empty()) << iRole;
        EXPECT_TRUE(xEnv.m_viMasks.empty()) << iRole;
    }
}

TEST(ProcessorsTest, MinusOneIsAllThirtyTwoProcessorsNotSignExtended)
{
    CRecordingProcessorEnv xEnv;
    // Converted to uint32_t, -1 becomes 0xFFFFFFFF, which is bits 0 to 31. The prefer key is left
    // out and reads 0, so no processor is in both masks.
    xEnv.m_xSettings["Global/CPUAssign/ClientEnable"] = -1;
    AssignProcessors(kiProcessorRoleClient, xEnv);
    ASSERT_EQ(xEnv.m_viMasks.size(), 1u);
    EXPECT_EQ(xEnv.m_viMasks[0], 0xFFFFFFFFu);
    EXPECT_TRUE(xEnv.m_viIdeal.empty());
}

TEST(ProcessorsTest, RefusedMaskIsLoggedAndSetsNoIdealProcessor)
{
    modeltest::CLogCapture xLog;
    CRecordingProcessorEnv xEnv;
    xEnv.m_bAccept = false;
    xEnv.m_xSettings["Global/CPUAssign/ServerEnable"] = 0x100;
    // Both masks share bit 8, so processor 8 would be chosen if the mask were accepted. The empty
    // list below therefore shows that the refusal stops the second step.
    xEnv.m_xSettings["Global/CPUAssign/ServerPrefer"] = 0x100;
    AssignProcessors(kiProcessorRoleServer, xEnv);
    EXPECT_EQ(xEnv.m_viMasks, std::vector<uint32_t>{0x100});
    EXPECT_TRUE(xEnv.m_viIdeal.empty());
    EXPECT_TRUE(xLog.Has("mask 0x00000100 refused"));
}

}  // namespace
