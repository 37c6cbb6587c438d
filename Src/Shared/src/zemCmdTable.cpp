/*
 * Finds the row that describes a command and hands the command's block to the function named in
 * that row. Each channel has a constant table of number, name, smallest payload and handler, and
 * an array of spans indexed by the channel joins them. A dispatch checks the block's tag, looks up
 * the number, checks the payload length and only then calls the handler with the receiver. Nothing
 * here changes at run time, so a row pointer stays valid for the whole run.
 */
#include "zem/zemCmdTable.h"

#include "yem/yLog.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemLog.h"
#include "zemCmdReceivers.h"

#include <array>

namespace ZEM {

namespace {

// Minimums: the fixed fields, 2 for a short text, 5 for a long one, 4 for a
// count or length, 5 for an archive text; 0 where a command carries nothing
// or only a record of its own form.

constexpr CCmdRow kxSConnectRows[] = {
    {kiSConnectClientId, "client id", 18, &HandleConnectClientId},
    {kiSConnectHello, "hello", 20, nullptr},
    {kiSConnectClientMode, "client mode", 1, nullptr},
    {kiSConnectClientShutdown, "client shutdown", 0, nullptr},
    {kiSConnectCloseLink, "close link", 0, &HandleConnectCloseLink},
    {kiSConnectKeepAlive, "keep-alive", 0, nullptr},
    {kiSConnectShutProxyServer, "shut proxy server", 0, nullptr},
    {kiSConnectJoinAddress, "join address", 2, nullptr},
    {kiSConnectServerNote, "server note", 2, nullptr},
    {kiSConnectServerMessage, "server message", 2, nullptr},
    {kiSConnectAcceptedAsClient0, "accepted as client 0", 16, &HandleConnectAcceptedAsClient0},
    {kiSConnectFailed, "connect failed", 0, &HandleConnectFailed},
    {kiSConnectSucceeded, "connect succeeded", 0, &HandleConnectSucceeded},
    {kiSConnectGameSpyInitFailed, "GameSpy init failed", 2, &HandleConnectGameSpyInitFailed},
    {kiSConnectErrorText, "error text", 2, &HandleConnectErrorText},
    {kiSConnectClientReady, "client ready", 1, nullptr},
    {kiSConnectLetTheGamesBegin, "let the games begin", 1, &HandleConnectLetTheGamesBegin},
    {kiSConnectGameSpyError, "GameSpy error", 2, &HandleConnectGameSpyError},
    {kiSConnectServerNumberText, "server number and text", 6, nullptr},
    {kiSConnectServerNumberTextSpare, "server number, text and spare bytes", 6, nullptr},
    {kiSConnectLinkClosing, "link closing", 0, nullptr},
};

// No row here has a handler, so DispatchCmd returns false for this whole channel and its commands
// must be handled elsewhere. The rows still serve lookups by number and the length check. A
// minimum of 0 accepts any payload, since the size is unsigned.
constexpr CCmdRow kxSGameRows[] = {
    {kiSGameLoadLevelPreview, "load level preview", 2, nullptr},
    {kiSGameNewLevel, "new level", 0, nullptr},
    {kiSGameLoadLevel, "load level", 2, nullptr},
    {kiSGameSaveLevel, "save level", 2, nullptr},
    {kiSGameOwnPlayerRecord, "own player record", 4, nullptr},
    {kiSGameProcessBegins, "process begins", 4, nullptr},
    {kiSGameProcessEnds, "process ends", 4, nullptr},
    {kiSGameProcessProgress, "process progress", 6, nullptr},
    {kiSGameTimeState, "time state", 4, nullptr},
    {kiSGameResetObjMgr, "reset object manager", 0, nullptr},
    {kiSGameGameSetup, "game set-up", 4, nullptr},
    {kiSGamePlayerSlotChanges, "player slot changes", 5, nullptr},
    {kiSGameAcquirePlayerSlot, "acquire player slot", 8, nullptr},
    {kiSGameConnectionStatus, "connection status", 4, nullptr},
    {kiSGameLevelInfoColors, "level info integers", 1, nullptr},
    {kiSGameLevelSettingsChanges, "level settings changes", 1, nullptr},
    {kiSGameCloseGame, "close game", 0, nullptr},
    {kiSGameStartGame, "start game", 1, nullptr},
    {kiSGameChatMessage, "chat message", 6, nullptr},
    {kiSGameGenericEvent, "generic event", 2, nullptr},
    {kiSGameTriggerDescriptions, "trigger descriptions", 0, nullptr},
    {kiSGameTechTreeFilters, "tech-tree filters", 0, nullptr},
    {kiSGameGameAttribChanges, "game attribute changes", 0, nullptr},
    {kiSGameWallMapValues, "wall map values", 8, nullptr},
    {kiSGameWallPieceTable, "wall piece table", 0, nullptr},
    {kiSGameDiplomacy, "diplomacy", 4, nullptr},
    {kiSGameSequenceStart, "sequence start", 0, nullptr},
    {kiSGameSequenceEnded, "sequence ended", 1, nullptr},
    {kiSGameSequenceStarted, "sequence started", 1, nullptr},
    {kiSGameLevelInfoValue, "level info value", 2, nullptr},
    {kiSGameLongStringEvent, "generic long string event", 5, nullptr},
    {kiSGameRequestLevelInfo, "request level info", 0, nullptr},
    {kiSGameDialogSceneStart, "dialog scene start", 2, nullptr},
    {kiSGameDialogSceneEnd, "dialog scene end", 2, nullptr},
    {kiSGameLevelInfo, "level info", 0, nullptr},
    {kiSGameChangePlayerSlot, "change player slot", 14, nullptr},
    {kiSGameProjectiles, "projectiles", 0, nullptr},
    {kiSGameLevelPicture, "level picture", 1, nullptr},
    {kiSGamePointBuyResult, "point-buy result", 8, nullptr},
    {kiSGameTechTreeNode, "tech-tree node", 0, nullptr},
    {kiSGamePropDB, "property database", 0, nullptr},
    {kiSGameDemoFlyThroughStart, "demo fly-through start", 0, nullptr},
    {kiSGameDemoFlyThroughDone, "demo fly-through done", 0, nullptr},
    {kiSGameSelectionGroup, "selection group", 12, nullptr},
    {kiSGameNewsTickerEvent, "news-ticker event", 0, nullptr},
    {kiSGameAIStringEvent, "AI generic string event", 2, nullptr},
    {kiSGameQuestChanges, "quest changes", 16, nullptr},
    {kiSGameSwapQuests, "swap quests", 32, nullptr},
    {kiSGameDeleteQuest, "delete quest", 16, nullptr},
    {kiSGameStatistics, "statistics", 0, nullptr},
    {kiSGameRequestStatistics, "request statistics", 0, nullptr},
    {kiSGameNewSpirit, "new spirit", 0, nullptr},
    {kiSGameLevelCamera, "level camera", 28, nullptr},
    {kiSGameStopServerBrowsing, "stop server browsing", 0, nullptr},
    {kiSGameTextList, "text list", 4, nullptr},
    {kiSGameStartServerBrowsing, "start server browsing", 0, nullptr},
    {kiSGameGameSpeed, "set game speed", 8, nullptr},
    {kiSGameServerFilter, "server filter", 2, nullptr},
    {kiSGameLevelFileInfo, "level file and info", 5, nullptr},
    {kiSGamePlayerRecord, "player record", 5, nullptr},
    {kiSGameServerSortKey, "server sort key", 9, nullptr},
    {kiSGameSaveQuestStates, "save quest states", 26, nullptr},
    {kiSGameQuestWindowSettings, "quest window settings", 24, nullptr},
    {kiSGameMapPing, "map ping", 16, nullptr},
    {kiSGameLoadReplay, "load replay", 2, nullptr},
    {kiSGameMacroEnd, "macro end", 0, nullptr},
    {kiSGameSaveReplay, "save replay", 2, nullptr},
    {kiSGameAbandonGame, "abandon game", 0, nullptr},
};

// Also without handlers: the table only gives names and minimums. A delete of 15 bytes fails
// HasCmdMinPayload against its 16, while an object form passes at any length and has to be judged
// by whoever reads it.
constexpr CCmdRow kxSGObjRows[] = {
    {kiSGObjCreate, "object form", 0, nullptr},
    {kiSGObjCreateByClass, "create by class", 6, nullptr},
    {kiSGObjCreateAt, "create at a place", 34, nullptr},
    {kiSGObjCreateWithGuid, "create with a guid", 22, nullptr},
    {kiSGObjCreateWithGuidAt, "create with a guid at a place", 34, nullptr},
    {kiSGObjClassTree, "class tree", 0, nullptr},
    {kiSGObjDelete, "delete object", 16, nullptr},
    {kiSGObjMove, "move object", 28, nullptr},
    {kiSGObjRotate, "rotate object", 32, nullptr},
    {kiSGObjSetOwner, "set owner", 20, nullptr},
    {kiSGObjDeleteAll, "delete all objects", 0, nullptr},
    {kiSGObjServerTextValue, "server text and value", 6, nullptr},
    {kiSGObjServerText, "server text", 2, nullptr},
    {kiSGObjUpdateBatch, "update batch", 12, nullptr},
    {kiSGObjSound, "object sound", 32, nullptr},
    {kiSGObjPlaceBuilding, "place building", 34, nullptr},
    {kiSGObjPlaceWall, "place wall", 9, nullptr},
    {kiSGObjGamePlayCommand, "game-play command", 36, nullptr},
    {kiSGObjCommandForm, "object command form", 16, nullptr},
    {kiSGObjEditorCommand, "level-editor command", 39, nullptr},
    {kiSGObjSetTransform, "set transform", 44, nullptr},
    {kiSGObjCreateWithAttribs, "create with attributes", 37, nullptr},
    {kiSGObjSetSlotId, "set slot id", 20, nullptr},
};

// Two rows may share a line; the number order runs left to right, then down.
constexpr CCmdRow kxSIObjRows[] = {
    {kiSIObjGameToPlaced, "game to placed", 0, nullptr},  {kiSIObjPlacedToGame, "placed to game", 0, nullptr},
    {kiSIObjGridSize, "placement grid size", 8, nullptr}, {kiSIObjPlacement, "placement", 0, nullptr},
    {kiSIObjPlacements, "placements", 4, nullptr},
};

// Only the rows with a handler are taken by DispatchCmd; for the others it returns false. The
// settings rows show the split: out and in share the minimum of 134, but only the incoming one is
// dispatched. The bit map has a minimum of 0, so its handler is called even for an empty payload
// and must cope with that.
constexpr CCmdRow kxSScapRows[] = {
    {kiSScapNewTerrain, "new terrain", 12, nullptr},
    {kiSScapLoadTerrain, "load terrain", 2, &HandleScapeLoadTerrain},
    {kiSScapTerrainMissing, "terrain missing", 2, nullptr},
    {kiSScapTerrainData, "terrain data", 5, &HandleScapeTerrainData},
    {kiSScapHeightBrush, "height brush", 12, nullptr},
    {kiSScapMaterialBrush, "material brush", 12, nullptr},
    {kiSScapBrushMode, "brush mode", 12, nullptr},
    {kiSScapBrushArgs, "brush arguments", 8, nullptr},
    {kiSScapAdaptTerrain, "adapt terrain", 27, &HandleScapeAdaptTerrain},
    {kiSScapTerrainReady, "terrain ready", 0, nullptr},
    {kiSScapArea, "terrain area", 16, nullptr},
    {kiSScapSettingsOut, "terrain settings out", 134, nullptr},
    {kiSScapSettingsIn, "terrain settings in", 134, &HandleScapeTerrainSettings},
    {kiSScapBlockAmount, "block amount", 12, nullptr},
    {kiSScapImportHeightMap, "import height map", 6, nullptr},
    {kiSScapApplyLevelTemplate, "apply level template", 8, nullptr},
    {kiSScapBitMap, "bit map", 0, &HandleScapeBitMap},
};

// A grid size of 7 bytes is below its 8: it is logged, the handler is not called, and DispatchCmd
// still returns true because the command belongs to this channel.
constexpr CCmdRow kxSFrstRows[] = {
    {kiSFrstGridSize, "forest grid size", 8, &HandleForestGridSize},
    {kiSFrstBlock, "forest block", 40, &HandleForestBlock},
    {kiSFrstRemoveBlock, "remove forest block", 8, &HandleForestRemoveBlock},
    {kiSFrstEnableBlock, "enable forest block", 13, nullptr},
};

// The tree minimum is one childless node with an empty name: 5 for the archive text, 16 for the
// guid, 4 for the count of regions and 4 for the count of children, 29 in all. A single node is
// sent without the count of children, hence 25. Change these together with CRegionTreeMsgNode.
constexpr CCmdRow kxSRegionsRows[] = {
    {kiSRegionsClear, "clear regions", 0, &HandleRegionsClear},
    {kiSRegionsRegion, "region", 0, &HandleRegionsRegion},
    {kiSRegionsDelete, "delete region", 16, &HandleRegionsDelete},
    {kiSRegionsTree, "region tree", 29, &HandleRegionsTree},
    {kiSRegionsTreeNode, "region-tree node", 25, nullptr},
};

// The grid size is two 32-bit integers, 8 bytes.
constexpr CCmdRow kxSFowRows[] = {
    {kiSFowUpdate, "fog update", 4, &HandleFowUpdate},
    {kiSFowGridSize, "fog grid size", 8, &HandleFowGridSize},
};

// Both results begin with a guid and a double, 16 + 8 = 24. The two records after them have their
// own forms and are not counted.
constexpr CCmdRow kxSSeqEdRows[] = {
    {kiSSeqEdActorTransform, "actor transform", 0, nullptr},
    {kiSSeqEdWalkResult, "walk result", 24, &HandleSeqEdWalkResult},
    {kiSSeqEdItemPath, "item path", 0, nullptr},
    {kiSSeqEdItemResult, "item result", 24, &HandleSeqEdItemResult},
};

// The region flag commands carry an archive text and a 32-bit value, 5 + 4 = 9. The feedback
// frames carry one short text, so 2 is enough for an empty one.
constexpr CCmdRow kxSUnTTRows[] = {
    {kiSUnTTStartSender, "start tutorial sender", 0, &HandleTutorialStartSender},
    {kiSUnTTSelectionChanged, "selection changed", 0, nullptr},
    {kiSUnTTAddFeedbackFrame, "add feedback frame", 2, &HandleTutorialAddFeedbackFrame},
    {kiSUnTTRemoveFeedbackFrame, "remove feedback frame", 2, &HandleTutorialRemoveFeedbackFrame},
    {kiSUnTTSetRegionFlags, "set region flags", 9, &HandleTutorialSetRegionFlags},
    {kiSUnTTClearRegionFlags, "clear region flags", 9, &HandleTutorialClearRegionFlags},
};

// The 4 bytes are the count alone, so a table of no events passes the length check.
constexpr CCmdRow kxSSoundRows[] = {
    {kiSSoundEventTable, "sound-event table", 4, &HandleSoundEventTable},
};

// The template travels as one short text, which takes 2 bytes when empty.
constexpr CCmdRow kxSAtmoRows[] = {
    {kiSAtmoStop, "stop atmosphere", 0, &HandleAtmoStop},
    {kiSAtmoTemplate, "atmosphere template", 2, &HandleAtmoTemplate},
};

// The launcher channels, this one and the two below, have no handlers either, so DispatchCmd
// leaves their commands to the caller.
constexpr CCmdRow kxLLaunchRows[] = {
    {kiLLaunchRequest, "request", 2, nullptr},
    {kiLLaunchServerAddress, "server address", 2, nullptr},
    {kiLLaunchServerNotFound, "server not found", 0, nullptr},
    {kiLLaunchClientExit, "client exit", 0, nullptr},
    {kiLLaunchClientRunning, "client running", 0, nullptr},
};

constexpr CCmdRow kxLSettingRows[] = {
    {kiLSettingClientStarted, "client started", 0, nullptr}, {kiLSettingSettingsOut, "settings out", 5, nullptr},
    {kiLSettingSettingsIn, "settings in", 5, nullptr},       {kiLSettingProfilesOut, "profiles out", 4, nullptr},
    {kiLSettingProfilesIn, "profiles in", 4, nullptr},
};

constexpr CCmdRow kxLConnectRows[] = {
    {kiLConnectQuit, "quit", 0, nullptr},
    {kiLConnectClientLeaving, "client leaving", 0, nullptr},
    {kiLConnectKeepAlive, "keep-alive", 0, nullptr},
};
// Compares each number with the one before it. Equal numbers fail as well as falling ones, so a
// pass also proves that no number occurs twice. A table with a single row has nothing to compare
// and passes.
template <size_t N>
constexpr bool RowsInNumberOrder(const CCmdRow (&p_kxRows)[N])
{
    for (size_t i = 1; i < N; ++i) {
        if (p_kxRows[i - 1].m_iCmd >= p_kxRows[i].m_iCmd) {
            return false;
        }
    }
    return true;
}

// The position in this list is the channel's numeric value, because GetCmdTable indexes with the
// enum. The order must therefore follow ECmdChannel exactly. The check below looks inside each
// table and would not notice two tables that changed places; their commands would then be looked
// up under the wrong channel.
constexpr std::array<std::span<const CCmdRow>, kiCmdChannelCount> kxTables = {{
    kxSConnectRows,
    kxSGameRows,
    kxSGObjRows,
    kxSIObjRows,
    kxSScapRows,
    kxSFrstRows,
    kxSRegionsRows,
    kxSFowRows,
    kxSSeqEdRows,
    kxSUnTTRows,
    kxSSoundRows,
    kxSAtmoRows,
    kxLLaunchRows,
    kxLSettingRows,
    kxLConnectRows,
}};

// FindCmdRow stops at the first match, so a repeated number would hide the later row. Checking at
// compile time turns that mistake into a build error. A new table has to be added here as well as
// to the list above.
static_assert(RowsInNumberOrder(kxSConnectRows) && RowsInNumberOrder(kxSGameRows) && RowsInNumberOrder(kxSGObjRows) &&
                  RowsInNumberOrder(kxSIObjRows) && RowsInNumberOrder(kxSScapRows) && RowsInNumberOrder(kxSFrstRows) &&
                  RowsInNumberOrder(kxSRegionsRows) && RowsInNumberOrder(kxSFowRows) &&
                  RowsInNumberOrder(kxSSeqEdRows) && RowsInNumberOrder(kxSUnTTRows) &&
                  RowsInNumberOrder(kxSSoundRows) && RowsInNumberOrder(kxSAtmoRows) &&
                  RowsInNumberOrder(kxLLaunchRows) && RowsInNumberOrder(kxLSettingRows) &&
                  RowsInNumberOrder(kxLConnectRows),
              "rows are kept in number order, one per number");

}  // namespace

// The channel must be one of the real ones, below kiCmdChannelCount, since the index is not
// checked.
std::span<const CCmdRow> GetCmdTable(ECmdChannel p_eChannel)
{
    return kxTables[static_cast<size_t>(p_eChannel)];
}

// Walks the rows in turn and returns null when the channel has no such number. The pointer refers
// to the constant table, so the caller neither frees it nor has to copy the row.
const CCmdRow* FindCmdRow(ECmdChannel p_eChannel, int16_t p_iCmd)
{
    for (const CCmdRow& krRow : GetCmdTable(p_eChannel)) {
        if (krRow.m_iCmd == p_iCmd) {
            return &krRow;
        }
    }
    return nullptr;
}

// Takes the channel from the block's own class instead of from the caller. Null means that the
// block is too short, its class belongs to no known channel, or the number is not in the table.
const CCmdRow* FindCmdRow(const CMsgBlock& p_krBlock)
{
    ECmdChannel eChannel;
    // The order matters: the size test comes first so that the command number below is read only
    // from a block that reaches the payload, and eChannel is used only after FindCmdChannel has
    // reported success.
    if (p_krBlock.m_iSize < kiCmdPayloadByte || !FindCmdChannel(p_krBlock.GetClass(), eChannel)) {
        return nullptr;
    }
    return FindCmdRow(eChannel, GetCmdNumber(p_krBlock));
}

// A command without a row passes, because there is no minimum to hold it to; true therefore does
// not mean that the command is known. Only a known command with too few bytes is logged and
// refused. This is a lower bound only: the reader must still handle texts and counts that run past
// the end.
bool HasCmdMinPayload(const CMsgBlock& p_krBlock)
{
    const CCmdRow* pkRow = FindCmdRow(p_krBlock);
    const uint32_t iBytes = GetCmdPayloadSize(p_krBlock);
    // The null test must stay on the left, as the right side reads the row.
    if (pkRow == nullptr || iBytes >= pkRow->m_iMinPayload) {
        return true;
    }
    LogPrint(kpkCmdChannel, kiLogError, "%s %d (%s): a payload of %u bytes is shorter than its %u",
             p_krBlock.GetClass().ChannelTagToYStr().c_str(), pkRow->m_iCmd, pkRow->m_pkName, iBytes,
             pkRow->m_iMinPayload);
    return false;
}

// The result says whether the command belongs to this channel's handlers, not whether it was
// carried out. False means another tag, an unknown number or a row without a handler, so the
// caller may try something else. True is returned even when the payload was too short or the
// handler could not read it. The receiver must implement the interface that the channel's handlers
// expect, because they cast it without a check.
bool DispatchCmd(const CMsgBlock& p_krBlock, ECmdChannel p_eChannel, ICmdReceiver& p_rxReceiver)
{
    if (!p_krBlock.HasTag(GetCmdChannelTag(p_eChannel))) {
        return false;
    }
    const CCmdRow* pkRow = FindCmdRow(p_eChannel, GetCmdNumber(p_krBlock));
    if (pkRow == nullptr || pkRow->m_pfHandle == nullptr) {
        return false;
    }
    // A short payload is logged by the check and goes no further, but it still counts as taken.
    if (HasCmdMinPayload(p_krBlock)) {
        pkRow->m_pfHandle(p_krBlock, p_rxReceiver);
    }
    return true;
}

}  // namespace ZEM
