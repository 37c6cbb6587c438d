// Menus as users drive them: drop buttons and their lists through the
// window manager's input on the test clock (hover and close timers,
// switching through the bar, the key table), list placement against the
// desktop, measuring, and hostile menus.
#include "ControlTestSupport.h"
#include "wefa/wefaDropButton.h"
#include "wefa/wefaMenuState.h"
#include "wefa/wefaWindowMsg.h"

#include <algorithm>

using namespace Weve;
using namespace wefatest;

namespace {

// Works menus the way a user does, through fed mouse and key input on a clock the tests advance by
// hand, and checks which lists are open, where they lie and what is highlighted. MakeBar builds a
// bar of three buttons; Click, MoveTo, Key and Char turn a step into input for the window manager.
// The open lists come from the shared CMenuState as handles, the first list before its sub-list,
// while the highlight is read from a button's own list. Items are aimed at by their place on
// screen, so their list has to be open first.
constexpr uint32_t kiMenuInChar = 258;
constexpr uintptr_t kiMenuVkReturn = 13;
constexpr uintptr_t kiMenuVkEscape = 27;
constexpr uintptr_t kiMenuVkLeft = 37;
constexpr uintptr_t kiMenuVkRight = 39;
constexpr uintptr_t kiMenuVkDown = 40;
// The default skin: margins 22 + 15 + 2 + 10 + 10, list borders 2; the
// block font is 6 pixels a character.
constexpr int32_t kiMargins = 59;

// A pair can be compared and printed by the test framework's EXPECT_EQ.
std::pair<int32_t, int32_t> DbPt(const YPnt& p_krPnt)
{
    return {p_krPnt.x, p_krPnt.y};
}

class CCountingDropButton : public CDropButton
{
public:
    explicit CCountingDropButton(const char* p_pkCaption) : CDropButton(YPnt(0, 0), YStr(p_pkCaption)) {}
    bool OnClick() override
    {
        // The base class is not called, so a click here does nothing but count.
        ++m_iClicks;
        return true;
    }
    int32_t m_iClicks = 0;
};

class DropButton : public CControlTest
{
protected:
    // A top-level button of 40 x 16 at the point.
    CDropButton* Top(const char* p_pkCaption, int32_t p_iX, int32_t p_iY)
    {
        CDropButton* pxButton = Add<CDropButton>(YPnt(p_iX, p_iY), YStr(p_pkCaption));
        // The fixed size leaves gaps of 10 pixels between the bar buttons at x 10, 60 and 110, and
        // puts a list below a button at y 10 + 16 = 26.
        pxButton->SetSize(40, 16);
        return pxButton;
    }
    static CCountingDropButton* Item(CDropButton* p_pxOwner, const char* p_pkCaption)
    {
        auto* pxItem = new CCountingDropButton(p_pkCaption);
        // The owner's list takes the new item over, and the item goes when the owner is deleted.
        p_pxOwner->AddItem(pxItem);
        return pxItem;
    }
    // "File" at (10, 10) with Alpha, Beta (sub-menu One, Two) and Gamma;
    // "Edit" at (60, 10) with Cut; "Help" at (110, 10) without items.
    void MakeBar()
    {
        m_pxFile = Top("File", 10, 10);
        m_pxAlpha = Item(m_pxFile, "Alpha");
        m_pxBeta = Item(m_pxFile, "Beta");
        m_pxGamma = Item(m_pxFile, "Gamma");
        m_pxOne = Item(m_pxBeta, "One");
        m_pxTwo = Item(m_pxBeta, "Two");
        m_pxEdit = Top("Edit", 60, 10);
        Item(m_pxEdit, "Cut");
        m_pxHelp = Top("Help", 110, 10);
        Mgr().Tick();
    }
    static YPnt Centre(const CWindow* p_pkWindow)
    {
        // The middle of the absolute rectangle: (30, 18) for File at (10, 10).
        const YRct xRect = p_pkWindow->GetAbsRect();
        return YPnt((xRect.left + xRect.right) / 2, (xRect.top + xRect.bottom) / 2);
    }
    void MoveTo(const CWindow* p_pkWindow, uint64_t p_iAfter = 0)
    {
        const YPnt xAt = Centre(p_pkWindow);
        Feed({{kiInMove, xAt.x, xAt.y, p_iAfter}});
    }
    void Click(const CWindow* p_pkWindow)
    {
        const YPnt xAt = Centre(p_pkWindow);
        // The move goes first so that the pointer is on the button before the press, as with a
        // real mouse.
        Feed({{kiInMove, xAt.x, xAt.y}, {kiInLDown, xAt.x, xAt.y}, {kiInLUp, xAt.x, xAt.y}});
    }
    void Key(uintptr_t p_iKey) { Feed({{kiInKeyDown, 0, 0, 0, p_iKey}, {kiInKeyUp, 0, 0, 0, p_iKey}}); }
    void Char(char p_cChar) { Feed({{kiMenuInChar, 0, 0, 0, static_cast<uintptr_t>(p_cChar)}}); }
    static CMenuState& State() { return CMenuState::Get(); }
    // The skin's normal font height x 1.4 (its height differs by platform).
    int32_t ItemHeight()
    {
        int32_t iCell = 0;
        int32_t iAscent = 0;
        int32_t iDescent = 0;
        CVisualizationMgr::Get()
            .GetVisualization(&m_xDevice, CFourCC("PRAC"))
            ->GetFontMetrics(FONT_Normal, iCell, iAscent, iDescent);
        // In whole numbers, so the fraction is cut off: a cell of 16 gives 224 / 10 = 22. The list
        // has to round the same way for the measurements to agree.
        return iCell * 14 / 10;
    }
    static std::vector<CWindowHandle> Open() { return State().Open(); }
    static CWindowHandle ListOf(CDropButton* p_pxButton) { return p_pxButton->GetList().GetHandle(); }
    // Opens File's list and walks down to Beta's sub-list with the keys.
    void OpenBetaByKeys()
    {
        Click(m_pxFile);
        // Opening by click highlights nothing, so the first DOWN reaches Alpha and the second
        // Beta.
        Key(kiMenuVkDown);
        Key(kiMenuVkDown);
        Key(kiMenuVkRight);
    }

