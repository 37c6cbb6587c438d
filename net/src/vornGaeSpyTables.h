#pragma once
// The GameSpy wrapper's plain records: its error list with the error texts,
// one browsed game server, and the description of the own server.
#include "yem/yPropDB.h"
#include "yem/yStr.h"

#include <cstdint>
#include <functional>
#include <vector>

struct CGaeSpyError
{
    int32_t m_iSource = 0;
    int32_t m_iCode = 0;
    YStr m_sMessage;
};

// Sources of errors.
constexpr int32_t kiGaeSpyReporting = 0;
constexpr int32_t kiGaeSpyBrowsing = 1;
constexpr int32_t kiGaeSpyNat = 2;
constexpr int32_t kiGaeSpyTransport = 4;
constexpr int32_t kiGaeSpyThreads = 5;

// The fixed text of a source and code; empty for one not listed.
const char* GaeSpyErrorText(int32_t p_iSource, int32_t p_iCode);

class CGaeSpyErrorList
{
public:
    // Appends with its text and logs it.
    void Add(int32_t p_iSource, int32_t p_iCode);
    // Index of the last error and its message; -1 and "" when none.
    int32_t GetLast(YStr& po_rsText) const;
    // "Source %d Nr %d Msg %s" of an entry; "" outside the list.
    YStr Format(int32_t p_iIndex) const;
    int32_t Count() const { return static_cast<int32_t>(m_vxErrors.size()); }
    const CGaeSpyError& At(int32_t p_iIndex) const { return m_vxErrors[static_cast<size_t>(p_iIndex)]; }

private:
    std::vector<CGaeSpyError> m_vxErrors;
};

// One browsed game server.
struct CGameServerInfo
{
    int32_t m_iId = 0;
    YStr m_sHostName;
    YStr m_sGameName;
    YStr m_sThird;
    YStr m_sMapName;
    YStr m_sGameVersion;
    int32_t m_iNumPlayers = 0;
    int32_t m_iNumTeams = 0;
    int32_t m_iMaxPlayers = 0;
    YStr m_sGameMode;
    int32_t m_iPublicIp = 0;
    YStr m_sPublicIp;
    int32_t m_iPublicPort = 0;
    int32_t m_iPublicQueryPort = 0;
    int32_t m_iPrivateIp = 0;
    YStr m_sPrivateIp;
    int32_t m_iPrivatePort = 0;
    // The server is in a NAT negotiation.
    bool m_bBusy = false;
    std::vector<std::pair<YStr, YStr>> m_vxInfo;

    // "GS:game|version|host|public:port|private:port".
    YStr GetAddressText() const;
    void Dump() const;
};

// How a server is reached.
constexpr int32_t kiGaeSpyNoNat = 0;
constexpr int32_t kiGaeSpyEqualNat = 1;
constexpr int32_t kiGaeSpyDifferentNat = 2;

// The mode of a server by its addresses, with the Part's log lines.
int32_t GaeSpyClassify(const CGameServerInfo& p_krServer, const YStr& p_krOwnPublic);

// The own server as query and reporting shows it.
class CGaeSpyServerDesc
{
public:
    // Applies one key (exact case); false for a key not known. Changes with
    // p_bNotify call p_krReport first.
    bool Set(const char* p_pkKey, const char* p_pkValue, bool p_bNotify, const std::function<void()>& p_krReport);

    YStr m_sGameName;
    YStr m_sPlayerGameName;
    YStr m_sMapName;
    YStr m_sGameVersion;
    int32_t m_iNumPlayers = 0;
    int32_t m_iNumTeams = 0;
    int32_t m_iMaxPlayers = 0;
    YStr m_sGameMode;
    YStr m_sGameType;
    YStr m_sPassword;
    bool m_bHasPassword = false;
    int32_t m_iWarpgate = 0;
    YStr m_sLevelCheckSum;
    int32_t m_iPort = 0;
    CPropDB m_xInfo;
    bool m_bChanged = false;

private:
    bool SetNumber(int32_t& po_riField, const char* p_pkValue);
    bool SetText(YStr& po_rsField, const char* p_pkValue);
};
