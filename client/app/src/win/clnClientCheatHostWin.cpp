/*
 * Serves the cheat menu from the running client: it loads the cheat file whole from the program's
 * folder, tells who the local player is, and sends notices and cheat commands through the
 * connection manager. The player's ID comes from the client mode, the player's number from the
 * connection. Both senders build a message first and send it only if the build succeeded.
 */
#include "win/clnClientCheatHostWin.h"

#include "clnAppLog.h"
#include "clnApp/clnClientConMgr.h"
#include "clnApp/clnClientMode.h"
#include "clnApp/win/clnClientConEnvWin.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdForm.h"
#include "zem/zemCmdGame.h"
#include "zem/zemLog.h"

#include <cstdio>

namespace {

// Cheat files are a few lines; a bigger one is not read.
constexpr long kiCheatFileMaxBytes = 1 << 20;

}  // namespace

bool CClientCheatHostWin::ReadCheatFile(std::string& po_rsText)
{
    const YStr sPath = GetProgramFolder() + "\\cheats.txt";
    // Binary mode matters: in text mode Windows would shorten each line end from two bytes to one,
    // and the count read would no longer match the size measured below.
    std::FILE* pxFile = std::fopen(sPath.c_str(), "rb");
    if (pxFile == nullptr) {
        return false;
    }
    std::fseek(pxFile, 0, SEEK_END);
    const long iSize = std::ftell(pxFile);
    std::fseek(pxFile, 0, SEEK_SET);
    // ftell gives -1 on failure, which must be ruled out before the cast to size_t. The limit
    // itself, 1048576 bytes, is still accepted.
    bool bRead = iSize >= 0 && iSize <= kiCheatFileMaxBytes;
    if (bRead) {
        po_rsText.assign(static_cast<size_t>(iSize), '\0');
        // An empty file succeeds with an empty text, as 0 bytes are asked for and 0 read. After a
        // short read the function returns false, but po_rsText has already been overwritten.
        bRead = std::fread(po_rsText.data(), 1, po_rsText.size(), pxFile) == po_rsText.size();
    }
    std::fclose(pxFile);
    if (!bRead) {
        ZEM::LogPrint(cln::kpkAppChannel, kiLogWarn, "cheats.txt: not read (%ld bytes)", iSize);
    }
    return bRead;
}

void CClientCheatHostWin::ExecConsole(const char* p_pkStatement)
{
    // The client console's script shell does not exist yet.
    ZEM::LogPrint(cln::kpkAppChannel, kiLogInfo, "no client console for: %s", p_pkStatement);
}

int32_t CClientCheatHostWin::GetLocalPlayerID() const
{
    // -1 stands for no player while there is no client mode.
    return m_pxMode != nullptr ? m_pxMode->GetLocalPlayerID() : -1;
}

int32_t CClientCheatHostWin::GetPlayerNumber() const
{
    return m_rxConMgr.GetClientID();
}

YStr CClientCheatHostWin::GetPlayerName() const
{
    return YConfig::GetGlobal().GetS("PlayerName", "");
}

void CClientCheatHostWin::SendNotice(const YStr& p_krText)
{
    CEvtPointer xMsg;
    if (ZEM::BuildSGameCmd20(xMsg, 15, p_krText)) {
        // A notice goes out through SendToAll(), whereas SendCheatCommand() addresses the server
        // alone.
        m_rxConMgr.SendToAll(xMsg);
    }
}

void CClientCheatHostWin::SendCheatCommand(const YStr& p_krCommand)
{
    CEvtPointer xMsg;
    if (ZEM::BuildCmdShortText(xMsg, ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SGameCmd), 31, p_krCommand)) {
        m_rxConMgr.SendToServer(xMsg);
    }
}
