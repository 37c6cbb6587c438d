// The list box: selection rules with the recording parent, first-letter
// search, sorting, tooltips and hover, input sequences through the window
// manager on the test clock (clicks, dragging with the scroll timer, keys),
// painting by pixel, and hostile indices and item data.
#include "TreeTestSupport.h"
#include "wefa/wefaItemData.h"
#include "wefa/wefaList.h"

#include <algorithm>
#include <climits>

using namespace Weve;
using namespace wefatest;

namespace {

// The key codes and the typed character travel in the fifth field of a Feed entry, where the mouse
// entries give only four.
constexpr uint32_t kiInChar = 258;
constexpr uintptr_t kiVkEscape = 27;
constexpr uintptr_t kiVkEnd = 35;
constexpr uintptr_t kiVkHome = 36;
constexpr uintptr_t kiVkUp = 38;
constexpr uintptr_t kiVkDown = 40;
// Set on the platform double before the input is fed, not carried in the input entry itself.
constexpr uint8_t kiShift = 1;
constexpr uint8_t kiControl = 2;
// The block font's cell is 10 high: rows are 11.
constexpr int32_t kiRow = 11;

// Fills the selection and hover backgrounds and gives each text state its
// own colour, all kept by the test device's 4-bit channels.
class CListTestSkin : public CTreeTestSkin
{
public:
    // The channels here are doubled hex digits, such as CC = 12 * 17, which survive a cut to 4
    // bits. A new colour needs the same form, or an exact pixel comparison can fail.
    static constexpr uint32_t kiSelection = 0xFF0000CCu;
    static constexpr uint32_t kiHover = 0xFFCCCC00u;

