/*
 * Checks the platform layer: formatted debug output, interlocked counters, Winsock start-up and
 * IPv4 addresses. Output tests run DebugPrintf inside CaptureStdout and compare the returned text,
 * so whatever prints has to finish before the callable returns. The threaded tests gather results
 * from several workers, join them and sort before comparing, because the order between threads is
 * arbitrary. Address tests rest on 127.x.x.x results, and the one that calls gethostbyname itself
 * starts Winsock first.
 */
#include "testing/win/tlCaptureStdout.h"
#include "yem/yPlatform.h"

#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Readable addresses in failure messages.
void PrintTo(const YIPAddr& p_krAddr, std::ostream* p_pxOut)
{
    *p_pxOut << int(p_krAddr.GetByte(0)) << '.' << int(p_krAddr.GetByte(1)) << '.' << int(p_krAddr.GetByte(2)) << '.'
             << int(p_krAddr.GetByte(3));
}

namespace {

using tltest::CaptureStdout;

TEST(DebugPrintf, WritesTheFormattedTextAndALineEnd)
{
    EXPECT_EQ("7-seven 2.5\n", CaptureStdout([] { DebugPrintf("%d-%s %.1f", 7, "seven", 2.5); }));
    EXPECT_EQ("100%\n", CaptureStdout([] { DebugPrintf("%s", "100%"); }));
}

TEST(DebugPrintf, CutsLongTextAfter1023Characters)
{
    // 2000 characters go in and the first 1023 come out, followed by the line end. The repeating
    // alphabet lets a cut at a wrong offset show: index 1022 holds 'i', since 1022 % 26 is 8.
    std::string sLong;
    for (int32_t i = 0; i < 2000; ++i) {
        sLong += static_cast<char>('a' + i % 26);
    }
    std::string sOut = CaptureStdout([&] { DebugPrintf("%s", sLong.c_str()); });
    EXPECT_EQ(sLong.substr(0, 1023) + "\n", sOut);
}

TEST(DebugPrintf, LinesFromSeveralThreadsStayWhole)
{
    // Each line's text depends on its thread and number, so a shared
    // unguarded buffer shows as a line that matches neither.
    const int32_t kiThreads = 4;
    const int32_t kiLines = 100;
    auto LineOf = [](int32_t p_iThread, int32_t p_iLine) {
        return std::to_string(p_iThread) + ":" + std::to_string(p_iLine) + ":" +
               std::string(300 + p_iThread * 50, static_cast<char>('A' + p_iThread));
    };
    std::string sOut = CaptureStdout([&] {
        std::vector<std::thread> vxThreads;
        for (int32_t t = 0; t < kiThreads; ++t) {
            // t is captured by value because the loop changes it while threads start. The other
            // captures are references, which stay valid because the threads are joined before this
            // callable ends.
            vxThreads.emplace_back([&, t] {
                for (int32_t i = 0; i < kiLines; ++i) {
                    DebugPrintf("%s", LineOf(t, i).c_str());
                }
            });
        }
        for (std::thread& rxThread : vxThreads) {
            rxThread.join();
        }
    });
    std::vector<std::string> vsExpected;
    for (int32_t t = 0; t < kiThreads; ++t) {
        for (int32_t i = 0; i < kiLines; ++i) {
            vsExpected.push_back(LineOf(t, i));
        }
    }
    std::vector<std::string> vsLines;
    std::istringstream xIn(sOut);
    for (std::string sLine; std::getline(xIn, sLine);) {
        vsLines.push_back(sLine);
    }
    // Sorting both lists removes the thread order but keeps duplicates, so a lost, doubled or
    // mixed line among the 400 still makes them differ.
    std::sort(vsExpected.begin(), vsExpected.end());
    std::sort(vsLines.begin(), vsLines.end());
    EXPECT_EQ(vsExpected, vsLines);
}

TEST(YInterlocked, IncrementAndDecrementReturnTheNewValue)
{
    volatile int32_t iCount = 5;
    EXPECT_EQ(6, YInterlockedIncrement(&iCount));
    EXPECT_EQ(5, YInterlockedDecrement(&iCount));
    EXPECT_EQ(4, YInterlockedDecrement(&iCount));
    // Crosses zero in both directions, 0 to -1 and back, to show that the result is signed.
    iCount = 0;
    EXPECT_EQ(-1, YInterlockedDecrement(&iCount));
    EXPECT_EQ(0, YInterlockedIncrement(&iCount));
}

TEST(YInterlocked, ConcurrentIncrementsEachSeeADistinctValue)
{
    const int32_t kiThreads = 4;
    const int32_t kiSteps = 50000;
    volatile int32_t iCount = 0;
    // Sized up front and indexed by thread, so each worker appends to its own inner vector and the
    // outer one does not move; no lock is needed.
    std::vector<std::vector<int32_t>> vviSeen(kiThreads);
    std::vector<std::thread> vxThreads;
    for (int32_t t = 0; t < kiThreads; ++t) {
        vxThreads.emplace_back([&, t] {
            for (int32_t i = 0; i < kiSteps; ++i) {
                vviSeen[t].push_back(YInterlockedIncrement(&iCount));
            }
        });
    }
    for (std::thread& rxThread : vxThreads) {
        rxThread.join();
    }
    std::vector<int32_t> viAll;
    for (const std::vector<int32_t>& krviSeen : vviSeen) {
        viAll.insert(viAll.end(), krviSeen.begin(), krviSeen.end());
    }
    // If each increment returned its own value, the sorted results are exactly 1 to 200000. A lost
    // update would show as a duplicate.
    std::sort(viAll.begin(), viAll.end());
    ASSERT_EQ(static_cast<size_t>(kiThreads * kiSteps), viAll.size());
    for (size_t i = 0; i < viAll.size(); ++i) {
        // ASSERT stops at the first wrong value instead of reporting up to 200000 of them.
        ASSERT_EQ(static_cast<int32_t>(i + 1), viAll[i]);
    }
}

TEST(InitWinsock, StartsOnceAndSocketsWork)
{
    ASSERT_TRUE(InitWinsock());
    // A repeated call has to succeed too, since several tests here call it in one process.
    EXPECT_TRUE(InitWinsock());
    SOCKET iSocket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_NE(INVALID_SOCKET, iSocket);
    closesocket(iSocket);
}

TEST(YIPAddr, IsLoopbackByDefaultInNetworkOrder)
{
    YIPAddr xAddr;
    EXPECT_EQ(YIPAddr(127, 0, 0, 1), xAddr);
    // In network order the first byte in memory is 127, which is why GetByte(0) gives 127 and
    // GetByte(3) gives 1.
    EXPECT_EQ(htonl(INADDR_LOOPBACK), xAddr.GetNetAddr());
    EXPECT_EQ(127, xAddr.GetByte(0));
    EXPECT_EQ(1, xAddr.GetByte(3));
}

TEST(YIPAddr, SetFromNameResolvesHostsAndFallsBackToLoopback)
{
    struct Case
    {
        const char* pkName;
        YIPAddr xExpected;
    };
    // Must outlive the table, which keeps just the pointer from c_str().
    const std::string sLong(1000, 'a');
    const Case vxCases[] = {
        {"127.0.0.1:1111", YIPAddr(127, 0, 0, 1)},
        {"127.1.2.3", YIPAddr(127, 1, 2, 3)},
        {"127.0.0.2:", YIPAddr(127, 0, 0, 2)},
        {"localhost:80", YIPAddr(127, 0, 0, 1)},
        {"no-such-host.invalid", YIPAddr(127, 0, 0, 1)},
        {sLong.c_str(), YIPAddr(127, 0, 0, 1)},
        {nullptr, YIPAddr(127, 0, 0, 1)},
    };
    for (const Case& krCase : vxCases) {
        // Start from another address: a failed lookup must not keep it.
        YIPAddr xAddr(127, 9, 9, 9);
        // Text after the colon, even when empty, does not affect the address. The name is cut to
        // 40 characters in the message, and null is handled apart because std::string cannot be
        // built from it.
        EXPECT_EQ(krCase.xExpected, xAddr.SetFromName(krCase.pkName))
            << (krCase.pkName ? std::string(krCase.pkName).substr(0, 40) : "(null)");
    }
}

TEST(YIPAddr, GetLocalHostMatchesTheLookupOfLocalhostsName)
{
    ASSERT_TRUE(InitWinsock());
    const hostent* pkHost = gethostbyname("localhost");
    // The name is copied at once, because Winsock owns the hostent and may reuse it on the next
    // lookup in this thread.
    std::string sName = pkHost != nullptr ? pkHost->h_name : "localhost";
    YIPAddr xExpected;
    xExpected.SetFromName(sName.c_str());

    // Starting from another address makes a GetLocalHost that leaves its output untouched fail.
    YIPAddr xAddr(127, 9, 9, 9);
    YIPAddr::GetLocalHost(xAddr);
    EXPECT_EQ(xExpected, xAddr);
}

}  // namespace
