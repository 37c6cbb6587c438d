// Speech bubbles without a device: the request states and slots, the text
// layout, and how shown bubbles move and push each other apart.
#include "clnGui/clnSpeechBubbles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace cln;

namespace {

// The defaults describe an object on screen at (300, 200), so a test only sets what differs.
struct SBubbleObject
{
    bool m_bOnScreen = true;
    float m_fX = 300.0f;
    float m_fY = 200.0f;
};

// Stands in for the game world and the drawing side. An object exists as long as it has a map
// entry, so tests add and erase entries to make objects appear and vanish, and the two lists
// record what the queue asked for and in which order.
class CFakeBubbleView : public ISpeechBubbleView
{
public:
    bool ObjectExists(int32_t p_iObject) override { return m_xObjects.count(p_iObject) != 0; }
    // Existence is tested first because indexing the map would insert the missing object and bring
    // it to life.
    bool IsOnScreen(int32_t p_iObject) override { return ObjectExists(p_iObject) && m_xObjects[p_iObject].m_bOnScreen; }
    bool GetAnchor(int32_t p_iObject, float& po_rfX, float& po_rfY) override
    {
        // Indexing inserts a default object for an unknown key, so this must only be asked about
        // objects that exist. A coordinate that is not finite gives false, which stands for a
        // point that cannot be projected.
        po_rfX = m_xObjects[p_iObject].m_fX;
        po_rfY = m_xObjects[p_iObject].m_fY;
        return std::isfinite(po_rfX) && std::isfinite(po_rfY);
    }
    bool Compose(SSpeechBubble& p_rxRequest) override
    {
        m_asComposed.push_back(p_rxRequest.m_sText.c_str());
        return true;
    }
    void TakePicture(int32_t p_iSlot) override { m_aiPictures.push_back(p_iSlot); }

    std::map<int32_t, SBubbleObject> m_xObjects;
    std::vector<std::string> m_asComposed;
    std::vector<int32_t> m_aiPictures;
};

// Lists the states in queue order. As the tests show, a request goes from 0 while waiting to 1
// once composed, 2 when it has a slot and its picture is taken, and 3 in the following update.
std::vector<int32_t> BubbleStates(const CSpeechBubbleQueue& p_krQueue)
{
    std::vector<int32_t> aiStates;
    for (const SSpeechBubble& krRequest : p_krQueue.GetRequests()) {
        aiStates.push_back(krRequest.m_iState);
    }
    return aiStates;
}

// Every character 10 pixels wide, line feeds included.
std::vector<std::string> BubbleLines(const std::string& p_krText, int32_t p_iMaxWidth, int32_t p_iMaxLines = 8)
{
    // The layout returns the start of each line followed by the end of the text, so n lines need n
    // + 1 entries. An empty text gives two equal entries and thus one empty line.
    const std::vector<int32_t> aiStarts =
        LayoutBubbleText(YStr(p_krText.c_str()), p_iMaxWidth, p_iMaxLines,
                         [](int32_t p_iBegin, int32_t p_iEnd) { return (p_iEnd - p_iBegin) * 10; });
    std::vector<std::string> asLines;
    for (size_t i = 0; i + 1 < aiStarts.size(); ++i) {
        asLines.push_back(
            p_krText.substr(static_cast<size_t>(aiStarts[i]), static_cast<size_t>(aiStarts[i + 1] - aiStarts[i])));
    }
    return asLines;
}

}  // namespace

