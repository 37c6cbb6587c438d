// The command tables: every row with a handler is reached through its
// channel's dispatcher, and every row refuses a payload shorter than its
// minimum before a field is read.
#include "CmdGoldenSupport.h"
#include "veskGfx/veskFOWMap.h"
#include "veskGfx/veskFOWUpdate.h"
#include "zemCmdScapeHandler.h"
#include "zem/zemCmdSConnectHandler.h"
#include "zem/zemCmdTable.h"
#include "zemCmdWorldHandler.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace ZEM;
using CmdGolden::Bytes;
using CmdGolden::CHeapBlock;
using CmdGolden::CCmdLogCapture;

namespace {

// One id is used both to construct the SConnect state in Dispatch and as the id inside the
// client-id and accepted payloads, so those messages name the state that reads them. It sits at
// namespace scope so that the lambdas without captures below can use it.
const CGuid kxConnection = CmdGolden::GuidFrom(0x10);

// Notes each receiver call by name.
class CRecorder final : public IScapeCmdHandler,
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
    // Calls in the order they arrive. The handler test compares only the last entry, so a case
    // need not list earlier calls of the same dispatch.
    std::vector<std::string> m_vsCalls;

    void OnLoadTerrain(const YStr&) override { Note("OnLoadTerrain"); }
    // The Serialize hooks read nothing, which matches the empty writers the cases are built with,
    // and they leave no note. A case therefore ends on the On... call that follows the hook, not
    // on the hook itself.
    void SerializeTerrain(YArc&) override {}
    void OnTerrainData(const YStr&) override { Note("OnTerrainData"); }
    void OnAdaptTerrain(const CAdaptTerrainMsg&) override { Note("OnAdaptTerrain"); }
    void OnTerrainSettings(const CTerrainSettingsMsg&) override { Note("OnTerrainSettings"); }
    void SerializeBitMap(YArc&) override {}
    void OnBitMap() override { Note("OnBitMap"); }
    void OnForestGridSize(int32_t, int32_t) override { Note("OnForestGridSize"); }
    void OnForestBlock(int32_t, int32_t, const CForestRecord&) override { Note("OnForestBlock"); }
    void OnRemoveForestBlock(int32_t, int32_t) override { Note("OnRemoveForestBlock"); }
    void OnClearRegions() override { Note("OnClearRegions"); }
    void SerializeRegion(YArc&) override {}
    void OnRegion() override { Note("OnRegion"); }
    void OnDeleteRegion(const CGuid&) override { Note("OnDeleteRegion"); }
    void OnRegionTree(const CRegionTreeMsgNode&) override { Note("OnRegionTree"); }
    // Lends out the recorder's own map, which no test here gives a size. The call is not noted, so
    // a fog command that fetched the map but was then refused still counts as having reached
    // nobody.
    Vesk::CFOWMap* GetFogMap() override { return &m_xFog; }
    void OnFogUpdate(const Vesk::CFOWUpdate&) override { Note("OnFogUpdate"); }
    void OnFogGridSize(int32_t, int32_t) override { Note("OnFogGridSize"); }
    void SerializeVisPath(YArc&) override {}
    void SerializeAnimState(YArc&, double) override {}
    void OnWalkResult(const CGuid&, double) override { Note("OnWalkResult"); }
    void OnItemResult(const CGuid&, double) override { Note("OnItemResult"); }
    void OnStartTutorialSender() override { Note("OnStartTutorialSender"); }
    void OnAddFeedbackFrame(const YStr&) override { Note("OnAddFeedbackFrame"); }
    void OnRemoveFeedbackFrame(const YStr&) override { Note("OnRemoveFeedbackFrame"); }
    void OnSetRegionFlags(const YStr&, int32_t) override { Note("OnSetRegionFlags"); }
    void OnClearRegionFlags(const YStr&, int32_t) override { Note("OnClearRegionFlags"); }
    // Noted although OnSoundEventTable follows it in a good dispatch. The short-payload test needs
    // this note, because a table that was begun and then given up would otherwise go unseen.
    void BeginSoundEventTable() override { Note("BeginSoundEventTable"); }
    void SerializeSoundEvent(YArc&, uint32_t) override {}
    void OnSoundEventTable(uint32_t) override { Note("OnSoundEventTable"); }
    void OnStopAtmosphere() override { Note("OnStopAtmosphere"); }
    void OnAtmosphereTemplate(const YStr&) override { Note("OnAtmosphereTemplate"); }

