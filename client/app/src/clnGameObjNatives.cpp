// The natives of the script classes "CGameClient" (the game mode) and
// "CGame" (its game object). The generated dispatcher never calls them
// with a null object.
#include "clnApp/clnGameInst.h"
#include "clnApp/clnGameNatives.h"

namespace {

// Only a game mode has a game; a script may hold another mode's client.
CGameInst* GameModeOf(CClient* p_pxClient)
{
    // The cast also gives null for a null client. The natives below rely on this one test and turn
    // null into their own neutral answer.
    return dynamic_cast<CGameInst*>(p_pxClient);
}

}  // namespace

CPlayer* ZslNative_CGameClient_GetPlayer(CClient* p_pxSelf)
{
    CGameInst* pxMode = GameModeOf(p_pxSelf);
    // The player is a part of the mode, so the script gets a pointer it does not own.
    return pxMode != nullptr ? &pxMode->GetPlayer() : nullptr;
}

CGame* ZslNative_CGameClient_GetGame(CClient* p_pxSelf)
{
    CGameInst* pxMode = GameModeOf(p_pxSelf);
    return pxMode != nullptr ? &pxMode->GetGame() : nullptr;
}

cln::CLevelInfoClient* ZslNative_CGameClient_GetLevelPreview(CClient* p_pxSelf)
{
    CGameInst* pxMode = GameModeOf(p_pxSelf);
    // Reaches the preview through the game object, so this gives the same preview as the CGame
    // native called on that game.
    return pxMode != nullptr ? &pxMode->GetGame().GetLevelPreview() : nullptr;
}

bool ZslNative_CGameClient_HasValidPlayerSlot(CClient* p_pxSelf)
{
    CGameInst* pxMode = GameModeOf(p_pxSelf);
    // A client of another mode answers false, just like a game mode without a valid slot.
    return pxMode != nullptr && pxMode->HasValidPlayerSlot();
}

bool ZslNative_CGameClient_GetShowRegions(CClient* p_pxSelf)
{
    CGameInst* pxMode = GameModeOf(p_pxSelf);
    return pxMode != nullptr && pxMode->GetShowRegions();
}

void ZslNative_CGameClient_SetShowRegions(CClient* p_pxSelf, bool p_bVal)
{
    CGameInst* pxMode = GameModeOf(p_pxSelf);
    // In another mode the new value is dropped without a message, and the getter goes on answering
    // false.
    if (pxMode != nullptr) {
        pxMode->SetShowRegions(p_bVal);
    }
}

cln::CLevelInfoClient* ZslNative_CGame_GetLevelPreview(CGame* p_pxSelf)
{
    // No null test is needed in this and the following CGame natives, because the dispatcher
    // passes a real object.
    return &p_pxSelf->GetLevelPreview();
}

void ZslNative_CGame_SetAttrib(CGame* p_pxSelf, const YStr& p_ksrName, const YStr& p_ksrValue)
{
    p_pxSelf->SetAttrib(p_ksrName, p_ksrValue);
}

void ZslNative_CGame_SetAttrib_2(CGame* p_pxSelf, const YStr& p_ksrName, bool p_bValue)
{
    // Attributes are set as text, so true becomes "1" and false "0". A script that sets the number
    // 1 through the integer form stores the same text.
    p_pxSelf->SetAttrib(p_ksrName, YStr::Create("%d", p_bValue ? 1 : 0));
}

void ZslNative_CGame_SetAttrib_3(CGame* p_pxSelf, const YStr& p_ksrName, int32_t p_iValue)
{
    // The cast makes the argument match %d; -5 is stored as "-5".
    p_pxSelf->SetAttrib(p_ksrName, YStr::Create("%d", static_cast<int>(p_iValue)));
}

// From here on the natives act on the game they are given, which need not be that of the current
// mode.
void ZslNative_CGame_TacticalPause(CGame* p_pxSelf)
{
    p_pxSelf->TacticalPause();
}

void ZslNative_CGame_Unpause(CGame* p_pxSelf)
{
    p_pxSelf->Unpause();
}

void ZslNative_CGame_Pause(CGame* p_pxSelf)
{
    p_pxSelf->Pause();
}

void ZslNative_CGame_TogglePause(CGame* p_pxSelf)
{
    p_pxSelf->TogglePause();
}

void ZslNative_CGame_GameSpeedIncr(CGame* p_pxSelf)
{
    p_pxSelf->GameSpeedIncr();
}

void ZslNative_CGame_GameSpeedDecr(CGame* p_pxSelf)
{
    p_pxSelf->GameSpeedDecr();
}

void ZslNative_CGame_GameSpeedReset(CGame* p_pxSelf)
{
    p_pxSelf->GameSpeedReset();
}

void ZslNative_CGame_GameSpeedSet(CGame* p_pxSelf, float p_fSpeed)
{
    // Goes to the game unchanged; no limit is applied here.
    p_pxSelf->GameSpeedSet(p_fSpeed);
}
