/*
 * Checks the system information record, the clock measurement behind it, the network card address
 * taken from a UUID, and the profiler that builds on the measured clock. The shared record is
 * compared with a copy taken during static initialisation and with a separate query of the OS
 * version. Clock tests work on their own zeroed records, leaving the shared one alone. UUID tests
 * pass a fake creation function whose result is set through two globals, so these must be set
 * before each call.
 */
#include "win/ySysInfoWin.h"
#include "yem/ySysInfo.h"
#include "yem/yProfiler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Read by this file's own static initialiser: the record must already be
// filled, whichever initialiser runs first.
const YSysInfo g_xSeenBeforeMain = YSysInfo::Get();

// Accepts exactly 12 lowercase hex digits; checking the length as well as the span rejects longer
// text with a valid start.
bool IsNodeText(const char* p_pkText)
{
    return std::strlen(p_pkText) == 12 && std::strspn(p_pkText, "0123456789abcdef") == 12;
}

TEST(SysInfoRecord, IsFilledBeforeMainWithSaneValues)
{
    const YSysInfo& krInfo = YSysInfo::Get();
    // A byte comparison, so any field filled or changed after static initialisation makes it fail.
    EXPECT_EQ(0, std::memcmp(&g_xSeenBeforeMain, &krInfo, sizeof(YSysInfo)));

    EXPECT_NE(0u, krInfo.m_iStartCycles);
    EXPECT_NE(0, krInfo.m_iStartCounter);
    EXPECT_GE(krInfo.m_iOsMajor, 5);
    EXPECT_EQ(0, std::strncmp(krInfo.m_acOsText, "Windows ", 8)) << krInfo.m_acOsText;
    EXPECT_GT(krInfo.m_iCpuMHz, 0);
    EXPECT_GT(krInfo.m_iCpuFamily, 0);
    const std::string ksCpuText = std::string(YSysInfo::ms_acCpuName) + " " + std::to_string(krInfo.m_iCpuMHz) +
                                  " Family " + std::to_string(krInfo.m_iCpuFamily) + " Model " +
                                  std::to_string(krInfo.m_iCpuModel) + " Step " + std::to_string(krInfo.m_iCpuStepping);
    // The expected text is cut to 127 characters, the most that the record keeps of it.
    EXPECT_EQ(ksCpuText.substr(0, 127), krInfo.m_acCpuText);
    EXPECT_NE(0, krInfo.m_acComputerName[0]);
    EXPECT_NE(0, krInfo.m_acUserName[0]);
    EXPECT_GT(krInfo.m_iTotalPhysMem, 0);
    EXPECT_GT(krInfo.m_iAvailPhysMem, 0);
    EXPECT_LE(krInfo.m_iAvailPhysMem, krInfo.m_iTotalPhysMem);
    // An empty address is accepted, for machines where no card address can be found.
    EXPECT_TRUE(krInfo.m_acNetCardAddr[0] == 0 || IsNodeText(krInfo.m_acNetCardAddr)) << krInfo.m_acNetCardAddr;
}

TEST(SysInfoRecord, OsVersionMatchesTheRecord)
{
    YOsVersion xVersion;
    ASSERT_TRUE(GetOsVersionInfo(xVersion));
    const YSysInfo& krInfo = YSysInfo::Get();
    EXPECT_EQ(krInfo.m_iOsMajor, xVersion.m_iMajor);
    EXPECT_EQ(krInfo.m_iOsMinor, xVersion.m_iMinor);
    EXPECT_EQ(krInfo.m_iOsBuild, xVersion.m_iBuild);
    EXPECT_EQ(YOsVersion::kiWinNT, xVersion.m_iPlatform);
    // The record holds the service pack as a number, so the queried text goes through the same
    // parser first.
    EXPECT_EQ(YSysInfo::ServicePackFromText(xVersion.m_acServicePack), krInfo.m_iOsServicePack);
}

TEST(SysInfoClock, GatherOnAFreshRecordMeasuresAClock)
{
    YSysInfo xInfo{};
    // Has to come before Gather, since the clock rate is worked out from the distance to these
    // start marks.
    xInfo.StartClock();
    xInfo.Gather(20);
    EXPECT_GT(xInfo.m_iCpuMHz, 0);
    // The spaces around the number keep a longer number with the same ending from matching.
    EXPECT_NE(nullptr, std::strstr(xInfo.m_acCpuText, (" " + std::to_string(xInfo.m_iCpuMHz) + " Family").c_str()));
}

TEST(SysInfoClock, NoElapsedCounterTimeLeavesTheClockAtZero)
{
    YSysInfo xInfo{};
    // A stale value, which shows that the failed measurement writes 0 rather than leaving the
    // field alone.
    xInfo.m_iCpuMHz = 1234;
    xInfo.m_iStartCycles = ReadTimeStampCounterSerialized();
    // A start in the future: the counter difference is not positive.
    xInfo.m_iStartCounter = YSysInfo::ReadPerfCounter() + YSysInfo::GetPerfFrequency();
    xInfo.MeasureCpuSpeed();
    EXPECT_EQ(0, xInfo.m_iCpuMHz);
    EXPECT_NE(nullptr, std::strstr(xInfo.m_acCpuText, " 0 Family"));
}

