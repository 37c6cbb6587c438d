// Every command message the client can receive: the input picks a channel
// and a row of its command table, the rest is the payload of a block of
// exactly that size. The row's handler runs through its channel's
// dispatcher, and every reader declared for that number (the table is made
// from the command headers at build time) reads the same block, as do the
// model's own handlers of the "SGameCmd" numbers listed below.
#include "tlFuzzInput.h"
#include "veskGfx/veskFOWMap.h"
#include "veskGfx/veskFOWUpdate.h"
#include "veskCore/veskClock.h"
#include "veskLogic/veskGameClock.h"
#include "veskLogic/veskGameTimeSync.h"
#include "yem/DynArrayArc.h"
#include "yem/yMsgBlock.h"
#include "zem/zemCmdLaunch.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdSConnect.h"
#include "zem/zemCmdSConnectHandler.h"
#include "zem/zemCmdTable.h"
#include "zem/zemCmdGame.h"
#include "zem/zemProjectile.h"
#include "zem/zemRegionBase.h"
#include "zem/zemTimeMgrBase.h"
#include "zemCmdGameRecords.h"
#include "zem/zemCmdObj.h"
#include "zem/zemCmdObjBatch.h"
#include "zem/zemCmdObjHandler.h"
#include "zemCmdRecords.h"
#include "zemCmdScape.h"
#include "zemCmdScapeHandler.h"
#include "zemCmdStreams.h"
#include "zem/zemCmdWorld.h"
#include "zemCmdWorldHandler.h"
#include "zem/zemAttribs.h"
#include "zem/zemGameAttribs.h"
#include "zem/zemLevelInfo.h"
#include "zem/zemObjBase.h"
#include "zem/zemObjClassMgrBase.h"
#include "zem/zemQuest.h"
#include "zem/zemSoundEventMgr.h"
#include "zem/zemTriggerDescMgr.h"
#include "zemWallMap.h"

#include <cstring>
#include <memory>
#include <new>
#include <span>

using namespace ZEM;

namespace {

// What a receiver's own serialisation reads: a text and a number. (An
// object, as the command field routines take callables.)
const auto CmdReaderFields = [](YArc& p_rxArc) {
    // Both values are dropped; the read matters only for how it moves the archive.
    YStr sText;
    int32_t iValue = 0;
    DoYArc(p_rxArc, sText);
    DoYArc(p_rxArc, iValue);
};

// The same read in the shape of a callback that also gets a number, which is ignored.
void CmdReaderEntry(YArc& p_rxArc, uint32_t)
{
    CmdReaderFields(p_rxArc);
}

// Takes every object update, reading a mask and a text.
class CCmdReaderObjUpdates final : public CObjUpdateHandler
{
public:
    // Only even handles are taken: 6 is accepted and 7 is refused, so the input can reach both
    // outcomes.
    bool AcceptsUpdate(uint32_t p_iHandle) override { return (p_iHandle & 1) == 0; }
    bool ReadChangeRecord(uint32_t, YArc& p_rxArc, int64_t, uint32_t& po_rdwMask) override
    {
        // The mask comes first in the record and goes back to the caller; the text and number
        // after it are dropped.
        DoYArc(p_rxArc, po_rdwMask);
        CmdReaderFields(p_rxArc);
        // An archive that closed during the reads makes the record count as failed.
        return p_rxArc.IsOpen();
    }
    void OnObjUpdated(uint32_t, uint32_t) override {}
};

// A fog-of-war map of 16 x 16 cells, so that rectangles reach its layer.
class CCmdReaderFog
{
public:
    // Init() sizes the map before CreateUpdate() is called on it. This relies on m_xMap being
    // declared ahead of m_pxUpdate, as members are built in order of declaration.
    CCmdReaderFog() : m_pxUpdate(Init(m_xMap)->CreateUpdate()) {}
    // The update is released while the map still exists, since members are destroyed after this
    // body.
    ~CCmdReaderFog() { m_pxUpdate->Release(); }
    // A copy would hold the same update pointer and release it a second time.
    CCmdReaderFog(const CCmdReaderFog&) = delete;
    CCmdReaderFog& operator=(const CCmdReaderFog&) = delete;

