// The router behind a real connection manager: the local data server and a
// game server each on their own link, a test mode that may take messages
// first, and recording stand-ins for the managers that are not built yet.
#include "ClnConTestSupport.h"
#include "clnApp/clnClientConMgr.h"
#include "clnApp/clnMsgRouter.h"
#include "clnWorld/clnAtmoSoundMgrClient.h"
#include "veskGfx/veskFOWMap.h"
#include "veskGfx/veskFOWUpdate.h"
#include "clnApp/clnUserProfile.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlTempDir.h"
#include "yem/yConfig.h"
#include "zem/zemCmdLaunch.h"
#include "zem/zemCmdSConnect.h"
#include "zem/zemCmdWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace clntest;

namespace {

constexpr const char* kpkRouteLocal = "127.0.0.1:1111";
constexpr const char* kpkRouteServer = "127.0.0.1:4000";

// Notes the events the router raises on the mode under short names, so a test can compare both
// their kind and their order.
struct RouteEvents : IEvtInterface
{
    void Evt_OnConnectFailed() override { m_vsEvents.push_back("connectfailed"); }
    void Evt_OnProxyServerStarted() override { m_vsEvents.push_back("proxy"); }
    void Evt_OnServerNotFound() override { m_vsEvents.push_back("notfound"); }
    void Evt_OnUserProfileChanged() override { m_vsEvents.push_back("profiles"); }
    std::vector<std::string> m_vsEvents;
};

// Counts the terrain commands that arrive and reports them as handled. The size and the reset are
// there just to satisfy the interface.
struct RouteScape : cln::IScapeMgr
{
    bool HandleScapeCmd(CConnection&, const CEvtPointer&) override
    {
        ++m_iCmds;
        return true;
    }
    int32_t GetWidth() const override { return 8; }
    int32_t GetHeight() const override { return 8; }
    void ResetTerrain() override {}
    int32_t m_iCmds = 0;
};

class RouteMode : public CClient
{
public:
    bool Init() override { return true; }
    cln::IScapeMgr* GetScapeMgr() const override { return m_pxScape; }
    bool HandleMessage(CConnection& p_rxFrom, const CEvtPointer& p_krMsg) override
    {
        // With the switch set, the mode claims a message before the router looks into its own
        // table. Otherwise the base class decides.
        return m_bTakesAll || CClient::HandleMessage(p_rxFrom, p_krMsg);
    }
    void ResetLevelInfo() override { ++m_iLevelResets; }

    bool m_bTakesAll = false;
    cln::IScapeMgr* m_pxScape = nullptr;
    int32_t m_iLevelResets = 0;
};

// Defines the screen region "A" for the senders the router makes.
struct RouteUTHost : cln::IUTCmdHost
{
    RouteUTHost() { m_xDefs.GetRoot()->FindPath("A", true)->SetValueI("right", 5); }
    bool SendToServer(const CEvtPointer&) override { return true; }
    double GetGameTime() override { return 0.0; }
    CPropDB::CNode* GetScreenRegionDefs() override { return m_xDefs.GetRoot(); }
    int32_t GetServerHandle(CClntHndl) override { return -1; }
    CPropDB m_xDefs;
};

// Stands on both sides of the router. The connection manager delivers messages to it, it passes
// them to the router, and the router calls back into it for the mode, the links, the settings and
// the managers. Pointers that a test leaves null play a manager that is absent.
class RouteHost : public FakeHost, public cln::IMsgRouteHost
{
public:
    bool RouteMessage(CConnection& p_rxFrom, const CEvtPointer& p_krMsg) override
    {
        return m_xRouter.RouteMessage(p_rxFrom, p_krMsg);
    }
    // The interface method is const but gives out a mode that can be changed, hence the cast.
    // Clearing m_bHasMode plays the time in which no mode is running.
    CClient* GetMode() const override { return m_bHasMode ? const_cast<RouteMode*>(&m_xMode) : nullptr; }
    // Goes to the real connection manager, so a launch message truly opens a link, or fails to, on
    // the fake net.
    bool OpenServerLink(const YStr& p_krAddress) override { return m_pxMgr->OpenServerLink(p_krAddress); }
    void SetConnectFailure() override { m_pxMgr->SetConnectFailure(true); }
    bool HandleGameCmd(const CEvtPointer& p_krMsg) override
    {
        m_viGameCmds.push_back(ZEM::GetCmdNumber(*p_krMsg));
        return true;
    }
    CPropDB* GetDataServerSettings() override { return &m_xSettings; }
    void ClearDataServerSettingsModified() override { m_xSettings.SetModified(false); }
    cln::CUserProfileList* GetUserProfileList() override { return m_pxProfiles; }
    void WriteDebugLine(const char* p_pkText) override { m_vsDebug.push_back(p_pkText); }
    std::unique_ptr<CUTCmdSender> CreateUTCmdSender() override
    {
        // Counted here because a replaced sender leaves no other trace.
        ++m_iSenders;
        return std::make_unique<CUTCmdSender>(m_xUTHost);
    }
    Vesk::CFOWMap* GetFogOfWarMap() override { return m_pxFog; }

