// tl_testpeer: a stand-in for the game's local data server and game server
// on loopback, driven by a small script, for end-to-end tests of the client.
//
//   tl_testpeer <script file>
//
// Script lines (blank lines and lines starting "#" are skipped; a role is
// "local", "server" or "wnd"):
//   log <file>                        received records and events go here
//   listen <role> <port>              accept on 127.0.0.1:<port>
//   delay <ms>                        keep servicing the links
//   accept <role> [ms]                until the role has a link (10 s)
//   wait <role> <tag> <cmd> [ms]      until such a record arrived (10 s)
//   send <role> <tag> <cmd> [hex]     one record, client id 0
//   sendraw <role> <hex>              bytes on the record stream, unchecked
//   rawsock <role> <hex>              bytes straight onto the socket
//   flood <role> <count> <tag> <cmd>  that many such records, each in a
//                                     frame of its own, written at once
//   cutframes <role> <tag> <cmd>      15 such one-record frames, frame k
//                                     written as its first k bytes, a pause
//                                     of 50 ms, and the rest
//   interval <role> <tag> <cmd> <min ms> <max ms>
//                                     wait for two more such records; the
//                                     time between their arrivals must lie
//                                     in the range
//   answer-hello <id> [foreign]       wait for "SConnect" 1 on the server
//                                     link, answer "SConnect" 0 with the id
//                                     and the hello's GUID (or another one)
//   close <role>                      close that role's links
//   play <scenario> <data dir> <capture dir> <shot dir>
//                                     join the client to the "server" role
//                                     and play the scenario (tlScenario.h);
//                                     files it names come from the data dir,
//                                     the client's pictures from the capture
//                                     dir, named shots go to the shot dir
//   exit                              stop here
//   wnd-...                           the "WND" lines of TlPeerWnd.h (role
//                                     "wnd")
//
// Log lines: "recv <role> <tag> <cmd> <client id> <size> <hex payload>",
// "accepted <role>", "listening <role> <port>", "interval <tag> <cmd> <ms>",
// "timeout <line>" (also for a write the client took nothing of for 15 s),
// "error <line>", "done"; a scenario adds "phase <name>",
// "sent <step>", "shot NN-<name>", "require <log text>". A failed wait or a bad line ends the peer with exit
// code 2.
#include "TlPeerFlood.h"
#include "TlPeerShot.h"
#include "TlPeerWnd.h"
#include "net/vornConnMgr.h"
#include "net/vornSend.h"
#include "net/win/vornWinEnv.h"
#include "tlScenarioPlayer.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLaunch.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdTable.h"
#include "zem/zemStartUp.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Received
{
    std::string m_sTag;
    int32_t m_iCommand;
    Bytes m_viRecord;
    ULONGLONG m_iArrivalMs = 0;
};

struct Role
{
    std::string m_sName;
    std::unique_ptr<CConMgr> m_pxMgr;
    std::string m_sPort;
    int32_t m_iKnownLinks = 0;
    std::vector<Received> m_vxReceived;
};

std::string Hex(const uint8_t* p_pkBytes, size_t p_iCount)
{
    static const char* const kpkDigits = "0123456789abcdef";
    std::string sText;
    for (size_t i = 0; i < p_iCount; ++i) {
        sText += kpkDigits[p_pkBytes[i] >> 4];
        sText += kpkDigits[p_pkBytes[i] & 15];
    }
    return sText;
}

bool ParseHex(const std::string& p_krText, Bytes& po_rviBytes)
{
    if (p_krText.size() % 2 != 0) {
        return false;
    }
    for (size_t i = 0; i < p_krText.size(); i += 2) {
        char* pkEnd = nullptr;
        const std::string sByte = p_krText.substr(i, 2);
        const long iValue = std::strtol(sByte.c_str(), &pkEnd, 16);
        if (*pkEnd != '\0') {
            return false;
        }
        po_rviBytes.push_back(static_cast<uint8_t>(iValue));
    }
    return true;
}

uint32_t ReadLE(const Bytes& p_krBytes, size_t p_iAt, int32_t p_iCount)
{
    uint32_t iValue = 0;
    for (int32_t i = 0; i < p_iCount; ++i) {
        iValue |= static_cast<uint32_t>(p_krBytes[p_iAt + static_cast<size_t>(i)]) << (8 * i);
    }
    return iValue;
}

