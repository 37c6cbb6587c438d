// The text item and its window on a desktop of the toolkit: showing by
// mode and option, sizing to the lines, the scroll placements, dragging,
// the rows and the old text kind in sequence files.
#include "../../../Wefa/tests/WefaPlatformStandIn.h"
#include "SeqItemRecord.h"
#include "SeqTestSupport.h"
#include "clnSeq/clnItemText.h"
#include "clnSeq/clnItemTextWnd.h"
#include "clnSeq/clnSeqFactory.h"
#include "testing/tlByteStream.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlTempDir.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaBmpFont.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "yem/yArc.h"
#include "yem/yConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace seqtest;

namespace {

const CFourCC kxNoSkin{"NONE"};

// Base class instead of a member: bases are built in the order they are listed, so the vector
// exists before CBitmapDevice is given its data pointer. As a member of TextDevice it would be
// built only after that base.
struct TextStore
{
    // Holds 1024 x 768 = 786432 pixels of 16 bits. The size has to match the numbers the
    // TextDevice constructor passes on.
    std::vector<uint16_t> m_aiStore = std::vector<uint16_t>(1024 * 768);
};

// Fonts 20 pixels high, every character 5 pixels wide.
class TextDevice : private TextStore, public Weve::CBitmapDevice
{
public:
    TextDevice() : Weve::CBitmapDevice(m_aiStore.data(), 1024, 768, 1024) {}
    // Makes a heap font that keeps the asked spec but reports the same metrics for each size, so a
    // line stays 20 pixels high even when a test asks for size 36. ReleaseFont deletes what is
    // made here.
    Weve::CFont* CreateFont(int32_t p_iSize, const YStr& p_krFace, int32_t, bool p_bFixed, int32_t p_iWeight,
                            int32_t p_iStyle) override
    {
        Weve::SFontSpec xSpec;
        xSpec.m_iSize = p_iSize;
        xSpec.m_sFace = p_krFace;
        xSpec.m_bFixed = p_bFixed;
        xSpec.m_iWeight = p_iWeight;
        xSpec.m_iStyle = p_iStyle;
        auto* pxFont = new Weve::CBmpFont(xSpec);
        pxFont->SetMetrics(20, 16, 4);
        return pxFont;
    }
    void ReleaseFont(Weve::CFont* p_pxFont) override { delete p_pxFont; }
    // The width depends on the character count alone, so the tests can work it out by hand:
    // "words" gives 5 * 5 = 25.
    int32_t GetTextWidth(Weve::CFont*, const YStr& p_krText) override { return 5 * p_krText.GetLength(); }
};

class TextHost : public SeqHost
{
public:
    // m_xConfig takes its folders from m_xFolder, so m_xFolder has to stay declared before it:
    // members are built in declaration order. They are destroyed in reverse, so the folder also
    // outlives the configuration.
    TextHost() : m_xConfig(tltest::TempBaseFolders(m_xFolder.Path()), "Co", "Prod") { m_xConfig.SetSaveAtExit(false); }
    Weve::CWindow* GetDesktopWindow() override { return m_pxDesktop; }
    YConfig* GetConfig() override { return &m_xConfig; }
    Weve::CWindow* m_pxDesktop = nullptr;
    tltest::CTempDir m_xFolder{"seqtext"};
    YConfig m_xConfig;
};

class SeqItemText : public ::testing::Test
{
protected:
    // The manager is shut down first, then given this fixture's platform, and only then used
    // through Get(). The host learns the desktop before a test adds an item, because the item's
    // window becomes a child of that desktop.
    void SetUp() override
    {
        Weve::CWindowMgr::ShutStatic();
        Weve::CWindowMgr::SetNextPlatform(&m_xPlatform);
        m_pxDesktop = new Weve::CWindow();
        m_pxDesktop->SetVisualization(kxNoSkin);
        Weve::CWindowMgr::Get().AddDevice(&m_xDevice, 0, 0, 1024, 768, m_pxDesktop);
        m_xHost.m_pxDesktop = m_pxDesktop;
        m_pxSequence = std::make_unique<CSequence>(0.0);
    }
    // The sequence goes first, so its items and their windows are destroyed while the desktop
    // still lives. The fixture owns the desktop and deletes it once the device is removed. The
    // platform pointer is cleared at the end because it points to a member of this fixture.
    void TearDown() override
    {
        m_pxSequence.reset();
        Weve::CWindowMgr::Get().RemoveDevice(&m_xDevice);
        delete m_pxDesktop;
        Weve::CWindowMgr::ShutStatic();
        Weve::CWindowMgr::SetNextPlatform(nullptr);
    }
    // Adds an item to the global items, which take ownership. The reference is taken before the
    // move, as the pointer is empty afterwards, and holds until the sequence drops the item.
    CItemText& Add(float p_fStart, float p_fLength)
    {
        auto pxItem = std::make_unique<CItemText>();
        CItemText& rxItem = *pxItem;
        rxItem.SetStart(p_fStart, false);
        rxItem.SetLength(p_fLength, false);
        m_pxSequence->GetGlobalItems().Insert(std::move(pxItem));
        return rxItem;
    }
    // Reads the flag through the item's window, so it may be called only while the item still has
    // one.
    static bool Shown(const CItemText& p_krItem) { return p_krItem.GetWindow()->HasFlag(Weve::WF_Visible); }

