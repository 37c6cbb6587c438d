// The drop list and the directory drop list: the shown text and its change
// events, free text, the pop-up's opening, placement, keys and clicks
// through the window manager, its restore on clicking elsewhere, deleting
// entries, the button's drawing, and the drives with the kept path.
#include "DirScanDouble.h"
#include "TreeTestSupport.h"
#include "wefa/wefaDropDirList.h"
#include "wefa/wefaVisMetrics.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace Weve;
using namespace wefatest;

namespace {

constexpr uintptr_t kiDlVkReturn = 13;
constexpr uintptr_t kiDlVkEscape = 27;
constexpr uintptr_t kiDlVkDown = 40;
// The block font's cell is 10 high: pop-up rows are 11.
constexpr int32_t kiDlRow = 11;

// Turns a point into a pair, which EXPECT_EQ can compare and print.
std::pair<int32_t, int32_t> DlXY(const YPnt& p_krPos)
{
    return {p_krPos.x, p_krPos.y};
}

YPnt DlOffset(const YPnt& p_krPos, int32_t p_iX, int32_t p_iY)
{
    return YPnt(p_krPos.x + p_iX, p_krPos.y + p_iY);
}

// Counts the OnChange calls beside the logged events, so that a test can check both ways of
// hearing a change. The fixed position lets Add make it without arguments.
class CRecDropList : public CDropList
{
public:
    CRecDropList() : CDropList(YPnt(20, 20)) {}
    bool OnChange() override
    {
        ++m_iChanges;
        return true;
    }
    int32_t m_iChanges = 0;
};

// Fixture for both kinds of drop list. Events and OnChange calls come with the manager's ticks, so
// the helpers below tick before a test looks at the outcome. They differ in what they do with the
// log: Settle empties it, Count leaves it as it is.
class DropListTest : public CControlTest
{
protected:
    void SetUp() override
    {
        CControlTest::SetUp();
        AddFloppyAndSystemDrives(m_xPlatform);
        // Replaces the drive bits, one bit per letter from A: 0x4 | 0x5 is 0x5, which is A and C,
        // and bit 3 adds D. The entry for D in the next line gives the new drive its type and
        // label.
        m_xPlatform.m_iDriveBits = 0x4 | 0x5 | (1u << 3);
        m_xPlatform.m_xDrives["D:\\"] = {kiFixed, "Data"};
    }
    // A drop list at (20, 20), 150 x 24, with the given entries.
    CRecDropList* DropList(std::initializer_list<const char*> p_axTexts)
    {
        auto* pxList = Add<CRecDropList>();
        pxList->SetSize(150, 24);
        for (const char* pkText : p_axTexts) {
            pxList->AddItem(pkText);
        }
        // The first entry added is announced as a change. Settling here takes that event out of
        // the log, so a test's own count starts at zero, but m_iChanges already stands at 1 for a
        // list with entries.
        Settle();
        return pxList;
    }
    // Delivers what is pending and then forgets it. A Count after this sees later events only;
    // m_iChanges is not reset.
    void Settle()
    {
        Mgr().Tick();
        Mgr().Tick();
        m_axLog.clear();
    }
    // Ticks first so that pending events arrive, then counts the parent's log entries with this
    // id. The log is kept, so counts add up over a test: a second call that still gives 1 means
    // that nothing new was sent.
    size_t Count(const char* p_pkId)
    {
        Mgr().Tick();
        Mgr().Tick();
        const std::vector<std::string> asIds = Ids("parent");
        return static_cast<size_t>(std::count(asIds.begin(), asIds.end(), p_pkId));
    }
    // Sends press and release together and settles, which also empties the log. Changes made by a
    // key are therefore checked through m_iChanges and not through Count.
    void Key(uintptr_t p_iKey)
    {
        Feed({{kiInKeyDown, 0, 0, 0, p_iKey}, {kiInKeyUp, 0, 0, 0, p_iKey}});
        Settle();
    }
    // The pixels of the window's rectangle, row by row.
    std::vector<uint32_t> Pixels(const CWindow& p_krWindow)
    {
        const YRct xRect = p_krWindow.GetAbsRect();
        std::vector<uint32_t> aiPixels;
        for (int32_t y = xRect.top; y < xRect.bottom; ++y) {
            for (int32_t x = xRect.left; x < xRect.right; ++x) {
                aiPixels.push_back(Pixel(x, y).GetARGB());
            }
        }
        return aiPixels;
    }
    // Fills the window's rectangle on the device with the mark and redraws. Pixels that still have
    // the mark afterwards were painted by nobody.
    void MarkAndRedraw(const CWindow& p_krWindow, const YColor& p_krMark)
    {
        const YRct xRect = p_krWindow.GetAbsRect();
        for (int32_t y = xRect.top; y < xRect.bottom; ++y) {
            for (int32_t x = xRect.left; x < xRect.right; ++x) {
                m_xDevice.SetPixel(x, y, p_krMark);
            }
        }
        Redraw();
    }
    // That high, or taller by at most a horizontal bar (the platform's bar
    // sizes decide whether the layout shows one).
    void ExpectRowsHigh(const CWindow& p_krPopup, int32_t p_iHeight)
    {
        EXPECT_GE(p_krPopup.GetHeight(), p_iHeight);
        EXPECT_LE(p_krPopup.GetHeight(), p_iHeight + Skin()->GetMetrics()[VM_ScrollBarHeight]);
    }
    // Settles after showing, so that the pop-up has its place and the focus before keys or clicks
    // are fed.
    void Open(CDropList* p_pxList)
    {
        p_pxList->ShowList();
        Settle();
    }
};

}  // namespace