    // The game-server link of the SConnect state, always open.
    bool ConnectServer(const YStr&) override { return true; }
    bool HasServerLink() const override { return true; }
    void CloseServerConnection() override { Note("CloseServerConnection"); }
    void FlushLinks() override {}
    void Pump() override {}
    bool SendToServer(const CEvtPointer&) override { return true; }
    void OnConnected(bool) override { Note("OnConnected"); }
    void OnConnectFailed() override { Note("OnConnectFailed"); }
    void OnServerClosed() override {}
    void OnGameSpyInitFailed() override { Note("OnGameSpyInitFailed"); }
    void OnGameSpyError(const YStr&) override { Note("OnGameSpyError"); }

private:
    // Takes string literals; the vector keeps its own copy as a std::string.
    void Note(const char* p_pkCall) { m_vsCalls.push_back(p_pkCall); }

    Vesk::CFOWMap m_xFog;
};

// The channel's dispatcher, as its owner calls it. The SConnect state's own
// verdicts are noted as calls too.
bool Dispatch(ECmdChannel p_eChannel, const CMsgBlock& p_krBlock, CRecorder& p_rxTo)
{
    // Each channel goes to the one function that serves it, and the return value is that
    // function's own "taken" answer, not a statement that the payload was good.
    switch (p_eChannel) {
    case ECmdChannel::SConnect: {
        // A new state for each message, so the verdicts read below come from this message alone
        // and not from one sent before it.
        CSConnectState xState(kxConnection);
        const bool bTaken = xState.HandleConnectMsg(p_krBlock, p_rxTo);
        // Verdicts are appended after whatever the state called on the host. A message that does
        // both is therefore known by its verdict: the case built with BuildSConnect17 expects
        // "failed" as its last entry.
        if (xState.IsConnectFailed()) {
            p_rxTo.m_vsCalls.push_back("failed");
        }
        if (xState.IsConnectSucceeded()) {
            p_rxTo.m_vsCalls.push_back("succeeded");
        }
        if (!xState.GetErrorText().IsEmpty()) {
            p_rxTo.m_vsCalls.push_back("error text");
        }
        // The builder's argument has to be non-zero to leave a trace here; the case sends 1.
        if (xState.GetLetTheGamesBegin() != 0) {
            p_rxTo.m_vsCalls.push_back("let the games begin");
        }
        return bTaken;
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
    // Channels without a dispatcher in this switch count as not taken. If one of them gains a row
    // with a handler, the reach test fails until a branch is added here and a case in
    // HandlerCases.
    default:
        return false;
    }
}

// One expected route: the channel and number that pick the table row, a builder for a well-formed
// block, and the note that block must end in.
struct CHandlerCase
{
    ECmdChannel m_eChannel;
    int16_t m_iCmd;
    // A std::function rather than a plain function pointer, because some builders capture the
    // messages prepared in HandlerCases. A false result stops the test before the block is used.
    std::function<bool(CEvtPointer&)> m_fnBuild;
    const char* m_pkCall;  // the last call the dispatch makes
};

// Only the map name is filled in; the other fields keep what the message's constructor gives them,
// since the case asks only whether the handler is reached.
CTerrainSettingsMsg Settings()
{
    CTerrainSettingsMsg xSettings;
    xSettings.m_sMapName = "map";
    return xSettings;
}

CEvtClass TagOf(ECmdChannel p_eChannel)
{
    return GetCmdChannelTag(p_eChannel);
}

// One case for each table row that has a handler; the first half of the reach test fails for a row
// left out. The lambdas that need the locals below capture them by value, as they run after this
// function has returned and references would dangle.
std::vector<CHandlerCase> HandlerCases()
{
    // Stands in for the record writers of commands that carry a record from elsewhere. It writes
    // nothing, just as the recorder's Serialize hooks read nothing, so both ends agree on the
    // length.
    const auto fnNone = [](YArc&) {};
    const CForestRecord kxTrees = {};
    CAdaptTerrainMsg xAdapt;
    xAdapt.m_sBrush = "brush";
    CRegionTreeMsgNode xRoot;
    xRoot.m_sName = "root";
    return {
        {ECmdChannel::SConnect, kiSConnectClientId,
         [](CEvtPointer& po_rxOut) { return BuildSConnect0(po_rxOut, 3, kxConnection); }, "succeeded"},
        {ECmdChannel::SConnect, kiSConnectCloseLink,
         [](CEvtPointer& po_rxOut) {
             // A command without arguments has no builder of its own, so the general one is given
             // the channel tag and the number.
             return BuildCmdNoArgs(po_rxOut, TagOf(ECmdChannel::SConnect), kiSConnectCloseLink);
         },
         "CloseServerConnection"},
        {ECmdChannel::SConnect, kiSConnectAcceptedAsClient0,
         [](CEvtPointer& po_rxOut) { return BuildSConnect14(po_rxOut, kxConnection); }, "OnConnected"},
        {ECmdChannel::SConnect, kiSConnectFailed,
         [](CEvtPointer& po_rxOut) { return BuildCmdNoArgs(po_rxOut, TagOf(ECmdChannel::SConnect), kiSConnectFailed); },
         "failed"},
        {ECmdChannel::SConnect, kiSConnectSucceeded,
         [](CEvtPointer& po_rxOut) {
             return BuildCmdNoArgs(po_rxOut, TagOf(ECmdChannel::SConnect), kiSConnectSucceeded);
         },
         "succeeded"},
        {ECmdChannel::SConnect, kiSConnectGameSpyInitFailed,
         [](CEvtPointer& po_rxOut) { return BuildSConnect17(po_rxOut, "x"); }, "failed"},
        {ECmdChannel::SConnect, kiSConnectErrorText,
         [](CEvtPointer& po_rxOut) { return BuildSConnect18(po_rxOut, "bad"); }, "error text"},
        {ECmdChannel::SConnect, kiSConnectLetTheGamesBegin,
         [](CEvtPointer& po_rxOut) { return BuildSConnect20(po_rxOut, 1); }, "let the games begin"},
        {ECmdChannel::SConnect, kiSConnectGameSpyError,
         [](CEvtPointer& po_rxOut) { return BuildSConnect21(po_rxOut, "why"); }, "OnGameSpyError"},
        {ECmdChannel::SScapCmd, kiSScapLoadTerrain,
         [](CEvtPointer& po_rxOut) { return BuildSScapCmd1(po_rxOut, "a.lvl"); }, "OnLoadTerrain"},
        {ECmdChannel::SScapCmd, kiSScapTerrainData,
         [=](CEvtPointer& po_rxOut) { return BuildSScapCmd3(po_rxOut, "a.lvl", fnNone); }, "OnTerrainData"},
        {ECmdChannel::SScapCmd, kiSScapAdaptTerrain,
         [=](CEvtPointer& po_rxOut) { return BuildSScapCmd8(po_rxOut, xAdapt); }, "OnAdaptTerrain"},
        {ECmdChannel::SScapCmd, kiSScapSettingsIn,
         [](CEvtPointer& po_rxOut) { return BuildSScapCmd12(po_rxOut, Settings()); }, "OnTerrainSettings"},
        {ECmdChannel::SScapCmd, kiSScapBitMap, [=](CEvtPointer& po_rxOut) { return BuildSScapCmd16(po_rxOut, fnNone); },
         "OnBitMap"},
        {ECmdChannel::SFrstCmd, kiSFrstGridSize, [](CEvtPointer& po_rxOut) { return BuildSFrstCmd0(po_rxOut, 2, 3); },
         "OnForestGridSize"},
        {ECmdChannel::SFrstCmd, kiSFrstBlock,
         [=](CEvtPointer& po_rxOut) { return BuildSFrstCmd2(po_rxOut, 1, 1, kxTrees); }, "OnForestBlock"},
        {ECmdChannel::SFrstCmd, kiSFrstRemoveBlock,
         [](CEvtPointer& po_rxOut) { return BuildSFrstCmd3(po_rxOut, 1, 1); }, "OnRemoveForestBlock"},
        {ECmdChannel::SRegions, kiSRegionsClear, [](CEvtPointer& po_rxOut) { return BuildSRegions0(po_rxOut); },
         "OnClearRegions"},
        {ECmdChannel::SRegions, kiSRegionsRegion,
         [=](CEvtPointer& po_rxOut) { return BuildSRegions1(po_rxOut, fnNone); }, "OnRegion"},
        {ECmdChannel::SRegions, kiSRegionsDelete,
         [](CEvtPointer& po_rxOut) { return BuildSRegions2(po_rxOut, kxConnection); }, "OnDeleteRegion"},
        {ECmdChannel::SRegions, kiSRegionsTree, [=](CEvtPointer& po_rxOut) { return BuildSRegions3(po_rxOut, xRoot); },
         "OnRegionTree"},
        {ECmdChannel::SFOW, kiSFowUpdate,
         [](CEvtPointer& po_rxOut) {
             // The update comes from a small map of its own, because an update is created by a map
             // and takes its sizes from there.
             Vesk::CFOWMap xMap;
             xMap.Init(2, 2);
             Vesk::CFOWUpdate* pxUpdate = xMap.CreateUpdate();
             // Whole grid together with no cells sends the sizes but none of the map's bytes,
             // which keeps the block small and still makes a complete update.
             pxUpdate->SetFlags(Vesk::CFOWUpdate::kiWholeGrid | Vesk::CFOWUpdate::kiNoCells);
             const bool bBuilt = BuildSFOW0(po_rxOut, *pxUpdate);
             // Released only after BuildSFOW0 has written it and before xMap leaves scope. The
             // result is held in bBuilt so that the release also runs when building fails.
             pxUpdate->Release();
             return bBuilt;
         },
         "OnFogUpdate"},
        {ECmdChannel::SFOW, kiSFowGridSize, [](CEvtPointer& po_rxOut) { return BuildSFOW1(po_rxOut, 4, 4); },
         "OnFogGridSize"},
        {ECmdChannel::SSeqEd, kiSSeqEdWalkResult,
         [=](CEvtPointer& po_rxOut) { return BuildSSeqEd1(po_rxOut, kxConnection, 1.0, fnNone, fnNone); },
         "OnWalkResult"},
        {ECmdChannel::SSeqEd, kiSSeqEdItemResult,
         [=](CEvtPointer& po_rxOut) { return BuildSSeqEd3(po_rxOut, kxConnection, 1.0, fnNone, fnNone); },
         "OnItemResult"},
        {ECmdChannel::SUnTT, kiSUnTTStartSender,
         [](CEvtPointer& po_rxOut) { return BuildCmdNoArgs(po_rxOut, TagOf(ECmdChannel::SUnTT), kiSUnTTStartSender); },
         "OnStartTutorialSender"},
        {ECmdChannel::SUnTT, kiSUnTTAddFeedbackFrame,
         [](CEvtPointer& po_rxOut) {
             // The two feedback-frame commands share the general short-text form; only the number
             // tells them apart.
             return BuildCmdShortText(po_rxOut, TagOf(ECmdChannel::SUnTT), kiSUnTTAddFeedbackFrame, "frame");
         },
         "OnAddFeedbackFrame"},
        {ECmdChannel::SUnTT, kiSUnTTRemoveFeedbackFrame,
         [](CEvtPointer& po_rxOut) {
             return BuildCmdShortText(po_rxOut, TagOf(ECmdChannel::SUnTT), kiSUnTTRemoveFeedbackFrame, "frame");
         },
         "OnRemoveFeedbackFrame"},
        {ECmdChannel::SUnTT, kiSUnTTSetRegionFlags,
         [](CEvtPointer& po_rxOut) { return BuildSUnTT10(po_rxOut, "region", 5); }, "OnSetRegionFlags"},
        {ECmdChannel::SUnTT, kiSUnTTClearRegionFlags,
         [](CEvtPointer& po_rxOut) { return BuildSUnTT11(po_rxOut, "region", 5); }, "OnClearRegionFlags"},
        {ECmdChannel::SSound, kiSSoundEventTable,
         [](CEvtPointer& po_rxOut) { return BuildSSound0(po_rxOut, 0, [](YArc&, uint32_t) {}); }, "OnSoundEventTable"},
        {ECmdChannel::SAtmo, kiSAtmoStop, [](CEvtPointer& po_rxOut) { return BuildSAtmo0(po_rxOut); },
         "OnStopAtmosphere"},
        {ECmdChannel::SAtmo, kiSAtmoTemplate, [](CEvtPointer& po_rxOut) { return BuildSAtmo1(po_rxOut, "wind"); },
         "OnAtmosphereTemplate"},
    };
}

std::vector<ECmdChannel> AllChannels()
{
    std::vector<ECmdChannel> veChannels;
    // Relies on the channel values running from 0 to kiCmdChannelCount - 1 without a gap. A
    // channel outside that range would be skipped by every test that loops over this list.
    for (int32_t i = 0; i < kiCmdChannelCount; ++i) {
        veChannels.push_back(static_cast<ECmdChannel>(i));
    }
    return veChannels;
}

// Label for failure messages: channel tag, command number and row name, parted by spaces. Numbers
// repeat between channels, so the tag is needed to find the row.
std::string RowName(ECmdChannel p_eChannel, const CCmdRow& p_krRow)
{
    return std::string(GetCmdChannelInfo(p_eChannel).m_pkTag) + " " + std::to_string(p_krRow.m_iCmd) + " " +
           p_krRow.m_pkName;
}

}  // namespace

