// The main window's mouse capture, clip and cursor wrap, Alt+Enter and the
// mouse speed, over a recording stand-in of the platform calls.
#include "clnApp/clnMouseInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// These are the bits for the left and right button in the key state that Windows sends with mouse
// messages.
constexpr uint32_t kiMouseLeft = 0x01;
constexpr uint32_t kiMouseRight = 0x02;

// Records the calls that change something; the two queries leave no entry. A clip entry names just
// the left and right edge, which is enough to tell the window from the screen.
class CMouseSysRecorder : public cln::IMouseInputSys
{
public:
    std::vector<std::string> m_vsCalls;
    cln::CMouseRect m_xWindow{100, 100, 500, 400};
    // Starts as the whole screen and is replaced by SetClip, so restoring the earlier clip shows
    // up as "clip 0,1920".
    cln::CMouseRect m_xClip{0, 0, 1920, 1080};

    cln::CMouseRect GetWindowRect() override { return m_xWindow; }
    void CaptureMouse() override { m_vsCalls.push_back("capture"); }
    void ReleaseMouse() override { m_vsCalls.push_back("release"); }
    cln::CMouseRect GetClip() override { return m_xClip; }
    void SetClip(const cln::CMouseRect& p_krRect) override
    {
        m_xClip = p_krRect;
        m_vsCalls.push_back("clip " + std::to_string(p_krRect.m_iLeft) + "," + std::to_string(p_krRect.m_iRight));
    }
    void SetCursorPos(int32_t p_iX, int32_t p_iY) override
    {
        m_vsCalls.push_back("cursor " + std::to_string(p_iX) + "," + std::to_string(p_iY));
    }
};

TEST(MouseInput, SecondButtonChangesNothingAndReleasingOneOfTwoKeepsTheCapture)
{
    CMouseSysRecorder xSys;
    cln::CMouseInput xInput(xSys);
    xInput.OnButton(kiMouseLeft, 200, 200);
    EXPECT_EQ(xSys.m_vsCalls, (std::vector<std::string>{"capture", "clip 100,500"}));
    xInput.OnButton(kiMouseLeft | kiMouseRight, 210, 210);
    xInput.OnButton(kiMouseRight, 210, 210);
    // Still the two calls of the first press: neither the second button nor the release of the
    // first one reaches the platform while one button remains down.
    EXPECT_EQ(xSys.m_vsCalls.size(), 2u);
    EXPECT_TRUE(xInput.IsCaptured());
    xInput.OnButton(0, 210, 210);
    // When the last button goes up, the clip found at the press is put back first and then the
    // capture is released.
    EXPECT_EQ(xSys.m_vsCalls, (std::vector<std::string>{"capture", "clip 100,500", "clip 0,1920", "release"}));
    EXPECT_FALSE(xInput.IsCaptured());
    // Key states of other keys (shift 0x04, control 0x08) hold no button.
    xInput.OnButton(0x0C, 0, 0);
    EXPECT_FALSE(xInput.IsCaptured());
}

TEST(MouseInput, WrapMovesTheCursorOnlyBeyondTheDeadZone)
{
    // Shrunk rectangle: 120..480 x 120..380, size 360 x 260.
    struct CCase
    {
        int32_t m_iX, m_iY;
        const char* m_pkCall;  // null: the cursor stays
    };
    // The press is at (120, 305), and a move counts once |dx| + |dy| exceeds 10. Leaving on the
    // low side adds the size less one: 109 + 360 - 1 = 468 and 119 + 260 - 1 = 378. On the high
    // side the size is subtracted: 479 - 360 = 119 and 380 - 260 = 120.
    const CCase vxCases[] = {
        {115, 300, nullptr},           // |dx| + |dy| = 10 from (120, 305)
        {120, 300, nullptr},           // 5
        {109, 305, "cursor 468,305"},  // 11
        {479, 305, "cursor 119,305"}, {300, 119, "cursor 300,378"},
        {300, 380, "cursor 300,120"}, {300, 250, nullptr},  // inside, far from the press: nothing to wrap
    };
    for (const CCase& krCase : vxCases) {
        CMouseSysRecorder xSys;
        cln::CMouseInput xInput(xSys);
        // Wrap has to be on before the press, because the press decides whether the cursor is
        // clipped.
        xInput.StartWrap();
        xInput.OnButton(kiMouseLeft, 120, 305);
        // With wrap on, the cursor is not clipped to the window.
        ASSERT_EQ(xSys.m_vsCalls, (std::vector<std::string>{"capture"}));
        xInput.OnMouseMove(krCase.m_iX, krCase.m_iY);
        const std::vector<std::string> vsExpected = krCase.m_pkCall == nullptr
                                                        ? std::vector<std::string>{"capture"}
                                                        : std::vector<std::string>{"capture", krCase.m_pkCall};
        EXPECT_EQ(xSys.m_vsCalls, vsExpected) << krCase.m_iX << "," << krCase.m_iY;
    }
}

TEST(MouseInput, WrapEndsWithTheNextButtonMessageWithoutAButton)
{
    CMouseSysRecorder xSys;
    cln::CMouseInput xInput(xSys);
    xInput.StartWrap();
    xInput.OnButton(kiMouseLeft, 300, 250);
    // The message without a button ends the wrap along with the capture, so the next press clips
    // to the window again.
    xInput.OnButton(0, 300, 250);
    EXPECT_FALSE(xInput.IsWrapOn());
    xSys.m_vsCalls.clear();
    xInput.OnButton(kiMouseLeft, 300, 250);
    // This point lies left of the shrunk rectangle and 190 from the press, so it would wrap if the
    // mode were still on.
    xInput.OnMouseMove(110, 250);
    EXPECT_EQ(xSys.m_vsCalls, (std::vector<std::string>{"capture", "clip 100,500"}));
    // Moves without capture never wrap.
    cln::CMouseInput xIdle(xSys);
    xIdle.StartWrap();
    xIdle.OnMouseMove(0, 0);
    // xIdle uses the same recorder, so the count stays at the two calls from before if the move
    // did nothing.
    EXPECT_EQ(xSys.m_vsCalls.size(), 2u);
}

TEST(MouseInput, AltEnterTogglesOnlyFirstPressesThatFit)
{
    EXPECT_TRUE(cln::IsFullScreenToggle(13, 0x20380001u, true));
    // Differs from the accepted value in bit 30 alone, which Windows key messages set when the key
    // was already down. Holding the keys must not toggle back and forth.
    EXPECT_FALSE(cln::IsFullScreenToggle(13, 0x60380001u, true));  // repeat
    EXPECT_FALSE(cln::IsFullScreenToggle(13, 0x20380001u, false));
    EXPECT_FALSE(cln::IsFullScreenToggle('a', 0x20380001u, true));
}

TEST(MouseInput, SpeedIsClampedAndMinusOneKeeps)
{
    // Each row holds the current speed, the wanted speed and the result. The range is 1 to 20, and
    // -1 is the one negative value with a meaning of its own: -5 is raised to 1, while -1 leaves
    // 10 as it is.
    const int32_t vviCases[][3] = {{10, 0, 1}, {10, -5, 1}, {10, 25, 20}, {10, -1, 10}, {7, 1, 1}, {7, 20, 20}};
    for (const auto& kviCase : vviCases) {
        EXPECT_EQ(cln::NextMouseSpeed(kviCase[0], kviCase[1]), kviCase[2]) << kviCase[1];
    }
}

}  // namespace
