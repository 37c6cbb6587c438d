/*
 * Exercises a chunk container end to end: writer nodes fill it, a memory channel carries it, and
 * reader nodes take it apart again. The nodes of one writer context share a single archive over a
 * scratch buffer sized by Open. Fetching the archive while it is free makes a node its holder, and
 * Close ends the holder's slice and settles its data size. Values must therefore be written
 * between those two steps, and a holder left open also collects what other nodes write. Once the
 * tree is written, the channel has to be rewound before a reader context can open it.
 */
#include "ModelTestSupport.h"
#include "qor/qorMemChannel.h"
#include "qor/qorUOF.h"
#include "zemUOFNodes.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZEM;

namespace {

// Each call adds four bytes to the slice that is open at the time, so the sizes 4 and 8 expected
// below stand for one and two values.
void UOFWriteInt(CUOFWriterNode& p_rxNode, int32_t p_iValue)
{
    ::DoYArc(p_rxNode.GetArc(), p_iValue);
}

// Joins tag and data size into one text such as "AAAA:4", so a failed comparison shows both.
std::string UOFChunkText(const CUOFWriteChunk& p_krChunk)
{
    // The temporary string lives until the end of the full expression, so the pointer from c_str()
    // is still valid when it is copied.
    return FourCCToYStr(p_krChunk.GetTag()).c_str() + std::string(":") + std::to_string(p_krChunk.GetDataSize());
}

int32_t UOFReadInt(CUOFReaderNode& p_rxNode)
{
    int32_t iValue = 0;
    ::DoYArc(p_rxNode.GetArc(), iValue);
    return iValue;
}

}  // namespace

TEST(UOFWriterNode, OnlyTheHolderCollectsWhatIsWritten)
{
    CUOFWriterContext xContext;
    ASSERT_TRUE(xContext.Open(1024));
    CUOFWriterNode* pxFirst = xContext.GetRoot()->AddSubChunk(CFourCC("ONE_"), 3);
    CUOFWriterNode* pxSecond = xContext.GetRoot()->AddSubChunk(CFourCC("TWO_"), 7);
    YArc& rxFirstArc = pxFirst->GetArc();
    UOFWriteInt(*pxFirst, 1);
    // The second node gets the same archive, at its own version, and its
    // bytes land in the first node's slice.
    YArc& rxSecondArc = pxSecond->GetArc();
    EXPECT_EQ(&rxFirstArc, &rxSecondArc);
    EXPECT_EQ(rxSecondArc.GetVersion(), 7);
    UOFWriteInt(*pxSecond, 2);
    EXPECT_TRUE(pxFirst->Close());
    // One value from each node, 2 * 4 bytes, is counted for the holder.
    EXPECT_EQ(pxFirst->GetChunk().GetDataSize(), 8u);
    // Closing a node that never held the archive still succeeds, but leaves its chunk without
    // data.
    EXPECT_TRUE(pxSecond->Close());
    EXPECT_EQ(pxSecond->GetChunk().GetDataKind(), CUOFWriteChunk::kiNoData);
}

TEST(UOFWriterNode, AddingASubChunkClosesTheHolderWithAnError)
{
    CUOFWriterContext xContext;
    ASSERT_TRUE(xContext.Open(1024));
    CUOFWriterNode* pxHolder = xContext.GetRoot()->AddSubChunk(CFourCC("HOLD"), 1);
    UOFWriteInt(*pxHolder, 5);
    modeltest::CLogCapture xLog;
    CUOFWriterNode* pxChild = pxHolder->AddSubChunk(CFourCC("KID_"), 1);
    ASSERT_NE(pxChild, nullptr);
    EXPECT_TRUE(xLog.Has("CUOFWriterNode(\"HOLD\") has an open Arc channel, CUOFWriterNode::Close() must be called "
                         "before creating a new subchunk!"));
    // The forced close keeps what was already written: the one value of four bytes.
    EXPECT_EQ(pxHolder->GetChunk().GetDataSize(), 4u);
    // The archive is free again: the child takes it.
    UOFWriteInt(*pxChild, 6);
    EXPECT_TRUE(pxChild->Close());
    EXPECT_EQ(pxChild->GetChunk().GetDataSize(), 4u);
    EXPECT_EQ(pxHolder->NumChildren(), 1);
}

TEST(UOFWriterNode, VersionZeroClearsTheVersionFlag)
{
    CUOFWriterContext xContext;
    ASSERT_TRUE(xContext.Open(64));
    CUOFWriterNode* pxNode = xContext.GetRoot()->AddSubChunk(CFourCC("VERS"), 4);
    EXPECT_NE(pxNode->GetChunk().GetFlags() & kiUOFVersion, 0);
    EXPECT_EQ(pxNode->GetChunk().GetVersion(), 4u);
    // Version zero is expressed by the missing flag, so the flag set for version 4 has to go.
    pxNode->SetVersion(0);
    EXPECT_EQ(pxNode->GetChunk().GetFlags() & kiUOFVersion, 0);
    pxNode->SetType(CFourCC("NEWT"));
    EXPECT_EQ(FourCCToYStr(pxNode->GetType()), "NEWT");
}

