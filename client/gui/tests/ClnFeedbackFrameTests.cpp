// Feedback frames and popup texts without a device: ids, the pulse, which
// rings a frame gives, and how popup texts fade and leave.
#include "clnGui/clnFeedbackFrames.h"
#include "clnGui/clnPopupTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

using namespace cln;

namespace {

class CFakeFrameView : public IFeedbackFrameView
{
public:
    // A handle with no entry answers WS_Missing, which is a separate case from WS_Hidden: a hidden
    // owner suppresses its frame, while a missing owner leaves it visible.
    EWindowState GetWindowState(int32_t p_iHandle) override
    {
        const auto it = m_xWindows.find(p_iHandle);
        return it == m_xWindows.end() ? WS_Missing : it->second;
    }
    // Stores string literals so that tests can compare them with EXPECT_STREQ. A handle that was
    // never toggled reads back as a null pointer, which equals neither "0" nor "1".
    void SetToggleBitmap(int32_t p_iHandle, bool p_bOn) override { m_xToggles[p_iHandle] = p_bOn ? "1" : "0"; }
    EObjectBox GetObjectScreenBox(int32_t p_iObject, float& po_rfLeft, float& po_rfTop, float& po_rfRight,
                                  float& po_rfBottom) override
    {
        // The lookup has to come before the indexing below, because operator[] would insert an
        // empty rectangle and a destroyed object would then count as existing.
        if (m_xObjects.count(p_iObject) == 0) {
            return OB_Gone;
        }
        const YRct& krBox = m_xObjects[p_iObject];
        po_rfLeft = static_cast<float>(krBox.left);
        po_rfTop = static_cast<float>(krBox.top);
        po_rfRight = static_cast<float>(krBox.right);
        po_rfBottom = static_cast<float>(krBox.bottom);
        // The box is filled in for a culled object too; only the return value tells the caller not
        // to draw it. The flag applies to every object of the view at once.
        return m_bCulled ? OB_Culled : OB_Shown;
    }
    void Project(const Vec3& p_krvPos, float& po_rfX, float& po_rfY, float& po_rfDepth) override
    {
        // Passes the position straight through, so a test writes screen pixels in x and y and the
        // depth in z.
        po_rfX = p_krvPos.x;
        po_rfY = p_krvPos.y;
        po_rfDepth = p_krvPos.z;
    }

    std::map<int32_t, EWindowState> m_xWindows;
    std::map<int32_t, const char*> m_xToggles;
    std::map<int32_t, YRct> m_xObjects;
    bool m_bCulled = false;
};

const YColor kxRed(0xFFFF0000u);
const YColor kxBlue(0xFF0000FFu);

}  // namespace

TEST(FeedbackFrames, IdsAreReusedMostRecentFirstAndThePoolGrowsBySixteen)
{
    CFeedbackFramePool xPool;
    EXPECT_EQ(xPool.AddScreen(YRct(), 1, kxRed, kxBlue), 0);
    EXPECT_EQ(xPool.AddScreen(YRct(), 1, kxRed, kxBlue), 1);
    EXPECT_EQ(xPool.AddScreen(YRct(), 1, kxRed, kxBlue), 2);
    CFakeFrameView xView;
    xPool.Delete(1, xView);
    // Ids 0, 1 and 2 are handed out and 1 is given back, so the next request gets 1 rather than 3.
    EXPECT_EQ(xPool.Add(), 1);
    EXPECT_EQ(xPool.GetCapacity(), 16);
    for (int32_t i = 3; i < 16; ++i) {
        EXPECT_EQ(xPool.Add(), i);
    }
    EXPECT_EQ(xPool.GetCapacity(), 16);
    EXPECT_EQ(xPool.Add(), 16) << "the 17th live frame";
    EXPECT_EQ(xPool.GetCapacity(), 32);
    EXPECT_EQ(xPool.NumInUse(), 17);
    // With a capacity of 32, all three ids lie outside the pool: one below zero, one far above and
    // one just past the end. Both calls must leave the live count at 17.
    for (const int32_t iBad : {-1, 999, 40}) {
        xPool.Delete(iBad, xView);
        xPool.SetOwnerData(iBad, kiFeedbackOwnerWindow, 7);
    }
    EXPECT_EQ(xPool.NumInUse(), 17) << "ids outside the pool are ignored";
    xPool.Clear();
    EXPECT_EQ(xPool.GetCapacity(), 0);
    EXPECT_EQ(xPool.Add(), 0) << "ids start again at 0";
}