TEST(SpeechBubbles, AnOffScreenRequestStaysQueuedWhileTheNextIsComposed)
{
    CFakeBubbleView xView;
    xView.m_xObjects[1].m_bOnScreen = false;
    // Naming the key is enough to create a default object, which is on screen.
    xView.m_xObjects[2];
    CSpeechBubbleQueue xQueue;
    xQueue.AddBubble(1, "away", false, 10.0);
    xQueue.AddBubble(2, "here", false, 10.0);
    xQueue.Update(0.0, xView);
    EXPECT_EQ(BubbleStates(xQueue), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(xView.m_asComposed, std::vector<std::string>{"here"});
    xQueue.Update(0.1, xView);
    EXPECT_EQ(BubbleStates(xQueue), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(xView.m_aiPictures, std::vector<int32_t>{0});
    xQueue.Update(0.2, xView);
    EXPECT_EQ(BubbleStates(xQueue), (std::vector<int32_t>{0, 3}));
    EXPECT_TRUE(xQueue.IsComposerFree());
}

TEST(SpeechBubbles, FiveAreShownTheSixthWaitsComposedAndNothingMoreIsComposed)
{
    CFakeBubbleView xView;
    CSpeechBubbleQueue xQueue;
    // Seven requests meet five slots and one composer. The sixth is composed but has no slot to
    // move to, so it keeps the composer, and the seventh cannot start.
    for (int32_t iObject = 0; iObject < 7; ++iObject) {
        xView.m_xObjects[iObject];
        xQueue.AddBubble(iObject, YStr(std::to_string(iObject).c_str()), false, 100.0);
    }
    for (int32_t iFrame = 0; iFrame < 20; ++iFrame) {
        xQueue.Update(iFrame * 0.1, xView);
    }
    EXPECT_EQ(BubbleStates(xQueue), (std::vector<int32_t>{3, 3, 3, 3, 3, 1, 0}));
    EXPECT_EQ(xView.m_asComposed.size(), 6u);
    EXPECT_EQ(xView.m_aiPictures, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(xQueue.IsComposerFree());

    // The third leaves: its slot goes to the waiting one, the last is composed.
    xView.m_xObjects.erase(2);
    // One update does the whole handover: the request of the erased object leaves, the composed
    // one takes slot 2 and releases the composer, and the last is composed. The list has shrunk by
    // one, so index 4 is now the former sixth request.
    xQueue.Update(2.0, xView);
    EXPECT_EQ(BubbleStates(xQueue), (std::vector<int32_t>{3, 3, 3, 3, 2, 1}));
    EXPECT_EQ(xQueue.GetRequests()[4].m_iSlot, 2);
    EXPECT_EQ(xView.m_asComposed.back(), "6");
}

TEST(SpeechBubbles, ReplaceFreesTheSlotAtOnceAndComposesTheNewText)
{
    CFakeBubbleView xView;
    xView.m_xObjects[4];
    CSpeechBubbleQueue xQueue;
    xQueue.AddBubble(4, "first", true, 10.0);
    // Three updates carry the request through states 1, 2 and 3. Time need not advance, as each
    // step takes one call.
    for (int32_t iFrame = 0; iFrame < 3; ++iFrame) {
        xQueue.Update(0.0, xView);
    }
    xQueue.MoveSlots(xView);
    ASSERT_FALSE(xQueue.GetSlot(0).m_bFree);

    xQueue.AddBubble(4, "second", true, 10.0);
    EXPECT_TRUE(xQueue.GetSlot(0).m_bFree);
    EXPECT_FALSE(xQueue.GetSlot(0).m_bVisible);
    // The position goes back to -1 with the slot, so the next bubble in it does not start from
    // where the old one stood.
    EXPECT_EQ(xQueue.GetSlot(0).m_fX, -1.0f);
    ASSERT_EQ(xQueue.GetRequests().size(), 1u);
    EXPECT_EQ(xQueue.GetRequests()[0].m_iSlot, -1);
    xQueue.Update(0.0, xView);
    EXPECT_EQ(xView.m_asComposed.back(), "second");

    // Replacing a composed request frees the composer for the new text.
    xQueue.AddBubble(4, "third", true, 10.0);
    EXPECT_TRUE(xQueue.IsComposerFree());
    // Without replace a second request of the object queues behind.
    xQueue.AddBubble(4, "fourth", false, 10.0);
    EXPECT_EQ(xQueue.GetRequests().size(), 2u);
}

// Two causes meet in one update: the first request has reached its expiry while holding a slot,
// and the second has 49 seconds left but lost its object while holding the composer. If either
// resource stayed taken, later requests would be blocked.
TEST(SpeechBubbles, ExpiredAndOrphanedRequestsLeaveWithTheirSlotAndComposer)
{
    CFakeBubbleView xView;
    xView.m_xObjects[1];
    xView.m_xObjects[2];
    CSpeechBubbleQueue xQueue;
    xQueue.AddBubble(1, "short", false, 1.0);
    xQueue.AddBubble(2, "gone", false, 50.0);
    xQueue.Update(0.0, xView);
    xQueue.Update(0.5, xView);  // 1 takes slot 0, 2 is composed
    ASSERT_EQ(BubbleStates(xQueue), (std::vector<int32_t>{2, 1}));
    xView.m_xObjects.erase(2);
    xQueue.Update(1.0, xView);  // expiry 1.0 is not later than now
    EXPECT_TRUE(xQueue.GetRequests().empty());
    EXPECT_TRUE(xQueue.GetSlot(0).m_bFree);
    EXPECT_TRUE(xQueue.IsComposerFree());
}

TEST(SpeechBubbles, TextLayout)
{
    struct SCase
    {
        const char* m_pkText;
        int32_t m_iMaxWidth;
        std::vector<std::string> m_asLines;
    };
    // clang-format off
    const SCase axCases[] = {
        {"", 196, {""}},
        {"short text", 196, {"short text"}},
        {"one two three", 100, {"one two ", "three"}},
        {"line\nfeed here", 196, {"line\n", "feed here"}},
        {"a\n\nb", 196, {"a\n", "\n", "b"}},
        {"abcdefghijklmnopqrstuvwxyz0123", 196, {"abcdefghijklmnopqrs", "tuvwxyz0123"}},
        {"to abcdefghijklmnopqrstuvwxyz", 196, {"to ", "abcdefghijklmnopqrs", "tuvwxyz"}},
        // Not even one character fits: one line with everything.
        {"wide", 5, {"wide"}},
    };
    // clang-format on
    for (const SCase& krCase : axCases) {
        EXPECT_EQ(BubbleLines(krCase.m_pkText, krCase.m_iMaxWidth), krCase.m_asLines) << krCase.m_pkText;
    }
    // The lines stop at the picture's height; the last holds the rest.
    EXPECT_EQ(BubbleLines("aa bb cc dd", 40, 2), (std::vector<std::string>{"aa ", "bb cc dd"}));
}

TEST(SpeechBubbles, ALongTextIsMeasuredOnlyForTheLinesThatFit)
{
    const std::string sText(200000, 'x');
    int64_t iMeasured = 0;
    const std::vector<int32_t> aiStarts =
        LayoutBubbleText(YStr(sText.c_str()), 196, 8, [&iMeasured](int32_t p_iBegin, int32_t p_iEnd) {
            iMeasured += p_iEnd - p_iBegin;
            return (p_iEnd - p_iBegin) * 10;
        });
    EXPECT_EQ(aiStarts.size(), 9u);
    EXPECT_EQ(aiStarts.back(), 200000);
    // The bound is ten times the text length. Measuring the whole rest once for each of the eight
    // lines would cost about 1.6 million and pass, while measuring every prefix of the text would
    // cost about 20 billion.
    EXPECT_LT(iMeasured, 2000000);
}

// A width of 50 has room for five bytes, which would cut the third character in half. The break
// moves back to byte 4, so both lines hold two whole characters.
TEST(SpeechBubbles, MultiByteCharactersAreNotSplit)
{
    // Two-byte characters, 10 pixels per byte: a character is 20.
    const std::string sText = "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4";
    const std::vector<int32_t> aiStarts = LayoutBubbleText(
        YStr(sText.c_str()), 50, 8, [](int32_t p_iBegin, int32_t p_iEnd) { return (p_iEnd - p_iBegin) * 10; });
    EXPECT_EQ(aiStarts, (std::vector<int32_t>{0, 4, 8}));
}

TEST(SpeechBubbles, ABubbleJumpsToItsTargetThenGlidesAtMostFivePixels)
{
    CFakeBubbleView xView;
    xView.m_xObjects[1] = {true, 300.0f, 200.0f};
    CSpeechBubbleQueue xQueue;
    xQueue.AddBubble(1, "hi", false, 10.0);
    xQueue.Update(0.0, xView);
    xQueue.Update(0.0, xView);
    EXPECT_TRUE(xQueue.MoveSlots(xView));
    // The target lies 40 left of and 30 above the anchor, and a bubble without a position takes it
    // at once.
    EXPECT_EQ(xQueue.GetSlot(0).m_fX, 260.0f);
    EXPECT_EQ(xQueue.GetSlot(0).m_fY, 170.0f);

    xView.m_xObjects[1] = {true, 330.0f, 240.0f};
    xQueue.MoveSlots(xView);
    // The new target is (290, 210), a distance of 50 along (30, 40). Scaled to five pixels the
    // step is (3, 4), so the limit holds for the length of the move and not for each axis.
    EXPECT_FLOAT_EQ(xQueue.GetSlot(0).m_fX, 263.0f);
    EXPECT_FLOAT_EQ(xQueue.GetSlot(0).m_fY, 174.0f);

    // Off screen: kept but not drawn; back again it jumps.
    xView.m_xObjects[1].m_bOnScreen = false;
    EXPECT_FALSE(xQueue.MoveSlots(xView));
    EXPECT_FALSE(xQueue.GetSlot(0).m_bFree);
    xView.m_xObjects[1] = {true, 500.0f, 400.0f};
    EXPECT_TRUE(xQueue.MoveSlots(xView));
    EXPECT_EQ(xQueue.GetSlot(0).m_fX, 460.0f);
    EXPECT_EQ(xQueue.GetSlot(0).m_fY, 370.0f);

    // A point that does not project skips the bubble for the frame.
    xView.m_xObjects[1].m_fX = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(xQueue.MoveSlots(xView));
    EXPECT_FALSE(xQueue.GetSlot(0).m_bVisible);
}

TEST(SpeechBubbles, BubblesOnOnePointMoveApartByTheirOverlap)
{
    CFakeBubbleView xView;
    xView.m_xObjects[1] = {true, 300.0f, 200.0f};
    // Body overlap of 8 x 4 pixels: 196 - 188 wide, 63 - 59 high.
    xView.m_xObjects[2] = {true, 488.0f, 259.0f};
    CSpeechBubbleQueue xQueue;
    xQueue.AddBubble(1, "a", false, 10.0);
    xQueue.AddBubble(2, "b", false, 10.0);
    // Only one request is composed at a time, so the second runs one update behind the first and
    // needs four to reach the last state.
    for (int32_t iFrame = 0; iFrame < 4; ++iFrame) {
        xQueue.Update(0.0, xView);
    }
    // Both jump to their targets, (260, 170) and (448, 229); the later
    // bubble lies right and below: it goes +w/4, +h/2, the other back.
    xQueue.MoveSlots(xView);
    EXPECT_FLOAT_EQ(xQueue.GetSlot(1).m_fX, 450.0f);
    EXPECT_FLOAT_EQ(xQueue.GetSlot(1).m_fY, 231.0f);
    EXPECT_FLOAT_EQ(xQueue.GetSlot(0).m_fX, 258.0f);
    EXPECT_FLOAT_EQ(xQueue.GetSlot(0).m_fY, 168.0f);

    // On the same point the push is cut to five pixels a frame.
    xView.m_xObjects[2] = xView.m_xObjects[1];
    // A fresh queue has no earlier positions, so both bubbles jump to the same point. The push of
    // 196 / 4 = 49 and 63 / 2 = 31.5 is far over the limit and is scaled down to a length of five,
    // with the later bubble still going right and down.
    CSpeechBubbleQueue xSame;
    xSame.AddBubble(1, "a", false, 10.0);
    xSame.AddBubble(2, "b", false, 10.0);
    for (int32_t iFrame = 0; iFrame < 4; ++iFrame) {
        xSame.Update(0.0, xView);
    }
    xSame.MoveSlots(xView);
    const SSpeechBubbleSlot& krA = xSame.GetSlot(0);
    const SSpeechBubbleSlot& krB = xSame.GetSlot(1);
    EXPECT_NEAR(std::hypot(krB.m_fMoveX, krB.m_fMoveY), 5.0f, 1e-4f);
    EXPECT_GT(krB.m_fX, krA.m_fX);
    EXPECT_GT(krB.m_fY, krA.m_fY);
}