    explicit CListTestSkin(Weve::CDevAbstraction* p_pxDevice) : CTreeTestSkin(p_pxDevice)
    {
        // With a different colour per state, one pixel of a row's text tells which state the list
        // painted it in.
        for (int32_t iState : {TP_Normal, TP_Disabled, TP_Selected, TP_Hovered}) {
            SetColor(StateSlot(iState), StateColor(iState));
        }
    }
    static Weve::CVisualization* Create(Weve::CDevAbstraction* p_pxDevice) { return new CListTestSkin(p_pxDevice); }
    // Has to cover the same states as StateColor: a state missing from one of the two would fall
    // to the normal slot or colour and the paint test would compare the wrong pair.
    static int32_t StateSlot(int32_t p_iState)
    {
        switch (p_iState) {
        case TP_Disabled:
            return COL_TextDisabled;
        case TP_Selected:
            return COL_TextSelected;
        case TP_Hovered:
            return COL_TextHovered;
        default:
            return COL_Text;
        }
    }
    static YColor StateColor(int32_t p_iState)
    {
        switch (p_iState) {
        case TP_Disabled:
            return YColor(0xFF888888u);
        case TP_Selected:
            return YColor(0xFFFFFFFFu);
        case TP_Hovered:
            return YColor(0xFF00CCCCu);
        default:
            return YColor(0xFF000000u);
        }
    }
    void FillBackground(CPaintContext& p_rxContext, const YRct& p_krRect, int32_t p_iBackground) const override
    {
        // Only the selection and hover fills are replaced; the window background still comes from
        // the tree skin, which the paint test relies on for a plain row.
        if (p_iBackground == BG_Selection || p_iBackground == BG_Hover) {
            p_rxContext.FillRect(p_krRect, YColor(p_iBackground == BG_Selection ? kiSelection : kiHover), false);
            return;
        }
        CTreeTestSkin::FillBackground(p_rxContext, p_krRect, p_iBackground);
    }
};

inline const CFourCC kxListSkin("LS11");

// Keeps the rows passed to OnHoverItem in order, so a test can check how often the hover changed
// as well as where it ended.
class CRecList : public CList
{
public:
    // The tests' coordinates build on this position: RowPoint and the pixel helpers add the same
    // 10.
    CRecList() : CList(YPnt(10, 10), false) {}
    bool OnHoverItem(int32_t p_iItem) override
    {
        m_aiHovered.push_back(p_iItem);
        return true;
    }
    std::vector<int32_t> m_aiHovered;
};

// Input goes in through Feed or direct calls, and the list's messages to its parent come back
// through m_axLog. The helpers assume the list that List() makes, unscrolled and without a frame.
class ListTest : public CControlTest
{
protected:
    void SetUp() override
    {
        CControlTest::SetUp();
        // SetUp runs before each test while the manager is reached through a global Get(), so the
        // skin is registered only when the lookup finds none.
        if (CVisualizationMgr::Get().GetVisualization(&m_xDevice, kxListSkin) == nullptr) {
            CVisualizationMgr::Get().Register(&CListTestSkin::Create, kxListSkin);
        }
    }
    // A list at (10, 10), 200 wide and p_iRows rows high, without frame.
    CRecList* List(std::initializer_list<const char*> p_axTexts, bool p_bMulti = false, int32_t p_iRows = 10)
    {
        auto* pxList = Add<CRecList>();
        pxList->SetVisualization(kxListSkin);
        pxList->SetFrame(false);
        // Without a frame the height is a whole number of rows: 10 rows give 110 pixels, 4 rows
        // give 44.
        pxList->SetSize(200, p_iRows * kiRow);
        pxList->AllowMultiSelection(p_bMulti);
        pxList->UpdateVisualization();
        for (const char* pkText : p_axTexts) {
            pxList->AddItem(pkText);
        }
        // The first row added selects itself and reports that. The tick delivers such messages
        // before the log is cleared, so a test counts only what it causes itself.
        Mgr().Tick();
        m_axLog.clear();
        return pxList;
    }
    // Aims at the middle of a row: row 2 gives y = 10 + 22 + 5 = 37. This holds only while the
    // list is not scrolled.
    static YPnt RowPoint(int32_t p_iRow) { return YPnt(60, 10 + p_iRow * kiRow + 5); }
    void Click(int32_t p_iRow, uint8_t p_iMods = 0)
    {
        const YPnt xAt = RowPoint(p_iRow);
        m_xPlatform.m_iModifiers = p_iMods;
        Feed({{kiInLDown, xAt.x, xAt.y, 600}, {kiInLUp, xAt.x, xAt.y, 0}});
        // Reset at once, so that a later click or move does not inherit Shift or Control.
        m_xPlatform.m_iModifiers = 0;
    }
    void Key(uintptr_t p_iKey, uint8_t p_iMods = 0)
    {
        m_xPlatform.m_iModifiers = p_iMods;
        Feed({{kiInKeyDown, 0, 0, 0, p_iKey}, {kiInKeyUp, 0, 0, 0, p_iKey}});
        m_xPlatform.m_iModifiers = 0;
    }
    size_t Count(const char* p_pkId)
    {
        // Messages reach the parent on a tick, so one runs before counting. The result is the
        // total since the log was last cleared, not since the last Count.
        Mgr().Tick();
        const std::vector<std::string> asIds = Ids("parent");
        return static_cast<size_t>(std::count(asIds.begin(), asIds.end(), p_pkId));
    }
    static std::string Selected(const CList* p_pkList)
    {
        // Gives the rows in ascending order, such as "2,3,4", and an empty string when none is
        // selected.
        std::string sRows;
        for (int32_t i = 0; i < p_pkList->NumItems(); ++i) {
            if (p_pkList->IsItemSelected(i)) {
                sRows += (sRows.empty() ? "" : ",") + std::to_string(i);
            }
        }
        return sRows;
    }
    static std::string Texts(const CList* p_pkList)
    {
        std::string sTexts;
        for (int32_t i = 0; i < p_pkList->NumItems(); ++i) {
            // Joins with single spaces, so it suits only texts that have no spaces and are not
            // empty.
            sTexts += (sTexts.empty() ? "" : " ") + std::string(p_pkList->GetItem(i).c_str());
        }
        return sTexts;
    }
};

}  // namespace

