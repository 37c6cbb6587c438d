/*
 * Builds and reads the SGameCmd messages that carry whole records, lists or sets of pending
 * changes. A builder hands BuildCmd a field function that is run once to measure and once to
 * write, so both runs must produce the same bytes. Most readers parse into local or scratch values
 * and touch the caller's objects after the whole payload has been read, either by assigning the
 * result or by reading the same bytes a second time into the target. Where the caller supplies the
 * field function, or the object cannot be prepared that way, the archive goes straight to the
 * target, and a failed read may already have changed it.
 */
#include "zemCmdGameRecords.h"

#include "yem/yLog.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdTable.h"
#include "zem/zemLog.h"
#include "zem/zemCmdFields.h"
#include "zem/zemCmdGame.h"
#include "zsl/zslPropDBLife.h"

#include <cstring>
#include <utility>

namespace ZEM {

namespace {

// The server form of the game set-up and the level info.
constexpr int32_t kiNetArcVersion = -1;
// Both sides of message 57 put this on the archive ahead of the statistics, so the record is
// written and parsed under one version.
constexpr int32_t kiStatsArcVersion = 3;
// An archive text takes at least its count and its zero byte.
constexpr uint32_t kiMinArcTextBytes = 5;

CEvtClass Tag()
{
    return GetCmdChannelTag(ECmdChannel::SGameCmd);
}

// Turns the DoYArc method of a record into a free function that can be passed to ReadInto by name.
template <class T>
void DoRecord(YArc& p_rxArc, T& p_rxRecord)
{
    p_rxRecord.DoYArc(p_rxArc);
}

// Leaves the count to DoCmdArray and each element to its own DoYArc. Because the array is taken as
// non-const, builders pass theirs through CmdField.
template <class T>
YArc& DoRecordArray(YArc& p_rxArc, DynArray<T>& p_rvxRecords)
{
    return DoCmdArray(p_rxArc, p_rvxRecords, [](YArc& p_rxElemArc, T& p_rxRecord) { p_rxRecord.DoYArc(p_rxElemArc); });
}

// A record read whole into a scratch copy reaches the target; a damaged one
// leaves it alone.
template <class T, class F>
bool ReadInto(const CMsgBlock& p_krBlock, T& po_rxTarget, F&& p_fnFields)
{
    // The scratch record starts from its defaults, not from the target. A field that the payload
    // leaves out therefore ends up with its default, which is why ReadSGameCmd32 does not use this
    // function.
    T xScratch;
    if (!ReadCmd(p_krBlock, [&](YArc& p_rxArc) { p_fnFields(p_rxArc, xScratch); })) {
        return false;
    }
    po_rxTarget = std::move(xScratch);
    return true;
}

// Records that apply what they read as they go (and cannot be copied
// cheaply) are read twice: into a scratch record to see that the payload is
// whole, then, reading the same bytes, into the target.
template <class F>
bool ReadChecked(const CMsgBlock& p_krBlock, F&& p_fnCheck, CCmdFields p_xApply)
{
    // The check sees the entire payload before the target is touched. It has to consume the same
    // fields as p_xApply, or it would vouch for a different layout.
    if (!ReadCmd(p_krBlock, p_fnCheck)) {
        return false;
    }
    // The result of this pass counts as well. A false from here, unlike one from the check, comes
    // after the target has been handed to the archive.
    return ReadCmd(p_krBlock, p_xApply);
}

// The measuring pass keeps the pending changes, the writing pass settles them.
bool BuildChanges(CEvtPointer& po_rxOut, int16_t p_iCmd, CCmdFields p_xHead, const CmdChangeFields& p_fnRecord)
{
    // Lives outside the field function so that its value carries over from the measuring pass to
    // the writing pass.
    bool bSettle = false;
    return BuildCmd(po_rxOut, Tag(), p_iCmd, [&](YArc& p_rxArc) {
        p_xHead(p_rxArc);
        p_fnRecord(p_rxArc, bSettle);
        // Set at the end of the first pass. If changes were settled while measuring, the writing
        // pass would find none pending and its output would no longer fit the measured size.
        bSettle = true;
    });
}

// The returned function keeps a reference, so the attributes must outlive it. The callers here use
// it up within the same BuildChanges call.
CmdChangeFields ChangesOf(CGameAttribs& p_rxAttribs)
{
    return [&p_rxAttribs](YArc& p_rxArc, bool p_bSettle) { p_rxAttribs.DoYArcChanges(p_rxArc, p_bSettle); };
}

// Reads an optional head and then the attribute changes, with the check done on a scratch set.
// p_xHead runs in both passes, so it may assign values but must not add anything up.
bool ReadAttribChanges(const CMsgBlock& p_krBlock, CCmdFields p_xHead, CGameAttribs& po_rxAttribs, bool p_bSettle)
{
    return ReadChecked(
        p_krBlock,
        [&](YArc& p_rxArc) {
            CGameAttribs xScratch;
            p_xHead(p_rxArc);
            // Settling here concerns the scratch set alone; the caller's choice applies in the
            // second pass.
            xScratch.DoYArcChanges(p_rxArc, true);
        },
        [&](YArc& p_rxArc) {
            p_xHead(p_rxArc);
            po_rxAttribs.DoYArcChanges(p_rxArc, p_bSettle);
        });
}

// Copies a length-prefixed block that starts p_iOffset bytes into the payload. With a null target
// it reports the length and ignores the capacity. On a refusal po_riLength keeps its old value,
// unlike in ReadSGameCmd9_2, so a caller that needs the size has to ask with a null target first.
bool ReadByteBlock(const CMsgBlock& p_krBlock, uint32_t p_iOffset, uint8_t* po_pTarget, uint32_t p_iCapacity,
                   uint32_t& po_riLength)
{
    const uint8_t* pkBytes = nullptr;
    uint32_t iLength = 0;
    if (!FindCmdByteBlock(p_krBlock, p_iOffset, pkBytes, iLength)) {
        return false;
    }
    if (po_pTarget != nullptr && iLength > p_iCapacity) {
        LogPrint(kpkCmdChannel, kiLogError, "SGameCmd %d: a player record of %u bytes does not fit a target of %u",
                 GetCmdNumber(p_krBlock), iLength, p_iCapacity);
        return false;
    }
    po_riLength = iLength;
    if (po_pTarget != nullptr) {
        std::memcpy(po_pTarget, pkBytes, iLength);
    }
    return true;
}

// The filter list as the tech-tree definition writes it: a count, then the
// names. Checked without touching a definition.
void CheckFilterNames(const CMsgBlock& p_krBlock, YArc& p_rxArc)
{
    int32_t iCount = 0;
    ::DoYArc(p_rxArc, iCount);
    // Tested while still signed; the cast below would turn -1 into a huge count.
    if (iCount < 0) {
        LogPrint(kpkCmdChannel, kiLogError, "SGameCmd 23: negative filter count %d", iCount);
        p_rxArc.Drop();
        return;
    }
    // Each name takes at least 5 bytes, so with 23 bytes left a count of 4 passes and 5 is
    // refused. CheckCmdCount has already dropped the archive when it returns false.
    if (!CheckCmdCount(p_krBlock, p_rxArc, static_cast<uint64_t>(iCount), kiMinArcTextBytes)) {
        return;
    }
    // The count test allows for the smallest possible names, so longer ones can still run out of
    // bytes. Asking for Reading each time ends the loop as soon as that happens.
    for (int32_t i = 0; i < iCount && p_rxArc.Reading(); ++i) {
        YStr sName;
        ::DoYArc(p_rxArc, sName);
    }
}

}  // namespace

// ---- player records ----

bool BuildSGameCmd4(CEvtPointer& po_rxOut, const uint8_t* p_pkRecord, uint32_t p_iLength)
{
    // The length goes ahead of the raw bytes, in the layout ReadByteBlock looks for at offset 0.
    // p_pkRecord must point to at least p_iLength bytes.
    return BuildCmd(po_rxOut, Tag(), kiSGameOwnPlayerRecord, [&](YArc& p_rxArc) {
        ::DoYArc(p_rxArc, p_iLength);
        p_rxArc.DoData(const_cast<uint8_t*>(p_pkRecord), p_iLength);
    });
}

bool ReadSGameCmd4(const CMsgBlock& p_krBlock, uint8_t* po_pTarget, uint32_t p_iCapacity, uint32_t& po_riLength)
{
    return ReadByteBlock(p_krBlock, 0, po_pTarget, p_iCapacity, po_riLength);
}

// Message 4 with a player byte in front, which moves the length field to offset 1.
bool BuildSGameCmd76(CEvtPointer& po_rxOut, uint8_t p_iPlayer, const uint8_t* p_pkRecord, uint32_t p_iLength)
{
    return BuildCmd(po_rxOut, Tag(), kiSGamePlayerRecord, [&](YArc& p_rxArc) {
        ::DoYArc(p_rxArc, p_iPlayer);
        ::DoYArc(p_rxArc, p_iLength);
        p_rxArc.DoData(const_cast<uint8_t*>(p_pkRecord), p_iLength);
    });
}

bool ReadSGameCmd76(const CMsgBlock& p_krBlock, uint8_t& po_riPlayer, uint8_t* po_pTarget, uint32_t p_iCapacity,
                    uint32_t& po_riLength)
{
    uint8_t iPlayer = 0;
    // The first call fetches the player byte alone, and the second skips it by its size of one
    // byte. The player is handed out after both have succeeded.
    if (!ReadCmdValues(p_krBlock, iPlayer) ||
        !ReadByteBlock(p_krBlock, sizeof iPlayer, po_pTarget, p_iCapacity, po_riLength)) {
        return false;
    }
    po_riPlayer = iPlayer;
    return true;
}

// ---- level info and its parts ----

bool ReadSGameCmdSelector(const CMsgBlock& p_krBlock, uint8_t& po_riSelector)
{
    // Peeks at the first byte, so that the caller can choose a target before the full read. This
    // fits messages that begin with the selector, such as 16, 17 and 44, but not 13, where a slot
    // id comes first.
    uint8_t iSelector = 0;
    if (!ReadCmdValues(p_krBlock, iSelector)) {
        return false;
    }
    po_riSelector = iSelector;
    return true;
}

// The slot is not const because the writing pass settles its pending changes. A second build would
// no longer find them pending.
bool BuildSGameCmd13(CEvtPointer& po_rxOut, int32_t p_iSlotID, uint8_t p_iSelector, CGameAttribs& p_rxSlot)
{
    return BuildChanges(
        po_rxOut, 13,
        [&](YArc& p_rxArc) {
            ::DoYArc(p_rxArc, p_iSlotID);
            ::DoYArc(p_rxArc, p_iSelector);
        },
        ChangesOf(p_rxSlot));
}

// Takes the slot id and the selector and leaves the attribute changes behind them unread. That is
// enough to find the slot which the full read then fills.
bool ReadSGameCmd13Head(const CMsgBlock& p_krBlock, int32_t& po_riSlotID, uint8_t& po_riSelector)
{
    int32_t iSlotID = 0;
    uint8_t iSelector = 0;
    if (!ReadCmdValues(p_krBlock, iSlotID, iSelector)) {
        return false;
    }
    po_riSlotID = iSlotID;
    po_riSelector = iSelector;
    return true;
}

// For a caller that has already found the slot. Both passes read the head into locals, and the
// caller's id and selector change when everything has succeeded.
bool ReadSGameCmd13(const CMsgBlock& p_krBlock, int32_t& po_riSlotID, uint8_t& po_riSelector, CGameAttribs& po_rxSlot,
                    bool p_bSettle)
{
    int32_t iSlotID = 0;
    uint8_t iSelector = 0;
    const bool bRead = ReadAttribChanges(
        p_krBlock,
        [&](YArc& p_rxArc) {
            ::DoYArc(p_rxArc, iSlotID);
            ::DoYArc(p_rxArc, iSelector);
        },
        po_rxSlot, p_bSettle);
    if (bRead) {
        po_riSlotID = iSlotID;
        po_riSelector = iSelector;
    }
    return bRead;
}

// Finds the slot in the level info from the message's own head, then reads the message again from
// the start into that slot. The selector is parsed but not handed out; ReadSGameCmd13Head gives it
// to a caller that needs it.
bool ReadSGameCmd13(const CMsgBlock& p_krBlock, CLevelInfo& po_rxLevelInfo, bool p_bSettle, int32_t& po_riSlotID)
{
    int32_t iSlotID = 0;
    uint8_t iSelector = 0;
    if (!ReadSGameCmd13Head(p_krBlock, iSlotID, iSelector)) {
        return false;
    }
    // The id comes from the payload, so it is checked before the lookup: -1 and kiNumSlots both
    // yield null without calling GetPlayerSlot. A null from the lookup itself ends in the same
    // refusal.
    CPlayerSlot* pxSlot =
        iSlotID >= 0 && iSlotID < CLevelInfo::kiNumSlots ? po_rxLevelInfo.GetPlayerSlot(iSlotID) : nullptr;
    if (pxSlot == nullptr) {
        LogPrint(kpkCmdChannel, kiLogError, "SGameCmd 13: the level info has no player slot %d", iSlotID);
        return false;
    }
    // The slot argument selects the overload that takes CGameAttribs, so this is not a recursion.
    if (!ReadSGameCmd13(p_krBlock, iSlotID, iSelector, *pxSlot, p_bSettle)) {
        return false;
    }
    po_riSlotID = iSlotID;
    return true;
}

bool BuildSGameCmd16(CEvtPointer& po_rxOut, uint8_t p_iSelector, const CColorMap& p_krColors)
{
    return BuildCmd(po_rxOut, Tag(), kiSGameLevelInfoColors, [&](YArc& p_rxArc) {
        ::DoYArc(p_rxArc, p_iSelector);
        CmdField(p_krColors).DoYArc(p_rxArc);
    });
}

bool ReadSGameCmd16(const CMsgBlock& p_krBlock, uint8_t& po_riSelector, CColorMap& po_rxColors)
{
    uint8_t iSelector = 0;
    // ReadInto looks after the color map alone. The selector is captured from outside, which is
    // why it has its own local and is assigned by hand after success.
    if (!ReadInto(p_krBlock, po_rxColors, [&](YArc& p_rxArc, CColorMap& p_rxColors) {
            ::DoYArc(p_rxArc, iSelector);
            p_rxColors.DoYArc(p_rxArc);
        })) {
        return false;
    }
    po_riSelector = iSelector;
    return true;
}

// As in message 13, building settles the pending changes of p_rxSettings.
bool BuildSGameCmd17(CEvtPointer& po_rxOut, uint8_t p_iSelector, CGameAttribs& p_rxSettings)
{
    return BuildChanges(
        po_rxOut, 17, [&](YArc& p_rxArc) { ::DoYArc(p_rxArc, p_iSelector); }, ChangesOf(p_rxSettings));
}

bool ReadSGameCmd17(const CMsgBlock& p_krBlock, uint8_t& po_riSelector, CGameAttribs& po_rxSettings, bool p_bSettle)
{
    uint8_t iSelector = 0;
    if (!ReadAttribChanges(
            p_krBlock, [&](YArc& p_rxArc) { ::DoYArc(p_rxArc, iSelector); }, po_rxSettings, p_bSettle)) {
        return false;
    }
    po_riSelector = iSelector;
    return true;
}

// The picture choice is not written as a field here, so the reader must be called with the same
// p_bWithPicture as the builder.
bool BuildSGameCmd41(CEvtPointer& po_rxOut, CLevelInfo& p_rxLevelInfo, bool p_bWithPicture)
{
    return BuildCmd(po_rxOut, Tag(), kiSGameLevelInfo,
                    [&](YArc& p_rxArc) { p_rxLevelInfo.Serialize(p_rxArc, p_bWithPicture); });
}

bool ReadSGameCmd41(const CMsgBlock& p_krBlock, CLevelInfo& po_rxLevelInfo, bool p_bWithPicture)
{
    // The level info is read twice, first into a scratch object that is discarded. A payload that
    // fails there leaves po_rxLevelInfo alone.
    return ReadChecked(
        p_krBlock,
        [&](YArc& p_rxArc) {
            CLevelInfo xScratch;
            xScratch.Serialize(p_rxArc, p_bWithPicture);
        },
        [&](YArc& p_rxArc) { po_rxLevelInfo.Serialize(p_rxArc, p_bWithPicture); });
}

bool BuildSGameCmd44(CEvtPointer& po_rxOut, uint8_t p_iSelector, const YImage& p_krPicture)
{
    return BuildCmd(po_rxOut, Tag(), kiSGameLevelPicture, [&](YArc& p_rxArc) {
        ::DoYArc(p_rxArc, p_iSelector);
        CmdField(p_krPicture).DoYArc(p_rxArc);
    });
}

bool ReadSGameCmd44(const CMsgBlock& p_krBlock, uint8_t& po_riSelector, YImage& po_rxPicture)
{
    uint8_t iSelector = 0;
    if (!ReadInto(p_krBlock, po_rxPicture, [&](YArc& p_rxArc, YImage& p_rxPicture) {
            ::DoYArc(p_rxArc, iSelector);
            p_rxPicture.DoYArc(p_rxArc);
        })) {
        return false;
    }
    po_riSelector = iSelector;
    return true;
}

// The picture is included without a choice, unlike in message 41. The file name uses the plain
// archive text form, not the short text of message 0.
bool BuildSGameCmd75(CEvtPointer& po_rxOut, const YStr& p_ksLevelFile, CLevelInfo& p_rxLevelInfo)
{
    return BuildCmd(po_rxOut, Tag(), kiSGameLevelFileInfo, [&](YArc& p_rxArc) {
        ::DoYArc(p_rxArc, CmdField(p_ksLevelFile));
        p_rxLevelInfo.Serialize(p_rxArc, true);
    });
}

bool ReadSGameCmd75(const CMsgBlock& p_krBlock, YStr& po_rsLevelFile, CLevelInfo& po_rxLevelInfo)
{
    // Both passes read the name, as the second also has to get past it to reach the level info. It
    // is the same text each time, and the caller receives it after the second pass.
    YStr sFile;
    const bool bRead = ReadChecked(
        p_krBlock,
        [&](YArc& p_rxArc) {
            CLevelInfo xScratch;
            ::DoYArc(p_rxArc, sFile);
            xScratch.Serialize(p_rxArc, true);
        },
        [&](YArc& p_rxArc) {
            ::DoYArc(p_rxArc, sFile);
            po_rxLevelInfo.Serialize(p_rxArc, true);
        });
    if (bRead) {
        po_rsLevelFile = sFile;
    }
    return bRead;
}

// ---- game records ----

bool BuildSGameCmd12(CEvtPointer& po_rxOut, int32_t p_iUnused, CCmdFields p_xSetup)
{
    return BuildCmd(po_rxOut, Tag(), kiSGameGameSetup, [&](YArc& p_rxArc) {
        ::DoYArc(p_rxArc, p_iUnused);
        // Set after the leading number and before the set-up. The reader switches at the same
        // point, so both sides treat the set-up under the same version.
        p_rxArc.SetVersion(kiNetArcVersion);
        p_xSetup(p_rxArc);
    });
}

bool ReadSGameCmd12(const CMsgBlock& p_krBlock, int32_t& po_riUnused, CCmdFields p_xSetup)
{
    int32_t iUnused = 0;
    if (!ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
            ::DoYArc(p_rxArc, iUnused);
            p_rxArc.SetVersion(kiNetArcVersion);
            // If the leading number could not be read, the caller's function is not run, so it
            // cannot act on fields that never arrived.
            if (p_rxArc.Reading()) {
                p_xSetup(p_rxArc);
            }
        })) {
        return false;
    }
    po_riUnused = iUnused;
    return true;
}

