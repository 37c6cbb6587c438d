/*
 * Checks how the two game skins, GAME and GAM2, build their colours, fonts, pictures, icons and
 * metrics from settings and definition files. A test first writes settings or a definition file,
 * then creates the skin on a counting device and reads the results through its getters. Pictures
 * are told apart by their first pixel, compared with the colour the UI folder reports for a file
 * name. The GAM2 tests mostly go through one helper struct that owns the sources, device and skin;
 * its definition file has to be on disk before its run method is called.
 */
#include "../src/clnGameVisTables.h"
#include "ClnCardTestSupport.h"
#include "ClnGameVisTestSupport.h"
#include "testing/tlLogCapture.h"
#include "wefa/wefaLocalizer.h"
#include "wefa/wefaVisMetrics.h"
#include "yem/yPropDB.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Weve;
using cln::CGameVisualization;
using cln::CGameVisualization2;
using gamevistest::CUIFolder;

namespace {
// The first pixel of a picture, 0 for none.
uint16_t GameSetupFirst(const CBitmap* p_pxPicture)
{
    return p_pxPicture != nullptr && p_pxPicture->GetPixelCount() > 0 ? p_pxPicture->GetPixels()[0] : 0;
}

// Returns a reference, so a slot without a font needs an object that outlives the call; the static
// default spec serves for that. The downcast is unchecked and holds only while the skin's fonts
// are CBmpFont objects.
const SFontSpec& GameSetupSpec(const CVisualization& p_krSkin, int32_t p_iFont)
{
    static const SFontSpec s_xNone;
    const CFont* pxFont = p_krSkin.GetFont(p_iFont);
    return pxFont != nullptr ? static_cast<const CBmpFont*>(pxFont)->GetSpec() : s_xNone;
}

// Derives from the skin only to let tests read m_axIcons. The index is passed on unchecked.
class CGam2Skin : public CGameVisualization2
{
public:
    using CGameVisualization2::CGameVisualization2;
    const CBitmap* Icon(int32_t p_iIcon) const { return m_axIcons[p_iIcon].Get(); }
};

// A GAM2 set-up over a definition file written from key/value pairs (null: no file).
struct SGam2Run
{
    // Only stores settings; nothing is loaded until Run(). A test can therefore construct this
    // first and write the definition file afterwards.
    explicit SGam2Run(const char* p_pkFile, bool p_bSaveBack = false) : m_xSources("clngam2")
    {
        // The setting takes the name with a leading slash; the load error expected further down
        // shows it joined to the UI folder's root.
        m_xSources.Config().SetS("UI/VisDefs/GAM2", (std::string("/") + p_pkFile).c_str());
        m_xSources.Config().SetB("UI/VisDefs/SaveBack", p_bSaveBack);
    }
    // Keeps the result of SetupGam2() in m_bLoaded instead of asserting it, because a failed load
    // still leaves a skin whose state is tested. The returned reference is valid until m_pxSkin is
    // reset or Run() is called again.
    CGam2Skin& Run()
    {
        m_pxSkin = std::make_unique<CGam2Skin>(&m_xDevice);
        m_bLoaded = m_pxSkin->SetupGam2();
        return *m_pxSkin;
    }

    gamevistest::CSources m_xSources;
    gamevistest::CDevice m_xDevice{4, 4};
    // Declared after the device so that it is destroyed before it: the skin releases its fonts on
    // that device.
    std::unique_ptr<CGam2Skin> m_pxSkin;
    bool m_bLoaded = false;
};

void GameSetupWriteDefs(const char* p_pkFile, const std::vector<std::pair<const char*, const char*>>& p_krKeys)
{
    CPropDB xDB;
    for (const auto& xKey : p_krKeys) {
        xDB.SetValueS(xKey.first, YStr(xKey.second));
    }
    // A fatal assertion in a helper leaves only the helper. The calling test would carry on,
    // although marked as failed.
    ASSERT_TRUE(xDB.Save(CUIFolder::Get().Path(p_pkFile).c_str()).IsOk());
}
}  // namespace