// The fake is passed as a plain function pointer, which can carry no captured state, so its result
// lives in globals.
UUID g_xFakeId;
RPC_STATUS g_iFakeStatus = RPC_S_OK;

RPC_STATUS RPC_ENTRY FakeCreate(UUID* po_pxId)
{
    *po_pxId = g_xFakeId;
    return g_iFakeStatus;
}

TEST(SysInfoUuid, AddressIsTheLastGroupOfTheId)
{
    // The last six bytes, 0A to 5F, form the expected "0a1b2c3d4e5f"; the 80 11 before them
    // belongs to the preceding group.
    g_xFakeId = UUID{0x12345678, 0x9abc, 0x1def, {0x80, 0x11, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}};
    struct Case
    {
        RPC_STATUS m_iStatus;
        // Twelve digits and the terminating zero need 13 characters, so 13 is the smallest size
        // accepted and 12 is refused.
        int32_t m_iCapacity;
        const char* m_pkAddress;  // null: refused
    };
    const Case vxCases[] = {
        {RPC_S_OK, 128, "0a1b2c3d4e5f"},
        {RPC_S_OK, 13, "0a1b2c3d4e5f"},
        {RPC_S_OK, 12, nullptr},
        // Random node bits are no card address.
        {RPC_S_UUID_LOCAL_ONLY, 128, nullptr},
        {RPC_S_UUID_NO_ADDRESS, 128, nullptr},
    };
    for (const Case& krCase : vxCases) {
        g_iFakeStatus = krCase.m_iStatus;
        char acText[128] = "";
        EXPECT_EQ(krCase.m_pkAddress != nullptr, MakeUuidStringWith(&FakeCreate, acText, krCase.m_iCapacity))
            << krCase.m_iStatus << " " << krCase.m_iCapacity;
        // A refusal has to leave the buffer as empty text, not a partial address.
        EXPECT_STREQ(krCase.m_pkAddress != nullptr ? krCase.m_pkAddress : "", acText);
    }
}

TEST(SysInfoUuid, OrdinaryIdsGiveTwelveDigitsToo)
{
    char acText[128];
    ASSERT_TRUE(MakeUuidStringWith(&UuidCreate, acText, sizeof(acText)));
    // Just the form can be checked, as the digits differ from one id to the next.
    EXPECT_TRUE(IsNodeText(acText)) << acText;
}

TEST(PerfCounter, MillisecondClockFollowsThePerformanceCounter)
{
    const int64_t iFrom = GetPerfTimeMs();
    Sleep(50);
    const int64_t iSpent = GetPerfTimeMs() - iFrom;
    // The lower bound leaves 10 ms of slack for sleep and rounding; the wide upper bound allows
    // for a busy machine.
    EXPECT_GE(iSpent, 40);
    EXPECT_LT(iSpent, 5000);
}

TEST(ProfilerSingleton, MillisecondsUseTheMeasuredClock)
{
    YProfiler& rxProfiler = YProfiler::Get();
    rxProfiler.GetSection(__FILE__, __LINE__, "ProfilerSingleton");
    // A clock of N MHz makes N * 1000 ticks per millisecond, so 2000 MHz gives 0.0000005 ms per
    // tick.
    EXPECT_DOUBLE_EQ(0.001 / YSysInfo::Get().m_iCpuMHz, rxProfiler.GetMsPerTick());
}

TEST(ProfilerSingleton, DumpFileGoesToTheUsersProductFolder)
{
    YProfiler& rxProfiler = YProfiler::Get();
    YProfiler::CSection* pxSection = rxProfiler.GetSectionAt(rxProfiler.GetSection(__FILE__, __LINE__, "DumpFile"));
    {
        // The inner block ends the scope before the dump is written.
        YSCP xScope(pxSection);
    }
    YStr sPath;
    ASSERT_TRUE(YProfiler::GetDumpFilePath(sPath));
    const std::string ksPath = sPath.c_str();
    const std::string ksTail = "\\Tessaland\\yscp_dump.txt";
    // Also keeps the subtraction below from wrapping around when the path is shorter than the
    // tail.
    ASSERT_GT(ksPath.size(), ksTail.size() + 3);
    EXPECT_EQ(ksTail, ksPath.substr(ksPath.size() - ksTail.size()));

    // Removes an earlier dump, so the header read back must come from this call.
    std::remove(ksPath.c_str());
    ASSERT_TRUE(rxProfiler.WriteDumpFile());
    FILE* pxFile = std::fopen(ksPath.c_str(), "r");
    ASSERT_NE(nullptr, pxFile);
    char acLine[128] = "";
    ASSERT_NE(nullptr, std::fgets(acLine, sizeof(acLine), pxFile));
    std::fclose(pxFile);
    std::remove(ksPath.c_str());
    EXPECT_STREQ("     Calls      ms Tot      ms Own  Avg Tot  Avg Own Desc\n", acLine);
}

}  // namespace
