/*
 * Checks the connect handshake of a client with its server, from the bytes of the messages up to
 * the state they lead to. Golden rows pair a payload with a builder and a reader, and the table
 * tests run over them. For the state tests a fake host takes the place of the connection manager:
 * CSConnectState is driven through OpenLink, HandleConnectMsg, Tick and CloseLink while the host
 * records the blocks sent and the events in order. The state keeps the client id and the verdicts,
 * and the host holds the link flag. OpenLink has to come first, since it makes the link and sends
 * the hello.
 */
#include "CmdGoldenSupport.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdSConnect.h"
#include "zem/zemCmdSConnectHandler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ZEM;
using namespace CmdGolden;

namespace {

// No closing space here, so rows that add more bytes begin their next piece with one.
#define OWN_GUID_HEX "10 11 12 13 14 15 16 17 18 19 1a 1b 1c 1d 1e 1f"
// Differs from our own guid in the first byte alone, so a guid check has to include that byte to
// reject it.
#define FOREIGN_GUID_HEX "20 11 12 13 14 15 16 17 18 19 1a 1b 1c 1d 1e 1f"

CGuid OwnGuid()
{
    return GuidOf(OWN_GUID_HEX);
}

CEvtClass Tag()
{
    return GetCmdChannelTag(ECmdChannel::SConnect);
}

using TextReader = bool (*)(const CMsgBlock&, YStr&);

// Makes the reader half of a row for commands that carry one text. The captures are copies because
// the returned function runs after this call has ended. The expected text is kept as a pointer, so
// it must be a literal or live as long as the row.
std::function<bool(const CMsgBlock&)> SConnReadsText(TextReader p_pfRead, const char* p_pkExpected)
{
    return [=](const CMsgBlock& p_krBlock) {
        // Not empty, because the row that expects an empty text would otherwise pass with a reader
        // that never wrote to it.
        YStr sText("unread");
        return p_pfRead(p_krBlock, sText) && sText == p_pkExpected;
    };
}

// The same for commands with a signed 32-bit number and a text. The row with -2 goes out as fe ff
// ff ff, so it also shows that the sign survives.
std::function<bool(const CMsgBlock&)> ReadsNumberText(bool (*p_pfRead)(const CMsgBlock&, int32_t&, YStr&),
                                                      int32_t p_iNumber, const char* p_pkText)
{
    return [=](const CMsgBlock& p_krBlock) {
        int32_t iNumber = 0;
        YStr sText;
        return p_pfRead(p_krBlock, iNumber, sText) && iNumber == p_iNumber && sText == p_pkText;
    };
}

std::function<bool(const CMsgBlock&)> ReadsByte(bool (*p_pfRead)(const CMsgBlock&, uint8_t&), uint8_t p_iExpected)
{
    return [=](const CMsgBlock& p_krBlock) {
        // Differs from the expected bytes in the rows, 1 and 7, so an output left untouched fails.
        uint8_t iValue = 0xAA;
        return p_pfRead(p_krBlock, iValue) && iValue == p_iExpected;
    };
}

std::vector<CRow> SConnectGoldenRows()
{
    // Captured by copy in the row that uses it: the rows are used after this function has
    // returned, when a reference would dangle.
    const YStr ksText("ab");
    return {
        {"SConnect 0", Tag(), 0, Hex("02 01 " OWN_GUID_HEX),
         [](CEvtPointer& po_rxOut) { return BuildSConnect0(po_rxOut, 0x0102, OwnGuid()); },
         [](const CMsgBlock& p_krBlock) {
             // The id 0x0102 goes out low byte first, as 02 01; its two different bytes make a
             // swap visible.
             uint16_t iId = 0;
             CGuid xGuid;
             return ReadSConnect0(p_krBlock, iId, xGuid) && iId == 0x0102 && xGuid == OwnGuid();
         }},
        {"SConnect 1", Tag(), 1, Hex(OWN_GUID_HEX " 02 'pw' 00 03 '1.0' 00"),
         [](CEvtPointer& po_rxOut) { return BuildSConnect1(po_rxOut, OwnGuid(), YStr("pw"), YStr("1.0")); },
         [](const CMsgBlock& p_krBlock) {
             CGuid xGuid;
             YStr sPassword;
             YStr sVersions;
             return ReadSConnect1(p_krBlock, xGuid, sPassword, sVersions) && xGuid == OwnGuid() && sPassword == "pw" &&
                    sVersions == "1.0";
         }},
        {"SConnect 4", Tag(), 4, Hex("01"), [](CEvtPointer& po_rxOut) { return BuildSConnect4(po_rxOut, 1); },
         ReadsByte(&ReadSConnect4, 1)},
        {"SConnect 10", Tag(), 10, Hex("09 '1.2.3.4:5' 00"),
         [](CEvtPointer& po_rxOut) { return BuildSConnect10(po_rxOut, YStr("1.2.3.4:5")); },
         SConnReadsText(&ReadSConnect10, "1.2.3.4:5")},
        {"SConnect 12", Tag(), 12, Hex("02 'ab' 00"),
         [=](CEvtPointer& po_rxOut) { return BuildSConnect12(po_rxOut, ksText); },
         SConnReadsText(&ReadSConnect12, "ab")},
        {"SConnect 13", Tag(), 13, Hex("00 00"),
         [](CEvtPointer& po_rxOut) { return BuildSConnect13(po_rxOut, YStr()); }, SConnReadsText(&ReadSConnect13, "")},
        {"SConnect 14", Tag(), 14, Hex(OWN_GUID_HEX),
         [](CEvtPointer& po_rxOut) { return BuildSConnect14(po_rxOut, OwnGuid()); },
         [](const CMsgBlock& p_krBlock) {
             CGuid xGuid;
             return ReadSConnect14(p_krBlock, xGuid) && xGuid == OwnGuid();
         }},
        {"SConnect 17", Tag(), 17, Hex("04 'init' 00"),
         [](CEvtPointer& po_rxOut) { return BuildSConnect17(po_rxOut, YStr("init")); },
         SConnReadsText(&ReadSConnect17, "init")},
        {"SConnect 18", Tag(), 18, Hex("05 'error' 00"),
         [](CEvtPointer& po_rxOut) { return BuildSConnect18(po_rxOut, YStr("error")); },
         SConnReadsText(&ReadSConnect18, "error")},
        {"SConnect 19", Tag(), 19, Hex("01"), [](CEvtPointer& po_rxOut) { return BuildSConnect19(po_rxOut, true); },
         [](const CMsgBlock& p_krBlock) {
             bool bReady = false;
             return ReadSConnect19(p_krBlock, bReady) && bReady;
         }},
        {"SConnect 20", Tag(), 20, Hex("07"), [](CEvtPointer& po_rxOut) { return BuildSConnect20(po_rxOut, 7); },
         ReadsByte(&ReadSConnect20, 7)},
        {"SConnect 21", Tag(), 21, Hex("03 'why' 00"),
         [](CEvtPointer& po_rxOut) { return BuildSConnect21(po_rxOut, YStr("why")); },
         SConnReadsText(&ReadSConnect21, "why")},
        {"SConnect 22", Tag(), 22, Hex("fe ff ff ff 02 'hi' 00"),
         [](CEvtPointer& po_rxOut) { return BuildSConnect22(po_rxOut, -2, YStr("hi")); },
         ReadsNumberText(&ReadSConnect22, -2, "hi")},
        {"SConnect 23", Tag(), 23, Hex("05 00 00 00 01 'x' 00 00 00 00 00"),
         [](CEvtPointer& po_rxOut) { return BuildSConnect23(po_rxOut, 5, YStr("x")); },
         ReadsNumberText(&ReadSConnect23, 5, "x"), 4},
    };
}

// The connection manager's part: records what the handshake does with it.
class CFakeHost : public CSConnectHost
{
public:
    // Logs the attempt, then lets m_bConnectWorks decide the link. A failed attempt also drops a
    // link that was up.
    bool ConnectServer(const YStr& p_krAddress) override
    {
        m_vsEvents.push_back("connect " + std::string(p_krAddress.c_str()));
        m_bLinked = m_bConnectWorks;
        return m_bLinked;
    }
    bool HasServerLink() const override { return m_bLinked; }
    void CloseServerConnection() override
    {
        m_vsEvents.push_back("close");
        m_bLinked = false;
    }
    void FlushLinks() override { ++m_iFlushes; }
    // Counts before it calls the hook, so a hook that looks at m_iPumps sees 1 on the first pump.
    void Pump() override
    {
        ++m_iPumps;
        // The hook is empty by default, and calling an empty std::function throws.
        if (m_fnOnPump) {
            m_fnOnPump();
        }
    }
    // Keeps the block even without a link and reports the link in the result. An empty m_vxSent
    // therefore means that nothing was tried, not that sending failed.
    bool SendToServer(const CEvtPointer& p_krBlock) override
    {
        m_vxSent.push_back(p_krBlock);
        return m_bLinked;
    }
    void OnConnected(bool p_bRemote) override
    {
        m_vsEvents.push_back(p_bRemote ? "connected remote" : "connected local");
    }
    void OnConnectFailed() override { m_vsEvents.push_back("connect failed"); }
    void OnServerClosed() override { m_vsEvents.push_back("server closed"); }
    void OnGameSpyInitFailed() override { m_vsEvents.push_back("gamespy init failed"); }
    void OnGameSpyError(const YStr& p_krReason) override
    {
        m_vsEvents.push_back("gamespy error " + std::string(p_krReason.c_str()));
    }

