/*
 * Packs launch requests, settings and user profiles into command blocks, unpacks them again, and
 * composes the request lines for a server start. Settings travel as text and profiles through
 * their own archive routine; both are read into a local first and reach the caller's object only
 * after the payload proved whole. The Make...Request functions put host and port through one
 * common check before they format a line. A builder and its reader share one layout, so a change
 * to either needs the same change in the other.
 */
#include "zem/zemCmdLaunch.h"

#include "yem/yArc.h"
#include "yem/yLog.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemLog.h"
#include "zem/zemCmdFields.h"
#include "zem/zemCmdForm.h"

namespace ZEM {

namespace {

// Inclusive: a host of 253 characters passes IsSafeLaunchHost, one of 254 does not.
constexpr int32_t kiMostHostChars = 253;
constexpr int32_t kiMostPort = 65535;

CEvtClass LaunchTag()
{
    return GetCmdChannelTag(ECmdChannel::LLaunch);
}

CEvtClass SettingTag()
{
    return GetCmdChannelTag(ECmdChannel::LSetting);
}

bool BuildSettings(CEvtPointer& po_rxOut, int16_t p_iCmd, const CPropDB& p_krSettings)
{
    // Converted once, outside the routine, because BuildCmd runs the routine twice and both passes
    // must produce the same number of bytes.
    YStr sText = p_krSettings.ToText();
    return BuildCmd(po_rxOut, SettingTag(), p_iCmd, [&](YArc& p_rxArc) { DoCmdLongText(p_rxArc, sText); });
}

bool ReadSettings(const CMsgBlock& p_krBlock, CPropDB& po_rxSettings)
{
    YStr sText;
    if (!ReadCmd(p_krBlock, [&](YArc& p_rxArc) { DoCmdLongText(p_rxArc, sText); })) {
        return false;
    }
    // Parsed aside first, so that text that does not parse leaves the
    // settings as they were.
    CPropDB xTrial;
    if (xTrial.LoadFromString(sText.c_str()).IsFailed()) {
        LogPrint(kpkCmdChannel, kiLogError, "LSetting %d: the settings text of %d characters does not parse",
                 GetCmdNumber(p_krBlock), sText.GetLength());
        return false;
    }
    // The target parses the text itself instead of taking over xTrial, and the result of this
    // second parse is what the caller gets.
    return po_rxSettings.LoadFromString(sText.c_str()).IsOk();
}

bool BuildProfiles(CEvtPointer& po_rxOut, int16_t p_iCmd, const CUserProfileRecord& p_krProfiles)
{
    // A writing archive only reads the record.
    auto& rxProfiles = const_cast<CUserProfileRecord&>(p_krProfiles);
    return BuildCmd(po_rxOut, SettingTag(), p_iCmd, [&](YArc& p_rxArc) { rxProfiles.DoYArc(p_rxArc); });
}

bool ReadProfiles(const CMsgBlock& p_krBlock, CUserProfileRecord& po_rxProfiles)
{
    CUserProfileRecord xRead;
    if (!ReadCmd(p_krBlock, [&](YArc& p_rxArc) { xRead.DoYArc(p_rxArc); })) {
        return false;
    }
    // Reached only with a whole record. The move destroys the entries the target held, so
    // references AddProfile returned for them end here.
    po_rxProfiles.m_sCurrent = xRead.m_sCurrent;
    po_rxProfiles.m_vpxProfiles = std::move(xRead.m_vpxProfiles);
    return true;
}

// Spelled-out ASCII ranges keep the answer independent of the locale. Blank and colon are left out
// because they separate the parts of a request line; a host written with colons is therefore
// refused.
bool IsHostChar(char p_cChar)
{
    return (p_cChar >= 'a' && p_cChar <= 'z') || (p_cChar >= 'A' && p_cChar <= 'Z') ||
           (p_cChar >= '0' && p_cChar <= '9') || p_cChar == '.' || p_cChar == '-' || p_cChar == '_';
}

bool CheckRequest(const YStr& p_krHost, int32_t p_iPort)
{
    if (!IsSafeLaunchHost(p_krHost)) {
        LogPrint(kpkCmdChannel, kiLogError, "LLaunch 0: refused the host \"%s\" for a server request",
                 p_krHost.c_str());
        return false;
    }
    if (!IsSafeLaunchPort(p_iPort)) {
        LogPrint(kpkCmdChannel, kiLogError, "LLaunch 0: refused the port %d for a server request", p_iPort);
        return false;
    }
    return true;
}

// Brings its own leading blank, whereas GameSpyOption relies on the blank in the format string.
const char* InternetOption(bool p_bInternet)
{
    return p_bInternet ? " -internet" : "";
}

const char* GameSpyOption(bool p_bGameSpy)
{
    return p_bGameSpy ? "-gamespy" : "";
}

}  // namespace

// Each entry is allocated on its own, so the returned reference stays valid when the vector grows.
// Names are not compared, so adding the same name twice gives two entries.
CUserProfileEntry& CUserProfileRecord::AddProfile(const YStr& p_krName)
{
    m_vpxProfiles.push_back(std::make_unique<CUserProfileEntry>());
    m_vpxProfiles.back()->m_sName = p_krName;
    return *m_vpxProfiles.back();
}

// One routine for both directions: the current name, an int32 count, then name and settings of
// each profile. Two profiles give current, 2, name, settings, name, settings.
void CUserProfileRecord::DoYArc(YArc& p_rxArc)
{
    ::DoYArc(p_rxArc, m_sCurrent);
    int32_t iCount = static_cast<int32_t>(m_vpxProfiles.size());
    ::DoYArc(p_rxArc, iCount);
    if (p_rxArc.Writing()) {
        for (const std::unique_ptr<CUserProfileEntry>& krpxProfile : m_vpxProfiles) {
            ::DoYArc(p_rxArc, krpxProfile->m_sName);
            krpxProfile->m_xSettings.DoYArc(p_rxArc);
        }
        return;
    }
    if (!p_rxArc.Reading()) {
        return;
    }
    // Tested before the list is cleared, so a negative count leaves the existing entries in place.
    if (iCount < 0) {
        p_rxArc.Drop();
        return;
    }
    // Made as they arrive, so a damaged count costs nothing.
    m_vpxProfiles.clear();
    // With a count of 1000 but bytes for two profiles, the third entry is begun and the loop then
    // stops. That unfinished entry stays in the list, which is why ReadProfiles works on a record
    // of its own.
    for (int32_t i = 0; i < iCount && p_rxArc.Reading(); ++i) {
        CUserProfileEntry& rxProfile = AddProfile(YStr());
        ::DoYArc(p_rxArc, rxProfile.m_sName);
        rxProfile.m_xSettings.DoYArc(p_rxArc);
    }
}

bool BuildLLaunch0(CEvtPointer& po_rxOut, const YStr& p_krRequest)
{
    return BuildCmdShortText(po_rxOut, LaunchTag(), kiLLaunchRequest, p_krRequest);
}

bool BuildLLaunch1(CEvtPointer& po_rxOut, const YStr& p_krAddress)
{
    return BuildCmdShortText(po_rxOut, LaunchTag(), kiLLaunchServerAddress, p_krAddress);
}

bool BuildLSetting2(CEvtPointer& po_rxOut, const CPropDB& p_krSettings)
{
    return BuildSettings(po_rxOut, kiLSettingSettingsOut, p_krSettings);
}

bool BuildLSetting3(CEvtPointer& po_rxOut, const CPropDB& p_krSettings)
{
    return BuildSettings(po_rxOut, kiLSettingSettingsIn, p_krSettings);
}

bool BuildLSetting4(CEvtPointer& po_rxOut, const CUserProfileRecord& p_krProfiles)
{
    return BuildProfiles(po_rxOut, kiLSettingProfilesOut, p_krProfiles);
}

bool BuildLSetting5(CEvtPointer& po_rxOut, const CUserProfileRecord& p_krProfiles)
{
    return BuildProfiles(po_rxOut, kiLSettingProfilesIn, p_krProfiles);
}

bool ReadLLaunch0(const CMsgBlock& p_krBlock, YStr& po_rsRequest)
{
    return ReadCmdShortText(p_krBlock, po_rsRequest);
}

bool ReadLLaunch1(const CMsgBlock& p_krBlock, YStr& po_rsAddress)
{
    return ReadCmdShortText(p_krBlock, po_rsAddress);
}

// Commands 2 and 3 have the same layout and the number is not checked here, so the caller must
// tell them apart with GetCmdNumber first. The same holds for 4 and 5.
bool ReadLSetting2(const CMsgBlock& p_krBlock, CPropDB& po_rxSettings)
{
    return ReadSettings(p_krBlock, po_rxSettings);
}

bool ReadLSetting3(const CMsgBlock& p_krBlock, CPropDB& po_rxSettings)
{
    return ReadSettings(p_krBlock, po_rxSettings);
}

bool ReadLSetting4(const CMsgBlock& p_krBlock, CUserProfileRecord& po_rxProfiles)
{
    return ReadProfiles(p_krBlock, po_rxProfiles);
}

bool ReadLSetting5(const CMsgBlock& p_krBlock, CUserProfileRecord& po_rxProfiles)
{
    return ReadProfiles(p_krBlock, po_rxProfiles);
}

// An empty host passes, which MakeProxyServerRequest depends on. A leading '-' is refused because
// it would look like an option on the request line; further in, as in "my-box", it is allowed.
bool IsSafeLaunchHost(const YStr& p_krHost)
{
    const int32_t iLength = p_krHost.GetLength();
    if (iLength > kiMostHostChars || (iLength > 0 && p_krHost.c_str()[0] == '-')) {
        return false;
    }
    for (int32_t i = 0; i < iLength; ++i) {
        if (!IsHostChar(p_krHost.c_str()[i])) {
            return false;
        }
    }
    return true;
}

bool IsSafeLaunchPort(int32_t p_iPort)
{
    return p_iPort >= 0 && p_iPort <= kiMostPort;
}

YStr FormatDottedIPv4(const uint8_t (&p_kviAddress)[4])
{
    return YStr::Create("%d.%d.%d.%d", p_kviAddress[0], p_kviAddress[1], p_kviAddress[2], p_kviAddress[3]);
}

// Host "box", port 2300 and only p_bInternet set give "box:2300 -internet " with a blank at the
// end, since the format always places one before the last option.
bool MakeNetworkServerRequest(YStr& po_rsLine, const YStr& p_krHost, int32_t p_iPort, bool p_bInternet, bool p_bGameSpy)
{
    // Emptied before the check, so a refused request leaves no earlier line behind. The host must
    // not be the same string as po_rsLine, or it would be emptied too.
    po_rsLine.Empty();
    if (!CheckRequest(p_krHost, p_iPort)) {
        return false;
    }
    po_rsLine =
        YStr::Create("%s:%d%s %s", p_krHost.c_str(), p_iPort, InternetOption(p_bInternet), GameSpyOption(p_bGameSpy));
    return true;
}

bool MakeJoinServerRequest(YStr& po_rsLine, const YStr& p_krAddress, int32_t p_iPort)
{
    po_rsLine.Empty();
    if (!CheckRequest(p_krAddress, p_iPort)) {
        return false;
    }
    po_rsLine = YStr::Create("%s:%d -proxy -direct", p_krAddress.c_str(), p_iPort);
    return true;
}

// Has no host, so the line starts with the colon: port 2300 without options gives ":2300 -proxy ".
bool MakeProxyServerRequest(YStr& po_rsLine, int32_t p_iPort, bool p_bInternet, bool p_bGameSpy)
{
    po_rsLine.Empty();
    if (!CheckRequest(YStr(), p_iPort)) {
        return false;
    }
    po_rsLine = YStr::Create(":%d -proxy%s %s", p_iPort, InternetOption(p_bInternet), GameSpyOption(p_bGameSpy));
    return true;
}

}  // namespace ZEM