    CDropButton* m_pxFile = nullptr;
    CDropButton* m_pxEdit = nullptr;
    CDropButton* m_pxHelp = nullptr;
    CCountingDropButton* m_pxAlpha = nullptr;
    CCountingDropButton* m_pxBeta = nullptr;
    CCountingDropButton* m_pxGamma = nullptr;
    CCountingDropButton* m_pxOne = nullptr;
    CCountingDropButton* m_pxTwo = nullptr;
};

}  // namespace

TEST_F(DropButton, ABarButtonOpensItsListAndClosesAtTheSecondPress)
{
    MakeBar();
    Click(m_pxHelp);
    EXPECT_TRUE(Open().empty()) << "a button without items opens nothing";
    EXPECT_FALSE(State().m_bMenuMode) << "and leaves menu mode at the release";

    Click(m_pxFile);
    ASSERT_EQ(Open(), std::vector<CWindowHandle>{ListOf(m_pxFile)});
    EXPECT_TRUE(m_pxFile->GetList().IsListShown());
    EXPECT_TRUE(m_pxFile->GetList().GetIsTopLevelWindow());
    EXPECT_TRUE(State().m_bMenuMode);
    EXPECT_EQ(State().m_iCurrentTop, m_pxFile->GetHandle());

    Advance(400);  // not a double click
    Click(m_pxFile);
    EXPECT_TRUE(Open().empty()) << "closed at the press, reopened, closed at the release";
    EXPECT_FALSE(m_pxFile->GetList().IsListShown());
    // A list is a top-level window while shown and has no parent once closed, though the button
    // still holds it.
    EXPECT_EQ(m_pxFile->GetList().GetParentHandle(), 0u);
    EXPECT_FALSE(State().m_bMenuMode);
}

