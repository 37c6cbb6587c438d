/*
 * Declares the functions that take one received command block each and pass its content to a
 * receiver, grouped by channel. They share one signature, so a table can hold them all as the same
 * pointer type. The receiver comes in as the base ICmdReceiver, and the signature does not show
 * which channel's type is needed. A handler entered under the wrong channel would therefore still
 * compile. Since they return nothing, a caller cannot learn from the call whether the payload was
 * readable.
 */
#pragma once
// The handler methods of the command tables (zemCmdTable.cpp), each beside
// its channel's reader. Every one reads its command and calls the receiver
// only for a payload read whole; the receiver is the channel's handler type.
#include "yem/yMsgBlock.h"
#include "zem/zemCmdTable.h"

namespace ZEM {

// ClientId, AcceptedAsClient0, GameSpyInitFailed, ErrorText, LetTheGamesBegin and GameSpyError
// share their names with kiSConnect commands in zemCmdSConnect.cpp.
void HandleConnectClientId(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);
void HandleConnectCloseLink(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);
void HandleConnectAcceptedAsClient0(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);
void HandleConnectFailed(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);
void HandleConnectSucceeded(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);
void HandleConnectGameSpyInitFailed(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);
void HandleConnectErrorText(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);
void HandleConnectLetTheGamesBegin(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);
void HandleConnectGameSpyError(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);

void HandleScapeLoadTerrain(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);
void HandleScapeTerrainData(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);
void HandleScapeAdaptTerrain(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);
void HandleScapeTerrainSettings(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);
void HandleScapeBitMap(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);

void HandleForestGridSize(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);
void HandleForestBlock(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);
void HandleForestRemoveBlock(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);

void HandleRegionsClear(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);
void HandleRegionsRegion(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);
void HandleRegionsDelete(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);
void HandleRegionsTree(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);

void HandleFowUpdate(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);
void HandleFowGridSize(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);

void HandleSeqEdWalkResult(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);
void HandleSeqEdItemResult(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);

void HandleTutorialStartSender(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);
void HandleTutorialAddFeedbackFrame(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);
void HandleTutorialRemoveFeedbackFrame(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);
void HandleTutorialSetRegionFlags(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);
void HandleTutorialClearRegionFlags(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);

void HandleSoundEventTable(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);

void HandleAtmoStop(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);
void HandleAtmoTemplate(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver);

}  // namespace ZEM