    // Command numbers in sending order, for comparing a whole exchange in one go.
    std::vector<int16_t> SentNumbers() const
    {
        std::vector<int16_t> viNumbers;
        for (const CEvtPointer& krBlock : m_vxSent) {
            viNumbers.push_back(GetCmdNumber(*krBlock));
        }
        return viNumbers;
    }

    bool m_bConnectWorks = true;
    bool m_bLinked = false;
    int32_t m_iPumps = 0;
    int32_t m_iFlushes = 0;
    std::function<void()> m_fnOnPump;
    std::vector<CEvtPointer> m_vxSent;
    // Host calls in the order they came. Flushes, pumps and sends are not in it; they have their
    // own records above.
    std::vector<std::string> m_vsEvents;
};

// A linked handshake that has sent its hello; the records are then cleared.
class SConnectHandshake : public testing::Test
{
protected:
    // A fatal failure in here keeps the test body from running, so the tests can count on an open
    // link.
    void SetUp() override { Open("10.0.0.1:5000"); }

    void Open(const char* p_pkAddress)
    {
        ASSERT_TRUE(m_xState.OpenLink(YStr(p_pkAddress), m_xHost));
        // Asks for exactly one block, so m_vxSent must be empty when a test calls Open again.
        ASSERT_EQ(m_xHost.SentNumbers(), std::vector<int16_t>{kiSConnectHello});
        m_xHost.m_vxSent.clear();
        m_xHost.m_vsEvents.clear();
    }

