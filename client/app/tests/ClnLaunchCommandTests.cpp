/*
 * Checks how the client builds the command line that starts the launcher, and how it reads add-on
 * switches and server addresses. The launcher's path is derived from the client's folder, then the
 * switches whose names are acceptable are added, and the caller's extra text closes the line.
 * Parsing goes the other way, from a text of switches to a list in the same order. Most tests run
 * a table of inputs against one function and print the failing input. Refusals are checked through
 * the return value, the result left behind and, for command lines, the log.
 */
#include "ClnConTestSupport.h"
#include "clnApp/clnLaunchCommand.h"
#include "zem/zemAddOnInfo.h"

#include <gtest/gtest.h>

#include <string>

using clntest::LogCapture;

namespace {

std::string LauncherPath(const char* p_pkFolder)
{
    YStr sPath;
    return MakeLauncherPath(YStr(p_pkFolder), sPath) ? std::string(sPath.c_str()) : std::string("<none>");
}

TEST(ClnLaunchCommand, TheLauncherPathIsAbsoluteBesideTheClientsFolder)
{
    struct Case
    {
        const char* m_pkFolder;
        const char* m_pkPath;
    };
    // The last folder is replaced by bin, whichever separator is used and with or without one at
    // the end. A drive root or a bare share has no folder to replace, and a relative or driveless
    // path is not absolute, so these give no path.
    for (const Case& krCase : {
             Case{"C:\\Games\\TL\\client", "C:\\Games\\TL\\bin\\Tessaland.exe"},
             Case{"C:/Games/TL/client/", "C:\\Games\\TL\\bin\\Tessaland.exe"},
             Case{"D:\\client", "D:\\bin\\Tessaland.exe"},
             Case{"\\\\srv\\share\\TL\\client", "\\\\srv\\share\\TL\\bin\\Tessaland.exe"},
             Case{"C:\\", "<none>"},
             Case{"\\\\srv\\share", "<none>"},
             Case{"client", "<none>"},
             Case{"\\Games\\client", "<none>"},
             Case{"", "<none>"},
         }) {
        EXPECT_EQ(LauncherPath(krCase.m_pkFolder), krCase.m_pkPath) << krCase.m_pkFolder;
    }
}

TEST(ClnLaunchCommand, AddOnNamesAreHandedOnOnlyWhenTheyCannotAddWords)
{
    struct Case
    {
        const char* m_pkName;
        bool m_bSafe;
    };
    // Spaces, tabs, quotes, ampersands and backslashes would let a name end its word or mean
    // something else on a command line. The empty name is refused too, as it would leave a switch
    // without its argument.
    for (const Case& krCase :
         {Case{"Addon_1.2-beta", true}, Case{"x", true}, Case{"", false}, Case{"two words", false}, Case{"a\"b", false},
          Case{"a&calc", false}, Case{"..\\up", false}, Case{"tab\t", false}}) {
        EXPECT_EQ(ZEM::IsValidAddOnName(krCase.m_pkName), krCase.m_bSafe) << krCase.m_pkName;
    }

    LogCapture xLog;
    CLaunchCommand xCommand;
    // The middle switch has a quote and a space in its name. It is dropped and logged, yet the
    // build succeeds and the other two keep their order.
    ASSERT_TRUE(BuildLaunchCommand(YStr("C:\\TL\\client"),
                                   {CAddOnSwitch{true, YStr("Winter")}, CAddOnSwitch{false, YStr("x\" -evil")},
                                    CAddOnSwitch{false, YStr("Old.Maps")}},
                                   " -clientrunning", xCommand));
    EXPECT_EQ(std::string(xCommand.m_sCommandLine.c_str()),
              "\"C:\\TL\\bin\\Tessaland.exe\" -enable Winter -disable Old.Maps -clientrunning");
    EXPECT_TRUE(xLog.Has("left off the launcher's command line"));
}

TEST(ClnLaunchCommand, TheAddOnManagersSwitchesComeBackInTheirOrder)
{
    struct Case
    {
        const char* m_pkText;
        const char* m_pkSwitches;
    };
    // A switch without a name yields nothing, and unrelated words are skipped. Matching is
    // case-sensitive: in " -ENABLE A -enable B" only B comes back.
    for (const Case& krCase : {
             Case{"", ""},
             Case{" -enable Winter -disable Old.Maps -enable Locale_UK", "+Winter -Old.Maps +Locale_UK"},
             Case{" -enable", ""},
             Case{" -leveled -disable A", "-A"},
             Case{" -ENABLE A -enable B", "+B"},
         }) {
        std::string sSwitches;
        for (const CAddOnSwitch& krSwitch : ParseAddOnSwitches(YStr(krCase.m_pkText))) {
            sSwitches +=
                std::string(sSwitches.empty() ? "" : " ") + (krSwitch.m_bEnable ? "+" : "-") + krSwitch.m_sName.c_str();
        }
        EXPECT_EQ(sSwitches, krCase.m_pkSwitches) << krCase.m_pkText;
    }
}

TEST(ClnLaunchCommand, ACommandLineLongerThanTheLimitIsRefused)
{
    LogCapture xLog;
    // "\"C:\\TL\\bin\\Tessaland.exe\"" is 25 characters, each " -enable " 9;
    // add-on names are at most 64 characters, so four of them fill the line.
    const YStr sName(std::string(50, 'a').c_str());
    const std::vector<CAddOnSwitch> vxFits = {CAddOnSwitch{true, sName}, CAddOnSwitch{true, sName},
                                              CAddOnSwitch{true, sName},
                                              CAddOnSwitch{true, YStr(std::string(48, 'b').c_str())}};
    CLaunchCommand xCommand;
    EXPECT_TRUE(BuildLaunchCommand(YStr("C:\\TL\\client"), vxFits, "", xCommand));
    // 25 + 4 * 9 + 3 * 50 + 48 = 259, the longest line accepted here. One more character in the
    // last name makes 260, which is refused and leaves the command empty.
    EXPECT_EQ(xCommand.m_sCommandLine.GetLength(), 259);
    std::vector<CAddOnSwitch> vxLong = vxFits;
    vxLong.back().m_sName = YStr(std::string(49, 'b').c_str());
    CLaunchCommand xLong;
    EXPECT_FALSE(BuildLaunchCommand(YStr("C:\\TL\\client"), vxLong, "", xLong));
    EXPECT_TRUE(xLong.m_sCommandLine.IsEmpty());
    EXPECT_TRUE(xLog.Has("too long"));
}

TEST(ClnLaunchCommand, OnlyLoopbackAddressesPassAsLocalData)
{
    struct Case
    {
        const char* m_pkAddress;
        bool m_bLoopback;
    };
    for (const Case& krCase : {Case{"127.0.0.1:1111", true}, Case{"127.2.3.4", true}, Case{"LocalHost:1", true},
                               Case{"128.0.0.1:1111", false}, Case{"10.0.0.1:1111", false}, Case{"evil.com:1", false},
                               Case{"127.0.0.1.evil.com:1", false}, Case{"127.0.0.256:1", false},
                               Case{"127.0.0:1", false}, Case{"", false}, Case{":1111", false}}) {
        EXPECT_EQ(IsLoopbackAddress(krCase.m_pkAddress), krCase.m_bLoopback) << krCase.m_pkAddress;
    }
    EXPECT_FALSE(IsLoopbackAddress(nullptr));
}

}  // namespace
