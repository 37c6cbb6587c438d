/*
 * Exercises the event queue and the event source that hands messages to subscribed sinks. Messages
 * carry a number, so the queue tests can compare the order popped with the order pushed while they
 * watch ring positions, capacity, reference counts and used pool slots. The source tests subscribe
 * logging sinks whose optional actions call back into the source during a broadcast, which is
 * where unsubscribing, nesting and deletion become delicate. A queue is itself a sink, so one test
 * subscribes it beside the others.
 */
#include "yem/yEvtQueue.h"
#include "yem/yEvtSource.h"
#include "yem/yMsgPool.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

const CEvtClass kxTick("sTick");
const int64_t kiStamp = 1;

// The id travels as the message's first integer, which GetInt32A reads back. The returned pointer
// holds the message's only reference, which the reference count checks below build on.
CEvtPointer MakeNumbered(int32_t p_iId)
{
    return CEvtPointer(AllocMessageInts(kxTick, p_iId, 0, kiStamp));
}

// Pops everything, returning the ids in the order they came out.
std::vector<int32_t> PopAll(CEvtQueue& p_rxQueue)
{
    std::vector<int32_t> viIds;
    CEvtPointer xEvent;
    // PopEvent returns false once the queue is empty, which ends the loop. The queue is drained by
    // this and its ring may shrink, so positions and capacity must be checked before calling it.
    while (p_rxQueue.PopEvent(xEvent)) {
        viIds.push_back(xEvent->GetInt32A());
    }
    return viIds;
}

// Both ends are included: Range(18, 33) gives 16 ids.
std::vector<int32_t> Range(int32_t p_iFirst, int32_t p_iLast)
{
    std::vector<int32_t> viIds;
    for (int32_t i = p_iFirst; i <= p_iLast; ++i) {
        viIds.push_back(i);
    }
    return viIds;
}

// ---- Queue -----------------------------------------------------------------

TEST(EvtQueue, SixteenthPushGrowsTheNewRingOnceToThirtyTwo)
{
    CEvtQueue xQueue;
    EXPECT_EQ(16, xQueue.GetCapacity());
    for (int32_t i = 1; i <= 15; ++i) {
        xQueue.Push(MakeNumbered(i));
    }
    EXPECT_EQ(16, xQueue.GetCapacity());
    // This push takes the last free slot. The write position would then wrap to 0 and meet the
    // read position, which is how an empty ring looks, so the ring grows first and the write
    // position stays at 16.
    xQueue.Push(MakeNumbered(16));
    EXPECT_EQ(32, xQueue.GetCapacity());
    EXPECT_EQ(16, xQueue.GetWritePos());
    EXPECT_EQ(16, xQueue.NumEvents());
    EXPECT_EQ(Range(1, 16), PopAll(xQueue));
}

TEST(EvtQueue, GrowthOfAWrappedRingMovesTheOlderPartToTheEndAndKeepsOrder)
{
    CEvtQueue xQueue;
    for (int32_t i = 0; i < 10; ++i) {
        // Each pair moves both positions on by one and leaves the queue empty, so ten of them
        // start the ring at slot 10. The id -1 is in no expected range, so a leftover would show
        // up.
        xQueue.Push(MakeNumbered(-1));
        xQueue.DropEvent();
    }
    ASSERT_EQ(10, xQueue.GetReadPos());
    for (int32_t i = 1; i <= 15; ++i) {
        xQueue.Push(MakeNumbered(i));
    }
    // Fifteen messages from slot 10 take slots 10 to 15 and then 0 to 8.
    EXPECT_EQ(9, xQueue.GetWritePos());
    EXPECT_EQ(16, xQueue.GetCapacity());
    xQueue.Push(MakeNumbered(16));  // fills slot 9
    EXPECT_EQ(32, xQueue.GetCapacity());
    // The six messages in slots 10 to 15 moved up by the 16 added slots, to 26 to 31. The ten in
    // slots 0 to 9 stayed, so writing goes on at 10.
    EXPECT_EQ(26, xQueue.GetReadPos());
    EXPECT_EQ(10, xQueue.GetWritePos());
    EXPECT_EQ(16, xQueue.NumEvents());
    for (int32_t i = 0; i < 16; ++i) {
        // The index counts from the oldest message and follows the wrap: 0 to 5 lie in slots 26 to
        // 31, and 6 to 15 in slots 0 to 9.
        EXPECT_EQ(i + 1, xQueue.PeekEvent(i)->GetInt32A());
    }
    xQueue.Push(MakeNumbered(17));
    EXPECT_EQ(Range(1, 17), PopAll(xQueue));
}