    // Tells whether the message belonged to the handshake, not whether it had an effect: a damaged
    // one, or one with a foreign guid, still gives true. The pointer is taken by value, so the
    // block stays alive while it is handled.
    bool Receive(CEvtPointer p_xBlock) { return m_xState.HandleConnectMsg(*p_xBlock, m_xHost); }

    static CEvtPointer ClientId(uint16_t p_iId, const CGuid& p_krGuid)
    {
        CEvtPointer xBlock;
        // EXPECT and not ASSERT, because ASSERT returns without a value and so needs a void
        // function.
        EXPECT_TRUE(BuildSConnect0(xBlock, p_iId, p_krGuid));
        return xBlock;
    }

    static CEvtPointer NoArgs(int16_t p_iCmd)
    {
        CEvtPointer xBlock;
        EXPECT_TRUE(BuildCmdNoArgs(xBlock, Tag(), p_iCmd));
        return xBlock;
    }

    // Checks that the one block sent since the last clearing is an id message with the given id
    // and our guid. The numbers are compared first because the block is then indexed.
    void ExpectEcho(uint16_t p_iId)
    {
        ASSERT_EQ(m_xHost.SentNumbers(), std::vector<int16_t>{kiSConnectClientId});
        uint16_t iId = 0;
        CGuid xGuid;
        ASSERT_TRUE(ReadSConnect0(*m_xHost.m_vxSent[0], iId, xGuid));
        EXPECT_EQ(iId, p_iId);
        EXPECT_EQ(xGuid, OwnGuid());
    }