TEST_F(DropListTest, TheFirstEntryIsShownAndAnnouncedOnce)
{
    auto* pxList = Add<CRecDropList>();
    // An entry added to an empty list is selected and shown at once, before a tick.
    pxList->AddItem("Wood");
    EXPECT_EQ(pxList->GetEdit().GetText(), "Wood");
    EXPECT_EQ(pxList->GetSelectedItem(), 0);
    // Count has to come before the check of m_iChanges, because its ticks deliver the OnChange
    // call.
    EXPECT_EQ(Count("sDLChn"), 1u);
    EXPECT_EQ(pxList->m_iChanges, 1);
    pxList->AddItem("Stone");
    pxList->AddItem("Food");
    // Still 1 in a log that was not emptied: further entries do not touch the selection and
    // announce nothing.
    EXPECT_EQ(Count("sDLChn"), 1u);
    EXPECT_EQ(pxList->m_iChanges, 1);
    EXPECT_EQ(pxList->GetEdit().GetText(), "Wood");
    EXPECT_EQ(pxList->GetClassDescription(), "CDropList Content = Wood");
}

TEST_F(DropListTest, TextsThatAreNoEntryAndFreeText)
{
    CRecDropList* pxList = DropList({"Wood", "Stone", "Food"});
    EXPECT_TRUE(pxList->GetEdit().GetReadOnly());
    // While free text is off, a text that matches no entry is refused and the old one stays.
    pxList->SetText("Gold");
    EXPECT_EQ(Count("sDLChn"), 0u);
    EXPECT_EQ(pxList->GetEdit().GetText(), "Wood");
    pxList->SetText("Food");
    EXPECT_EQ(pxList->GetSelectedItem(), 2);
    EXPECT_EQ(Count("sDLChn"), 1u);
    // A changed text that is no entry goes back to the selected one.
    pxList->GetEdit().SetText("zzz");
    // The text was set on the edit field directly, past the drop list, which puts it right during
    // the ticks.
    Settle();
    EXPECT_EQ(pxList->GetEdit().GetText(), "Food");
    EXPECT_EQ(pxList->GetSelectedItem(), 2);
    // Free text: taken as it is, and no entry stays selected.
    pxList->SetAllowAnyText(true);
    EXPECT_FALSE(pxList->GetEdit().GetReadOnly());
    pxList->SetText("Gold");
    Settle();
    EXPECT_EQ(pxList->GetEdit().GetText(), "Gold");
    EXPECT_EQ(pxList->GetSelectedItem(), -1);
    // Switching it off with nothing selected selects the first entry.
    pxList->SetAllowAnyText(false);
    EXPECT_EQ(pxList->GetEdit().GetText(), "Wood");
    EXPECT_EQ(pxList->GetSelectedItem(), 0);
    // The caption attribute works like SetText: a text that is an entry selects it.
    EXPECT_TRUE(pxList->SetAttrib("caption", "Food"));
    YStr sCaption;
    EXPECT_TRUE(pxList->GetAttrib("caption", sCaption));
    EXPECT_EQ(sCaption, "Food");
}