Bytes MakeRecord(const std::string& p_krTag, uint16_t p_iCommand, const Bytes& p_krPayload)
{
    Bytes viRecord(16 + p_krPayload.size(), 0);
    const uint32_t iSize = static_cast<uint32_t>(viRecord.size());
    for (int32_t i = 0; i < 4; ++i) {
        viRecord[static_cast<size_t>(i)] = static_cast<uint8_t>(iSize >> (8 * i));
    }
    std::memcpy(viRecord.data() + 4, p_krTag.data(), std::min<size_t>(p_krTag.size(), 8));
    viRecord[12] = static_cast<uint8_t>(p_iCommand);
    viRecord[13] = static_cast<uint8_t>(p_iCommand >> 8);
    std::copy(p_krPayload.begin(), p_krPayload.end(), viRecord.begin() + 16);
    return viRecord;
}

class Peer : public tlpeer::IScenarioPeer
{
public:
    Peer()
    {
        for (const char* pkName : {"local", "server", "wnd"}) {
            Role xRole;
            xRole.m_sName = pkName;
            m_vxRoles.push_back(std::move(xRole));
        }
    }

    int Run(const char* p_pkScript);

    // IScenarioPeer
    bool Join() override;
    bool SendToClient(const CMsgBlock& p_krMsg) override;
    bool Await(const std::string& p_krTag, int32_t p_iCommand, int32_t p_iTimeoutMs) override;
    void Wait(int32_t p_iMs) override { Delay(p_iMs); }
    bool Shot(const std::string& p_krName) override;
    bool Quit() override;
    void Note(const std::string& p_krLine) override { Log(p_krLine); }

private:
    bool Play(const std::string& p_krScenario, const std::string& p_krDataDir);
    void SendMsg(Role& p_rxRole, const CMsgBlock& p_krMsg);
    bool Execute(const std::string& p_krLine);
    Role* FindRole(const std::string& p_krName);
    void Service();
    void ServiceRole(Role& p_rxRole);
    bool Wait(Role& p_rxRole, const std::string& p_krTag, int32_t p_iCommand, int32_t p_iTimeoutMs,
              Received* po_pxFound);
    void Delay(int32_t p_iMs);
    bool Accept(Role& p_rxRole, int32_t p_iTimeoutMs);
    bool Interval(Role& p_rxRole, const std::string& p_krTag, int32_t p_iCommand, const std::string& p_krRange);
    bool AnswerHello(uint16_t p_iId, bool p_bForeign);
    void SendBytes(Role& p_rxRole, const Bytes& p_krBytes, bool p_bRaw);
    bool WriteFrames(Role& p_rxRole, const std::string& p_krVerb, const std::string& p_krArg2,
                     const std::string& p_krArg3, const std::string& p_krArg4);
    void Log(const std::string& p_krLine);

    std::vector<Role> m_vxRoles;
    std::ofstream m_xLog;
    bool m_bExit = false;
    CPeerShotPlaces m_xShots;
};

CNetEnv PeerEnv()
{
    CNetEnv xEnv;
    xEnv.m_fnTickMs = [] { return static_cast<int64_t>(GetTickCount64()); };
    xEnv.m_fnSleepMs = [](uint32_t p_iMs) { Sleep(p_iMs); };
    xEnv.m_fnCreateTransport = &CreateWinTransport;
    return xEnv;
}

int Peer::Run(const char* p_pkScript)
{
    std::ifstream xScript(p_pkScript);
    if (!xScript) {
        std::fprintf(stderr, "tl_testpeer: cannot read %s\n", p_pkScript);
        return 2;
    }
    std::string sLine;
    while (!m_bExit && std::getline(xScript, sLine)) {
        if (!sLine.empty() && sLine.back() == '\r') {
            sLine.pop_back();
        }
        if (sLine.empty() || sLine[0] == '#') {
            continue;
        }
        if (!Execute(sLine)) {
            return 2;
        }
    }
    Service();
    Log("done");
    return 0;
}