// Pins the colour parser: up to four numbers are read as red, green, blue, alpha, and anything
// that is not a digit separates them. So "-5,3,4" gives 5,3,4 and "a1b2c3" gives 1,2,3. Values
// above 255 are cut to 255, even 99999999999, which does not fit 32 bits. Alpha is 255 if absent,
// and a fifth number is ignored. "10 20" lacks blue, which becomes 0, and is logged.
TEST(GameVisColor, ParserTable)
{
    tltest::CLogCapture xLog;
    const struct
    {
        const char* m_pkSpec;
        uint32_t m_iARGB;
        bool m_bWarns;
    } axCases[] = {
        {"255,0,0", 0xFFFF0000u, false},         {"10 20", 0xFF0A1400u, true},      {"1;2;3;4", 0x04010203u, false},
        {"300,0,0", 0xFFFF0000u, false},         {"-5,3,4", 0xFF050304u, false},    {"a1b2c3", 0xFF010203u, false},
        {"99999999999,1,1", 0xFFFF0101u, false}, {"1,2,3,4,5", 0x04010203u, false}, {"", 0xFF000000u, true},
    };
    for (const auto& xCase : axCases) {
        // Without this, warnings from earlier rows would still be in the capture and break the
        // exact comparison below.
        xLog.Clear();
        EXPECT_EQ(CGameVisualization::ParseColor(YStr(xCase.m_pkSpec)).GetARGB(), xCase.m_iARGB) << xCase.m_pkSpec;
        const std::string sWarning = std::string("Invalid color spec in UI vis: ") + xCase.m_pkSpec;
        EXPECT_EQ(tltest::CLogCapture::Texts(cln::kpkGameVisChannel),
                  xCase.m_bWarns ? std::vector<std::string>{sWarning} : std::vector<std::string>{})
            << xCase.m_pkSpec;
    }
}

