/*
 * Tests the packet codec on fake connections that read and write in-memory pipes. Receiving tests
 * push hand-built frames into m_pxIn, call Decode and compare records, return values and log
 * lines; sending tests queue records, refill the budget, encode and take the bytes from m_pxOut.
 * Links made in one test share both pipes, so a sender's output is moved by hand from m_pxOut to
 * m_pxIn before a second link reads it. Tests move time on by changing m_xHost.m_iNowMs.
 */
#include "vornTestSupport.h"

#include <gtest/gtest.h>

using namespace vorntest;

namespace {

class CodecTest : public testing::Test
{
protected:
    // A connection reading from m_pxIn and writing to m_pxOut.
    FakeConnection& MakeLink()
    {
        // The manager is made on first use from the host's environment, so tests change the codec
        // settings before their first link. The returned reference stays valid while m_vxLinks
        // grows, since the vector holds pointers.
        if (!m_pxMgr) {
            m_pxMgr = std::make_unique<CConMgr>(0, m_xHost.MakeEnv());
        }
        m_vxLinks.emplace_back(new FakeConnection(*m_pxMgr, m_pxIn, m_pxOut));
        return static_cast<FakeConnection&>(*m_vxLinks.back().Get());
    }
    Bytes Stream() const
    {
        return MakeRecordStream({MakeRecord("SGObjCmd", 0, Bytes(300, 7)), MakeRecord("LLaunch", 4, {}),
                                 MakeRecord("SGameCmd", 20, {1, 2, 3, 4, 5})});
    }
    // In a stream each record follows a 4-byte little-endian length. For a 16-byte record at
    // position 0 the prefix says 16, the record is bytes 4 to 19 and the next prefix starts at 20.
    // Lengths are taken as they stand, so the stream must be well formed.
    std::vector<Bytes> SplitStream(const Bytes& p_krStream) const
    {
        std::vector<Bytes> vxRecords;
        for (size_t iPos = 0; iPos < p_krStream.size();) {
            const uint32_t iLength = YReadLE32(p_krStream.data() + iPos);
            vxRecords.emplace_back(p_krStream.begin() + static_cast<long>(iPos) + 4,
                                   p_krStream.begin() + static_cast<long>(iPos + 4 + iLength));
            iPos += 4 + iLength;
        }
        return vxRecords;
    }

