/*
 * Builds one event of class SGObjCmd with each of eight builders and checks class, reference count
 * and time stamp, then checks the size and contents of events made by the script builders.
 * CEvtPointer holds the blocks throughout.
 */
#include "yem/yMsgBlock.h"
#include "yem/yTimer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(MsgBlockWin, EveryBuilderStampsTheBlockWithTheProcessTimer)
{
    const CEvtClass kxCmd("SGObjCmd");
    // The first four bytes are the record's length, 16, in little-endian order; the next eight
    // spell the class name.
    const uint8_t viRecord[16] = {16, 0, 0, 0, 'S', 'G', 'O', 'b', 'j', 'C', 'm', 'd'};
    // Timestamps taken before and after the builders bracket the stamp each block must carry.
    const int64_t iBefore = YTimer::GetTimestamp();
    std::vector<CEvtPointer> vxEvents;
    vxEvents.emplace_back(AllocMessage(kxCmd, 40));
    vxEvents.emplace_back(AllocMessageString(kxCmd, "text"));
    vxEvents.emplace_back(AllocMessageInts(kxCmd, 1, 2));
    vxEvents.emplace_back(AllocMessageShorts(kxCmd, 1, 0, 2, 3));
    vxEvents.emplace_back(AllocMessageData(kxCmd, viRecord, sizeof(viRecord)));
    vxEvents.emplace_back(MsgBlockFromRecord(viRecord, sizeof(viRecord)));
    vxEvents.push_back(CEvtPointer::MakeEvent(kxCmd));
    vxEvents.push_back(CEvtPointer::MakeStringEvent(kxCmd, "text"));
    const int64_t iAfter = YTimer::GetTimestamp();
    for (const CEvtPointer& krEvent : vxEvents) {
        ASSERT_TRUE(krEvent);
        EXPECT_EQ(kxCmd, krEvent->GetClass());
        // One reference is left per block, the vector's own, even after the vector has grown and
        // moved its elements.
        EXPECT_EQ(1, krEvent->m_iRefCount);
        EXPECT_GE(krEvent->m_iTimestamp, iBefore);
        EXPECT_LE(krEvent->m_iTimestamp, iAfter);
    }
}

TEST(MsgBlockWin, ScriptBuildersMakeOneSlotEventsAndStringEventsByTextId)
{
    CEvtPointer xEvent = CEvtPointer::MakeEvent(CEvtClass("sMMove"));
    EXPECT_EQ(32u, xEvent->m_iSize);
    EXPECT_EQ(0, xEvent->GetInt32A());
    EXPECT_EQ(0, xEvent->GetInt32B());

    CEvtPointer xNamed = CEvtPointer::MakeStringEvent("sBtnClik", "OK");
    EXPECT_EQ(CEvtClass("sBtnClik"), xNamed->GetClass());
    EXPECT_EQ(32u, xNamed->m_iSize);
    EXPECT_STREQ("OK", xNamed->GetString().c_str());
}

}  // namespace
