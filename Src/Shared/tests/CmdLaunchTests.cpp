/*
 * Pins the messages and request lines exchanged with the launcher. LaunchGoldenRows lists each
 * message with hand-written payload bytes, and the golden tests build, read, cut and damage them
 * through the shared helpers. The request tests check the text of server request lines and which
 * hosts and ports are refused. The settings and profile tests check what happens to an object that
 * already holds data: a good message replaces its content, and a broken one leaves it as it was.
 */
#include "CmdGoldenSupport.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLaunch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZEM;
using namespace CmdGolden;

namespace {

CEvtClass LaunchTag()
{
    return GetCmdChannelTag(ECmdChannel::LLaunch);
}

CEvtClass SettingTag()
{
    return GetCmdChannelTag(ECmdChannel::LSetting);
}

// Root { Name = 'x' } in its text form.
#define SETTINGS_TEXT_HEX "'Root {' 0d 0a 09 'Name = ' 27 'x' 27 0d 0a '}' 0d 0a"
// The same database in its archive form: count, name, value, children.
#define SETTINGS_ARC_HEX \
    "01 00 00 00 05 00 00 00 'Root' 00 01 00 00 00 00 00 00 00 00 05 00 00 00 'Name' 00 02 00 00 00 'x' 00"
// An archive string starts with a 32-bit length that includes its closing zero: 'Root' has 5 and
// the empty value 1. The leading count of 0 means no children follow. It is a macro so that the
// compiler can join it with neighbouring literals.
#define EMPTY_ARC_HEX "00 00 00 00 05 00 00 00 'Root' 00 01 00 00 00 00"

CPropDB SampleSettings()
{
    CPropDB xSettings;
    xSettings.SetValueS("Name", YStr("x"));
    return xSettings;
}

CUserProfileRecord SampleProfiles()
{
    // The two profiles differ on purpose: "al" has no settings and "bo" has one. A reader that
    // mixed up the archives or lost its place after the first one can't reproduce both.
    CUserProfileRecord xProfiles;
    xProfiles.m_sCurrent = "bo";
    xProfiles.AddProfile(YStr("al"));
    xProfiles.AddProfile(YStr("bo")).m_xSettings.SetValueS("Name", YStr("x"));
    return xProfiles;
}

bool IsSampleProfiles(const CUserProfileRecord& p_krProfiles)
{
    // The size is tested before the elements are indexed, and && stops there if it is wrong. Order
    // matters too: "al" must come first.
    return p_krProfiles.m_sCurrent == "bo" && p_krProfiles.m_vpxProfiles.size() == 2 &&
           p_krProfiles.m_vpxProfiles[0]->m_sName == "al" && p_krProfiles.m_vpxProfiles[1]->m_sName == "bo" &&
           p_krProfiles.m_vpxProfiles[0]->m_xSettings.GetRoot()->NumChildren() == 0 &&
           p_krProfiles.m_vpxProfiles[1]->m_xSettings.GetValueS("Name", YStr()) == "x";
}

// The returned function keeps the reader and the pointer to the expected text, so that text must
// live as long as the row. Each call reads into a new YStr, so nothing carries over from an
// earlier one.
std::function<bool(const CMsgBlock&)> ReadsText(bool (*p_pfRead)(const CMsgBlock&, YStr&), const char* p_pkExpected)
{
    return [=](const CMsgBlock& p_krBlock) {
        YStr sText;
        return p_pfRead(p_krBlock, sText) && sText == p_pkExpected;
    };
}

std::function<bool(const CMsgBlock&)> ReadsSettings(bool (*p_pfRead)(const CMsgBlock&, CPropDB&))
{
    return [=](const CMsgBlock& p_krBlock) {
        // An empty database with an empty fallback makes a missing "Name" fail the comparison, so
        // the value can only have come from the block.
        CPropDB xRead;
        return p_pfRead(p_krBlock, xRead) && xRead.GetValueS("Name", YStr()) == "x";
    };
}

std::function<bool(const CMsgBlock&)> ReadsProfiles(bool (*p_pfRead)(const CMsgBlock&, CUserProfileRecord&))
{
    return [=](const CMsgBlock& p_krBlock) {
        CUserProfileRecord xRead;
        return p_pfRead(p_krBlock, xRead) && IsSampleProfiles(xRead);
    };
}

std::vector<CRow> LaunchGoldenRows()
{
    // Layout: the current profile's name, a 32-bit profile count, then a name and a settings
    // archive for each. Commands 4 and 5 share these bytes and differ in their number alone.
    const Bytes kviProfiles = Hex("03 00 00 00 'bo' 00 02 00 00 00 03 00 00 00 'al' 00 " EMPTY_ARC_HEX
                                  " 03 00 00 00 'bo' 00 " SETTINGS_ARC_HEX);
    // Short texts have a one-byte length without the closing zero, so 0d means 13 characters. The
    // settings text uses a 32-bit length, also without the zero: 0x18 is the 24 characters of
    // SETTINGS_TEXT_HEX, line ends and tab included.
    return {
        {"LLaunch 0", LaunchTag(), 0, Hex("0d '127.0.0.1:666' 00"),
         [](CEvtPointer& po_rxOut) { return BuildLLaunch0(po_rxOut, YStr(kpkLocalServerRequest)); },
         ReadsText(&ReadLLaunch0, "127.0.0.1:666")},
        {"LLaunch 1", LaunchTag(), 1, Hex("0c '10.0.0.2:555' 00"),
         [](CEvtPointer& po_rxOut) { return BuildLLaunch1(po_rxOut, YStr("10.0.0.2:555")); },
         ReadsText(&ReadLLaunch1, "10.0.0.2:555")},
        {"LSetting 2", SettingTag(), 2, Hex("18 00 00 00 " SETTINGS_TEXT_HEX " 00"),
         [](CEvtPointer& po_rxOut) { return BuildLSetting2(po_rxOut, SampleSettings()); },
         ReadsSettings(&ReadLSetting2)},
        {"LSetting 3", SettingTag(), 3, Hex("18 00 00 00 " SETTINGS_TEXT_HEX " 00"),
         [](CEvtPointer& po_rxOut) { return BuildLSetting3(po_rxOut, SampleSettings()); },
         ReadsSettings(&ReadLSetting3)},
        {"LSetting 4", SettingTag(), 4, kviProfiles,
         [](CEvtPointer& po_rxOut) { return BuildLSetting4(po_rxOut, SampleProfiles()); },
         ReadsProfiles(&ReadLSetting4)},
        {"LSetting 5", SettingTag(), 5, kviProfiles,
         [](CEvtPointer& po_rxOut) { return BuildLSetting5(po_rxOut, SampleProfiles()); },
         ReadsProfiles(&ReadLSetting5)},
    };
}

}  // namespace