TEST(UOFWriterNode, AWrittenTreeReadsBackThroughReaderNodes)
{
    CUOFWriterContext xContext;
    ASSERT_TRUE(xContext.Open(4096));
    // This version needs more than 16 bits, so a reader or writer that cut it to 16 would return
    // 2.
    CUOFWriterNode* pxA = xContext.GetRoot()->AddSubChunk(CFourCC("AAAA"), 0x10002);
    UOFWriteInt(*pxA, 11);
    CUOFWriterNode* pxA1 = pxA->AddSubChunk(CFourCC("A1__"), 1);  // closes A
    UOFWriteInt(*pxA1, 21);
    UOFWriteInt(*pxA1, 22);
    // While A1 stays open it holds the archive, and the value meant for B would land in its slice.
    pxA1->Close();
    // A chunk without data must still be written, as the reader expects two sub-chunks under A,
    // the second with size 0.
    pxA->AddSubChunk(CFourCC("A2__"), 0);  // never writes
    CUOFWriterNode* pxB = xContext.GetRoot()->AddSubChunk(CFourCC("BBBB"), 3);
    UOFWriteInt(*pxB, 31);
    pxB->Close();
    EXPECT_EQ(UOFChunkText(pxA->GetChunk()), "AAAA:4");
    EXPECT_EQ(UOFChunkText(pxA1->GetChunk()), "A1__:8");

    CMemChannel xChannel;
    ASSERT_TRUE(xContext.Write(xChannel));
    // Writing leaves the channel positioned behind the data, and the reader starts at the current
    // position.
    xChannel.Seek(0);
    CUOFReaderContext xReader;
    ASSERT_TRUE(xReader.Open(&xChannel));
    CUOFReaderNode& rxRoot = *xReader.GetRoot();
    EXPECT_EQ(FourCCToYStr(rxRoot.GetType()), "SURF");
    ASSERT_EQ(rxRoot.GetCntSubChunks(), 2);
    // An index equal to the count and a negative one both give null, so callers can probe without
    // a range check.
    EXPECT_EQ(rxRoot.GetSubChunk(2), nullptr);
    EXPECT_EQ(rxRoot.GetSubChunk(-1), nullptr);
    CUOFReaderNode& rxA = *rxRoot.GetSubChunk(0);
    CUOFReaderNode& rxB = *rxRoot.GetSubChunk(1);
    EXPECT_EQ(FourCCToYStr(rxA.GetType()), "AAAA");
    EXPECT_EQ(rxA.GetVersion(), 0x10002);
    ASSERT_EQ(rxA.GetCntSubChunks(), 2);
    EXPECT_EQ(FourCCToYStr(rxA.GetSubChunk(1)->GetType()), "A2__");
    EXPECT_EQ(rxA.GetSubChunk(1)->GetDataSize(), 0u);
    EXPECT_EQ(rxB.GetVersion(), 3);
    // The data is read in the order B, A1, A, which differs from the order of writing: each reader
    // node finds its own slice.
    EXPECT_EQ(UOFReadInt(rxB), 31);
    CUOFReaderNode& rxA1 = *rxA.GetSubChunk(0);
    EXPECT_EQ(UOFReadInt(rxA1), 21);
    EXPECT_EQ(rxA1.GetArc().GetVersion(), 1);
    EXPECT_EQ(UOFReadInt(rxA), 11);
}

TEST(UOFWriterNode, WritesBeyondTheScratchFailTheContextCleanly)
{
    CUOFWriterContext xContext;
    // Six bytes hold the first value but not the second, which would need eight in total.
    ASSERT_TRUE(xContext.Open(6));
    CUOFWriterNode* pxNode = xContext.GetRoot()->AddSubChunk(CFourCC("BIG_"), 1);
    modeltest::CLogCapture xLog;
    UOFWriteInt(*pxNode, 1);
    UOFWriteInt(*pxNode, 2);
    // The overflow closes the archive and marks the whole context as failed, not just the node
    // that wrote too much.
    EXPECT_FALSE(pxNode->GetArc().IsOpen());
    EXPECT_TRUE(xContext.HasOverflowed());
    EXPECT_FALSE(pxNode->Close());
    // The first value did fit, yet the failed node ends up without data instead of with a partial
    // slice.
    EXPECT_EQ(pxNode->GetChunk().GetDataKind(), CUOFWriteChunk::kiNoData);
    CMemChannel xChannel;
    // A context that has overflowed refuses to write and leaves the channel empty, so no truncated
    // container gets out.
    EXPECT_FALSE(xContext.Write(xChannel));
    EXPECT_EQ(xChannel.GetSize(), 0);
    EXPECT_GE(modeltest::CLogCapture::Lines().size(), 3u);
}