TEST(GameVisSetup, GameMakesPresetFontsAndLoadsFolderAndPlainPictures)
{
    gamevistest::CSources xSources("clngame");
    // Has to be set before Create(), which reads the presets. It shows that an existing preset
    // wins, while the missing Title and Fixed presets are written into the configuration with
    // their defaults.
    xSources.Config().SetS("UI/Fonts/Presets/Normal", "Arial,30");
    gamevistest::CDevice xDevice(4, 4);
    std::unique_ptr<CVisualization> pxSkin(CGameVisualization::Create(&xDevice));
    auto& rxSkin = static_cast<CGameVisualization&>(*pxSkin);
    EXPECT_EQ(xSources.Config().GetS("UI/Fonts/Presets/Title"), YStr("Georgia,22,bold"));
    EXPECT_EQ(xSources.Config().GetS("UI/Fonts/Presets/Fixed"), YStr(",14,fixed,bold"));
    EXPECT_EQ(GameSetupSpec(rxSkin, FONT_Normal).m_iSize, 30);
    EXPECT_EQ(GameSetupSpec(rxSkin, FONT_Small).m_iSize, 14);
    EXPECT_EQ(GameSetupSpec(rxSkin, FONT_Veml3).m_iSize, 21);
    EXPECT_EQ(GameSetupSpec(rxSkin, FONT_Title).m_sFace, YStr("Georgia"));
    EXPECT_TRUE(GameSetupSpec(rxSkin, FONT_Fixed).m_bFixed);
    // One font is made for each slot, and the same number has to be released when the skin goes
    // away at the end of the test.
    EXPECT_EQ(xDevice.m_iMade, FONT_NumFonts);

    const CUIFolder& krFolder = CUIFolder::Get();
    EXPECT_EQ(GameSetupFirst(rxSkin.GetSetPart(FT_BtnUp, 0)), krFolder.ColourOf("sysui/1024/button_left.tga"));
    EXPECT_EQ(GameSetupFirst(rxSkin.GetSetPart(FT_Custom1, 4)),
              krFolder.ColourOf("sysui/1024/hud/tooltip_centercenter.tga"));
    EXPECT_EQ(GameSetupFirst(rxSkin.GetSetPart(CGameVisualization::SET_KnobV, 6)),
              krFolder.ColourOf("sysui/1024/scrollbar_mover_bottom.tga"));
    EXPECT_EQ(GameSetupFirst(rxSkin.GetImage(CGameVisualization::IM_ArrowUp)), krFolder.ColourOf("btnup.tga"));
    EXPECT_EQ(GameSetupFirst(rxSkin.GetImage(CGameVisualization::IM_TreeMinus)), krFolder.ColourOf("btntreeminus.tga"));
    EXPECT_NE(GameSetupFirst(rxSkin.GetImage(CGameVisualization::IM_RadioSelected)), 0);
    // These images stay null in GAME, so drawing code has to cope with missing pictures. GAM2 does
    // supply some of them, such as IM_DropHover.
    for (int32_t iEmpty :
         {CGameVisualization::IM_RadioSelectedDisabled, CGameVisualization::IM_RadioClearDisabled,
          CGameVisualization::IM_CheckChecked, CGameVisualization::IM_SliderKnob, CGameVisualization::IM_DropHover}) {
        EXPECT_EQ(rxSkin.GetImage(iEmpty), nullptr) << iEmpty;
    }
    for (int32_t iSet : {static_cast<int32_t>(FT_TabCtrl), static_cast<int32_t>(FT_Custom2),
                         static_cast<int32_t>(FT_BtnUpHovered), static_cast<int32_t>(FT_Custom5Down)}) {
        EXPECT_EQ(rxSkin.GetSetPart(iSet, 0), nullptr) << iSet;
        EXPECT_EQ(rxSkin.GetSetPart(iSet, 2), nullptr) << iSet;
    }
    EXPECT_EQ(rxSkin.GetColor(COL_Background).GetARGB(), 0xFFC8C8C8u);
    EXPECT_EQ(rxSkin.GetColor(COL_TextHovered).GetARGB(), 0xFFFFF4C6u);
    EXPECT_TRUE(rxSkin.GetAllWndsTransparent());
    pxSkin.reset();
    EXPECT_EQ(xDevice.m_iReleased, FONT_NumFonts);
}

TEST(GameVisSetup, GameWithUtf8TextMakesFontsBySizeWithTheDefaultFace)
{
    gamevistest::CSources xSources("clngameu");
    const int32_t iOld = CLocalizer::Get().GetEncodingOverride();
    // The override belongs to the one shared localizer, so it is put back directly after Create().
    // Left in place, it would change the fonts of later tests in the same process.
    CLocalizer::Get().SetEncodingOverride(1);
    gamevistest::CDevice xDevice(4, 4);
    std::unique_ptr<CVisualization> pxSkin(CGameVisualization::Create(&xDevice));
    CLocalizer::Get().SetEncodingOverride(iOld);
    // Indexed by font slot. If FONT_NumFonts grows, the new entries are zero here and the size
    // check fails until they are filled in.
    const int32_t aiSizes[FONT_NumFonts] = {16, 14, 16, 14, 18, 14, 20, 22, 22, 16, 18, 20, 21, 22, 24};
    for (int32_t i = 0; i < FONT_NumFonts; ++i) {
        EXPECT_EQ(GameSetupSpec(*pxSkin, i).m_iSize, aiSizes[i]) << i;
        EXPECT_TRUE(GameSetupSpec(*pxSkin, i).m_sFace.IsEmpty()) << i;
        EXPECT_EQ(GameSetupSpec(*pxSkin, i).m_bFixed, i == FONT_Fixed) << i;
    }
    // In this mode the presets are bypassed altogether: none is written back, unlike in the test
    // above.
    EXPECT_FALSE(xSources.Config().Exists("UI/Fonts/Presets/Normal"));
}

