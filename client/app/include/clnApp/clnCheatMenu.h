#pragma once
// The cheat menu of the frame tick: F6 loads "cheats.txt" and opens the menu,
// a cheat's key sends its command to the game server, F6 again cancels.
// Each line of the file is "key : name : command"; the command may carry
// "%MOUSE%", "%PLAYERID%" and "%SELNAME%", replaced when the cheat is used.
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cln {

struct CCheatEntry
{
    char m_cKey = 0;
    YStr m_sName;
    YStr m_sCommand;

    // The virtual key of the entry's key sensor: letters are upper case.
    int32_t GetVirtualKey() const;
};

// One line, trimmed; false when it is to be skipped.
bool ParseCheatLine(const std::string& p_krLine, CCheatEntry& po_rxEntry);
// The file's text, line by line as read with a 1024-byte buffer: a longer
// line is skipped whole.
std::vector<CCheatEntry> ParseCheatText(const std::string& p_krText);
// The command with "%MOUSE%" and "%PLAYERID%" replaced.
YStr ExpandCheatCommand(const YStr& p_krCommand, const Vec3& p_krPick, int32_t p_iPlayerID);
// A selected object's name may replace "%SELNAME%" only when it cannot end
// or split the server's command line.
bool IsCheatSelNameSafe(const YStr& p_krName);

// What the menu needs of the application and the current mode.
class ICheatHost
{
public:
    virtual ~ICheatHost() = default;

    // True once for each press of the virtual key.
    virtual bool KeyWentDown(int32_t p_iVirtualKey) = 0;
    // "cheats.txt" beside the program; false when it cannot be opened.
    virtual bool ReadCheatFile(std::string& po_rsText) = 0;
    // A statement for the client console's script shell.
    virtual void ExecConsole(const char* p_pkStatement) = 0;
    virtual Vec3 GetPickPoint() const = 0;
    virtual int32_t GetLocalPlayerID() const = 0;
    virtual int32_t GetPlayerNumber() const = 0;
    virtual YStr GetPlayerName() const = 0;
    virtual std::vector<YStr> GetSelectedNames() const = 0;
    // "SGameCmd" 20 with receiver mask 15 on every connection.
    virtual void SendNotice(const YStr& p_krText) = 0;
    // "SGameCmd" 31 to the game server.
    virtual void SendCheatCommand(const YStr& p_krCommand) = 0;
};

class CCheatMenu
{
public:
    static constexpr int32_t kiMenuKey = 117;  // F6

    void Step(ICheatHost& p_rxHost);
    bool IsOpen() const { return m_bOpen; }
    const std::vector<CCheatEntry>& GetEntries() const { return m_vxEntries; }
    // "Select cheat:" and one line per entry.
    YStr GetMenuText() const;

private:
    void StepOpen(ICheatHost& p_rxHost);
    void Fire(ICheatHost& p_rxHost, const CCheatEntry& p_krEntry) const;

    bool m_bOpen = false;
    std::vector<CCheatEntry> m_vxEntries;
};

}  // namespace cln