TEST_F(ListTest, SelectionRulesAndTheirMessages)
{
    CRecList* pxList = List({});
    pxList->AddItem("a");
    // The first row added to an empty list becomes current and sends one message; the rows added
    // after it neither move the selection nor report.
    EXPECT_EQ(pxList->GetSelectedItem(), 0);
    EXPECT_EQ(Count("sListChn"), 1u);
    pxList->AddItem("b");
    pxList->AddItem("c");
    EXPECT_EQ(Selected(pxList), "0");
    EXPECT_EQ(Count("sListChn"), 1u);
    // An index past the end is held to the last row: 5 becomes 2 with three rows, and that row is
    // returned.
    EXPECT_EQ(pxList->Select(5), 2);
    EXPECT_EQ(Count("sListChn"), 2u);
    // Selecting the row that is already the only selected one sends no further message.
    pxList->Select(2);
    EXPECT_EQ(Count("sListChn"), 2u);
    // A row before the current one goes: the same row stays current.
    EXPECT_EQ(pxList->DeleteItem(0), 2);
    // DeleteItem returned the two rows left; "c" was row 2 and is now row 1.
    EXPECT_EQ(pxList->GetSelectedItem(), 1);
    EXPECT_EQ(pxList->GetSelectedItemAsString(), "c");
    // A row that does not exist removes nothing, and the unchanged count comes back.
    EXPECT_EQ(pxList->DeleteItem(7), 2);
    pxList->Clear();
    EXPECT_EQ(pxList->GetSelectedItem(), -1);
    // The count is a running total: the deletions and Clear together added a single message to the
    // two from before.
    EXPECT_EQ(Count("sListChn"), 3u);
}

TEST_F(ListTest, MultiSelectionRangesAndSwitchingItOff)
{
    CRecList* pxList = List({"0", "1", "2", "3", "4", "5", "6"}, true);
    Click(5);
    // The plain click on 5 set the anchor, so Shift selects from there back to 2, and the current
    // row stays 5 rather than the row clicked last.
    Click(2, kiShift);
    EXPECT_EQ(Selected(pxList), "2,3,4,5");
    EXPECT_EQ(pxList->GetSelectedItem(), 5);
    EXPECT_EQ(pxList->GetNumberOfSelectedItems(), 4);
    // Control toggles a selected row off; the current one falls back to the last selected.
    Click(5, kiControl);
    EXPECT_EQ(Selected(pxList), "2,3,4");
    EXPECT_EQ(pxList->GetSelectedItem(), 4);
    pxList->Select(3);
    // Passing false adds to the selection instead of replacing it: rows 0, 3 and 6 are now
    // selected and 6 is current.
    pxList->Select(0, false);
    pxList->Select(6, false);
    Mgr().Tick();
    m_axLog.clear();
    ASSERT_TRUE(pxList->SetAttrib("multiselect", "0"));
    // Of the three selected rows only the current one stays.
    EXPECT_EQ(Selected(pxList), "6");
    // Two messages come from this one attribute change, as the log was cleared after the
    // selections above.
    EXPECT_EQ(Count("sListChn"), 2u);
    YStr sValue;
    ASSERT_TRUE(pxList->GetAttrib("multiselect", sValue));
    EXPECT_EQ(sValue, "0");
}

TEST_F(ListTest, FirstLetterAndPrefixSelection)
{
    CRecList* pxList = List({"Apple", "banana", "", "Berry"});
    pxList->Select(1);
    // The search starts after the current row 1, passes over the empty row 2 and finds "Berry", so
    // case does not count here.
    EXPECT_TRUE(pxList->SelectNextItemBeginningWithChar('b'));
    EXPECT_EQ(pxList->GetSelectedItemAsString(), "Berry");
    // From the last row the search wraps round to the start and comes to "banana" at row 1.
    EXPECT_TRUE(pxList->SelectNextItemBeginningWithChar('b'));
    EXPECT_EQ(pxList->GetSelectedItemAsString(), "banana");
    EXPECT_FALSE(pxList->SelectNextItemBeginningWithChar('z'));
    EXPECT_FALSE(pxList->SelectNextItemBeginningWithChar(0));
    // Typed characters take the same way.
    Click(0);
    Feed({{kiInChar, 0, 0, 0, static_cast<uintptr_t>('B')}});
    EXPECT_EQ(pxList->GetSelectedItemAsString(), "banana");
    EXPECT_TRUE(pxList->SelectItemBeginningWithString("Be"));
    EXPECT_EQ(pxList->GetSelectedItem(), 3);
    // Unlike the search by letter, the search by prefix respects case: "Be" was found, "be" is
    // not. An empty prefix matches no row.
    EXPECT_FALSE(pxList->SelectItemBeginningWithString("be"));
    EXPECT_FALSE(pxList->SelectItemBeginningWithString(""));
}