TEST(LaunchGolden, BuildersWriteTheTableBytes)
{
    ExpectBuildsTheTable(LaunchGoldenRows());
}

TEST(LaunchGolden, ReadersGetTheTableValuesFromAPeersBlock)
{
    ExpectReadsTheTable(LaunchGoldenRows());
}

// A cut payload must be refused with a log line. For a byte changed to 0xFF the result isn't
// checked, since a changed letter may still form a valid message; the reader just has to get
// through it within the block.
TEST(LaunchGolden, ShortAndDamagedPayloadsAreDroppedWithoutACrash)
{
    ExpectShortAndDamagedPayloadsAreDropped(LaunchGoldenRows());
}

TEST(LaunchRequest, RequestLinesAreWrittenAsTheLauncherExpects)
{
    enum class EKind
    {
        Network,
        Join,
        Proxy,
    };
    struct CCase
    {
        EKind m_eKind;
        const char* m_pkHost;
        int32_t m_iPort;
        bool m_bInternet;
        bool m_bGameSpy;
        const char* m_pkExpected;
    };
    // The blank after the port and after -internet is part of the format, so a line without
    // switches still ends in one. Join lines always end in "-proxy -direct" and accept an empty
    // host. A proxy line has no host, which leaves ":0".
    const CCase kvxCases[] = {
        {EKind::Network, "192.168.1.5", 5000, false, false, "192.168.1.5:5000 "},
        {EKind::Network, "192.168.1.5", 5000, true, false, "192.168.1.5:5000 -internet "},
        {EKind::Network, "192.168.1.5", 5000, false, true, "192.168.1.5:5000 -gamespy"},
        {EKind::Network, "192.168.1.5", 5000, true, true, "192.168.1.5:5000 -internet -gamespy"},
        {EKind::Join, "game-host.example", 2300, false, false, "game-host.example:2300 -proxy -direct"},
        {EKind::Join, "", 2300, false, false, ":2300 -proxy -direct"},
        {EKind::Proxy, "", kiProxyServerPort, false, false, ":0 -proxy "},
        {EKind::Proxy, "", kiProxyServerPort, true, true, ":0 -proxy -internet -gamespy"},
    };
    for (const CCase& krCase : kvxCases) {
        SCOPED_TRACE(krCase.m_pkExpected);
        YStr sLine;
        const YStr ksHost(krCase.m_pkHost);
        bool bMade = false;
        switch (krCase.m_eKind) {
        case EKind::Network:
            bMade = MakeNetworkServerRequest(sLine, ksHost, krCase.m_iPort, krCase.m_bInternet, krCase.m_bGameSpy);
            break;
        case EKind::Join:
            // The join builder takes no switches, so the two flags of its rows have no effect.
            bMade = MakeJoinServerRequest(sLine, ksHost, krCase.m_iPort);
            break;
        case EKind::Proxy:
            bMade = MakeProxyServerRequest(sLine, krCase.m_iPort, krCase.m_bInternet, krCase.m_bGameSpy);
            break;
        }
        ASSERT_TRUE(bMade);
        EXPECT_EQ(std::string(sLine.c_str()), krCase.m_pkExpected);
    }
    EXPECT_STREQ(kpkLocalServerRequest, "127.0.0.1:666");
    const uint8_t kviAddress[4] = {192, 168, 1, 5};
    EXPECT_EQ(FormatDottedIPv4(kviAddress), "192.168.1.5");
}

