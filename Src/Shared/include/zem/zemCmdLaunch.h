#pragma once
// The channels to the local data server: "LLaunch" (start or join a game
// server), "LSetting" (settings and user profiles), "LConnect" (the local
// link's housekeeping). Payload offsets count from block byte 28.
//
//   LLaunch  0  short text request line             out
//   LLaunch  1  short text game-server address      in
//   LSetting 2  long text settings (block 33 + L)   out
//   LSetting 3  long text settings                  in
//   LSetting 4  user profile record                 out
//   LSetting 5  user profile record                 in
//
// LLaunch 2 to 4, LSetting 1 and LConnect 0, 2 and 4 carry nothing
// (BuildCmdNoArgs). Readers return false, with a log line, for a payload
// that ends inside a field or does not parse; their targets then stay as
// they were.
#include "yem/yMsgBlock.h"
#include "yem/yPropDB.h"
#include "yem/yStr.h"
#include "zem/zemCmdTable.h"

#include <cstdint>
#include <memory>
#include <vector>

class YArc;

namespace ZEM {

struct CUserProfileEntry
{
    YStr m_sName;
    CPropDB m_xSettings;
};

// The profiles as they travel: the current profile's name (empty for none),
// int32 count, then per profile its archive text name and its database.
// Choosing the current profile after a read is the profile object's own.
class CUserProfileRecord
{
public:
    YStr m_sCurrent;
    // Owned one by one: a database must not move in memory.
    std::vector<std::unique_ptr<CUserProfileEntry>> m_vpxProfiles;

    CUserProfileEntry& AddProfile(const YStr& p_krName);
    // Reading deletes every profile first and makes them as they arrive.
    void DoYArc(YArc& p_rxArc);
};

bool BuildLLaunch0(CEvtPointer& po_rxOut, const YStr& p_krRequest);
bool BuildLLaunch1(CEvtPointer& po_rxOut, const YStr& p_krAddress);
bool BuildLSetting2(CEvtPointer& po_rxOut, const CPropDB& p_krSettings);
bool BuildLSetting3(CEvtPointer& po_rxOut, const CPropDB& p_krSettings);
bool BuildLSetting4(CEvtPointer& po_rxOut, const CUserProfileRecord& p_krProfiles);
bool BuildLSetting5(CEvtPointer& po_rxOut, const CUserProfileRecord& p_krProfiles);

bool ReadLLaunch0(const CMsgBlock& p_krBlock, YStr& po_rsRequest);
bool ReadLLaunch1(const CMsgBlock& p_krBlock, YStr& po_rsAddress);
// Empties the database and loads the text into it.
bool ReadLSetting2(const CMsgBlock& p_krBlock, CPropDB& po_rxSettings);
bool ReadLSetting3(const CMsgBlock& p_krBlock, CPropDB& po_rxSettings);
// Replaces the record as a whole, only once all of it arrived.
bool ReadLSetting4(const CMsgBlock& p_krBlock, CUserProfileRecord& po_rxProfiles);
bool ReadLSetting5(const CMsgBlock& p_krBlock, CUserProfileRecord& po_rxProfiles);

// ---- request lines of LLaunch 0 ----
// The local data server puts a request's words on the command line of the
// game server it starts, so hosts and ports are checked: a host is empty or
// letters, digits, '.', '-' and '_' not beginning with '-'; a port is 0 to
// 65535. A refused request leaves the line empty and logs why.

constexpr const char* kpkLocalServerRequest = "127.0.0.1:666";
// StartProxyServer names no port of its own.
constexpr int32_t kiProxyServerPort = 0;

bool IsSafeLaunchHost(const YStr& p_krHost);
bool IsSafeLaunchPort(int32_t p_iPort);
// "%d.%d.%d.%d" of four address bytes in network order.
YStr FormatDottedIPv4(const uint8_t (&p_kviAddress)[4]);
// "host:port -internet -gamespy"; either option may be left out, the blank
// before the second stays.
bool MakeNetworkServerRequest(YStr& po_rsLine, const YStr& p_krHost, int32_t p_iPort, bool p_bInternet,
                              bool p_bGameSpy);
// "address:port -proxy -direct".
bool MakeJoinServerRequest(YStr& po_rsLine, const YStr& p_krAddress, int32_t p_iPort);
// ":port -proxy -internet -gamespy", options as in the network server's.
bool MakeProxyServerRequest(YStr& po_rsLine, int32_t p_iPort, bool p_bInternet, bool p_bGameSpy);

}  // namespace ZEM