TEST_F(ListTest, QSortOrdersByUnsignedBytesAndDropsTheSelection)
{
    CRecList* pxList = List({"b", "B", "a", "\xC3\xA4", "ab"});
    pxList->QSort();
    // The first byte of the last text is 0xC3, which is 195 unsigned and comes after 'b' at 98;
    // read as a signed char it would be -61 and come first. "a" stands before "ab" because a text
    // sorts before its own extensions.
    EXPECT_EQ(Texts(pxList), "B a ab b \xC3\xA4");
    // The selection does not follow its row through a sort: no row is current afterwards, and the
    // parent hears of it once.
    EXPECT_EQ(pxList->GetSelectedItem(), -1);
    EXPECT_EQ(Selected(pxList), "");
    EXPECT_EQ(Count("sListChn"), 1u);
}

TEST_F(ListTest, HostileSortsOfManyEqualAndOrderedRows)
{
    CRecList* pxList = List({});
    // Many equal keys can drive a simple quicksort into quadratic time or very deep recursion, so
    // this size also tests the way the sort works, not just its order.
    for (int32_t i = 0; i < 100000; ++i) {
        pxList->AddItem("same");
    }
    // Added last at row 100000, it has to travel to row 0.
    pxList->AddItem("aaa");
    pxList->QSort();
    EXPECT_EQ(pxList->GetItem(0), "aaa");
    EXPECT_EQ(pxList->GetItem(100000), "same");
    CRecList* pxOrdered = List({});
    for (int32_t i = 0; i < 50000; ++i) {
        // Rows go in descending order, from 050000 down to 000001. The padding to six digits makes
        // byte order the same as number order.
        pxOrdered->AddItem(YStr::Create("%06d", 50000 - i));
    }
    pxOrdered->QSort();
    EXPECT_EQ(pxOrdered->GetItem(0), "000001");
    EXPECT_EQ(pxOrdered->GetItem(49999), "050000");
}

TEST_F(ListTest, SwapMovesTheWholeRowAndTheCurrentItemFollows)
{
    CRecList* pxList = List({"a", "b", "c"});
    CItemDataString xData;
    pxList->SetItemData(0, &xData);
    pxList->Swap(0, 2);
    EXPECT_EQ(Texts(pxList), "c b a");
    // "a" was current at row 0 since it was added first, and it stays current at its new row 2.
    EXPECT_EQ(pxList->GetSelectedItem(), 2);
    EXPECT_TRUE(pxList->IsItemSelected(2));
    // Just before the first row, just past the last of three, and both ends of the integer range,
    // where an index plus or minus one would overflow.
    for (int32_t iBad : {-1, 3, INT_MAX, INT_MIN}) {
        pxList->Swap(iBad, 0);
        pxList->Swap(0, iBad);
        pxList->SelectRange(iBad, 1);
        pxList->SelectRange(1, iBad);
        EXPECT_EQ(pxList->GetItemWindow(iBad), nullptr);
        EXPECT_EQ(pxList->GetItemData(iBad), nullptr);
        pxList->SetItemWindow(iBad, pxList);
    }
    EXPECT_EQ(Texts(pxList), "c b a");
    EXPECT_EQ(pxList->GetSelectedItem(), 2);
}

TEST_F(ListTest, TheSelectionIteratorStopsWithoutOverflow)
{
    CRecList* pxList = List({"0", "1", "2", "3", "4", "5", "6"}, true);
    pxList->Select(2);
    pxList->Select(5, false);
    // -1 stands before the first row. A call looks for the next selected row after the iterator,
    // so a found row is also the start for the next call.
    int32_t iIt = -1;
    std::vector<int32_t> aiSeen;
    while (pxList->IterateSelectedItems(iIt)) {
        aiSeen.push_back(iIt);
    }
    EXPECT_EQ(aiSeen, (std::vector<int32_t>{2, 5}));
    // Running out leaves the iterator at the row count, which is how the script case sees 7 as
    // well.
    EXPECT_EQ(iIt, 7);
    // Adding one to INT_MAX would overflow, so the check has to come before the step. INT_MIN is
    // not taken as a start before row 0 either.
    for (int32_t iStart : {INT_MAX, INT_MAX - 1, INT_MIN}) {
        iIt = iStart;
        EXPECT_FALSE(pxList->IterateSelectedItems(iIt)) << iStart;
    }
    CRecList* pxEmpty = List({});
    iIt = -1;
    EXPECT_FALSE(pxEmpty->IterateSelectedItems(iIt));
}

