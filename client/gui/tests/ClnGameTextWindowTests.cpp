// The game text windows over a recording application host: texts set once,
// fonts and colour names with and without a skin, lightened player colours,
// pictures from files or composed cards, the help view's card names, its
// height fitting, and a composed card painted on the bitmap device.
#include "../../../Wefa/tests/WefaPlatformStandIn.h"
#include "ClnCardTestSupport.h"
#include "ClnGameVisTestSupport.h"
#include "clnGui/clnGameUIHost.h"
#include "clnGui/clnUIFloatBox.h"
#include "clnGui/clnUIVemlView.h"
#include "testing/tlLogCapture.h"
#include "wefa/wefaWindowMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using cln::CUIFloatBox;
using cln::CUIVemlView;

namespace {

// Answers what the text windows ask of the application from fields a test can change between
// calls, and keeps a list of the card specifications requested, so a test can tell a composed
// picture from one found elsewhere.
class CTextWindowHost : public cln::IGameUIHost
{
public:
    const Weve::CVisualization* GetDesktopSkin() override { return m_pkSkin; }
    bool GetPlayerColor(int32_t p_iColorIndex, int32_t p_iWord, uint32_t& po_riColor) override
    {
        // Only word 2 with an index from 0 to 7 gets a colour. Any other request is refused and
        // leaves the output untouched, so code asking for the wrong word cannot pass the colour
        // checks.
        if (p_iWord != 2 || p_iColorIndex < 0 || p_iColorIndex >= 8) {
            return false;
        }
        po_riColor = m_aiColors[p_iColorIndex];
        return true;
    }
    // Reverses the order, slot 0 being player 7, so that a slot used directly as a colour index
    // gives a visibly wrong colour.
    int32_t GetSlotPlayer(int32_t p_iSlot) override { return 7 - p_iSlot; }
    Weve::CBitmapPtr ComposeCard(const YStr& p_krSpec) override
    {
        // Noted before composing, so requests that produce no bitmap are counted too.
        m_asSpecs.push_back(p_krSpec.c_str());
        return m_pxCards != nullptr ? m_pxCards->GetBlendBitmap(p_krSpec).GetBitmap() : Weve::CBitmapPtr();
    }

    const Weve::CVisualization* m_pkSkin = nullptr;
    uint32_t m_aiColors[8] = {0xFF100000, 0xFF200000, 0xFF300000, 0xFF400000,
                              0xFF500000, 0xFF600000, 0xFF700000, 0xFFFF0000};
    cln::CCardBitmapMgr* m_pxCards = nullptr;
    std::vector<std::string> m_asSpecs;
};

// Records the content updates it is asked for.
class CTextWindowParent : public Weve::CWindow
{
public:
    void OnUpdateContent() override { ++m_iUpdates; }
    int32_t m_iUpdates = 0;
};

class GameTextWindows : public ::testing::Test
{
protected:
    // No skin is registered under this id: the toolkit's own skin would put
    // its button pictures into the process's bitmap registry under the
    // names the game skin tests load from files.
    static inline const CFourCC kxNoSkin{"NONE"};