TEST(GameVisSetup, MetricsOfBothSkinsFollowThePictures)
{
    gamevistest::CDevice xDevice(4, 4);
    gamevistest::CSkin xSkin(&xDevice);
    using G = CGameVisualization;
    // Parts of a set are numbered row by row in a 3 x 3 grid, so 1 is top, 3 left, 5 right and 7
    // bottom. The left and right borders are the widths of 3 and 5, the top and bottom borders the
    // heights of 1 and 7.
    xSkin.Put(FT_TextBox, 3, 3, 1, 1);  // borders: left 3, top 5, right 4, bottom 6
    xSkin.Put(FT_TextBox, 1, 1, 5, 1);
    xSkin.Put(FT_TextBox, 5, 4, 1, 1);
    xSkin.Put(FT_TextBox, 7, 1, 6, 1);
    xSkin.Put(FT_WindowFixed, 0, 9, 2, 1);
    xSkin.Put(FT_BtnDown, 1, 2, 11, 1);
    xSkin.PutImage(G::IM_TitleBar, 4, 13, 1);
    xSkin.PutImage(G::IM_SpinUp, 8, 9, 1);
    xSkin.PutImage(G::IM_SpinLeft, 10, 2, 1);
    xSkin.PutImage(G::IM_Close, 12, 7, 1);
    xSkin.PutImage(G::IM_ArrowRight, 6, 1, 1);
    xSkin.PutImage(G::IM_SliderKnob, 5, 5, 1);
    xSkin.FillMetrics();
    const int32_t* m = xSkin.GetMetrics();
    // Several values are a picture plus the text-box borders, 3 + 4 across and 5 + 6 down. The 8 x
    // 9 spin-up arrow gives metrics 8 and 9 as 8+3+4 = 15 and 9+5+6 = 20; the 12 x 7 close picture
    // gives 12 and 13 as 12+7 = 19 and 7+11 = 18.
    const struct
    {
        int32_t m_iIndex;
        int32_t m_iValue;
    } axCases[] = {
        {0, 1},   {1, 13},  {2, 9},   {3, 8},   {4, 0},   {5, 0},   {8, 15},  {9, 20},  {10, 17},
        {11, 13}, {12, 19}, {13, 18}, {20, 10}, {21, 17}, {22, 17}, {23, 10}, {25, 11}, {26, -1},
        {27, 11}, {29, 1},  {33, 11}, {34, 4},  {35, 5},  {41, 10}, {47, 22}, {48, 90}, {49, 21},
    };
    for (const auto& xCase : axCases) {
        EXPECT_EQ(m[xCase.m_iIndex], xCase.m_iValue) << "metric " << xCase.m_iIndex;
    }

    // GAM2: the fixture's spin-up arrow is 4 x 5, its knob and check mark 3 x 3, text-box borders 2, 2, 4, 4.
    SGam2Run xRun("gam2metrics.vis");
    GameSetupWriteDefs("gam2metrics.vis", {{"Metrics/Cursor/Width", "7"},
                                           {"Metrics/Button/StdSize/x", "99999999999"},
                                           {"Metrics/AllWindowsTransparent", "0"}});
    const int32_t* m2 = xRun.Run().GetMetrics();
    // GAM2 uses other rules: metrics 8 and 9 are the bare arrow, 4 and 5, while 12 and 13 add the
    // borders, 4+2+4 = 10 and 5+2+4 = 11. Metric 35 is the cursor width from the file. Metric 48
    // is the button width, where 99999999999 is cut to INT32_MAX, and 49 keeps its default of 21.
    const struct
    {
        int32_t m_iIndex;
        int32_t m_iValue;
    } axGam2[] = {
        {0, 0},  {4, 3},  {5, 3},   {8, 4},   {9, 5},  {12, 10}, {13, 11},        {20, 3},  {21, 3},
        {22, 0}, {23, 0}, {27, -1}, {33, -1}, {34, 3}, {35, 7},  {48, INT32_MAX}, {49, 21},
    };
    for (const auto& xCase : axGam2) {
        EXPECT_EQ(m2[xCase.m_iIndex], xCase.m_iValue) << "GAM2 metric " << xCase.m_iIndex;
    }
    EXPECT_FALSE(xRun.m_pxSkin->GetAllWndsTransparent());
}