TEST_F(DropListTest, DeletingEntriesMovesTheSelection)
{
    // One deletion: the entry selected before, the index to delete, and the selection and shown
    // text expected afterwards. With c selected at 2, deleting 0 moves c to index 1, so the index
    // changes while the text stays.
    struct SCase
    {
        int32_t m_iSelected;
        int32_t m_iDelete;
        int32_t m_iNew;
        const char* m_pkShown;
    };
    // Entries a, b, c, d.
    const SCase axCases[] = {
        {0, 0, 0, "b"},   // the selected first entry: the new first one
        {2, 2, 1, "b"},   // the selected one: the one before
        {2, 0, 1, "c"},   // one before it: the same entry stays
        {1, 3, 1, "b"},   // one after it: unchanged
        {1, 9, 1, "b"},   // none
        {1, -1, 1, "b"},  // none
    };
    for (const SCase& krCase : axCases) {
        CRecDropList* pxList = DropList({"a", "b", "c", "d"});
        pxList->Select(krCase.m_iSelected);
        // Only 0 to 3 name an entry here. DeleteItem returns the number of entries left, so an
        // index outside that range gives 4 again.
        const bool bRemoves = krCase.m_iDelete >= 0 && krCase.m_iDelete < 4;
        EXPECT_EQ(pxList->DeleteItem(krCase.m_iDelete), bRemoves ? 3 : 4) << krCase.m_iDelete;
        EXPECT_EQ(pxList->GetSelectedItem(), krCase.m_iNew) << krCase.m_iSelected << " " << krCase.m_iDelete;
        EXPECT_EQ(pxList->GetEdit().GetText(), krCase.m_pkShown) << krCase.m_iSelected << " " << krCase.m_iDelete;
    }
    // With the last entry gone there is nothing to fall back on, so the selection becomes -1 and
    // the text empty.
    CRecDropList* pxOne = DropList({"only"});
    EXPECT_EQ(pxOne->DeleteItem(0), 0);
    EXPECT_EQ(pxOne->GetSelectedItem(), -1);
    EXPECT_EQ(pxOne->GetEdit().GetText(), "");
}

TEST_F(DropListTest, ClearEmptiesTheListAndTheText)
{
    CRecDropList* pxList = DropList({"a", "b"});
    pxList->Clear();
    Settle();
    EXPECT_EQ(pxList->NumItems(), 0);
    EXPECT_EQ(pxList->GetEdit().GetText(), "");
    // After Clear the list counts as empty again, so the next entry is selected and shown like a
    // first one.
    pxList->AddItem("c");
    EXPECT_EQ(pxList->GetEdit().GetText(), "c");
}

