// The edit control on the platform: a typed character of the ANSI code
// page stored as UTF-8, and a selection painted with a real font.
#include "../WindowTestSupport.h"
#include "wefa/wefaBitmap.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaEdit.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaUIPlatform.h"
#include "wefa/wefaVisualization.h"

#include <windows.h>
// The window's own operation, not the Win32 macro.
#undef DispatchMessage

#include <memory>

using namespace Weve;
using namespace wefatest;

namespace {

class EditWin : public CWindowTest
{};

}  // namespace

TEST_F(EditWin, TypedAnsiCharactersAreStoredAsUtf8)
{
    if (GetACP() != 1252) {
        GTEST_SKIP() << "code page " << GetACP();
    }
    std::unique_ptr<CUIPlatform> pxPlatform(WefaMakeHostPlatform());
    EXPECT_STREQ(pxPlatform->AnsiCharToUtf8(0xE4).c_str(), "\xC3\xA4");
    EXPECT_STREQ(pxPlatform->AnsiCharToUtf8(0x80).c_str(), "\xE2\x82\xAC");
    EXPECT_STREQ(pxPlatform->AnsiCharToUtf8('a').c_str(), "a");

    // Through the edit, with the platform the manager runs on.
    CWindowMgr::ShutStatic();
    CWindowMgr::SetNextPlatform(pxPlatform.get());
    auto* pxEdit = new CEdit();
    pxEdit->DispatchMessage(WefaMakeMessage(UIMsg::sCharKey, 0xE4, 0));
    EXPECT_STREQ(pxEdit->GetText().c_str(), "\xC3\xA4");
    EXPECT_EQ(pxEdit->GetCursorIndex(), 2);
    delete pxEdit;
    CWindowMgr::ShutStatic();
    CWindowMgr::SetNextPlatform(&m_xPlatform);
}

TEST_F(EditWin, TheSelectionIsPaintedWithARealFont)
{
    constexpr int32_t kiW = 200;
    constexpr int32_t kiH = 40;
    CBitmap xBitmap(kiW, kiH, true);
    CBitmapDevice xDevice(xBitmap);
    CRecWindow* pxDesktop = Make<CRecWindow>("desk");
    Mgr().AddDevice(&xDevice, 0, 0, kiW, kiH, pxDesktop);
    auto* pxEdit = new CEdit(YPnt(0, 0), "MMMMMMMM", false);
    pxDesktop->AddChild(pxEdit);
    pxEdit->SetSize(kiW, kiH);
    pxEdit->SetSelection(4, 4);
    xDevice.InvalidateAll();
    Mgr().Redraw();

    CVisualization* pxSkin = CVisualizationMgr::Get().GetVisualization(&xDevice, pxEdit->GetVisualizationId());
    ASSERT_NE(pxSkin, nullptr);
    const auto fnShade = [](uint32_t p_iARGB) { return p_iARGB & 0x00F0F0F0u; };
    const uint32_t iSelection = fnShade(pxSkin->GetColor(COL_BackgroundSelection).GetARGB());
    const uint32_t iWindow = fnShade(pxSkin->GetColor(COL_Window).GetARGB());
    ASSERT_NE(iSelection, iWindow);
    // The selection's background starts after the first four letters.
    const int32_t iStart =
        pxEdit->GetFrameSize().left + CEdit::kiTextMargin + pxSkin->GetTextWidth(&xDevice, FONT_TextBox, "MMMM");
    int32_t iBefore = 0;
    int32_t iInside = 0;
    for (int32_t x = 0; x < kiW; ++x) {
        if (fnShade(xDevice.GetPixel(x, kiH / 2).GetARGB()) == iSelection) {
            (x < iStart ? iBefore : iInside) += 1;
        }
    }
    EXPECT_EQ(iBefore, 0);
    EXPECT_GT(iInside, 4);
    delete pxEdit;
    Mgr().RemoveDevice(&xDevice);
}