// Checks the match from both sides. The first loop goes from tables to cases and finds handlers
// nobody tests; the second goes from cases to tables, builds each block and sends it through
// Dispatch.
TEST(CmdTable, EveryHandlerRowIsReachedThroughItsDispatcher)
{
    const std::vector<CHandlerCase> kvxCases = HandlerCases();
    // Keyed by channel and number together, since the same number is used in more than one
    // channel.
    std::set<std::pair<ECmdChannel, int16_t>> xCovered;
    for (const CHandlerCase& krCase : kvxCases) {
        xCovered.insert({krCase.m_eChannel, krCase.m_iCmd});
    }
    for (ECmdChannel eChannel : AllChannels()) {
        for (const CCmdRow& krRow : GetCmdTable(eChannel)) {
            if (krRow.m_pfHandle != nullptr) {
                // An expectation, not an assertion, so one run lists every handler row that lacks
                // a case.
                EXPECT_TRUE(xCovered.count({eChannel, krRow.m_iCmd})) << RowName(eChannel, krRow) << " has no case";
            }
        }
    }
    for (const CHandlerCase& krCase : kvxCases) {
        const CCmdRow* pkRow = FindCmdRow(krCase.m_eChannel, krCase.m_iCmd);
        // An assertion, because the next line dereferences the row. The same holds for the build
        // below, whose block is dereferenced in the dispatch.
        ASSERT_NE(pkRow, nullptr);
        SCOPED_TRACE(RowName(krCase.m_eChannel, *pkRow));
        EXPECT_NE(pkRow->m_pfHandle, nullptr);
        CEvtPointer xBlock;
        ASSERT_TRUE(krCase.m_fnBuild(xBlock));
        // A fresh recorder for each case; with a shared one, a dispatch that called nobody could
        // pass on the note of the case before.
        CRecorder xTo;
        EXPECT_TRUE(Dispatch(krCase.m_eChannel, *xBlock, xTo));
        // back() on an empty vector is undefined, so the test has to stop here when nothing was
        // called.
        ASSERT_FALSE(xTo.m_vsCalls.empty());
        EXPECT_EQ(xTo.m_vsCalls.back(), krCase.m_pkCall);
    }
}