TEST_F(DropButton, MovingThroughTheBarSwitchesListsAndAClickOutsideClosesThem)
{
    MakeBar();
    Click(m_pxFile);
    // In menu mode the pointer alone switches lists; no press is needed.
    MoveTo(m_pxEdit);
    EXPECT_EQ(Open(), std::vector<CWindowHandle>{ListOf(m_pxEdit)});
    EXPECT_FALSE(m_pxFile->GetList().IsListShown());
    EXPECT_EQ(State().m_iCurrentTop, m_pxEdit->GetHandle());
    MoveTo(m_pxHelp);
    EXPECT_TRUE(Open().empty()) << "a button without items closes the menu";

    Click(m_pxFile);
    Feed({{kiInMove, 300, 200}, {kiInLDown, 300, 200}, {kiInLUp, 300, 200}});
    EXPECT_TRUE(Open().empty()) << "the activation went to a window outside the menu";
}

TEST_F(DropButton, SubListsOpenAfterTheHoverDelayAndCloseAfterTheCloseDelay)
{
    MakeBar();
    Click(m_pxFile);
    MoveTo(m_pxBeta);
    // 599 ms and then 601 ms bracket a hover delay of 600 ms.
    Advance(599);
    EXPECT_EQ(Open().size(), 1u);
    Advance(2);
    ASSERT_EQ(Open(), (std::vector<CWindowHandle>{ListOf(m_pxFile), ListOf(m_pxBeta)}));

    // Leaving for the desktop: closed 400 ms later, the parent list stays.
    Feed({{kiInMove, 300, 200}});
    // 398 ms and then 401 ms bracket the close delay of 400 ms.
    Advance(398);
    EXPECT_EQ(Open().size(), 2u);
    Advance(3);
    EXPECT_EQ(Open(), std::vector<CWindowHandle>{ListOf(m_pxFile)});

    // Leaving for the sub-list itself within the delay keeps it open.
    MoveTo(m_pxBeta);
    Advance(601);
    ASSERT_EQ(Open().size(), 2u);
    // The pointer reaches the sub-list after 100 of the 400 ms, which calls the closing off; the
    // 1000 ms that follow would otherwise be ample for it.
    MoveTo(m_pxOne, 100);
    Advance(1000);
    EXPECT_EQ(Open().size(), 2u);
    EXPECT_EQ(m_pxBeta->GetList().GetHighlightedItem(), m_pxOne);

    // Another item of the first list closes the sub-list at once.
    MoveTo(m_pxGamma);
    EXPECT_EQ(Open(), std::vector<CWindowHandle>{ListOf(m_pxFile)});
}

TEST_F(DropButton, KeysMoveTheHighlightOpenAndCloseSubLists)
{
    MakeBar();
    OpenBetaByKeys();
    ASSERT_EQ(Open(), (std::vector<CWindowHandle>{ListOf(m_pxFile), ListOf(m_pxBeta)}));
    EXPECT_EQ(m_pxBeta->GetList().GetHighlightedItem(), m_pxOne) << "RIGHT highlights the first item";
    EXPECT_TRUE(m_pxOne->IsHighlighted());

    Key(kiMenuVkLeft);
    EXPECT_EQ(Open(), std::vector<CWindowHandle>{ListOf(m_pxFile)}) << "LEFT in a sub-list closes it";
    EXPECT_EQ(m_pxFile->GetList().GetHighlightedItem(), m_pxBeta);

    Key(kiMenuVkLeft);
    EXPECT_EQ(Open(), std::vector<CWindowHandle>{ListOf(m_pxFile)}) << "LEFT in a first list keeps it";
    // The item is cleared while the index stays 1, so the index alone does not tell whether
    // something is highlighted.
    EXPECT_EQ(m_pxFile->GetList().GetHighlightedItem(), nullptr);
    EXPECT_EQ(m_pxFile->GetList().GetHighlightedIndex(), 1) << "the index stays";
    EXPECT_FALSE(m_pxBeta->IsHighlighted());

    Key(kiMenuVkEscape);
    EXPECT_TRUE(Open().empty());
    EXPECT_FALSE(State().m_bMenuMode);
}

