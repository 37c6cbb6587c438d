// The property view's rows that reach beyond the view: the link chooser
// and its pop-up, the picture, the file dialog, and the key rows of keyed
// items.
#include "../src/clnPropFile.h"
#include "../src/clnPropLink.h"
#include "SeqFakeObjs.h"
#include "SeqPropViewBench.h"
#include "clnSeq/clnActor.h"
#include "clnSeq/clnItemKeyPropCtrl.h"
#include "clnSeq/clnSeqKeyEntry.h"
#include "clnSeq/clnSeqLinkNames.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "wefa/wefaWindowMsg.h"
#include "yem/yImage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace propviewtest;

namespace {

// Tests the property rows that open other windows, read files or act on keys. The view tests show
// one row through the bench, work its control or the window it opens, and look at the "row:text"
// strings that the bench's control recorded. The key tests need no view: they ask a
// CItemKeyPropCtrl directly, and an editor that notes its calls shows what reached it. Pop-ups and
// dialogs hang on the desktop and can outlive the row that opened them, so the tests follow
// windows by handle wherever a step may destroy them.
const char* const kpkPropLinksText = R"(Root {
	LinkedGraphics {
		Torch = 'fx_torch'
		Weapons {
			Sword = 'gfx_sword'
		}
	}
})";

// A link row turns guids into actor names, so this fixture supplies a sequence of three named
// actors and makes it the host mode's sequence. The host gets a plain pointer and the fixture
// keeps ownership. The base TearDown deletes the windows before the members go, so no window
// outlives the sequence.
class PropLinkRows : public PropViewBench
{
protected:
    void SetUp() override
    {
        PropViewBench::SetUp();
        // The rising byte gives the three objects different ids. Tests use the order by index: 0
        // is hero, 1 is villain, 2 is dog.
        for (const char* pkName : {"hero", "villain", "dog"}) {
            CActor* pxActor = m_pxSequence->AddActor(m_xObjs.GetGuid(m_xObjs.Add(pkName, m_byNext++)));
            pxActor->SetName(pkName);
            m_vpxActors.push_back(pxActor);
        }
        m_xHost.m_xMode.m_pxSequence = m_pxSequence.get();
    }
    // Every item's text, depth first, branches marked with "/".
    static std::vector<std::string> TreeTexts(const CPropLinkTree& p_krTree, int32_t p_iItem)
    {
        std::vector<std::string> vsTexts;
        for (int32_t i = 0; i < p_krTree.ItemNumChildren(p_iItem); ++i) {
            const int32_t iChild = p_krTree.GetChildItem(p_iItem, i);
            const bool bBranch = p_krTree.ItemNumChildren(iChild) > 0;
            // The mark depends on having children, so a branch without any would be listed like a
            // leaf.
            vsTexts.push_back(std::string(p_krTree.GetItemText(iChild).c_str()) + (bBranch ? "/" : ""));
            for (const std::string& krText : TreeTexts(p_krTree, iChild)) {
                // Each level of recursion adds two blanks to the lines from below: "Sword" gets
                // two inside Weapons and two more inside GFX, which gives "    Sword".
                vsTexts.push_back("  " + krText);
            }
        }
        return vsTexts;
    }
    static int32_t FindItem(const CPropLinkTree& p_krTree, int32_t p_iParent, const char* p_pkText)
    {
        // Looks at direct children and does not descend, so a nested item is found by calling this
        // once per level. The first match wins.
        for (int32_t i = 0; i < p_krTree.ItemNumChildren(p_iParent); ++i) {
            const int32_t iChild = p_krTree.GetChildItem(p_iParent, i);
            if (p_krTree.GetItemText(iChild) == p_pkText) {
                return iChild;
            }
        }
        // A missing text yields -1, which is not a child index; callers pass it on unchecked, so a
        // pick's texts must exist in the tree.
        return -1;
    }

    seqtest::FakeObjs m_xObjs;
    uint8_t m_byNext = 1;
    std::unique_ptr<CSequence> m_pxSequence = std::make_unique<CSequence>(0.0);
    std::vector<CActor*> m_vpxActors;
};

}  // namespace