    void SetUp() override
    {
        // Order matters: the manager of an earlier test is shut first, then the platform is set,
        // and only then does Get ask for a manager that should use it.
        Weve::CWindowMgr::ShutStatic();
        Weve::CWindowMgr::SetNextPlatform(&m_xPlatform);
        m_pxDesktop = new CTextWindowParent();
        m_pxDesktop->SetVisualization(kxNoSkin);
        Weve::CWindowMgr::Get().AddDevice(&m_xDevice, 0, 0, 200, 120, m_pxDesktop);
        cln::IGameUIHost::Set(&m_xHost);
        // Picture files are below the skins' UI folder, the resource folder of the run.
        gamevistest::CUIFolder::Get();
        m_xHost.m_pxCards = &m_xCards.Mgr();
        // Two sources of 12 x 8 pixels, one opaque red and one fully transparent. The second is
        // the layer that the help view adds to each "bunit" name, so those cards need it to
        // compose.
        ASSERT_TRUE(m_xCards.Define("src", 4, 12, 8, 0xFFFF0000));
        ASSERT_TRUE(m_xCards.Define("info_crdframe_clear", 4, 12, 8, 0x00000000));
    }
    void TearDown() override
    {
        // Undoes SetUp: the host is detached, the device is removed before its desktop is deleted,
        // and the platform pointer is cleared last because m_xPlatform is a member of this fixture
        // and dies with it.
        cln::IGameUIHost::Set(nullptr);
        Weve::CWindowMgr::Get().RemoveDevice(&m_xDevice);
        delete m_pxDesktop;
        Weve::CWindowMgr::ShutStatic();
        Weve::CWindowMgr::SetNextPlatform(nullptr);
    }
    template <class T>
    T* Make(int32_t p_iWidth, int32_t p_iHeight)
    {
        T* pxWindow = new T();
        // Set before the window joins the desktop, for the reason given at kxNoSkin. The size is
        // set last, once the window has its parent.
        pxWindow->SetVisualization(kxNoSkin);
        m_pxDesktop->AddChild(pxWindow);
        pxWindow->SetSize(p_iWidth, p_iHeight);
        return pxWindow;
    }
    // A skin with a tooltip font of size 17, bold and italic.
    void UseSkin(bool p_bFont = true)
    {
        // A second call destroys the skin of the first, so the host's pointer has to be set again,
        // as the end of this method does.
        m_pxSkin = std::make_unique<gamevistest::CSkin>(&m_xDevice);
        Weve::SFontSpec xSpec;
        xSpec.m_iSize = 17;
        xSpec.m_iWeight = 10;
        xSpec.m_iStyle = 1;
        // The skin releases its fonts.
        m_pxFont = p_bFont ? new Weve::CBmpFont(xSpec) : nullptr;
        // With p_bFont false the slot is set to null, giving a skin that has colours but no
        // tooltip font.
        m_pxSkin->SetFont(Weve::FONT_ToolTip, m_pxFont);
        m_pxSkin->SetColor(Weve::COL_ToolTipText, YColor(0xFF0A0B0Cu));
        m_pxSkin->SetColor(Weve::COL_TextBoxText, YColor(0xFF010203u));
        m_xHost.m_pkSkin = m_pxSkin.get();
    }
    static uint32_t Color(const Weve::CTextFloatBox* p_pkBox, const char* p_pkName)
    {
        return p_pkBox->GetColor(p_pkName).GetARGB();
    }

    wefatest::CTestUIPlatform m_xPlatform;
    gamevistest::CDevice m_xDevice{200, 120};
    CTextWindowParent* m_pxDesktop = nullptr;
    CTextWindowHost m_xHost;
    cardtest::CCardFolder m_xCards;
    std::unique_ptr<gamevistest::CSkin> m_pxSkin;
    Weve::CBmpFont* m_pxFont = nullptr;
};

}  // namespace

TEST_F(GameTextWindows, TheSameTextTwiceDoesNoWork)
{
    CUIFloatBox* pxBox = Make<CUIFloatBox>(150, 60);
    pxBox->SetText("one\ntwo");
    EXPECT_STREQ(pxBox->GetLastText().c_str(), "one\\{br}two");
    ASSERT_GT(pxBox->GetDocument().NumItems(), 0);
    // Emptied behind the box's back, so a rebuild would be visible as new items. The next call
    // passes the already converted text, which shows that the comparison is made after "\n" has
    // become "\{br}".
    pxBox->GetDocument().Clear();
    pxBox->SetText("one\\{br}two");
    EXPECT_EQ(pxBox->GetDocument().NumItems(), 0);
    pxBox->SetText("three");
    EXPECT_GT(pxBox->GetDocument().NumItems(), 0);

    CUIVemlView* pxView = Make<CUIVemlView>(150, 60);
    pxView->SetText("t");
    EXPECT_STREQ(pxView->GetText().c_str(), "t");
    // The qualified call goes past the view's own SetText and changes only the window's text.
    // Setting "t" again must then do nothing, because the view compares with what it was last
    // given, not with what the window holds.
    pxView->CWindow::SetText("changed elsewhere");
    pxView->SetText("t");
    EXPECT_STREQ(pxView->GetText().c_str(), "changed elsewhere");
}

