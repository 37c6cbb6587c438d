#pragma once
// CGameWrap's diagnostic dumps to the debug output: the state of the local
// player and the level's slots ("Check"), and the report of the received
// messages with the object and player update statistics ("DumpMsg").
#include "yem/yStr.h"

#include <cstdint>

class CGameInst;

namespace ZEM {
class CLevelInfo;
}

namespace cln {

// What "Check" shows; the game mode fills it.
struct SGameCheck
{
    int32_t m_iPlayerSlot = -1;
    int32_t m_iPlayerID = -1;
    bool m_bPlayerAttribs = false;
    ZEM::CLevelInfo* m_pxLevelInfo = nullptr;
    bool m_bSelected = false;
    YStr m_sSelectedName;
    int32_t m_iSelectedOwner = -1;
};

void DumpGameCheck(const SGameCheck& p_krCheck);
// The game mode's view, with the first selected object that still lives.
SGameCheck MakeGameCheck(CGameInst& p_rxGame);

// The received-message report since the last reset, then the object and
// player update statistics.
void DumpMsg(int64_t p_iNowMs);
// Starts the report at p_iNowMs and empties the three statistics.
void ResetMsgReport(int64_t p_iNowMs);

}  // namespace cln