    CFakeHost m_xHost;
    CSConnectState m_xState{OwnGuid()};
};

}  // namespace

TEST(SConnectGolden, BuildersWriteTheTableBytes)
{
    ExpectBuildsTheTable(SConnectGoldenRows());
}

TEST(SConnectGolden, ReadersGetTheTableValuesFromAPeersBlock)
{
    ExpectReadsTheTable(SConnectGoldenRows());
}

TEST(SConnectGolden, ShortAndDamagedPayloadsAreDroppedWithoutACrash)
{
    ExpectShortAndDamagedPayloadsAreDropped(SConnectGoldenRows());
}

// Each text is cut on its own to 255 characters, the most a one-byte length can state, so 300
// characters in either come back as their first 255.
TEST(SConnectGolden, PasswordAndVersionsAreCutTo255Characters)
{
    const std::string ksLong(300, 'p');
    CEvtPointer xBlock;
    ASSERT_TRUE(BuildSConnect1(xBlock, OwnGuid(), YStr(ksLong.c_str()), YStr(ksLong.c_str())));
    CGuid xGuid;
    YStr sPassword;
    YStr sVersions;
    ASSERT_TRUE(ReadSConnect1(*xBlock, xGuid, sPassword, sVersions));
    EXPECT_EQ(std::string(sPassword.c_str()), ksLong.substr(0, 255));
    EXPECT_EQ(std::string(sVersions.c_str()), ksLong.substr(0, 255));
}

TEST_F(SConnectHandshake, AnIdWithOurGuidIsEchoedAndTheConnectSucceeds)
{
    EXPECT_TRUE(Receive(ClientId(7, OwnGuid())));
    // The echo has the same number and layout as the message it answers, so ReadSConnect0 serves
    // for both directions.
    ExpectEcho(7);
    EXPECT_EQ(m_xState.GetClientId(), 7);
    EXPECT_TRUE(m_xState.IsConnectSucceeded());
    EXPECT_FALSE(m_xState.IsConnectFailed());
    EXPECT_EQ(m_xHost.m_vsEvents, std::vector<std::string>{"connected remote"});
}

TEST_F(SConnectHandshake, TheClientsOwnLocalServerConnectsAsLocal)
{
    // Replaces the link from SetUp. The address given to OpenLink decides between local and
    // remote; the id message has the same form in both cases.
    Open(CSConnectState::kpkLocalServerAddress);
    EXPECT_TRUE(Receive(ClientId(3, OwnGuid())));
    EXPECT_EQ(m_xHost.m_vsEvents, std::vector<std::string>{"connected local"});
}

TEST_F(SConnectHandshake, ARefusedIdFailsTheConnectWithoutAnEcho)
{
    // kiNoClientId in place of an id is the refusal. It is still a handled message, so Receive
    // gives true.
    EXPECT_TRUE(Receive(ClientId(kiNoClientId, OwnGuid())));
    EXPECT_TRUE(m_xHost.m_vxSent.empty());
    EXPECT_EQ(m_xState.GetClientId(), kiNoClientId);
    EXPECT_TRUE(m_xState.IsConnectFailed());
    EXPECT_FALSE(m_xState.IsConnectSucceeded());
    EXPECT_EQ(m_xHost.m_vsEvents, std::vector<std::string>{"connect failed"});
}

