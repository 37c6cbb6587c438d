/*
 * Checks that a report passes its arguments unchanged to the hook installed at that moment, and
 * goes nowhere once the hook is null. The hook is a free function, so it records into a global.
 * Install returns the previous hook, which lets the test put the earlier one back at the end.
 */
#include "yem/yAssertHook.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct AssertHookSeen
{
    std::string m_sFile;
    int32_t m_iLine = 0;
    std::string m_sTitle;
    bool m_bFatal = false;
    std::string m_sText;
    int32_t m_iCalls = 0;
};

AssertHookSeen g_xAssertSeen;

void AssertHookRecord(const char* p_pkFile, int32_t p_iLine, const char* p_pkTitle, bool p_bFatal, const char* p_pkText)
{
    // The old call count is read before the assignment replaces it, so calls add up until a test
    // resets the record.
    g_xAssertSeen = {p_pkFile, p_iLine, p_pkTitle, p_bFatal, p_pkText, g_xAssertSeen.m_iCalls + 1};
}

TEST(AssertHook, ReportsReachTheInstalledHookOnlyWhileItIsInstalled)
{
    const YAssertHook::HookFunc pfBefore = YAssertHook::Install(nullptr);
    g_xAssertSeen = {};
    YAssertHook::Report("a.cpp", 1, "T", false, "lost");
    EXPECT_EQ(g_xAssertSeen.m_iCalls, 0);

    EXPECT_EQ(YAssertHook::Install(&AssertHookRecord), nullptr);
    YAssertHook::Report("b.cpp", 42, "FixPacker ERROR", true, "x(1) exceeds 1 bits (min: 0)");
    EXPECT_EQ(g_xAssertSeen.m_iCalls, 1);
    EXPECT_EQ(g_xAssertSeen.m_sFile, "b.cpp");
    EXPECT_EQ(g_xAssertSeen.m_iLine, 42);
    EXPECT_EQ(g_xAssertSeen.m_sTitle, "FixPacker ERROR");
    EXPECT_TRUE(g_xAssertSeen.m_bFatal);
    EXPECT_EQ(g_xAssertSeen.m_sText, "x(1) exceeds 1 bits (min: 0)");

    EXPECT_EQ(YAssertHook::Install(pfBefore), &AssertHookRecord);
}

}  // namespace