TEST(FeedbackFrames, ANewRecordIsClearedWithBlackColoursAndNoOwner)
{
    CFeedbackFramePool xPool;
    // Object, colours and owner all get values unlike the defaults, so anything the reused record
    // failed to reset would show up below.
    const int32_t iId = xPool.AddObject(5, YPnt(6, 8), 3, kxRed, kxBlue);
    xPool.SetOwnerData(iId, kiFeedbackOwnerWindow, 42);
    CFakeFrameView xView;
    xPool.Delete(iId, xView);
    const int32_t iAgain = xPool.Add();
    // Stops the test unless the same slot came back; a different slot would say nothing about
    // clearing an earlier frame's data.
    ASSERT_EQ(iAgain, iId);
    const SFeedbackFrame& krFrame = *xPool.Get(iAgain);
    EXPECT_EQ(krFrame.m_iObject, -1);
    EXPECT_EQ(krFrame.m_xColor1.GetARGB(), 0xFF000000u);
    EXPECT_EQ(krFrame.m_xColor2.GetARGB(), 0xFF000000u);
    EXPECT_EQ(krFrame.m_iOwnerType, kiFeedbackOwnerInvalid);
    EXPECT_EQ(krFrame.m_xRect.right, 0);
}

TEST(FeedbackFrames, TheToggleFlipsEvery512MsAndDeletionLeavesItOff)
{
    CFeedbackFramePool xPool;
    CFakeFrameView xView;
    xView.m_xWindows[7] = IFeedbackFrameView::WS_Shown;
    xView.m_xWindows[8] = IFeedbackFrameView::WS_Shown;
    const int32_t iFirst = xPool.AddButtonToggle(7);
    xPool.AddButtonToggle(8);
    std::vector<SFeedbackRing> axRings;
    const struct
    {
        uint64_t m_iTick;
        const char* m_pkWant;
    } axCases[] = {{0, "0"}, {511, "0"}, {512, "1"}, {1023, "1"}, {1024, "0"}, {1536, "1"}};
    // The expected values follow the parity of tick / 512: 511 gives 0 (off), 512 and 1023 give 1
    // (on), 1024 gives 2 (off), 1536 gives 3 (on). Both sides of each switch are covered.
    for (const auto& xCase : axCases) {
        CollectFeedbackRings(xPool, xView, xCase.m_iTick, axRings);
        EXPECT_STREQ(xView.m_xToggles[7], xCase.m_pkWant) << xCase.m_iTick;
        EXPECT_TRUE(axRings.empty()) << "a toggle frame draws nothing";
    }
    // The last case left both windows at "1". Delete receives the view and can write the "0"
    // through it, whereas Clear takes no view and so cannot reset window 8.
    xPool.Delete(iFirst, xView);
    EXPECT_STREQ(xView.m_xToggles[7], "0");
    xPool.Clear();
    EXPECT_STREQ(xView.m_xToggles[8], "1") << "emptying the pool leaves the last value";
}

TEST(FeedbackFrames, PulseRisesAndFallsWithinASecond)
{
    const struct
    {
        uint64_t m_iTick;
        int32_t m_iWant;
    } axCases[] = {{0, 0}, {2, 1}, {510, 255}, {512, 255}, {514, 254}, {1022, 0}, {1024, 0}, {1536, 255}};
    // Within each 1024 ms period the values match t / 2 while rising and (1023 - t) / 2 while
    // falling, both rounded down: 510 gives 255, 514 gives 509 / 2 = 254, 1022 gives 0. Tick 1536
    // is 512 ms into the second period and is at the peak again.
    for (const auto& xCase : axCases) {
        EXPECT_EQ(FeedbackPulseWeight(xCase.m_iTick), xCase.m_iWant) << xCase.m_iTick;
    }
}