TEST_F(DropButton, CharacterSearchWrapsAndReturnClicks)
{
    MakeBar();
    Click(m_pxFile);
    Key(kiMenuVkDown);
    Key(kiMenuVkDown);
    ASSERT_EQ(m_pxFile->GetList().GetHighlightedItem(), m_pxBeta);
    // The search ignores case and starts at Gamma, after the highlighted Beta, so Alpha is reached
    // by wrapping.
    Char('a');
    EXPECT_EQ(m_pxFile->GetList().GetHighlightedItem(), m_pxAlpha) << "searched after Beta, then from the top";
    EXPECT_FALSE(m_pxBeta->IsHighlighted());
    Key(kiMenuVkDown);
    Char('B');
    // Gamma and Alpha do not match, so the search comes full circle to Beta.
    EXPECT_EQ(m_pxFile->GetList().GetHighlightedItem(), m_pxBeta) << "lands on the highlighted item itself";
    Char('z');
    EXPECT_EQ(m_pxFile->GetList().GetHighlightedItem(), m_pxBeta) << "no match: it stays the highlighted item";

    Char('g');
    Key(kiMenuVkReturn);
    EXPECT_EQ(m_pxGamma->m_iClicks, 1);
    EXPECT_EQ(m_pxAlpha->m_iClicks + m_pxBeta->m_iClicks, 0);
    EXPECT_TRUE(Open().empty()) << "an item without items closes the menu";
}

TEST_F(DropButton, AClickOnAnItemClicksItAndClosesTheMenu)
{
    MakeBar();
    Click(m_pxFile);
    Click(m_pxAlpha);
    EXPECT_EQ(m_pxAlpha->m_iClicks, 1);
    EXPECT_TRUE(Open().empty());
    EXPECT_EQ(State().m_iCurrentTop, 0u);
}

TEST_F(DropButton, MeasuringAndLayout)
{
    MakeBar();
    m_pxGamma->SetShortCutText("Ctrl+G");
    m_pxFile->GetList().AddLine();
    auto* pxDelta = Item(m_pxFile, "Delta");
    Click(m_pxFile);
    const CDropButtonList& krList = m_pxFile->GetList();
    const int32_t iItemHeight = ItemHeight();
    EXPECT_EQ(krList.GetItemHeight(), iItemHeight);
    // Captions of five characters take 5 x 6 = 30 pixels and "Ctrl+G" takes 6 x 6 = 36, which with
    // the margins of 59 makes 125.
    EXPECT_EQ(krList.GetCaptionWidth(), 30);
    EXPECT_EQ(krList.GetShortCutWidth(), 36);
    EXPECT_EQ(krList.GetTotalWidth(), kiMargins + 30 + 36);
    EXPECT_EQ(DbPt(m_pxAlpha->GetSize()), DbPt(YPnt(kiMargins + 66, iItemHeight)));
    // The bar button has its frame (2 each side) while the pointer is on it.
    EXPECT_EQ(DbPt(krList.GetSize()), DbPt(YPnt(kiMargins + 66 + 4, 4 * iItemHeight + 4 + 4)));
    EXPECT_EQ(DbPt(krList.GetAbsPos()), DbPt(YPnt(10, 26)));
    // Two rows below the list's 2-pixel border; the separator comes after Gamma, so it adds
    // nothing here.
    EXPECT_EQ(DbPt(m_pxGamma->GetPos()), DbPt(YPnt(2, 2 + 2 * iItemHeight)));
    EXPECT_EQ(DbPt(pxDelta->GetPos()), DbPt(YPnt(2, 2 + 4 + 3 * iItemHeight))) << "below the separator";
    EXPECT_EQ(pxDelta->GetLinesBefore(), 1);
}