Role* Peer::FindRole(const std::string& p_krName)
{
    for (Role& rxRole : m_vxRoles) {
        if (rxRole.m_sName == p_krName) {
            return &rxRole;
        }
    }
    return nullptr;
}

bool Peer::Execute(const std::string& p_krLine)
{
    std::istringstream xWords(p_krLine);
    std::string sVerb, sArg1, sArg2, sArg3, sArg4;
    xWords >> sVerb >> sArg1 >> sArg2 >> sArg3 >> sArg4;
    Role* pxRole = FindRole(sArg1);
    bool bOk = true;
    if (sVerb == "log") {
        m_xLog.open(sArg1, std::ios::app);
        bOk = m_xLog.is_open();
    } else if (sVerb == "listen" && pxRole != nullptr) {
        pxRole->m_pxMgr = std::make_unique<CConMgr>(0, PeerEnv());
        bOk = pxRole->m_pxMgr->AddTransport("TCP") &&
              pxRole->m_pxMgr->FindTransport("TCP")->StartAccept(("127.0.0.1:" + sArg2).c_str());
        pxRole->m_sPort = sArg2;
        Log("listening " + sArg1 + " " + sArg2);
    } else if (sVerb == "delay") {
        Delay(std::atoi(sArg1.c_str()));
    } else if (sVerb == "accept" && pxRole != nullptr && pxRole->m_pxMgr) {
        if (!Accept(*pxRole, sArg2.empty() ? 10000 : std::atoi(sArg2.c_str()))) {
            Log("timeout " + p_krLine);
            return false;
        }
    } else if (sVerb == "wait" && pxRole != nullptr) {
        const int32_t iTimeout = sArg4.empty() ? 10000 : std::atoi(sArg4.c_str());
        if (!Wait(*pxRole, sArg2, std::atoi(sArg3.c_str()), iTimeout, nullptr)) {
            Log("timeout " + p_krLine);
            return false;
        }
    } else if (sVerb == "send" && pxRole != nullptr) {
        Bytes viPayload;
        bOk = ParseHex(sArg4, viPayload);
        SendBytes(*pxRole, MakeRecord(sArg2, static_cast<uint16_t>(std::atoi(sArg3.c_str())), viPayload), false);
    } else if (sVerb == "sendraw" && pxRole != nullptr) {
        Bytes viBytes;
        bOk = ParseHex(sArg2, viBytes);
        SendBytes(*pxRole, viBytes, true);
    } else if ((sVerb == "rawsock" || sVerb == "flood" || sVerb == "cutframes") && pxRole != nullptr) {
        if (!WriteFrames(*pxRole, sVerb, sArg2, sArg3, sArg4)) {
            Log("timeout " + p_krLine);
            return false;
        }
    } else if (sVerb == "interval" && pxRole != nullptr) {
        std::string sMax;
        xWords >> sMax;
        if (!Interval(*pxRole, sArg2, std::atoi(sArg3.c_str()), sArg4 + " " + sMax)) {
            Log("timeout " + p_krLine);
            return false;
        }
    } else if (sVerb == "answer-hello") {
        bOk = AnswerHello(static_cast<uint16_t>(std::atoi(sArg1.c_str())), sArg2 == "foreign");
    } else if (sVerb == "close" && pxRole != nullptr && pxRole->m_pxMgr) {
        for (int32_t i = 0; i < pxRole->m_pxMgr->NumConnections(); ++i) {
            pxRole->m_pxMgr->GetConnection(i)->Close();
        }
        Service();
    } else if (sVerb.rfind("wnd-", 0) == 0) {
        bOk = PeerWndLine(sVerb, sArg1, sArg2, sArg3, FindRole("wnd")->m_pxMgr, PeerEnv());
    } else if (sVerb == "play") {
        m_xShots.m_sCaptureDir = sArg3;
        m_xShots.m_sShotDir = sArg4;
        bOk = Play(sArg1, sArg2);
    } else if (sVerb == "exit") {
        m_bExit = true;
    } else {
        bOk = false;
    }
    if (!bOk) {
        Log("error " + p_krLine);
    }
    return bOk;
}