bool BuildSGameCmd22(CEvtPointer& po_rxOut, CCmdFields p_xTriggers)
{
    return BuildCmd(po_rxOut, Tag(), kiSGameTriggerDescriptions, p_xTriggers);
}

// The caller's function gets the archive directly, with no check pass before it. Any protection
// against a half-read message has to be in p_xTriggers.
bool ReadSGameCmd22(const CMsgBlock& p_krBlock, CCmdFields p_xTriggers)
{
    return ReadCmd(p_krBlock, p_xTriggers);
}

bool BuildSGameCmd23(CEvtPointer& po_rxOut, const Vesk::CTechTreeDef& p_krDef)
{
    return BuildCmd(po_rxOut, Tag(), kiSGameTechTreeFilters,
                    [&](YArc& p_rxArc) { CmdField(p_krDef).DoYArcFilters(p_rxArc); });
}

// The check pass walks the names with CheckFilterNames in place of a scratch definition. It
// repeats the layout of DoYArcFilters, so the two have to be changed together.
bool ReadSGameCmd23(const CMsgBlock& p_krBlock, Vesk::CTechTreeDef& po_rxDef)
{
    return ReadChecked(
        p_krBlock, [&](YArc& p_rxArc) { CheckFilterNames(p_krBlock, p_rxArc); },
        [&](YArc& p_rxArc) { po_rxDef.DoYArcFilters(p_rxArc); });
}