TEST(LaunchRequest, HostsAndPortsThatCouldAddSwitchesAreRefused)
{
    // Each host would change the meaning of the line: a leading dash or a blank could start a
    // switch, and "h:1" would bring a port of its own. Quotes, semicolons and slashes are refused
    // too.
    const char* const kvpkHosts[] = {"-gamespy", "1.2.3.4 -internet", "host\t-x", "a\"b", "x;y", "a/b", "h:1"};
    for (const char* pkHost : kvpkHosts) {
        SCOPED_TRACE(pkHost);
        CCmdLogCapture xLog;
        // Filled beforehand to show that a refusal clears the line, so a caller can't go on with
        // an old request. Each of the two refused calls logs once.
        YStr sLine("old");
        EXPECT_FALSE(MakeJoinServerRequest(sLine, YStr(pkHost), 2300));
        EXPECT_FALSE(MakeNetworkServerRequest(sLine, YStr(pkHost), 2300, false, false));
        EXPECT_TRUE(sLine.IsEmpty());
        EXPECT_EQ(CCmdLogCapture::Lines().size(), 2u);
    }
    // Just outside the range at both ends, plus the smallest int32. 65535 is accepted below, and 0
    // is the port of the proxy rows above.
    for (int32_t iPort : {-1, 65536, INT32_MIN}) {
        SCOPED_TRACE(iPort);
        CCmdLogCapture xLog;
        YStr sLine;
        EXPECT_FALSE(MakeJoinServerRequest(sLine, YStr("host"), iPort));
        EXPECT_FALSE(MakeProxyServerRequest(sLine, iPort, true, true));
        EXPECT_TRUE(sLine.IsEmpty());
        EXPECT_EQ(CCmdLogCapture::Lines().size(), 2u);
    }
    // 253 characters is the longest host accepted; one more is refused even though every letter is
    // harmless.
    EXPECT_FALSE(IsSafeLaunchHost(YStr(std::string(254, 'a').c_str())));
    EXPECT_TRUE(IsSafeLaunchHost(YStr(std::string(253, 'a').c_str())));
    EXPECT_TRUE(IsSafeLaunchPort(65535));
}

TEST(LaunchSettings, TheSettingsBlockIs33BytesPlusTheTextLength)
{
    CPropDB xEmpty;
    CPropDB xBig;
    for (int32_t i = 0; i < 40; ++i) {
        // Forty keys push the text past 255 characters, so the length field needs more than its
        // lowest byte.
        xBig.SetValueI(YStr::Create("Group/Key%d", i).c_str(), i);
    }
    for (const CPropDB* pkSettings : {&xEmpty, &xBig}) {
        const int32_t iLength = pkSettings->ToText().GetLength();
        SCOPED_TRACE(iLength);
        CEvtPointer xBlock;
        ASSERT_TRUE(BuildLSetting2(xBlock, *pkSettings));
        // The 33 bytes are 28 before the payload, 4 for the text length and 1 for the closing
        // zero.
        EXPECT_EQ(xBlock->m_iSize, 33u + static_cast<uint32_t>(iLength));
        CPropDB xRead;
        // A block built as command 2 is read by the reader of command 3: both use the same layout,
        // and the reader doesn't insist on its own number.
        ASSERT_TRUE(ReadLSetting3(*xBlock, xRead));
        EXPECT_EQ(xRead.ToText(), pkSettings->ToText());
    }
}

