/*
 * Checks the bookkeeping behind the GaeSpy transport without opening a connection: the server
 * description and its change reports, the error list and its texts, the connection and partner
 * tables, and the small helpers for datagram text, cookies and NAT mode. Each test builds its own
 * object and feeds it fixed input, so none depends on another. Where the code under test also
 * logs, a log capture is created first and the lines are compared with it.
 */
#include "testing/tlLogCapture.h"
#include "vornGaeSpyLinks.h"
#include "vornGaeSpyTables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// One call of Set with the state expected after it. The counters run on from row to row, so
// inserting a row shifts the expected reports of those below.
struct ServerInfoStep
{
    const char* m_pkKey;
    const char* m_pkValue;
    // Expected result of Set: whether the key is recognised, not whether the value changed. Keys
    // are case-sensitive, so numplayers is unknown.
    bool m_bKnown;
    int32_t m_iReports;  // reports after this step, counted from the start
    bool m_bChanged;     // the changed flag after this step
};

// Each row runs on one description after the rows before it; every set
// notifies, so a change shows as a report.
TEST(GaeSpyServerDescTest, KeysChangeOnlyWhenTheirRuleSays)
{
    const std::vector<ServerInfoStep> vxSteps = {
        {"NumPlayers", "8", true, 1, true},
        {"NumPlayers", "08", true, 1, true},  // the same number
        {"GameType", "ffa", true, 2, true},
        {"GameType", "ffa", true, 3, true},  // always a change
        {"numplayers", "9", false, 3, true},
        {"MapName", "Delta", true, 4, true},
        {"MapName", "Delta", true, 4, true},
        {"NumPoints", "500", true, 5, true},
        {"NumPoints", "500", true, 5, true},
        {"Password", "", true, 5, true},  // empty as before
        {"Warpgate", "99999999999", true, 6, true},
        {"Warpgate", "2147483647", true, 6, true},  // held at the limit before
    };
    CGaeSpyServerDesc xDesc;
    int32_t iReports = 0;
    const auto fnReport = [&] {
        ++iReports;
        // Clearing the flag here fixes the order inside Set: it has to raise the flag after
        // notifying, or the first row would end with it false.
        xDesc.m_bChanged = false;
    };
    for (const ServerInfoStep& krStep : vxSteps) {
        SCOPED_TRACE(std::string(krStep.m_pkKey) + "=" + krStep.m_pkValue);
        EXPECT_EQ(xDesc.Set(krStep.m_pkKey, krStep.m_pkValue, true, fnReport), krStep.m_bKnown);
        EXPECT_EQ(iReports, krStep.m_iReports);
        EXPECT_EQ(xDesc.m_bChanged, krStep.m_bChanged);
    }
    // Still 8, since the value 9 came under the unknown key.
    EXPECT_EQ(xDesc.m_iNumPlayers, 8);
    // 99999999999 does not fit 32 bits and is held at 2147483647, so the following row with
    // exactly that number counts as no change.
    EXPECT_EQ(xDesc.m_iWarpgate, INT32_MAX);
}

TEST(GaeSpyServerDescTest, VersionAndModeReportWithoutTheChangedFlag)
{
    CGaeSpyServerDesc xDesc;
    int32_t iReports = 0;
    const auto fnReport = [&] { ++iReports; };
    EXPECT_TRUE(xDesc.Set("Gameversion", "1.2", true, fnReport));
    EXPECT_TRUE(xDesc.Set("GameMode", "openplaying", false, fnReport));
    // Only the version was set with notification on; the mode was stored silently.
    EXPECT_EQ(iReports, 1);
    EXPECT_FALSE(xDesc.m_bChanged);
    EXPECT_STREQ(xDesc.m_sGameVersion.c_str(), "1.2");
    EXPECT_STREQ(xDesc.m_sGameMode.c_str(), "openplaying");
    EXPECT_TRUE(xDesc.Set("Password", "x", false, fnReport));
    EXPECT_TRUE(xDesc.m_bHasPassword);
    EXPECT_EQ(iReports, 1);
    // Reporting and the flag are independent: the password raises the flag although notification
    // was off and the report count stayed at 1.
    EXPECT_TRUE(xDesc.m_bChanged);
}