TEST(EvtQueue, PoppingBelowAThirdShrinksAnUnwrappedRing)
{
    CEvtQueue xQueue;
    for (int32_t i = 1; i <= 32; ++i) {
        xQueue.Push(MakeNumbered(i));
    }
    // The 16th push grew the ring to 32 and the 32nd to 48. The messages lie in slots 0 to 31
    // without wrapping.
    ASSERT_EQ(48, xQueue.GetCapacity());
    ASSERT_EQ(32, xQueue.GetWritePos());
    CEvtPointer xEvent;
    while (xQueue.NumEvents() > 16) {
        xQueue.PopEvent(xEvent);
    }
    // A third of 48 is 16, and 16 queued messages are not below it. Only the next pop, which
    // leaves 15, shrinks the ring.
    EXPECT_EQ(48, xQueue.GetCapacity());
    xQueue.PopEvent(xEvent);
    // max(48 / 2, write position 32) = 32; the write position at the new end wraps.
    EXPECT_EQ(32, xQueue.GetCapacity());
    EXPECT_EQ(0, xQueue.GetWritePos());
    // The read position is untouched by shrinking: 17 messages were popped, and the 15 left lie in
    // slots 17 to 31.
    EXPECT_EQ(17, xQueue.GetReadPos());
    EXPECT_EQ(15, xQueue.NumEvents());
    xQueue.Push(MakeNumbered(33));
    EXPECT_EQ(Range(18, 33), PopAll(xQueue));
}

TEST(EvtQueue, AWrappedRingDoesNotShrink)
{
    CEvtQueue xQueue;
    for (int32_t i = 1; i <= 40; ++i) {
        xQueue.Push(MakeNumbered(i));
    }
    for (int32_t i = 1; i <= 39; ++i) {
        xQueue.DropEvent();
    }
    // Refill past the end so that the ring wraps, then drain below a third.
    const int32_t iCapacity = xQueue.GetCapacity();
    int32_t iNext = 41;
    // The ring is wrapped once the write position is behind the read position, so the loop watches
    // the positions instead of pushing a fixed number.
    while (xQueue.GetWritePos() >= xQueue.GetReadPos()) {
        xQueue.Push(MakeNumbered(iNext++));
    }
    while (xQueue.NumEvents() > 2) {
        ASSERT_EQ(iCapacity, xQueue.GetCapacity());
        xQueue.DropEvent();
    }
    // Shows that the ring is still wrapped at the end of the drain, without which the unchanged
    // capacity would prove nothing.
    EXPECT_LT(xQueue.GetWritePos(), xQueue.GetReadPos());
    EXPECT_EQ(iCapacity, xQueue.GetCapacity());
    // Ids are handed out without gaps and iNext is the first unused one, so the two messages left
    // carry iNext - 2 and iNext - 1.
    EXPECT_EQ(Range(iNext - 2, iNext - 1), PopAll(xQueue));
}