TEST_F(PropLinkRows, AnActorLinkShowsTheNameAndSendsTheGuid)
{
    const YStr sVillain = m_vpxActors[1]->GetGuid().ToString();
    // The third argument is the current link, the fourth the actor being edited. Here hero's row
    // links to villain.
    Show({Row(kiPropLink, "hand", sVillain.c_str(), m_vpxActors[0]->GetGuid().ToString().c_str())});
    CPropLinkList* pxList = Find<CPropLink>()->GetList();
    EXPECT_EQ(std::string(pxList->GetEdit().GetText().c_str()), "villain");
    // The three entries are "NoChange", "Clear" and the current link, so index 2 is villain.
    EXPECT_EQ(pxList->NumItems(), 3);
    // Moves off the current link and back to it, so that a fixed word and a guid are both sent.
    // The second text must be the guid, although the list displays "villain".
    pxList->Select(0);
    Tick();
    pxList->Select(2);
    Tick();
    EXPECT_EQ(m_xCtrl.m_vsSent, std::vector<std::string>({"0:NoChange", std::string("0:") + sVillain.c_str()}));
}

TEST_F(PropLinkRows, ThePopupListsOtherActorsAndTheGraphicsAndReportsALeaf)
{
    // The pop-ups below receive a pointer to a node inside this database, so it is declared
    // outside the loop and outlives them.
    CPropDB xLinks;
    ASSERT_TRUE(xLinks.LoadFromString(kpkPropLinksText).IsOk());
    // Hero is the edited actor, which is why the expected tree further down holds villain and dog
    // but not hero.
    Show({Row(kiPropLink, "hand", "NoChange", m_vpxActors[0]->GetGuid().ToString().c_str())});
    CPropLink* pxLink = Find<CPropLink>();
    struct Pick
    {
        const char* m_pkRoot;
        const char* m_pkBranch;
        const char* m_pkLeaf;
        std::string m_sSent;
    };
    // An empty m_sSent marks a pick that must send nothing. "Weapons" is such a pick: it is named
    // in the leaf column but has a child, so a double click on it must leave the pop-up open.
    const Pick axPicks[] = {
        {"Actors", nullptr, "dog", std::string("0:") + m_vpxActors[2]->GetGuid().ToString().c_str()},
        {"GFX", nullptr, "Torch", "0:fx_torch"},
        {"GFX", "Weapons", "Sword", "0:gfx_sword"},
        {"GFX", nullptr, "Weapons", ""},
    };
    for (const Pick& krPick : axPicks) {
        SCOPED_TRACE(krPick.m_pkLeaf);
        m_xCtrl.m_vsSent.clear();
        // The pop-up is told its link row by handle, not by pointer, and is built here directly
        // rather than through the row's button.
        auto* pxPopup = new CPropLinkPopup(pxLink->GetHandle(), m_pxSequence.get(), pxLink->GetActorGuid(),
                                           xLinks.GetRoot()->FindPath("LinkedGraphics", false));
        m_pxDesktop->AddChild(pxPopup);
        // A leaf pick destroys the pop-up, so the handle is taken first. Asking the manager for it
        // afterwards is valid, whereas pxPopup would dangle.
        const Weve::CWindowHandle iPopup = pxPopup->GetHandle();
        CPropLinkTree& rxTree = *pxPopup->GetTree();
        EXPECT_EQ(TreeTexts(rxTree, 0), std::vector<std::string>({"Actors/", "  villain", "  dog", "GFX/", "  Torch",
                                                                  "  Weapons/", "    Sword"}));
        // Item 0 is the tree's root. A pick with a branch goes one level deeper: GFX, then
        // Weapons, then Sword.
        int32_t iParent = FindItem(rxTree, 0, krPick.m_pkRoot);
        if (krPick.m_pkBranch != nullptr) {
            iParent = FindItem(rxTree, iParent, krPick.m_pkBranch);
        }
        rxTree.Select(FindItem(rxTree, iParent, krPick.m_pkLeaf));
        rxTree.OnLButtonDoubleClick();
        Tick();
        const bool bLeaf = !krPick.m_sSent.empty();
        EXPECT_EQ(m_xCtrl.m_vsSent, bLeaf ? std::vector<std::string>({krPick.m_sSent}) : std::vector<std::string>());
        EXPECT_EQ(Weve::CWindowMgr::Get().GetWindow(iPopup) == nullptr, bLeaf);
        // After a branch pick the pop-up is still alive and must be removed before the next round.
        // After a leaf pick it is already gone, and deleting it again would be a double delete.
        if (!bLeaf) {
            delete pxPopup;
        }
    }
}

