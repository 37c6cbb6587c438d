// The slider: thumb placement, clamping, clicks that step by one, drags
// with and without SL_OnlyReleaseChange through the window manager, the
// attributes, ranges and sizes at the int32 limit, and the painting of
// track and thumb by pixel.
#include "ControlTestSupport.h"
#include "wefa/wefaSlider.h"

#include <algorithm>

using namespace Weve;
using namespace wefatest;

namespace {

// Tests build a slider with Slider(), drive it by calls or mouse input, and read what reached the
// parent through Changes(). A length of 110 less the thumb's 10 leaves 100 pixels of travel, so in
// a range of 10 one position is 10 pixels.
class SliderTest : public CControlTest
{
protected:
    // At (10, 10), 110 long; the default skin's thumb is 10 along the track.
    CSlider* Slider(int32_t p_iStyle, int32_t p_iRange)
    {
        // The skin is applied before the size, because the control corrects its thickness by the
        // skin's thumb: the 40 passed below comes back as 17.
        CSlider* pxSlider = Add<CSlider>(YPnt(10, 10), p_iStyle, p_iRange);
        pxSlider->UpdateVisualization();
        if ((p_iStyle & SL_Vertical) != 0) {
            pxSlider->SetSize(40, 110);
        } else {
            pxSlider->SetSize(110, 40);
        }
        return pxSlider;
    }
    // Counts the change announcements the parent has received since the last call. The tick comes
    // first so that queued messages are delivered before the log is read; emptying the log
    // afterwards keeps one announcement from being counted twice.
    int32_t Changes()
    {
        Mgr().Tick();
        const std::vector<std::string> asIds = Ids("parent");
        const auto iCount = static_cast<int32_t>(std::count(asIds.begin(), asIds.end(), "sSlChn"));
        m_axLog.clear();
        return iCount;
    }
};

TEST_F(SliderTest, ThumbFollowsThePositionAndTheSkin)
{
    CSlider* pxSlider = Slider(SL_Horizontal, 10);
    // The thickness shrinks to the thumb's 17.
    EXPECT_EQ(pxSlider->GetHeight(), 17);
    // 5 of 10 positions over 100 pixels of travel puts the thumb at 50.
    pxSlider->SetSliderPos(5);
    EXPECT_EQ(pxSlider->GetThumbRect().left, 50);
    EXPECT_EQ(pxSlider->GetThumbRect().right, 60);
    // The return value is the position after clamping, not the one asked for.
    EXPECT_EQ(pxSlider->SetSliderPos(-3), 0);
    EXPECT_EQ(pxSlider->SetSliderPos(11), 10);
    EXPECT_EQ(pxSlider->GetThumbRect().left, 100);
    // A smaller range pulls the position along, here from 10 to 4.
    pxSlider->SetSliderRange(4);
    EXPECT_EQ(pxSlider->GetSliderPos(), 4);
    // A negative range becomes 0, which leaves 0 as the only position. The thumb must still get a
    // place, although dividing by the range is impossible here.
    pxSlider->SetSliderRange(-2);
    EXPECT_EQ(pxSlider->GetSliderRange(), 0);
    EXPECT_EQ(pxSlider->SetSliderPos(3), 0);
    EXPECT_EQ(pxSlider->GetThumbRect().left, 0);

    CSlider* pxVertical = Slider(SL_Vertical, 10);
    EXPECT_EQ(pxVertical->GetWidth(), 17);
    pxVertical->SetSliderPos(5);
    EXPECT_EQ(pxVertical->GetThumbRect().top, 50);
    EXPECT_EQ(pxVertical->GetThumbRect().bottom, 60);
}

TEST_F(SliderTest, DragAndClicksAnnounceByStyle)
{
    CSlider* pxSlider = Slider(SL_Horizontal, 10);
    pxSlider->SetSliderPos(5);
    // Setting the position in code announces too. Reading the count here also empties the log, so
    // the counts below cover the drag alone.
    EXPECT_EQ(Changes(), 1);
    // Grab the thumb 5 pixels in, move twice, release.
    Feed({{kiInMove, 65, 15}, {kiInLDown, 65, 15}, {kiInMove, 85, 15}, {kiInMove, 95, 15}});
    EXPECT_TRUE(pxSlider->IsDragging());
    // The grip of 5 pixels is kept during the drag: the pointer at 95 is 85 in the slider, less 5
    // gives a thumb at 80 and position 8. The move to 85 gave position 7 before that, hence two
    // announcements.
    EXPECT_EQ(pxSlider->GetSliderPos(), 8);
    EXPECT_EQ(pxSlider->GetThumbRect().left, 80);
    EXPECT_EQ(Changes(), 2);
    // The release announces once more, although the position no longer changes.
    Feed({{kiInLUp, 95, 15}});
    EXPECT_EQ(Changes(), 1);
    EXPECT_FALSE(pxSlider->IsDragging());

    pxSlider->SetStyle(SL_Horizontal | SL_OnlyReleaseChange);
    // The thumb at 80 is gripped 5 pixels in again. The last move to 25 is 15 in the slider, less
    // 5 gives 10, which is position 1; the parent hears of it only on release.
    Feed({{kiInMove, 95, 15}, {kiInLDown, 95, 15}, {kiInMove, 45, 15}, {kiInMove, 25, 15}});
    EXPECT_EQ(pxSlider->GetSliderPos(), 1);
    EXPECT_EQ(Changes(), 0);
    Feed({{kiInLUp, 25, 15}});
    EXPECT_EQ(Changes(), 1);
    // A click on the track after the thumb: one step, silently.
    Feed({{kiInMove, 110, 15}, {kiInLDown, 110, 15}, {kiInLUp, 110, 15}});
    EXPECT_EQ(pxSlider->GetSliderPos(), 2);
    EXPECT_EQ(Changes(), 0);
    // Without the release style the same kind of click announces. The pointer at 12 is 2 in the
    // slider, before the thumb at 20, so the step goes down.
    pxSlider->SetStyle(SL_Horizontal);
    Feed({{kiInMove, 12, 15}, {kiInLDown, 12, 15}, {kiInLUp, 12, 15}});
    EXPECT_EQ(pxSlider->GetSliderPos(), 1);
    EXPECT_EQ(Changes(), 1);
    pxSlider->SetDisabled(true);
    // The thumb now starts at 10, so an enabled slider would step down to 0 on this click.
    Feed({{kiInMove, 12, 15}, {kiInLDown, 12, 15}, {kiInLUp, 12, 15}});
    EXPECT_EQ(pxSlider->GetSliderPos(), 1);
}

TEST_F(SliderTest, AttributesSwitchOrientationAndRange)
{
    CSlider* pxSlider = Slider(SL_Horizontal | SL_OnlyReleaseChange, 10);
    YStr sValue;
    EXPECT_TRUE(pxSlider->GetAttrib("vertical", sValue));
    EXPECT_EQ(sValue, YStr("0"));
    EXPECT_TRUE(pxSlider->SetAttrib("vertical", "1"));
    EXPECT_TRUE(pxSlider->IsVertical());
    // The attribute adds or removes the vertical bit alone; the other style bits must survive the
    // switch.
    EXPECT_EQ(pxSlider->GetStyle(), SL_Horizontal | SL_OnlyReleaseChange | SL_Vertical);
    EXPECT_TRUE(pxSlider->GetAttrib("vertical", sValue));
    EXPECT_EQ(sValue, YStr("1"));
    EXPECT_TRUE(pxSlider->SetAttrib("vertical", "0"));
    EXPECT_FALSE(pxSlider->IsVertical());
    // A number too large for int32 is held at the largest int32 instead of wrapping round.
    EXPECT_TRUE(pxSlider->SetAttrib("range", "99999999999"));
    EXPECT_TRUE(pxSlider->GetAttrib("range", sValue));
    EXPECT_EQ(sValue, YStr("2147483647"));
}

TEST_F(SliderTest, LimitsOfRangeAndSizeStayInRange)
{
    CSlider* pxSlider = Slider(SL_Horizontal, 2147483647);
    EXPECT_EQ(pxSlider->SetSliderPos(2147483647), 2147483647);
    EXPECT_EQ(pxSlider->GetThumbRect().left, 100);
    pxSlider->SetSize(2147483647, 17);
    // The travel is the length less the thumb, 2147483647 - 10, so the thumb's right edge lands
    // exactly on the int32 limit without overflowing.
    EXPECT_EQ(pxSlider->GetThumbRect().left, 2147483637);
    EXPECT_EQ(pxSlider->GetThumbRect().right, 2147483647);
    // The product of position and travel is about 2.3e18 and needs 64 bits. The exact quotient
    // lies just below 1073741819 and is cut, not rounded, to 1073741818.
    pxSlider->SetSliderPos(1073741824);
    EXPECT_EQ(pxSlider->GetThumbRect().left, 1073741818);
    pxSlider->SetSize(110, 17);
    pxSlider->SetSliderPos(2147483647);
    // A drag far beyond either end holds position and thumb.
    Feed({{kiInMove, 115, 15}, {kiInLDown, 115, 15}, {kiInMove, 30000, 15}});
    EXPECT_EQ(pxSlider->GetSliderPos(), 2147483647);
    EXPECT_EQ(pxSlider->GetThumbRect().left, 100);
    Feed({{kiInMove, -30000, 15}, {kiInLUp, -30000, 15}});
    EXPECT_EQ(pxSlider->GetSliderPos(), 0);
    EXPECT_EQ(pxSlider->GetThumbRect().left, 0);
}

TEST_F(SliderTest, TrackAndThumbByPixel)
{
    // The colours differ from one another and have full alpha, so a pixel tells which skin colour
    // was painted, and the 0 of kiThumbInside can't be mistaken for one of them.
    constexpr uint32_t kiBack = 0xFF224466u, kiPressed = 0xFF88CC00u, kiLight = 0xFFEEEEEEu;
    constexpr uint32_t kiMedium = 0xFFAAAAAAu, kiShadow = 0xFF666666u, kiDark = 0xFF222222u;
    SetSkinColours({{COL_Background, kiBack},
                    {COL_BackgroundScrollBar, kiPressed},
                    {COL_FrameLight, kiLight},
                    {COL_FrameMedium, kiMedium},
                    {COL_FrameShadow, kiShadow},
                    {COL_FrameDark, kiDark}});
    // Along the track and across it, in slider coordinates: 110 x 17 with
    // a sunken strip 4 thick at 6 across, the thumb 10 x 17 at 50 along.
    // The skin shows a disabled thumb as pressed.
    constexpr uint32_t kiThumbInside = 0;
    // The points at 49 and 60 along still show the track, which pins the thumb to 50 up to 59. For
    // the strip, 6 to 9 across run from shadow through dark and medium to light.
    const struct
    {
        int32_t m_iAlong;
        int32_t m_iAcross;
        uint32_t m_iColour;
    } axPoints[] = {
        {30, 2, kiBack},    {30, 5, kiBack},  {30, 6, kiShadow}, {30, 7, kiDark},        {30, 8, kiMedium},
        {30, 9, kiLight},   {30, 10, kiBack}, {0, 7, kiShadow},  {109, 7, kiLight},      {49, 7, kiDark},
        {60, 7, kiDark},    {50, 0, kiLight}, {50, 8, kiLight},  {55, 1, kiMedium},      {58, 8, kiShadow},
        {55, 15, kiShadow}, {59, 8, kiDark},  {59, 16, kiDark},  {55, 8, kiThumbInside}, {52, 2, kiThumbInside},
    };
    const struct
    {
        int32_t m_iStyle;
        bool m_bDisabled;
        bool m_bParentDisabled;
    } axCases[] = {{SL_Horizontal, false, false},
                   {SL_Vertical, false, false},
                   {SL_Horizontal, true, false},
                   {SL_Vertical, false, true}};
    for (const auto& krCase : axCases) {
        CSlider* pxSlider = Slider(krCase.m_iStyle, 10);
        pxSlider->SetSliderPos(5);
        pxSlider->SetDisabled(krCase.m_bDisabled);
        // Disabling the parent alone must give the same look as disabling the slider itself.
        m_pxParent->SetDisabled(krCase.m_bParentDisabled);
        Redraw();
        const bool bVertical = krCase.m_iStyle == SL_Vertical;
        const uint32_t iInside = krCase.m_bDisabled || krCase.m_bParentDisabled ? kiPressed : kiBack;
        for (const auto& krPoint : axPoints) {
            // One table serves both orientations: a vertical slider is the horizontal one with the
            // axes swapped, light and shadow edges included.
            const int32_t iX = bVertical ? krPoint.m_iAcross : krPoint.m_iAlong;
            const int32_t iY = bVertical ? krPoint.m_iAlong : krPoint.m_iAcross;
            const uint32_t iWant = krPoint.m_iColour == kiThumbInside ? iInside : krPoint.m_iColour;
            EXPECT_EQ(Pixel(10 + iX, 10 + iY).GetARGB(), iWant)
                << "style " << krCase.m_iStyle << " disabled " << krCase.m_bDisabled << krCase.m_bParentDisabled
                << " at " << iX << "," << iY;
        }
        // The parent is shared by the cases, so its state is put back; deleting the slider frees
        // the spot where the next case puts its own.
        m_pxParent->SetDisabled(false);
        delete pxSlider;
    }
}

}  // namespace
