/*
 * Carries quest edits from the client to the server. Removing and swapping change the local list
 * first and then send a command, while other changes wait in the quests until SendPendingQuests.
 * In game mode none of these edits is made or sent.
 */
#include "clnApp/clnQuestMgrClient.h"

#include "clnApp/clnClientMode.h"
#include "wefa/wefaLocalizer.h"
#include "zem/zemCmdGame.h"
#include "zemCmdGameRecords.h"

#include <string>

namespace {

// "\n " first, so that the blank after the escape goes with it.
std::string QuestUnescape(const char* p_pkText)
{
    std::string sOut;
    for (const char* pkC = p_pkText; *pkC != '\0'; ++pkC) {
        if (pkC[0] == '\\' && pkC[1] == 'n') {
            sOut += '\n';
            // The loop's own step adds one more: for a backslash, "n" and a blank it moves 2 + 1
            // characters. Reading pkC[2] is within the text, since at worst it is the terminator.
            pkC += pkC[2] == ' ' ? 2 : 1;
        } else {
            sOut += *pkC;
        }
    }
    return sOut;
}

}  // namespace

bool CQuestMgrClient::SendsEdits() const
{
    return m_rxMode.GetModeKind() != cln::IModeView::kiKindGame;
}

void CQuestMgrClient::RemoveQuest(const CGuid& p_krGuid)
{
    if (!SendsEdits()) {
        return;
    }
    CQuestMgr::RemoveQuest(p_krGuid);
    CEvtPointer xMsg;
    if (ZEM::BuildSGameCmd56(xMsg, p_krGuid)) {
        m_rxMode.SendToServer(xMsg);
    }
}

void CQuestMgrClient::SwapQuests(const CGuid& p_krA, const CGuid& p_krB)
{
    if (!SendsEdits()) {
        return;
    }
    CQuestMgr::SwapQuests(p_krA, p_krB);
    CEvtPointer xMsg;
    if (ZEM::BuildSGameCmd55(xMsg, p_krA, p_krB)) {
        m_rxMode.SendToServer(xMsg);
    }
}

bool CQuestMgrClient::LookUpText(const YStr& p_krKey, YStr& po_rsText) const
{
    const YStr sText = m_pkLocalizer != nullptr ? m_pkLocalizer->Translate(p_krKey) : p_krKey;
    po_rsText = YStr(QuestUnescape(sText.c_str()).c_str());
    // A text equal to its key counts as not found, but po_rsText is filled either way.
    return po_rsText != p_krKey;
}

void CQuestMgrClient::SendPendingQuests()
{
    if (!SendsEdits()) {
        return;
    }
    for (int32_t i = 0; i < NumQuests(); ++i) {
        ZEM::CQuest* pxQuest = GetQuest(i);
        if (pxQuest->IsUnchanged()) {
            continue;
        }
        CEvtPointer xMsg;
        // The callback writes the quest's changes into the command while it is being built.
        const bool bBuilt = ZEM::BuildSGameCmd53(xMsg, pxQuest->GetGuid(), [&](YArc& p_rxArc, bool p_bSettle) {
            pxQuest->DoYArcChanges(p_rxArc, p_bSettle);
        });
        if (bBuilt) {
            m_rxMode.SendToServer(xMsg);
        }
    }
}