TEST_F(GameTextWindows, FontsComeFromTheSkinOrTheFallbackSet)
{
    CUIFloatBox* pxBox = Make<CUIFloatBox>(150, 60);
    pxBox->SetText("plain");
    // A reference to the box's own table, so the checks below see each later change. Each step
    // sets a different text, because a repeated text is skipped and would leave fonts and colours
    // as they were.
    const Weve::CTextFontTable& krFonts = pxBox->GetFontTable();
    ASSERT_EQ(krFonts.NumFonts(), 6);
    const int32_t aiSizes[6] = {14, 22, 21, 20, 19, 16};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_STREQ(krFonts.GetFace(i).c_str(), "Trebuchet MS");
        EXPECT_EQ(krFonts.GetSize(i), aiSizes[i]);
        EXPECT_FALSE(krFonts.IsBold(i) || krFonts.IsItalic(i));
    }
    EXPECT_EQ(pxBox->GetTextColor().GetARGB(), 0xFF000000u);
    EXPECT_EQ(Color(pxBox, "-1"), 0xFF000000u);

    UseSkin();
    pxBox->SetText("skinned");
    ASSERT_EQ(krFonts.NumFonts(), 1);
    EXPECT_STREQ(krFonts.GetFace(0).c_str(), "ToolTip");
    EXPECT_EQ(krFonts.GetSize(0), 17);
    EXPECT_TRUE(krFonts.IsBold(0) && krFonts.IsItalic(0));
    // The table hands out the skin's own font object, not a copy made from its size and style.
    EXPECT_EQ(krFonts.GetFontObject(0), m_pxFont);
    EXPECT_EQ(pxBox->GetTextColor().GetARGB(), 0xFF0A0B0Cu);
    EXPECT_EQ(Color(pxBox, "-1"), 0xFF0A0B0Cu);

    // Without a skin the colour an earlier skin gave stays.
    m_xHost.m_pkSkin = nullptr;
    pxBox->SetText("again");
    EXPECT_STREQ(krFonts.GetFace(0).c_str(), "Trebuchet MS");
    EXPECT_EQ(Color(pxBox, "-1"), 0xFF0A0B0Cu);

    // A skin without a tooltip font: its colour, the fallback fonts.
    UseSkin(false);
    pxBox->SetText("no font");
    EXPECT_EQ(krFonts.NumFonts(), 6);
    EXPECT_EQ(pxBox->GetTextColor().GetARGB(), 0xFF0A0B0Cu);
}

TEST_F(GameTextWindows, ColourNamesAndLightenedPlayerColours)
{
    // clang-format off
    const struct { uint32_t m_iIn; uint32_t m_iOut; } axLighten[] = {
        {0xFFFF0000u, 0xFFFF8888u},  // 326 for red is clamped
        {0x80000000u, 0x80AAAAAAu},
        {0xFFFFFFFFu, 0xFFFFFFFFu},
        {0x000AC85Au, 0x0089FFC5u},  // (10, 200, 90): 137, 279 clamped, 197
    };
    // clang-format on
    for (const auto& krCase : axLighten) {
        // The rows show that alpha passes through unchanged, even when it is 0x80 or 0, while the
        // colour channels are raised and limited to 255. Black becomes a light grey and white
        // stays white.
        EXPECT_EQ(cln::LightenPlayerColor(krCase.m_iIn).GetARGB(), krCase.m_iOut) << std::hex << krCase.m_iIn;
    }

    UseSkin();
    CUIFloatBox* pxBox = Make<CUIFloatBox>(150, 60);
    pxBox->SetText("x");
    EXPECT_EQ(Color(pxBox, "ds_actorcolor"), 0xFFFFFF00u);
    EXPECT_EQ(Color(pxBox, "giw_1"), 0xFF010203u);
    EXPECT_EQ(Color(pxBox, "giw_2"), 0xFF848484u);
    for (int32_t i = 0; i < 8; ++i) {
        const std::string sSlot = std::to_string(i);
        // A bare digit names a slot and goes through GetSlotPlayer, whereas "dc" with a digit
        // indexes the colours directly. Slot 0 is player 7, whose pure red lightens to 0xFFFF8888,
        // as the check after the loop spells out.
        EXPECT_EQ(Color(pxBox, sSlot.c_str()), cln::LightenPlayerColor(m_xHost.m_aiColors[7 - i]).GetARGB()) << i;
        EXPECT_EQ(Color(pxBox, ("dc" + sSlot).c_str()), cln::LightenPlayerColor(m_xHost.m_aiColors[i]).GetARGB());
    }
    EXPECT_EQ(Color(pxBox, "0"), 0xFFFF8888u);
}

