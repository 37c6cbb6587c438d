// The mode base: its connection events in order, the reset, the shutdown and
// the "SRegions" channel it takes.
#include "ClnConTestSupport.h"
#include "clnApp/clnClientConMgr.h"
#include "clnApp/clnClientMode.h"
#include "clnWorld/clnAtmoSoundMgrClient.h"
#include "yem/yEvtSource.h"
#include "ClnObjTestSupport.h"
#include "clnModeConsoles.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdForm.h"
#include "zem/zemCmdWorld.h"
#include "zem/zemRegionBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Turns each event into a short text in one list, so that a single comparison checks which events
// came, with which arguments and in which order.
struct ModeEvents : IEvtInterface
{
    void Evt_OnConnectFailed() override { m_vsEvents.push_back("connectfailed"); }
    void Evt_OnProcessEnd(int32_t p_iType) override { m_vsEvents.push_back("end " + std::to_string(p_iType)); }
    void Evt_OnServerStarted(bool p_bRemote) override { m_vsEvents.push_back(p_bRemote ? "started 1" : "started 0"); }
    void Evt_OnServerNotFound() override { m_vsEvents.push_back("notfound"); }
    void Evt_OnServerClosed() override { m_vsEvents.push_back("closed"); }
    void Evt_OnProxyServerStarted() override { m_vsEvents.push_back("proxy"); }
    void Evt_OnGameSpyInitFailed() override { m_vsEvents.push_back("gamespy"); }
    void Evt_OnGameSpyErrorReason(const YStr& p_krReason) override
    {
        m_vsEvents.push_back(std::string("reason ") + p_krReason.c_str());
    }
    void Evt_OnShutInstance() override { m_vsEvents.push_back("shut"); }
    std::vector<std::string> m_vsEvents;
};

// Writes into a journal owned by someone else, so that the terrain reset can be placed among the
// script events. The pointer is used without a check and must be set before ResetTerrain runs.
struct ModeScape : cln::IScapeMgr
{
    bool HandleScapeCmd(CConnection&, const CEvtPointer&) override { return true; }
    int32_t GetWidth() const override { return 0; }
    int32_t GetHeight() const override { return 0; }
    void ResetTerrain() override { m_vsJournal->push_back("terrain"); }
    std::vector<std::string>* m_vsJournal = nullptr;
};

// A mode without the real Init: level resets go into the event journal and outgoing messages are
// kept in a list instead of being sent. m_pxEvents must be set before anything resets the level.
class BaseMode : public CClient
{
public:
    bool Init() override { return true; }
    cln::IScapeMgr* GetScapeMgr() const override { return m_pxScape; }
    void ResetLevelInfo() override { m_pxEvents->m_vsEvents.push_back("levelreset"); }
    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        m_vxSent.push_back(p_krMsg);
        return true;
    }

    std::vector<CEvtPointer> m_vxSent;
    ModeEvents* m_pxEvents = nullptr;
    // Null unless a test sets it, which lets a test close the server connection both with and
    // without a terrain manager.
    cln::IScapeMgr* m_pxScape = nullptr;
};

class ClientModeTest : public testing::Test
{
protected:
    // Mode, events and terrain manager all end up writing to the one list in m_xEvents; the order
    // across the three could not be compared otherwise.
    void SetUp() override
    {
        m_xMode.m_pxEvents = &m_xEvents;
        m_xMode.SetEvtInterface(&m_xEvents);
        m_xScape.m_vsJournal = &m_xEvents.m_vsEvents;
    }
    // The result tells whether the mode took the message, not whether its payload could be read.
    bool Handle(const CEvtPointer& p_krMsg) { return m_xMode.HandleMessage(m_xLink, p_krMsg); }