    Vesk::CFOWMap& Map() { return m_xMap; }
    Vesk::CFOWUpdate& Update() { return *m_pxUpdate; }

private:
    // Returns its argument's address so that sizing the map and creating the update fit in one
    // member initialiser.
    static Vesk::CFOWMap* Init(Vesk::CFOWMap& p_rxMap)
    {
        p_rxMap.Init(16, 16);
        return &p_rxMap;
    }

    Vesk::CFOWMap m_xMap;
    Vesk::CFOWUpdate* m_pxUpdate;
};

// Ties a reader to a channel and command number. The pair need not be unique: the entry point runs
// every row that matches.
struct SCmdReaderRow
{
    ECmdChannel m_eChannel;
    int16_t m_iCmd;
    const char* m_pkName;
    // A plain function pointer, so a lambda used in a row must capture nothing.
    bool (*m_pfRead)(const CMsgBlock& p_krBlock);
};

#include "fuzzCmdReaders.inc"

// Every reading is a constant and sleeping returns at once, so results depend on the input alone
// and no time is spent waiting.
class CCmdFuzzClockSource final : public Vesk::IClockSource
{
public:
    int64_t ReadTimestampUs() override { return 1; }
    uint32_t ReadTimeMs() override { return 100000; }
    uint64_t ReadCycles() override { return 0; }
    void SleepMs(uint32_t) override {}
    void Print(const char*) override {}
};

// A time manager on clocks of its own, fixed in time.
struct SCmdFuzzTime
{
    // The order of these members matters: each clock, the sync and the manager take a reference or
    // pointer to members above them, which must be built earlier and destroyed later.
    CCmdFuzzClockSource m_xSource;
    Vesk::CClock m_xClock{m_xSource, Vesk::CClockSettings()};
    Vesk::CScaledClock m_xEngineClock;
    Vesk::CGameClock m_xGameClock{m_xClock, m_xEngineClock};
    Vesk::CGameTimeSync m_xSync{&m_xGameClock};
    CTimeMgrBase m_xMgr{m_xGameClock, m_xSync};
};

// Handlers of the model that take a block past its reader.
const SCmdReaderRow kaxCmdModelRows[] = {
    {ECmdChannel::SGameCmd, kiSGameTimeState, "time state",
     [](const CMsgBlock& p_krBlock) {
         // A new set of clocks for each block, so a time state read from one input cannot affect
         // the next.
         SCmdFuzzTime xTime;
         return xTime.m_xMgr.ReadTimeStateCmd(p_krBlock);
     }},
    {ECmdChannel::SGameCmd, kiSGameWallPieceTable, "wall class map",
     [](const CMsgBlock& p_krBlock) {
         // The result is kept in a variable because the map has to be cleared before returning.
         const bool bRead = CWallMap::ReadWallClassMap(p_krBlock);
         // The lookup runs even when the read failed, so it also meets whatever map a refused
         // block leaves behind.
         CWallMap::GetWallClassName(0, 0, 0);
         // The map is process-wide; each input starts without one.
         CWallMap::ClearWallClassMap();
         return bRead;
     }},
    {ECmdChannel::SGameCmd, kiSGameTriggerDescriptions, "trigger descriptions",
     [](const CMsgBlock& p_krBlock) {
         CTriggerDescMgr xTriggers;
         return xTriggers.ReadCmd22(p_krBlock);
     }},
    {ECmdChannel::SGameCmd, kiSGameQuestChanges, "quest changes",
     [](const CMsgBlock& p_krBlock) {
         // The returned pointer is only tested against null, as the manager goes away with this
         // call.
         CQuestMgr xQuests;
         return xQuests.ReadQuestChanges(p_krBlock, true) != nullptr;
     }},
    {ECmdChannel::SSound, kiSSoundEventTable, "sound event table",
     [](const CMsgBlock& p_krBlock) {
         CSoundEventMgr xEvents;
         return xEvents.ReadEventTable(p_krBlock);
     }},
    {ECmdChannel::SGameCmd, kiSGameProjectiles, "projectiles",
     [](const CMsgBlock& p_krBlock) {
         DynArray<CProjectileKind> vxKinds;
         DynArray<CProjectile> vxProjectiles;
         return ReadProjectileCmd(p_krBlock, vxKinds, vxProjectiles);
     }},
};

// The handlers of every channel that has a dispatcher; they read nothing
// themselves beyond what their serialisation calls ask.
class CCmdFuzzReceiver final : public IScapeCmdHandler,
                               public IForestCmdHandler,
                               public IRegionCmdHandler,
                               public IFowCmdHandler,
                               public ISeqEdCmdHandler,
                               public ITutorialCmdHandler,
                               public ISoundCmdHandler,
                               public IAtmoCmdHandler,
                               public CSConnectHost
{
public:
    // Callbacks that take finished values do nothing. The Serialize ones must read from the
    // archive they are given, which lets the dispatcher's own parsing go on from a moved position.
    void OnLoadTerrain(const YStr&) override {}
    void SerializeTerrain(YArc& p_rxArc) override { CmdReaderFields(p_rxArc); }
    void OnTerrainData(const YStr&) override {}
    void OnAdaptTerrain(const CAdaptTerrainMsg&) override {}
    void OnTerrainSettings(const CTerrainSettingsMsg&) override {}
    void SerializeBitMap(YArc& p_rxArc) override { CmdReaderFields(p_rxArc); }
    void OnBitMap() override {}
    void OnForestGridSize(int32_t, int32_t) override {}
    void OnForestBlock(int32_t, int32_t, const CForestRecord&) override {}
    void OnRemoveForestBlock(int32_t, int32_t) override {}
    void OnClearRegions() override {}
    void SerializeRegion(YArc& p_rxArc) override { CmdReaderFields(p_rxArc); }
    void OnRegion() override {}
    void OnDeleteRegion(const CGuid&) override {}
    void OnRegionTree(const CRegionTreeMsgNode&) override {}
    // Fog commands get a real map rather than null, the 16 x 16 one owned by this receiver.
    Vesk::CFOWMap* GetFogMap() override { return &m_xFog.Map(); }
    void OnFogUpdate(const Vesk::CFOWUpdate&) override {}
    void OnFogGridSize(int32_t, int32_t) override {}
    void SerializeVisPath(YArc& p_rxArc) override { CmdReaderFields(p_rxArc); }
    void SerializeAnimState(YArc& p_rxArc, double) override { CmdReaderFields(p_rxArc); }
    void OnWalkResult(const CGuid&, double) override {}
    void OnItemResult(const CGuid&, double) override {}
    void OnStartTutorialSender() override {}
    void OnAddFeedbackFrame(const YStr&) override {}
    void OnRemoveFeedbackFrame(const YStr&) override {}
    void OnSetRegionFlags(const YStr&, int32_t) override {}
    void OnClearRegionFlags(const YStr&, int32_t) override {}
    void BeginSoundEventTable() override {}
    void SerializeSoundEvent(YArc& p_rxArc, uint32_t) override { CmdReaderFields(p_rxArc); }
    void OnSoundEventTable(uint32_t) override {}
    void OnStopAtmosphere() override {}
    void OnAtmosphereTemplate(const YStr&) override {}

    // The game-server link of the connect state, always open.
    bool ConnectServer(const YStr&) override { return true; }
    // Together with ConnectServer() and SendToServer() succeeding, this lets the connect state go
    // on as if a server were there.
    bool HasServerLink() const override { return true; }
    void CloseServerConnection() override {}
    void FlushLinks() override {}
    void Pump() override {}
    bool SendToServer(const CEvtPointer&) override { return true; }
    void OnConnected(bool) override {}
    void OnConnectFailed() override {}
    void OnServerClosed() override {}
    void OnGameSpyInitFailed() override {}
    void OnGameSpyError(const YStr&) override {}

private:
    // Belongs to the receiver, which is made anew for each input, so fog changes do not carry
    // over.
    CCmdReaderFog m_xFog;
};

// One receiver implements every handler interface, so the same reference serves each case. A
// channel without a case returns false and its block goes only to the reader tables.
bool CmdFuzzDispatch(ECmdChannel p_eChannel, const CMsgBlock& p_krBlock, CCmdFuzzReceiver& p_rxTo)
{
    switch (p_eChannel) {
    case ECmdChannel::SConnect: {
        // The state is built for this one message, so every connect command is handled from the
        // initial state.
        CSConnectState xState(CGuid{});
        return xState.HandleConnectMsg(p_krBlock, p_rxTo);
    }
    case ECmdChannel::SScapCmd:
        return DispatchScapeCmd(p_krBlock, p_rxTo);
    case ECmdChannel::SFrstCmd:
        return DispatchForestCmd(p_krBlock, p_rxTo);
    case ECmdChannel::SRegions:
        return DispatchRegionCmd(p_krBlock, p_rxTo);
    case ECmdChannel::SFOW:
        return DispatchFowCmd(p_krBlock, p_rxTo);
    case ECmdChannel::SSeqEd:
        return DispatchSeqEdCmd(p_krBlock, p_rxTo);
    case ECmdChannel::SUnTT:
        return DispatchTutorialCmd(p_krBlock, p_rxTo);
    case ECmdChannel::SSound:
        return DispatchSoundCmd(p_krBlock, p_rxTo);
    case ECmdChannel::SAtmo:
        return DispatchAtmoCmd(p_krBlock, p_rxTo);
    default:
        return false;
    }
}

}  // namespace

