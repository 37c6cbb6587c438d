// The game server's "SSeqEd" answers reach the motion item with their GUID.
#include "SeqFakeObjs.h"
#include "SeqTestSupport.h"
#include "clnSeq/clnActor.h"
#include "yem/yArc.h"
#include "yem/yMsgBlock.h"
#include "zem/zemCmdWorld.h"

#include <gtest/gtest.h>

using namespace seqtest;

namespace {

class MotionItem : public TestItem
{
public:
    explicit MotionItem(SeqItemKind p_eKind) : TestItem(p_eKind, cln::kdwSeqTrackMove, 0.0f, 1.0f) {}
    void TakeServerMotion(const CMsgBlock& p_krBlock) override
    {
        (void)p_krBlock;
        ++m_iTaken;
    }
    int32_t m_iTaken = 0;
};

CEvtPointer Answer(int16_t p_iCommand, const CGuid& p_krItem)
{
    CEvtPointer xBlock;
    const auto xNone = [](YArc&) {};
    const bool bBuilt = p_iCommand == 1 ? ZEM::BuildSSeqEd1(xBlock, p_krItem, 1.5, xNone, xNone)
                                        : ZEM::BuildSSeqEd3(xBlock, p_krItem, 1.5, xNone, xNone);
    EXPECT_TRUE(bBuilt);
    return xBlock;
}

}  // namespace

TEST(SeqSeqEd, AnswersReachTheMotionItemOfTheirCommandAndGuidOnly)
{
    SeqHost xHost;
    FakeObjs xObjs;
    CSequence xSequence(0.0);
    const CClntHndl xObj = xObjs.Add("walker", 0x41);
    CActor* pxActor = xSequence.AddActor(xObjs.GetGuid(xObj));
    ASSERT_NE(pxActor, nullptr);
    auto pxRot = std::make_unique<MotionItem>(SeqItemKind::RotAct);
    auto pxWalk = std::make_unique<MotionItem>(SeqItemKind::WalkAct);
    MotionItem& rxRot = *pxRot;
    MotionItem& rxWalk = *pxWalk;
    pxActor->AddItem(std::move(pxRot));
    pxActor->AddItem(std::move(pxWalk));

    // 1 carries the rotation-action result, 3 the walk-action result.
    EXPECT_TRUE(xSequence.OnSeqEdMessage(*Answer(1, rxRot.GetGuid())));
    EXPECT_TRUE(xSequence.OnSeqEdMessage(*Answer(3, rxWalk.GetGuid())));
    EXPECT_EQ(rxRot.m_iTaken, 1);
    EXPECT_EQ(rxWalk.m_iTaken, 1);
    // The wrong kind for the command, an unknown GUID and other commands
    // are dropped.
    EXPECT_FALSE(xSequence.OnSeqEdMessage(*Answer(3, rxRot.GetGuid())));
    EXPECT_FALSE(xSequence.OnSeqEdMessage(*Answer(1, cln::SeqNewGuid())));
    CEvtPointer xOther;
    ZEM::CSeqEdActorMsg xActor;
    ASSERT_TRUE(ZEM::BuildSSeqEd0(xOther, xActor));
    EXPECT_FALSE(xSequence.OnSeqEdMessage(*xOther));
    EXPECT_EQ(rxRot.m_iTaken, 1);
    EXPECT_EQ(rxWalk.m_iTaken, 1);
}
