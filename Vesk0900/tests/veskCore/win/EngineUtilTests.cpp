/*
 * Checks two behaviours on Windows: the text a result code turns into, and the configuration the
 * engine reports when none of its own is set.
 */
#include "veskCore/veskConfig.h"
#include "veskCore/veskDXResult.h"

#include "yem/yConfig.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace Vesk;

namespace {

TEST(DXResultWinTest, TextIsTheSystemMessageElseTheDirectXName)
{
    // The system knows the common COM codes, and its line break is dropped.
    const YStr sInvalidArg = CDXResult(static_cast<int32_t>(E_INVALIDARG)).GetText();
    EXPECT_FALSE(sInvalidArg.IsEmpty());
    EXPECT_EQ(sInvalidArg.Find("\n"), -1);
    EXPECT_STRNE(sInvalidArg.c_str(), "E_INVALIDARG");

    char vcBuffer[1024] = {};
    // A length of zero means this system has no message for the code. The fallback name can be
    // checked only then.
    const DWORD iLength = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                         0x88760868u, 0, vcBuffer, sizeof(vcBuffer), nullptr);
    if (iLength == 0) {
        EXPECT_STREQ(CDXResult(static_cast<int32_t>(0x88760868u)).GetText().c_str(), "D3DERR_DEVICELOST");
    }
}

TEST(VeskConfigWinTest, TheEngineUsesTheGlobalConfigurationUnlessOneIsSet)
{
    YConfig* pxOld = CVeskConfig::SetConfig(nullptr);
    EXPECT_EQ(CVeskConfig::GetConfig(), &YConfig::GetGlobal());
    // Puts back what SetConfig returned, so later tests see the earlier setting.
    CVeskConfig::SetConfig(pxOld);
}

}  // namespace