TEST(EvtQueue, RandomPushAndPopMatchADequeThroughGrowthAndShrinking)
{
    // The fixed seed gives the same sequence on each run, so a failing step can be repeated.
    std::mt19937 xGen(99);
    // The pool is shared with other users, so the test compares with the count found here instead
    // of expecting zero. The inner scope makes the queue go away before the second count.
    const int32_t iSlotsBefore = CMsgBlockPool::MessagePool().GetUsedSlots();
    {
        CEvtQueue xQueue;
        std::deque<int32_t> viModel;
        int32_t iNext = 0;
        for (int32_t iStep = 0; iStep < 30000; ++iStep) {
            // Phases of filling and draining move the ring through every size.
            const bool bFilling = (iStep / 2000) % 2 == 0;
            // A filling phase pushes in about 70 of 100 steps and a draining one in about 30; the
            // other steps are split evenly between popping and dropping. 30000 steps make 15
            // phases, so the run ends on a filling one.
            if (xGen() % 100 < (bFilling ? 70u : 30u)) {
                xQueue.Push(MakeNumbered(iNext));
                viModel.push_back(iNext++);
            } else if (xGen() % 2 == 0) {
                CEvtPointer xEvent;
                // Popping an empty queue is part of the test: it must fail exactly when the model
                // is empty. The model is shortened only afterwards, so both checks see its state
                // before the pop.
                ASSERT_EQ(!viModel.empty(), xQueue.PopEvent(xEvent));
                if (!viModel.empty()) {
                    ASSERT_EQ(viModel.front(), xEvent->GetInt32A()) << "step " << iStep;
                    // The pop handed the queue's reference over, so a count of 2 would mean that
                    // the ring slot still held one.
                    ASSERT_EQ(1, xEvent->m_iRefCount);
                    viModel.pop_front();
                }
            } else {
                ASSERT_EQ(!viModel.empty(), xQueue.DropEvent());
                if (!viModel.empty()) {
                    viModel.pop_front();
                }
            }
            ASSERT_EQ(static_cast<int32_t>(viModel.size()), xQueue.NumEvents());
            // One slot must stay free after every step, since a full ring could not be told from
            // an empty one by its positions.
            ASSERT_LT(xQueue.NumEvents(), xQueue.GetCapacity());
            if (!viModel.empty()) {
                const int32_t iLast = static_cast<int32_t>(viModel.size()) - 1;
                // Peeking at the last index checks the newest message too, which popping would
                // reach only much later.
                ASSERT_EQ(viModel.back(), xQueue.PeekEvent(iLast)->GetInt32A());
            }
        }
        EXPECT_GT(iNext, 1000);
    }
    // The queue's destruction released whatever was still queued.
    EXPECT_EQ(iSlotsBefore, CMsgBlockPool::MessagePool().GetUsedSlots());
}

TEST(EvtQueue, PeekGivesTheNextPoppedMessageAndNothingOutOfRange)
{
    CEvtQueue xQueue;
    EXPECT_FALSE(xQueue.PeekEvent(0));
    xQueue.Push(MakeNumbered(7));
    xQueue.Push(MakeNumbered(8));
    CEvtPointer xPeeked = xQueue.PeekEvent(0);
    // One reference belongs to the queue and one to xPeeked; peeking does not take the message
    // out.
    EXPECT_EQ(3 - 1, xPeeked->m_iRefCount);
    EXPECT_FALSE(xQueue.PeekEvent(2));
    EXPECT_FALSE(xQueue.PeekEvent(-1));
    CEvtPointer xPopped;
    ASSERT_TRUE(xQueue.PopEvent(xPopped));
    EXPECT_EQ(xPeeked, xPopped);
}

TEST(EvtQueue, EmptyQueueRefusesPopAndDropAndLeavesTheOutReference)
{
    CEvtQueue xQueue;
    // A filled pointer goes in, so a failed pop that cleared it would be noticed.
    CEvtPointer xKept = MakeNumbered(3);
    EXPECT_FALSE(xQueue.HasEvents());
    EXPECT_FALSE(xQueue.PopEvent(xKept));
    EXPECT_FALSE(xQueue.DropEvent());
    ASSERT_TRUE(xKept);
    EXPECT_EQ(3, xKept->GetInt32A());
}

TEST(EvtQueue, HoldsOneReferencePerQueuedCopyAndReleasesThemOnDestruction)
{
    CEvtPointer xEvent = MakeNumbered(1);
    {
        CEvtQueue xQueue;
        xQueue.Push(xEvent);
        xQueue.Push(xEvent);
        // xEvent holds one reference, and each of the two queued entries for the same message
        // holds another.
        EXPECT_EQ(3, xEvent->m_iRefCount);
        CEvtPointer xOut = MakeNumbered(2);
        // Counted while xOut still holds message 2, so the pop must bring the number down by one.
        const int32_t iSlots = CMsgBlockPool::MessagePool().GetUsedSlots();
        ASSERT_TRUE(xQueue.PopEvent(xOut));
        // The out reference's old message was released, the count moved over.
        EXPECT_EQ(iSlots - 1, CMsgBlockPool::MessagePool().GetUsedSlots());
        // Now the three are xEvent, xOut and the one entry still queued.
        EXPECT_EQ(3, xEvent->m_iRefCount);
    }
    EXPECT_EQ(1, xEvent->m_iRefCount);
}

// Takes even ids only.
class CEvenQueue : public CEvtQueue
{
public:
    bool Accept(const CEvtPointer& p_krEvent) override { return p_krEvent->GetInt32A() % 2 == 0; }
};