TEST_F(DropListTest, ThePopUpOpensBelowTheEditAtMostTheMaximumHigh)
{
    CRecDropList* pxFew = DropList({"a", "b", "c"});
    const YRct xInsets = pxFew->GetFrameSize();
    Open(pxFew);
    const CDropListPopup& krPopup = pxFew->GetPopup();
    EXPECT_TRUE(pxFew->IsListShown());
    EXPECT_TRUE(krPopup.IsShown());
    EXPECT_EQ(krPopup.GetParentWindow(), m_pxDesktop);
    // The pop-up is a child of the desktop, not of the drop list, so its place is compared in
    // absolute coordinates: the list's top at 20, its upper frame and the edit field's height.
    EXPECT_EQ(DlXY(krPopup.GetAbsPos()), DlXY(YPnt(20, 20 + xInsets.top + pxFew->GetEdit().GetHeight())));
    const YRct xPopupInsets = krPopup.GetFrameSize();
    EXPECT_EQ(krPopup.GetWidth(), 150);
    // Three rows of 11 make 33, plus the pop-up's own frame above and below.
    ExpectRowsHigh(krPopup, 3 * kiDlRow + xPopupInsets.top + xPopupInsets.bottom);
    EXPECT_TRUE(krPopup.HasFocus());
    // The whole record is compared: opening plays one click sound, and filling the list plays
    // none.
    EXPECT_EQ(m_asPlayed, std::vector<std::string>{std::string("ui/") + CButton::kpkClickSound});
    pxFew->HideList();

    // Twenty rows would need 220 pixels, so the maximum and not the number of entries sets the
    // height.
    std::initializer_list<const char*> axMany = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
                                                 "a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    CRecDropList* pxMany = DropList(axMany);
    Open(pxMany);
    ExpectRowsHigh(pxMany->GetPopup(), CDropList::kiDefaultMaxPopUpHeight);
    pxMany->HideList();
    // Set while the list is closed; the next opening uses the new maximum.
    pxMany->SetMaxPopUpListHeight(50);
    Open(pxMany);
    ExpectRowsHigh(pxMany->GetPopup(), 50);
}

TEST_F(DropListTest, PopUpKeysTakeOrCancelTheEntry)
{
    CRecDropList* pxList = DropList({"a", "b", "c"});
    // DOWN on the closed drop list opens it.
    Mgr().BringWindowToTop(pxList->GetHandle(), true);
    Settle();
    Key(kiDlVkDown);
    ASSERT_TRUE(pxList->IsListShown());
    ASSERT_TRUE(pxList->GetPopup().HasFocus());
    // In the pop-up: DOWN moves its selection only, RETURN takes it.
    Key(kiDlVkDown);
    // The pop-up has a selection of its own. It moves to 1 while the edit field still shows entry
    // 0, until the choice is taken.
    EXPECT_EQ(pxList->GetPopup().GetSelectedItem(), 1);
    EXPECT_EQ(pxList->GetEdit().GetText(), "a");
    // Filling the list has already counted one change, so the later checks are relative to this
    // number.
    const int32_t iChanges = pxList->m_iChanges;
    Key(kiDlVkReturn);
    EXPECT_FALSE(pxList->IsListShown());
    EXPECT_FALSE(pxList->GetPopup().IsShown());
    EXPECT_EQ(pxList->GetEdit().GetText(), "b");
    EXPECT_EQ(pxList->GetSelectedItem(), 1);
    EXPECT_TRUE(pxList->GetActive());
    EXPECT_EQ(pxList->m_iChanges, iChanges + 1);
    // ESC closes and puts back the entry selected before opening.
    pxList->ShowList();
    Settle();
    Key(kiDlVkDown);
    // The pop-up starts from the entry taken before, so one DOWN goes from 1 to 2.
    EXPECT_EQ(pxList->GetPopup().GetSelectedItem(), 2);
    Key(kiDlVkEscape);
    EXPECT_FALSE(pxList->IsListShown());
    EXPECT_EQ(pxList->GetSelectedItem(), 1);
    EXPECT_EQ(pxList->GetEdit().GetText(), "b");
    // Cancelling is not a change, although the pop-up's selection had moved.
    EXPECT_EQ(pxList->m_iChanges, iChanges + 1);
}

