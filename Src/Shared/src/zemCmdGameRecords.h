#pragma once
// "SGameCmd" commands that carry whole records of the shared game model:
// level information and its parts, player records, game attributes,
// tech-tree filters, property databases, sequence starts, spirits, statistics and
// the lists the lobby and the scripts exchange.
//
// Builders measure and write the same routine (BuildCmd). Records this
// library does not hold (the game set-up, trigger descriptions, projectile
// batches, quests) travel through a routine the caller supplies.
//
// Readers return false, with a log line on "Zem.Shared.Cmd", when the
// payload ends inside a field or holds a damaged count; their targets are
// then left as they were: records are read into a scratch copy first and
// reach the target only when the whole payload arrived. A routine handed to
// a reader must keep that rule itself (read into a record of its own and
// commit it when the reader returns true). Spare bytes after the last field
// are left alone.
#include "veskLogic/veskTechTree.h"
#include "veskLogic/veskTechTreeDef.h"
#include "yem/DynArray.h"
#include "zem/zemCmdGame.h"
#include "yem/yArc.h"
#include "yem/yGuid.h"
#include "yem/yImage.h"
#include "yem/yMsgBlock.h"
#include "yem/yPropDB.h"
#include "yem/yStr.h"
#include "zem/zemCmdLayout.h"
#include "zemCmdRecords.h"
#include "zem/zemColorMap.h"
#include "zem/zemGameAttribs.h"
#include "zem/zemLevelInfo.h"
#include "zem/zemMsgRecords.h"

#include <cstdint>
#include <functional>