// There is no head, hence the empty function; the attribute changes are the whole payload.
// Building settles them in p_rxAttribs.
bool BuildSGameCmd24(CEvtPointer& po_rxOut, CGameAttribs& p_rxAttribs)
{
    return BuildChanges(
        po_rxOut, kiSGameGameAttribChanges, [](YArc&) {}, ChangesOf(p_rxAttribs));
}

bool ReadSGameCmd24(const CMsgBlock& p_krBlock, CGameAttribs& po_rxAttribs, bool p_bSettle)
{
    return ReadAttribChanges(
        p_krBlock, [](YArc&) {}, po_rxAttribs, p_bSettle);
}

bool BuildSGameCmd27(CEvtPointer& po_rxOut, const CWallPieceTable& p_krTable)
{
    return BuildCmd(po_rxOut, Tag(), kiSGameWallPieceTable,
                    [&](YArc& p_rxArc) { CmdField(p_krTable).DoYArc(p_rxArc); });
}

// The whole table is replaced on success and left alone on failure.
bool ReadSGameCmd27(const CMsgBlock& p_krBlock, CWallPieceTable& po_rxTable)
{
    return ReadInto(p_krBlock, po_rxTable, DoRecord<CWallPieceTable>);
}

bool BuildSGameCmd32(CEvtPointer& po_rxOut, const CSequenceInfo& p_krInfo)
{
    return BuildCmd(po_rxOut, Tag(), kiSGameSequenceStart, [&](YArc& p_rxArc) { CmdField(p_krInfo).DoYArc(p_rxArc); });
}