TEST(EvtQueue, OnPushQueuesOnlyWhatTheFilterAccepts)
{
    CEvenQueue xQueue;
    for (int32_t i = 1; i <= 6; ++i) {
        // OnPush reports the filter's answer, which is what a source counts when it broadcasts to
        // a queue.
        EXPECT_EQ(i % 2 == 0, xQueue.OnPush(MakeNumbered(i)));
    }
    EXPECT_EQ((std::vector<int32_t>{2, 4, 6}), PopAll(xQueue));
    EXPECT_STREQ("unnamed", xQueue.GetName());
}

// ---- Source ----------------------------------------------------------------

// Logs what it receives; an optional action runs inside OnPush.
class CLogSink : public CEvtSink
{
public:
    CLogSink(std::string p_sName, std::vector<std::string>& p_rvLog) : m_sName(std::move(p_sName)), m_rvLog(p_rvLog) {}

    bool OnPush(const CEvtPointer& p_krEvent) override
    {
        m_rvLog.push_back(m_sName + ":" + std::to_string(p_krEvent->GetInt32A()));
        // The log entry comes before the action, so a nested broadcast started by the action logs
        // after the message that caused it.
        if (m_fnAction) {
            m_fnAction();
        }
        return m_bTake;
    }

    std::string m_sName;
    std::vector<std::string>& m_rvLog;
    std::function<void()> m_fnAction;
    // Only the return value depends on this; a sink that refuses a message has still logged it.
    bool m_bTake = true;
};

class EvtSourceTest : public testing::Test
{
protected:
    // Declared ahead of the sinks, which keep references to it, so it also outlives them.
    std::vector<std::string> m_vLog;
    CEvtSource m_xSource;
    CLogSink m_xA{"A", m_vLog};
    CLogSink m_xB{"B", m_vLog};
    CLogSink m_xC{"C", m_vLog};
};

TEST_F(EvtSourceTest, BroadcastCountsTheSinksThatTookTheMessage)
{
    EXPECT_EQ(0, m_xSource.Broadcast(MakeNumbered(0)));
    CEvenQueue xQueue;
    m_xB.m_bTake = false;
    for (CEvtSink* pxSink : std::initializer_list<CEvtSink*>{&m_xA, &m_xB, &xQueue}) {
        m_xSource.Subscribe(pxSink);
    }
    // A takes the message, B logs it but refuses, and the queue accepts the even id, which makes
    // two. With id 5 the queue refuses as well and only A counts.
    EXPECT_EQ(2, m_xSource.Broadcast(MakeNumbered(4)));
    EXPECT_EQ(1, m_xSource.Broadcast(MakeNumbered(5)));
    EXPECT_EQ((std::vector<std::string>{"A:4", "B:4", "A:5", "B:5"}), m_vLog);
    EXPECT_EQ(std::vector<int32_t>{4}, PopAll(xQueue));
}

TEST_F(EvtSourceTest, ASinkSubscribedTwiceReceivesTwiceAndLeavesOneEntryAtATime)
{
    m_xSource.Subscribe(&m_xA);
    m_xSource.Subscribe(&m_xA);
    EXPECT_EQ(2, m_xSource.NumSubscribers());
    EXPECT_EQ(2, m_xSource.Broadcast(MakeNumbered(1)));
    // Each Subscribe call made an entry of its own, and each Unsubscribe takes one away, so a
    // third call finds none and returns false.
    EXPECT_TRUE(m_xSource.Unsubscribe(&m_xA));
    EXPECT_EQ(1, m_xSource.Broadcast(MakeNumbered(2)));
    EXPECT_TRUE(m_xSource.Unsubscribe(&m_xA));
    EXPECT_FALSE(m_xSource.Unsubscribe(&m_xA));
    EXPECT_EQ(0, m_xSource.NumSubscribers());
    EXPECT_EQ((std::vector<std::string>{"A:1", "A:1", "A:2"}), m_vLog);
}