// Builds one block from the input, runs it through the dispatcher if its row has a handler, then
// through each matching reader. All of them see the same bytes, and the block is freed on return.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    // The remainder keeps the cast within the declared channels.
    const ECmdChannel eChannel = static_cast<ECmdChannel>(xIn.Byte() % kiCmdChannelCount);
    const uint8_t iRow = xIn.Byte();
    const std::span<const CCmdRow> kxTable = GetCmdTable(eChannel);
    // Must come before the row is chosen, since a remainder by a table size of zero is undefined.
    if (kxTable.empty()) {
        return 0;
    }
    // The row byte wraps around the table: with 5 rows, a byte of 12 picks row 2.
    const CCmdRow& krRow = kxTable[iRow % kxTable.size()];
    // A block as a peer delivers it, in heap memory of exactly its size.
    const size_t iBytes = kiCmdPayloadByte + xIn.RestSize();
    // Blocks over 1 MiB (1048576 bytes), header included, are dropped before anything is
    // allocated.
    if (iBytes > 0x100000) {
        return 0;
    }
    // This array owns the memory; the CMsgBlock is only constructed inside it and is not deleted
    // separately. With no slack at the end, a read past the payload leaves the allocation, where a
    // memory checker can notice it.
    std::unique_ptr<uint8_t[]> pBytes(new uint8_t[iBytes]);
    CMsgBlock* pxBlock = new (pBytes.get()) CMsgBlock;
    // The single reference stands for this function. The bytes go when pBytes does, whatever the
    // count says, so nothing may keep the block beyond this call.
    pxBlock->m_iRefCount = 1;
    // The size covers the header as well as the payload, so an empty payload still gives
    // kiCmdPayloadByte.
    pxBlock->m_iSize = static_cast<uint32_t>(iBytes);
    pxBlock->m_xClass = GetCmdChannelTag(eChannel);
    pxBlock->m_iTimestamp = 0;
    // The number comes from the table, not the input, so no input is spent on unknown commands. It
    // is written after the header's construction and copied bytewise, which needs no alignment.
    std::memcpy(pBytes.get() + kiCmdNumberByte, &krRow.m_iCmd, sizeof krRow.m_iCmd);
    // The array was allocated without initialisation; this clears everything from the client id up
    // to the payload so that no reader sees indeterminate bytes there.
    std::memset(pBytes.get() + kiCmdClientIdByte, 0, kiCmdPayloadByte - kiCmdClientIdByte);
    // With no bytes left the source pointer may be null, which memcpy does not allow even for a
    // length of zero.
    if (xIn.RestSize() > 0) {
        std::memcpy(pBytes.get() + kiCmdPayloadByte, xIn.Rest(), xIn.RestSize());
    }
    // A row without a handler skips the dispatcher but still reaches the readers below.
    if (krRow.m_pfHandle != nullptr) {
        CCmdFuzzReceiver xTo;
        CmdFuzzDispatch(eChannel, *pxBlock, xTo);
    }
    for (const std::span<const SCmdReaderRow> kxRows :
         {std::span<const SCmdReaderRow>(kaxCmdReaderRows), std::span<const SCmdReaderRow>(kaxCmdModelRows)}) {
        for (const SCmdReaderRow& krReader : kxRows) {
            // The channel is compared too, since a number has meaning only within its channel.
            // There is no break, so several readers of one command all run.
            if (krReader.m_eChannel == eChannel && krReader.m_iCmd == krRow.m_iCmd) {
                // The result is ignored: refusing a malformed block is a correct answer, and only
                // a crash or a sanitizer report counts as a failure.
                krReader.m_pfRead(*pxBlock);
            }
        }
    }
    return 0;
}