// Starts the scratch copy from the target, where ReadInto would start from defaults and so wipe
// the fields that a short form does not carry.
bool ReadSGameCmd32(const CMsgBlock& p_krBlock, CSequenceInfo& po_rxInfo)
{
    // A form of version 0 leaves the target's last two fields as they are.
    CSequenceInfo xScratch = po_rxInfo;
    if (!ReadCmd(p_krBlock, [&](YArc& p_rxArc) { xScratch.DoYArc(p_rxArc); })) {
        return false;
    }
    po_rxInfo = xScratch;
    return true;
}

// Both texts use the plain archive form. They follow each other without a tag, so type before text
// is part of the message.
bool BuildSGameCmd42(CEvtPointer& po_rxOut, int32_t p_iSlotID, const YStr& p_ksPlayerType, const YStr& p_ksText)
{
    return BuildCmd(po_rxOut, Tag(), kiSGameChangePlayerSlot, [&](YArc& p_rxArc) {
        ::DoYArc(p_rxArc, p_iSlotID);
        ::DoYArc(p_rxArc, CmdField(p_ksPlayerType));
        ::DoYArc(p_rxArc, CmdField(p_ksText));
    });
}

bool ReadSGameCmd42(const CMsgBlock& p_krBlock, int32_t& po_riSlotID, YStr& po_rsPlayerType, YStr& po_rsText)
{
    int32_t iSlotID = 0;
    YStr sType;
    YStr sText;
    if (!ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
            ::DoYArc(p_rxArc, iSlotID);
            ::DoYArc(p_rxArc, sType);
            ::DoYArc(p_rxArc, sText);
        })) {
        return false;
    }
    po_riSlotID = iSlotID;
    po_rsPlayerType = sType;
    po_rsText = sText;
    return true;
}

