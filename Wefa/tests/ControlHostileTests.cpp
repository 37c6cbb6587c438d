// Hostile attribute values, huge label texts and names that try to leave
// their folders: bounded work, no crash, refusals logged.
#include "ControlTestSupport.h"
#include "wefa/wefaButton.h"
#include "wefa/wefaLine.h"
#include "wefa/wefaPane.h"
#include "wefa/wefaStaticCtrl.h"

#include <string>

using namespace Weve;
using namespace wefatest;

namespace {
// Feeds controls with extreme attribute strings, a label text of a megabyte and file names that
// point outside their folders, then checks that the stored values stay in range and that refused
// names load nothing. Each test adds its controls to the fixture's recording parent and sets them
// directly; ticks and a redraw make the window manager work with the result.
class ControlHostile : public CControlTest
{};
}  // namespace

TEST_F(ControlHostile, AttributeValues)
{
    const std::string sCommas(100000, ',');
    // The first number does not fit into 32 bits, and the 7 comes only after all the empty parts.
    const std::string sHuge = "99999999999," + sCommas + "7";
    CStaticCtrl* pxLabel = Add<CStaticCtrl>();
    CStaticCtrlEx* pxLabelEx = Add<CStaticCtrlEx>();
    CPane* pxPane = Add<CPane>();
    CLine* pxLine = Add<CLine>(YPnt(0, 0), 10, 0);
    CButton* pxButton = Add<CButton>();
    for (const std::string& krValue :
         {sCommas, sHuge, std::string("99999999999"), std::string(",,,"), std::string("-99999999999,x,,")}) {
        for (const char* pkKey : {"textcolor", "color", "alignment", "wordwrap", "wefaalpha", "length", "width",
                                  "height", "pos_x", "textalign", "togglebitmap", "caption", "text"}) {
            for (CWindow* pxWindow : std::initializer_list<CWindow*>{pxLabel, pxLabelEx, pxPane, pxLine, pxButton}) {
                pxWindow->SetAttrib(pkKey, krValue.c_str());
                YStr sBack;
                // Reads "textcolor" only if "color" is not available; a window with neither skips
                // the check.
                if (pxWindow->GetAttrib("color", sBack) || pxWindow->GetAttrib("textcolor", sBack)) {
                    // Starting at -1 makes a part that was not filled in fail the range check.
                    int32_t aiParts[4] = {-1, -1, -1, -1};
                    ASSERT_EQ(
                        std::sscanf(sBack.c_str(), "%d,%d,%d,%d", &aiParts[0], &aiParts[1], &aiParts[2], &aiParts[3]),
                        4);
                    for (int32_t iPart : aiParts) {
                        ASSERT_TRUE(iPart >= 0 && iPart <= 255) << sBack.c_str();
                    }
                }
            }
        }
        Mgr().Tick();
    }
    // 32767 is the largest signed 16-bit value; lengths and widths must stay within it even after
    // 99999999999.
    EXPECT_LE(pxLine->GetLength(), 32767);
    EXPECT_LE(pxLabel->GetWidth(), 32767);
    // Seven parts past the fourth are not read: the colour is the first four.
    pxPane->SetAttrib("color", "1,2,3,4,5,6,7");
    // The fourth part is alpha and lands in the top byte: 4, 1, 2, 3 gives 0x04010203.
    EXPECT_EQ(pxPane->GetColor().GetARGB(), 0x04010203u);
}

TEST_F(ControlHostile, MegabyteLabelInOnePixel)
{
    std::string sText;
    while (sText.size() < 1024 * 1024) {
        sText += "word, more.\ttext ";
    }
    CStaticCtrl* pxLabel = Add<CStaticCtrl>();
    // The limit comes before the text, so the label cannot grow to fit it.
    pxLabel->SetMaxSize(YPnt(1, 1));
    pxLabel->SetSize(1, 1);
    pxLabel->SetTextLineBreak(true);
    pxLabel->SetText(sText.c_str());
    EXPECT_EQ(pxLabel->GetLineTable(), (std::vector<int32_t>{0, 0}));

    CStaticCtrlEx* pxLabelEx = Add<CStaticCtrlEx>();
    pxLabelEx->SetSize(1, 1);
    pxLabelEx->SetWordWrap(true);
    pxLabelEx->SetText(sText.c_str());
    Mgr().Tick();
    Redraw();
    // Each 17-byte piece holds three words. About 61,700 pieces make some 185,000 words, and at
    // one pixel wide each word takes its own line.
    EXPECT_GT(pxLabelEx->GetLines().size(), 100000u);
    EXPECT_STREQ(pxLabelEx->GetLines()[0].c_str(), "word,");
}

TEST_F(ControlHostile, NamesOutsideTheirFoldersAreRefused)
{
    for (const char* pkName : {"..\\x.tga", "\\\\host\\s\\x.wav", "C:/x.tga", "/abs.tga", "a/../../x.tga"}) {
        // Cleared for each name, so an earlier refusal cannot satisfy the checks.
        tltest::CLogCapture::Clear();
        CStaticCtrl* pxLabel = Add<CStaticCtrl>();
        pxLabel->SetAttrib("bitmap", pkName);
        EXPECT_TRUE(pxLabel->GetBitmap().IsNull()) << pkName;
        // A null bitmap could also mean a missing file; the log line shows that the name itself
        // was refused.
        EXPECT_TRUE(tltest::CLogCapture::Has(std::string("bitmap name '") + pkName + "' refused")) << pkName;
        CStaticCtrlEx* pxLabelEx = Add<CStaticCtrlEx>();
        pxLabelEx->SetAttrib("bitmap", pkName);
        EXPECT_TRUE(pxLabelEx->GetBitmap().IsNull()) << pkName;
        CButton* pxButton = Add<CButton>();
        pxButton->SetAttrib("bitmap", pkName);
        EXPECT_EQ(pxButton->GetBitmapWidth(), 0) << pkName;
        tltest::CLogCapture::Clear();
        pxButton->SetAttrib("sound", pkName);
        // The fixture's sound object rejects only names containing "bad", so it would have loaded
        // these; the refusal comes from the name check.
        EXPECT_TRUE(pxButton->GetSoundDisabled()) << pkName;
        EXPECT_STREQ(pxButton->GetSoundName().c_str(), "None") << pkName;
        EXPECT_TRUE(tltest::CLogCapture::Has(std::string("UI sound name '") + pkName + "' refused")) << pkName;
    }
    EXPECT_EQ(m_asPlayed, std::vector<std::string>{});
}