    wefatest::CTestUIPlatform m_xPlatform;
    TextDevice m_xDevice;
    Weve::CWindow* m_pxDesktop = nullptr;
    TextHost m_xHost;
    std::unique_ptr<CSequence> m_pxSequence;
};

}  // namespace

TEST_F(SeqItemText, TheOptionHidesTextsInTheGameButNotInTheLevelEditor)
{
    CItemText& rxItem = Add(0.0f, 5.0f);
    ASSERT_NE(rxItem.GetWindow(), nullptr);
    EXPECT_EQ(rxItem.GetWindow()->GetParentWindow(), m_pxDesktop);
    EXPECT_FALSE(Shown(rxItem));
    m_xHost.m_xConfig.SetB(CItemText::kpkShowKey, false);
    struct Case
    {
        int32_t m_iMode;
        bool m_bOption;
        bool m_bShown;
    };
    // With the option off the game hides the text and the level editor still shows it; with the
    // option on the game shows it too.
    const Case kaxCases[] = {
        {cln::IModeView::kiKindGame, false, false},
        {cln::IModeView::kiKindLevelEditor, false, true},
        {cln::IModeView::kiKindGame, true, true},
    };
    // Start decides the visibility anew from the mode and the option, and End hides the window in
    // each case. Every round therefore begins with a hidden window, and a shown one is the work of
    // its own Start.
    for (const Case& krCase : kaxCases) {
        m_xHost.m_xMode.m_iKind = krCase.m_iMode;
        m_xHost.m_xConfig.SetB(CItemText::kpkShowKey, krCase.m_bOption);
        rxItem.Start(*m_pxSequence);
        EXPECT_EQ(Shown(rxItem), krCase.m_bShown) << krCase.m_iMode << " " << krCase.m_bOption;
        rxItem.End(*m_pxSequence);
        EXPECT_FALSE(Shown(rxItem));
    }
    // Without a mode the option decides.
    m_xHost.m_bHasMode = false;
    m_xHost.m_xConfig.SetB(CItemText::kpkShowKey, false);
    rxItem.Start(*m_pxSequence);
    EXPECT_FALSE(Shown(rxItem));
}

TEST_F(SeqItemText, TheWindowSizesToItsLinesAndKeepsItsClassDescription)
{
    CItemText& rxItem = Add(0.0f, 5.0f);
    // The literal holds a backslash and an n, not a line feed. The item itself turns that pair
    // into a line break, as the height of two lines below shows.
    rxItem.SetText(YStr("two\\nwords"));
    Weve::CWindowMgr::Get().Tick();
    // Five pixels a character: "words" is the wider line.
    EXPECT_EQ(rxItem.GetWindow()->GetSize().x, 25);
    // Two lines of 20 pixels and 10 more make 50. The single line further down gives 20 + 10 = 30,
    // and its eight characters a width of 8 * 5 = 40.
    EXPECT_EQ(rxItem.GetWindow()->GetSize().y, 2 * 20 + 10);
    rxItem.SetText(YStr("one line"));
    Weve::CWindowMgr::Get().Tick();
    EXPECT_EQ(rxItem.GetWindow()->GetSize().x, 40);
    EXPECT_EQ(rxItem.GetWindow()->GetSize().y, 30);
    EXPECT_STREQ(rxItem.GetWindow()->GetClassDescription().c_str(), "CStaticCtrl Label = one line");
    // The toolkit's alpha option is off for the text window.
    YStr sAlpha;
    EXPECT_TRUE(rxItem.GetWindow()->GetAttrib(YStr("wefaalpha"), sAlpha));
    EXPECT_EQ(sAlpha, YStr("0"));

    // The desktop going first takes the window; the item lets go of it.
    Weve::CWindowMgr::Get().RemoveDevice(&m_xDevice);
    // The text window is a child of the desktop and is deleted with it, while the item stays in
    // the sequence. A new desktop is put in place so that TearDown has one to remove and delete.
    delete m_pxDesktop;
    m_pxDesktop = new Weve::CWindow();
    Weve::CWindowMgr::Get().AddDevice(&m_xDevice, 0, 0, 1024, 768, m_pxDesktop);
    EXPECT_EQ(rxItem.GetWindow(), nullptr);
    // With no window left, starting and updating must still run, and the text is kept in the item
    // itself.
    rxItem.Start(*m_pxSequence);
    rxItem.Update(*m_pxSequence, 1.0f);
    rxItem.SetText(YStr("still safe"));
    EXPECT_EQ(rxItem.GetText(), YStr("still safe"));
}