TEST_F(ListTest, ItemDataDeletedByItsScriptReadsBackNull)
{
    CRecList* pxList = List({"a"});
    auto* pxData = new CItemDataString;
    // The shared life record outlives the object, which lets the test read m_bAlive after the
    // delete.
    CClassInstance::CLifePtr xLife = pxData->GetScriptLife();
    pxList->SetItemData(0, pxData);
    EXPECT_EQ(pxList->GetItemData(0), pxData);
    delete pxData;
    EXPECT_FALSE(xLife->m_bAlive);
    // The list does not hand out the dead pointer, and the row itself remains.
    EXPECT_EQ(pxList->GetItemData(0), nullptr);
    // Swapping and deleting the row must also cope with data that is already gone; DeleteItem
    // returns 0 because no row is left.
    pxList->Swap(0, 0);
    EXPECT_EQ(pxList->DeleteItem(0), 0);
}

TEST_F(ListTest, AutoToolTipsShowACutOffRowOnlyWhileOn)
{
    // The temporary string lives until the end of this full expression, so its pointer stays valid
    // while List adds the row.
    CRecList* pxList = List({"short", std::string(40, 'w').c_str()});
    const YPnt xWide = RowPoint(1);
    Feed({{kiInMove, xWide.x, xWide.y, 10}});
    EXPECT_EQ(pxList->GetToolTipText(), "");
    pxList->SetAutoToolTips(true);
    // The tooltip is worked out when the pointer moves, hence a new move one pixel on after the
    // switch.
    Feed({{kiInMove, xWide.x + 1, xWide.y, 10}});
    EXPECT_EQ(pxList->GetToolTipText(), std::string(40, 'w').c_str());
    // The tooltip lies exactly over the row it completes: x is the list's left edge and y = 10 +
    // 11 = 21 the top of row 1. The delay of 0 lets it replace the cut-off text without a wait.
    EXPECT_EQ(pxList->GetToolTipPos().x, 10);
    EXPECT_EQ(pxList->GetToolTipPos().y, 10 + kiRow);
    EXPECT_EQ(pxList->GetToolTipDelay(), 0);
    const YPnt xShort = RowPoint(0);
    Feed({{kiInMove, xShort.x, xShort.y, 10}});
    EXPECT_EQ(pxList->GetToolTipText(), "");
    pxList->SetAutoToolTips(false);
    Feed({{kiInMove, xWide.x, xWide.y, 10}});
    EXPECT_EQ(pxList->GetToolTipText(), "");
}

TEST_F(ListTest, HoverFollowsThePointerOnlyWithTheFocus)
{
    CRecList* pxList = List({"a", "b", "c"});
    pxList->SetHoverItems(true);
    Feed({{kiInMove, RowPoint(1).x, RowPoint(1).y, 10}});
    EXPECT_EQ(pxList->GetHoveredItem(), -1);
    Mgr().BringWindowToTop(pxList->GetHandle(), true);
    ASSERT_TRUE(pxList->HasFocus());
    // The second point lies in the same row as the earlier move, which had no effect without the
    // focus; now rows 1 and 2 are each reported once.
    Feed({{kiInMove, RowPoint(1).x, RowPoint(1).y + 1, 10}, {kiInMove, RowPoint(2).x, RowPoint(2).y, 10}});
    EXPECT_EQ(pxList->m_aiHovered, (std::vector<int32_t>{1, 2}));
    // Leaving the list resets it.
    Feed({{kiInMove, 300, 200, 10}});
    EXPECT_EQ(pxList->GetHoveredItem(), -1);
    EXPECT_EQ(pxList->m_aiHovered.back(), -1);
    pxList->HoverItem(1);
    pxList->SetHoverItems(false);
    // Switching hovering off also drops a hovered row set by a direct call.
    EXPECT_EQ(pxList->GetHoveredItem(), -1);
}