// A failed load must leave a usable skin: opaque black colours, null pictures, zero metrics, one
// logged error, and text drawing that still works.
TEST(GameVisSetup, Gam2WithoutItsFileIsBlackWithoutPicturesButStillWritesTexts)
{
    tltest::CLogCapture xLog;
    SGam2Run xRun("no_such_file.vis");
    CGam2Skin& rxSkin = xRun.Run();
    EXPECT_FALSE(xRun.m_bLoaded);
    const std::string sPath = CUIFolder::Get().Root() + "/no_such_file.vis";
    EXPECT_EQ(tltest::CLogCapture::Texts(cln::kpkGameVisChannel),
              std::vector<std::string>{"Can't load UI definition file " + sPath + " for 'GAM2' visualization"});
    for (int32_t i = 0; i < COL_NumColors; ++i) {
        EXPECT_EQ(rxSkin.GetColor(i).GetARGB(), 0xFF000000u) << i;
    }
    for (int32_t i = 0; i < CGameVisualization::IM_Count; ++i) {
        EXPECT_EQ(rxSkin.GetImage(i), nullptr) << i;
    }
    EXPECT_EQ(rxSkin.GetSetPart(FT_WindowFixed, 0), nullptr);
    for (int32_t i = 0; i < CVisualization::kiNumMetrics; ++i) {
        EXPECT_EQ(rxSkin.GetMetrics()[i], 0) << i;
    }
    gamevistest::CDevice& rxDevice = xRun.m_xDevice;
    CPaintContext xContext(&rxDevice);
    // Draws with the Button slot and then compares with the Title slot, which proves that both
    // share one fallback font.
    rxSkin.DrawTextAligned(xContext, FONT_Button, YRct(0, 0, 40, 20), 1, YStr("OK"), 0);
    ASSERT_EQ(rxDevice.m_axTexts.size(), 1u);
    EXPECT_NE(rxDevice.m_axTexts[0].m_pxFont, nullptr);
    EXPECT_EQ(rxSkin.GetFont(FONT_Title), rxDevice.m_axTexts[0].m_pxFont) << "one default font for all";
    EXPECT_EQ(rxDevice.m_iMade, 1);
    xRun.m_pxSkin.reset();
    // The shared font is released once, not once for each slot that refers to it.
    EXPECT_EQ(rxDevice.m_iReleased, 1);
}