TEST_F(DropListTest, ClickingOutsideRestoresAndClickingAnEntryTakesIt)
{
    CRecDropList* pxList = DropList({"a", "b", "c"});
    // Starts from the middle entry, so that going back to it cannot be mistaken for falling back
    // to the first.
    pxList->Select(1);
    Settle();
    Open(pxList);
    Key(kiDlVkDown);
    EXPECT_EQ(pxList->GetPopup().GetSelectedItem(), 2);
    // A click on the parent far from the pop-up.
    Feed({{kiInLDown, 300, 230, 600}, {kiInLUp, 300, 230, 0}});
    Settle();
    EXPECT_FALSE(pxList->IsListShown());
    // The pop-up's own selection goes back from 2 to 1 as well, not just the shown text.
    EXPECT_EQ(pxList->GetPopup().GetSelectedItem(), 1);
    EXPECT_EQ(pxList->GetEdit().GetText(), "b");
    // A press and release on the first row of the pop-up takes that entry.
    Open(pxList);
    // Three pixels below the upper frame is inside the first row, which is 11 high.
    const YPnt xRow = DlOffset(pxList->GetPopup().GetAbsPos(), 20, pxList->GetPopup().GetFrameSize().top + 3);
    Feed({{kiInLDown, xRow.x, xRow.y, 600}, {kiInLUp, xRow.x, xRow.y, 0}});
    Settle();
    EXPECT_FALSE(pxList->IsListShown());
    EXPECT_EQ(pxList->GetSelectedItem(), 0);
    EXPECT_EQ(pxList->GetEdit().GetText(), "a");
    EXPECT_TRUE(pxList->GetActive());
    // A press on the read-only edit field opens the pop-up, a second one closes it.
    const YPnt xEdit = DlOffset(pxList->GetEdit().GetAbsPos(), 5, 5);
    Feed({{kiInLDown, xEdit.x, xEdit.y, 600}, {kiInLUp, xEdit.x, xEdit.y, 0}});
    Settle();
    EXPECT_TRUE(pxList->IsListShown());
}

TEST_F(DropListTest, CharactersChooseByFirstLetter)
{
    CRecDropList* pxList = DropList({"Apple", "banana", "Berry"});
    Mgr().BringWindowToTop(pxList->GetHandle(), true);
    Settle();
    // The match ignores case and takes the first entry that fits: "banana" at 1 comes before
    // "Berry" at 2.
    Feed({{258, 0, 0, 0, 'B'}});
    Settle();
    EXPECT_EQ(pxList->GetSelectedItem(), 1);
    EXPECT_EQ(pxList->GetEdit().GetText(), "banana");
    // No entry starts with this letter, so the selection stays where it was.
    Feed({{258, 0, 0, 0, 'z'}});
    Settle();
    EXPECT_EQ(pxList->GetSelectedItem(), 1);
}