TEST_F(EvtSourceTest, ASinkThatUnsubscribesItselfIsSkippedFromThenOnButOthersStillRun)
{
    for (CLogSink* pxSink : {&m_xA, &m_xB, &m_xC}) {
        m_xSource.Subscribe(pxSink);
    }
    int32_t iCountSeenByC = -1;
    m_xA.m_fnAction = [this] { EXPECT_TRUE(m_xSource.Unsubscribe(&m_xA)); };
    m_xC.m_fnAction = [this, &iCountSeenByC] { iCountSeenByC = m_xSource.NumSubscribers(); };
    // A took the message before its entry was taken out of use, so it still counts for this
    // broadcast. B must not be passed over because A left while the entries were being walked.
    EXPECT_EQ(3, m_xSource.Broadcast(MakeNumbered(1)));
    EXPECT_EQ(3, iCountSeenByC);  // the deactivated entry stays until the broadcast ends
    EXPECT_EQ(2, m_xSource.NumSubscribers());
    EXPECT_EQ(2, m_xSource.Broadcast(MakeNumbered(2)));
    EXPECT_EQ((std::vector<std::string>{"A:1", "B:1", "C:1", "B:2", "C:2"}), m_vLog);
    EXPECT_FALSE(m_xSource.Unsubscribe(&m_xA));
}

TEST_F(EvtSourceTest, ASinkMayUnsubscribeAnotherDuringABroadcast)
{
    for (CLogSink* pxSink : {&m_xA, &m_xB, &m_xC}) {
        m_xSource.Subscribe(pxSink);
    }
    m_xB.m_fnAction = [this] {
        m_xSource.Unsubscribe(&m_xA);
        m_xSource.Unsubscribe(&m_xC);
    };
    // A had its message before B ran and is counted; C lost its entry before its turn and hears
    // nothing.
    EXPECT_EQ(2, m_xSource.Broadcast(MakeNumbered(1)));
    EXPECT_EQ(1, m_xSource.NumSubscribers());
    EXPECT_EQ((std::vector<std::string>{"A:1", "B:1"}), m_vLog);
}

TEST_F(EvtSourceTest, BothEntriesOfADoubleSubscriberCanLeaveDuringABroadcast)
{
    m_xSource.Subscribe(&m_xA);
    m_xSource.Subscribe(&m_xA);
    int32_t iUnsubscribed = 0;
    m_xA.m_fnAction = [this, &iUnsubscribed] {
        // The second call must pass over the entry that the first one has just deactivated and
        // find the other one, and the third finds no active entry. Taking the same entry twice
        // would leave A subscribed after the broadcast.
        iUnsubscribed += m_xSource.Unsubscribe(&m_xA);
        iUnsubscribed += m_xSource.Unsubscribe(&m_xA);
        EXPECT_FALSE(m_xSource.Unsubscribe(&m_xA));
    };
    // The second entry is inactive when its turn comes, so A receives the message once.
    EXPECT_EQ(1, m_xSource.Broadcast(MakeNumbered(1)));
    EXPECT_EQ(2, iUnsubscribed);
    EXPECT_EQ(0, m_xSource.NumSubscribers());
    EXPECT_EQ(0, m_xSource.Broadcast(MakeNumbered(2)));
}

TEST_F(EvtSourceTest, ASinkSubscribedDuringABroadcastWaitsForTheNextOne)
{
    m_xSource.Subscribe(&m_xA);
    m_xA.m_fnAction = [this] {
        m_xSource.Subscribe(&m_xB);
        m_xA.m_fnAction = nullptr;
    };
    // B's entry is added while message 1 is going round and is left out of that round, so only A
    // counts. Message 2 reaches both.
    EXPECT_EQ(1, m_xSource.Broadcast(MakeNumbered(1)));
    EXPECT_EQ(2, m_xSource.Broadcast(MakeNumbered(2)));
    EXPECT_EQ((std::vector<std::string>{"A:1", "A:2", "B:2"}), m_vLog);
}

TEST_F(EvtSourceTest, NestedBroadcastsPurgeOnlyWhenTheOutermostEnds)
{
    m_xSource.Subscribe(&m_xA);
    m_xSource.Subscribe(&m_xB);
    int32_t iAfterInner = -1;
    m_xA.m_fnAction = [this, &iAfterInner] {
        m_xA.m_fnAction = nullptr;
        m_xB.m_fnAction = [this] { m_xSource.Unsubscribe(&m_xB); };
        // Message 2 goes to A and B inside A's handling of message 1. B unsubscribes there, but
        // its entry stays, because the outer broadcast is still walking the list; that one then
        // passes over B, so B:1 never appears.
        m_xSource.Broadcast(MakeNumbered(2));
        iAfterInner = m_xSource.NumSubscribers();
        EXPECT_TRUE(m_xSource.IsBroadcasting());
    };
    m_xSource.Broadcast(MakeNumbered(1));
    EXPECT_EQ(2, iAfterInner);
    EXPECT_FALSE(m_xSource.IsBroadcasting());
    EXPECT_EQ(1, m_xSource.NumSubscribers());
    EXPECT_EQ((std::vector<std::string>{"A:1", "A:2", "B:2"}), m_vLog);
}