TEST_F(SConnectHandshake, AForeignGuidChangesNothing)
{
    // Neither an id nor a refusal meant for another client may touch our state. Writing
    // uint16_t{7} gives both items one type, which the braced list needs.
    for (uint16_t iId : {uint16_t{7}, kiNoClientId}) {
        EXPECT_TRUE(Receive(ClientId(iId, GuidOf(FOREIGN_GUID_HEX))));
    }
    CEvtPointer xAccepted;
    // The same holds for command 14, which carries just a guid.
    ASSERT_TRUE(BuildSConnect14(xAccepted, GuidOf(FOREIGN_GUID_HEX)));
    EXPECT_TRUE(Receive(xAccepted));
    EXPECT_TRUE(m_xHost.m_vxSent.empty());
    EXPECT_TRUE(m_xHost.m_vsEvents.empty());
    EXPECT_EQ(m_xState.GetClientId(), kiNoClientId);
    EXPECT_FALSE(m_xState.IsConnectSucceeded());
    EXPECT_FALSE(m_xState.IsConnectFailed());
}

// Command 14 brings no id; the state takes 0 and echoes it. The host hears of the connection, but
// the success verdict stays unset, so the event and the verdict must not be treated as one.
TEST_F(SConnectHandshake, AcceptedAsClient0EchoesId0WithoutMarkingSuccess)
{
    CEvtPointer xAccepted;
    ASSERT_TRUE(BuildSConnect14(xAccepted, OwnGuid()));
    EXPECT_TRUE(Receive(xAccepted));
    ExpectEcho(0);
    EXPECT_EQ(m_xState.GetClientId(), 0);
    EXPECT_FALSE(m_xState.IsConnectSucceeded());
    EXPECT_EQ(m_xHost.m_vsEvents, std::vector<std::string>{"connected remote"});
}

TEST_F(SConnectHandshake, VerdictsTextsAndValuesAreStored)
{
    // The verdict messages have no arguments, so there is no guid to compare with ours.
    EXPECT_TRUE(Receive(NoArgs(kiSConnectFailed)));
    EXPECT_TRUE(m_xState.IsConnectFailed());
    EXPECT_TRUE(Receive(NoArgs(kiSConnectSucceeded)));
    EXPECT_TRUE(m_xState.IsConnectSucceeded());

    CEvtPointer xBlock;
    ASSERT_TRUE(BuildSConnect18(xBlock, YStr("server full")));
    EXPECT_TRUE(Receive(xBlock));
    EXPECT_EQ(m_xState.GetErrorText(), "server full");
    ASSERT_TRUE(BuildSConnect20(xBlock, 1));
    EXPECT_TRUE(Receive(xBlock));
    EXPECT_EQ(m_xState.GetLetTheGamesBegin(), 1);
    ASSERT_TRUE(BuildSConnect21(xBlock, YStr("nat")));
    EXPECT_TRUE(Receive(xBlock));
    // One event after five messages: the verdicts, the error text and the number are stored
    // without a call to the host, while command 21 is passed on to it.
    EXPECT_EQ(m_xHost.m_vsEvents, std::vector<std::string>{"gamespy error nat"});
}

TEST_F(SConnectHandshake, ADamagedErrorTextIsDroppedAndTheOldTextStays)
{
    CEvtPointer xBlock;
    ASSERT_TRUE(BuildSConnect18(xBlock, YStr("first")));
    ASSERT_TRUE(Receive(xBlock));
    CCmdLogCapture xLog;
    // Length 0x40 promises 64 characters, but three follow.
    const Bytes kviDamaged = Hex("40 'cut'");
    // The result is true although the text is dropped: the number is one the state handles, and
    // just the content was bad.
    EXPECT_TRUE(m_xState.HandleConnectMsg(CHeapBlock(Tag(), 18, kviDamaged, kviDamaged.size()).Get(), m_xHost));
    EXPECT_EQ(m_xState.GetErrorText(), "first");
    EXPECT_EQ(CCmdLogCapture::Lines().size(), 1u);
}

TEST_F(SConnectHandshake, OnlyTheClientsOwnNumbersAndChannelAreHandled)
{
    // 1, 4, 10 and 19 have rows in the table above and are still refused here, so a new row does
    // not imply that this receiver handles the command.
    for (int16_t iCmd : {1, 4, 6, 8, 9, 10, 19, 24, 85}) {
        SCOPED_TRACE(iCmd);
        EXPECT_FALSE(Receive(NoArgs(iCmd)));
    }
    CEvtPointer xOther;
    // A number the state does handle, sent on another channel: the tag has to match as well as the
    // number.
    ASSERT_TRUE(BuildCmdNoArgs(xOther, GetCmdChannelTag(ECmdChannel::SGameCmd), kiSConnectSucceeded));
    EXPECT_FALSE(Receive(xOther));
    EXPECT_FALSE(m_xState.IsConnectSucceeded());
    EXPECT_TRUE(m_xHost.m_vxSent.empty());
}

