/*
 * Turns error codes into texts for players, keeps a list of errors, decides how a browsed server
 * can be reached, and applies key and value pairs to the description of the own server. An error
 * passes from CGaeSpyErrorList::Add through GaeSpyErrorText into the list, and from there through
 * Format to the log. CGaeSpyServerDesc::Set stores values mostly through SetNumber and SetText,
 * whose results tell whether there is a change to report. No lock is taken here, so callers must
 * keep concurrent access apart.
 */
#include "vornGaeSpyTables.h"

#include "vornGaeSpyLog.h"

#include <cstring>
#include <iterator>

namespace {

// A row is keyed by source and code together, because codes repeat: code 2 has a different text
// under each of the sources 0, 1, 2 and 4.
struct CGaeSpyTextRow
{
    int32_t m_iSource;
    int32_t m_iCode;
    const char* m_pkText;
};

// The texts are shown to players as they have always read, typos included.
// clang-format off
constexpr CGaeSpyTextRow kxGaeSpyTexts[] = {
    {0, 0, "No error occurred"},
    {0, 1, "A standard socket call failed, e.g. exhausted resources."},
    {0, 2, "The SDK was unable to find an available port to bind on"},
    {0, 3, "A DNS lookup (for the master server) failed"},
    {0, 4, "The server is behind a NAT and does not support negotiation."},
    {0, 5, "No challenge was received from the master - either the master is down, or a firewall is blocking UDP."},
    {0, 1000, "starting of qr2 thread failed"},
    {1, 2, "an attempt to retrieve information about this server, either directly or from the master, failed"},
    {1, 5, "the master server provides an error string for our query. mostly there is a syntax error in the filter string or similiar"},
    {1, 1000, "starting of server browsing thread failed"},
    {2, 0, "No error"},
    {2, 1, "Memory allocation failed"},
    {2, 2, "Socket allocation failed"},
    {2, 3, "DNS lookup failed"},
    {2, 1000, "starting NatNegotiatonThread failed"},
    {2, 1002, "Partner did not register with the NAT Negotiation Server"},
    {2, 1003, "init timed out: Unable to communicate with NAT Negotiation Server"},
    {2, 1004, "NAT Negotiation server indicated an unknown error condition"},
    {2, 1005, "The Server is doing NATNegotiation with an other client, please try again later."},
    {2, 1010, "connecting via nat negotiation failed"},
    {4, 2, "Communication Error"},
    {4, 3, "Socket Error"},
    {4, 4, "Not enough memory"},
    {4, 1000, "starting NatNegotiatonThread failed"},
    {4, 1006, "notification: socket error - all connections are closed and the socket is not useable anymore"},
    {4, 1007, "socket preparation with an invalid port was tried (range is normally between 0-65535"},
    {4, 1008, "socket creation failed"},
    {4, 1009, "could not add the connection it, data transport will fail"},
    {4, 1010, "GT2 connect failed"},
    {4, 1011, "couldnt identify unrecognised message on shared socket"},
    {4, 1012, "WSAStartUp failed."},
    {5, 1000, "starting of a thread failed"},
};
// clang-format on

YStr GaeSpyPort(const YStr& p_krAddress, int32_t p_iPort)
{
    YStr sText;
    sText.Format("%s:%d", p_krAddress.c_str(), p_iPort);
    return sText;
}

}  // namespace

// Scans the table for the row where both numbers match. An unlisted code gives a fallback text for
// the reporting source and "" for the others: (0, 7) gives "an error but not e_qrnoerror!", (1, 7)
// gives "". The result points to a literal, is never null and must not be freed.
const char* GaeSpyErrorText(int32_t p_iSource, int32_t p_iCode)
{
    for (const CGaeSpyTextRow& krRow : kxGaeSpyTexts) {
        if (krRow.m_iSource == p_iSource && krRow.m_iCode == p_iCode) {
            return krRow.m_pkText;
        }
    }
    return p_iSource == kiGaeSpyReporting ? "an error but not e_qrnoerror!" : "";
}

void CGaeSpyErrorList::Add(int32_t p_iSource, int32_t p_iCode)
{
    m_vxErrors.push_back(CGaeSpyError{p_iSource, p_iCode, YStr(GaeSpyErrorText(p_iSource, p_iCode))});
    // Format reads the entry back from the list, so the push has to come first; Count() - 1 is
    // then the new entry.
    GaeSpyLog(kiLogInfo, "CGaeSpyWrap::AddError %s", Format(Count() - 1).c_str());
}