TEST(GaeSpyErrorTest, LastErrorAndFormattedEntries)
{
    tltest::CLogCapture xLog;
    CGaeSpyErrorList xErrors;
    YStr sText("stale");
    // An empty list gives -1 and also clears the caller's text, so a stale message cannot be
    // mistaken for a current one.
    EXPECT_EQ(xErrors.GetLast(sText), -1);
    EXPECT_STREQ(sText.c_str(), "");
    xErrors.Add(2, 1005);
    xErrors.Add(4, 1010);
    xErrors.Add(9, 9);
    // The result is the index of the newest entry, 2 after three adds. Its text is empty because
    // source 9 with code 9 has none.
    EXPECT_EQ(xErrors.GetLast(sText), 2);
    EXPECT_STREQ(sText.c_str(), "");
    EXPECT_STREQ(xErrors.Format(1).c_str(), "Source 4 Nr 1010 Msg GT2 connect failed");
    // Indexes past either end give an empty string.
    EXPECT_STREQ(xErrors.Format(3).c_str(), "");
    EXPECT_STREQ(xErrors.Format(-1).c_str(), "");
    EXPECT_TRUE(xLog.Has("CGaeSpyWrap::AddError Source 4 Nr 1010 Msg GT2 connect failed"));
}

struct ErrorTextCase
{
    int32_t m_iSource;
    int32_t m_iCode;
    const char* m_pkText;
};

// The text depends on source and code together: 1000 reads differently for sources 2 and 5. An
// unlisted code falls back to a general message for source 0 and to an empty string for sources 1
// and 5. The comparison is exact, spelling and punctuation included, so any edit to a text has to
// be made here too.
TEST(GaeSpyErrorTest, TextsAsPlayersHaveAlwaysReadThem)
{
    const ErrorTextCase vxCases[] = {
        {0, 0, "No error occurred"},
        {0, 77, "an error but not e_qrnoerror!"},
        {1, 5,
         "the master server provides an error string for our query. mostly there is a syntax error in the filter "
         "string or similiar"},
        {1, 3, ""},
        {2, 1000, "starting NatNegotiatonThread failed"},
        {2, 1005, "The Server is doing NATNegotiation with an other client, please try again later."},
        {2, 1010, "connecting via nat negotiation failed"},
        {4, 1007, "socket preparation with an invalid port was tried (range is normally between 0-65535"},
        {4, 1009, "could not add the connection it, data transport will fail"},
        {4, 1011, "couldnt identify unrecognised message on shared socket"},
        {5, 1000, "starting of a thread failed"},
        {5, 1, ""},
        {3, 0, ""},
    };
    for (const ErrorTextCase& krCase : vxCases) {
        EXPECT_STREQ(GaeSpyErrorText(krCase.m_iSource, krCase.m_iCode), krCase.m_pkText)
            << krCase.m_iSource << "/" << krCase.m_iCode;
    }
}

// Queues 150 bytes as two chunks, 100 ones followed by 50 twos, so a read across the border shows
// in the values. EXPECT is used because the ASSERT macros cannot be used in a function that
// returns a value.
CGaeSpyConnEntry ChunkedEntry()
{
    CGaeSpyConnEntry xEntry;
    const std::vector<uint8_t> viFirst(100, 1);
    const std::vector<uint8_t> viSecond(50, 2);
    EXPECT_TRUE(CGaeSpyConnTable::AppendData(xEntry, viFirst.data(), 100));
    EXPECT_TRUE(CGaeSpyConnTable::AppendData(xEntry, viSecond.data(), 50));
    return xEntry;
}