TEST_F(SConnectHandshake, ClosingSends24OnceAndForgetsTheId)
{
    ASSERT_TRUE(Receive(ClientId(7, OwnGuid())));
    // Drops the echo and the connect event, so the lists hold the closing alone.
    m_xHost.m_vxSent.clear();
    m_xHost.m_vsEvents.clear();

    m_xState.CloseLink(m_xHost);
    // The second call adds nothing: one goodbye, one pair of events and 4 pumps instead of 8.
    m_xState.CloseLink(m_xHost);
    EXPECT_EQ(m_xHost.SentNumbers(), std::vector<int16_t>{kiSConnectLinkClosing});
    EXPECT_EQ(m_xHost.m_vsEvents, (std::vector<std::string>{"close", "server closed"}));
    EXPECT_EQ(m_xHost.m_iPumps, 4);
    EXPECT_EQ(m_xState.GetClientId(), kiNoClientId);
    EXPECT_FALSE(m_xState.IsConnectSucceeded());
}

TEST_F(SConnectHandshake, ARefusalTakesBackAnIdHeldBefore)
{
    ASSERT_TRUE(Receive(ClientId(7, OwnGuid())));
    m_xHost.m_vxSent.clear();
    // The refusal now meets an id that is already held; it must be forgotten and not kept beside
    // the failure.
    EXPECT_TRUE(Receive(ClientId(kiNoClientId, OwnGuid())));
    EXPECT_EQ(m_xState.GetClientId(), kiNoClientId);
    EXPECT_TRUE(m_xState.IsConnectFailed());
    EXPECT_TRUE(m_xHost.m_vxSent.empty());
}

TEST_F(SConnectHandshake, ClosingFlushesAndPumpsBeforeTheLinkGoes)
{
    ASSERT_TRUE(Receive(ClientId(7, OwnGuid())));
    m_xHost.m_vsEvents.clear();
    // Writes the link state into the event list, which puts the pumps in order with the close;
    // otherwise they are just counted.
    m_xHost.m_fnOnPump = [this] { m_xHost.m_vsEvents.push_back(m_xHost.m_bLinked ? "pump linked" : "pump unlinked"); };
    m_xState.CloseLink(m_xHost);
    EXPECT_EQ(m_xHost.m_iFlushes, 1);
    // All four pumps run while the link is up. Closing before them would take the link away while
    // the goodbye may still be waiting.
    EXPECT_EQ(m_xHost.m_vsEvents, (std::vector<std::string>{"pump linked", "pump linked", "pump linked", "pump linked",
                                                            "close", "server closed"}));
}

// A server that dropped the link is still left: the mode hears of it and
// the id and verdicts go, only the goodbye is not sent.
TEST_F(SConnectHandshake, ClosingADroppedLinkStillForgetsTheServer)
{
    ASSERT_TRUE(Receive(ClientId(7, OwnGuid())));
    m_xHost.m_vxSent.clear();
    m_xHost.m_vsEvents.clear();
    // Set by hand and not through CloseServerConnection, so no close event is recorded.
    m_xHost.m_bLinked = false;

    m_xState.CloseLink(m_xHost);
    EXPECT_TRUE(m_xHost.m_vxSent.empty());
    EXPECT_EQ(m_xHost.m_vsEvents, std::vector<std::string>{"server closed"});
    // The pumps run here too, although there is no goodbye to carry.
    EXPECT_EQ(m_xHost.m_iPumps, 4);
    EXPECT_EQ(m_xState.GetClientId(), kiNoClientId);
    EXPECT_FALSE(m_xState.IsConnectSucceeded());
    EXPECT_FALSE(m_xState.IsConnectFailed());
}

