/*
 * Checks the text side of network addresses: splitting host and port, shortening a reverse lookup
 * name to its host part, and naming socket errors.
 */
#include "net/vornNetAddress.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase
{
    const char* m_pkText;
    const char* m_pkHost;
    int32_t m_iPort;
};

class SplitAddressTest : public testing::TestWithParam<SplitCase>
{};

TEST_P(SplitAddressTest, HostBeforeFirstColonAndPortAfter)
{
    YStr sHost;
    int32_t iPort = 0;
    SplitAddressText(GetParam().m_pkText, sHost, iPort);
    EXPECT_STREQ(sHost.c_str(), GetParam().m_pkHost);
    EXPECT_EQ(iPort, GetParam().m_iPort);
}

// Without a colon, or with null text, the port is -1; a colon followed by something that is not a
// number gives 0. Only the first colon splits, and a:1:2 yields port 1.
INSTANTIATE_TEST_SUITE_P(Texts, SplitAddressTest,
                         testing::Values(SplitCase{"127.0.0.1:1111", "127.0.0.1", 1111}, SplitCase{":80", "", 80},
                                         SplitCase{"localhost", "localhost", -1}, SplitCase{"a:1:2", "a", 1},
                                         SplitCase{"host:x", "host", 0}, SplitCase{nullptr, "", -1}));

TEST(NetAddressTest, ReverseLookupTailOfOwnAddressIsCut)
{
    CNetAddress xAddress;
    xAddress.m_viAddr[0] = 10;
    xAddress.m_viAddr[1] = 1;
    xAddress.m_viAddr[2] = 2;
    xAddress.m_viAddr[3] = 3;
    EXPECT_STREQ(TrimArpaSuffix("3.2.1.10.in-addr.arpa", xAddress).c_str(), "3");
    EXPECT_STREQ(TrimArpaSuffix("box.example", xAddress).c_str(), "box.example");
    EXPECT_STREQ(TrimArpaSuffix(".arpa", xAddress).c_str(), ".arpa");
    EXPECT_FALSE(xAddress.IsLoopback());
    EXPECT_TRUE(CNetAddress().IsLoopback());
}

TEST(NetAddressTest, SocketErrorNames)
{
    EXPECT_STREQ(GetSocketErrorName(10060), "WSAETIMEDOUT");
    EXPECT_STREQ(GetSocketErrorName(10035), "WSAEWOULDBLOCK");
    EXPECT_STREQ(GetSocketErrorName(10101), "WSAEDISCON");
    EXPECT_STREQ(GetSocketErrorName(11004), "WSANO_DATA");
    EXPECT_STREQ(GetSocketErrorName(0), "unknown socket error");
    // Lies in a gap between known codes, so it gets the same fallback as 0.
    EXPECT_STREQ(GetSocketErrorName(10072), "unknown socket error");
}

}  // namespace