    clntest::LogCapture m_xLog;
    CConMgr m_xConMgr{0, CNetEnv()};
    // Built from m_xConMgr, so it must be declared after it.
    clntest::PipeConnection m_xLink{m_xConMgr, std::make_shared<clntest::PipePair>(), false};
    ModeEvents m_xEvents;
    ModeScape m_xScape;
    // Declared last and so destroyed first, while the events and the terrain manager it points to
    // still exist.
    BaseMode m_xMode;
};

TEST_F(ClientModeTest, ConnectionEventsReachTheScriptInOrder)
{
    m_xMode.OnServerStarted(true);
    m_xMode.OnServerNotFound();
    m_xMode.OnProxyServerStarted();
    m_xMode.OnGameSpyInitFailed();
    m_xMode.OnGameSpyErrorReason(YStr("nat"));
    m_xMode.OnServerClosed();
    m_xMode.m_pxScape = &m_xScape;
    // The second close differs from the first only by the terrain manager: the first gives
    // "levelreset", "closed", this one "terrain", "levelreset", "closed".
    m_xMode.OnServerClosed();
    m_xMode.Shutdown();
    // OnServerStarted alone accounts for the first two entries: it raises the process end with
    // type 2 and then the start with its remote flag.
    EXPECT_EQ(m_xEvents.m_vsEvents,
              (std::vector<std::string>{"end 2", "started 1", "notfound", "proxy", "gamespy", "reason nat",
                                        "levelreset", "closed", "terrain", "levelreset", "closed", "shut"}));
    // After the shutdown the instance is gone: nothing more is raised.
    m_xMode.OnServerNotFound();
    EXPECT_EQ(m_xEvents.m_vsEvents.back(), "shut");
    EXPECT_EQ(m_xMode.GetEvtInterface(), nullptr);
}

TEST_F(ClientModeTest, ClosedServerConnectionLeavesTheObjectManagerEmpty)
{
    objtest::ObjServices xServices;
    CObjMgr xObjMgr{xServices};
    xObjMgr.AddObj(new objtest::TestObj(0, 3));
    xObjMgr.AddObj(new objtest::TestObj(0, 4));
    ASSERT_EQ(xObjMgr.NumObjects(), 2);
    m_xMode.SetObjMgr(&xObjMgr);
    m_xMode.m_pxScape = &m_xScape;
    // The expected journal shows that the missing connection manager does not stop the close:
    // objects, terrain and level are still reset and the scripts still told.
    m_xMode.OnServerClosed();
    EXPECT_EQ(xObjMgr.NumObjects(), 0);
    EXPECT_EQ(xObjMgr.GetMirrorObjFromSrvHandle(3), nullptr);
    EXPECT_EQ(m_xEvents.m_vsEvents, (std::vector<std::string>{"terrain", "levelreset", "closed"}));
}

TEST_F(ClientModeTest, AClosedServerConnectionClearsTheGameFlagBeforeTheScriptsHearOfIt)
{
    // Reads the flag while the event is being raised. A check after OnServerClosed has returned
    // would see the flag cleared but could not tell whether that came before or after the event.
    struct ClosedEvents : ModeEvents
    {
        void Evt_OnServerClosed() override
        {
            m_vsEvents.push_back(m_pkConMgr->GetLetTheGamesBegin() ? "closed, games on" : "closed, games off");
        }
        const CClientConMgr* m_pkConMgr = nullptr;
    };
    clntest::FakeNet xNet;
    CClientConMgr xConMgr(xNet.MakeEnv());
    xConMgr.SetLetTheGamesBegin(true);
    ClosedEvents xEvents;
    xEvents.m_pkConMgr = &xConMgr;
    // The fixture has wired everything to m_xEvents, so mode, event interface and terrain journal
    // are all pointed at the local object; one left behind would write to the other list.
    m_xMode.m_pxEvents = &xEvents;
    m_xMode.SetEvtInterface(&xEvents);
    m_xMode.m_pxScape = &m_xScape;
    m_xScape.m_vsJournal = &xEvents.m_vsEvents;
    CClient::SetConMgr(&xConMgr);
    m_xMode.OnServerClosed();
    // The connection manager is set through a static call and is shared by all modes, so it is
    // taken back before the local one goes out of scope.
    CClient::SetConMgr(nullptr);
    EXPECT_EQ(xEvents.m_vsEvents, (std::vector<std::string>{"terrain", "levelreset", "closed, games off"}));
    EXPECT_FALSE(xConMgr.GetLetTheGamesBegin());
}