// The new link replaced and closed the old one itself; closing must not
// take the new one down as well.
TEST_F(SConnectHandshake, ALinkOpenedDuringTheClosingPumpsStays)
{
    ASSERT_TRUE(Receive(ClientId(7, OwnGuid())));
    m_xHost.m_vsEvents.clear();
    m_xHost.m_fnOnPump = [this] {
        // Opens the new link on the first of the four pumps; without the check each pump would
        // open one more.
        if (m_xHost.m_iPumps == 1) {
            ASSERT_TRUE(m_xState.OpenLink(YStr("10.0.0.2:5000"), m_xHost));
        }
    };
    m_xState.CloseLink(m_xHost);
    EXPECT_TRUE(m_xHost.m_bLinked);
    // There is no close event, since the new connect took the old link's place. The host is still
    // told that the old server is gone.
    EXPECT_EQ(m_xHost.m_vsEvents, (std::vector<std::string>{"connect 10.0.0.2:5000", "server closed"}));
    // The old id goes with the old server, and the new one has not given an id yet.
    EXPECT_EQ(m_xState.GetClientId(), kiNoClientId);

    // A later close takes the new link down.
    m_xHost.m_fnOnPump = nullptr;
    m_xState.CloseLink(m_xHost);
    EXPECT_FALSE(m_xHost.m_bLinked);
}

TEST_F(SConnectHandshake, TheServersCloseCommandClosesTheLink)
{
    // The server's request leads to the same closing as our own CloseLink, goodbye included.
    EXPECT_TRUE(Receive(NoArgs(kiSConnectCloseLink)));
    EXPECT_FALSE(m_xHost.m_bLinked);
    EXPECT_EQ(m_xHost.SentNumbers(), std::vector<int16_t>{kiSConnectLinkClosing});
}

TEST_F(SConnectHandshake, AFailedGameSpyStartClosesTheLinkAndStaysFailed)
{
    ASSERT_TRUE(Receive(ClientId(7, OwnGuid())));
    m_xHost.m_vsEvents.clear();
    CEvtPointer xBlock;
    ASSERT_TRUE(BuildSConnect17(xBlock, YStr("no gamespy")));
    EXPECT_TRUE(Receive(xBlock));
    EXPECT_FALSE(m_xHost.m_bLinked);
    // Closing forgets the verdicts, so the failure has to be recorded after the link is closed to
    // still show here. The event order below agrees: the failure is reported last.
    EXPECT_TRUE(m_xState.IsConnectFailed());
    EXPECT_FALSE(m_xState.IsConnectSucceeded());
    EXPECT_TRUE(m_xState.IsGameSpyInitFailed());
    EXPECT_EQ(m_xHost.m_vsEvents, (std::vector<std::string>{"close", "server closed", "gamespy init failed"}));
}

TEST(SConnectOpen, TheHelloCarriesGuidPasswordAndVersionsAndClearsTheVerdicts)
{
    CFakeHost xHost;
    CSConnectState xState(OwnGuid());
    // Both have to be set before OpenLink, which sends them in the hello.
    xState.SetPassword(YStr("secret"));
    xState.SetCompatibleVersions(YStr("1.2"));
    ASSERT_TRUE(xState.OpenLink(YStr("10.0.0.1:5000"), xHost));
    CEvtPointer xFailed;
    ASSERT_TRUE(BuildCmdNoArgs(xFailed, Tag(), kiSConnectFailed));
    ASSERT_TRUE(xState.HandleConnectMsg(*xFailed, xHost));
    // This open follows a failure and has to clear that verdict; a leftover one would make the new
    // attempt look failed from the start.
    ASSERT_TRUE(xState.OpenLink(YStr("10.0.0.2:5000"), xHost));
    EXPECT_FALSE(xState.IsConnectFailed());

    ASSERT_EQ(xHost.m_vxSent.size(), 2u);
    CGuid xGuid;
    YStr sPassword;
    YStr sVersions;
    // Index 1 is the second hello, so the password and the versions are kept from one link to the
    // next.
    ASSERT_TRUE(ReadSConnect1(*xHost.m_vxSent[1], xGuid, sPassword, sVersions));
    EXPECT_EQ(xGuid, OwnGuid());
    EXPECT_EQ(sPassword, "secret");
    EXPECT_EQ(sVersions, "1.2");
}

