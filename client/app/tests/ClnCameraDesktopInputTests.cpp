// The desktop drives a native input controller: events go to HandleMsg,
// a frame is Render then the tick.
#include "clnApp/clnCameraDesktopInput.h"
#include "wefa/wefaPane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes down the calls it receives as strings in one list, so a single comparison checks the
// arguments and the call order together.
class CInputRec : public cln::CInputController
{
public:
    std::vector<std::string> m_vsCalls;

    bool HandleMsg(int32_t p_iType, uint32_t p_dwFlags, int32_t p_iKey, int32_t p_iX, int32_t p_iY) override
    {
        m_vsCalls.push_back("msg " + std::to_string(p_iType) + " " + std::to_string(p_dwFlags) + " " +
                            std::to_string(p_iKey) + " " + std::to_string(p_iX) + " " + std::to_string(p_iY));
        return true;
    }
    void Render() override { m_vsCalls.push_back("render"); }
};

}  // namespace

TEST(CameraDesktopInput, EventsAndFramesReachTheController)
{
    CInputRec xRec;
    ZEM::CCameraDesktopInput xInput(xRec);
    xInput.OnInput(cln::MT_KeyDown, static_cast<int32_t>(cln::MF_Repeat), 65, 3, 4);
    xInput.OnFrame();
    // MF_Repeat is bit 31, so the cast to int32_t makes it negative on the way into OnInput. It
    // has to come back out as the unsigned 2147483648 with no bit lost; the key and the position
    // pass through unchanged.
    EXPECT_EQ(xRec.m_vsCalls, (std::vector<std::string>{"msg 7 2147483648 65 3 4", "render"}));
}

TEST(CameraDesktopInput, TheDesktopCountsAsHoveredUnlessAWindowTakesTheMouse)
{
    Weve::CPane xDesktop(YPnt(0, 0), YPnt(100, 100), YColor(0u));
    Weve::CPane xWindow(YPnt(0, 0), YPnt(10, 10), YColor(0u));
    // With no pane under the mouse the desktop does not count as hovered either.
    EXPECT_FALSE(ZEM::CameraDesktopHovered(nullptr, &xDesktop));
    EXPECT_TRUE(ZEM::CameraDesktopHovered(&xDesktop, &xDesktop));
    struct SCase
    {
        bool m_bHitTest, m_bDisabled, m_bHovered;
    };
    // A window takes the mouse from the desktop when it is hit-tested and enabled. With
    // hit-testing off, or with the window disabled, the desktop behind it still counts as hovered.
    const SCase axCases[] = {{false, false, true}, {true, false, false}, {true, true, true}};
    for (const SCase& rkCase : axCases) {
        xWindow.SetMsgHitTest(rkCase.m_bHitTest);
        xWindow.SetDisabled(rkCase.m_bDisabled);
        EXPECT_EQ(ZEM::CameraDesktopHovered(&xWindow, &xDesktop), rkCase.m_bHovered)
            << rkCase.m_bHitTest << rkCase.m_bDisabled;
    }
}