TEST(GaeSpyConnTableTest, ReadsChunksInArrivalOrder)
{
    CGaeSpyConnEntry xEntry = ChunkedEntry();
    uint8_t viBuffer[200] = {};
    EXPECT_EQ(CGaeSpyConnTable::Read(xEntry, viBuffer, 30), 30);
    // A null buffer with length 0 asks for the bytes left, 150 - 30 = 120, and consumes nothing.
    EXPECT_EQ(CGaeSpyConnTable::Read(xEntry, nullptr, 0), 120);
    EXPECT_EQ(CGaeSpyConnTable::Read(xEntry, viBuffer, 80), 80);
    // This read takes the 70 bytes left of the first chunk and 10 of the second, so the value
    // changes between index 69 and 70.
    EXPECT_EQ(viBuffer[69], 1);
    EXPECT_EQ(viBuffer[70], 2);
    // A chunk is removed once its last byte has been read.
    EXPECT_EQ(xEntry.m_xChunks.size(), 1u);
    EXPECT_EQ(CGaeSpyConnTable::Read(xEntry, viBuffer, 200), 40);
    EXPECT_TRUE(xEntry.m_xChunks.empty());
    EXPECT_EQ(CGaeSpyConnTable::Read(xEntry, viBuffer, 200), 0);
}

TEST(GaeSpyConnTableTest, QueuedDataIsBounded)
{
    CGaeSpyConnEntry xEntry;
    const std::vector<uint8_t> viBlock(64 * 1024, 7);
    // 16 blocks of 64 KiB make exactly 1 << 20 bytes, the most an entry may queue. One byte more
    // is refused and leaves the queued data as it was.
    for (int32_t i = 0; i < 16; ++i) {
        ASSERT_TRUE(CGaeSpyConnTable::AppendData(xEntry, viBlock.data(), static_cast<int32_t>(viBlock.size())));
    }
    EXPECT_FALSE(CGaeSpyConnTable::AppendData(xEntry, viBlock.data(), 1));
    EXPECT_EQ(CGaeSpyConnTable::Read(xEntry, nullptr, 0), 1 << 20);
}

