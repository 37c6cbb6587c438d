// The object manager's effect bookkeeping: the animation-event table, the
// scheduled starts and the pending tick.
#include "ClnObjTestSupport.h"
#include "clnObjects/clnAnimEvents.h"
#include "zem/zemEffectInfo.h"
#include "zem/zemGfxMgrBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using objtest::ObjServices;
using objtest::TestObj;

// Turns started effects into journal lines, so the tests can check which effects began, for whom
// and in what order.
class EffectServices : public ObjServices
{
public:
    void StartEffect(CObj* p_pxOwner, const ZEM::CEffectInfo& p_krInfo) override
    {
        Note(std::string("start ") + p_krInfo.m_sEffectClass.c_str() + " " +
             (p_pxOwner != nullptr ? p_pxOwner->GetName().c_str() : "none"));
    }
    int32_t Starts() const
    {
        int32_t iCount = 0;
        for (const std::string& krLine : m_vsJournal) {
            iCount += krLine.rfind("start ", 0) == 0 ? 1 : 0;
        }
        return iCount;
    }
};

struct EffectBench
{
    TestObj* Add(const char* p_pkName)
    {
        auto* pxObj = new TestObj(objtest::TypeCode("CHTR"));
        m_xMgr.AddObj(pxObj);
        pxObj->SetName(YStr(p_pkName));
        return pxObj;
    }

    // Declared before the manager, which takes a reference to it: members are built in this order
    // and destroyed in reverse.
    EffectServices m_xServices;
    CObjMgr m_xMgr{m_xServices};
};

ZEM::CEffectInfo MakeEffectInfo(const char* p_pkClass, int32_t p_iAnimID = 0, uint16_t p_wEvent = 0,
                                int32_t p_iFrame = 0)
{
    ZEM::CEffectInfo xInfo;
    xInfo.m_sEffectClass = p_pkClass;
    xInfo.m_iAnimID = p_iAnimID;
    xInfo.m_wEventIndex = p_wEvent;
    xInfo.m_iFrame = p_iFrame;
    return xInfo;
}

}  // namespace

TEST(ObjEffects, AScheduledStartWaitsFromAFifthOfASecondAgoToFiveSecondsAhead)
{
    struct Case
    {
        double m_fDelta;
        bool m_bKept;
    };
    const double kfNan = std::numeric_limits<double>::quiet_NaN();
    // Both ends of the window are inside: 5.0 ahead and 0.2 late are kept, 6.0 ahead and 0.3 late
    // refused. NaN compares false with any number, so a check that merely looks for times outside
    // the window would let it through.
    const Case kaxCases[] = {{6.0, false}, {5.0, true},  {0.5, true},   {0.0, true},
                             {-0.1, true}, {-0.2, true}, {-0.3, false}, {kfNan, false}};
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_fDelta);
        EffectBench xBench;
        TestObj* pxOwner = xBench.Add("owner");
        const double kfNow = xBench.m_xServices.m_fTime;
        EXPECT_EQ(xBench.m_xMgr.ScheduleEffect(*pxOwner, MakeEffectInfo("CFx"), kfNow + krCase.m_fDelta),
                  krCase.m_bKept);
        EXPECT_EQ(xBench.m_xMgr.GetPendingEffects().Size(), krCase.m_bKept ? 1 : 0);
        // Accepting a start merely queues it, even when its time has already passed; starting is
        // left to the pending tick.
        EXPECT_EQ(xBench.m_xServices.Starts(), 0);
    }
    // The invalid time starts at once.
    EffectBench xBench;
    TestObj* pxOwner = xBench.Add("owner");
    // -1.0 is a marker, not a time: it skips the window, starts the effect inside the call and
    // leaves nothing queued.
    EXPECT_TRUE(xBench.m_xMgr.ScheduleEffect(*pxOwner, MakeEffectInfo("CNow"), -1.0));
    EXPECT_TRUE(xBench.m_xServices.Noted("start CNow owner"));
    EXPECT_EQ(xBench.m_xMgr.GetPendingEffects().Size(), 0);
}