    cln::CMsgRouter m_xRouter{*this};
    CClientConMgr* m_pxMgr = nullptr;
    Vesk::CFOWMap* m_pxFog = nullptr;
    bool m_bHasMode = true;
    RouteMode m_xMode;
    RouteEvents m_xModeEvents;
    std::vector<int32_t> m_viGameCmds;
    CPropDB m_xSettings;
    cln::CUserProfileList* m_pxProfiles = nullptr;
    std::vector<std::string> m_vsDebug;
    int32_t m_iSenders = 0;
    RouteUTHost m_xUTHost;
};

class MsgRouterTest : public testing::Test
{
protected:
    // Brings both links up before a test begins. The local peer has to listen before Connect, and
    // the host needs its manager pointer before messages can flow. The server then answers with
    // its first connect message, carrying the client's GUID, and the events raised on the way are
    // dropped so that a test sees just its own.
    void SetUp() override
    {
        m_xHost.m_xMode.SetEvtInterface(&m_xHost.m_xModeEvents);
        m_pxLocal = &m_xNet.Listen(kpkRouteLocal);
        m_pxMgr = std::make_unique<CClientConMgr>(m_xNet.MakeEnv());
        m_xHost.m_pxMgr = m_pxMgr.get();
        ASSERT_TRUE(m_pxMgr->Connect(&m_xHost, -1, YStr(kpkRouteLocal)));
        m_pxServer = &m_xNet.Listen(kpkRouteServer);
        ASSERT_TRUE(m_pxMgr->OpenServerLink(YStr(kpkRouteServer)));
        m_pxMgr->Pump();
        CEvtPointer xId;
        ASSERT_TRUE(ZEM::BuildSConnect0(xId, 7, m_pxMgr->GetClientGuid()));
        m_pxServer->SendMsg(xId);
        m_pxMgr->Pump();
        m_xHost.m_xModeEvents.m_vsEvents.clear();
    }

    // Sends on the link of the tag's peer and pumps once.
    void Deliver(const char* p_pkTag, uint16_t p_iCommand, const Bytes& p_krPayload = {})
    {
        (p_pkTag[0] == 'L' ? m_pxLocal : m_pxServer)->Send(p_pkTag, p_iCommand, p_krPayload);
        m_pxMgr->Pump();
    }
    // The same for a message that is already built: the first character of its class picks the
    // link, 'L' for the data server and anything else for the game server.
    void DeliverMsg(const CEvtPointer& p_krMsg)
    {
        (p_krMsg->GetClass().GetChars()[0] == 'L' ? m_pxLocal : m_pxServer)->SendMsg(p_krMsg);
        m_pxMgr->Pump();
    }
    // The log line ends in the tag and the command number, so callers pass text such as "SFOW 2".
    bool Unhandled(const std::string& p_krWhat) const { return m_xLog.Has("Unhandled MSG: " + p_krWhat); }