TEST(CmdTable, RowsWithoutAHandlerAndOtherChannelsAreNotTaken)
{
    // One recorder serves the whole test, as not a single call is expected; the check at the end
    // covers all the dispatches, the SConnect verdicts included.
    CRecorder xTo;
    for (ECmdChannel eChannel : AllChannels()) {
        for (const CCmdRow& krRow : GetCmdTable(eChannel)) {
            if (krRow.m_pfHandle == nullptr) {
                SCOPED_TRACE(RowName(eChannel, krRow));
                // Four bytes more than the minimum, so that a refusal comes from the missing
                // handler and not from the length.
                Bytes viPayload(krRow.m_iMinPayload + 4, 0);
                EXPECT_FALSE(Dispatch(
                    eChannel, CHeapBlock(GetCmdChannelTag(eChannel), krRow.m_iCmd, viPayload, viPayload.size()).Get(),
                    xTo));
            }
        }
    }
    // A terrain command handed to the forest dispatcher.
    CEvtPointer xBlock;
    // The block is well formed and DispatchScapeCmd would take its number, so the forest
    // dispatcher can refuse it only for its channel.
    ASSERT_TRUE(BuildSScapCmd1(xBlock, "a.lvl"));
    EXPECT_FALSE(DispatchForestCmd(*xBlock, xTo));
    // The reverse case: the right tag with number 99, which the terrain dispatcher must not take.
    EXPECT_FALSE(DispatchScapeCmd(CHeapBlock(GetCmdChannelTag(ECmdChannel::SScapCmd), 99, Bytes(8, 0), 8).Get(), xTo));
    EXPECT_TRUE(xTo.m_vsCalls.empty());
}

