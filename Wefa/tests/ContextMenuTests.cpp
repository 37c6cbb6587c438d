// The context menu: columns by desktop height, placement at the pointer
// within the desktop, the command posted to the owner on a click, closing
// on a right click, and hostile sizes.
#include "ControlTestSupport.h"
#include "wefa/wefaContextMenu.h"

#include <string>

using namespace Weve;
using namespace wefatest;

namespace {

constexpr uint32_t kiCtxRDown = 516;
constexpr uint32_t kiCtxRUp = 517;

class ContextMenu : public CControlTest
{
protected:
    // The manager must let go of m_xBig before the base class takes the rest down, because the
    // device is a member of this fixture.
    void TearDown() override
    {
        Mgr().RemoveDevice(&m_xBig);
        CControlTest::TearDown();
    }
    // The screen becomes a desktop of that size.
    void Desktop(int32_t p_iWidth, int32_t p_iHeight)
    {
        // Both devices are taken out, so the call works for the first desktop as well as for a
        // later change of size.
        Mgr().RemoveDevice(&m_xDevice);
        Mgr().RemoveDevice(&m_xBig);
        Mgr().AddDevice(&m_xBig, 0, 0, p_iWidth, p_iHeight, m_pxDesktop);
        Mgr().Tick();
    }
    CContextMenu* Open(int32_t p_iEntries, const std::string& p_krName, YPnt p_xMouse)
    {
        // The pointer moves first, because Show places the menu where the pointer is.
        Feed({{kiInMove, p_xMouse.x, p_xMouse.y}});
        auto* pxMenu = new CContextMenu(m_pxParent->GetHandle());
        m_aiControls.push_back(pxMenu->GetHandle());
        for (int32_t i = 0; i < p_iEntries; ++i) {
            // Commands count up from 100, so the second entry posts 101.
            pxMenu->AddItem(YStr(p_krName.c_str()), 100 + i);
        }
        pxMenu->Show();
        Mgr().Tick();
        return pxMenu;
    }
    std::vector<SReceived> OwnerGot(const char* p_pkId) const
    {
        std::vector<SReceived> axGot;
        for (const SReceived& krEntry : m_axLog) {
            if (krEntry.m_sWindow == "parent" && krEntry.m_sId == p_pkId) {
                axGot.push_back(krEntry);
            }
        }
        return axGot;
    }
    // Uses the absolute rectangle, so the result can be fed directly as a mouse position.
    static YPnt Centre(const CWindow* p_pkWindow)
    {
        const YRct xRect = p_pkWindow->GetAbsRect();
        return YPnt((xRect.left + xRect.right) / 2, (xRect.top + xRect.bottom) / 2);
    }

    CBlockFontDevice m_xBig{800, 600};
};

}  // namespace

TEST_F(ContextMenu, ColumnsFollowTheDesktopHeightAndTheWidestName)
{
    struct SCase
    {
        const char* m_pkWhat;
        int32_t m_iDesktopHeight;
        int32_t m_iEntries;
        const char* m_pkName;
        int32_t m_iWidth;
        int32_t m_iHeight;
        // Expected rows of each column, from left to right. For 40 entries on 600 pixels, 600 / 20
        // gives 30 rows, so the columns hold 30 and 10; each is 8 * 6 + 20 = 68 wide, together
        // 136. On a desktop 10 pixels high 10 / 20 gives 0, yet each column still gets one row.
        std::vector<int32_t> m_aiColumnRows;
    };
    // Names are 6 pixels a byte; a column is the widest name + 20, at least 30.
    const SCase axCases[] = {
        {"3 entries", 600, 3, "abcdefgh", 68, 60, {3}},
        {"40 entries", 600, 40, "abcdefgh", 136, 600, {30, 10}},
        {"a narrow name", 600, 2, "a", 30, 40, {2}},
        {"an empty name", 600, 1, "", 30, 20, {1}},
        {"a desktop 10 pixels high: one row a column", 10, 3, "a", 90, 20, {1, 1, 1}},
    };
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_pkWhat);
        Desktop(800, krCase.m_iDesktopHeight);
        CContextMenu* pxMenu = Open(krCase.m_iEntries, krCase.m_pkName, YPnt(0, 0));
        EXPECT_EQ(pxMenu->GetWidth(), krCase.m_iWidth);
        EXPECT_EQ(pxMenu->GetHeight(), krCase.m_iHeight);
        ASSERT_EQ(pxMenu->NumOwnChildren(), krCase.m_iEntries);
        std::vector<int32_t> aiRows;
        int32_t iLastX = -1;
        for (int32_t i = 0; i < pxMenu->NumOwnChildren(); ++i) {
            const CWindow* pkItem = pxMenu->GetOwnChild(i);
            // A new x starts a new column. This works because the entries are stored column by
            // column, and -1 differs from the first column's position.
            if (pkItem->GetStoredPos().x != iLastX) {
                aiRows.push_back(0);
                iLastX = pkItem->GetStoredPos().x;
            }
            EXPECT_EQ(pkItem->GetStoredPos().y, 20 * aiRows.back());
            EXPECT_EQ(pkItem->GetHeight(), 20);
            ++aiRows.back();
        }
        EXPECT_EQ(aiRows, krCase.m_aiColumnRows);
        EXPECT_EQ(Mgr().GetModalWindow(), pxMenu);
        // Destroyed and ticked away, so the next case does not open under a menu that is still
        // modal.
        pxMenu->Destroy();
        Mgr().Tick();
    }
}

