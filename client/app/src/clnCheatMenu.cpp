// Reading "cheats.txt" and the menu's two states.
#include "clnApp/clnCheatMenu.h"

#include "clnAppLog.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

#include <cctype>

namespace cln {

namespace {

constexpr size_t kiCheatLineBuffer = 1024;

std::string CheatTrim(const std::string& p_krText)
{
    const size_t iBegin = p_krText.find_first_not_of(" \t\r\n");
    if (iBegin == std::string::npos) {
        return std::string();
    }
    const size_t iEnd = p_krText.find_last_not_of(" \t\r\n");
    return p_krText.substr(iBegin, iEnd - iBegin + 1);
}

}  // namespace

int32_t CCheatEntry::GetVirtualKey() const
{
    return std::toupper(static_cast<unsigned char>(m_cKey));
}

bool ParseCheatLine(const std::string& p_krLine, CCheatEntry& po_rxEntry)
{
    const std::string sLine = CheatTrim(p_krLine);
    const size_t iFirst = sLine.find(':');
    const size_t iSecond = iFirst == std::string::npos ? std::string::npos : sLine.find(':', iFirst + 1);
    if (iSecond == std::string::npos) {
        return false;
    }
    const std::string sKey = CheatTrim(sLine.substr(0, iFirst));
    const std::string sName = CheatTrim(sLine.substr(iFirst + 1, iSecond - iFirst - 1));
    const std::string sCommand = CheatTrim(sLine.substr(iSecond + 1));
    if (sKey.empty() && sName.empty() && sCommand.empty()) {
        return false;
    }
    po_rxEntry.m_cKey = sKey.empty() ? '\0' : sKey[0];
    po_rxEntry.m_sName = YStr(sName.c_str());
    po_rxEntry.m_sCommand = YStr(sCommand.c_str());
    return true;
}

std::vector<CCheatEntry> ParseCheatText(const std::string& p_krText)
{
    std::vector<CCheatEntry> vxEntries;
    size_t iStart = 0;
    while (iStart < p_krText.size()) {
        size_t iEnd = p_krText.find('\n', iStart);
        if (iEnd == std::string::npos) {
            iEnd = p_krText.size();
        }
        const std::string sLine = p_krText.substr(iStart, iEnd - iStart);
        iStart = iEnd + 1;
        // A line the buffer cannot hold would otherwise come in pieces, each
        // read as a line of its own.
        if (sLine.size() >= kiCheatLineBuffer - 1) {
            ZEM::LogPrint(kpkAppChannel, kiLogWarn, "cheats.txt: a line of %u characters skipped",
                          static_cast<unsigned>(sLine.size()));
            continue;
        }
        CCheatEntry xEntry;
        if (ParseCheatLine(sLine, xEntry)) {
            vxEntries.push_back(xEntry);
        }
    }
    return vxEntries;
}

YStr ExpandCheatCommand(const YStr& p_krCommand, const Vec3& p_krPick, int32_t p_iPlayerID)
{
    YStr sCommand = p_krCommand;
    const YStr sMouse = YStr::Create("{%f,%f,%f}", static_cast<double>(p_krPick.x), static_cast<double>(p_krPick.y),
                                     static_cast<double>(p_krPick.z));
    sCommand.Replace("%MOUSE%", sMouse.c_str());
    sCommand.Replace("%PLAYERID%", YStr::Create("%d", static_cast<int>(p_iPlayerID)).c_str());
    return sCommand;
}

bool IsCheatSelNameSafe(const YStr& p_krName)
{
    for (const char* pkChar = p_krName.c_str(); *pkChar != '\0'; ++pkChar) {
        const unsigned char iChar = static_cast<unsigned char>(*pkChar);
        if (iChar < 0x20 || iChar == 0x7F || iChar == ';' || iChar == '"') {
            return false;
        }
    }
    return true;
}

void CCheatMenu::Step(ICheatHost& p_rxHost)
{
    if (m_bOpen) {
        StepOpen(p_rxHost);
        return;
    }
    if (!p_rxHost.KeyWentDown(kiMenuKey)) {
        return;
    }
    m_vxEntries.clear();
    std::string sText;
    if (!p_rxHost.ReadCheatFile(sText)) {
        p_rxHost.ExecConsole("CNewsTicker.Print(\"Failed to load cheats.txt!\");");
        return;
    }
    m_vxEntries = ParseCheatText(sText);
    m_bOpen = true;
}

void CCheatMenu::StepOpen(ICheatHost& p_rxHost)
{
    if (p_rxHost.KeyWentDown(kiMenuKey)) {
        m_bOpen = false;
        p_rxHost.ExecConsole("CNewsTicker.Print(\"Cheat cancelled.\");");
        return;
    }
    for (size_t i = 0; i < m_vxEntries.size(); ++i) {
        if (!p_rxHost.KeyWentDown(m_vxEntries[i].GetVirtualKey())) {
            continue;
        }
        m_bOpen = false;
        for (size_t j = i; j < m_vxEntries.size(); ++j) {
            if (m_vxEntries[j].m_cKey == m_vxEntries[i].m_cKey) {
                Fire(p_rxHost, m_vxEntries[j]);
            }
        }
        return;
    }
}

void CCheatMenu::Fire(ICheatHost& p_rxHost, const CCheatEntry& p_krEntry) const
{
    const YStr sCommand =
        ExpandCheatCommand(p_krEntry.m_sCommand, p_rxHost.GetPickPoint(), p_rxHost.GetLocalPlayerID());
    p_rxHost.SendNotice(YStr::Create("Player %d (%s) used cheat %s", static_cast<int>(p_rxHost.GetPlayerNumber()),
                                     p_rxHost.GetPlayerName().c_str(), p_krEntry.m_sName.c_str()));
    if (sCommand.Find("%SELNAME%") < 0) {
        p_rxHost.SendCheatCommand(sCommand);
        return;
    }
    for (const YStr& krName : p_rxHost.GetSelectedNames()) {
        if (!IsCheatSelNameSafe(krName)) {
            ZEM::LogPrint(kpkAppChannel, kiLogWarn, "cheat %s: a selected object's name is unsafe, skipped",
                          p_krEntry.m_sName.c_str());
            continue;
        }
        YStr sOne = sCommand;
        sOne.Replace("%SELNAME%", krName.c_str());
        p_rxHost.SendCheatCommand(sOne);
    }
}

YStr CCheatMenu::GetMenuText() const
{
    YStr sText("Select cheat:\n");
    for (const CCheatEntry& krEntry : m_vxEntries) {
        sText += YStr::Create("%c: ", krEntry.m_cKey);
        sText += krEntry.m_sName;
        sText += '\n';
    }
    return sText;
}

}  // namespace cln