TEST_F(ListTest, DraggingBelowTheBottomSelectsRowByRowFasterFartherAway)
{
    CRecList* pxList = List({}, false, 4);
    for (int32_t i = 0; i < 100; ++i) {
        pxList->AddItem(YStr::Create("row %d", i));
    }
    // The scroll bar appears only once the layout has run for the 100 rows.
    Mgr().Tick();
    ASSERT_TRUE(pxList->IsBarShown(SB_Vert));
    const YPnt xAt = RowPoint(1);
    // The first y below the list: 10 + 44 = 54.
    const int32_t iBottom = 10 + pxList->GetHeight();
    Feed({{kiInLDown, xAt.x, xAt.y, 600}});
    ASSERT_TRUE(pxList->IsDragging());
    EXPECT_EQ(pxList->GetDragInterval(), 100);
    struct SStep
    {
        int32_t m_iBelow;
        int32_t m_iInterval;
    };
    // Each move reaches a row out of view: the timer restarts at 100 - d ms, at least 10.
    for (const SStep& krStep : {SStep{30, 70}, SStep{60, 40}, SStep{95, 10}, SStep{400, 10}}) {
        Feed({{kiInMove, xAt.x, iBottom + krStep.m_iBelow, 0}});
        EXPECT_EQ(pxList->GetDragInterval(), krStep.m_iInterval) << krStep.m_iBelow;
        // Read after the move, because the move itself can already change the selection; only
        // steps made by the timer are measured.
        const int32_t iBefore = pxList->GetSelectedItem();
        // Brackets the moment the timer fires: for 70 ms nothing has happened after 68, and after
        // 71 exactly one row has been added to the position.
        Advance(static_cast<uint64_t>(krStep.m_iInterval) - 2);
        EXPECT_EQ(pxList->GetSelectedItem(), iBefore) << krStep.m_iBelow;
        Advance(3);
        EXPECT_EQ(pxList->GetSelectedItem(), iBefore + 1) << krStep.m_iBelow;
    }
    // ESC ends the drag as the button would.
    Key(kiVkEscape);
    EXPECT_FALSE(pxList->IsDragging());
    EXPECT_EQ(pxList->GetDragTimer(), -1);
    EXPECT_EQ(Mgr().GetCaptureWindow(), nullptr);
    const int32_t iAfter = pxList->GetSelectedItem();
    // Long enough for 30 steps at the shortest interval of 10 ms, so a timer left running would
    // show.
    Advance(300);
    EXPECT_EQ(pxList->GetSelectedItem(), iAfter);
}

TEST_F(ListTest, NavigationKeysWithAndWithoutShift)
{
    CRecList* pxList = List({"0", "1", "2", "3", "4", "5"}, true);
    ASSERT_TRUE(pxList->SetAttrib("sound", "click.wav"));
    Mgr().BringWindowToTop(pxList->GetHandle(), true);
    struct SStep
    {
        uintptr_t m_iKey;
        uint8_t m_iMods;
        const char* m_pkSelected;
        int32_t m_iCurrent;
    };
    // The caret starts at -1 and the anchor is no row until a key sets it.
    const SStep axSteps[] = {
        {kiVkDown, kiShift, "0", 0},   {kiVkDown, 0, "1", 1},
        {kiVkDown, kiShift, "1,2", 2}, {kiVkDown, kiShift, "1,2,3", 3},
        {kiVkUp, kiShift, "1,2", 2},   {kiVkEnd, 0, "5", 5},
        {kiVkUp, 0, "1", 1},           {kiVkHome, 0, "0", 0},
        {kiVkUp, 0, "0", 0},
    };
    // The steps build on one another, so their order matters. End selects row 5 but leaves the
    // caret at 2, where the last shifted Up put it; that is why the plain Up after it goes to 1
    // and not to 4. Up at row 0 stays there.
    for (const SStep& krStep : axSteps) {
        Key(krStep.m_iKey, krStep.m_iMods);
        EXPECT_EQ(Selected(pxList), krStep.m_pkSelected) << krStep.m_iKey << " " << int(krStep.m_iMods);
        EXPECT_EQ(pxList->GetSelectedItem(), krStep.m_iCurrent) << krStep.m_iKey;
    }
    // Every key plays the click sound.
    EXPECT_EQ(m_asPlayed.size(), std::size(axSteps));
}