TEST_F(PropLinkRows, TheButtonOpensAModalPopupThatARightReleaseCloses)
{
    // OpenPopup takes its graphics from the shared link names, so they must be loaded before the
    // button's action runs.
    ASSERT_TRUE(cln::CSeqLinkNames::Shared().LoadText(kpkPropLinksText));
    Show({Row(kiPropLink, "hand", "NoChange", "")});
    Find<CPropLink>()->OpenPopup();
    // The shared names live on after this test, so other text is loaded before an ASSERT can leave
    // the function. The tree checked below still has its graphics, so it does not follow later
    // loads.
    cln::CSeqLinkNames::Shared().LoadText("Root");
    // The cast gives null both when no modal window exists and when the modal one is of another
    // type, so the next line covers both.
    auto* pxPopup = dynamic_cast<CPropLinkPopup*>(Weve::CWindowMgr::Get().GetModalWindow());
    ASSERT_NE(pxPopup, nullptr);
    EXPECT_EQ(pxPopup->GetParentWindow(), m_pxDesktop);
    EXPECT_EQ(Xy(pxPopup->GetSize()), std::make_pair(200, 300));
    // All three actors: the row edits none of them. The graphics come from the links file.
    EXPECT_EQ(TreeTexts(*pxPopup->GetTree(), 0),
              std::vector<std::string>(
                  {"Actors/", "  hero", "  villain", "  dog", "GFX/", "  Torch", "  Weapons/", "    Sword"}));
    const Weve::CWindowHandle iPopup = pxPopup->GetHandle();
    // The message goes to the tree, not to the pop-up: the release happens over the child, and the
    // whole pop-up has to close.
    pxPopup->GetTree()->DispatchMessage(Weve::WefaMakeMessage(Weve::UIMsg::sMRUp, 0, 0));
    Tick();
    EXPECT_EQ(Weve::CWindowMgr::Get().GetWindow(iPopup), nullptr);
    // The modal state must end together with the window, or the manager would still report a modal
    // window.
    EXPECT_EQ(Weve::CWindowMgr::Get().GetModalWindow(), nullptr);
    EXPECT_TRUE(m_xCtrl.m_vsSent.empty());
}

namespace {

// Makes a temporary folder the host's data root, so that picture names resolve against files the
// test wrote itself.
class PropPictureRows : public PropViewBench
{
protected:
    void SetUp() override
    {
        PropViewBench::SetUp();
        m_xHost.m_sDataRoot = m_xRoot.Path().generic_string().c_str();
    }
    // Binary mode keeps the bytes exact on Windows. A failed ASSERT returns from this helper
    // alone, and the calling test goes on.
    void WriteBytes(const char* p_pkName, const std::vector<uint8_t>& p_krvBytes) const
    {
        FILE* pxFile = std::fopen((m_xRoot / p_pkName).string().c_str(), "wb");
        ASSERT_NE(pxFile, nullptr);
        std::fwrite(p_krvBytes.data(), 1, p_krvBytes.size(), pxFile);
        std::fclose(pxFile);
    }

    tltest::CTempDir m_xRoot{"propview"};
};

}  // namespace

TEST_F(PropPictureRows, APictureLoadsScaledOrWarnsAndShowsNoImage)
{
    YImage xRed;
    ASSERT_TRUE(xRed.Create(4, 2, 32));
    xRed.FillRect(YRct(0, 0, 4, 2), 0xFFFF0000u);
    ASSERT_TRUE(xRed.SaveTGA((m_xRoot / "red.tga").string().c_str()));
    // A header that claims 60000 x 60000 pixels and holds none of them.
    WriteBytes("huge.tga", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x60, 0xEA, 0x60, 0xEA, 32, 0x28});
    struct Case
    {
        const char* m_pkName;
        bool m_bLoads;
    };
    // The leading slash of "/red.tga" still means a file under the data root. The picture lies in
    // the root itself, so "../red.tga" must not find it.
    const Case axCases[] = {
        {"/red.tga", true}, {"missing.tga", false}, {"huge.tga", false}, {"../red.tga", false}, {"", false},
    };
    for (const Case& krCase : axCases) {
        SCOPED_TRACE(krCase.m_pkName);
        // Starts before Show, because the picture is loaded while the rows are built. A new
        // capture per case keeps one case's warning out of the next.
        tltest::CLogCapture xLog;
        Show({Row(kiPropPicture, "", krCase.m_pkName)});
        CPropPicture* pxPicture = Find<CPropPicture>();
        ASSERT_NE(pxPicture, nullptr);
        // The control has the same size whether or not its file loads, so a missing picture does
        // not shift the layout.
        EXPECT_EQ(Xy(pxPicture->GetSize()), std::make_pair(100, 100));
        EXPECT_EQ(pxPicture->GetBitmap().IsNotNull(), krCase.m_bLoads);
        // The warning quotes the name as the row gave it, not the path made from it.
        const std::string sWarning = std::string("can't load pic file: '") + krCase.m_pkName + "'";
        EXPECT_EQ(xLog.Has(sWarning), !krCase.m_bLoads);
        if (krCase.m_bLoads) {
            const Weve::CBitmap& krBitmap = *pxPicture->GetBitmap().GetBitmap();
            // The 4 x 2 source is stretched to the full square; its proportions are not kept.
            EXPECT_EQ(Xy(krBitmap.GetSize()), std::make_pair(100, 100));
            EXPECT_EQ(krBitmap.GetPixels()[0], 0xFF00u);
            // Index 9999 is the last pixel. Red in both the first and the last shows that the
            // picture was scaled, not merely copied into a corner.
            EXPECT_EQ(krBitmap.GetPixels()[100 * 100 - 1], 0xFF00u);
        }
    }
}