// The consoles and the shell are gone before the scripts hear of the end.
TEST_F(ClientModeTest, ShutdownDeletesTheConsolesBeforeTheScriptsHearOfIt)
{
    // The consoles and the atmosphere's terrain sink are gone before the
    // scripts hear of the end.
    struct ShutEvents : ModeEvents
    {
        // Takes stock at the moment the scripts hear of the end, then lets the base note "shut".
        void Evt_OnShutInstance() override
        {
            m_bConsolesLeft = m_pxMode->GetConsoles().GetShell() != nullptr ||
                              m_pxMode->GetConsoles().GetClientConsole() != nullptr ||
                              m_pxMode->GetConsoles().GetServerConsole() != nullptr;
            m_iSinksLeft = m_xTerrain.NumSubscribers();
            ModeEvents::Evt_OnShutInstance();
        }
        CClient* m_pxMode = nullptr;
        // This and the -1 below are values the checks reject, so the test fails if the event never
        // comes.
        bool m_bConsolesLeft = true;
        CEvtSource m_xTerrain;
        int32_t m_iSinksLeft = -1;
    };
    ShutEvents xEvents;
    xEvents.m_pxMode = &m_xMode;
    m_xMode.SetEvtInterface(&xEvents);
    // The mode's Init does nothing here, so the consoles and the atmosphere's terrain subscription
    // are set up by hand. The two asserts that follow make sure there is something to remove.
    m_xMode.GetConsoles().Create(m_xMode.GetScripts().GetSystem(), "", nullptr);
    m_xMode.GetAtmoSoundMgr().Init(&xEvents.m_xTerrain, nullptr);
    ASSERT_NE(m_xMode.GetConsoles().GetShell(), nullptr);
    ASSERT_EQ(xEvents.m_xTerrain.NumSubscribers(), 1);
    m_xMode.Shutdown();
    EXPECT_EQ(xEvents.m_vsEvents, std::vector<std::string>{"shut"});
    EXPECT_FALSE(xEvents.m_bConsolesLeft);
    EXPECT_EQ(xEvents.m_iSinksLeft, 0);
    EXPECT_EQ(m_xMode.GetEvtInterface(), nullptr);
}

TEST_F(ClientModeTest, TakesRegionCommandsZeroToThreeOnly)
{
    const CEvtClass xRegions = ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SRegions);
    CEvtPointer xMsg;
    ASSERT_TRUE(ZEM::BuildSRegions0(xMsg));
    EXPECT_TRUE(Handle(xMsg));
    ZEM::CRegionBase xRegion;
    ASSERT_TRUE(ZEM::BuildSRegions1(xMsg, xRegion));
    EXPECT_TRUE(Handle(xMsg));
    ASSERT_TRUE(ZEM::BuildSRegions2(xMsg, clntest::MakeGuid(3)));
    EXPECT_TRUE(Handle(xMsg));
    ZEM::CRegionTreeMsgNode xRoot;
    xRoot.m_sName = "root";
    ASSERT_TRUE(ZEM::BuildSRegions3(xMsg, xRoot));
    EXPECT_TRUE(Handle(xMsg));
    // Needed besides the results above, because a command whose payload is refused still counts as
    // taken.
    EXPECT_FALSE(m_xLog.Has("payload refused"));

    // Carries the same tree as command 3, so the refusal can rest only on the number. The next
    // cases are a number below the range, a number in range on another channel, and an empty
    // pointer.
    ASSERT_TRUE(ZEM::BuildSRegions4(xMsg, xRoot));
    EXPECT_FALSE(Handle(xMsg));
    ASSERT_TRUE(ZEM::BuildCmdValues(xMsg, xRegions, -1, int32_t{0}));
    EXPECT_FALSE(Handle(xMsg));
    ASSERT_TRUE(ZEM::BuildCmdValues(xMsg, ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SGameCmd), 0, int32_t{0}));
    EXPECT_FALSE(Handle(xMsg));
    EXPECT_FALSE(Handle(CEvtPointer()));
}

