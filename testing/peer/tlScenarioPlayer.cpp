/*
 * Drives a client through a scenario: the join comes first, then the steps in order, up to the
 * first one that fails. PlayStep turns a step's verb into calls on the peer and returns an empty
 * string for success or the reason for failure. Play puts the step's line number before that
 * reason, notes it in the peer's log and hands it back. The shot counter belongs to the player, so
 * numbering runs on if Play is called again.
 */
#include "tlScenarioPlayer.h"

#include "tlScenarioMsgs.h"

#include <cstdio>

namespace tlpeer {

std::string ScenarioShotName(int32_t p_iNumber, const std::string& p_krName)
{
    char acNumber[8];
    std::snprintf(acNumber, sizeof acNumber, "%02d-", static_cast<int>(p_iNumber));
    return acNumber + p_krName;
}

bool CScenarioPlayer::Play(const SScenario& p_krScenario, std::string& po_rsError)
{
    if (!m_rxPeer.Join()) {
        po_rsError = "join: the client did not join the game server";
        m_rxPeer.Note("error " + po_rsError);
        return false;
    }
    for (const SScenarioStep& krStep : p_krScenario.m_vxSteps) {
        const std::string sWhy = PlayStep(krStep);
        if (!sWhy.empty()) {
            po_rsError = "line " + std::to_string(krStep.m_iLine) + ": " + sWhy;
            m_rxPeer.Note("error " + po_rsError);
            return false;
        }
    }
    return true;
}

std::string CScenarioPlayer::PlayStep(const SScenarioStep& p_krStep)
{
    const std::string& krVerb = p_krStep.m_sVerb;
    int64_t iValue = 0;
    if (krVerb == "phase") {
        m_rxPeer.Note("phase " + p_krStep.m_vsArgs[0]);
    } else if (krVerb == "wait") {
        ScenarioInt(p_krStep.m_vsArgs[0], 0, kiScenarioMaxWaitMs, iValue);
        m_rxPeer.Wait(static_cast<int32_t>(iValue));
    } else if (krVerb == "await") {
        int64_t iCommand = 0;
        ScenarioInt(p_krStep.m_vsArgs[1], 0, 65535, iCommand);
        // Without a third argument the step waits the default 10000 ms; a third argument replaces
        // it.
        iValue = kiScenarioAwaitMs;
        if (p_krStep.m_vsArgs.size() > 2) {
            ScenarioInt(p_krStep.m_vsArgs[2], 0, kiScenarioMaxWaitMs, iValue);
        }
        if (!m_rxPeer.Await(p_krStep.m_vsArgs[0], static_cast<int32_t>(iCommand), static_cast<int32_t>(iValue))) {
            return "no " + p_krStep.m_vsArgs[0] + " " + p_krStep.m_vsArgs[1] + " from the client";
        }
    } else if (krVerb == "shot") {
        // Tested before the increment: with 98 shots taken the next is named "99-...", and the one
        // after that is refused, which keeps the prefix at two digits.
        if (m_iShots >= kiScenarioMaxShots) {
            return "more than 99 shots";
        }
        const std::string sName = ScenarioShotName(++m_iShots, p_krStep.m_vsArgs[0]);
        if (!m_rxPeer.Shot(sName)) {
            return "no screenshot " + sName;
        }
        m_rxPeer.Note("shot " + sName);
    } else if (krVerb == "require-log") {
        m_rxPeer.Note("require " + p_krStep.m_sText);
    } else if (krVerb == "quit") {
        if (!m_rxPeer.Quit()) {
            return "the client did not say goodbye";
        }
    } else {
        // A verb not matched above is taken for a game message. "sent" is noted after the link has
        // accepted it, so the log doesn't claim a message that failed.
        CEvtPointer xMsg;
        std::string sWhy;
        if (!BuildScenarioMsg(p_krStep, m_sDataDir, xMsg, sWhy)) {
            return sWhy;
        }
        if (!m_rxPeer.SendToClient(*xMsg)) {
            return "the game link is gone";
        }
        m_rxPeer.Note("sent " + krVerb);
    }
    return "";
}

}  // namespace tlpeer