TEST_F(DropListTest, LayoutAndTheHiddenButton)
{
    CRecDropList* pxList = DropList({"a"});
    const YRct xInsets = pxList->GetFrameSize();
    // The height left inside the frame. The button is as high as this and three quarters as wide,
    // rounded down: 20 would give a width of 15. The edit field takes the rest of the width.
    const int32_t iInner = 24 - xInsets.top - xInsets.bottom;
    EXPECT_EQ(DlXY(pxList->GetButton().GetSize()), DlXY(YPnt(3 * iInner / 4, iInner)));
    EXPECT_EQ(DlXY(pxList->GetEdit().GetSize()),
              DlXY(YPnt(150 - xInsets.left - xInsets.right - 3 * iInner / 4, iInner)));
    EXPECT_EQ(DlXY(pxList->GetButton().GetPos()), DlXY(YPnt(pxList->GetEdit().GetWidth(), 0)));
    const int32_t iEditWidth = pxList->GetEdit().GetWidth();

    // The button's drawing goes at once; the edit field widens at the next resize.
    // Nothing paints behind the button: what it leaves is the marked colour.
    const YColor xMark(0xFF00FF00u);
    MarkAndRedraw(pxList->GetButton(), xMark);
    const std::vector<uint32_t> aiMarked(Pixels(pxList->GetButton()).size(), xMark.GetARGB());
    // Shows that a visible button does paint over the mark. Without this the same comparison after
    // hiding would prove nothing.
    EXPECT_NE(Pixels(pxList->GetButton()), aiMarked);
    EXPECT_TRUE(pxList->SetAttrib("showbutton", "0"));
    YStr sShown;
    EXPECT_TRUE(pxList->GetAttrib("showbutton", sShown));
    EXPECT_EQ(sShown, "0");
    // Hiding through the attribute leaves the layout alone; the edit field gets the button's width
    // with the SetSize below.
    EXPECT_EQ(pxList->GetEdit().GetWidth(), iEditWidth);
    MarkAndRedraw(pxList->GetButton(), xMark);
    EXPECT_EQ(Pixels(pxList->GetButton()), aiMarked);
    pxList->SetSize(160, 24);
    EXPECT_EQ(pxList->GetEdit().GetWidth(), 160 - xInsets.left - xInsets.right);
    // Showing the button through the method lays the list out at once, without a resize.
    pxList->ShowButton(true);
    EXPECT_EQ(pxList->GetEdit().GetWidth(), 160 - xInsets.left - xInsets.right - 3 * iInner / 4);

    pxList->AutoSize(true);
    // Read after AutoSize, because the list's height is expected to follow the edit field's new
    // height plus the frame.
    const int32_t iEdit = pxList->GetEdit().GetHeight();
    EXPECT_EQ(pxList->GetHeight(), iEdit + xInsets.top + xInsets.bottom);
}

TEST_F(DropListTest, DisabledDropListRefusesThePopUp)
{
    CRecDropList* pxList = DropList({"a", "b"});
    pxList->SetDisabled(true);
    Settle();
    const YPnt xEdit = DlOffset(pxList->GetEdit().GetAbsPos(), 5, 5);
    Feed({{kiInLDown, xEdit.x, xEdit.y, 600}, {kiInLUp, xEdit.x, xEdit.y, 0}});
    Settle();
    EXPECT_FALSE(pxList->IsListShown());
    // The press is answered with the fail sound and nothing else is played, so the click sound of
    // an opening must not appear.
    EXPECT_EQ(m_asPlayed, std::vector<std::string>{std::string("ui/") + CButton::kpkFailSound});
}

namespace {
// Supplies the position and turns the plain text into a YStr, so that Add needs nothing but the
// path.
class CRecDropDirList : public CDropDirList
{
public:
    CRecDropDirList(const char* p_pkPath) : CDropDirList(YPnt(20, 20), YStr(p_pkPath)) {}
};

// Joins the entry texts with bars, so that one comparison checks their number, order and wording.
// An empty list gives an empty text.
std::string DropTexts(const CDropList* p_pkList)
{
    std::string sTexts;
    for (int32_t i = 0; i < p_pkList->NumItems(); ++i) {
        sTexts += (i == 0 ? "" : "|") + std::string(p_pkList->GetItem(i).c_str());
    }
    return sTexts;
}
}  // namespace