TEST(UOFWriterNode, TwoOpenContextsKeepTheirDataApart)
{
    CUOFWriterContext xFirst;
    CUOFWriterContext xSecond;
    ASSERT_TRUE(xFirst.Open(64));
    ASSERT_TRUE(xSecond.Open(64));
    CUOFWriterNode* pxFirst = xFirst.GetRoot()->AddSubChunk(CFourCC("FRST"), 1);
    CUOFWriterNode* pxSecond = xSecond.GetRoot()->AddSubChunk(CFourCC("SCND"), 1);
    UOFWriteInt(*pxFirst, 100);
    UOFWriteInt(*pxSecond, 200);
    // The writes alternate between the contexts, so a shared archive or scratch would show up in
    // the sizes: two values for the first, one for the second.
    UOFWriteInt(*pxFirst, 101);
    EXPECT_TRUE(pxFirst->Close());
    EXPECT_TRUE(pxSecond->Close());
    EXPECT_EQ(pxFirst->GetChunk().GetDataSize(), 8u);
    EXPECT_EQ(pxSecond->GetChunk().GetDataSize(), 4u);

    CMemChannel xChannel;
    ASSERT_TRUE(xSecond.Write(xChannel));
    xChannel.Seek(0);
    CUOFReaderContext xReader;
    ASSERT_TRUE(xReader.Open(&xChannel));
    EXPECT_EQ(UOFReadInt(*xReader.GetRoot()->GetSubChunk(0)), 200);
}

TEST(UOFReaderContext, AChannelThatHoldsNoContainerIsRefused)
{
    CUOFReaderContext xReader;
    EXPECT_FALSE(xReader.Open(static_cast<CQorChannel*>(nullptr)));
    CMemChannel xChannel;
    // Five bytes cover the four letters and the terminating zero.
    xChannel.SetData(5, "junk");
    modeltest::CLogCapture xLog;
    EXPECT_FALSE(xReader.Open(&xChannel));
    EXPECT_EQ(xReader.GetRoot(), nullptr);
}

// A node made on its own has no chunk: neutral answers, no sub-chunks.
TEST(UOFNodes, NodesWithoutAChunkAnswerNeutrally)
{
    CUOFWriterNode xWriter;
    EXPECT_FALSE(xWriter.HasChunk());
    EXPECT_EQ(xWriter.GetType().GetValue(), 0u);
    // Without a chunk there is nowhere to store type or version, so the setters have no effect and
    // the type stays 0.
    xWriter.SetType(CFourCC("ABCD"));
    xWriter.SetVersion(3);
    EXPECT_EQ(xWriter.GetType().GetValue(), 0u);
    // With nothing open there is nothing to fail, so Close reports success.
    EXPECT_TRUE(xWriter.Close());
    modeltest::CLogCapture xLog;
    EXPECT_EQ(xWriter.AddSubChunk(CFourCC("KID_"), 1), nullptr);
    EXPECT_EQ(xWriter.AddSubChunk(), nullptr);
    // Each of the two refused calls logs one line.
    EXPECT_EQ(modeltest::CLogCapture::Lines().size(), 2u);
    EXPECT_EQ(xWriter.NumChildren(), 0);

    CUOFReaderNode xReader;
    EXPECT_FALSE(xReader.HasChunk());
    EXPECT_EQ(xReader.GetType().GetValue(), 0u);
    EXPECT_EQ(xReader.GetVersion(), 0);
    EXPECT_EQ(xReader.GetCntSubChunks(), 0);
    EXPECT_EQ(xReader.GetSubChunk(0), nullptr);
}

// Script wrappers of a node are tied to its life, which its context ends.
TEST(UOFNodes, DestroyingTheContextEndsEveryNodesScriptLife)
{
    CUOFWriterContext xContext;
    ASSERT_TRUE(xContext.Open(64));
    CUOFWriterNode* pxChild = xContext.GetRoot()->AddSubChunk(CFourCC("KID_"), 1);
    // The life record is fetched from a node two levels below the root before Destroy, because the
    // node itself must not be touched afterwards.
    const auto pxLife = pxChild->AddSubChunk()->m_xScriptLife.Get();
    EXPECT_TRUE(pxLife->m_bAlive);
    xContext.Destroy();
    EXPECT_FALSE(pxLife->m_bAlive);
}