TEST_F(GameTextWindows, FloatBoxPicturesAreFilesElseComposedCardsElseEmpty)
{
    gamevistest::CUIFolder::Get().SavePicture("uifloat_pic.tga", 5, 3, 0xF0F0);
    CUIFloatBox* pxBox = Make<CUIFloatBox>(150, 60);
    // Three pictures in one text: a file, a card specification and a name that is neither. They
    // get the indices 0, 1 and 2 in the order in which they appear.
    pxBox->SetText("\\{iiuifloat_pic.tga}\\{ii4;layer src}\\{iinosuch}");
    const std::vector<Weve::STextFloatImage>& krImages = pxBox->GetImages();
    // The file and the card report their own sizes; the name that gives no bitmap still occupies
    // 10 x 10.
    const YPnt axSizes[3] = {YPnt(5, 3), YPnt(12, 8), YPnt(10, 10)};
    const char* apkNames[3] = {"uifloat_pic.tga", "4;layer src", "nosuch"};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pxBox->GetImageIndex(apkNames[i]), i);
    }
    // Still three after the lookups by name, so asking for a known picture adds no entry.
    ASSERT_EQ(krImages.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(krImages[i].m_iWidth, axSizes[i].x) << i;
        EXPECT_EQ(krImages[i].m_iHeight, axSizes[i].y) << i;
    }
    EXPECT_TRUE(krImages[1].m_xBitmap.IsNotNull());
    EXPECT_TRUE(krImages[2].m_xBitmap.IsNull());
    // The file's name is absent because a picture found on disk never reaches the host. The other
    // two appear once each, although each was looked up twice.
    EXPECT_EQ(m_xHost.m_asSpecs, (std::vector<std::string>{"4;layer src", "nosuch"}));

    // Without an application nothing is composed.
    cln::IGameUIHost::Set(nullptr);
    EXPECT_EQ(pxBox->GetImageIndex("4;blend src 50"), 3);
    EXPECT_TRUE(krImages[3].m_xBitmap.IsNull());
}

TEST_F(GameTextWindows, HelpViewCardNamesUseTheirOwnSeparators)
{
    // Installed before the first lookup, so the message logged for a missing source is caught and
    // can be checked at the end.
    tltest::CLogCapture xLog;
    CUIVemlView* pxView = Make<CUIVemlView>(150, 60);
    // clang-format off
    // A specification naming a missing source composes the manager's 32 x 32 error card.
    const struct { const char* m_pkName; const char* m_pkSpec; int32_t m_iWidth; } axCases[] = {
        {"/bres:4;blend+src+50",   "4,blend src 50",                           12},
        {"a/bres:4;blend,src,50",  "4,blend src 50",                           12},
        {"x/bunit:src",            "4,layer src,layer info_crdframe_clear",    12},
        {"/bres:99;layer+nosuch",  "99,layer nosuch",                          0},
        {"/bunit:nosuch",          "4,layer nosuch,layer info_crdframe_clear", 32},
    };
    // clang-format on
    for (const auto& krCase : axCases) {
        // Emptied for each case, so the comparison below proves that one lookup made exactly one
        // request.
        m_xHost.m_asSpecs.clear();
        const int32_t iIndex = pxView->GetImageIndex(krCase.m_pkName);
        // For "bres" names, ";" becomes "," and both "+" and "," become blanks: "4;blend,src,50"
        // turns into "4,blend src 50". An original comma must not be confused with one made from a
        // semicolon. "bunit" names are wrapped as a layer of card type 4 with the clear frame on
        // top.
        ASSERT_EQ(m_xHost.m_asSpecs, std::vector<std::string>{krCase.m_pkSpec}) << krCase.m_pkName;
        const Weve::STextFloatImage& krEntry = pxView->GetCardImages()[static_cast<size_t>(iIndex)];
        EXPECT_EQ(krEntry.m_xBitmap.IsNotNull(), krCase.m_iWidth != 0) << krCase.m_pkName;
        EXPECT_EQ(krEntry.m_iWidth, krCase.m_iWidth) << krCase.m_pkName;
        // Asked again, the entry is found by its whole name.
        EXPECT_EQ(pxView->GetImageIndex(krCase.m_pkName), iIndex);
    }
    // Holds only the last case's request, so the repeated lookup at the end of the loop composed
    // nothing.
    EXPECT_EQ(m_xHost.m_asSpecs, std::vector<std::string>{"4,layer nosuch,layer info_crdframe_clear"});
    const std::vector<std::string> asPlain = tltest::CLogCapture::Texts(YLogHook::kpkDebugger);
    EXPECT_EQ(asPlain, std::vector<std::string>{"Fail"});
    // Other names are pictures below the document's folder.
    EXPECT_EQ(pxView->GetImageIndex("nosuch.tga"), 5);
    EXPECT_EQ(pxView->GetCardImages()[5].m_iWidth, 0);
}