void Peer::Service()
{
    for (Role& rxRole : m_vxRoles) {
        if (rxRole.m_pxMgr) {
            ServiceRole(rxRole);
        }
    }
}

void Peer::ServiceRole(Role& p_rxRole)
{
    CConMgr& rxMgr = *p_rxRole.m_pxMgr;
    rxMgr.Update(-1);
    for (; p_rxRole.m_iKnownLinks < rxMgr.NumConnections(); ++p_rxRole.m_iKnownLinks) {
        Log("accepted " + p_rxRole.m_sName);
    }
    p_rxRole.m_iKnownLinks = rxMgr.NumConnections();
    for (int32_t i = 0; i < rxMgr.NumConnections(); ++i) {
        CConnectionPtr xLink = rxMgr.GetConnection(i);
        for (int32_t iLength = xLink->Receive(nullptr, 0); iLength >= 16; iLength = xLink->Receive(nullptr, 0)) {
            Bytes viRecord(static_cast<size_t>(iLength));
            xLink->Receive(viRecord.data(), iLength);
            Received xReceived;
            xReceived.m_sTag.assign(reinterpret_cast<const char*>(viRecord.data() + 4),
                                    strnlen(reinterpret_cast<const char*>(viRecord.data() + 4), 8));
            xReceived.m_iCommand = static_cast<int32_t>(ReadLE(viRecord, 12, 2));
            xReceived.m_viRecord = viRecord;
            xReceived.m_iArrivalMs = GetTickCount64();
            Log("recv " + p_rxRole.m_sName + " " + xReceived.m_sTag + " " + std::to_string(xReceived.m_iCommand) + " " +
                std::to_string(ReadLE(viRecord, 14, 2)) + " " + std::to_string(iLength) + " " +
                Hex(viRecord.data() + 16, viRecord.size() - 16));
            p_rxRole.m_vxReceived.push_back(std::move(xReceived));
        }
    }
}

bool Peer::Wait(Role& p_rxRole, const std::string& p_krTag, int32_t p_iCommand, int32_t p_iTimeoutMs,
                Received* po_pxFound)
{
    const ULONGLONG iEnd = GetTickCount64() + static_cast<ULONGLONG>(p_iTimeoutMs);
    size_t iChecked = 0;
    for (;;) {
        for (; iChecked < p_rxRole.m_vxReceived.size(); ++iChecked) {
            const Received& krReceived = p_rxRole.m_vxReceived[iChecked];
            if (krReceived.m_sTag == p_krTag && krReceived.m_iCommand == p_iCommand) {
                if (po_pxFound != nullptr) {
                    *po_pxFound = krReceived;
                }
                // A later wait looks only at what came after this record.
                p_rxRole.m_vxReceived.erase(p_rxRole.m_vxReceived.begin(),
                                            p_rxRole.m_vxReceived.begin() + static_cast<ptrdiff_t>(iChecked) + 1);
                return true;
            }
        }
        if (GetTickCount64() > iEnd) {
            return false;
        }
        Service();
        Sleep(2);
    }
}

bool Peer::Interval(Role& p_rxRole, const std::string& p_krTag, int32_t p_iCommand, const std::string& p_krRange)
{
    Received xFirst;
    Received xSecond;
    if (!Wait(p_rxRole, p_krTag, p_iCommand, 10000, &xFirst) || !Wait(p_rxRole, p_krTag, p_iCommand, 10000, &xSecond)) {
        return false;
    }
    std::istringstream xRange(p_krRange);
    ULONGLONG iMin = 0;
    ULONGLONG iMax = 0;
    xRange >> iMin >> iMax;
    const ULONGLONG iGap = xSecond.m_iArrivalMs - xFirst.m_iArrivalMs;
    Log("interval " + p_krTag + " " + std::to_string(p_iCommand) + " " + std::to_string(iGap));
    return iGap >= iMin && iGap <= iMax;
}

void Peer::Delay(int32_t p_iMs)
{
    const ULONGLONG iEnd = GetTickCount64() + static_cast<ULONGLONG>(p_iMs);
    while (GetTickCount64() < iEnd) {
        Service();
        Sleep(2);
    }
}