TEST(GameVisSetup, Gam2WritesEveryMissingKeyBackOnceWithItsDefault)
{
    CUIFolder::Get().Write("gam2empty.vis", "");
    // Save-back is switched on here; the helper leaves it off by default.
    SGam2Run xRun("gam2empty.vis", true);
    xRun.Run();
    ASSERT_TRUE(xRun.m_bLoaded);
    const std::string sFirst = CUIFolder::Get().Read("gam2empty.vis");
    CPropDB xBack;
    ASSERT_TRUE(xBack.LoadFromString(sFirst.c_str()).IsOk());
    const auto fnHas = [&xBack](const char* p_pkKey, const std::string& p_krValue) {
        EXPECT_EQ(xBack.GetValueS(p_pkKey, YStr("<none>")), YStr(p_krValue.c_str())) << p_pkKey;
    };
    for (int32_t i = 0; i < COL_NumColors; ++i) {
        fnHas(cln::kaxGameVisColors[i].m_pkKey, cln::kaxGameVisColors[i].m_pkDefault);
    }
    for (int32_t i = 0; i < FONT_NumFonts; ++i) {
        fnHas(cln::kaxGameVisFonts[i].m_pkKey, cln::kaxGameVisFonts[i].m_pkDefault);
    }
    for (int32_t i = 0; i < cln::kiGameVisImageRows; ++i) {
        const cln::SGameVisImageRow& krRow = cln::kaxGameVisImages[i];
        // Rows without a key cannot be set from the file, so nothing is written for them. Rows
        // with m_bFolder set are stored with the sysui/1024/ prefix in front of the table's
        // default.
        if (krRow.m_pkKey != nullptr) {
            fnHas(krRow.m_pkKey, (krRow.m_bFolder ? std::string("sysui/1024/") : std::string()) + krRow.m_pkDefault);
        }
    }
    fnHas("Metrics/AllWindowsTransparent", "1");
    fnHas("Metrics/Cursor/Width", "5");
    fnHas("Metrics/Button/StdSize/x", "90");
    fnHas("Metrics/Button/StdSize/y", "21");
    // A literal value, independent of the tables, so an error in how the prefix and the default
    // are joined is caught too.
    EXPECT_EQ(xBack.GetValueS("Frames/ToolTip/TopLeft", YStr()), YStr("sysui/1024/tooltip_corner_lt.tga"));

    SGam2Run xAgain("gam2empty.vis", true);
    xAgain.Run();
    // The file now holds every key, so a second save-back must leave its text exactly the same.
    EXPECT_EQ(CUIFolder::Get().Read("gam2empty.vis"), sFirst);
}

TEST(GameVisSetup, Gam2KeysChangeOnlyWhatTheyName)
{
    SGam2Run xDefaults("gam2defaults.vis");
    CUIFolder::Get().Write("gam2defaults.vis", "");
    CGam2Skin& rxDefaults = xDefaults.Run();
    // Two keys only. Every other colour has to match the skin built from the empty file, which the
    // loop below checks slot by slot.
    GameSetupWriteDefs("gam2text.vis", {{"Colors/Text", "1,2,3"}, {"Fonts/Normal", "Arial,30"}});
    SGam2Run xRun("gam2text.vis");
    CGam2Skin& rxSkin = xRun.Run();
    for (int32_t i = 0; i < COL_NumColors; ++i) {
        EXPECT_EQ(rxSkin.GetColor(i).GetARGB(), i == COL_Text ? 0xFF010203u : rxDefaults.GetColor(i).GetARGB()) << i;
    }
    EXPECT_EQ(rxDefaults.GetColor(COL_TextHovered).GetARGB(), 0xFFFFFF00u);
    EXPECT_EQ(GameSetupSpec(rxSkin, FONT_Normal).m_iSize, 30);
    // The tooltip font has no key in this file and follows Fonts/Normal: 30 here, 16 with the
    // defaults. It is still a separate font object, whereas Button keeps its own 18.
    EXPECT_EQ(GameSetupSpec(rxSkin, FONT_ToolTip).m_iSize, 30);
    EXPECT_NE(rxSkin.GetFont(FONT_Normal), rxSkin.GetFont(FONT_ToolTip));
    EXPECT_EQ(GameSetupSpec(rxSkin, FONT_Button).m_iSize, 18);
    EXPECT_EQ(GameSetupSpec(rxDefaults, FONT_ToolTip).m_iSize, 16);

    using G = CGameVisualization;
    const CUIFolder& krFolder = CUIFolder::Get();
    EXPECT_EQ(GameSetupFirst(rxSkin.GetImage(G::IM_DropHover)), krFolder.ColourOf("sysui/1024/dropbutton_down.tga"));
    EXPECT_EQ(GameSetupFirst(rxSkin.GetImage(G::IM_DropHover)), GameSetupFirst(rxSkin.GetImage(G::IM_DropPressed)));
    EXPECT_EQ(GameSetupFirst(rxSkin.GetImage(G::IM_RadioSelectedDisabled)),
              GameSetupFirst(rxSkin.GetImage(G::IM_RadioSelected)));
    EXPECT_EQ(GameSetupFirst(rxSkin.GetImage(G::IM_RadioClearDisabled)),
              GameSetupFirst(rxSkin.GetImage(G::IM_RadioClear)));
    // Needed beside the equality above: two missing pictures would both read as 0 and compare
    // equal.
    EXPECT_NE(GameSetupFirst(rxSkin.GetImage(G::IM_RadioClear)), 0);
    EXPECT_EQ(GameSetupFirst(rxSkin.GetSetPart(FT_Custom2, 4)), krFolder.ColourOf("hud/flyoutwin_centercenter.tga"));
    EXPECT_EQ(GameSetupFirst(rxSkin.GetImage(G::IM_CheckCheckedDisabled)),
              krFolder.ColourOf("menue/controls/checkbox_checked_locked.tga"));
    EXPECT_NE(GameSetupFirst(rxSkin.GetImage(G::IM_CheckCheckedDisabled)), 0);
}

