// The game commands that carry one part of a level information.
#include "clnApp/clnGameCmdHandler.h"

#include "clnApp/clnClientMode.h"
#include "zem/zemCmdGame.h"
#include "zem/zemLevelInfo.h"
#include "zemCmdGameRecords.h"

namespace cln {

namespace {

// Flagged parts go to the game object's level information in the game
// mode, all others to the mode's own.
ZEM::CLevelInfo* LevelPartTarget(CClient& p_rxMode, uint8_t p_iFlag)
{
    // Both conditions must hold for the game's level information. A flagged part that arrives in
    // another mode goes to that mode's own information, like an unflagged one. Callers take a null
    // result as nothing to fill.
    if (p_iFlag != 0 && p_rxMode.GetModeKind() == CClient::kiKindGame) {
        return p_rxMode.FindGameLevelInfo();
    }
    return p_rxMode.FindLevelInfo();
}

}  // namespace

// The result is true on every path, even with no mode or an unreadable block, so it does not tell
// whether a part was applied.
bool CGameCmdHandler::OnLevelInfoPart(const CMsgBlock& p_krBlock, int16_t p_iCommand)
{
    CClient* pxMode = m_rxHost.GetMode();
    if (pxMode == nullptr) {
        return true;
    }
    uint8_t iFlag = 0;
    int32_t iSlot = -1;
    if (p_iCommand == 13) {
        // The head is read before the body because its flag decides which level information the
        // body is read into.
        if (ZEM::ReadSGameCmd13Head(p_krBlock, iSlot, iFlag)) {
            ZEM::CLevelInfo* pxInfo = LevelPartTarget(*pxMode, iFlag);
            // Received changes are settled: they are not sent back.
            if (pxInfo != nullptr && ZEM::ReadSGameCmd13(p_krBlock, *pxInfo, true, iSlot)) {
                // The mask keeps the shift below 32: slot 3 sets 0x8, and slot 35 would set the
                // same bit.
                m_xState.m_iChangedPlayerMask |= 1u << (static_cast<uint32_t>(iSlot) & 31u);
            }
        }
        return true;
    }
    ZEM::CLevelInfo* pxInfo = nullptr;
    bool bRead = false;
    if (p_iCommand == 35) {
        uint8_t iValue = 0;
        bRead = ZEM::ReadSGameCmd35(p_krBlock, iValue, iFlag);
        pxInfo = bRead ? LevelPartTarget(*pxMode, iFlag) : nullptr;
        if (pxInfo != nullptr) {
            pxInfo->SetSaveGame(iValue != 0);
        }
    } else if (p_iCommand == 47) {
        // No flag is read for command 47. It belongs to the game's level information and is
        // dropped in other modes.
        pxInfo = pxMode->GetModeKind() == CClient::kiKindGame ? pxMode->FindGameLevelInfo() : nullptr;
        bRead = pxInfo != nullptr && ZEM::ReadSGameCmd47(p_krBlock, pxInfo->GetGenericData());
    } else if (ZEM::ReadSGameCmdSelector(p_krBlock, iFlag) && (pxInfo = LevelPartTarget(*pxMode, iFlag)) != nullptr) {
        // The selector read above only finds the target. The part readers take the flag again,
        // into a local that nothing uses.
        bRead = ReadLevelPart(p_krBlock, p_iCommand, *pxInfo);
    }
    if (bRead) {
        // These parts are not tied to one slot, so all 32 bits are set.
        m_xState.m_iChangedPlayerMask = 0xFFFFFFFFu;
    }
    return true;
}

bool CGameCmdHandler::ReadLevelPart(const CMsgBlock& p_krBlock, int16_t p_iCommand, ZEM::CLevelInfo& p_rxInfo)
{
    uint8_t iFlag = 0;
    switch (p_iCommand) {
    case 16:
        return ZEM::ReadSGameCmd16(p_krBlock, iFlag, p_rxInfo.GetColorMap());
    case 17:
        return ZEM::ReadSGameCmd17(p_krBlock, iFlag, p_rxInfo.GetAttribs(), true);
    // Everything except 16 and 17 is read as command 44, so a new command needs its own case here.
    default:
        return ZEM::ReadSGameCmd44(p_krBlock, iFlag, p_rxInfo.GetPicture());
    }
}

}  // namespace cln