TEST_F(DropListTest, DriveListKeepsThePathOnItsOwnDrive)
{
    auto* pxDrives = Add<CRecDropDirList>("C:\\Games\\Maps");
    // Takes whatever the making of the list sent out of the log, so the counts below start at
    // zero.
    Settle();
    // The path is kept with forward slashes and a closing slash, whichever way it was given.
    EXPECT_EQ(pxDrives->GetPath(), "C:/Games/Maps/");
    EXPECT_EQ(DropTexts(pxDrives), "A: |C: System|D: Data");
    EXPECT_EQ(pxDrives->GetEdit().GetText(), "C: System");
    EXPECT_EQ(pxDrives->GetSelectedItemPath(), "C:/Games/Maps/");
    // Compares the pointers: the entry for A must use the list's own floppy image, not one that
    // looks the same.
    EXPECT_EQ(pxDrives->GetPopup().GetItemRecord(0)->m_axBitmaps[CList::IB_Normal].Get(),
              pxDrives->GetImage(CDropDirList::DDI_FloppyDrive).Get());
    EXPECT_EQ(Count("sDLChn"), 0u);
    // Its own drive again: the folder part stays, nothing is sent.
    pxDrives->Select(1);
    EXPECT_EQ(Count("sDLChn"), 0u);
    EXPECT_EQ(pxDrives->GetPath(), "C:/Games/Maps/");
    // Another drive: its root, and one change.
    pxDrives->Select(2);
    EXPECT_EQ(Count("sDLChn"), 1u);
    EXPECT_EQ(pxDrives->GetPath(), "D:/");
    // SetPath sends nothing.
    pxDrives->SetPath("A:");
    EXPECT_EQ(Count("sDLChn"), 1u);
    EXPECT_EQ(pxDrives->GetPath(), "A:/");
    EXPECT_EQ(pxDrives->GetSelectedItem(), 0);
}

TEST_F(DropListTest, DriveListWithAPathOnAnUnknownDrive)
{
    // Q is not among the drives, so nothing is selected and the selected item's path is empty, yet
    // GetPath still gives the path in its rewritten form.
    auto* pxDrives = Add<CRecDropDirList>("Q:\\x");
    Settle();
    EXPECT_EQ(pxDrives->GetSelectedItem(), -1);
    EXPECT_EQ(pxDrives->GetSelectedItemPath(), "");
    EXPECT_EQ(pxDrives->GetPath(), "Q:/x/");
    EXPECT_EQ(Count("sDLChn"), 0u);
    // "path" fills the list again without doubling the drives.
    EXPECT_TRUE(pxDrives->SetAttrib("path", "D:\\a\\b"));
    Settle();
    EXPECT_EQ(DropTexts(pxDrives), "A: |C: System|D: Data");
    YStr sPath;
    EXPECT_TRUE(pxDrives->GetAttrib("path", sPath));
    EXPECT_EQ(sPath, "D:/a/b/");
    EXPECT_EQ(pxDrives->GetSelectedItemPath(), "D:/a/b/");
    // Made without a path, the list reports a lone slash.
    auto* pxEmpty = Add<CDropDirList>();
    EXPECT_EQ(pxEmpty->GetPath(), "/");
    EXPECT_EQ(pxEmpty->GetClassDescription(), "CDropDirList");
}

TEST_F(DropListTest, HostileIndicesAndHeights)
{
    CRecDropList* pxList = DropList({"a", "b", "c"});
    // An index past the end is cut to the last entry, while a negative one below selects nothing
    // and empties the text. DeleteItem does not cut its index: it removes nothing and returns the
    // unchanged 3.
    EXPECT_EQ(pxList->Select(INT32_MAX), 2);
    EXPECT_EQ(pxList->GetEdit().GetText(), "c");
    EXPECT_EQ(pxList->DeleteItem(INT32_MIN), 3);
    EXPECT_EQ(pxList->Select(INT32_MIN), -1);
    EXPECT_EQ(pxList->GetEdit().GetText(), "");
    // A negative maximum works as zero, so the pop-up may be at most one horizontal bar high.
    pxList->SetMaxPopUpListHeight(-5);
    Open(pxList);
    ExpectRowsHigh(pxList->GetPopup(), 0);
    pxList->HideList();
    // With the largest possible maximum the rows decide again: 33 pixels plus the frame.
    pxList->SetMaxPopUpListHeight(INT32_MAX);
    Open(pxList);
    const YRct xInsets = pxList->GetPopup().GetFrameSize();
    ExpectRowsHigh(pxList->GetPopup(), 3 * kiDlRow + xInsets.top + xInsets.bottom);
}