TEST_F(DropButton, PlacementAgainstTheDesktop)
{
    struct SCase
    {
        const char* m_pkWhat;
        YPnt m_xTop;
        bool m_bSubList;
        YPnt m_xExpected;
    };
    const int32_t iItemHeight = ItemHeight();
    // File's list: 3 items, 5-character captions: 59 + 30 + 4 wide, 3 items + 4 high.
    // Beta's sub-list: four items, no insets (its owner has no frame), 59 + 30 wide.
    const SCase axCases[] = {
        {"below the bar button", {10, 10}, false, {10, 26}},
        {"above it near the bottom", {10, 220}, false, {8, 220 - 3 * iItemHeight - 4}},
        {"moved left near the right edge", {280, 10}, false, {280 - (93 - 2), 26}},
        {"a sub-list on the right", {10, 10}, true, {12 + 89, 26 + 2 + iItemHeight}},
        {"a sub-list on the left", {200, 10}, true, {202 - 89, 26 + 2 + iItemHeight}},
        {"a sub-list moved up near the bottom", {10, 160}, true, {101, 176 + 2 + 2 * iItemHeight - 4 * iItemHeight}},
    };
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_pkWhat);
        MakeBar();
        m_pxFile->SetPos(krCase.m_xTop);
        Item(m_pxBeta, "Three");
        Item(m_pxBeta, "Four");
        Mgr().Tick();
        Click(m_pxFile);
        if (krCase.m_bSubList) {
            Key(kiMenuVkDown);
            Key(kiMenuVkDown);
            Key(kiMenuVkRight);
            // A sub-list starts level with its item, at 26 + 2 + one item height. To the right it
            // begins at 12 + 89 = 101; near the right edge it ends where the item begins, so it
            // starts at 202 - 89 = 113. Near the bottom it moves up until its last row is level
            // with Beta.
            EXPECT_EQ(DbPt(m_pxBeta->GetList().GetAbsPos()), DbPt(krCase.m_xExpected));
        } else {
            // The list goes below the button if there is room, else above it, ending at the
            // button's top: 220 - 3 items - 4. Near the right edge it starts at 280 - 91 = 189
            // and, being 93 wide, ends at 282, 2 pixels into the button.
            EXPECT_EQ(DbPt(m_pxFile->GetList().GetAbsPos()), DbPt(krCase.m_xExpected));
        }
        // Closes the menu before its buttons are deleted.
        Key(kiMenuVkEscape);
        for (CDropButton* pxTop : {m_pxFile, m_pxEdit, m_pxHelp}) {
            // The button is deleted here, so its handle must not stay in the fixture's list; the
            // items go with their owners.
            m_aiControls.erase(std::find(m_aiControls.begin(), m_aiControls.end(), pxTop->GetHandle()));
            delete pxTop;
        }
    }
}

TEST_F(DropButton, CyclesAreRefused)
{
    CDropButton* pxA = Top("A", 10, 10);
    CDropButton* pxB = Top("B", 60, 10);
    CDropButton* pxC = Top("C", 110, 10);
    EXPECT_EQ(pxA->AddItem(pxA), -1);
    EXPECT_TRUE(m_xLog.Has("would make the menu a cycle"));
    // AddItem returns the index of the new item, or -1 when it refuses.
    ASSERT_EQ(pxA->AddItem(pxB), 0);
    EXPECT_EQ(pxB->AddItem(pxA), -1) << "a two-button cycle";
    ASSERT_EQ(pxB->AddItem(pxC), 0);
    // C's direct owner is B, so the check has to climb on to A to find this cycle.
    EXPECT_EQ(pxC->AddItem(pxA), -1) << "three buttons";
    EXPECT_EQ(pxC->AddItem(pxB), -1);
    EXPECT_EQ(pxA->AddItem(pxC), -1) << "already an item of B's list";
    EXPECT_TRUE(m_xLog.Has("is already an item"));
    EXPECT_EQ(pxA->GetList().NumItems(), 1);
    EXPECT_EQ(pxB->GetList().NumItems(), 1);
    EXPECT_EQ(pxC->GetList().NumItems(), 0);
    // B and C are the lists' now: they go with A.
    m_aiControls.erase(m_aiControls.begin() + 1, m_aiControls.end());
}