bool BuildSGameCmd43(CEvtPointer& po_rxOut, CCmdFields p_xBatch)
{
    return BuildCmd(po_rxOut, Tag(), kiSGameProjectiles, p_xBatch);
}

// Whatever p_xBatch does while reading takes effect at once, even if a later part of the payload
// fails.
bool ReadSGameCmd43(const CMsgBlock& p_krBlock, CCmdFields p_xBatch)
{
    return ReadCmd(p_krBlock, p_xBatch);
}

bool BuildSGameCmd45(CEvtPointer& po_rxOut, const DynArray<CPointBuyEntry>& p_kvxEntries,
                     const DynArray<CNamedValue>& p_kvxValues, int32_t p_iOwner, const YStr& p_ksTribe)
{
    return BuildCmd(po_rxOut, Tag(), kiSGamePointBuyResult, [&](YArc& p_rxArc) {
        // The two arrays come first, then the owner and the tribe. Each array carries its own
        // count, which is how the reader knows where the next field starts.
        DoRecordArray(p_rxArc, CmdField(p_kvxEntries));
        DoRecordArray(p_rxArc, CmdField(p_kvxValues));
        ::DoYArc(p_rxArc, p_iOwner);
        ::DoYArc(p_rxArc, CmdField(p_ksTribe));
    });
}