// A sink that lets go of the source inside OnPush, directly or from a
// nested broadcast: the source lives until the outermost broadcast ends and
// no later sink hears of it. A source that tells its death is counted.
class CDyingSource : public CEvtSource
{
public:
    // The counter belongs to the test and must outlive the source, whose destructor writes to it.
    explicit CDyingSource(int32_t& p_riDeaths) : m_riDeaths(p_riDeaths) {}
    ~CDyingSource() override { ++m_riDeaths; }

    int32_t& m_riDeaths;
};

TEST_F(EvtSourceTest, ASourceDeletedDuringABroadcastGoesWhenTheOutermostEnds)
{
    for (bool bNested : {false, true}) {
        m_vLog.clear();
        int32_t iDeaths = 0;
        // It has to come from new, since DeleteSelf ends its life.
        CDyingSource* pxSource = new CDyingSource(iDeaths);
        pxSource->Subscribe(&m_xA);
        pxSource->Subscribe(&m_xB);
        bool bFired = false;
        m_xA.m_fnAction = [pxSource, &iDeaths, &bFired, bNested, this] {
            // The nested broadcast calls A again with message 2; without this return A would start
            // another one inside it.
            if (bFired) {
                return;
            }
            bFired = true;
            if (bNested) {
                m_xB.m_fnAction = [pxSource] { pxSource->DeleteSelf(); };
                // A and B both take message 2. B asks for the deletion while handling it, after
                // its turn has come, so the count is still 2.
                EXPECT_EQ(2, pxSource->Broadcast(MakeNumbered(2)));
            } else {
                pxSource->DeleteSelf();
            }
            // A's handler is still running inside the outer broadcast, so the source must be alive
            // here even though the inner one has ended.
            EXPECT_EQ(0, iDeaths);
        };
        // The outer broadcast stops after A in both rounds, and its count is still returned
        // although the source is gone by then.
        EXPECT_EQ(1, pxSource->Broadcast(MakeNumbered(1)));
        EXPECT_EQ(1, iDeaths) << bNested;
        const std::vector<std::string> vWanted =
            bNested ? std::vector<std::string>{"A:1", "A:2", "B:2"} : std::vector<std::string>{"A:1"};
        EXPECT_EQ(vWanted, m_vLog);
        // The action holds a pointer to the source just deleted, and B is used again in the next
        // round.
        m_xB.m_fnAction = nullptr;
    }
    int32_t iDeaths = 0;
    (new CDyingSource(iDeaths))->DeleteSelf();
    // With no broadcast running there is nothing to wait for, and the source goes at once.
    EXPECT_EQ(1, iDeaths);
}

// Records the hooks with the entry count at the time.
class CHookSource : public CEvtSource
{
public:
    void OnSubscribed(CEvtSink*) override { m_vHooks.push_back("sub " + std::to_string(NumSubscribers())); }
    // Reports 1 when the only sink leaves, because the entry is still counted while the hook runs.
    void OnUnsubscribed(CEvtSink*) override { m_vHooks.push_back("unsub " + std::to_string(NumSubscribers())); }

    std::vector<std::string> m_vHooks;
};

TEST_F(EvtSourceTest, HooksRunAfterAddingAndBeforeRemoving)
{
    CHookSource xSource;
    EXPECT_TRUE(xSource.Subscribe(&m_xA));
    EXPECT_TRUE(xSource.Unsubscribe(&m_xA));
    // A sink that was never subscribed changes nothing, so no hook may run for it.
    EXPECT_FALSE(xSource.Unsubscribe(&m_xB));
    EXPECT_EQ((std::vector<std::string>{"sub 1", "unsub 1"}), xSource.m_vHooks);
    EXPECT_STREQ("unnamed", xSource.GetName());
}

}  // namespace
