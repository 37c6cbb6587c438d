#pragma once
// The command table of every channel: one row per command with its number,
// its name, the fewest payload bytes any of its forms has and, for a command
// this side receives, the method that takes it. A dispatcher walks its
// channel's rows and refuses a payload shorter than the row's minimum before
// a field is read; the client's receiving pump does so for every channel.
#include "yem/yMsgBlock.h"
#include "zem/zemCmdChannels.h"

#include <cstdint>
#include <span>

namespace ZEM {

// The receivers of the channels that have one (the handler interfaces of
// zemCmdScapeHandler.h and zemCmdWorldHandler.h, the SConnect state).
class ICmdReceiver
{
public:
    virtual ~ICmdReceiver() = default;
};

// Reads the payload and hands it to the receiver; the receiver is of the
// type the row's channel takes.
using CmdHandleFunc = void (*)(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);

struct CCmdRow
{
    int16_t m_iCmd;
    const char* m_pkName;
    uint32_t m_iMinPayload;
    CmdHandleFunc m_pfHandle;  // null: not received on this side
};

// ---- command numbers ----

// "SConnect"
constexpr int16_t kiSConnectClientId = 0;
constexpr int16_t kiSConnectHello = 1;
constexpr int16_t kiSConnectClientMode = 4;
constexpr int16_t kiSConnectClientShutdown = 6;
constexpr int16_t kiSConnectCloseLink = 7;
constexpr int16_t kiSConnectKeepAlive = 8;
constexpr int16_t kiSConnectShutProxyServer = 9;
constexpr int16_t kiSConnectJoinAddress = 10;
constexpr int16_t kiSConnectServerNote = 12;
constexpr int16_t kiSConnectServerMessage = 13;
constexpr int16_t kiSConnectAcceptedAsClient0 = 14;
constexpr int16_t kiSConnectFailed = 15;
constexpr int16_t kiSConnectSucceeded = 16;
constexpr int16_t kiSConnectGameSpyInitFailed = 17;
constexpr int16_t kiSConnectErrorText = 18;
constexpr int16_t kiSConnectClientReady = 19;
constexpr int16_t kiSConnectLetTheGamesBegin = 20;
constexpr int16_t kiSConnectGameSpyError = 21;
constexpr int16_t kiSConnectServerNumberText = 22;
constexpr int16_t kiSConnectServerNumberTextSpare = 23;
constexpr int16_t kiSConnectLinkClosing = 24;

// "SGameCmd"
constexpr int16_t kiSGameLoadLevelPreview = 0;
constexpr int16_t kiSGameNewLevel = 1;
constexpr int16_t kiSGameLoadLevel = 2;
constexpr int16_t kiSGameSaveLevel = 3;
constexpr int16_t kiSGameOwnPlayerRecord = 4;
constexpr int16_t kiSGameProcessBegins = 5;
constexpr int16_t kiSGameProcessEnds = 6;
constexpr int16_t kiSGameProcessProgress = 7;
constexpr int16_t kiSGameTimeState = 9;
constexpr int16_t kiSGameResetObjMgr = 11;
constexpr int16_t kiSGameGameSetup = 12;
constexpr int16_t kiSGamePlayerSlotChanges = 13;
constexpr int16_t kiSGameAcquirePlayerSlot = 14;
constexpr int16_t kiSGameConnectionStatus = 15;
constexpr int16_t kiSGameLevelInfoColors = 16;
constexpr int16_t kiSGameLevelSettingsChanges = 17;
constexpr int16_t kiSGameCloseGame = 18;
constexpr int16_t kiSGameStartGame = 19;
constexpr int16_t kiSGameChatMessage = 20;
constexpr int16_t kiSGameGenericEvent = 21;
constexpr int16_t kiSGameTriggerDescriptions = 22;
constexpr int16_t kiSGameTechTreeFilters = 23;
constexpr int16_t kiSGameGameAttribChanges = 24;
constexpr int16_t kiSGameWallMapValues = 25;
constexpr int16_t kiSGameWallPieceTable = 27;
constexpr int16_t kiSGameDiplomacy = 30;
constexpr int16_t kiSGameSequenceStart = 32;
constexpr int16_t kiSGameSequenceEnded = 33;
constexpr int16_t kiSGameSequenceStarted = 34;
constexpr int16_t kiSGameLevelInfoValue = 35;
constexpr int16_t kiSGameLongStringEvent = 36;
constexpr int16_t kiSGameRequestLevelInfo = 37;
constexpr int16_t kiSGameDialogSceneStart = 39;
constexpr int16_t kiSGameDialogSceneEnd = 40;
constexpr int16_t kiSGameLevelInfo = 41;
constexpr int16_t kiSGameChangePlayerSlot = 42;
constexpr int16_t kiSGameProjectiles = 43;
constexpr int16_t kiSGameLevelPicture = 44;
constexpr int16_t kiSGamePointBuyResult = 45;
constexpr int16_t kiSGameTechTreeNode = 46;
constexpr int16_t kiSGamePropDB = 47;
constexpr int16_t kiSGameDemoFlyThroughStart = 48;
constexpr int16_t kiSGameDemoFlyThroughDone = 49;
constexpr int16_t kiSGameSelectionGroup = 50;
constexpr int16_t kiSGameNewsTickerEvent = 51;
constexpr int16_t kiSGameAIStringEvent = 52;
constexpr int16_t kiSGameQuestChanges = 53;
constexpr int16_t kiSGameSwapQuests = 55;
constexpr int16_t kiSGameDeleteQuest = 56;
constexpr int16_t kiSGameStatistics = 57;
constexpr int16_t kiSGameRequestStatistics = 58;
constexpr int16_t kiSGameNewSpirit = 59;
constexpr int16_t kiSGameLevelCamera = 61;
constexpr int16_t kiSGameStopServerBrowsing = 63;
constexpr int16_t kiSGameTextList = 64;
constexpr int16_t kiSGameStartServerBrowsing = 65;
constexpr int16_t kiSGameGameSpeed = 72;
constexpr int16_t kiSGameServerFilter = 74;
constexpr int16_t kiSGameLevelFileInfo = 75;
constexpr int16_t kiSGamePlayerRecord = 76;
constexpr int16_t kiSGameServerSortKey = 77;
constexpr int16_t kiSGameSaveQuestStates = 79;
constexpr int16_t kiSGameQuestWindowSettings = 80;
constexpr int16_t kiSGameMapPing = 81;
constexpr int16_t kiSGameLoadReplay = 82;
constexpr int16_t kiSGameMacroEnd = 83;
constexpr int16_t kiSGameSaveReplay = 84;
constexpr int16_t kiSGameAbandonGame = 85;

// "SGObjCmd"
constexpr int16_t kiSGObjCreate = 0;
constexpr int16_t kiSGObjCreateByClass = 1;
constexpr int16_t kiSGObjCreateAt = 2;
constexpr int16_t kiSGObjCreateWithGuid = 3;
constexpr int16_t kiSGObjCreateWithGuidAt = 4;
constexpr int16_t kiSGObjClassTree = 5;
constexpr int16_t kiSGObjDelete = 6;
constexpr int16_t kiSGObjMove = 7;
constexpr int16_t kiSGObjRotate = 8;
constexpr int16_t kiSGObjSetOwner = 9;
constexpr int16_t kiSGObjDeleteAll = 10;
constexpr int16_t kiSGObjServerTextValue = 11;
constexpr int16_t kiSGObjServerText = 12;
constexpr int16_t kiSGObjUpdateBatch = 13;
constexpr int16_t kiSGObjSound = 14;
constexpr int16_t kiSGObjPlaceBuilding = 15;
constexpr int16_t kiSGObjPlaceWall = 16;
constexpr int16_t kiSGObjGamePlayCommand = 17;
constexpr int16_t kiSGObjCommandForm = 18;
constexpr int16_t kiSGObjEditorCommand = 19;
constexpr int16_t kiSGObjSetTransform = 20;
constexpr int16_t kiSGObjCreateWithAttribs = 22;
constexpr int16_t kiSGObjSetSlotId = 23;

// "SIObjCmd"
constexpr int16_t kiSIObjGameToPlaced = 0;
constexpr int16_t kiSIObjPlacedToGame = 1;
constexpr int16_t kiSIObjGridSize = 2;
constexpr int16_t kiSIObjPlacement = 3;
constexpr int16_t kiSIObjPlacements = 4;

// "SScapCmd"
constexpr int16_t kiSScapNewTerrain = 0;
constexpr int16_t kiSScapLoadTerrain = 1;
constexpr int16_t kiSScapTerrainMissing = 2;
constexpr int16_t kiSScapTerrainData = 3;
constexpr int16_t kiSScapHeightBrush = 4;
constexpr int16_t kiSScapMaterialBrush = 5;
constexpr int16_t kiSScapBrushMode = 6;
constexpr int16_t kiSScapBrushArgs = 7;
constexpr int16_t kiSScapAdaptTerrain = 8;
constexpr int16_t kiSScapTerrainReady = 9;
constexpr int16_t kiSScapArea = 10;
constexpr int16_t kiSScapSettingsOut = 11;
constexpr int16_t kiSScapSettingsIn = 12;
constexpr int16_t kiSScapBlockAmount = 13;
constexpr int16_t kiSScapImportHeightMap = 14;
constexpr int16_t kiSScapApplyLevelTemplate = 15;
constexpr int16_t kiSScapBitMap = 16;

// "SFrstCmd"
constexpr int16_t kiSFrstGridSize = 0;
constexpr int16_t kiSFrstBlock = 2;
constexpr int16_t kiSFrstRemoveBlock = 3;
constexpr int16_t kiSFrstEnableBlock = 4;

// "SRegions"
constexpr int16_t kiSRegionsClear = 0;
constexpr int16_t kiSRegionsRegion = 1;
constexpr int16_t kiSRegionsDelete = 2;
constexpr int16_t kiSRegionsTree = 3;
constexpr int16_t kiSRegionsTreeNode = 4;

// "SFOW"
constexpr int16_t kiSFowUpdate = 0;
constexpr int16_t kiSFowGridSize = 1;

// "SSeqEd"
constexpr int16_t kiSSeqEdActorTransform = 0;
constexpr int16_t kiSSeqEdWalkResult = 1;
constexpr int16_t kiSSeqEdItemPath = 2;
constexpr int16_t kiSSeqEdItemResult = 3;

// "SUnTT"
constexpr int16_t kiSUnTTStartSender = 0;
constexpr int16_t kiSUnTTSelectionChanged = 3;
constexpr int16_t kiSUnTTAddFeedbackFrame = 8;
constexpr int16_t kiSUnTTRemoveFeedbackFrame = 9;
constexpr int16_t kiSUnTTSetRegionFlags = 10;
constexpr int16_t kiSUnTTClearRegionFlags = 11;

// "SSound"
constexpr int16_t kiSSoundEventTable = 0;

// "SAtmo"
constexpr int16_t kiSAtmoStop = 0;
constexpr int16_t kiSAtmoTemplate = 1;

// "LLaunch"
constexpr int16_t kiLLaunchRequest = 0;
constexpr int16_t kiLLaunchServerAddress = 1;
constexpr int16_t kiLLaunchServerNotFound = 2;
constexpr int16_t kiLLaunchClientExit = 3;
constexpr int16_t kiLLaunchClientRunning = 4;

// "LSetting"
constexpr int16_t kiLSettingClientStarted = 1;
constexpr int16_t kiLSettingSettingsOut = 2;
constexpr int16_t kiLSettingSettingsIn = 3;
constexpr int16_t kiLSettingProfilesOut = 4;
constexpr int16_t kiLSettingProfilesIn = 5;

// "LConnect"
constexpr int16_t kiLConnectQuit = 0;
constexpr int16_t kiLConnectClientLeaving = 2;
constexpr int16_t kiLConnectKeepAlive = 4;
// ---- lookup and dispatch ----

// The channel's rows in number order.
std::span<const CCmdRow> GetCmdTable(ECmdChannel p_eChannel);
// Null for a number the channel does not have.
const CCmdRow* FindCmdRow(ECmdChannel p_eChannel, int16_t p_iCmd);
// The row of a block's tag and number; null for a block of no table.
const CCmdRow* FindCmdRow(const CMsgBlock& p_krBlock);

// False, with a log line, for a block of a table row whose payload is
// shorter than the row's minimum.
bool HasCmdMinPayload(const CMsgBlock& p_krBlock);

// False for a block of another channel and for a number without a handler
// here. Otherwise true: the row's handler has run, or the payload was too
// short for it and was dropped with a log line.
bool DispatchCmd(const CMsgBlock& p_krBlock, ECmdChannel p_eChannel, ICmdReceiver& p_rxReceiver);

}  // namespace ZEM