TEST_F(SeqItemText, ScrollPlacementsFollowTheTimeAndALengthOfZeroHasRunThrough)
{
    CItemText& rxItem = Add(0.0f, 5.0f);
    // From bottom to top the window travels the desktop's height plus its own, 768 + 40 = 808
    // pixels. It starts just below the desktop at 768, is at 768 - 404 = 364 half way and ends
    // just above it at -40.
    rxItem.SetScrollMode(CItemText::kiBottomTop);
    const YPnt xDesk(1024, 768);
    const YPnt xWnd(100, 40);
    EXPECT_EQ(rxItem.PlaceAt(0.0, xDesk, xWnd).y, 768);
    EXPECT_EQ(rxItem.PlaceAt(0.5, xDesk, xWnd).y, 364);
    EXPECT_EQ(rxItem.PlaceAt(1.0, xDesk, xWnd).y, -40);

    struct Case
    {
        int32_t m_iMode;
        double m_fProgress;
        int32_t m_iX;
        int32_t m_iY;
    };
    // pos (512, 384) in the 1024 x 768 frame on a 2048 x 1536 desktop.
    const YPnt xBig(2048, 1536);
    // The stored position is scaled by 2 here, giving (1024, 768), and a scroll replaces only the
    // coordinate it moves. Left to right at one half is -100 + 0.5 * (2048 + 100) = 974. The
    // unknown mode 7 is placed like kiStill.
    const Case kaxCases[] = {
        {CItemText::kiStill, 0.7, 1024, 768},      {CItemText::kiTopBottom, 0.0, 1024, -40},
        {CItemText::kiTopBottom, 1.0, 1024, 1536}, {CItemText::kiLeftRight, 0.5, 974, 768},
        {CItemText::kiRightLeft, 1.0, -100, 768},  {7, 0.5, 1024, 768},
    };
    rxItem.SetPosition(512, 384);
    for (const Case& krCase : kaxCases) {
        rxItem.SetScrollMode(krCase.m_iMode);
        const YPnt xAt = rxItem.PlaceAt(krCase.m_fProgress, xBig, xWnd);
        EXPECT_EQ(xAt.x, krCase.m_iX) << krCase.m_iMode << " " << krCase.m_fProgress;
        EXPECT_EQ(xAt.y, krCase.m_iY) << krCase.m_iMode << " " << krCase.m_fProgress;
    }

    // Through Update: the desktop's size and the window's own.
    rxItem.SetPosition(0, 0);
    rxItem.SetScrollMode(CItemText::kiBottomTop);
    rxItem.GetWindow()->SetSize(100, 40);
    // The item starts at 0 and lasts 5, so 2.5 is a progress of one half and gives the 364 from
    // above.
    rxItem.Update(*m_pxSequence, 2.5f);
    EXPECT_EQ(rxItem.GetWindow()->GetPos().y, 364);
    // No progress can be divided out of a length of zero. It counts as 1, the end of the scroll,
    // so the window is at -40 even at time 0.
    rxItem.SetLength(0.0f, false);
    rxItem.Update(*m_pxSequence, 0.0f);
    EXPECT_EQ(rxItem.GetWindow()->GetPos().y, -40);
}