int32_t CGaeSpyErrorList::GetLast(YStr& po_rsText) const
{
    po_rsText = m_vxErrors.empty() ? YStr() : m_vxErrors.back().m_sMessage;
    // On an empty list this is 0 - 1, the -1 that marks no error.
    return Count() - 1;
}

YStr CGaeSpyErrorList::Format(int32_t p_iIndex) const
{
    YStr sText;
    // At does not check its index, so the range test has to happen here.
    if (p_iIndex >= 0 && p_iIndex < Count()) {
        const CGaeSpyError& krError = At(p_iIndex);
        sText.Format("Source %d Nr %d Msg %s", krError.m_iSource, krError.m_iCode, krError.m_sMessage.c_str());
    }
    return sText;
}

YStr CGameServerInfo::GetAddressText() const
{
    YStr sText;
    sText.Format("GS:%s|%s|%s|%s|%s", m_sGameName.c_str(), m_sGameVersion.c_str(), m_sHostName.c_str(),
                 GaeSpyPort(m_sPublicIp, m_iPublicPort).c_str(), GaeSpyPort(m_sPrivateIp, m_iPrivatePort).c_str());
    return sText;
}

void CGameServerInfo::Dump() const
{
    // The pairs are joined as "key=value " first, so that they take one log line and not one each.
    YStr sInfo;
    for (const std::pair<YStr, YStr>& krPair : m_vxInfo) {
        sInfo += krPair.first + "=" + krPair.second + " ";
    }
    GaeSpyLog(kiLogInfo, "ID %d", m_iId);
    GaeSpyLog(kiLogInfo, "HostName %s", m_sHostName.c_str());
    GaeSpyLog(kiLogInfo, "GameName %s", m_sGameName.c_str());
    GaeSpyLog(kiLogInfo, "MapName %s", m_sMapName.c_str());
    GaeSpyLog(kiLogInfo, "GameVersion %s", m_sGameVersion.c_str());
    GaeSpyLog(kiLogInfo, "NumPlayers %d", m_iNumPlayers);
    GaeSpyLog(kiLogInfo, "NumTeams %d", m_iNumTeams);
    GaeSpyLog(kiLogInfo, "MaxPlayers %d", m_iMaxPlayers);
    GaeSpyLog(kiLogInfo, "GameMode %s", m_sGameMode.c_str());
    // Printed as a signed number, so an address with its top bit set shows as negative; the next
    // line has the readable form.
    GaeSpyLog(kiLogInfo, "PublicIP %d", m_iPublicIp);
    GaeSpyLog(kiLogInfo, "PublicIP %s", m_sPublicIp.c_str());
    GaeSpyLog(kiLogInfo, "PublicPort %d", m_iPublicPort);
    GaeSpyLog(kiLogInfo, "PrivateIP %d", m_iPrivateIp);
    GaeSpyLog(kiLogInfo, "PrivateIP %s", m_sPrivateIp.c_str());
    GaeSpyLog(kiLogInfo, "PublicPort %d", m_iPrivatePort);
    GaeSpyLog(kiLogInfo, "Info %s", sInfo.c_str());
}

int32_t GaeSpyClassify(const CGameServerInfo& p_krServer, const YStr& p_krOwnPublic)
{
    GaeSpyLog(kiLogInfo, "GetConnectionMode: p_kxrGameServerInfo.GetPrivateIPAsString() = %s",
              p_krServer.m_sPrivateIp.c_str());
    if (p_krServer.m_sPrivateIp == "0.0.0.0") {
        GaeSpyLog(kiLogInfo, "GetConnectionMode: Server has no private address, but perhaps a public one");
        GaeSpyLog(kiLogInfo, "GetConnectionMode: NS_NONAT");
        return kiGaeSpyNoNat;
    }
    GaeSpyLog(kiLogInfo, "GetConnectionMode: SBServerHasPrivateAddress");
    GaeSpyLog(kiLogInfo, "%s =?= %s", p_krOwnPublic.c_str(), p_krServer.m_sPublicIp.c_str());
    if (p_krOwnPublic == p_krServer.m_sPublicIp) {
        GaeSpyLog(kiLogInfo, "GetConnectionMode:  You can try to connect directly to the local server %s",
                  p_krServer.m_sPrivateIp.c_str());
        GaeSpyLog(kiLogInfo, "GetConnectionMode: GetConnectionMode NS_EQUALNAT");
        return kiGaeSpyEqualNat;
    }
    GaeSpyLog(kiLogInfo, "GetConnectionMode: ::NS_DIFFERENTNAT)");
    return kiGaeSpyDifferentNat;
}