TEST_F(PropViewBench, TheFileButtonOpensAModalLoadDialogWithItsFilters)
{
    // Filters are separated by "|", and a comma parts the name from the pattern. This text has
    // two, hence the two entries in the dialog's type field.
    Show({Row(kiPropFile, "", "", "WAV Files,*.wav|All,*.*")});
    auto* pxButton = Find<CPropFileButton>();
    EXPECT_EQ(Xy(pxButton->GetSize()), std::make_pair(30, 20));
    pxButton->DoOnClick();
    auto* pxDialog = dynamic_cast<CPropFileDialog*>(Weve::CWindowMgr::Get().GetModalWindow());
    ASSERT_NE(pxDialog, nullptr);
    EXPECT_EQ(pxDialog->GetParentWindow(), m_pxDesktop);
    EXPECT_EQ(pxDialog->GetType(), Weve::CLoadSaveDialog::DT_Open);
    ASSERT_NE(pxDialog->GetTypeField(), nullptr);
    EXPECT_EQ(pxDialog->GetTypeField()->NumItems(), 2);
    // The row went away before the user confirmed: nothing is sent.
    m_pxView->Init(nullptr);
    // The rows are cleared during the tick, so pxButton must not be used from here on. The dialog
    // is a child of the desktop and survives.
    Tick();
    pxDialog->OnOpen();
    EXPECT_TRUE(m_xCtrl.m_vsSent.empty());
    delete pxDialog;
}

TEST(PropFileRows, EmptyFolderAndFilterFallBack)
{
    propviewtest::ViewHost xHost;
    xHost.m_sDataRoot = "C:/game";
    // The button is built without the bench, so the test sets up a window manager itself. The
    // manager is shut first, then given a platform, and is shut again before the local platform
    // goes out of scope.
    Weve::CWindowMgr::ShutStatic();
    wefatest::CTestUIPlatform xPlatform;
    Weve::CWindowMgr::SetNextPlatform(&xPlatform);
    {
        // The inner scope destroys the button while the window manager still exists.
        CPropFileButton xButton(0, "", "");
        EXPECT_EQ(std::string(xButton.GetFolder().c_str()), "C:/game");
        EXPECT_EQ(std::string(xButton.GetFilters().c_str()), "All Files,*.*");
    }
    Weve::CWindowMgr::ShutStatic();
    Weve::CWindowMgr::SetNextPlatform(nullptr);
    struct Case
    {
        const char* m_pkPath;
        const char* m_pkSent;
    };
    // The text after the first "/Data/Base/Sequences/" is kept: in the second case the later
    // occurrence stays in the result. Without the closing slash nothing matches, and the path
    // comes back unchanged.
    const Case axCases[] = {
        {"C:/g/Data/Base/Sequences/intro/a.seq", "intro/a.seq"},
        {"/Data/Base/Sequences/x/Data/Base/Sequences/b.seq", "x/Data/Base/Sequences/b.seq"},
        {"C:/g/Data/Base/Sequences", "C:/g/Data/Base/Sequences"},
        {"", ""},
    };
    for (const Case& krCase : axCases) {
        EXPECT_EQ(std::string(cln::PropSequencePath(krCase.m_pkPath).c_str()), krCase.m_pkSent);
    }
}

