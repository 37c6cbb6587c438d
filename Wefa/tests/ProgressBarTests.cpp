// The progress bar: clamping and the change events of range and progress,
// refused non-finite values, and the split of filled and empty parts by
// pixel in both orientations, disabled, at range 0 and above the range.
#include "ControlTestSupport.h"
#include "wefa/wefaProgressBar.h"

#include <cmath>
#include <limits>

using namespace Weve;
using namespace wefatest;

namespace {

class CCountedBar : public CProgressBar
{
public:
    using CProgressBar::CProgressBar;
    bool OnChange() override
    {
        ++m_iChanges;
        return true;
    }
    int32_t m_iChanges = 0;
};

constexpr uint32_t kiBarColour = 0xFFFF00FFu;
constexpr uint32_t kiBackColour = 0xFFFFFFFFu;

class ProgressBarTest : public CControlTest
{
protected:
    CCountedBar* Bar(bool p_bVertical, int32_t p_iWidth, int32_t p_iHeight)
    {
        CCountedBar* pxBar = Add<CCountedBar>(p_bVertical);
        pxBar->SetPos(10, 10);
        pxBar->SetSize(p_iWidth, p_iHeight);
        return pxBar;
    }
    // The first offset along the bar (x, or y when vertical) from which
    // the colour differs from the one at its start; the length when none.
    int32_t Split(bool p_bVertical, int32_t p_iLength)
    {
        Redraw();
        const uint32_t iFirst = Pixel(10, 10).GetARGB();
        for (int32_t i = 0; i < p_iLength; ++i) {
            const YColor xAt = p_bVertical ? Pixel(15, 10 + i) : Pixel(10 + i, 15);
            if (xAt.GetARGB() != iFirst) {
                return i;
            }
        }
        return p_iLength;
    }
};

TEST_F(ProgressBarTest, ProgressAndRangeClampAndAnnounce)
{
    CCountedBar* pxBar = Bar(false, 200, 20);
    EXPECT_EQ(pxBar->SetProgress(150.0f), 100.0f);
    EXPECT_EQ(pxBar->SetProgress(-3.0f), 0.0f);
    EXPECT_EQ(pxBar->m_iChanges, 2);
    EXPECT_EQ(pxBar->SetProgress(0.0f), 0.0f);
    EXPECT_EQ(pxBar->m_iChanges, 2);
    pxBar->SetProgress(100.0f);
    // 150 is not the stored 100, so it fires again though 100 is kept.
    EXPECT_EQ(pxBar->SetProgress(150.0f), 100.0f);
    EXPECT_EQ(pxBar->m_iChanges, 4);

    EXPECT_EQ(pxBar->SetRange(-5.0f), 0.0f);
    EXPECT_EQ(pxBar->m_iChanges, 5);
    EXPECT_EQ(pxBar->SetRange(0.0f), 0.0f);
    EXPECT_EQ(pxBar->m_iChanges, 5);
    // A lower range leaves the progress as it is.
    EXPECT_EQ(pxBar->GetProgress(), 100.0f);
    Mgr().Tick();
    for (const SReceived& krEntry : m_axLog) {
        EXPECT_NE(krEntry.m_iSender, pxBar->GetHandle()) << krEntry.m_sId;
    }
}

TEST_F(ProgressBarTest, NonFiniteValuesAreRefusedWithALogLine)
{
    CCountedBar* pxBar = Bar(false, 200, 20);
    pxBar->SetProgress(40.0f);
    const float afHostile[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()};
    for (float fValue : afHostile) {
        m_xLog.Clear();
        EXPECT_EQ(pxBar->SetProgress(fValue), 40.0f);
        EXPECT_EQ(pxBar->SetRange(fValue), 100.0f);
        EXPECT_EQ(m_xLog.Texts("Wefa.Controls").size(), 2u);
    }
    EXPECT_EQ(pxBar->m_iChanges, 1);
}

TEST_F(ProgressBarTest, FilledAndEmptyPartsByPixel)
{
    CCountedBar* pxHorizontal = Bar(false, 200, 20);
    pxHorizontal->SetProgress(25.0f);
    EXPECT_EQ(Split(false, 200), 50);
    EXPECT_EQ(Pixel(10, 15).GetARGB(), kiBarColour);
    EXPECT_EQ(Pixel(59, 15).GetARGB(), kiBarColour);
    EXPECT_EQ(Pixel(60, 15).GetARGB(), kiBackColour);
    EXPECT_EQ(Pixel(209, 29).GetARGB(), kiBackColour);
    delete pxHorizontal;

    // Vertical: the empty part is the lower strip.
    CCountedBar* pxVertical = Bar(true, 20, 100);
    pxVertical->SetProgress(25.0f);
    EXPECT_EQ(Split(true, 100), 75);
    EXPECT_EQ(Pixel(15, 10).GetARGB(), kiBarColour);
    EXPECT_EQ(Pixel(15, 84).GetARGB(), kiBarColour);
    EXPECT_EQ(Pixel(15, 85).GetARGB(), kiBackColour);
    EXPECT_EQ(Pixel(15, 109).GetARGB(), kiBackColour);
}

TEST_F(ProgressBarTest, DisabledRangeZeroAndAboveTheRange)
{
    CCountedBar* pxBar = Bar(false, 200, 20);
    pxBar->SetProgress(50.0f);
    pxBar->SetDisabled(true);
    Redraw();
    // The device keeps 4 bits a channel: 0x80 comes back as 0x88.
    EXPECT_EQ(Pixel(10, 15).GetARGB(), 0xFF888888u);
    EXPECT_EQ(Pixel(120, 15).GetARGB(), kiBackColour);
    pxBar->SetDisabled(false);

    pxBar->SetRange(0.0f);
    EXPECT_EQ(Split(false, 200), 200);
    EXPECT_EQ(Pixel(10, 15).GetARGB(), kiBackColour);
    // Progress 50 over range 20: full, never beyond the bar.
    pxBar->SetRange(20.0f);
    EXPECT_EQ(Split(false, 200), 200);
    EXPECT_EQ(Pixel(209, 15).GetARGB(), kiBarColour);
    EXPECT_NE(Pixel(210, 15).GetARGB(), kiBarColour);
}

TEST_F(ProgressBarTest, VerticalAttributeAndOwnColours)
{
    CCountedBar* pxBar = Bar(false, 200, 20);
    YStr sValue;
    ASSERT_TRUE(pxBar->GetAttrib("vertical", sValue));
    EXPECT_EQ(sValue, YStr("0"));
    EXPECT_TRUE(pxBar->SetAttrib("vertical", "7"));
    EXPECT_TRUE(pxBar->GetVertical());
    EXPECT_TRUE(pxBar->GetAttrib("vertical", sValue));
    EXPECT_EQ(sValue, YStr("1"));

    const YColor xWindowBack = pxBar->GetBackgroundColor();
    pxBar->SetBarBackgroundColor(YColor(0xFF00FF00u));
    pxBar->SetBarColor(YColor(0xFF0000FFu));
    pxBar->SetVertical(false);
    pxBar->SetProgress(50.0f);
    Redraw();
    EXPECT_EQ(pxBar->GetBackgroundColor().GetARGB(), xWindowBack.GetARGB());
    EXPECT_EQ(Pixel(10, 15).GetARGB(), 0xFF0000FFu);
    EXPECT_EQ(Pixel(209, 15).GetARGB(), 0xFF00FF00u);
}

TEST_F(ProgressBarTest, HugeBarsStayInside)
{
    CCountedBar* pxBar = Bar(false, 200, 20);
    pxBar->SetSize(2147483647, 2147483647);
    pxBar->SetRange(3.0e38f);
    pxBar->SetProgress(3.0e38f);
    Redraw();
    EXPECT_EQ(Pixel(10, 15).GetARGB(), kiBarColour);
}

}  // namespace