TEST(FeedbackFrames, RingsOfEachKindAndTheirSkips)
{
    CFeedbackFramePool xPool;
    CFakeFrameView xView;
    xView.m_xObjects[3] = YRct(100, 50, 140, 90);
    xView.m_xWindows[9] = IFeedbackFrameView::WS_Hidden;
    // Frames get ids in the order they are added, so the object frame on the next line has id 1,
    // which the checks at the end rely on. Rings come out in the same order, with skipped frames
    // leaving no gap.
    xPool.AddScreen(YRct(10, 20, 30, 40), 4, kxRed, kxBlue);
    xPool.AddObject(3, YPnt(10, 7), 2, kxRed, kxBlue);
    xPool.AddWorld(Vec3(200.0f, 100.0f, 0.5f), YPnt(20, 11), 2, kxRed, kxBlue);
    xPool.AddWorld(Vec3(200.0f, 100.0f, -0.1f), YPnt(20, 10), 2, kxRed, kxBlue);
    xPool.AddWorld(Vec3(200.0f, 100.0f, 1.0f), YPnt(20, 10), 2, kxRed, kxBlue);
    const int32_t iOwned = xPool.AddScreen(YRct(0, 0, 5, 5), 1, kxRed, kxBlue);
    xPool.SetOwnerData(iOwned, kiFeedbackOwnerWindow, 9);
    const int32_t iVanished = xPool.AddScreen(YRct(1, 1, 6, 6), 1, kxRed, kxBlue);
    xPool.SetOwnerData(iVanished, kiFeedbackOwnerWindow, 77);
    std::vector<SFeedbackRing> axRings;
    // Weight 255 at 510 ms: nearly all colour 1.
    CollectFeedbackRings(xPool, xView, 510, axRings);
    ASSERT_EQ(axRings.size(), 4u) << "behind the camera, past the far plane and the hidden owner's frame skipped";
    EXPECT_EQ(axRings[0].m_xRect, YRct(10, 20, 30, 40));
    EXPECT_EQ(axRings[0].m_iWidth, 4);
    // Red is 255 * 255 / 256 = 254, or 0xFE. Blue keeps a share of 1 in 256, and 255 / 256
    // truncates to 0.
    EXPECT_EQ(axRings[0].m_iColor, 0x00FE0000u) << "blend at 255 of 256, alpha byte 0";
    // Half of the add size (10, 7) is (5, 3) in whole pixels, so 100..140 becomes 95..145 and
    // 50..90 becomes 47..93. The world frame below works alike: 11 / 2 = 5 gives 95..105 around y
    // 100.
    EXPECT_EQ(axRings[1].m_xRect, YRct(95, 47, 145, 93)) << "widened by half the add size";
    EXPECT_EQ(axRings[2].m_xRect, YRct(190, 95, 210, 105));
    EXPECT_EQ(axRings[3].m_xRect, YRct(1, 1, 6, 6)) << "a vanished owner does not hide its frame";
    CollectFeedbackRings(xPool, xView, 0, axRings);
    EXPECT_EQ(axRings[0].m_iColor, 0x000000FFu) << "weight 0: colour 2";
    xView.m_xWindows[9] = IFeedbackFrameView::WS_Shown;
    CollectFeedbackRings(xPool, xView, 0, axRings);
    // The same vector is passed to each call and holds five rings here, not a growing total, so
    // collecting replaces the earlier contents.
    EXPECT_EQ(axRings.size(), 5u) << "the owner's frame comes back with it";
    xView.m_bCulled = true;
    CollectFeedbackRings(xPool, xView, 0, axRings);
    EXPECT_EQ(axRings.size(), 4u);
    EXPECT_TRUE(xPool.IsInUse(1)) << "a culled object keeps its frame";
    // An empty map makes the view answer OB_Gone instead of OB_Culled. Collecting then deletes the
    // frame from the pool, so the call changes the pool as well as reading it, and id 1 is the
    // next one handed out.
    xView.m_xObjects.clear();
    CollectFeedbackRings(xPool, xView, 0, axRings);
    EXPECT_FALSE(xPool.IsInUse(1)) << "a destroyed object's frame frees its id";
    EXPECT_EQ(xPool.AddScreen(YRct(), 1, kxRed, kxBlue), 1);
}

TEST(FeedbackFrames, HugeAndNonFiniteProjectionsAreClampedBeforeTruncation)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    // Converting a NaN or an out-of-range float to an integer is undefined in C++, so these values
    // have to be replaced or limited before the cast.
    EXPECT_EQ(FeedbackPixel(fNaN), 0);
    EXPECT_EQ(FeedbackPixel(fInf), 100000000);
    EXPECT_EQ(FeedbackPixel(-fInf), -100000000);
    EXPECT_EQ(FeedbackPixel(-2.7f), -2) << "toward zero";
    CFeedbackFramePool xPool;
    CFakeFrameView xView;
    xPool.AddWorld(Vec3(fInf, fNaN, 0.5f), YPnt(10, 10), 1, kxRed, kxBlue);
    xPool.AddWorld(Vec3(0.0f, 0.0f, fNaN), YPnt(10, 10), 1, kxRed, kxBlue);
    std::vector<SFeedbackRing> axRings;
    CollectFeedbackRings(xPool, xView, 0, axRings);
    ASSERT_EQ(axRings.size(), 1u) << "a NaN depth draws nothing";
    // Left and right are both exactly 100000000, which shows that the half size of 5 is applied to
    // the float first and the clamp comes last; the other order would put the edges 5 pixels
    // either side of the limit.
    EXPECT_EQ(axRings[0].m_xRect, YRct(100000000, 0, 100000000, 0)) << "NaN edges as 0";
}

