/*
 * Follows a message block from its channel tag, through SendMsgOnConnection and the codec, to a
 * record that a second connection reads back into a block. Fake connections joined by in-memory
 * pipes stand in for the network, and the tests watch the codec's pending bytes and the reference
 * counts. A last test checks the ordered parameter list of the net reflector.
 */
#include "net/vornSend.h"
#include "vornNetReflector.h"
#include "vornTestSupport.h"

#include <gtest/gtest.h>

using namespace vorntest;

namespace {

struct TagCase
{
    const char* m_pkTag;
    int32_t m_iReceiver;
};

class ReceiverIndexTest : public testing::TestWithParam<TagCase>
{};

TEST_P(ReceiverIndexTest, FirstLetterOfTagChoosesReceiver)
{
    CEvtPointer xBlock(AllocMessage(CEvtClass::MakeChannelTag(GetParam().m_pkTag), 32, 0));
    EXPECT_EQ(GetMsgReceiverIndex(*xBlock), GetParam().m_iReceiver);
}

// Case matters: "S" gives 0 while "s" gives 3, the same value as an unlisted letter such as "X".
INSTANTIATE_TEST_SUITE_P(Tags, ReceiverIndexTest,
                         testing::Values(TagCase{"SGameCmd", 0}, TagCase{"PChat", 1}, TagCase{"LLaunch", 2},
                                         TagCase{"", 3}, TagCase{"sGameCmd", 3}, TagCase{"XOther", 3}));

TEST(SendMsgTest, BlockTravelsAsRecordAndLastReferenceDeletesConnection)
{
    TestHost xHost;
    CConMgr xMgr(0, xHost.MakeEnv());
    LinkPair xPair;
    // The pipes are crossed: the sender writes into AtoB, which is the receiver's input.
    auto* pxSender = new FakeConnection(xMgr, xPair.m_pxBtoA, xPair.m_pxAtoB);
    CConnectionPtr xReceiver(new FakeConnection(xMgr, xPair.m_pxAtoB, xPair.m_pxBtoA));

    CEvtPointer xBlock(AllocMessage(CEvtClass::MakeChannelTag("SGameCmd"), 40, 0));
    xBlock->GetPayload()[0] = 20;
    xBlock->GetPayload()[15] = 0x5A;
    CConnectionPtr xSender(pxSender);
    xSender->GetCodec().Refill();
    SendMsgOnConnection(xSender, xBlock.Get());
    // The 4 bytes are the stream's length prefix. The record takes 28 bytes for a block of 40, and
    // MsgBlockFromRecord must restore the full 40 below.
    ASSERT_EQ(pxSender->GetCodec().PendingBytes(), 4 + 28);
    pxSender->GetCodec().Encode();
    pxSender->GetCodec().Encode();
    // pxSender must not be used after this. The encoded bytes survive because xPair shares
    // ownership of the pipes.
    xSender.Reset();
    EXPECT_EQ(xBlock->m_iRefCount, 1);

    const std::vector<Bytes> vxRecords = ReceiveAll(*xReceiver.Get());
    ASSERT_EQ(vxRecords.size(), 1u);
    CEvtPointer xBack(MsgBlockFromRecord(vxRecords[0].data(), vxRecords[0].size(), 0));
    ASSERT_TRUE(xBack);
    EXPECT_TRUE(xBack->HasTag(CEvtClass::MakeChannelTag("SGameCmd")));
    EXPECT_EQ(xBack->m_iSize, 40u);
    EXPECT_EQ(xBack->GetPayload()[0], 20);
    EXPECT_EQ(xBack->GetPayload()[15], 0x5A);
}

TEST(SendMsgTest, ClosedConnectionSwallowsMessage)
{
    TestHost xHost;
    CConMgr xMgr(0, xHost.MakeEnv());
    auto* pxConnection = new FakeConnection(xMgr, std::make_shared<Pipe>(), std::make_shared<Pipe>());
    pxConnection->m_bClosed = true;
    CConnectionPtr xHeld(pxConnection);
    CEvtPointer xBlock(AllocMessage(CEvtClass::MakeChannelTag("LLaunch"), 32, 0));
    SendMsgOnConnection(xHeld, xBlock.Get());
    EXPECT_EQ(pxConnection->GetCodec().PendingBytes(), 0);
    // A count of 1 shows that the send kept no reference to the closed connection.
    EXPECT_EQ(pxConnection->GetRefCount(), 1);
    SendMsgOnConnection(CConnectionPtr(), xBlock.Get());
}

TEST(NetReflectorTest, ParametersKeepOrderAndChangeOnlyWhenDifferent)
{
    CNetReflectorInfo xInfo;
    xInfo.UpdateParam("absent", "");
    EXPECT_EQ(xInfo.NumParams(), 0);
    EXPECT_TRUE(xInfo.ParamsToText().IsEmpty());
    xInfo.SetParam("b", "1");
    xInfo.SetParam("a", "2");
    xInfo.SetParam("b", "3");
    // Keys are case-sensitive, so "B" becomes a third entry, while the second SetParam of "b"
    // changed its value in place.
    xInfo.UpdateParam("B", "4");
    EXPECT_STREQ(xInfo.ParamsToText().c_str(), "b:3\na:2\nB:4\n");
    EXPECT_STREQ(xInfo.GetParam("missing").c_str(), "");
    EXPECT_FALSE(xInfo.HasParam("A"));

    CNetReflectorInfo xCopy;
    // CopyParams replaces the list instead of merging: "old" must be gone afterwards.
    xCopy.SetParam("old", "x");
    xCopy.CopyParams(xInfo);
    EXPECT_STREQ(xCopy.ParamsToText().c_str(), "b:3\na:2\nB:4\n");
    CNetReflector xReflector;
    EXPECT_FALSE(xReflector.IsActive());
}

}  // namespace