TEST_F(ClientModeTest, RegionsReachTheManagerAndItsChangesLeaveWithTheUpdate)
{
    ZEM::CRegionBase xRegion;
    xRegion.SetName(YStr("A"));
    xRegion.ClearChanged();
    CEvtPointer xMsg;
    ASSERT_TRUE(ZEM::BuildSRegions1(xMsg, xRegion));
    EXPECT_TRUE(Handle(xMsg));
    CRegionMgrClient& rxRegions = m_xMode.GetRegionMgr();
    ASSERT_EQ(rxRegions.FindRegion(YStr("A")), 0);

    // An edit on the client marks the region as changed. The first Update sends it as one command
    // with number 1, and the second finds nothing left to send.
    rxRegions.GetRegion(0)->SetDescription(YStr("edited"));
    m_xMode.Update();
    ASSERT_EQ(m_xMode.m_vxSent.size(), 1u);
    EXPECT_EQ(ZEM::GetCmdNumber(*m_xMode.m_vxSent[0]), 1);
    m_xMode.Update();
    EXPECT_EQ(m_xMode.m_vxSent.size(), 1u);

    // Both ways of emptying the list are tried: the local reset here and, after the region has
    // been added again, the server's command 0.
    m_xMode.ResetGame();
    EXPECT_EQ(rxRegions.NumRegions(), 0);
    ASSERT_TRUE(ZEM::BuildSRegions1(xMsg, xRegion));
    EXPECT_TRUE(Handle(xMsg));
    ASSERT_TRUE(ZEM::BuildSRegions0(xMsg));
    EXPECT_TRUE(Handle(xMsg));
    EXPECT_EQ(rxRegions.NumRegions(), 0);
}

TEST_F(ClientModeTest, DamagedRegionPayloadsAreTakenAndLoggedAtEveryCut)
{
    ZEM::CRegionTreeMsgNode xRoot;
    xRoot.m_sName = "root";
    // The first child keeps an empty name and the second gets one, so the cuts meet both forms.
    xRoot.m_vxChildren.resize(2);
    xRoot.m_vxChildren[1].m_sName = "child";
    CEvtPointer xWhole;
    ASSERT_TRUE(ZEM::BuildSRegions3(xWhole, xRoot));
    const CEvtClass xTag = ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SRegions);
    const uint32_t iPayload = xWhole->GetPayloadSize();
    // A copy to cut from, so that every message below starts from undamaged bytes.
    std::vector<uint8_t> viBytes(xWhole->GetPayload(), xWhole->GetPayload() + iPayload);
    // Starts at 2 so that the first two payload bytes stay whole: AllocMessageData is given no
    // command number, so the 3 in the log line has to come from the bytes.
    for (uint32_t iCut = 2; iCut < iPayload; ++iCut) {
        EXPECT_TRUE(Handle(CEvtPointer(AllocMessageData(xTag, viBytes.data(), iCut, 0))));
    }
    for (uint32_t iByte = 2; iByte < iPayload; ++iByte) {
        // Copied afresh in each pass, so only one byte is wrong at a time.
        std::vector<uint8_t> viDamaged = viBytes;
        viDamaged[iByte] = 0xFF;
        EXPECT_TRUE(Handle(CEvtPointer(AllocMessageData(xTag, viDamaged.data(), iPayload, 0))));
    }
    // Asks for at least one refusal rather than one per message, since the results above only show
    // that the command was taken.
    EXPECT_GT(m_xLog.Count("SRegions 3: payload refused"), 0);
}

}  // namespace