bool ReadSGameCmd45(const CMsgBlock& p_krBlock, DynArray<CPointBuyEntry>& po_rvxEntries,
                    DynArray<CNamedValue>& po_rvxValues, int32_t& po_riOwner, YStr& po_rsTribe)
{
    DynArray<CPointBuyEntry> vxEntries;
    DynArray<CNamedValue> vxValues;
    int32_t iOwner = 0;
    YStr sTribe;
    if (!ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
            DoRecordArray(p_rxArc, vxEntries);
            DoRecordArray(p_rxArc, vxValues);
            ::DoYArc(p_rxArc, iOwner);
            ::DoYArc(p_rxArc, sTribe);
        })) {
        return false;
    }
    // All four results are assigned together after the read, so the caller never sees entries from
    // one message beside values from another.
    po_rvxEntries = vxEntries;
    po_rvxValues = vxValues;
    po_riOwner = iOwner;
    po_rsTribe = sTribe;
    return true;
}

bool BuildSGameCmd46(CEvtPointer& po_rxOut, Vesk::CTechTree::CNode& p_rxNode)
{
    return BuildCmd(po_rxOut, Tag(), kiSGameTechTreeNode, [&](YArc& p_rxArc) { p_rxNode.DoYArc(p_rxArc); });
}

// Parses directly into the node, without a scratch copy. After a false result its contents may be
// a mix of old and new.
bool ReadSGameCmd46(const CMsgBlock& p_krBlock, Vesk::CTechTree::CNode& po_rxNode)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { po_rxNode.DoYArc(p_rxArc); });
}

bool BuildSGameCmd47(CEvtPointer& po_rxOut, const CPropDB& p_krDB)
{
    return BuildCmd(po_rxOut, Tag(), kiSGamePropDB, [&](YArc& p_rxArc) { CmdField(p_krDB).DoYArc(p_rxArc); });
}