    LogCapture m_xLog;
    FakeNet m_xNet;
    RouteHost m_xHost;
    FakePeer* m_pxLocal = nullptr;
    FakePeer* m_pxServer = nullptr;
    // Declared last and therefore destroyed first, while the net and the host it works with still
    // exist.
    std::unique_ptr<CClientConMgr> m_pxMgr;
};

TEST_F(MsgRouterTest, ChannelsWithoutAReceiverAndUnknownCommandsAreUnhandled)
{
    struct Case
    {
        const char* m_pkTag;
        uint16_t m_iCommand;
        bool m_bHandled;
    };
    // These messages carry no payload. Three of them count as handled although nothing visible
    // follows, and the others must each leave a log line. The checks behind the loop make sure
    // that none of them resets a level, reaches the game handler or raises an event.
    const Case kaxCases[] = {
        {"LSetting", 4, true},  {"LLaunch", 4, false},  {"SFOW", 2, false},     {"SSeqEd", 1, true},
        {"SFrstCmd", 0, false}, {"SGObjCmd", 3, false}, {"SIObjCmd", 1, false}, {"SSound", 0, false},
        {"SAtmo", 0, false},    {"SUnTT", 5, true},     {"SRegions", 4, false}, {"SGameCmX", 5, false},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(std::string(krCase.m_pkTag) + " " + std::to_string(krCase.m_iCommand));
        // Cleared for each case, so a line from an earlier one cannot satisfy the check.
        m_xLog.Clear();
        Deliver(krCase.m_pkTag, krCase.m_iCommand);
        const std::string sWhat = std::string(krCase.m_pkTag) + " " + std::to_string(krCase.m_iCommand);
        EXPECT_EQ(Unhandled(sWhat), !krCase.m_bHandled);
    }
    EXPECT_EQ(m_xHost.m_xMode.m_iLevelResets, 0);
    EXPECT_TRUE(m_xHost.m_viGameCmds.empty());
    EXPECT_TRUE(m_xHost.m_xModeEvents.m_vsEvents.empty());
}

TEST_F(MsgRouterTest, AtmosphereSetsReachTheModesManager)
{
    CEvtPointer xLoad;
    // Command 1 carries the name of the atmosphere file. Its arrival in the mode's own sound
    // manager shows that the router asks the mode for it and keeps no manager itself.
    ASSERT_TRUE(ZEM::BuildSAtmo1(xLoad, YStr("Demo.txt")));
    DeliverMsg(xLoad);
    EXPECT_FALSE(Unhandled("SAtmo 1"));
    EXPECT_EQ(std::string(m_xHost.m_xMode.GetAtmoSoundMgr().GetAtmoName().c_str()), "Demo.txt");
}

TEST_F(MsgRouterTest, GameCommandsReachTheHandlerOnlyOnTheirExactTag)
{
    Deliver("SGameCmd", 5);
    // Equal in seven bytes, different in the eighth.
    Deliver("SGameCm", 5);
    // Just one number arrived, so the shorter tag did not pass for the full one. Tags are compared
    // over all eight bytes, and the other message is logged as unhandled.
    EXPECT_EQ(m_xHost.m_viGameCmds, std::vector<int32_t>{5});
    EXPECT_EQ(m_xLog.Count("Unhandled MSG"), 1);
}

TEST_F(MsgRouterTest, AMessageTheModeTakesNeverReachesTheTable)
{
    m_xHost.m_xMode.m_bTakesAll = true;
    // Each of these would leave a different trace if it got past the mode: the first a game
    // command, the second a log line, the third a new sender.
    Deliver("SGameCmd", 5);
    Deliver("SFOW", 2);
    Deliver("SUnTT", 0);
    EXPECT_TRUE(m_xHost.m_viGameCmds.empty());
    EXPECT_EQ(m_xHost.m_iSenders, 0);
    EXPECT_FALSE(m_xLog.Has("Unhandled MSG"));
}

TEST_F(MsgRouterTest, WithoutAModeEveryMessageIsUnhandled)
{
    m_xHost.m_bHasMode = false;
    Deliver("SGameCmd", 5);
    // With a mode present this command counts as handled, as the table test shows. Without one the
    // router turns it away before looking at the tag.
    Deliver("LSetting", 4);
    EXPECT_TRUE(m_xHost.m_viGameCmds.empty());
    EXPECT_TRUE(Unhandled("SGameCmd 5"));
    EXPECT_TRUE(Unhandled("LSetting 4"));
}

TEST_F(MsgRouterTest, LaunchOpensTheServerLinkAndTellsTheModeOnlyWhenItOpened)
{
    CEvtPointer xMsg;
    // Nobody listens at this address, so opening the link fails. The message still counts as
    // handled, but the mode keeps its level information and hears nothing.
    ASSERT_TRUE(ZEM::BuildLLaunch1(xMsg, YStr("127.0.0.1:4999")));
    DeliverMsg(xMsg);
    EXPECT_FALSE(m_xLog.Has("Unhandled MSG"));
    EXPECT_EQ(m_xHost.m_xMode.m_iLevelResets, 0);
    EXPECT_TRUE(m_xHost.m_xModeEvents.m_vsEvents.empty());

    // Now there is a listener. The link opens, the level information is reset once, the mode gets
    // the event, and the manager takes over the new address.
    m_xNet.Listen("127.0.0.1:5000");
    ASSERT_TRUE(ZEM::BuildLLaunch1(xMsg, YStr("127.0.0.1:5000")));
    DeliverMsg(xMsg);
    EXPECT_EQ(m_xHost.m_xMode.m_iLevelResets, 1);
    EXPECT_EQ(m_xHost.m_xModeEvents.m_vsEvents, std::vector<std::string>{"proxy"});
    EXPECT_EQ(std::string(m_pxMgr->GetServerAddress().c_str()), "127.0.0.1:5000");

    Deliver("LLaunch", 2);
    // Command 2 reports that no server was found. It marks the connection as failed through the
    // host and raises the matching event.
    EXPECT_TRUE(m_pxMgr->IsConnectFailure());
    EXPECT_EQ(m_xHost.m_xModeEvents.m_vsEvents.back(), "notfound");
}

TEST_F(MsgRouterTest, DataServerSettingsLandUnmodifiedAndProfilesRaiseTheirEvent)
{
    CPropDB xSent;
    xSent.SetValueS("Game/PlayerName", YStr("Ulf"));
    CEvtPointer xMsg;
    ASSERT_TRUE(ZEM::BuildLSetting3(xMsg, xSent));
    DeliverMsg(xMsg);
    EXPECT_EQ(std::string(m_xHost.m_xSettings.GetValueS("Game/PlayerName", YStr()).c_str()), "Ulf");
    // Storing received values must not make them look like local changes, so the modified flag is
    // cleared after they have been taken over.
    EXPECT_FALSE(m_xHost.m_xSettings.IsModified());

    ZEM::CUserProfileRecord xProfiles;
    xProfiles.m_sCurrent = "Ulf";
    xProfiles.AddProfile(YStr("Ulf"));
    ASSERT_TRUE(ZEM::BuildLSetting5(xMsg, xProfiles));
    DeliverMsg(xMsg);
    // The host has no profile list in this test, so the received record is read from the router
    // itself.
    EXPECT_EQ(std::string(m_xHost.m_xRouter.GetUserProfiles().m_sCurrent.c_str()), "Ulf");
    EXPECT_EQ(m_xHost.m_xModeEvents.m_vsEvents, std::vector<std::string>{"profiles"});
    // A damaged profile message raises nothing.
    Deliver("LSetting", 5, {0xFF, 0xFF, 0xFF, 0x7F});
    EXPECT_EQ(m_xHost.m_xModeEvents.m_vsEvents.size(), 1u);
}

// No file is touched: the list only takes the received profiles.
struct RouteProfileFiles : cln::IUserProfileFiles
{
    bool MakeFolder(const YStr&) override { return true; }
    int32_t RemoveFile(const YStr&) override { return kiMissing; }
    // The output array may still hold old names, so an empty folder has to be reported by clearing
    // it.
    void ListFiles(const YStr&, const char*, DynArray<YStr>& po_rasNames) override { po_rasNames.Clear(); }
};

TEST_F(MsgRouterTest, ReceivedProfilesReplaceTheListAndDamagedOnesChangeNothing)
{
    tltest::CTempDir xDir("clnrouteprof");
    // The configuration is based on the temporary directory, which keeps the test away from the
    // user's real settings.
    YConfig xConfig(tltest::TempBaseFolders(xDir.Path()), "Co", "Prod");
    RouteProfileFiles xFiles;
    cln::CUserProfileList xList(xConfig, xFiles, "Local");
    m_xHost.m_pxProfiles = &xList;

    ZEM::CUserProfileRecord xProfiles;
    xProfiles.m_sCurrent = "Vera";
    xProfiles.AddProfile(YStr("Ulf"));
    // Vera is second in the list and the one with a setting. Finding "J" in the current profile
    // shows that it was chosen by name and that its settings came along.
    xProfiles.AddProfile(YStr("Vera")).m_xSettings.SetValueS("Keys/Jump", YStr("J"));
    CEvtPointer xMsg;
    ASSERT_TRUE(ZEM::BuildLSetting5(xMsg, xProfiles));
    DeliverMsg(xMsg);
    ASSERT_EQ(xList.NumEntries(), 2);
    EXPECT_EQ(std::string(xList.GetCurrentProfile()->GetUserName().c_str()), "Vera");
    EXPECT_EQ(std::string(xList.GetCurrentProfile()->GetPropDB().GetValueS("Keys/Jump", YStr()).c_str()), "J");
    EXPECT_EQ(m_xHost.m_xModeEvents.m_vsEvents, std::vector<std::string>{"profiles"});

    // The payload breaks off after five bytes. The two profiles from before stay in place and no
    // second event is raised.
    Deliver("LSetting", 5, {0x02, 0x00, 0x00, 0x00, 'X'});
    EXPECT_EQ(xList.NumEntries(), 2);
    EXPECT_EQ(m_xHost.m_xModeEvents.m_vsEvents.size(), 1u);
    // xList ends with this test body while the host lives until the fixture is gone, so the
    // pointer is taken back here.
    m_xHost.m_pxProfiles = nullptr;
}

TEST_F(MsgRouterTest, TerrainCommandsNeedTheModesTerrainManager)
{
    // The mode has no terrain manager yet. The router writes a debug line and leaves the command
    // unhandled instead of calling through the null pointer.
    Deliver("SScapCmd", 3);
    EXPECT_EQ(m_xHost.m_vsDebug, std::vector<std::string>{"pxScapeMgr=NULL"});
    EXPECT_TRUE(Unhandled("SScapCmd 3"));

    RouteScape xScape;
    m_xHost.m_xMode.m_pxScape = &xScape;
    // The line from the first attempt would otherwise fail the check at the end.
    m_xLog.Clear();
    Deliver("SScapCmd", 3);
    EXPECT_EQ(xScape.m_iCmds, 1);
    EXPECT_FALSE(m_xLog.Has("Unhandled MSG"));
}

TEST_F(MsgRouterTest, ASecondTestCommandSenderReplacesTheFirst)
{
    // Command 8 defines a region, but no sender exists yet and the command does not create one.
    Deliver("SUnTT", 8, {1, 'A', 0});
    EXPECT_EQ(m_xHost.m_xRouter.GetUTCmdSender(), nullptr);
    // Command 0 makes the sender. The region sent next is called "A", the one name RouteUTHost
    // defines.
    Deliver("SUnTT", 0);
    Deliver("SUnTT", 8, {1, 'A', 0});
    ASSERT_NE(m_xHost.m_xRouter.GetUTCmdSender(), nullptr);
    EXPECT_EQ(m_xHost.m_xRouter.GetUTCmdSender()->GetRegions().NumEntries(), 1);
    // The new sender starts empty and takes the following commands.
    Deliver("SUnTT", 0);
    // Two senders were made, and the region of the first is gone: command 0 replaces a sender that
    // exists instead of keeping it.
    EXPECT_EQ(m_xHost.m_iSenders, 2);
    EXPECT_EQ(m_xHost.m_xRouter.GetUTCmdSender()->GetRegions().NumEntries(), 0);
    Deliver("SUnTT", 8, {1, 'A', 0});
    EXPECT_EQ(m_xHost.m_xRouter.GetUTCmdSender()->GetRegions().NumEntries(), 1);
    m_xHost.m_xRouter.DeleteUTCmdSender();
    EXPECT_EQ(m_xHost.m_xRouter.GetUTCmdSender(), nullptr);
}

TEST_F(MsgRouterTest, FogAndRegionPayloadsAreCheckedWhileTheirManagersAreAbsent)
{
    CEvtPointer xMsg;
    // A well-formed size message gets as far as the missing map and logs that. The two-byte one is
    // refused for its payload before the map is looked for, so the line about the map appears
    // once.
    ASSERT_TRUE(ZEM::BuildSFOW1(xMsg, 64, 32));
    DeliverMsg(xMsg);
    Deliver("SFOW", 1, {1, 2});
    EXPECT_TRUE(m_xLog.Has("SFOW 1: payload refused"));
    EXPECT_EQ(m_xLog.Count("no fog-of-war map"), 1);
    Deliver("SRegions", 0);
    Deliver("SRegions", 2, {1, 2, 3});
    EXPECT_TRUE(m_xLog.Has("SRegions 2: payload refused"));
    // A refused payload still counts as handled, because the router knew the command. Unhandled is
    // kept for messages that nothing took.
    EXPECT_FALSE(m_xLog.Has("Unhandled MSG"));
}

// Counts the map's change events.
struct RouteFogSink : CEvtSink
{
    bool OnPush(const CEvtPointer&) override
    {
        ++m_iEvents;
        return true;
    }
    int32_t m_iEvents = 0;
};

TEST_F(MsgRouterTest, FogCommandsFillTheApplicationsMap)
{
    Vesk::CFOWMap xMap;
    RouteFogSink xSink;
    // Subscribed before the first message, so an event raised by the sizing would be counted as
    // well.
    xMap.GetEventSource().Subscribe(&xSink);
    m_xHost.m_pxFog = &xMap;
    CEvtPointer xMsg;
    ASSERT_TRUE(ZEM::BuildSFOW1(xMsg, 8, 2));
    DeliverMsg(xMsg);
    ASSERT_EQ(xMap.GetWidth(), 8);
    // The fade grid has one value per cell: 8 x 2 = 16.
    ASSERT_EQ(xMap.GetFadeGrid().size(), 16u);

    // The game server's map: cells 4-7 of row 1 in sight and explored.
    Vesk::CFOWMap xServer;
    ASSERT_TRUE(xServer.Init(8, 2));
    // A cell takes two bits, so four cells share a byte and cells 4-7 are the second byte of a
    // row. Adding the stride moves to row 1, and 0xFF sets both bits of the four cells.
    xServer.GetLayer(0)->Data()[xServer.GetStride() + 1] = 0xFF;
    Vesk::CFOWUpdate* pxUpdate = xServer.CreateUpdate();
    // The right and bottom edges are exclusive: 4 to 8 covers cells 4-7, and 1 to 2 covers row 1
    // alone.
    pxUpdate->Rects().AddRect(4, 1, 8, 2);
    ASSERT_TRUE(ZEM::BuildSFOW0(xMsg, *pxUpdate));
    pxUpdate->Release();
    DeliverMsg(xMsg);
    // Compares the whole layer, so the cells outside the rectangle must have stayed zero too.
    EXPECT_EQ(xMap.GetLayer(0)->Data(), xServer.GetLayer(0)->Data());
    // One event for both messages together.
    EXPECT_EQ(xSink.m_iEvents, 1);

    // A rectangle past the grid changes nothing.
    const Bytes viBefore = xMap.GetLayer(0)->Data();
    // As little-endian numbers the rectangle runs from (0, 0) to (9, 1), one cell past the width
    // of 8. The three bytes behind it are just what nine cells of two bits need, so the message is
    // refused for its position and not for its length.
    Deliver("SFOW", 0, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF});
    EXPECT_TRUE(m_xLog.Has("SFOW 0: payload refused"));
    EXPECT_EQ(xMap.GetLayer(0)->Data(), viBefore);
    EXPECT_EQ(xSink.m_iEvents, 1);
    EXPECT_FALSE(m_xLog.Has("Unhandled MSG"));
    // xSink is declared after xMap and is destroyed before it, so the map must let go of it first.
    xMap.GetEventSource().Unsubscribe(&xSink);
}