TEST_F(SeqItemText, DraggingInTheEditorStoresTheDesktopPosition)
{
    CItemText& rxItem = Add(0.0f, 5.0f);
    CItemTextWnd& rxWindow = *rxItem.GetWindow();
    rxWindow.SetPos(100, 100);
    // Not draggable without an editor window.
    rxWindow.DispatchMessage(Weve::WefaMakeMessage(Weve::UIMsg::sMLDown, Weve::WefaPackPos(5, 5), 0));
    EXPECT_FALSE(rxWindow.IsDragging());
    SeqJournal xJournal;
    SeqWindow xCtrl(xJournal);
    // An editor window on the item is what makes its text window draggable. The same press that
    // did nothing before now starts a drag.
    rxItem.SetCtrl(&xCtrl);
    EXPECT_TRUE(rxWindow.IsDraggable());
    rxWindow.DispatchMessage(Weve::WefaMakeMessage(Weve::UIMsg::sMLDown, Weve::WefaPackPos(5, 5), 0));
    EXPECT_TRUE(rxWindow.IsDragging());
    EXPECT_EQ(Weve::CWindowMgr::Get().GetCaptureWindow(), &rxWindow);
    // The window moves by the difference between this point and the press: (25, 15) - (5, 5) =
    // (20, 10), so (100, 100) becomes (120, 110). The item stores the same numbers because the
    // desktop has the size of the 1024 x 768 frame.
    rxWindow.DispatchMessage(Weve::WefaMakeMessage(Weve::UIMsg::sMMove, Weve::WefaPackPos(25, 15), 0));
    EXPECT_EQ(rxWindow.GetPos().x, 120);
    EXPECT_EQ(rxWindow.GetPos().y, 110);
    EXPECT_EQ(rxItem.GetPosX(), 120);
    EXPECT_EQ(rxItem.GetPosY(), 110);
    rxWindow.DispatchMessage(Weve::WefaMakeMessage(Weve::UIMsg::sMLUp, Weve::WefaPackPos(25, 15), 0));
    EXPECT_FALSE(rxWindow.IsDragging());
    EXPECT_EQ(Weve::CWindowMgr::Get().GetCaptureWindow(), nullptr);
    // Moves after the button went up move nothing.
    rxWindow.DispatchMessage(Weve::WefaMakeMessage(Weve::UIMsg::sMMove, Weve::WefaPackPos(60, 60), 0));
    EXPECT_EQ(rxWindow.GetPos().x, 120);
    // The item outlives xCtrl, a local of this test, so the link has to be cut before the test
    // ends.
    rxItem.SetCtrl(nullptr);
    EXPECT_FALSE(rxWindow.IsDraggable());
}

TEST_F(SeqItemText, RowsNameAndSetEveryField)
{
    CItemText& rxItem = Add(0.0f, 5.0f);
    std::unique_ptr<CItemPropCtrl> pxCtrl = rxItem.NewPropCtrl(nullptr);
    // The rows are addressed by index: 2 is the text, 4 to 6 are face, size and alignment, 8 is
    // the scroll mode, 9 and 10 are the position. Inserting a row shifts all the later numbers in
    // this test.
    ASSERT_EQ(pxCtrl->GetNumProperties(), 11);
    EXPECT_EQ(pxCtrl->GetProperty(2).m_sChoices, YStr("TEXT"));
    EXPECT_EQ(pxCtrl->GetProperty(3).m_iKind, kiPropSeparator);
    EXPECT_EQ(pxCtrl->GetProperty(7).m_iKind, kiPropSeparator);
    EXPECT_EQ(pxCtrl->GetProperty(4).m_sValue, YStr("Courier New"));
    EXPECT_EQ(pxCtrl->GetProperty(5).m_sValue, YStr("24"));
    EXPECT_EQ(pxCtrl->GetProperty(6).m_sValue, YStr("Center"));
    EXPECT_EQ(pxCtrl->GetProperty(9).m_sChoices, YStr("0\t1024\t1"));
    EXPECT_EQ(pxCtrl->GetProperty(10).m_sChoices, YStr("0\t768\t1"));

    // A tab in the text makes its row a choice list in the view.
    EXPECT_FALSE(pxCtrl->SetProperty(2, YStr("a\tb")));
    EXPECT_EQ(pxCtrl->GetProperty(2).m_sChoices, YStr("a\tb"));
    // False does not mean that the value was refused: the face and the size are both stored, as
    // the next checks show.
    EXPECT_FALSE(pxCtrl->SetProperty(4, YStr("Tahoma")));
    EXPECT_FALSE(pxCtrl->SetProperty(5, YStr("36")));
    EXPECT_EQ(rxItem.GetFontFace(), YStr("Tahoma"));
    EXPECT_EQ(rxItem.GetFontSize(), 36);
    EXPECT_EQ(rxItem.GetFontWeight(), 5);
    EXPECT_EQ(rxItem.GetWindow()->GetFontObject() != nullptr, true);

    const struct
    {
        const char* m_pkText;
        int32_t m_iAlign;
        const char* m_pkShown;
    } kaxAligns[] = {{"Right", 2, "Right"}, {"Center", 1, "Center"}, {"Left", 0, "Left"}, {"middle", 0, "Left"}};
    // Each word is stored as a number, passed on to the window and shown again as a word. The
    // unknown "middle" ends as 0 and reads "Left".
    for (const auto& krCase : kaxAligns) {
        pxCtrl->SetProperty(6, YStr(krCase.m_pkText));
        EXPECT_EQ(rxItem.GetAlignment(), krCase.m_iAlign) << krCase.m_pkText;
        EXPECT_EQ(rxItem.GetWindow()->GetTextAlignH(), krCase.m_iAlign);
        EXPECT_EQ(pxCtrl->GetProperty(6).m_sValue, YStr(krCase.m_pkShown));
    }
    for (const char* pkMode : {"Still", "BottomTop", "TopBottom", "LeftRight", "RightLeft"}) {
        pxCtrl->SetProperty(8, YStr(pkMode));
        EXPECT_EQ(pxCtrl->GetProperty(8).m_sValue, YStr(pkMode));
    }
    // The loop left the mode at RightLeft, so an unknown name really sets kiStill and does not
    // just keep the old mode.
    pxCtrl->SetProperty(8, YStr("Spiral"));
    EXPECT_EQ(rxItem.GetScrollMode(), CItemText::kiStill);
    pxCtrl->SetProperty(9, YStr("300"));
    pxCtrl->SetProperty(10, YStr("200"));
    // The position rows move the window at once, without an Update. On this desktop the scale is
    // 1, so 300 and 200 arrive unchanged.
    EXPECT_EQ(rxItem.GetWindow()->GetPos().x, 300);
    EXPECT_EQ(rxItem.GetWindow()->GetPos().y, 200);
}