TEST_F(ContextMenu, OpensAtThePointerButStaysOnTheDesktop)
{
    struct SCase
    {
        const char* m_pkWhat;
        int32_t m_iEntries;
        const char* m_pkName;
        YPnt m_xMouse;
        // The expected corner after fitting. With the pointer at x 390 a width of 68 would end at
        // 458, so x becomes 400 - 68 = 332. The 80 letters make a menu of 80 * 6 + 20 = 500, and
        // as 400 - 500 is negative, x becomes 0. For 50 entries the 15 rows fill all 300 pixels,
        // so y becomes 0.
        YPnt m_xPos;
    };
    // On 400 x 300 a menu of 3 "abcdefgh" is 68 x 60.
    const std::string sWide(80, 'w');
    const SCase axCases[] = {
        {"room enough", 3, "abcdefgh", YPnt(50, 40), YPnt(50, 40)},
        {"10 pixels from the right edge", 3, "abcdefgh", YPnt(390, 40), YPnt(332, 40)},
        {"near the bottom", 3, "abcdefgh", YPnt(50, 280), YPnt(50, 240)},
        {"exactly fitting", 3, "abcdefgh", YPnt(332, 240), YPnt(332, 240)},
        {"wider than the desktop", 3, sWide.c_str(), YPnt(100, 10), YPnt(0, 10)},
        {"taller than the desktop (50 entries, 15 rows)", 50, "a", YPnt(10, 100), YPnt(10, 0)},
    };
    Desktop(400, 300);
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_pkWhat);
        CContextMenu* pxMenu = Open(krCase.m_iEntries, krCase.m_pkName, krCase.m_xMouse);
        EXPECT_EQ(pxMenu->GetStoredPos().x, krCase.m_xPos.x);
        EXPECT_EQ(pxMenu->GetStoredPos().y, krCase.m_xPos.y);
        pxMenu->Destroy();
        Mgr().Tick();
    }
}

TEST_F(ContextMenu, AClickPostsTheCommandToTheOwnerARightClickNothing)
{
    Desktop(400, 300);
    CContextMenu* pxMenu = Open(3, "item", YPnt(20, 20));
    // Handles and positions are read while the menu is open. The click destroys it, and afterwards
    // only the handle may be used to ask about it.
    const CWindowHandle iMenu = pxMenu->GetHandle();
    const YPnt xSecond = Centre(pxMenu->GetOwnChild(1));
    const CWindowHandle iEntry = pxMenu->GetOwnChildHandle(1);
    Feed({{kiInMove, xSecond.x, xSecond.y, 400}, {kiInLDown, xSecond.x, xSecond.y}, {kiInLUp, xSecond.x, xSecond.y}});
    // The menu passes the command on as a posted message of its own.
    Mgr().Tick();
    const std::vector<SReceived> axGot = OwnerGot("sCtxBtnC");
    ASSERT_EQ(axGot.size(), 1u);
    // The low 16 bits carry the command of the second entry, 100 + 1.
    EXPECT_EQ(axGot[0].m_iWordA & 0xFFFF, 101);
    // The owner sees the entry as sender, not the menu that passed the command on.
    EXPECT_EQ(axGot[0].m_iSender, iEntry);
    EXPECT_EQ(Mgr().GetWindow(iMenu), nullptr) << "closed after the choice";
    EXPECT_EQ(Mgr().GetModalWindow(), nullptr);

    m_axLog.clear();
    pxMenu = Open(3, "item", YPnt(20, 20));
    const CWindowHandle iSecondMenu = pxMenu->GetHandle();
    const YPnt xFirst = Centre(pxMenu->GetOwnChild(0));
    Feed({{kiInMove, xFirst.x, xFirst.y, 400}, {kiCtxRDown, xFirst.x, xFirst.y}, {kiCtxRUp, xFirst.x, xFirst.y}});
    Mgr().Tick();
    EXPECT_EQ(Mgr().GetWindow(iSecondMenu), nullptr);
    EXPECT_TRUE(OwnerGot("sCtxBtnC").empty());
}

TEST_F(ContextMenu, HostileSizesAndAMissingDesktop)
{
    Desktop(400, 300);
    CContextMenu* pxMenu = Open(0, "", YPnt(0, 0));
    // Without entries there is no column, so the minimum width of 30 does not apply.
    EXPECT_EQ(pxMenu->GetWidth(), 0);
    EXPECT_EQ(pxMenu->GetHeight(), 0);
    pxMenu->Destroy();
    Mgr().Tick();

    // 5,000 entries on 600 pixels: 167 columns of 30 rows, wider than the desktop.
    Desktop(800, 600);
    pxMenu = Open(5000, "a", YPnt(700, 500));
    EXPECT_EQ(pxMenu->NumOwnChildren(), 5000);
    // 5000 / 30 is 166.7, rounded up to 167 columns, together 5010 pixels wide. No x could make
    // that fit into 800, so the menu starts at 0.
    EXPECT_EQ(pxMenu->GetWidth(), 167 * 30);
    EXPECT_EQ(pxMenu->GetHeight(), 600);
    EXPECT_EQ(pxMenu->GetStoredPos().x, 0);
    pxMenu->Destroy();
    Mgr().Tick();

    // No desktop at all: the menu goes at once.
    Mgr().RemoveDevice(&m_xBig);
    auto* pxLone = new CContextMenu(m_pxParent->GetHandle());
    // Kept as a handle, because the menu is gone by the time it is checked.
    const CWindowHandle iLone = pxLone->GetHandle();
    pxLone->AddItem("x", 1);
    pxLone->Show();
    Mgr().Tick();
    EXPECT_EQ(Mgr().GetWindow(iLone), nullptr);
    EXPECT_EQ(Mgr().GetModalWindow(), nullptr);
}
