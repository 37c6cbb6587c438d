// Windows and MailSlot (0x04) as scripts see them: sleeping is bounded, a
// debugger break without debugger only logs, message boxes go through the
// host's box, and mailslot names and sizes are checked before any system
// call (the round trips themselves are in win/MailSlotWinTests.cpp).
#include "ZslcCompileRig.h"
#include "zslWindowsLib.h"
#include "zsl/zslWindows.h"
#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

constexpr uint32_t kiWinLibFlags = 0x0C;

std::string RunWinLibScript(const std::string& p_krBody)
{
    return RunMainBody(p_krBody + "\n", kiWinLibFlags);
}

struct CWinLibBoxCall
{
    std::string m_sCaption;
    std::string m_sText;
    uint32_t m_dwStyle = 0;
    int m_iCalls = 0;
};
// The box hook is a plain function without a context argument, so the recorder has to leave its
// findings in a global; the test resets it before use.
CWinLibBoxCall g_xWinLibBox;

int32_t WinLibRecordBox(const char* p_pkCaption, const char* p_pkText, uint32_t p_dwStyle)
{
    g_xWinLibBox.m_sCaption = p_pkCaption;
    g_xWinLibBox.m_sText = p_pkText;
    g_xWinLibBox.m_dwStyle = p_dwStyle;
    ++g_xWinLibBox.m_iCalls;
    // The script prints this value, which shows that the host's answer travels back to the caller.
    return 6;
}

}  // namespace

TEST(WindowsLib, SleepBelowZeroReturnsAtOnceWithALogLine)
{
    tltest::CLogCapture xLog;
    const auto xStart = std::chrono::steady_clock::now();
    EXPECT_EQ(RunWinLibScript("Windows.Sleep(-1); Windows.Sleep(-5); Windows.Sleep(0); SPRINT(\"done\");"), "done");
    // Taken as an unsigned count of milliseconds, -1 would mean waiting for ever and -5 about 49.7
    // days. Five seconds leaves room for compiling on a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - xStart, std::chrono::seconds(5));
    EXPECT_TRUE(tltest::CLogCapture::Has("Windows.Sleep(-1) refused"));
}

// The DbgPrint text contains format directives that must pass as plain text, since no arguments go
// with them. Reaching "alive" proves that neither it nor the break ended the script.
TEST(WindowsLib, DbgBreakWithoutDebuggerKeepsRunningAndStaticsAnswer)
{
    tltest::CLogCapture xLog;
    EXPECT_EQ(
        RunWinLibScript("Windows.DbgBreak(); IPRINT(Windows.HeapCheck()); "
                        "BPRINT(Windows.GetAsyncKeyState(65)); Windows.DbgPrint(\"100%s%n\"); SPRINT(\"alive\");"),
        "0 \nfalse \nalive");
    EXPECT_TRUE(tltest::CLogCapture::Has("no debugger attached"));
}

TEST(WindowsLib, MessageBoxGoesThroughTheHostsBoxWithTheForegroundBit)
{
    const ZslMessageBoxFn pfnOld = ZslSetMessageBoxFn(&WinLibRecordBox);
    g_xWinLibBox = CWinLibBoxCall();
    EXPECT_EQ(RunWinLibScript("IPRINT(Windows.MessageBox(\"Cap\", \"Body %s\", Math.IntToBitset(36)));"), "6 \n");
    // Put back before the recorded values are checked. The check above is an EXPECT, which goes on
    // after a failure, so the old box is restored in that case too.
    ZslSetMessageBoxFn(pfnOld);
    EXPECT_EQ(g_xWinLibBox.m_iCalls, 1);
    EXPECT_EQ(g_xWinLibBox.m_sCaption, "Cap");
    EXPECT_EQ(g_xWinLibBox.m_sText, "Body %s");
    // The script's 36 is 0x24; the library adds the foreground bit 0x10000, giving 0x10024.
    EXPECT_EQ(g_xWinLibBox.m_dwStyle, 0x10024u);
}

// The longest valid name has 200 characters. A dot is fine inside a name but not at its end, which
// also rules out "." and "..".
TEST(WindowsLib, MailSlotNamesAreLocalAndPlain)
{
    const struct
    {
        std::string m_sName;
        bool m_bValid;
    } kaxCases[] = {
        {"tl_slot-1.a", true},
        {std::string(200, 'x'), true},
        {"", false},
        {"a\\b", false},
        {"..", false},
        {".", false},
        {"zz.", false},
        {"zz...", false},
        {"a.b", true},
        {"a/b", false},
        {"*", false},
        {"a b", false},
        {std::string(201, 'x'), false},
        {std::string(300, 'x'), false},
    };
    for (const auto& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_sName);
        EXPECT_EQ(MailSlotNameValid(YStr(krCase.m_sName.c_str())), krCase.m_bValid);
    }
}

// IsServer prints true after the refused OpenServer while IsOpen stays false: the object takes on
// the server role even when the name is refused, and the refused OpenClient switches it back.
// "keepfalse" runs together because SPRINT adds no line end.
TEST(WindowsLib, MailSlotRefusalsAnswerFalseAndLeaveTheText)
{
    // Closed objects, refused names, and the sizes a client may not send.
    EXPECT_EQ(RunWinLibScript("var MailSlot xSlot; var string sMsg = \"keep\";"
                              "IPRINT(xSlot.NumMessages()); BPRINT(xSlot.Read(sMsg)); SPRINT(sMsg);"
                              "BPRINT(xSlot.Write(\"x\")); BPRINT(xSlot.IsOpen()); BPRINT(xSlot.IsServer());"
                              "BPRINT(xSlot.OpenServer(\"..\")); BPRINT(xSlot.IsServer()); BPRINT(xSlot.IsOpen());"
                              "BPRINT(xSlot.OpenClient(\"a\\\\b\")); BPRINT(xSlot.IsServer());"
                              "xSlot.Close(); BPRINT(xSlot.IsServer());"),
              "-1 \nfalse \nkeepfalse \nfalse \nfalse \nfalse \ntrue \nfalse \nfalse \nfalse \nfalse \n");
}