TEST(GaeSpyConnTableTest, AcceptedEntriesAreOnePerAddressAndPort)
{
    CGaeSpyConnTable xTable;
    // Made-up pointer values that serve only as distinct identities; they must not be
    // dereferenced.
    CGT2Link* pxA = reinterpret_cast<CGT2Link*>(uintptr_t{16});
    CGT2Link* pxB = reinterpret_cast<CGT2Link*>(uintptr_t{32});
    CGuid xKey("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    EXPECT_TRUE(xTable.AddAccepted(pxA, 0x0100007F, 4000, xKey));
    // Address and port decide, not the link: another link from the same port is refused, while
    // port 4001 gets its own entry.
    EXPECT_FALSE(xTable.AddAccepted(pxB, 0x0100007F, 4000, xKey));
    EXPECT_TRUE(xTable.AddAccepted(pxB, 0x0100007F, 4001, xKey));
    ASSERT_EQ(xTable.Count(), 2);
    EXPECT_EQ(xTable.At(0)->m_iSerial, 1);
    // The refused attempt used up no serial number.
    EXPECT_EQ(xTable.At(1)->m_iSerial, 2);
    EXPECT_EQ(xTable.At(0)->m_iNew, 1);
    EXPECT_EQ(xTable.At(0)->m_sName.GetLength(), 8);
    EXPECT_EQ(xTable.FindLink(pxB), xTable.At(1));
    // Both entries carry the same key, and the first one is returned.
    EXPECT_EQ(xTable.FindKey(xKey), xTable.At(0));
    // An outgoing entry has no link yet and is found by no key.
    xTable.AppendEmpty();
    EXPECT_EQ(xTable.FindKey(CGuid()), nullptr);
    EXPECT_EQ(xTable.At(3), nullptr);
}

TEST(GaeSpyPartnersTest, SameAddressIsKeptOnce)
{
    tltest::CLogCapture xLog;
    CGaeSpyPartners xPartners;
    // The address is kept in network byte order, so on a little-endian machine 0x0201A8C0 reads
    // from its low byte as 192.168.1.2.
    const CGaeSpyPartner xPartner = CGaeSpyPartner::Make(0x0201A8C0, 6500);
    EXPECT_TRUE(xPartners.Add(xPartner));
    EXPECT_FALSE(xPartners.Add(xPartner));
    EXPECT_EQ(xPartners.Count(), 1);
    EXPECT_TRUE(xLog.Has("Address already known, nothing added"));
    EXPECT_TRUE(xLog.Has("0 192.168.1.2:6500"));
    EXPECT_TRUE(xPartners.Add(CGaeSpyPartner::Make(0x0201A8C0, 6501)));
    EXPECT_TRUE(xPartners.Delete(xPartner));
    EXPECT_FALSE(xPartners.Delete(xPartner));
    EXPECT_TRUE(xLog.Has("Address not known, nothing deleted"));
    // Deleting the first partner moves the one with port 6501 to index 0.
    EXPECT_STREQ(xPartners.At(0).ToText().c_str(), "192.168.1.2:6501");
    // Reads the raw layout: the port takes bytes 2 and 3, and 6501 is 0x1965. Reordering the
    // fields would break this.
    const uint8_t* pkBytes = reinterpret_cast<const uint8_t*>(&xPartners.At(0));
    EXPECT_EQ(pkBytes[2], 0x19);  // port high byte first
    EXPECT_EQ(pkBytes[3], 0x65);
}

TEST(GaeSpyDatagramTextTest, BoundedAndEscaped)
{
    std::vector<uint8_t> viData(255);
    for (size_t i = 0; i < viData.size(); ++i) {
        viData[i] = static_cast<uint8_t>(i);
    }
    const std::string sText = GaeSpyDatagramText(viData.data(), 255).c_str();
    EXPECT_EQ(sText.substr(0, 8), "\\x00\\x01");
    EXPECT_EQ(sText.substr(sText.size() - 3), "...");
    EXPECT_EQ(sText.find('\n'), std::string::npos);
    // At most 64 input bytes are shown, each taking up to four characters as \xNN, plus three
    // dots: 259 in all.
    EXPECT_LE(sText.size(), 64u * 4 + 3);
    const uint8_t viText[] = {'h', 'i', '\\', 0x7F};
    // The backslash itself is escaped, so a literal one in the data cannot pass for the start of
    // an escape.
    EXPECT_STREQ(GaeSpyDatagramText(viText, 4).c_str(), "hi\\x5C\\x7F");
    EXPECT_STREQ(GaeSpyDatagramText(nullptr, 10).c_str(), "...");
}

TEST(GaeSpyCookieTest, RandomBitsMapIntoTheCookieRange)
{
    EXPECT_EQ(GaeSpyCookieFrom(0), 12300);
    EXPECT_EQ(GaeSpyCookieFrom(259998), 272298);
    // There are 259999 cookies, from 12300 to 272298, so the input 259999 starts again at the
    // bottom.
    EXPECT_EQ(GaeSpyCookieFrom(259999), 12300);
    const int32_t iTop = GaeSpyCookieFrom(UINT32_MAX);
    EXPECT_GE(iTop, 12300);
    EXPECT_LE(iTop, 272298);
}

TEST(GaeSpyServerInfoTest, ModeAndAddressText)
{
    tltest::CLogCapture xLog;
    CGameServerInfo xServer;
    xServer.m_sGameName = "tland";
    xServer.m_sGameVersion = "1.0";
    xServer.m_sHostName = "Host";
    xServer.m_sPublicIp = "80.1.2.3";
    xServer.m_iPublicPort = 6500;
    xServer.m_sPrivateIp = "0.0.0.0";
    xServer.m_iPrivatePort = 6501;
    EXPECT_STREQ(xServer.GetAddressText().c_str(), "GS:tland|1.0|Host|80.1.2.3:6500|0.0.0.0:6501");
    EXPECT_EQ(GaeSpyClassify(xServer, YStr("80.1.2.3")), kiGaeSpyNoNat);
    xServer.m_sPrivateIp = "10.0.0.5";
    // With a real private address the public ones are compared: equal means both sides share a
    // NAT, different means they do not.
    EXPECT_EQ(GaeSpyClassify(xServer, YStr("80.1.2.3")), kiGaeSpyEqualNat);
    EXPECT_EQ(GaeSpyClassify(xServer, YStr("80.1.2.4")), kiGaeSpyDifferentNat);
    EXPECT_TRUE(xLog.Has("80.1.2.4 =?= 80.1.2.3"));
    EXPECT_TRUE(xLog.Has("GetConnectionMode: ::NS_DIFFERENTNAT)"));
}

}  // namespace