namespace {

// Notes moves and deletes without carrying them out, so the selected entry's frame stays as the
// test set it. The flag decides whether a selected key is reported or null.
struct KeyEditor : seqtest::SeqEditor
{
    const SeqKeyEntry* GetSelectedKeyEntry() const override { return m_bSelected ? &m_xSelected : nullptr; }
    void MoveSelectedKey(int32_t p_iFrame) override { m_viMoves.push_back(p_iFrame); }
    void DeleteSelectedKey() override { ++m_iDeletes; }
    bool m_bSelected = false;
    SeqKeyEntry m_xSelected;
    std::vector<int32_t> m_viMoves;
    int32_t m_iDeletes = 0;
};

struct KeyBench
{
    KeyBench()
    {
        // At 25 frames a second, 10 s give the frame row's upper limit of 250, and the item's
        // start at 2 s is frame 50.
        m_pxSequence->SetLength(10.0);
        m_xEditor.m_pxSequence = m_pxSequence.get();
        m_pxSequence->SetEditor(&m_xEditor);
        auto pxItem = std::make_unique<seqtest::TestGlobalItem>(SeqGlobalKind::Fading, 2.0f);
        // The plain pointer is taken before the item moves into the sequence, which owns it from
        // then on.
        m_pxItem = pxItem.get();
        m_pxSequence->GetGlobalItems().Insert(std::move(pxItem));
    }

    seqtest::SeqHost m_xHost;
    std::unique_ptr<CSequence> m_pxSequence = std::make_unique<CSequence>(0.0);
    KeyEditor m_xEditor;
    seqtest::TestGlobalItem* m_pxItem = nullptr;
};

}  // namespace

TEST(PropKeyRows, TheFrameRowFollowsTheSelectedKeyAndMovesIt)
{
    KeyBench xBench;
    // Both rounds share one bench. The selection and the list of moves are reset by hand, while
    // the delete count runs on, hence 1 in the first round and 2 in the second.
    for (bool bLogs : {true, false}) {
        SCOPED_TRACE(bLogs);
        CItemKeyPropCtrl xCtrl(*xBench.m_pxItem, bLogs);
        xBench.m_xEditor.m_bSelected = false;
        ASSERT_EQ(xCtrl.GetNumProperties(), 2);
        PropRowDesc xFrame = xCtrl.GetProperty(0);
        EXPECT_EQ(xFrame.m_iKind, kiPropInt);
        EXPECT_EQ(std::string(xFrame.m_sLabel.c_str()), "frame:");
        EXPECT_EQ(std::string(xFrame.m_sChoices.c_str()), "0\t250\t1");
        // Without a selected key the row shows the item's own start, frame 50, and is disabled.
        EXPECT_EQ(std::string(xFrame.m_sValue.c_str()), "50");
        EXPECT_FALSE(xFrame.m_bEnabled);
        const PropRowDesc xDelete = xCtrl.GetProperty(1);
        EXPECT_EQ(xDelete.m_iKind, kiPropButton);
        EXPECT_EQ(std::string(xDelete.m_sLabel.c_str()), "Delete Key");
        EXPECT_TRUE(xDelete.m_bEnabled);
        // Without a selection the rows change nothing.
        EXPECT_FALSE(xCtrl.SetProperty(0, "60"));
        EXPECT_FALSE(xCtrl.SetProperty(1, "Delete Key"));
        EXPECT_TRUE(xBench.m_xEditor.m_viMoves.empty());

        xBench.m_xEditor.m_bSelected = true;
        xBench.m_xEditor.m_xSelected.m_iFrame = 12;
        xFrame = xCtrl.GetProperty(0);
        // A key's frame counts from the item's start, the row's from the start of the sequence: 50
        // + 12 = 62.
        EXPECT_EQ(std::string(xFrame.m_sValue.c_str()), "62");
        EXPECT_TRUE(xFrame.m_bEnabled);
        tltest::CLogCapture xLog;
        EXPECT_FALSE(xCtrl.SetProperty(0, "70"));
        // The way back subtracts the start: 70 - 50 = 20. SetProperty answers false although the
        // move was passed on, so the result does not tell whether the edit took effect.
        EXPECT_EQ(xBench.m_xEditor.m_viMoves, std::vector<int32_t>({20}));
        EXPECT_EQ(xLog.Has("CItemCtrlVisPath::SetProperty() MoveSelKey -> 20"), bLogs);
        EXPECT_FALSE(xCtrl.SetProperty(1, "Delete Key"));
        EXPECT_EQ(xBench.m_xEditor.m_iDeletes, bLogs ? 1 : 2);
        xBench.m_xEditor.m_viMoves.clear();
    }
}