TEST_F(GameTextWindows, HelpViewFitsItsHeightToItsContent)
{
    CUIVemlView* pxView = Make<CUIVemlView>(150, 60);
    EXPECT_FALSE(pxView->IsInitialized());
    EXPECT_EQ(pxView->GetWidth(), 150);
    pxView->DefineFont(0, "Arial", 12, false, false);
    pxView->AppendFromNativeString("one\\{p}two\\{p}three", false);
    // Reset because creating and sizing the view may already have reached the parent; only updates
    // caused by the fitting should count.
    m_pxDesktop->m_iUpdates = 0;
    ASSERT_TRUE(pxView->RelayoutIfDirty());
    const int32_t iContent = pxView->GetTrueClientSize().y;
    // Three paragraphs in a font of size 12 need more than two lines' height, so the view did not
    // fit itself to part of the text.
    EXPECT_GT(iContent, 24);
    EXPECT_EQ(pxView->GetHeight(), iContent);
    EXPECT_EQ(pxView->GetWidth(), 150);
    EXPECT_TRUE(pxView->IsInitialized());
    Weve::CWindowMgr::Get().Tick();
    EXPECT_EQ(m_pxDesktop->m_iUpdates, 1);
    // Nothing changed: no new layout, no new fitting.
    EXPECT_FALSE(pxView->RelayoutIfDirty());

    pxView->SetFrame(true);
    pxView->SetFrameSize(3, 4, 5, 6);
    pxView->AppendFromNativeString("\\{p}four", false);
    ASSERT_TRUE(pxView->RelayoutIfDirty());
    // The extra 10 is the frame's top 4 plus bottom 6. Left and right would add up to 8, so mixing
    // up the axes fails.
    EXPECT_EQ(pxView->GetHeight(), pxView->GetTrueClientSize().y + 10);

    // Drops the initialised state and makes the layout dirty although the text is unchanged, so
    // the next call lays out and fits again.
    pxView->UpdateVisualization();
    EXPECT_FALSE(pxView->IsInitialized());
    EXPECT_TRUE(pxView->RelayoutIfDirty());
    EXPECT_TRUE(pxView->IsInitialized());
}

TEST_F(GameTextWindows, AComposedCardIsPaintedInsideItsItemOnly)
{
    CUIFloatBox* pxBox = Make<CUIFloatBox>(150, 60);
    pxBox->SetPos(20, 10);
    pxBox->SetText("ab \\{ii4;layer src} cd");
    m_xDevice.Clear();
    Weve::CWindowMgr::Get().Tick();
    Weve::CPaintContext xContext(&m_xDevice);
    const YPnt xAbs = pxBox->GetAbsPos();
    const YPnt xOffset = pxBox->GetClientOffset();
    // The clip covers the whole device rather than the box, so a card drawn too large or in the
    // wrong place is not cut off and is counted below.
    xContext.SetClip(YRct(0, 0, 200, 120));
    xContext.SetOrigin(xAbs.x + xOffset.x, xAbs.y + xOffset.y);
    pxBox->Paint(xContext);

    const Weve::CTextFloatItem* pkItem = nullptr;
    for (int32_t i = 0; i < pxBox->GetDocument().NumItems(); ++i) {
        pkItem = pxBox->GetDocument().GetItem(i).IsPicture() ? &pxBox->GetDocument().GetItem(i) : pkItem;
    }
    ASSERT_NE(pkItem, nullptr);
    // Item positions are relative to the client area, so the same origin as the paint context's is
    // added to get device pixels.
    const int32_t iLeft = xAbs.x + xOffset.x + static_cast<int32_t>(pkItem->m_fX);
    const int32_t iTop = xAbs.y + xOffset.y + static_cast<int32_t>(pkItem->m_fY);
    int32_t iInside = 0;
    int32_t iOutside = 0;
    for (int32_t y = 0; y < 120; ++y) {
        for (int32_t x = 0; x < 200; ++x) {
            // 0xFF00 is the card's opaque red at four bits per channel, in the order alpha, red,
            // green, blue.
            const bool bCard = m_xDevice.At(x, y) == 0xFF00;
            const bool bInItem = x >= iLeft && x < iLeft + 12 && y >= iTop && y < iTop + 8;
            iInside += bCard && bInItem ? 1 : 0;
            iOutside += bCard && !bInItem ? 1 : 0;
        }
    }
    // All 96 pixels of the item must be red, so a shifted or clipped card fails here even if
    // nothing spills outside.
    EXPECT_EQ(iInside, 12 * 8);
    EXPECT_EQ(iOutside, 0);
}