    TestHost m_xHost;
    std::shared_ptr<Pipe> m_pxIn = std::make_shared<Pipe>();
    std::shared_ptr<Pipe> m_pxOut = std::make_shared<Pipe>();
    std::unique_ptr<CConMgr> m_pxMgr;
    // Declared last and so destroyed first: the links go before the manager and the pipes they
    // were built with.
    std::vector<CConnectionPtr> m_vxLinks;
};

struct GoldenCase
{
    bool m_bChecksum;
    bool m_bCompression;
    // Level given to BuildFrame for the expected frame: 1 in the cases with compression on, 9 in
    // the one with it off.
    int m_iLevel;
};

class GoldenFrameTest : public CodecTest, public testing::WithParamInterface<GoldenCase>
{};

// Checking each direction against the frame from BuildFrame catches a mistake that encoder and
// decoder share, which a plain round trip would miss.
TEST_P(GoldenFrameTest, EncoderMatchesIndependentFrameAndDecoderReadsIt)
{
    m_xHost.m_xSettings = {GetParam().m_bChecksum, GetParam().m_bCompression};
    FakeConnection& rxLink = MakeLink();
    const Bytes viStream = Stream();
    const Bytes viGolden = BuildFrame(viStream, GetParam().m_iLevel, GetParam().m_bChecksum);

    for (const Bytes& krRecord : SplitStream(viStream)) {
        ASSERT_TRUE(rxLink.Send(krRecord.data(), static_cast<int32_t>(krRecord.size())));
    }
    rxLink.GetCodec().Refill();
    rxLink.GetCodec().Encode();
    rxLink.GetCodec().Encode();
    EXPECT_EQ(Take(*m_pxOut), viGolden);

    m_pxIn->Push(viGolden);
    EXPECT_EQ(rxLink.GetCodec().Decode(), static_cast<int32_t>(viGolden.size()));
    EXPECT_EQ(ReceiveAll(rxLink), SplitStream(viStream));
}

INSTANTIATE_TEST_SUITE_P(Settings, GoldenFrameTest,
                         testing::Values(GoldenCase{true, true, 1}, GoldenCase{false, true, 1},
                                         GoldenCase{false, false, 9}));

TEST_F(CodecTest, SmallestStreamRoundTripsThroughTwoLinks)
{
    FakeConnection& rxSender = MakeLink();
    const Bytes viRecord = MakeRecord("SConnect", 6, {});
    ASSERT_EQ(viRecord.size(), 16u);
    ASSERT_TRUE(rxSender.Send(viRecord.data(), 16));
    rxSender.GetCodec().Refill();
    rxSender.GetCodec().Encode();
    rxSender.GetCodec().Encode();
    const Bytes viFrame = Take(*m_pxOut);
    // Bytes 8 to 11 of the frame header hold the unpacked size: the 4-byte prefix plus the 16-byte
    // record make 20.
    EXPECT_EQ(YReadLE32(viFrame.data() + 8), 20u);

    FakeConnection& rxReceiver = MakeLink();
    m_pxIn->Push(viFrame);
    EXPECT_EQ(ReceiveAll(rxReceiver), std::vector<Bytes>{viRecord});
}

TEST_F(CodecTest, SendRefusesRecordWhoseLengthFieldDisagrees)
{
    FakeConnection& rxLink = MakeLink();
    Bytes viRecord = MakeRecord("SGameCmd", 1, {9, 9});
    // The record is 18 bytes long, 16 plus 2 of payload, so a count of 17 contradicts its length
    // field. In the second try field and count agree on 12, but that is less than the 16 bytes of
    // a record without payload.
    EXPECT_FALSE(rxLink.Send(viRecord.data(), static_cast<int32_t>(viRecord.size()) - 1));
    YWriteLE32(viRecord.data(), 12);
    EXPECT_FALSE(rxLink.Send(viRecord.data(), 12));
    EXPECT_EQ(rxLink.GetCodec().PendingBytes(), 0);
}

TEST_F(CodecTest, ResyncFindsFrameAfterFortyGarbageBytesAndKeepsSurplus)
{
    FakeConnection& rxLink = MakeLink();
    const Bytes viFirst = MakeRecordStream({MakeRecord("SGObjCmd", 1, {1})});
    const Bytes viSecond = MakeRecordStream({MakeRecord("SGObjCmd", 2, {2})});
    // The first header starts behind the garbage, at offset 40, which is the position the log must
    // name. Both frames are in the pipe at once, so the second one shows that bytes read beyond
    // the first are kept.
    Bytes viWire(40, 0xAB);
    for (const Bytes& krFrame : {BuildFrame(viFirst, 1, false), BuildFrame(viSecond, 1, false)}) {
        viWire.insert(viWire.end(), krFrame.begin(), krFrame.end());
    }
    m_pxIn->Push(viWire);

    EXPECT_GT(rxLink.GetCodec().Decode(), 0);
    EXPECT_TRUE(m_xHost.Logged("Resync retracked at position 40"));
    EXPECT_TRUE(m_xHost.Logged("Network resync successful"));
    const std::vector<Bytes> vxRecords = ReceiveAll(rxLink);
    ASSERT_EQ(vxRecords.size(), 2u);
    EXPECT_EQ(vxRecords[0], SplitStream(viFirst)[0]);
    EXPECT_EQ(vxRecords[1], SplitStream(viSecond)[0]);
}

TEST_F(CodecTest, ResyncSkipsHeaderClaimingTheLimitItself)
{
    FakeConnection& rxLink = MakeLink();
    Bytes viWire(20, 0x11);
    Bytes viFake(16, 0);
    // The fake header has the right magic but claims kiMaxFrameBytes, a size that HeaderLimitTest
    // accepts in normal reading. Resync is stricter and has to pass over it: 20 bytes of filler
    // plus this 16-byte header put the real frame at 36.
    WriteFrameHeader(viFake.data(), CFrameHeader{kiFrameMagic, kiMaxFrameBytes, 100, 0});
    viWire.insert(viWire.end(), viFake.begin(), viFake.end());
    const Bytes viStream = MakeRecordStream({MakeRecord("SGObjCmd", 3, {3})});
    const Bytes viFrame = BuildFrame(viStream, 1, false);
    viWire.insert(viWire.end(), viFrame.begin(), viFrame.end());
    m_pxIn->Push(viWire);

    EXPECT_GT(rxLink.GetCodec().Decode(), 0);
    EXPECT_TRUE(m_xHost.Logged("Resync retracked at position 36"));
    EXPECT_EQ(ReceiveAll(rxLink), SplitStream(viStream));
}

TEST_F(CodecTest, ResyncWithoutHeaderReturnsAtOnceAndFailsAfterTimeOrGarbage)
{
    FakeConnection& rxLink = MakeLink();
    m_pxIn->Push(Bytes(100, 0x55));
    EXPECT_EQ(rxLink.GetCodec().Decode(), 100);
    EXPECT_TRUE(rxLink.GetCodec().IsResyncing());
    EXPECT_EQ(rxLink.GetCodec().Decode(), 0);
    // Having nothing new to read is no failure by itself; the search gives up only once the
    // timeout has passed.
    m_xHost.m_iNowMs += CPacketCodec::kiResyncTimeoutMs + 1;
    EXPECT_EQ(rxLink.GetCodec().Decode(), -1);
    EXPECT_TRUE(m_xHost.Logged("Network desync, resync failed, closing connection"));

    FakeConnection& rxFlooded = MakeLink();
    m_pxIn->Push(Bytes(CPacketCodec::kiMaxResyncGarbage + 4096, 0x66));
    int32_t iResult = 0;
    // The loop leaves the clock alone, so the garbage limit and not the timeout must end it. The
    // bound of 100 rounds keeps a codec that never gives up from hanging the test.
    for (int i = 0; i < 100 && iResult >= 0; ++i) {
        iResult = rxFlooded.GetCodec().Decode();
    }
    EXPECT_EQ(iResult, -1);
    EXPECT_LT(rxFlooded.GetCodec().GetHeldCapacity(), 256 * 1024);
}

struct HeaderCase
{
    uint32_t m_iPacked;
    uint32_t m_iUnpacked;
    bool m_bAccepted;
};

class HeaderLimitTest : public CodecTest, public testing::WithParamInterface<HeaderCase>
{};

// Only 1000 bytes follow the header, so an accepted size leaves the frame incomplete and Decode
// waits for more. The capacity limit is checked for accepted headers as well, which shows that the
// buffer does not grow to the claimed size.
TEST_P(HeaderLimitTest, HeaderSizesAreCheckedWithoutAllocatingTheClaim)
{
    FakeConnection& rxLink = MakeLink();
    Bytes viHeader(16, 0);
    WriteFrameHeader(viHeader.data(), CFrameHeader{kiFrameMagic, GetParam().m_iPacked, GetParam().m_iUnpacked, 0});
    m_pxIn->Push(viHeader);
    m_pxIn->Push(Bytes(1000, 0x33));

    const int32_t iResult = rxLink.GetCodec().Decode();
    EXPECT_EQ(iResult >= 0, GetParam().m_bAccepted);
    EXPECT_EQ(m_xHost.Logged("Network connection corrupted, closing connection"), !GetParam().m_bAccepted);
    EXPECT_LT(rxLink.GetCodec().GetHeldCapacity(), 256 * 1024);
}

// For either size kiMaxFrameBytes itself passes and one more fails. With 10 packed bytes, 10 *
// kiMaxDeflateRatio + 1 unpacked is one byte above the allowed ratio. Zero sizes fail too.
INSTANTIATE_TEST_SUITE_P(Limits, HeaderLimitTest,
                         testing::Values(HeaderCase{kiMaxFrameBytes, kiMaxFrameBytes, true},
                                         HeaderCase{kiMaxFrameBytes + 1, 100, false},
                                         HeaderCase{100, kiMaxFrameBytes + 1, false},
                                         HeaderCase{0xFFFFFFFFu, 0xFFFFFFFFu, false},
                                         HeaderCase{10, 10 * kiMaxDeflateRatio + 1, false}, HeaderCase{0, 0, false}));

struct ChecksumCase
{
    bool m_bReceiverChecks;
    uint32_t m_iCrc;  // 1 stands for a wrong non-zero value
    bool m_bAccepted;
};

class ChecksumTest : public CodecTest, public testing::WithParamInterface<ChecksumCase>
{};

TEST_P(ChecksumTest, WrongChecksumDropsFrameOnlyWhenCheckedAndNonZero)
{
    m_xHost.m_xSettings.m_bChecksum = GetParam().m_bReceiverChecks;
    FakeConnection& rxLink = MakeLink();
    const Bytes viStream = Stream();
    Bytes viFrame = BuildFrame(viStream, 1, false);
    // Overwrites the checksum field at offset 12. A zero there counts as no checksum, so it passes
    // even when the receiver checks.
    YWriteLE32(viFrame.data() + 12, GetParam().m_iCrc);
    m_pxIn->Push(viFrame);

    EXPECT_EQ(rxLink.GetCodec().Decode() >= 0, GetParam().m_bAccepted);
    EXPECT_EQ(rxLink.GetCodec().HasRecord(), GetParam().m_bAccepted);
    EXPECT_EQ(m_xHost.Logged("Network checksum error!"), !GetParam().m_bAccepted);
}

INSTANTIATE_TEST_SUITE_P(Checks, ChecksumTest,
                         testing::Values(ChecksumCase{true, 1, false}, ChecksumCase{true, 0, true},
                                         ChecksumCase{false, 1, true}));

TEST_F(CodecTest, BrokenRecordStreamsCloseTheLink)
{
    // Three ways to break a stream: a prefix of 17 before a record that says 18, a prefix and a
    // record that agree on 200 with only 18 bytes there, and a 20-byte stream cut to 10.
    Bytes viBadPrefix = MakeRecordStream({MakeRecord("SGameCmd", 1, {1, 2})});
    YWriteLE32(viBadPrefix.data(), 17);
    Bytes viOverrun = MakeRecordStream({MakeRecord("SGameCmd", 1, {1, 2})});
    YWriteLE32(viOverrun.data(), 200);
    YWriteLE32(viOverrun.data() + 4, 200);
    Bytes viShort = MakeRecordStream({MakeRecord("SGameCmd", 1, {})});
    viShort.resize(10);

    for (const Bytes& krStream : {viBadPrefix, viOverrun, viShort}) {
        FakeConnection& rxLink = MakeLink();
        m_pxIn->Push(BuildFrame(krStream, 1, false));
        EXPECT_EQ(rxLink.GetCodec().Decode(), -1);
        EXPECT_FALSE(rxLink.GetCodec().HasRecord());
    }
    EXPECT_TRUE(m_xHost.Logged("Network record stream corrupted, closing connection"));
}

TEST_F(CodecTest, UnpackedSizeMismatchClosesTheLink)
{
    FakeConnection& rxLink = MakeLink();
    Bytes viFrame = BuildFrame(Stream(), 1, false);
    // Claims one byte less than the stream unpacks to. The packed data is intact, so only the
    // comparison of sizes can catch it.
    YWriteLE32(viFrame.data() + 8, YReadLE32(viFrame.data() + 8) - 1);
    m_pxIn->Push(viFrame);
    EXPECT_EQ(rxLink.GetCodec().Decode(), -1);
    EXPECT_TRUE(m_xHost.Logged("Unpacked data size mismatch"));
}

TEST_F(CodecTest, SecondFrameWaitsUntilEarlierRecordsAreRead)
{
    FakeConnection& rxLink = MakeLink();
    const Bytes viFirst = MakeRecordStream({MakeRecord("SGObjCmd", 1, {1}), MakeRecord("SGObjCmd", 2, {2})});
    const Bytes viSecond = MakeRecordStream({MakeRecord("SGObjCmd", 3, {3})});
    m_pxIn->Push(BuildFrame(viFirst, 1, false));
    m_pxIn->Push(BuildFrame(viSecond, 1, false));
    CPacketCodec& rxCodec = rxLink.GetCodec();

    // The first read takes both frames; the second stays packed.
    EXPECT_GT(rxCodec.Decode(), 0);
    EXPECT_TRUE(m_pxIn->m_xBytes.empty());
    EXPECT_EQ(rxCodec.Decode(), 0);
    Bytes viRecord(64);
    EXPECT_EQ(rxCodec.ReadRecord(viRecord.data(), 64), 17);
    EXPECT_EQ(rxCodec.Decode(), 0);
    EXPECT_EQ(viRecord[12], 1);
    EXPECT_EQ(rxCodec.ReadRecord(viRecord.data(), 64), 17);
    EXPECT_EQ(viRecord[12], 2);
    EXPECT_FALSE(rxCodec.HasRecord());
    // With the earlier records read, this call unpacks the frame held back. It still returns 0,
    // because the result counts bytes taken from the connection and the pipe is empty.
    EXPECT_EQ(rxCodec.Decode(), 0);
    EXPECT_EQ(rxCodec.ReadRecord(viRecord.data(), 64), 17);
    EXPECT_EQ(viRecord[12], 3);
}

TEST_F(CodecTest, PeekNeedsFiveUnreadBytesAndShortReadsSkipTheRest)
{
    FakeConnection& rxLink = MakeLink();
    const Bytes viRecord = MakeRecord("SGameCmd", 9, {1, 2, 3, 4});
    m_pxIn->Push(BuildFrame(MakeRecordStream({viRecord, viRecord}), 1, false));
    CPacketCodec& rxCodec = rxLink.GetCodec();
    ASSERT_GT(rxCodec.Decode(), 0);

    EXPECT_EQ(rxCodec.PeekRecordLength(), 20);
    Bytes viPart(4);
    // Receiving with room for 4 bytes drops the other 16 of this record, so the next peek sees the
    // second one.
    EXPECT_EQ(rxLink.Receive(viPart.data(), 4), 4);
    EXPECT_EQ(rxCodec.PeekRecordLength(), 20);
    Bytes viMost(20);
    // Read works on the raw stream: it takes 20 of the 24 bytes left, prefix included, and the
    // remaining 4 are one too few for a peek.
    EXPECT_EQ(rxCodec.Read(viMost.data(), 20), 20);
    EXPECT_EQ(rxCodec.PeekRecordLength(), 0);
}

TEST_F(CodecTest, ShortSendsKeepTheStreamWhole)
{
    FakeConnection& rxSender = MakeLink();
    // Seven bytes per send cut the 16-byte frame header as well as the body, so the codec has to
    // resume in the middle of either.
    rxSender.m_iSendLimit = 7;
    const std::vector<Bytes> vxRecords = {MakeRecord("SGObjCmd", 1, Bytes(5000, 1)), MakeRecord("LLaunch", 2, {})};
    for (const Bytes& krRecord : vxRecords) {
        ASSERT_TRUE(rxSender.Send(krRecord.data(), static_cast<int32_t>(krRecord.size())));
    }
    for (int i = 0; i < 200 && rxSender.GetCodec().PendingBytes() > 0; ++i) {
        // More than the 50 ms that must pass before a refill adds credit.
        m_xHost.m_iNowMs += 100;
        rxSender.GetCodec().Refill();
        rxSender.GetCodec().Encode();
    }
    EXPECT_EQ(rxSender.GetCodec().PendingBytes(), 0);

    FakeConnection& rxReceiver = MakeLink();
    m_pxIn->Push(Take(*m_pxOut));
    EXPECT_EQ(ReceiveAll(rxReceiver), vxRecords);
}

TEST_F(CodecTest, LargeFrameBuffersAreReleasedOnceRead)
{
    FakeConnection& rxLink = MakeLink();
    Bytes viPayload(3 * 1024 * 1024);
    for (size_t i = 0; i < viPayload.size(); ++i) {
        viPayload[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    }
    const Bytes viRecord = MakeRecord("SScapCmd", 1, viPayload);
    m_pxIn->Push(BuildFrame(MakeRecordStream({viRecord}), 1, false));
    while (rxLink.GetCodec().Decode() > 0) {
    }
    // The unpacked record alone needs over 3 MB while it is unread. Once it is read the buffers
    // must shrink again, or one large frame would hold that memory for as long as the link lives.
    EXPECT_GT(rxLink.GetCodec().GetHeldCapacity(), 3 * 1024 * 1024);
    EXPECT_EQ(ReceiveAll(rxLink), std::vector<Bytes>{viRecord});
    EXPECT_LE(rxLink.GetCodec().GetHeldCapacity(), 2 * CNetBuffer::kiKeepBytes);
}

struct TrickleCase
{
    const char* m_pkName;
    Bytes m_viWire;
};

Bytes JoinBytes(const std::vector<Bytes>& p_krParts)
{
    Bytes viAll;
    for (const Bytes& krPart : p_krParts) {
        viAll.insert(viAll.end(), krPart.begin(), krPart.end());
    }
    return viAll;
}

std::vector<TrickleCase> TrickleCases()
{
    const Bytes viSmall = MakeRecordStream({MakeRecord("LConnect", 0, {})});
    const Bytes viMixed = MakeRecordStream({MakeRecord("SGObjCmd", 1, Bytes(300, 7)), MakeRecord("LLaunch", 4, {}),
                                            MakeRecord("SGameCmd", 20, {1, 2, 3})});
    // Varied bytes, because a constant fill would pack down to a very short body.
    Bytes viNoisy(70000);
    for (size_t i = 0; i < viNoisy.size(); ++i) {
        viNoisy[i] = static_cast<uint8_t>(i * 2654435761u >> 11);
    }
    const Bytes viLarge = MakeRecordStream({MakeRecord("SScapCmd", 2, viNoisy)});
    return {
        {"one record", BuildFrame(viSmall, 1, false)},
        {"three records, checksum", BuildFrame(viMixed, 9, true)},
        {"body longer than a read chunk", BuildFrame(viLarge, 1, false)},
        {"frames back to back",
         JoinBytes({BuildFrame(viSmall, 1, false), BuildFrame(viMixed, 1, true), BuildFrame(viSmall, 9, false)})},
        {"garbage before a frame", JoinBytes({Bytes(23, 0x5A), BuildFrame(viMixed, 1, false)})},
    };
}

// A link that stalls because bytes sit unread in the socket is the fault
// here: every step must take all that is waiting.
TEST_F(CodecTest, StreamFedOneByteAtATimeGivesTheSameRecordsAndLeavesNothingWaiting)
{
    for (const TrickleCase& krCase : TrickleCases()) {
        m_pxIn->m_xBytes.clear();
        FakeConnection& rxWhole = MakeLink();
        m_pxIn->Push(krCase.m_viWire);
        // The expected records come from the same codec fed in one go, so the two runs differ only
        // in how the bytes arrive.
        const std::vector<Bytes> vxExpected = ReceiveAll(rxWhole);
        ASSERT_FALSE(vxExpected.empty()) << krCase.m_pkName;

        FakeConnection& rxTrickled = MakeLink();
        std::vector<Bytes> vxGot;
        size_t iLeftWaiting = 0;
        for (uint8_t iByte : krCase.m_viWire) {
            m_pxIn->Push({iByte});
            const std::vector<Bytes> vxNow = ReceiveAll(rxTrickled);
            vxGot.insert(vxGot.end(), vxNow.begin(), vxNow.end());
            // Summed over all steps, so a byte left behind even once is noticed, although a later
            // step might pick it up.
            iLeftWaiting += m_pxIn->m_xBytes.size();
        }
        EXPECT_EQ(vxGot, vxExpected) << krCase.m_pkName;
        EXPECT_EQ(iLeftWaiting, 0u) << krCase.m_pkName;
    }
}

struct RefillCase
{
    const char* m_pkName;
    int32_t m_iByteRate;
    std::vector<int64_t> m_viStepsMs;  // clock advance before each refill
    int64_t m_iBudget;
};

class RefillTest : public CodecTest, public testing::WithParamInterface<RefillCase>
{};

TEST_P(RefillTest, BudgetFollowsRefillRules)
{
    FakeConnection& rxLink = MakeLink();
    rxLink.m_iByteRate = GetParam().m_iByteRate;
    for (int64_t iStep : GetParam().m_viStepsMs) {
        m_xHost.m_iNowMs += iStep;
        rxLink.GetCodec().Refill();
    }
    EXPECT_EQ(rxLink.GetCodec().GetBudget(), GetParam().m_iBudget);
}

// The first refill counts as 500 ms, so a rate of 1000 gives 500. A refill 51 ms later would make
// 551, but the cap of ten times the latest credit holds it at 510; with steps of 60 ms the budget
// goes 500, 560, 600 and stays there. At the loopback rate 67108864 * 500 does not fit in 32 bits,
// so the product needs a wider type; two half seconds give 67108864.
INSTANTIATE_TEST_SUITE_P(
    Rules, RefillTest,
    testing::Values(RefillCase{"FirstCountsAsHalfSecond", 2097152, {0}, 1048576}, RefillCase{"FloorOfTen", 0, {0}, 10},
                    RefillCase{"NoCreditWithinFiftyMs", 1000, {0, 50}, 500},
                    RefillCase{"CreditAfterFiftyMsCappedAtTenIncrements", 1000, {0, 51}, 510},
                    RefillCase{"ElapsedCappedAtHalfSecond", 1000, {0, 5000}, 1000},
                    RefillCase{"CapOfTenRefills", 1000, {0, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60}, 600},
                    RefillCase{"LoopbackRateDoesNotOverflow", 67108864, {0, 500}, 67108864}),
    [](const testing::TestParamInfo<RefillCase>& p_krInfo) { return std::string(p_krInfo.param.m_pkName); });

}  // namespace