namespace {

class CFakeTextTextures : public IPopupTextTextures
{
public:
    uint32_t CreateText(const YStr& p_krText, const YStr&, int32_t p_iSize) override
    {
        // Recorded before the empty check, so the size is known even when creation fails. The
        // result 0 stands for "no texture", and real ids start at 1.
        m_iLastSize = p_iSize;
        if (p_krText.IsEmpty()) {
            return 0;
        }
        ++m_iLive;
        return ++m_iNext;
    }
    // Ignores the id and only counts, so m_iLive ends at zero when the number of releases matches
    // the number of textures created.
    void ReleaseText(uint32_t) override { --m_iLive; }

    uint32_t m_iNext = 0;
    int32_t m_iLive = 0;
    int32_t m_iLastSize = 0;
};

}  // namespace

TEST(PopupTexts, FadeTimesRemoveTextsOnTheEngineClock)
{
    CFakeTextTextures xTextures;
    CPopupTextList xList(&xTextures);
    // Sets the list's clock before any text exists. The next call with the same tick then measures
    // zero elapsed time, and later calls measure from 1000.
    xList.Fade(1000);
    ASSERT_TRUE(xList.Add("now", 0.0f, 10, 10, "Arial", 12));
    ASSERT_TRUE(xList.Add("two", 2.0f, 10, 10, "Arial", 12));
    ASSERT_TRUE(xList.Add("nan", std::numeric_limits<float>::quiet_NaN(), 10, 10, "Arial", 12));
    xList.Fade(1000);
    EXPECT_EQ(xList.GetTexts().size(), 3u) << "no time passed";
    xList.Fade(1001);
    ASSERT_EQ(xList.GetTexts().size(), 1u) << "fade time 0 (and NaN) is gone after 1 ms";
    // One millisecond of a two-second fade costs 0.001 / 2 = 0.0005 of the alpha. At tick 2000
    // half the time is used up, which gives 0.5.
    EXPECT_NEAR(xList.GetTexts()[0].m_fAlpha, 0.9995f, 1e-5f);
    xList.Fade(2000);
    EXPECT_NEAR(xList.GetTexts()[0].m_fAlpha, 0.5f, 1e-4f);
    xList.Fade(2999);
    EXPECT_EQ(xList.GetTexts().size(), 1u) << "still there a millisecond before two seconds";
    xList.Fade(3001);
    EXPECT_TRUE(xList.GetTexts().empty());
    EXPECT_EQ(xTextures.m_iLive, 0) << "every texture reference given back";
}

TEST(PopupTexts, FailuresAndTheNearRemoval)
{
    CFakeTextTextures xTextures;
    CPopupTextList xList(&xTextures);
    EXPECT_FALSE(xList.Add("x", 1.0f, 0, 0, "Arial", -1)) << "size -1";
    EXPECT_FALSE(xList.Add("", 1.0f, 0, 0, "Arial", 12)) << "no texture";
    EXPECT_TRUE(xList.Add("big", 1.0f, 0, 0, "Arial", 100000));
    EXPECT_EQ(xTextures.m_iLastSize, CPopupTextList::kiMaxSize);
    xList.Clear();
    ASSERT_TRUE(xList.Add("a", 1.0f, 104, 205, "Arial", 12));
    ASSERT_TRUE(xList.Add("b", 1.0f, 105, 205, "Arial", 12));
    ASSERT_TRUE(xList.Add("c", 1.0f, 96, 195, "Arial", 12));
    ASSERT_TRUE(xList.Add("d", 1.0f, 100, 200, "Arial", 12));
    xList.RemoveNear(100, 200, 10);
    // Distance here is |dx| + |dy| and must be below 10. "a" and "c" give 4 + 5 = 9 and go, "d"
    // gives 0 and goes, "b" gives 5 + 5 = 10 and stays, although its straight-line distance is
    // only about 7. "c" and "d" are adjacent, so removing one shifts the other into its index.
    ASSERT_EQ(xList.GetTexts().size(), 1u) << "distance 9 goes (also when a neighbour moved into its place), 10 stays";
    EXPECT_EQ(xList.GetTexts()[0].m_fX, 105.0f);
    EXPECT_EQ(xTextures.m_iLive, 1);
}