TEST_F(DropButton, HostileMenus)
{
    CDropButton* pxBig = Top("Big", 10, 10);
    for (int32_t i = 0; i < 10000; ++i) {
        pxBig->AddItem(new CDropButton(YPnt(0, 0), YStr(i % 2 == 0 ? "Even" : "Odd")));
    }
    // Driven without ticks: a redraw of 10,000 windows is the manager's cost, not the menu's.
    pxBig->ShowList();
    const CDropButtonList& krList = pxBig->GetList();
    // No frame is added, because the pointer is not on the button; the measuring test has 4 pixels
    // more for it.
    EXPECT_EQ(krList.GetHeight(), 10000 * ItemHeight());
    const CWindowHandle iList = krList.GetHandle();
    Mgr().SendMessage(WefaMakeMessage(UIMsg::sCtrlKey, 270, 0), iList);  // END
    EXPECT_EQ(krList.GetHighlightedIndex(), 9999);
    // Index 9999 is an "Odd" item and the last one, so the search for 'e' has to wrap to find
    // "Even" at 0.
    Mgr().SendMessage(WefaMakeMessage(UIMsg::sCharKey, 'e', 0), iList);
    EXPECT_EQ(krList.GetHighlightedIndex(), 0) << "wrapped from the last item";
    Mgr().SendMessage(WefaMakeMessage(UIMsg::sCtrlKey, 266, 0), iList);  // ESC
    EXPECT_TRUE(Open().empty());

    // A desktop 10 pixels high: the list opens below the button anyway.
    Mgr().RemoveDevice(&m_xDevice);
    // The same desktop returns with a height of 10, too low for a list above or below a button.
    Mgr().AddDevice(&m_xDevice, 0, 0, kiScreenWidth, 10, m_pxDesktop);
    CDropButton* pxLow = Top("Low", 10, 0);
    Item(pxLow, "X");
    pxLow->SetSize(40, 8);
    Mgr().Tick();
    Click(pxLow);
    // Directly below the 8-pixel button, with 2 of the desktop's 10 rows left for it.
    EXPECT_EQ(DbPt(pxLow->GetList().GetAbsPos()), DbPt(YPnt(10, 8)));
    Redraw();
}

TEST_F(DropButton, TheHighlightedItemIsPaintedAsASelection)
{
    MakeBar();
    Click(m_pxFile);
    Key(kiMenuVkDown);
    Redraw();
    // Left of the caption column, below the bitmap's place.
    const auto fnBackground = [this](const CWindow* p_pkItem) {
        const YRct xRect = p_pkItem->GetAbsRect();
        return Pixel(xRect.left + 12, xRect.top + 5).GetARGB();
    };
    const uint32_t iSelected = fnBackground(m_pxAlpha);
    const uint32_t iNormal = fnBackground(m_pxGamma);
    // The two are compared with each other, so the test does not depend on the skin's actual
    // colours.
    EXPECT_NE(iSelected, iNormal);
    Key(kiMenuVkDown);
    Key(kiMenuVkDown);
    Redraw();
    EXPECT_EQ(fnBackground(m_pxAlpha), iNormal);
    EXPECT_EQ(fnBackground(m_pxGamma), iSelected);
}
