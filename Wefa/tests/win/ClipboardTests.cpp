/*
 * Writes UTF-8 text through the host platform's clipboard, then reads it back both through the
 * platform and straight from Win32 as wide text.
 */
#include "wefa/wefaUIPlatform.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

using namespace Weve;

namespace {

TEST(WindowClipboard, Utf8TextTravelsAsUnicode)
{
    std::unique_ptr<CUIPlatform> pxPlatform(WefaMakeHostPlatform());
    // The literal is split because a hex escape takes as many hex digits as follow, so "\x9Fe"
    // would be read as one escape.
    const YStr sText("Gr\xC3\xBC\xC3\x9F"
                     "e");
    ASSERT_TRUE(pxPlatform->SetClipboardText(sText));
    EXPECT_EQ(pxPlatform->GetClipboardText(), sText);
    // Other programs see the umlauts as wide characters, not as UTF-8 bytes.
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE hData = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(hData, nullptr);
    const wchar_t* pkWide = static_cast<const wchar_t*>(GlobalLock(hData));
    EXPECT_STREQ(pkWide, L"Gr\u00FC\u00DFe");
    GlobalUnlock(hData);
    CloseClipboard();
    ASSERT_TRUE(pxPlatform->SetClipboardText(YStr()));
    EXPECT_EQ(pxPlatform->GetClipboardText(), "");
}

}  // namespace