TEST(ObjEffects, ThePendingTickDropsTheLateStartsTheDueAndKeepsTheRest)
{
    EffectBench xBench;
    TestObj* pxOwner = xBench.Add("owner");
    TestObj* pxGone = xBench.Add("gone");
    const double kfNow = xBench.m_xServices.m_fTime;
    ASSERT_TRUE(xBench.m_xMgr.ScheduleEffect(*pxOwner, MakeEffectInfo("CLate"), kfNow - 0.1));
    ASSERT_TRUE(xBench.m_xMgr.ScheduleEffect(*pxOwner, MakeEffectInfo("CSoon"), kfNow + 0.005));
    ASSERT_TRUE(xBench.m_xMgr.ScheduleEffect(*pxOwner, MakeEffectInfo("CLater"), kfNow + 1.0));
    // 0.15 s late is still within the 0.2 s that scheduling accepts, so the entry goes in and the
    // tick has to drop it.
    ASSERT_TRUE(xBench.m_xMgr.ScheduleEffect(*pxOwner, MakeEffectInfo("CTooLate"), kfNow - 0.15));
    ASSERT_TRUE(xBench.m_xMgr.ScheduleEffect(*pxGone, MakeEffectInfo("COrphan"), kfNow));
    // RemoveObj lets go of the object without freeing it, so the test deletes it. "COrphan" is due
    // at the tick, but with its owner gone it must vanish without a start.
    xBench.m_xMgr.RemoveObj(pxGone->GetHandle());
    delete pxGone;
    // 0.1 s on: "CTooLate" is 0.25 s late, "CLate" 0.2 s.
    xBench.m_xServices.m_fTime = kfNow + 0.1;
    // Of five entries two start, "CTooLate" and "COrphan" are dropped, and "CLater" stays because
    // it is still 0.9 s ahead.
    xBench.m_xMgr.Update();
    EXPECT_TRUE(xBench.m_xServices.Noted("start CLate owner"));
    EXPECT_TRUE(xBench.m_xServices.Noted("start CSoon owner"));
    EXPECT_EQ(xBench.m_xServices.Starts(), 2);
    EXPECT_EQ(xBench.m_xMgr.GetPendingEffects().Size(), 1);
    // The last one 0.01 s before its time; a reset empties the list.
    xBench.m_xServices.m_fTime = kfNow + 0.99;
    // "CLater" is due at 1.0 and starts at 0.99, so the tick takes entries slightly ahead of their
    // time.
    xBench.m_xMgr.StepPendingEffects();
    EXPECT_TRUE(xBench.m_xServices.Noted("start CLater owner"));
    ASSERT_TRUE(xBench.m_xMgr.ScheduleEffect(*pxOwner, MakeEffectInfo("CReset"), kfNow + 1.0));
    xBench.m_xMgr.DeleteAllObjs();
    EXPECT_EQ(xBench.m_xMgr.GetPendingEffects().Size(), 0);
}

TEST(ObjEffects, AnimEventsStartTheDescriptionsAfterFromUpToTo)
{
    struct Case
    {
        int32_t m_iEvent;
        int32_t m_iFrom;
        int32_t m_iTo;
        std::vector<std::string> m_vsStarted;
    };
    // The range leaves out "from" and takes in "to": 0 to 5 starts e5 but not e0, which is why -1
    // is needed to reach frame 0. A range that runs backwards, 9 to 4, starts nothing instead of
    // wrapping round.
    const Case kaxCases[] = {
        {0, -1, 5, {"start e0 hero", "start e5 hero"}},
        {0, 0, 5, {"start e5 hero"}},
        {0, 5, 9, {"start e9 hero"}},
        {0, 9, 9, {}},
        {0, 9, 4, {}},
        {1, 0, 100, {"start x3 hero"}},
        {2, 0, 100, {}},
        {-1, 0, 100, {}},
        {70000, 0, 100, {}},
    };
    // The id packs the two numbers of the hero's graphic pair, 1 in the high half and 2 in the low
    // half.
    const int32_t kiAnim = (1 << 16) | 2;
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(std::to_string(krCase.m_iEvent) + " " + std::to_string(krCase.m_iFrom));
        EffectBench xBench;
        // Graphic-set records come in through the manager's intake.
        for (int32_t iFrame : {0, 5, 9}) {
            ZEM::CGfxObjDef xRecord;
            xRecord.m_iValueA = kiAnim;
            xRecord.m_sText = ("e" + std::to_string(iFrame)).c_str();
            xRecord.m_iValueC = iFrame;
            xBench.m_xMgr.GetAnimEvents().AddAnimEvent(xRecord);
        }
        xBench.m_xMgr.GetAnimEvents().Add(MakeEffectInfo("x3", kiAnim, 1, 3));
        // Another entry's descriptions never start.
        xBench.m_xMgr.GetAnimEvents().Add(MakeEffectInfo("other", (1 << 16) | 3, 0, 5));
        TestObj* pxHero = xBench.Add("hero");
        pxHero->SetGfxPair(1, 2);
        xBench.m_xMgr.TriggerAnimEvents(*pxHero, krCase.m_iEvent, krCase.m_iFrom, krCase.m_iTo);
        EXPECT_EQ(xBench.m_xServices.m_vsJournal, krCase.m_vsStarted);
    }
    // Without a graphic entry nothing starts.
    EffectBench xBench;
    // Frame 1 lies within 0 to 5 and the event matches, so the missing graphic pair is what has to
    // stop this start.
    xBench.m_xMgr.GetAnimEvents().Add(MakeEffectInfo("e", 0, 0, 1));
    TestObj* pxPlain = xBench.Add("plain");
    pxPlain->SetGfxPair(-1, -1);
    xBench.m_xMgr.TriggerAnimEvents(*pxPlain, 0, 0, 5);
    EXPECT_EQ(xBench.m_xServices.Starts(), 0);
}