bool Peer::Accept(Role& p_rxRole, int32_t p_iTimeoutMs)
{
    const ULONGLONG iEnd = GetTickCount64() + static_cast<ULONGLONG>(p_iTimeoutMs);
    while (p_rxRole.m_pxMgr->NumConnections() == 0) {
        if (GetTickCount64() > iEnd) {
            return false;
        }
        Service();
        Sleep(2);
    }
    return true;
}

bool Peer::AnswerHello(uint16_t p_iId, bool p_bForeign)
{
    Role* pxServer = FindRole("server");
    Received xHello;
    if (!pxServer->m_pxMgr || !Wait(*pxServer, "SConnect", 1, 10000, &xHello) || xHello.m_viRecord.size() < 32) {
        Log("timeout answer-hello");
        return false;
    }
    // Sized first: GCC 12 warns falsely on inserting into a two-byte vector.
    Bytes viPayload(18, 0);
    viPayload[0] = static_cast<uint8_t>(p_iId);
    viPayload[1] = static_cast<uint8_t>(p_iId >> 8);
    std::copy(xHello.m_viRecord.begin() + 16, xHello.m_viRecord.begin() + 32, viPayload.begin() + 2);
    if (p_bForeign) {
        viPayload[2] ^= 0xFF;
    }
    SendBytes(*pxServer, MakeRecord("SConnect", 0, viPayload), false);
    return true;
}

void Peer::SendBytes(Role& p_rxRole, const Bytes& p_krBytes, bool p_bRaw)
{
    if (!p_rxRole.m_pxMgr) {
        return;
    }
    for (int32_t i = 0; i < p_rxRole.m_pxMgr->NumConnections(); ++i) {
        CConnectionPtr xLink = p_rxRole.m_pxMgr->GetConnection(i);
        const int32_t iCount = static_cast<int32_t>(p_krBytes.size());
        if (p_bRaw) {
            xLink->GetCodec().Append(p_krBytes.data(), iCount);
        } else {
            xLink->Send(p_krBytes.data(), iCount);
        }
    }
    p_rxRole.m_pxMgr->FlushAll();
}

// The raw writing verbs; false when the link failed or stalled.
bool Peer::WriteFrames(Role& p_rxRole, const std::string& p_krVerb, const std::string& p_krArg2,
                       const std::string& p_krArg3, const std::string& p_krArg4)
{
    const int32_t kiStallMs = 15000;
    const auto fnWait = [this](int p_iMs) { Delay(p_iMs); };
    std::vector<Bytes> vxPieces(1);
    if (p_krVerb == "rawsock") {
        if (!ParseHex(p_krArg2, vxPieces[0])) {
            return false;
        }
    } else if (p_krVerb == "flood") {
        const Bytes viFrame =
            PeerOneRecordFrame(MakeRecord(p_krArg3, static_cast<uint16_t>(std::atoi(p_krArg4.c_str())), {}));
        const int32_t iCount = std::atoi(p_krArg2.c_str());
        for (int32_t i = 0; i < iCount; ++i) {
            vxPieces[0].insert(vxPieces[0].end(), viFrame.begin(), viFrame.end());
        }
    } else {
        const Bytes viFrame =
            PeerOneRecordFrame(MakeRecord(p_krArg2, static_cast<uint16_t>(std::atoi(p_krArg3.c_str())), {}));
        vxPieces.clear();
        for (long iCut = 1; iCut < 16; ++iCut) {
            vxPieces.emplace_back(viFrame.begin(), viFrame.begin() + iCut);
            vxPieces.emplace_back(viFrame.begin() + iCut, viFrame.end());
        }
    }
    if (!p_rxRole.m_pxMgr) {
        return false;
    }
    p_rxRole.m_pxMgr->FlushAll();
    for (size_t i = 0; i < vxPieces.size(); ++i) {
        for (int32_t iLink = 0; iLink < p_rxRole.m_pxMgr->NumConnections(); ++iLink) {
            if (!PeerWriteRaw(*p_rxRole.m_pxMgr->GetConnection(iLink).Get(), vxPieces[i], fnWait, kiStallMs)) {
                return false;
            }
        }
        if (vxPieces.size() > 1) {
            Delay(50);
        }
    }
    return true;
}