TEST(GameVisSetup, Gam2IconsComeFromCardBitmaps)
{
    cardtest::CCardFolder xCards;
    ASSERT_TRUE(xCards.Define("messagebox_icon_info", -1, 4, 4, 0xFF336699u));
    SGam2Run xRun("gam2icons.vis");
    CUIFolder::Get().Write("gam2icons.vis", "");
    // Changes only the card manager in a copy of the current sources and keeps the rest. This has
    // to happen before Run(), since the icons are fetched during set-up. The card folder is
    // declared first and so outlives the skin.
    cln::SGameVisSources xSources = CGameVisualization::GetSources();
    xSources.m_pxCards = &xCards.Mgr();
    CGameVisualization::SetSources(xSources);
    CGam2Skin& rxSkin = xRun.Run();
    // Only the info card is defined, and it lands in slot 1. Icons without a card stay null and do
    // not stop the set-up.
    EXPECT_EQ(rxSkin.Icon(0), nullptr);
    ASSERT_NE(rxSkin.Icon(1), nullptr);
    EXPECT_EQ(rxSkin.Icon(1)->GetWidth(), 4);
    EXPECT_EQ(rxSkin.Icon(2), nullptr);
    EXPECT_EQ(rxSkin.Icon(3), nullptr);
}

TEST(GameVisSetup, Gam2ReleasesEveryFontItMade)
{
    CUIFolder::Get().Write("gam2fonts.vis", "");
    SGam2Run xRun("gam2fonts.vis");
    xRun.Run();
    // With a loaded file each slot gets its own font, unlike the single shared one when the file
    // is missing.
    EXPECT_EQ(xRun.m_xDevice.m_iMade, FONT_NumFonts);
    xRun.m_pxSkin.reset();
    EXPECT_EQ(xRun.m_xDevice.m_iReleased, FONT_NumFonts);
}