TEST_F(ListTest, ADisabledListIgnoresPressesButStillReportsDoubleAndRightClicks)
{
    CRecList* pxList = List({"a", "b", "c"});
    pxList->SetDisabled(true);
    const YPnt xAt = RowPoint(2);
    Feed({{kiInLDown, xAt.x, xAt.y, 600}, {kiInLUp, xAt.x, xAt.y, 0}});
    // Row 0 is still current from being added first; the press on row 2 changed nothing.
    EXPECT_EQ(pxList->GetSelectedItem(), 0);
    EXPECT_FALSE(pxList->IsDragging());
    // Sent straight to the list rather than through the input queue, and handled although the list
    // is disabled.
    EXPECT_TRUE(pxList->DispatchMessage(WefaMakeMessage(UIMsg::sMLDbl, 0, 0)));
    EXPECT_TRUE(pxList->DispatchMessage(WefaMakeMessage(UIMsg::sMRDown, 0, 0)));
    EXPECT_EQ(Count("sLLBDClk"), 1u);
    EXPECT_EQ(Count("sLRBDwn"), 1u);
    Mgr().Tick();
    for (const SReceived& krEntry : m_axLog) {
        if (krEntry.m_sId == "sLRBDwn") {
            // The message names the list as its sender. The count of one above makes sure that
            // this comparison does run.
            EXPECT_EQ(krEntry.m_iSender, pxList->GetHandle());
        }
    }
}

TEST_F(ListTest, PaintingSelectedHoveredAndDisabledRows)
{
    CRecList* pxList = List({"a", "b", "c"});
    pxList->SetHoverItems(true);
    Mgr().BringWindowToTop(pxList->GetHandle(), true);
    pxList->HoverItem(1);
    Redraw();
    // fnText hits the one letter at the row's left, fnBack the empty part to its right: for row 1
    // these are (16, 25) and (110, 25).
    const auto fnText = [](int32_t p_iRow) { return YPnt(10 + 6, 10 + p_iRow * kiRow + 4); };
    const auto fnBack = [](int32_t p_iRow) { return YPnt(10 + 100, 10 + p_iRow * kiRow + 4); };
    EXPECT_EQ(Pixel(fnBack(0).x, fnBack(0).y), YColor(CListTestSkin::kiSelection));
    EXPECT_EQ(Pixel(fnText(0).x, fnText(0).y), CListTestSkin::StateColor(TP_Selected));
    EXPECT_EQ(Pixel(fnBack(1).x, fnBack(1).y), YColor(CListTestSkin::kiHover));
    EXPECT_EQ(Pixel(fnText(1).x, fnText(1).y), CListTestSkin::StateColor(TP_Hovered));
    EXPECT_EQ(Pixel(fnBack(2).x, fnBack(2).y), YColor(CTreeTestSkin::kiWindow));
    EXPECT_EQ(Pixel(fnText(2).x, fnText(2).y), CListTestSkin::StateColor(TP_Normal));
    pxList->SetDisabled(true);
    Redraw();
    // Disabled wins over selected and hovered: rows 0, 1 and 2 share one text colour, and row 0
    // loses its selection background.
    for (int32_t iRow : {0, 1, 2}) {
        EXPECT_EQ(Pixel(fnText(iRow).x, fnText(iRow).y), CListTestSkin::StateColor(TP_Disabled)) << iRow;
    }
    EXPECT_NE(Pixel(fnBack(0).x, fnBack(0).y), YColor(CListTestSkin::kiSelection));
}