TEST_F(SeqItemText, AnUnknownScrollModeFromAFileShowsStillAndTheOldKindLeavesNoEntry)
{
    CItemText& rxItem = Add(1.0f, 5.0f);
    rxItem.SetText(YStr("Credits"));
    rxItem.SetPosition(10, 20);
    rxItem.SetScrollMode(7);
    const std::vector<uint8_t> viBytes = ItemWritten(rxItem);
    std::unique_ptr<CSeqGlobalItem> pxRead = cln::NewSeqGlobalItem(static_cast<int32_t>(SeqGlobalKind::Text));
    ASSERT_EQ(ItemRead(*pxRead, viBytes), YArc::kiReading);
    auto& rxRead = static_cast<CItemText&>(*pxRead);
    // The unknown number survives reading as it is. Only the views of it fall back: the row says
    // "Still" and PlaceAt returns the stored y of 20.
    EXPECT_EQ(rxRead.GetScrollMode(), 7);
    EXPECT_EQ(rxRead.GetWindow()->GetText(), YStr("Credits"));
    std::unique_ptr<CItemPropCtrl> pxCtrl = rxRead.NewPropCtrl(nullptr);
    EXPECT_EQ(pxCtrl->GetProperty(8).m_sValue, YStr("Still"));
    EXPECT_EQ(rxRead.PlaceAt(0.5, YPnt(1024, 768), YPnt(50, 30)).y, 20);

    // A sequence holding one text item, written with it as the old kind 3.
    tltest::ByteStream xStream;
    YArc xOut;
    xOut.OpenWrite(&xStream);
    m_pxSequence->DoYArc(xOut);
    ASSERT_TRUE(xOut.Writing());
    std::vector<uint8_t> viFile = xStream.m_viBytes;
    // The item's own bytes are used to find its record inside the sequence file, so the test needs
    // no fixed offset.
    const std::vector<uint8_t> viRecord = ItemWritten(rxItem);
    const int32_t iText = static_cast<int32_t>(SeqGlobalKind::Text);
    const auto* pkKind = reinterpret_cast<const uint8_t*>(&iText);
    auto xAt = std::search(viFile.begin(), viFile.end(), viRecord.begin(), viRecord.end());
    ASSERT_NE(xAt, viFile.end());
    // The kind is a 32-bit number directly before the record. It is checked before it is patched,
    // and the patch changes only its first byte, which is enough on a little-endian machine for
    // values below 256.
    ASSERT_TRUE(std::equal(pkKind, pkKind + 4, xAt - 4));
    *(xAt - 4) = static_cast<uint8_t>(SeqGlobalKind::OldText);
    CSequence xRead(0.0);
    tltest::ByteStream xIn(std::move(viFile));
    YArc xArc;
    xArc.OpenRead(&xIn);
    xRead.DoYArc(xArc);
    // The archive is still reading, so the old record was read to its end and dropped without an
    // error.
    EXPECT_EQ(xArc.GetMode(), YArc::kiReading);
    EXPECT_EQ(xRead.GetGlobalItems().NumItems(), 0);
    // The two children are the windows of rxItem and rxRead. The dropped item has left no window
    // on the desktop.
    EXPECT_EQ(m_pxDesktop->NumOwnChildren(), 2);
}