TEST(SConnectOpen, ThePasswordNeverReachesTheLog)
{
    CCmdLogCapture xLog;
    CFakeHost xHost;
    // With the connect failing, OpenLink takes its error path while a password is set, and no
    // hello is sent.
    xHost.m_bConnectWorks = false;
    CSConnectState xState(OwnGuid());
    xState.SetPassword(YStr("secret"));
    EXPECT_FALSE(xState.OpenLink(YStr("10.0.0.1:5000"), xHost));
    EXPECT_TRUE(xHost.m_vxSent.empty());

    CEvtPointer xHello;
    ASSERT_TRUE(BuildSConnect1(xHello, OwnGuid(), YStr("secret"), YStr("1.2")));
    const Bytes kviPayload = PayloadOf(*xHello);
    // Cuts the hello at every length from 0 to one byte short of whole. This includes cuts inside
    // the password, which starts at offset 17 after 16 guid bytes and a length byte.
    for (size_t iKeep = 0; iKeep < kviPayload.size(); ++iKeep) {
        CGuid xGuid;
        YStr sPassword;
        YStr sVersions;
        // The result is not looked at; the call is made for the log lines that a cut payload
        // causes.
        ReadSConnect1(CHeapBlock(Tag(), 1, kviPayload, iKeep).Get(), xGuid, sPassword, sVersions);
    }
    // With no lines at all the loop below would check nothing and still pass.
    ASSERT_FALSE(CCmdLogCapture::Lines().empty());
    for (const std::string& krsLine : CCmdLogCapture::Lines()) {
        EXPECT_EQ(krsLine.find("secret"), std::string::npos) << krsLine;
    }
}

TEST(SConnectKeepAlive, SentOnlyWithAnIdAndAfterItsInterval)
{
    struct CCase
    {
        const char* m_pkName;
        bool m_bLinked;
        bool m_bHasId;
        std::vector<int64_t> m_viTicksMs;
        size_t m_iExpectedSends;
    };
    // The interval is 1000 ms and must be passed, not just reached. With ticks at 0, 1001, 2000
    // and 2002 the first starts the clock and 1001 sends; 2000 is 999 after that send and stays
    // quiet, while 2002 is 1001 after it and sends again.
    const CCase kvxCases[] = {
        {"the first tick only starts the clock", true, true, {5000}, 0},
        {"exactly the interval is not yet more", true, true, {0, 1000}, 0},
        {"just past the interval", true, true, {0, 1001}, 1},
        {"the interval counts from the last send", true, true, {0, 1001, 2000, 2002}, 2},
        {"no id held", true, false, {0, 1001, 5000}, 0},
        {"no link", false, true, {0, 1001, 5000}, 0},
    };
    for (const CCase& krCase : kvxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        // A new state for each case, since the keep-alive clock is kept inside it.
        CFakeHost xHost;
        CSConnectState xState(OwnGuid());
        ASSERT_TRUE(xState.OpenLink(YStr("10.0.0.1:5000"), xHost));
        if (krCase.m_bHasId) {
            CEvtPointer xId;
            ASSERT_TRUE(BuildSConnect0(xId, 4, OwnGuid()));
            ASSERT_TRUE(xState.HandleConnectMsg(*xId, xHost));
        }
        // Set after opening, because OpenLink has to succeed before the case can take the link
        // away.
        xHost.m_bLinked = krCase.m_bLinked;
        // Otherwise the hello, and the echo in the cases with an id, would be counted as
        // keep-alives.
        xHost.m_vxSent.clear();
        for (int64_t iNow : krCase.m_viTicksMs) {
            xState.Tick(iNow, xHost);
        }
        EXPECT_EQ(xHost.m_vxSent.size(), krCase.m_iExpectedSends);
        for (int16_t iCmd : xHost.SentNumbers()) {
            EXPECT_EQ(iCmd, kiSConnectKeepAlive);
        }
    }
}