// Sends each of the three messages shortened to every length from 2 up to one byte less than the
// whole, and then at full length with a single byte set to 0xFF. The messages must be taken
// without a crash, a level reset or an unhandled line.
TEST_F(MsgRouterTest, LaunchAndSettingPayloadsCutOrDamagedAtEveryByteChangeNothing)
{
    CPropDB xSent;
    xSent.SetValueS("Game/PlayerName", YStr("Ulf"));
    ZEM::CUserProfileRecord xProfiles;
    xProfiles.m_sCurrent = "Ulf";
    xProfiles.AddProfile(YStr("Ulf"));
    std::vector<CEvtPointer> vxWhole(3);
    ASSERT_TRUE(ZEM::BuildLLaunch1(vxWhole[0], YStr("127.0.0.1:4999")));
    ASSERT_TRUE(ZEM::BuildLSetting3(vxWhole[1], xSent));
    ASSERT_TRUE(ZEM::BuildLSetting5(vxWhole[2], xProfiles));
    // The intact settings go first. The store then holds a known name that a badly read message
    // could overwrite.
    DeliverMsg(vxWhole[1]);
    for (const CEvtPointer& krWhole : vxWhole) {
        const CEvtClass xTag = krWhole->GetClass();
        const uint32_t iPayload = krWhole->GetPayloadSize();
        const Bytes viBytes(krWhole->GetPayload(), krWhole->GetPayload() + iPayload);
        // Starts at 2 so that the first two payload bytes are kept, as in the loop over damaged
        // bytes. The full length is left out because that message is valid.
        for (uint32_t iCut = 2; iCut < iPayload; ++iCut) {
            DeliverMsg(CEvtPointer(AllocMessageData(xTag, viBytes.data(), iCut, 0)));
        }
        // Cut settings never replace what is stored.
        EXPECT_STREQ(m_xHost.m_xSettings.GetValueS("Game/PlayerName", YStr("none")).c_str(), "Ulf");
        for (uint32_t iByte = 2; iByte < iPayload; ++iByte) {
            // A fresh copy for each round, so one byte at a time is wrong.
            Bytes viDamaged = viBytes;
            viDamaged[iByte] = 0xFF;
            DeliverMsg(CEvtPointer(AllocMessageData(xTag, viDamaged.data(), iPayload, 0)));
        }
    }
    // No cut or altered launch message may open a link: nobody listens at the address it is made
    // from, and a reset would mean that one had opened.
    EXPECT_EQ(m_xHost.m_xMode.m_iLevelResets, 0);
    EXPECT_FALSE(m_xLog.Has("Unhandled MSG"));
    EXPECT_FALSE(m_xHost.m_xSettings.IsModified());
}

}  // namespace