// Tries every length from nothing up to 16 bytes past the minimum. A row with a minimum of 4 gets
// a payload of 20 bytes and is sent at 21 lengths for each fill: 0 to 3 must be refused, and 4 to
// 20 must only be survived.
TEST(CmdTable, EveryCutBelowARowsMinimumIsRefusedAndNoCutCrashes)
{
    for (ECmdChannel eChannel : AllChannels()) {
        for (const CCmdRow& krRow : GetCmdTable(eChannel)) {
            const CEvtClass xTag = GetCmdChannelTag(eChannel);
            // Zeros make counts and lengths in the payload zero; 0xFF makes them as large as they
            // go, or -1 where they are signed. The two fills lead the readers down different
            // paths.
            for (uint8_t iFill : {0x00, 0xFF}) {
                // The extra 16 bytes let a reader get past the fixed part and stop in the middle
                // of later fields.
                const Bytes kviPayload(krRow.m_iMinPayload + 16, iFill);
                for (size_t iKeep = 0; iKeep <= kviPayload.size(); ++iKeep) {
                    SCOPED_TRACE(RowName(eChannel, krRow) + " cut to " + std::to_string(iKeep));
                    // A new capture for each cut, since the line check below concerns this one
                    // block.
                    CCmdLogCapture xLog;
                    CHeapBlock xBlock(xTag, krRow.m_iCmd, kviPayload, iKeep);
                    const bool bShort = iKeep < krRow.m_iMinPayload;
                    EXPECT_EQ(HasCmdMinPayload(xBlock.Get()), !bShort);
                    // Has to come before the dispatch. The length check must log for a short block
                    // and stay silent otherwise, while a dispatcher may log more about the filler
                    // values and would spoil the count.
                    EXPECT_EQ(CCmdLogCapture::Lines().empty(), !bShort);
                    CRecorder xTo;
                    // The result is ignored on purpose: whether filler of sufficient length makes
                    // a valid message differs from row to row. What counts is that the call
                    // returns.
                    Dispatch(eChannel, xBlock.Get(), xTo);
                    if (bShort) {
                        // Also proves that a short SConnect message sets no verdict, because
                        // Dispatch would have noted it.
                        EXPECT_TRUE(xTo.m_vsCalls.empty());
                    }
                }
            }
        }
    }
}

TEST(CmdTable, RowsAreFoundByTagAndNumber)
{
    for (ECmdChannel eChannel : AllChannels()) {
        // Without this an empty table would pass the loop below unchecked.
        EXPECT_FALSE(GetCmdTable(eChannel).empty());
        for (const CCmdRow& krRow : GetCmdTable(eChannel)) {
            const Bytes kviPayload(krRow.m_iMinPayload + 4, 0);
            CHeapBlock xBlock(GetCmdChannelTag(eChannel), krRow.m_iCmd, kviPayload, kviPayload.size());
            // Compares addresses, not contents. The lookup must return the very row that
            // GetCmdTable hands out, so the table has to stay in one place between calls;
            // returning a copy would fail here.
            EXPECT_EQ(FindCmdRow(xBlock.Get()), &krRow) << RowName(eChannel, krRow);
        }
    }
    // A known channel with a number it has no row for, then a tag that belongs to no channel. Both
    // give null, so callers have to test the result before using it.
    EXPECT_EQ(FindCmdRow(ECmdChannel::SGameCmd, 38), nullptr);
    EXPECT_EQ(FindCmdRow(CHeapBlock(CEvtClass::MakeChannelTag("XOther"), 0, Bytes(4, 0), 4).Get()), nullptr);
}