namespace ZEM {

// Which level info a command with a selector byte is meant for.
constexpr uint8_t kiCmdModeLevelInfo = 0;
constexpr uint8_t kiCmdGameLevelInfo = 1;

// A change-tracking serialisation: p_bSettle is false on the measuring pass
// and true on the writing pass, after which the record forgets its pending
// changes.
using CmdChangeFields = std::function<void(YArc& p_rxArc, bool p_bSettle)>;

// Whether an object a GUID names still exists; null keeps every GUID.
using CmdGuidFilter = std::function<bool(const CGuid& p_krGuid)>;

// ---- player records (byte blocks in the player base's network form) ----

// The readers report the length and, with a target, copy the bytes into it;
// a target smaller than the block fails.
bool BuildSGameCmd4(CEvtPointer& po_rxOut, const uint8_t* p_pkRecord, uint32_t p_iLength);
bool ReadSGameCmd4(const CMsgBlock& p_krBlock, uint8_t* po_pTarget, uint32_t p_iCapacity, uint32_t& po_riLength);

bool BuildSGameCmd76(CEvtPointer& po_rxOut, uint8_t p_iPlayer, const uint8_t* p_pkRecord, uint32_t p_iLength);
bool ReadSGameCmd76(const CMsgBlock& p_krBlock, uint8_t& po_riPlayer, uint8_t* po_pTarget, uint32_t p_iCapacity,
                    uint32_t& po_riLength);

// ---- level info and its parts ----

// The selector byte at payload offset 0 of commands 16, 17 and 44.
bool ReadSGameCmdSelector(const CMsgBlock& p_krBlock, uint8_t& po_riSelector);

// A player slot's changes.
bool BuildSGameCmd13(CEvtPointer& po_rxOut, int32_t p_iSlotID, uint8_t p_iSelector, CGameAttribs& p_rxSlot);
// The slot id and selector alone, to choose the target.
bool ReadSGameCmd13Head(const CMsgBlock& p_krBlock, int32_t& po_riSlotID, uint8_t& po_riSelector);
bool ReadSGameCmd13(const CMsgBlock& p_krBlock, int32_t& po_riSlotID, uint8_t& po_riSelector, CGameAttribs& po_rxSlot,
                    bool p_bSettle);
// Into the level info's slot of the id the block names; a slot id outside
// 0-7 is read into nothing and fails with a log line.
bool ReadSGameCmd13(const CMsgBlock& p_krBlock, CLevelInfo& po_rxLevelInfo, bool p_bSettle, int32_t& po_riSlotID);

// The level info's eight integers: the owners' colours.
bool BuildSGameCmd16(CEvtPointer& po_rxOut, uint8_t p_iSelector, const CColorMap& p_krColors);
bool ReadSGameCmd16(const CMsgBlock& p_krBlock, uint8_t& po_riSelector, CColorMap& po_rxColors);

// The level settings' changes.
bool BuildSGameCmd17(CEvtPointer& po_rxOut, uint8_t p_iSelector, CGameAttribs& p_rxSettings);
bool ReadSGameCmd17(const CMsgBlock& p_krBlock, uint8_t& po_riSelector, CGameAttribs& po_rxSettings, bool p_bSettle);

// The whole level info in its server form.
bool BuildSGameCmd41(CEvtPointer& po_rxOut, CLevelInfo& p_rxLevelInfo, bool p_bWithPicture);
bool ReadSGameCmd41(const CMsgBlock& p_krBlock, CLevelInfo& po_rxLevelInfo, bool p_bWithPicture);

bool BuildSGameCmd44(CEvtPointer& po_rxOut, uint8_t p_iSelector, const YImage& p_krPicture);
bool ReadSGameCmd44(const CMsgBlock& p_krBlock, uint8_t& po_riSelector, YImage& po_rxPicture);

// The level file and its level info with the picture.
bool BuildSGameCmd75(CEvtPointer& po_rxOut, const YStr& p_ksLevelFile, CLevelInfo& p_rxLevelInfo);
bool ReadSGameCmd75(const CMsgBlock& p_krBlock, YStr& po_rsLevelFile, CLevelInfo& po_rxLevelInfo);

// ---- game records ----

// The game set-up after an int32 the client does not use; the archive runs
// at version -1.
bool BuildSGameCmd12(CEvtPointer& po_rxOut, int32_t p_iUnused, CCmdFields p_xSetup);
bool ReadSGameCmd12(const CMsgBlock& p_krBlock, int32_t& po_riUnused, CCmdFields p_xSetup);

// The level editor's trigger descriptions.
bool BuildSGameCmd22(CEvtPointer& po_rxOut, CCmdFields p_xTriggers);
bool ReadSGameCmd22(const CMsgBlock& p_krBlock, CCmdFields p_xTriggers);

// The active tech-tree filters, by name.
bool BuildSGameCmd23(CEvtPointer& po_rxOut, const Vesk::CTechTreeDef& p_krDef);
bool ReadSGameCmd23(const CMsgBlock& p_krBlock, Vesk::CTechTreeDef& po_rxDef);

// The game attributes' changes.
bool BuildSGameCmd24(CEvtPointer& po_rxOut, CGameAttribs& p_rxAttribs);
bool ReadSGameCmd24(const CMsgBlock& p_krBlock, CGameAttribs& po_rxAttribs, bool p_bSettle);

bool BuildSGameCmd27(CEvtPointer& po_rxOut, const CWallPieceTable& p_krTable);
bool ReadSGameCmd27(const CMsgBlock& p_krBlock, CWallPieceTable& po_rxTable);

bool BuildSGameCmd32(CEvtPointer& po_rxOut, const CSequenceInfo& p_krInfo);
bool ReadSGameCmd32(const CMsgBlock& p_krBlock, CSequenceInfo& po_rxInfo);

bool BuildSGameCmd42(CEvtPointer& po_rxOut, int32_t p_iSlotID, const YStr& p_ksPlayerType, const YStr& p_ksText);
bool ReadSGameCmd42(const CMsgBlock& p_krBlock, int32_t& po_riSlotID, YStr& po_rsPlayerType, YStr& po_rsText);

// The projectile batch of the projectile manager.
bool BuildSGameCmd43(CEvtPointer& po_rxOut, CCmdFields p_xBatch);
bool ReadSGameCmd43(const CMsgBlock& p_krBlock, CCmdFields p_xBatch);

bool BuildSGameCmd45(CEvtPointer& po_rxOut, const DynArray<CPointBuyEntry>& p_kvxEntries,
                     const DynArray<CNamedValue>& p_kvxValues, int32_t p_iOwner, const YStr& p_ksTribe);
bool ReadSGameCmd45(const CMsgBlock& p_krBlock, DynArray<CPointBuyEntry>& po_rvxEntries,
                    DynArray<CNamedValue>& po_rvxValues, int32_t& po_riOwner, YStr& po_rsTribe);

// Tech-tree nodes are no longer sent: an empty payload, and the node's
// routine only logs.
bool BuildSGameCmd46(CEvtPointer& po_rxOut, Vesk::CTechTree::CNode& p_rxNode);
bool ReadSGameCmd46(const CMsgBlock& p_krBlock, Vesk::CTechTree::CNode& po_rxNode);

// Reading replaces the whole database.
bool BuildSGameCmd47(CEvtPointer& po_rxOut, const CPropDB& p_krDB);
bool ReadSGameCmd47(const CMsgBlock& p_krBlock, CPropDB& po_rxDB);

// The GUIDs that pass p_fnExists; the count is that of the GUIDs sent.
bool BuildSGameCmd50(CEvtPointer& po_rxOut, int32_t p_iFirst, int32_t p_iSecond, const DynArray<CGuid>& p_kvGuids,
                     const CmdGuidFilter& p_fnExists);
bool ReadSGameCmd50(const CMsgBlock& p_krBlock, int32_t& po_riFirst, int32_t& po_riSecond, DynArray<CGuid>& po_rvGuids);

bool BuildSGameCmd51(CEvtPointer& po_rxOut, const CNewsTickerRecord& p_krRecord);
bool ReadSGameCmd51(const CMsgBlock& p_krBlock, CNewsTickerRecord& po_rxRecord);

// A quest's changes after its GUID.
bool BuildSGameCmd53(CEvtPointer& po_rxOut, const CGuid& p_krQuest, const CmdChangeFields& p_fnQuest);
bool ReadSGameCmd53Head(const CMsgBlock& p_krBlock, CGuid& po_rxQuest);
bool ReadSGameCmd53(const CMsgBlock& p_krBlock, CGuid& po_rxQuest, CCmdFields p_xQuest);

// Statistics at archive version 3.
bool BuildSGameCmd57(CEvtPointer& po_rxOut, const CStatBlock& p_krStats);
bool ReadSGameCmd57(const CMsgBlock& p_krBlock, CStatBlock& po_rxStats);

bool BuildSGameCmd59(CEvtPointer& po_rxOut, const CSpiritBase& p_krSpirit);
bool ReadSGameCmd59(const CMsgBlock& p_krBlock, CSpiritBase& po_rxSpirit);

// 64, the server table, and 77, the server sort key, are public:
// zem/zemCmdGame.h.

bool BuildSGameCmd79(CEvtPointer& po_rxOut, const CGuid& p_krQuest, const YStr& p_ksNode, const YStr& p_ksValue);
bool ReadSGameCmd79(const CMsgBlock& p_krBlock, CGuid& po_rxQuest, YStr& po_rsNode, YStr& po_rsValue);

}  // namespace ZEM
