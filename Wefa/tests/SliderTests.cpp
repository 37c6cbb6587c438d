// The slider: thumb placement, clamping, clicks that step by one, drags
// with and without SL_OnlyReleaseChange through the window manager, the
// attributes, and ranges and sizes at the int32 limit.
#include "ControlTestSupport.h"
#include "wefa/wefaSlider.h"

#include <algorithm>

using namespace Weve;
using namespace wefatest;

namespace {

class SliderTest : public CControlTest
{
protected:
    // At (10, 10), 110 long; the default skin's thumb is 10 along the track.
    CSlider* Slider(int32_t p_iStyle, int32_t p_iRange)
    {
        CSlider* pxSlider = Add<CSlider>(YPnt(10, 10), p_iStyle, p_iRange);
        pxSlider->UpdateVisualization();
        if ((p_iStyle & SL_Vertical) != 0) {
            pxSlider->SetSize(40, 110);
        } else {
            pxSlider->SetSize(110, 40);
        }
        return pxSlider;
    }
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
    pxSlider->SetSliderPos(5);
    EXPECT_EQ(pxSlider->GetThumbRect().left, 50);
    EXPECT_EQ(pxSlider->GetThumbRect().right, 60);
    EXPECT_EQ(pxSlider->SetSliderPos(-3), 0);
    EXPECT_EQ(pxSlider->SetSliderPos(11), 10);
    EXPECT_EQ(pxSlider->GetThumbRect().left, 100);
    pxSlider->SetSliderRange(4);
    EXPECT_EQ(pxSlider->GetSliderPos(), 4);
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
    EXPECT_EQ(Changes(), 1);
    // Grab the thumb 5 pixels in, move twice, release.
    Feed({{kiInMove, 65, 15}, {kiInLDown, 65, 15}, {kiInMove, 85, 15}, {kiInMove, 95, 15}});
    EXPECT_TRUE(pxSlider->IsDragging());
    EXPECT_EQ(pxSlider->GetSliderPos(), 8);
    EXPECT_EQ(pxSlider->GetThumbRect().left, 80);
    EXPECT_EQ(Changes(), 2);
    Feed({{kiInLUp, 95, 15}});
    EXPECT_EQ(Changes(), 1);
    EXPECT_FALSE(pxSlider->IsDragging());

    pxSlider->SetStyle(SL_Horizontal | SL_OnlyReleaseChange);
    Feed({{kiInMove, 95, 15}, {kiInLDown, 95, 15}, {kiInMove, 45, 15}, {kiInMove, 25, 15}});
    EXPECT_EQ(pxSlider->GetSliderPos(), 1);
    EXPECT_EQ(Changes(), 0);
    Feed({{kiInLUp, 25, 15}});
    EXPECT_EQ(Changes(), 1);
    // A click on the track after the thumb: one step, silently.
    Feed({{kiInMove, 110, 15}, {kiInLDown, 110, 15}, {kiInLUp, 110, 15}});
    EXPECT_EQ(pxSlider->GetSliderPos(), 2);
    EXPECT_EQ(Changes(), 0);
    pxSlider->SetStyle(SL_Horizontal);
    Feed({{kiInMove, 12, 15}, {kiInLDown, 12, 15}, {kiInLUp, 12, 15}});
    EXPECT_EQ(pxSlider->GetSliderPos(), 1);
    EXPECT_EQ(Changes(), 1);
    pxSlider->SetDisabled(true);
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
    EXPECT_EQ(pxSlider->GetStyle(), SL_Horizontal | SL_OnlyReleaseChange | SL_Vertical);
    EXPECT_TRUE(pxSlider->GetAttrib("vertical", sValue));
    EXPECT_EQ(sValue, YStr("1"));
    EXPECT_TRUE(pxSlider->SetAttrib("vertical", "0"));
    EXPECT_FALSE(pxSlider->IsVertical());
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
    EXPECT_EQ(pxSlider->GetThumbRect().left, 2147483637);
    EXPECT_EQ(pxSlider->GetThumbRect().right, 2147483647);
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

}  // namespace