bool CGaeSpyServerDesc::SetNumber(int32_t& po_riField, const char* p_pkValue)
{
    const int32_t iValue = YTextToInt32(p_pkValue);
    // Compared before the assignment below, which overwrites the old value.
    const bool bChanged = iValue != po_riField;
    po_riField = iValue;
    return bChanged;
}

bool CGaeSpyServerDesc::SetText(YStr& po_rsField, const char* p_pkValue)
{
    const YStr sValue(p_pkValue);
    const bool bChanged = !(sValue == po_rsField);
    po_rsField = sValue;
    return bChanged;
}

// A known key stores its value and, in most branches, notes in bChanged whether it differs.
// p_krReport runs inside this call and only with p_bNotify, after the field holds the new value;
// without p_bNotify it may be an empty function. If m_iNumPlayers is 3, setting NumPlayers to "4"
// reports and raises m_bChanged; a second "4" does neither. Both calls return true.
bool CGaeSpyServerDesc::Set(const char* p_pkKey, const char* p_pkValue, bool p_bNotify,
                            const std::function<void()>& p_krReport)
{
    if (p_pkKey == nullptr) {
        return false;
    }
    // A null value counts as empty text, so the branches below can read pkValue without a test of
    // their own.
    const char* pkValue = p_pkValue != nullptr ? p_pkValue : "";
    const auto bIs = [p_pkKey](const char* p_pkName) { return std::strcmp(p_pkKey, p_pkName) == 0; };
    bool bChanged = false;
    // These two are stored without a comparison, so with p_bNotify even an equal value is
    // reported. The return skips the shared end of the method, and m_bChanged stays as it was. The
    // first key has a small v: "GameVersion" matches no branch and gives false.
    if (bIs("Gameversion") || bIs("GameMode")) {
        (bIs("GameMode") ? m_sGameMode : m_sGameVersion) = YStr(pkValue);
        if (p_bNotify) {
            p_krReport();
        }
        return true;
    } else if (bIs("MapName")) {
        bChanged = SetText(m_sMapName, pkValue);
    } else if (bIs("NumPlayers")) {
        bChanged = SetNumber(m_iNumPlayers, pkValue);
    } else if (bIs("MaxPlayers")) {
        bChanged = SetNumber(m_iMaxPlayers, pkValue);
    } else if (bIs("NumTeams")) {
        bChanged = SetNumber(m_iNumTeams, pkValue);
    } else if (bIs("PlayerGameName")) {
        bChanged = SetText(m_sPlayerGameName, pkValue);
    } else if (bIs("GameType")) {
        // Counts as a change even when the value is the same.
        m_sGameType = YStr(pkValue);
        bChanged = true;
    } else if (bIs("Password")) {
        bChanged = SetText(m_sPassword, pkValue);
        // Kept in step with m_sPassword: an empty or null value clears the flag.
        m_bHasPassword = *pkValue != '\0';
    } else if (bIs("Warpgate")) {
        bChanged = SetNumber(m_iWarpgate, pkValue);
    } else if (bIs("NumPoints") || bIs("DisableFOW") || bIs("LockDiplomacy") || bIs("AllowHandicap")) {
        // These keys have no field of their own; they are kept in m_xInfo under the key's name.
        // Whether they count as changed depends on what SetValueS writes through the pointer, as
        // bChanged is false until then.
        m_xInfo.GetRoot()->SetValueS(YStr(p_pkKey), YStr(pkValue), &bChanged);
    } else if (bIs("LevelCheckSum")) {
        bChanged = SetText(m_sLevelCheckSum, pkValue);
    } else {
        return false;
    }
    // The report comes before the flag is raised, so p_krReport still sees m_bChanged as it was
    // before this call, and the flag is set even if the report clears it.
    if (bChanged) {
        if (p_bNotify) {
            p_krReport();
        }
        m_bChanged = true;
    }
    // True means that the key is known, not that the value changed.
    return true;
}