TEST(GameVisSetup, HostileDefinitionFilesGiveCleanResults)
{
    tltest::CLogCapture xLog;
    std::string sJunk;
    for (int32_t i = 0; i < 4096; ++i) {
        // A repeatable byte pattern: 131 is odd, so the 4096 bytes hold each of the 256 values 16
        // times, zero bytes included. The run only has to finish; no result is checked.
        sJunk += static_cast<char>((i * 131 + 7) & 0xFF);
    }
    CUIFolder::Get().Write("gam2junk.vis", sJunk);
    SGam2Run xJunk("gam2junk.vis");
    xJunk.Run();
    std::string sMany = "Root {\n";
    for (int32_t i = 0; i < 10000; ++i) {
        sMany += " K" + std::to_string(i) + " = '" + std::to_string(i) + "'\n";
    }
    CUIFolder::Get().Write("gam2many.vis", sMany + "}\n");
    SGam2Run xMany("gam2many.vis");
    // Ten thousand unknown keys are passed over, and the background still gets its default.
    EXPECT_EQ(xMany.Run().GetColor(COL_Background).GetARGB(), 0xFFC8C8C8u);

    GameSetupWriteDefs("gam2hostile.vis", {{"Fonts/Normal", "Georgia,99999999999"},
                                           {"Colors/Text", "99999999999,1,1"},
                                           {"ButtonImages/Arrow/Up", "../../x.tga"},
                                           {"ButtonImages/Arrow/Down", "C:\\x.tga"},
                                           {"ButtonImages/Arrow/Left", "\\\\host\\share\\x.tga"}});
    // Drops whatever the junk file logged, because the list at the end is compared exactly.
    xLog.Clear();
    SGam2Run xRun("gam2hostile.vis");
    CGam2Skin& rxSkin = xRun.Run();
    EXPECT_EQ(rxSkin.GetColor(COL_Text).GetARGB(), 0xFFFF0101u);
    // The size is far beyond 32 bits; the test asks only for a positive result, not for a certain
    // limit.
    EXPECT_GT(GameSetupSpec(rxSkin, FONT_Normal).m_iSize, 0);
    using G = CGameVisualization;
    for (int32_t iImage : {G::IM_ArrowUp, G::IM_ArrowDown, G::IM_ArrowLeft}) {
        // A refused name gives no picture at all; the default is not used in its place. The right
        // arrow, which has no key in the file, still gets its default.
        EXPECT_EQ(rxSkin.GetImage(iImage), nullptr) << iImage;
    }
    EXPECT_NE(rxSkin.GetImage(G::IM_ArrowRight), nullptr);
    // Parent folders, drive letters and network paths are each refused with one warning, in the
    // order up, down, left. The oversized colour and font size add no warning of their own.
    const std::vector<std::string> asExpected = {"Picture name refused in UI vis: ../../x.tga",
                                                 "Picture name refused in UI vis: C:\\x.tga",
                                                 "Picture name refused in UI vis: \\\\host\\share\\x.tga"};
    EXPECT_EQ(tltest::CLogCapture::Texts(cln::kpkGameVisChannel), asExpected);
}

TEST(GameVisSetup, FactoriesMakeSetUpSkinsPerDevice)
{
    CUIFolder::Get().Write("gam2factory.vis", "");
    // Supplies only the settings and the device; Run() is not called, as the manager creates the
    // skins through the registered functions.
    SGam2Run xRun("gam2factory.vis");
    CVisualizationMgr xMgr;
    xMgr.Register(&CGameVisualization::Create, CFourCC("GAME"));
    xMgr.Register(&CGameVisualization2::Create, CFourCC("GAM2"));
    CVisualization* pxGame = xMgr.GetVisualization(&xRun.m_xDevice, CFourCC("GAME"));
    CVisualization* pxGam2 = xMgr.GetVisualization(&xRun.m_xDevice, CFourCC("GAM2"));
    ASSERT_NE(pxGame, nullptr);
    ASSERT_NE(pxGam2, nullptr);
    // GAM2 derives from the GAME skin, so only a cast to the derived class tells the two apart.
    EXPECT_EQ(dynamic_cast<CGameVisualization2*>(pxGame), nullptr);
    EXPECT_NE(dynamic_cast<CGameVisualization2*>(pxGam2), nullptr);
    EXPECT_EQ(pxGame->GetColor(COL_Window).GetARGB(), 0xFF000000u);
    EXPECT_EQ(pxGam2->GetColor(COL_Window).GetARGB(), 0xFFFF0000u) << "GAM2's file default";
    // A second request with the same device and code returns the existing skin instead of setting
    // up another.
    EXPECT_EQ(xMgr.GetVisualization(&xRun.m_xDevice, CFourCC("GAM2")), pxGam2);
}