bool ReadSGameCmd47(const CMsgBlock& p_krBlock, CPropDB& po_rxDB)
{
    // Scripts may hold nodes of the tree that the read replaces.
    CZslNodeLives::EndBelow(po_rxDB.GetRoot());
    // The script nodes were ended before this read, so that happens even when the payload is
    // refused and the old tree stays in place.
    return ReadInto(p_krBlock, po_rxDB, DoRecord<CPropDB>);
}

bool BuildSGameCmd50(CEvtPointer& po_rxOut, int32_t p_iFirst, int32_t p_iSecond, const DynArray<CGuid>& p_kvGuids,
                     const CmdGuidFilter& p_fnExists)
{
    // Filtered once, so that both passes send the same list.
    DynArray<CGuid> vxSent;
    // An empty p_fnExists lets every id through. Otherwise the order is kept: of three ids with
    // the second unknown, the first and third are sent.
    for (const CGuid& krGuid : p_kvGuids) {
        if (!p_fnExists || p_fnExists(krGuid)) {
            // NewEntry adds the slot and returns its index, so the id is stored in the entry just
            // made.
            vxSent[vxSent.NewEntry()] = krGuid;
        }
    }
    return BuildCmd(po_rxOut, Tag(), kiSGameSelectionGroup, [&](YArc& p_rxArc) {
        ::DoYArc(p_rxArc, p_iFirst);
        ::DoYArc(p_rxArc, p_iSecond);
        DoCmdGuidArray(p_rxArc, vxSent);
    });
}

bool ReadSGameCmd50(const CMsgBlock& p_krBlock, int32_t& po_riFirst, int32_t& po_riSecond, DynArray<CGuid>& po_rvGuids)
{
    int32_t iFirst = 0;
    int32_t iSecond = 0;
    DynArray<CGuid> vxGuids;
    // The ids are read into a local array, so a list cut short does not replace the caller's
    // selection.
    if (!ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
            ::DoYArc(p_rxArc, iFirst);
            ::DoYArc(p_rxArc, iSecond);
            DoCmdGuidArray(p_rxArc, vxGuids);
        })) {
        return false;
    }
    po_riFirst = iFirst;
    po_riSecond = iSecond;
    po_rvGuids = vxGuids;
    return true;
}

bool BuildSGameCmd51(CEvtPointer& po_rxOut, const CNewsTickerRecord& p_krRecord)
{
    return BuildCmd(po_rxOut, Tag(), kiSGameNewsTickerEvent,
                    [&](YArc& p_rxArc) { CmdField(p_krRecord).DoYArc(p_rxArc); });
}

bool ReadSGameCmd51(const CMsgBlock& p_krBlock, CNewsTickerRecord& po_rxRecord)
{
    return ReadInto(p_krBlock, po_rxRecord, DoRecord<CNewsTickerRecord>);
}

// The quest id forms the head and goes out in both passes. p_fnQuest receives the settle flag and
// must keep its changes pending while that flag is false.
bool BuildSGameCmd53(CEvtPointer& po_rxOut, const CGuid& p_krQuest, const CmdChangeFields& p_fnQuest)
{
    return BuildChanges(
        po_rxOut, kiSGameQuestChanges, [&](YArc& p_rxArc) { DoCmdGuid(p_rxArc, CmdField(p_krQuest)); }, p_fnQuest);
}

// Reads the id alone, so that the caller can look up the quest and then pass a matching function
// to ReadSGameCmd53.
bool ReadSGameCmd53Head(const CMsgBlock& p_krBlock, CGuid& po_rxQuest)
{
    CGuid xQuest;
    if (!ReadCmd(p_krBlock, [&](YArc& p_rxArc) { DoCmdGuid(p_rxArc, xQuest); })) {
        return false;
    }
    po_rxQuest = xQuest;
    return true;
}

bool ReadSGameCmd53(const CMsgBlock& p_krBlock, CGuid& po_rxQuest, CCmdFields p_xQuest)
{
    CGuid xQuest;
    if (!ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
            DoCmdGuid(p_rxArc, xQuest);
            // p_xQuest acts on the quest while reading, with no check pass before it, so it is at
            // least kept from running when the id itself did not arrive.
            if (p_rxArc.Reading()) {
                p_xQuest(p_rxArc);
            }
        })) {
        return false;
    }
    po_rxQuest = xQuest;
    return true;
}

bool BuildSGameCmd57(CEvtPointer& po_rxOut, const CStatBlock& p_krStats)
{
    return BuildCmd(po_rxOut, Tag(), kiSGameStatistics, [&](YArc& p_rxArc) {
        // The version has to be set before the record, and inside the field function, so that the
        // measuring and the writing pass both run under it.
        p_rxArc.SetVersion(kiStatsArcVersion);
        CmdField(p_krStats).DoYArc(p_rxArc);
    });
}

