#pragma once
// CQuestMgrClient: the shared quest manager with the client's overrides. In
// the level editor deletions, swaps and edited quests go to the game server;
// the game mode only receives quests. Quest texts go through the localiser.
#include "zem/zemQuest.h"

#include <cstdint>

class CClient;

namespace Weve {
class CLocalizer;
}

class CQuestMgrClient : public ZEM::CQuestMgr
{
public:
    // p_pkLocalizer null: texts are taken as they stand.
    CQuestMgrClient(CClient& p_rxMode, const Weve::CLocalizer* p_pkLocalizer)
        : m_rxMode(p_rxMode), m_pkLocalizer(p_pkLocalizer)
    {
    }

    // The script names of the two overrides.
    void DeleteQuest(const CGuid& p_kxrQuestQuid) { RemoveQuest(p_kxrQuestQuid); }
    void Swap(const CGuid& p_kxrFirst, const CGuid& p_kxrSecond) { SwapQuests(p_kxrFirst, p_kxrSecond); }

    // Removed here, then "SGameCmd" 56; nothing in the game mode.
    void RemoveQuest(const CGuid& p_krGuid) override;
    // Swapped here (when both exist), then "SGameCmd" 55; nothing in the
    // game mode.
    void SwapQuests(const CGuid& p_krA, const CGuid& p_krB) override;
    // The localiser's text, then the escapes "\n " and "\n" become
    // newlines; true when the result differs from the key.
    bool LookUpText(const YStr& p_krKey, YStr& po_rsText) const override;
    // Once per frame: every quest with pending changes goes out as
    // "SGameCmd" 53; nothing in the game mode.
    void SendPendingQuests();

private:
    bool SendsEdits() const;

    CClient& m_rxMode;
    const Weve::CLocalizer* m_pkLocalizer;
};