bool Peer::Play(const std::string& p_krScenario, const std::string& p_krDataDir)
{
    std::ifstream xFile(p_krScenario, std::ios::binary);
    std::string sText;
    std::string sError;
    tlpeer::SScenario xScenario;
    const bool bRead = xFile && std::getline(xFile, sText, '\0') && sText.size() < tlpeer::kiScenarioMaxLines * 128;
    if (!bRead || !tlpeer::ParseScenario(sText, xScenario, sError)) {
        sError = p_krScenario + ": " + (bRead ? sError : "not readable");
        Log("error " + sError);
        std::fprintf(stderr, "tl_testpeer: %s\n", sError.c_str());
        return false;
    }
    tlpeer::CScenarioPlayer xPlayer(*this, p_krDataDir);
    if (!xPlayer.Play(xScenario, sError)) {
        std::fprintf(stderr, "tl_testpeer: %s: %s\n", p_krScenario.c_str(), sError.c_str());
        return false;
    }
    return true;
}

bool Peer::Join()
{
    Role& rxLocal = *FindRole("local");
    Role& rxServer = *FindRole("server");
    if (!rxLocal.m_pxMgr || !rxServer.m_pxMgr) {
        Log("join: the local and server roles must listen first");
        return false;
    }
    // The client reports that it runs after its first frame; the game
    // server it is then told about is this peer's server role.
    CEvtPointer xAddress;
    if (!Accept(rxLocal, 60000) || !Wait(rxLocal, "LLaunch", ZEM::kiLLaunchClientRunning, 60000, nullptr) ||
        !ZEM::BuildLLaunch1(xAddress, YStr(("127.0.0.1:" + rxServer.m_sPort).c_str()))) {
        return false;
    }
    SendMsg(rxLocal, *xAddress);
    return Accept(rxServer, 10000) && AnswerHello(1, false) && Wait(rxServer, "SConnect", 4, 10000, nullptr);
}

bool Peer::SendToClient(const CMsgBlock& p_krMsg)
{
    Role& rxServer = *FindRole("server");
    if (!rxServer.m_pxMgr || rxServer.m_pxMgr->NumConnections() == 0) {
        return false;
    }
    SendMsg(rxServer, p_krMsg);
    return true;
}

bool Peer::Await(const std::string& p_krTag, int32_t p_iCommand, int32_t p_iTimeoutMs)
{
    return Wait(*FindRole("server"), p_krTag, p_iCommand, p_iTimeoutMs, nullptr);
}

bool Peer::Shot(const std::string& p_krName)
{
    return TakePeerShot(m_xShots, p_krName, [this](int p_iMs) { Delay(p_iMs); });
}

bool Peer::Quit()
{
    Role& rxLocal = *FindRole("local");
    CEvtPointer xQuit;
    if (!ZEM::BuildCmdNoArgs(xQuit, ZEM::GetCmdChannelTag(ZEM::ECmdChannel::LConnect), ZEM::kiLConnectQuit)) {
        return false;
    }
    SendMsg(rxLocal, *xQuit);
    // The client plays its closing video before it says goodbye.
    return Wait(rxLocal, "LLaunch", ZEM::kiLLaunchClientExit, 30000, nullptr) &&
           Wait(rxLocal, "LConnect", ZEM::kiLConnectClientLeaving, 30000, nullptr);
}

void Peer::SendMsg(Role& p_rxRole, const CMsgBlock& p_krMsg)
{
    for (int32_t i = 0; i < p_rxRole.m_pxMgr->NumConnections(); ++i) {
        SendMsgOnConnection(p_rxRole.m_pxMgr->GetConnection(i), &p_krMsg);
    }
    p_rxRole.m_pxMgr->FlushAll();
}

void Peer::Log(const std::string& p_krLine)
{
    if (m_xLog.is_open()) {
        m_xLog << p_krLine << std::endl;
    }
}

}  // namespace

int main(int p_iArgc, char** p_ppArgv)
{
    ZEM::StartUp();
    if (p_iArgc != 2) {
        std::fprintf(stderr, "usage: tl_testpeer <script file>\n");
        return 2;
    }
    Peer xPeer;
    return xPeer.Run(p_ppArgv[1]);
}