bool ReadSGameCmd57(const CMsgBlock& p_krBlock, CStatBlock& po_rxStats)
{
    return ReadInto(p_krBlock, po_rxStats, [](YArc& p_rxArc, CStatBlock& p_rxStats) {
        // Matches the builder: without the same version here, the record could be parsed by a
        // different layout than it was written in.
        p_rxArc.SetVersion(kiStatsArcVersion);
        p_rxStats.DoYArc(p_rxArc);
    });
}

bool BuildSGameCmd59(CEvtPointer& po_rxOut, const CSpiritBase& p_krSpirit)
{
    return BuildCmd(po_rxOut, Tag(), kiSGameNewSpirit, [&](YArc& p_rxArc) { CmdField(p_krSpirit).DoYArc(p_rxArc); });
}

bool ReadSGameCmd59(const CMsgBlock& p_krBlock, CSpiritBase& po_rxSpirit)
{
    return ReadInto(p_krBlock, po_rxSpirit, DoRecord<CSpiritBase>);
}

bool BuildSGameCmd64(CEvtPointer& po_rxOut, const DynArray<YStr>& p_kvsTexts)
{
    return BuildCmd(po_rxOut, Tag(), kiSGameTextList, [&](YArc& p_rxArc) {
        // Each text uses the plain archive form, and the reader below must use the same element
        // function.
        DoCmdArray(p_rxArc, CmdField(p_kvsTexts),
                   [](YArc& p_rxElemArc, YStr& p_rsText) { ::DoYArc(p_rxElemArc, p_rsText); });
    });
}

bool ReadSGameCmd64(const CMsgBlock& p_krBlock, DynArray<YStr>& po_rvsTexts)
{
    // Here the scratch target is the array itself, so the new list replaces the old one and is not
    // appended to it.
    return ReadInto(p_krBlock, po_rvsTexts, [](YArc& p_rxArc, DynArray<YStr>& p_rvsTexts) {
        DoCmdArray(p_rxArc, p_rvsTexts, [](YArc& p_rxElemArc, YStr& p_rsText) { ::DoYArc(p_rxElemArc, p_rsText); });
    });
}

bool BuildSGameCmd77(CEvtPointer& po_rxOut, const YStr& p_ksSortKey, int32_t p_iSortKeyType)
{
    return BuildCmd(po_rxOut, Tag(), kiSGameServerSortKey, [&](YArc& p_rxArc) {
        ::DoYArc(p_rxArc, CmdField(p_ksSortKey));
        ::DoYArc(p_rxArc, p_iSortKeyType);
    });
}

bool ReadSGameCmd77(const CMsgBlock& p_krBlock, YStr& po_rsSortKey, int32_t& po_riSortKeyType)
{
    YStr sKey;
    int32_t iType = 0;
    // Key and type belong together. Reading both into locals keeps an old type from being paired
    // with a new key when the message is cut short.
    if (!ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
            ::DoYArc(p_rxArc, sKey);
            ::DoYArc(p_rxArc, iType);
        })) {
        return false;
    }
    po_rsSortKey = sKey;
    po_riSortKeyType = iType;
    return true;
}

bool BuildSGameCmd79(CEvtPointer& po_rxOut, const CGuid& p_krQuest, const YStr& p_ksNode, const YStr& p_ksValue)
{
    // The id selects the quest, and two plain archive texts follow. Node and value look alike in
    // the payload, so their order alone tells them apart.
    return BuildCmd(po_rxOut, Tag(), kiSGameSaveQuestStates, [&](YArc& p_rxArc) {
        DoCmdGuid(p_rxArc, CmdField(p_krQuest));
        ::DoYArc(p_rxArc, CmdField(p_ksNode));
        ::DoYArc(p_rxArc, CmdField(p_ksValue));
    });
}

bool ReadSGameCmd79(const CMsgBlock& p_krBlock, CGuid& po_rxQuest, YStr& po_rsNode, YStr& po_rsValue)
{
    CGuid xQuest;
    YStr sNode;
    YStr sValue;
    if (!ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
            DoCmdGuid(p_rxArc, xQuest);
            ::DoYArc(p_rxArc, sNode);
            ::DoYArc(p_rxArc, sValue);
        })) {
        return false;
    }
    // Nothing is handed out until all three fields have arrived, so a failed read leaves the
    // caller's id, node and value as they were.
    po_rxQuest = xQuest;
    po_rsNode = sNode;
    po_rsValue = sValue;
    return true;
}

}  // namespace ZEM
