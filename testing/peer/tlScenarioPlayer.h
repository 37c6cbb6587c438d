#pragma once
// Plays a parsed scenario through the peer's links: first the join (the
// local data server names the game server, the client logs in and
// announces its mode), then every step in file order.
#include "tlScenario.h"
#include "yem/yMsgBlock.h"

#include <string>

namespace tlpeer {

// What the player needs of the peer; the test peer implements it over its
// loopback links, tests record the calls.
class IScenarioPeer
{
public:
    virtual ~IScenarioPeer() = default;
    // Local-data link up, the game server named, login answered, the
    // client's mode announced on the game link.
    virtual bool Join() = 0;
    virtual bool SendToClient(const CMsgBlock& p_krMsg) = 0;
    // A record of that channel and command from the client on the game link.
    virtual bool Await(const std::string& p_krTag, int32_t p_iCommand, int32_t p_iTimeoutMs) = 0;
    // Keeps the links serviced.
    virtual void Wait(int32_t p_iMs) = 0;
    // A screenshot of the client saved as p_krName (no extension).
    virtual bool Shot(const std::string& p_krName) = 0;
    // Asks the client to quit and takes its goodbye.
    virtual bool Quit() = 0;
    // A line for the peer's log.
    virtual void Note(const std::string& p_krLine) = 0;
};

inline constexpr int32_t kiScenarioAwaitMs = 10000;
inline constexpr int32_t kiScenarioMaxShots = 99;

class CScenarioPlayer
{
public:
    CScenarioPlayer(IScenarioPeer& p_rxPeer, std::string p_sDataDir)
        : m_rxPeer(p_rxPeer), m_sDataDir(std::move(p_sDataDir))
    {
    }

    // False with "line N: <why>" (or "join: ...") at the first failed step.
    bool Play(const SScenario& p_krScenario, std::string& po_rsError);

private:
    std::string PlayStep(const SScenarioStep& p_krStep);

    IScenarioPeer& m_rxPeer;
    std::string m_sDataDir;
    int32_t m_iShots = 0;
};

// "NN-<name>", numbered from 01 in file order.
std::string ScenarioShotName(int32_t p_iNumber, const std::string& p_krName);

}  // namespace tlpeer