TEST(LaunchSettings, ReadingReplacesTheSettingsAndLeavesThemUnmodified)
{
    CPropDB xTarget;
    xTarget.SetValueS("Old", YStr("1"));
    // Set so that the last check proves something: reading must clear the flag, because settings
    // that just arrived don't count as changed locally.
    xTarget.SetModified(true);
    CEvtPointer xBlock;
    ASSERT_TRUE(BuildLSetting3(xBlock, SampleSettings()));
    ASSERT_TRUE(ReadLSetting3(*xBlock, xTarget));
    EXPECT_EQ(xTarget.GetValueS("Name", YStr()), "x");
    EXPECT_EQ(xTarget.GetValueS("Old", YStr("gone")), "gone");
    EXPECT_FALSE(xTarget.IsModified());
}

TEST(LaunchSettings, TextThatDoesNotParseLeavesTheSettingsAlone)
{
    // The quote before x is never closed and the brace is missing. Length and closing zero are
    // still correct, so the message is intact and just the parser can refuse it.
    const std::string ksBroken = "Root {\r\n\tName = 'x\r\n";
    const Bytes kviPayload = [&] {
        // Writes the lowest length byte alone, which is enough for these 20 characters; a text of
        // 256 or more would need the other bytes as well.
        Bytes viBytes = {static_cast<uint8_t>(ksBroken.size()), 0, 0, 0};
        viBytes.insert(viBytes.end(), ksBroken.begin(), ksBroken.end());
        viBytes.push_back(0);
        return viBytes;
    }();
    CPropDB xTarget = SampleSettings();
    CCmdLogCapture xLog;
    EXPECT_FALSE(ReadLSetting3(CHeapBlock(SettingTag(), 3, kviPayload, kviPayload.size()).Get(), xTarget));
    EXPECT_EQ(xTarget.GetValueS("Name", YStr()), "x");
    EXPECT_EQ(CCmdLogCapture::Lines().size(), 1u);
}

TEST(LaunchProfiles, ReadingReplacesEveryProfileOnlyWhenAllArrived)
{
    CEvtPointer xBlock;
    ASSERT_TRUE(BuildLSetting5(xBlock, SampleProfiles()));
    const Bytes kviPayload = PayloadOf(*xBlock);

    CUserProfileRecord xTarget;
    xTarget.m_sCurrent = "zed";
    xTarget.AddProfile(YStr("zed"));
    CCmdLogCapture xLog;
    // Dropping 3 bytes removes the last value's text, its zero and the top byte of its length. The
    // first profile is complete by then, yet it must not reach the target: the old record stays
    // until everything has been read.
    EXPECT_FALSE(ReadLSetting5(CHeapBlock(SettingTag(), 5, kviPayload, kviPayload.size() - 3).Get(), xTarget));
    ASSERT_EQ(xTarget.m_vpxProfiles.size(), 1u);
    EXPECT_EQ(xTarget.m_vpxProfiles[0]->m_sName, "zed");

    ASSERT_TRUE(ReadLSetting5(*xBlock, xTarget));
    EXPECT_TRUE(IsSampleProfiles(xTarget));
}

TEST(LaunchProfiles, NoProfilesReadAsAnEmptyRecord)
{
    CUserProfileRecord xNone;
    CEvtPointer xBlock;
    ASSERT_TRUE(BuildLSetting4(xBlock, xNone));
    // An empty name is length 1 and a zero, followed by a count of 0, 9 bytes in all. Zero
    // profiles is a valid message, so reading it must empty a target that held two.
    EXPECT_EQ(PayloadOf(*xBlock), Hex("01 00 00 00 00 00 00 00 00"));
    CUserProfileRecord xTarget = SampleProfiles();
    ASSERT_TRUE(ReadLSetting4(*xBlock, xTarget));
    EXPECT_TRUE(xTarget.m_sCurrent.IsEmpty());
    EXPECT_TRUE(xTarget.m_vpxProfiles.empty());
}

TEST(LaunchProfiles, ANegativeOrInflatedCountIsDropped)
{
    // The counts are -1 and 2147483647, the second with a single 6-byte name behind it. Reading
    // must end at the first failure, since exactly one log line is allowed, and must leave no
    // partial profiles in the target.
    for (const char* pkHex : {"01 00 00 00 00 ff ff ff ff", "01 00 00 00 00 ff ff ff 7f 02 00 00 00 'a' 00"}) {
        SCOPED_TRACE(pkHex);
        const Bytes kviPayload = Hex(pkHex);
        CUserProfileRecord xTarget;
        CCmdLogCapture xLog;
        EXPECT_FALSE(ReadLSetting5(CHeapBlock(SettingTag(), 5, kviPayload, kviPayload.size()).Get(), xTarget));
        EXPECT_TRUE(xTarget.m_vpxProfiles.empty());
        EXPECT_EQ(CCmdLogCapture::Lines().size(), 1u);
    }
}
