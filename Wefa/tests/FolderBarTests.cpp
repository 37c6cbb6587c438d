// The file dialog's folder button bars (layout of the column and the row,
// pictures and tooltips) and the new-folder dialog with a recording owner.
#include "ControlTestSupport.h"
#include "wefa/wefaFolderBar.h"
#include "wefa/wefaNewFolderDialog.h"

#include <string>

using namespace Weve;
using namespace wefatest;

namespace {

// Makes the folders whose names are not empty.
class CRecFolderOwner : public CWindow, public INewFolderOwner
{
public:
    // The name is recorded before the answer, so refused requests can be checked as well. An empty
    // name is refused, which lets a test take both paths through the dialog.
    bool CreateNewDir(const YStr& p_krName) override
    {
        m_asAsked.push_back(p_krName.c_str());
        return !p_krName.IsEmpty();
    }
    std::vector<std::string> m_asAsked;
};

// The helpers build a bar or a dialog under the test's parent and tick the manager once before
// returning, so that the tests read sizes and positions after layout.
class FolderBar : public CControlTest
{
protected:
    CFolderButtonBar* Bar(int32_t p_iMode, int32_t p_iWidth, int32_t p_iHeight)
    {
        auto* pxBar = Add<CFolderButtonBar>(p_iMode);
        pxBar->SetSize(p_iWidth, p_iHeight);
        pxBar->UpdateVisualization();
        Mgr().Tick();
        return pxBar;
    }
    // Each call makes a new owner and points m_pxOwner at it, so the list of names asked starts
    // empty with each dialog. The dialog gets the owner's handle, not a pointer, which is why the
    // owner can vanish before the dialog does.
    CNewFolderDialog* Dialog()
    {
        m_pxOwner = Add<CRecFolderOwner>();
        auto* pxDialog = Add<CNewFolderDialog>(m_pxOwner->GetHandle());
        pxDialog->UpdateVisualization();
        Mgr().Tick();
        return pxDialog;
    }
    // The message names the child it comes from, and that is how a click on "OK" differs from one
    // on "Abbrechen". After the tick the dialog may be gone, so callers look it up by handle and
    // leave the old pointer alone.
    void Send(CNewFolderDialog* p_pxDialog, const CEvtClass& p_krId, const CWindow* p_pkSender)
    {
        Mgr().SendMessage(WefaMakeSenderMessage(p_krId, p_pkSender->GetHandle(), 0, 0), p_pxDialog->GetHandle());
        Mgr().Tick();
    }

    CRecFolderOwner* m_pxOwner = nullptr;
};

}  // namespace

TEST_F(FolderBar, ThePlacesBarStacksSquareishButtons)
{
    struct SCase
    {
        const char* m_pkWhat;
        int32_t m_iWidth;
        int32_t m_iHeight;
    };
    const SCase axCases[] = {{"tall", 96, 230}, {"short", 96, 100}, {"narrow", 12, 230}, {"empty", 0, 0}};
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_pkWhat);
        CFolderButtonBar* pxBar = Bar(CFolderButtonBar::kiPlaces, krCase.m_iWidth, krCase.m_iHeight);
        // The count is asserted first because GetButton gives null for an index out of range, and
        // the loop below uses its result unchecked.
        ASSERT_EQ(pxBar->NumButtons(), 4);
        const YRct xFrame = pxBar->GetFrameSize();
        // A bar smaller than its frame has no room inside; the size is held at 0 and does not go
        // negative.
        const int32_t iInnerW = std::max(0, krCase.m_iWidth - xFrame.left - xFrame.right);
        const int32_t iInnerH = std::max(0, krCase.m_iHeight - xFrame.top - xFrame.bottom);
        // Height is a quarter of the bar or 11/12 of the width, whichever is less. With frame
        // sides of 2, for example, the tall bar gives min(226 / 4, 92 * 11 / 12) = min(56, 84) =
        // 56, and the narrow one min(56, 8 * 11 / 12) = 7.
        const int32_t iH = std::min(iInnerH / 4, iInnerW * 11 / 12);
        for (int32_t i = 0; i < 4; ++i) {
            const CButton* pkButton = pxBar->GetButton(i);
            EXPECT_EQ(pkButton->GetWidth(), iInnerW) << i;
            EXPECT_EQ(pkButton->GetHeight(), iH) << i;
            // The same ratio is checked by multiplying, which needs no rounding: 7 * 12 = 84 is
            // not above 8 * 11 = 88.
            EXPECT_LE(pkButton->GetHeight() * 12, pkButton->GetWidth() * 11) << i;
            EXPECT_EQ(pkButton->GetStoredPos().x, 0) << i;
            EXPECT_EQ(pkButton->GetStoredPos().y, iH * i) << i;
        }
    }
}

TEST_F(FolderBar, TheToolBarSharesTheFirstButtonsSize)
{
    CFolderButtonBar* pxBar = Bar(CFolderButtonBar::kiTools, 200, 40);
    ASSERT_EQ(pxBar->NumButtons(), 3);
    const CButton* pkFirst = pxBar->GetButton(0);
    // The test fixes no pixel size. It asks only that the buttons agree with the first one and
    // stand edge to edge in one row.
    const int32_t iW = pkFirst->GetWidth();
    for (int32_t i = 0; i < 3; ++i) {
        const CButton* pkButton = pxBar->GetButton(i);
        EXPECT_EQ(pkButton->GetWidth(), iW) << i;
        EXPECT_EQ(pkButton->GetHeight(), pkFirst->GetHeight()) << i;
        EXPECT_EQ(pkButton->GetStoredPos().x, iW * i) << i;
        EXPECT_EQ(pkButton->GetStoredPos().y, 0) << i;
    }
}