TEST_F(ListTest, RowsBelowTheVisiblePartAreNotDrawn)
{
    CRecList* pxList = List({}, false, 4);
    for (int32_t i = 0; i < 1000; ++i) {
        pxList->AddItem("row");
    }
    Mgr().Tick();
    // Cleared after the filling and the tick, so the counter covers the one repaint.
    m_xDevice.m_iTexts = 0;
    Redraw();
    EXPECT_EQ(pxList->GetVisibleRows(), 4);
    // A loose limit: it leaves room for more than the four visible rows, but drawing all 1000
    // would break it.
    EXPECT_LT(m_xDevice.m_iTexts, 20);
    pxList->Select(500);
    pxList->ShowSelection(true);
    // The layout moves the bar; the view follows the bar's message.
    Mgr().Tick();
    Mgr().Tick();
    Redraw();
    EXPECT_EQ(pxList->GetFirstVisibleRow(), 500);
    // RowAt takes a y inside the list: 5 falls within the first 11 pixels, which now show row 500.
    EXPECT_EQ(pxList->RowAt(5), 500);
}

TEST_F(ListTest, AttributesAndTheClickSound)
{
    CRecList* pxList = List({"a", "b"});
    struct SCase
    {
        const char* m_pkKey;
        const char* m_pkValue;
        const char* m_pkBack;
    };
    // Values are stored as flags: "7" reads back as "1", and "x", which is no number, as "0".
    for (const SCase& krCase :
         {SCase{"allowscrollbar", "0", "0"}, SCase{"allowscrollbar", "7", "1"}, SCase{"allowscrollbarhor", "0", "0"},
          SCase{"allowscrollbarhor", "x", "0"}, SCase{"multiselect", "1", "1"}, SCase{"multiselect", "0", "0"}}) {
        ASSERT_TRUE(pxList->SetAttrib(krCase.m_pkKey, krCase.m_pkValue));
        YStr sBack;
        ASSERT_TRUE(pxList->GetAttrib(krCase.m_pkKey, sBack));
        EXPECT_EQ(sBack, krCase.m_pkBack) << krCase.m_pkKey << "=" << krCase.m_pkValue;
    }
    // Made with a position: no sound until one is named.
    Click(1);
    EXPECT_TRUE(m_asPlayed.empty());
    ASSERT_TRUE(pxList->SetAttrib("sound", "click.wav"));
    Click(0);
    // The name given in the attribute is looked up under "ui/".
    EXPECT_EQ(m_asPlayed, (std::vector<std::string>{"ui/click.wav"}));
    ASSERT_TRUE(pxList->SetAttrib("sound", "bad.wav"));
    Click(1);
    // After "bad.wav" a click adds no entry, so the earlier sound is not kept as a substitute.
    EXPECT_EQ(m_asPlayed.size(), 1u);
    auto* pxDefault = Add<CList>();
    EXPECT_EQ(pxDefault->GetWidth(), 100);
    EXPECT_EQ(pxDefault->GetHeight(), 150);
}

TEST_F(ListTest, OneBitmapClearsTheOtherStatesAndHoverStaysUntilSwitchedOff)
{
    CRecList* pxList = List({"a", "b"});
    // Four separate objects, so that comparing pointers tells which one sits in which state.
    const CBitmapPtr axBitmaps[] = {CBitmapPtr(new CBitmap(2, 2, true)), CBitmapPtr(new CBitmap(2, 2, true)),
                                    CBitmapPtr(new CBitmap(2, 2, true)), CBitmapPtr(new CBitmap(2, 2, true))};
    pxList->SetItemBitmap(1, axBitmaps[0], axBitmaps[1], axBitmaps[2], axBitmaps[3]);
    // The call with one bitmap replaces the first state and empties the other three instead of
    // leaving the old ones there.
    pxList->SetItemBitmap(1, axBitmaps[1]);
    CBitmapPtr axOut[4];
    pxList->GetItemBitmaps(1, axOut[0], axOut[1], axOut[2], axOut[3]);
    EXPECT_EQ(axOut[0].Get(), axBitmaps[1].Get());
    for (int32_t i = 1; i < 4; ++i) {
        EXPECT_TRUE(axOut[i].IsNull()) << i;
    }
    pxList->SetHoverItems(true);
    pxList->HoverItem(1);
    // Switching on what is already on must not reset the hovered row; only switching off does.
    pxList->SetHoverItems(true);
    EXPECT_EQ(pxList->GetHoveredItem(), 1);
    pxList->SetHoverItems(false);
    EXPECT_EQ(pxList->GetHoveredItem(), -1);
}