TEST_F(FolderBar, PicturesAndGermanTooltips)
{
    struct SCase
    {
        int32_t m_iMode;
        int32_t m_iButton;
        const char* m_pkToolTip;
    };
    const SCase axCases[] = {
        {CFolderButtonBar::kiPlaces, CFolderButtonBar::PB_MyFiles, "Eigene Dateien"},
        {CFolderButtonBar::kiPlaces, CFolderButtonBar::PB_Desktop, "Desktop"},
        {CFolderButtonBar::kiPlaces, CFolderButtonBar::PB_Workplace, "Arbeitsplatz"},
        {CFolderButtonBar::kiPlaces, CFolderButtonBar::PB_Network, "Netzwerkumgebung"},
        {CFolderButtonBar::kiTools, CFolderButtonBar::TB_Up, "Aufw\xC3\xA4rts"},
        {CFolderButtonBar::kiTools, CFolderButtonBar::TB_Delete, "L\xC3\xB6schen"},
        {CFolderButtonBar::kiTools, CFolderButtonBar::TB_NewFolder, "Neues Verzeichnis anlegen"},
        {7, CFolderButtonBar::TB_Up, "Aufw\xC3\xA4rts"},
    };
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_pkToolTip);
        CFolderButtonBar* pxBar = Bar(krCase.m_iMode, 96, 200);
        // The last row passes 7, which is neither mode; such a bar must behave as the tool bar.
        EXPECT_EQ(pxBar->IsPlacesBar(), krCase.m_iMode == CFolderButtonBar::kiPlaces);
        EXPECT_EQ(pxBar->GetButton(krCase.m_iButton)->GetToolTipText(), krCase.m_pkToolTip);
    }
    EXPECT_EQ(Bar(CFolderButtonBar::kiPlaces, 96, 200)->GetButton(-1), nullptr);
    // The tool bar has three buttons, so 3 is the first index past the end.
    EXPECT_EQ(Bar(CFolderButtonBar::kiTools, 96, 200)->GetButton(3), nullptr);
}

TEST_F(FolderBar, TheNewFolderDialogAsksItsOwnerAndClosesOnlyWhenTheFolderIsMade)
{
    {
        // Alone, before a parent of 320 pixels holds it to its width.
        const CNewFolderDialog xLone(0);
        EXPECT_EQ(xLone.GetWidth(), 350);
        EXPECT_EQ(xLone.GetHeight(), 68);
    }
    CNewFolderDialog* pxDialog = Dialog();
    EXPECT_EQ(pxDialog->GetText(), "Neuer Ordner");
    EXPECT_EQ(pxDialog->GetStyle(), 69);
    EXPECT_FALSE(pxDialog->GetSizable());
    EXPECT_EQ(pxDialog->GetOkButton()->GetCaption(), "OK");
    EXPECT_EQ(pxDialog->GetCancelButton()->GetCaption(), "Abbrechen");
    // The position is worked out from the width the dialog really has, not from the 350 it asked
    // for.
    EXPECT_EQ(pxDialog->GetStoredPos().x, kiScreenWidth / 2 - pxDialog->GetWidth() / 2) << "centred in its parent";
    EXPECT_EQ(pxDialog->GetStoredPos().y, kiScreenHeight / 2 - pxDialog->GetHeight() / 2);
    // The handle is kept because the pointer is no longer valid once the dialog has closed;
    // looking up the handle then gives null.
    const CWindowHandle iDialog = pxDialog->GetHandle();

    // RETURN in the empty field: the owner refuses, the dialog stays.
    Send(pxDialog, UIMsg::sEditUpd, pxDialog->GetNameEdit());
    EXPECT_EQ(m_pxOwner->m_asAsked, std::vector<std::string>({""}));
    ASSERT_NE(Mgr().GetWindow(iDialog), nullptr);

    // "OK" with a name: made, and the dialog goes.
    pxDialog->GetNameEdit()->SetText("Saves");
    Send(pxDialog, UIMsg::sBtnClik, pxDialog->GetOkButton());
    // The list still holds the refused empty name, which shows that the owner was asked exactly
    // once for each attempt.
    EXPECT_EQ(m_pxOwner->m_asAsked, std::vector<std::string>({"", "Saves"}));
    EXPECT_EQ(Mgr().GetWindow(iDialog), nullptr);

    // "Abbrechen" closes without asking.
    pxDialog = Dialog();
    const CWindowHandle iSecond = pxDialog->GetHandle();
    Send(pxDialog, UIMsg::sBtnClik, pxDialog->GetCancelButton());
    // Dialog() made a new owner, so an empty list proves that cancelling asked for nothing.
    EXPECT_TRUE(m_pxOwner->m_asAsked.empty());
    EXPECT_EQ(Mgr().GetWindow(iSecond), nullptr);
}

TEST_F(FolderBar, ANewFolderDialogWhoseOwnerIsGoneStaysOpen)
{
    CNewFolderDialog* pxDialog = Dialog();
    const CWindowHandle iDialog = pxDialog->GetHandle();
    // The dialog still holds the handle, but it leads to no window any more. "OK" then makes no
    // folder, so the dialog stays open.
    delete m_pxOwner;
    pxDialog->GetNameEdit()->SetText("Saves");
    Send(pxDialog, UIMsg::sBtnClik, pxDialog->GetOkButton());
    EXPECT_NE(Mgr().GetWindow(iDialog), nullptr);
    // Not an owner that makes folders: the same.
    auto* pxPlain = Add<CWindow>();
    auto* pxOther = Add<CNewFolderDialog>(pxPlain->GetHandle());
    const CWindowHandle iOther = pxOther->GetHandle();
    Send(pxOther, UIMsg::sBtnClik, pxOther->GetOkButton());
    EXPECT_NE(Mgr().GetWindow(iOther), nullptr);
}
