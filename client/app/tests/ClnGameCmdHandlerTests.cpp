// The game command handler: its rows, the state it keeps, the events it
// raises and what it does with hostile payloads.
#include "ClnToolkitRig.h"
#include "clnApp/clnGameCmdHandler.h"
#include "clnApp/clnSeqBlockingWindow.h"
#include "clnApp/clnLevelInfoClient.h"
#include "clnWorld/clnMiniMap.h"
#include "clnWorld/clnDiplomacyClnMgr.h"
#include "clnApp/clnGameRequests.h"
#include "clnApp/clnStatisticMgr.h"
#include "clnModeConsoles.h"
#include "clnObjects/clnSpiritMgrClient.h"
#include "clnSeq/clnAutoSeqPlayer.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSeqScreenFilters.h"
#include "clnSeq/clnSequence.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "yem/yArc.h"
#include "veskCore/veskClock.h"
#include "veskLogic/veskGameClock.h"
#include "veskLogic/veskGameTimeSync.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdForm.h"
#include "zem/zemCmdGame.h"
#include "zem/zemLevelInfo.h"
#include "zem/zemMsgKindStats.h"
#include "zemCmdGameRecords.h"
#include "zem/zemTimeMgrBase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

CEvtClass GameCmdTag()
{
    return ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SGameCmd);
}

// Holds two separate level infos, so a test can tell whether a command wrote to the mode's own or
// to the game's. A level data path that was not set reads as an empty text, which is how a level
// without camera entries is played.
class CGameCmdTestMode : public CClient
{
public:
    bool Init() override { return true; }
    void Shutdown() override {}
    int32_t GetModeKind() const override { return m_iKind; }
    int32_t GetLocalPlayerID() const override { return m_iPlayerID; }
    void NotifyChatMsg(const YStr& p_krText) override { m_vsChat.push_back(p_krText.c_str()); }
    YStr GetLevelDataText(const char* p_pkPath) const override
    {
        const auto it = m_xLevelData.find(p_pkPath);
        return it != m_xLevelData.end() ? YStr(it->second.c_str()) : YStr();
    }

    ZEM::CLevelInfo* FindLevelInfo() override { return &m_xLevelInfo; }
    ZEM::CLevelInfo* FindGameLevelInfo() override { return &m_xGameLevelInfo; }

    int32_t m_iKind = CClient::kiKindGame;
    int32_t m_iPlayerID = -1;
    ZEM::CLevelInfo m_xLevelInfo;
    ZEM::CLevelInfo m_xGameLevelInfo;
    std::vector<std::string> m_vsChat;
    std::map<std::string, std::string> m_xLevelData;
};

// Turns each event into a short text in one list, so a single comparison checks which events came,
// with which values and in which order.
class CGameCmdTestEvents : public IEvtInterface
{
public:
    void Evt_OnConnectFailed() override { m_vsEvents.push_back("connectfailed"); }
    void Evt_OnProcessBegin(int32_t p_iType) override { m_vsEvents.push_back("begin " + std::to_string(p_iType)); }
    void Evt_OnProcessEnd(int32_t p_iType) override { m_vsEvents.push_back("end " + std::to_string(p_iType)); }
    void Evt_OnGenericServerEvent(const YStr& p_krText) override
    {
        m_vsEvents.push_back(std::string("server ") + p_krText.c_str());
    }
    void Evt_OnPause(int32_t p_iValue) override { m_vsEvents.push_back("pause " + std::to_string(p_iValue)); }
    void Evt_OnGameSpeedSet(int32_t p_iPlayer, float p_fSpeed) override
    {
        m_vsEvents.push_back("speed " + std::to_string(p_iPlayer) + " " + std::to_string(p_fSpeed));
    }

    std::vector<std::string> m_vsEvents;
};

class CGameCmdDiploHost : public cln::IDiplomacyHost
{
public:
    int32_t GetLocalPlayer() override { return 0; }
    bool SendToServer(const CEvtPointer&) override { return true; }
    void OnDiplomacyUpdated(const CProcRef&) override { ++m_iUpdates; }
    int32_t m_iUpdates = 0;
};

class CGameCmdStatHost : public cln::IStatisticHost
{
public:
    bool SendToServer(const CEvtPointer&) override { return true; }
    bool RunShellCommand(const YStr&) override { return true; }
    uint32_t GetPlayerSlotColor(int32_t) override { return 0; }
};

// Records what the handler asks of its surroundings. Clearing m_bHasMode makes GetMode return
// null, while m_xMode itself stays readable, so a test can check that nothing reached it.
class CGameCmdTestHost : public cln::IGameCmdHost
{
public:
    // The method is const but must hand out a mode that can be changed, hence the cast.
    CClient* GetMode() const override { return m_bHasMode ? const_cast<CGameCmdTestMode*>(&m_xMode) : nullptr; }
    IEvtInterface* GetEvtInterface() override { return &m_xEvents; }
    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        m_vxSent.push_back(p_krMsg);
        return true;
    }
    float GetRenderingSetting(const char* p_pkKey, float p_fDefault) override
    {
        // Only this key has a value of its own. For other keys the caller's default comes back,
        // which makes the handler's defaults visible in m_vfRates.
        return std::string(p_pkKey) == "MaxFrameRate" ? 40.0f : p_fDefault;
    }
    void SetTargetFrameRate(float p_fRate) override { m_vfRates.push_back(p_fRate); }
    void OnGameStarted() override { ++m_iGameStarts; }
    void DeleteAllObjs() override { ++m_iObjClears; }
    void StartDemoLog() override { ++m_iDemoStarts; }
    void SetLevelCamera(const Vec3& p_krvEye, const Vec3& p_krvLookAt) override
    {
        m_vsCameras.push_back(std::string(p_krvEye.ToYStr().c_str()) + " " + p_krvLookAt.ToYStr().c_str());
    }
    // Goes into the same list as the cameras, so that the order of camera and materials can be
    // checked.
    void TouchAllMaterials() override { m_vsCameras.push_back("materials"); }
    void SetServerTable(std::vector<YStr> p_vsTable) override
    {
        m_vsServerTable = std::move(p_vsTable);
        // Counts accepted tables. A refused one leaves both the count and the contents as they
        // were.
        ++m_iServerTables;
    }
    ZEM::CTimeMgrBase* GetTimeMgr() override { return m_pxTime; }
    CSpiritMgrClient* GetSpiritMgr() override { return &m_xSpirits; }
    cln::CDiplomacyClnMgr* GetDiplomacyMgr() override { return &m_xDiplomacy; }
    CStatisticMgrClient* GetStatisticMgr() override { return &m_xStatistics; }
    cln::CMiniMap* GetMiniMap() override { return m_pxMiniMap; }

    bool m_bHasMode = true;
    cln::CMiniMap* m_pxMiniMap = nullptr;
    // The small hosts must stay declared before the managers that take them by reference, since
    // members are constructed in this order and destroyed in reverse.
    CGameCmdStatHost m_xStatHost;
    CStatisticMgrClient m_xStatistics{m_xStatHost};
    CGameCmdDiploHost m_xDiploHost;
    cln::CDiplomacyClnMgr m_xDiplomacy{m_xDiploHost};
    CSpiritMgrClient m_xSpirits;
    CGameCmdTestMode m_xMode;
    CGameCmdTestEvents m_xEvents;
    std::vector<CEvtPointer> m_vxSent;
    std::vector<float> m_vfRates;
    int32_t m_iGameStarts = 0;
    int32_t m_iObjClears = 0;
    int32_t m_iDemoStarts = 0;
    std::vector<std::string> m_vsCameras;
    std::vector<YStr> m_vsServerTable;
    int32_t m_iServerTables = 0;
    ZEM::CTimeMgrBase* m_pxTime = nullptr;
};

// A multimedia timer that stands still: only the server's state moves the
// game clock.
class CGameCmdTestClockSource : public Vesk::IClockSource
{
public:
    int64_t ReadTimestampUs() override { return 1; }
    uint32_t ReadTimeMs() override { return 100000; }
    uint64_t ReadCycles() override { return 0; }
    void SleepMs(uint32_t) override {}
    void Print(const char*) override {}
};

// A time manager over a game clock of its own, at game time 0.
struct CGameCmdTestTime
{
    // Setting the clock alone is not enough: the time manager is reached through the
    // synchronisation object, which takes the new time over in Update. Tests that move the clock
    // by hand repeat this pair.
    CGameCmdTestTime()
    {
        m_xGameClock.SetTime(0.0);
        m_xSync.Update();
    }

    // Each member takes the ones above it by reference or pointer, so the order of declaration is
    // also the order they need for construction and destruction.
    CGameCmdTestClockSource m_xSource;
    Vesk::CClock m_xClock{m_xSource, Vesk::CClockSettings()};
    Vesk::CScaledClock m_xEngineClock;
    Vesk::CGameClock m_xGameClock{m_xClock, m_xEngineClock};
    Vesk::CGameTimeSync m_xSync{&m_xGameClock};
    ZEM::CTimeMgrBase m_xMgr{m_xGameClock, m_xSync};
};

// The record commands as their bytes: the command number, client id 0, then
// the payload (76: player index byte, 32-bit length, the record).
CEvtPointer RawGameCmd(int16_t p_iCmd, std::vector<uint8_t> p_viPayload)
{
    // The number goes in with its low byte first, followed by two zero bytes for the client id.
    // Command 76 becomes 4C 00 00 00. Nothing checks the payload here, so a test can send records
    // that the regular builders would not make.
    std::vector<uint8_t> viBytes = {static_cast<uint8_t>(p_iCmd & 0xFF), static_cast<uint8_t>(p_iCmd >> 8), 0, 0};
    viBytes.insert(viBytes.end(), p_viPayload.begin(), p_viPayload.end());
    return CEvtPointer(AllocMessageData(GameCmdTag(), viBytes.data(), static_cast<uint32_t>(viBytes.size()), 0));
}

class GameCmdHandlerTest : public ::testing::Test
{
protected:
    bool Handle(const CEvtPointer& p_krMsg) { return m_xHandler.HandleGameCmd(p_krMsg); }
    const std::vector<std::string>& Events() const { return m_xHost.m_xEvents.m_vsEvents; }

    // The builders report failure with EXPECT because gtest's ASSERT macros only compile in
    // functions that return void. After a failed build the test goes on with whatever message it
    // got.
    static CEvtPointer Cmd5(int32_t p_iType)
    {
        CEvtPointer xMsg;
        EXPECT_TRUE(ZEM::BuildSGameCmd5(xMsg, p_iType));
        return xMsg;
    }
    static CEvtPointer Cmd6(int32_t p_iType)
    {
        CEvtPointer xMsg;
        EXPECT_TRUE(ZEM::BuildSGameCmd6(xMsg, p_iType));
        return xMsg;
    }
    static CEvtPointer NoArgs(int16_t p_iCmd)
    {
        CEvtPointer xMsg;
        EXPECT_TRUE(ZEM::BuildCmdNoArgs(xMsg, GameCmdTag(), p_iCmd));
        return xMsg;
    }
    static CEvtPointer Chat(int32_t p_iMask, const char* p_pkText)
    {
        CEvtPointer xMsg;
        EXPECT_TRUE(ZEM::BuildSGameCmd20(xMsg, p_iMask, p_pkText));
        return xMsg;
    }

    static CEvtPointer ServerText(int16_t p_iCmd, const char* p_pkText)
    {
        CEvtPointer xMsg;
        EXPECT_TRUE(ZEM::BuildCmdShortText(xMsg, GameCmdTag(), p_iCmd, p_pkText));
        return xMsg;
    }

    // The host comes first because the handler is constructed with a reference to it. Each test
    // gets a fresh pair, so no state passes from one test to the next.
    CGameCmdTestHost m_xHost;
    cln::CGameCmdHandler m_xHandler{m_xHost};
};

TEST_F(GameCmdHandlerTest, GameEndEmptiesTheObjectTable)
{
    EXPECT_TRUE(Handle(NoArgs(18)));
    EXPECT_EQ(m_xHost.m_iObjClears, 1);
}

TEST_F(GameCmdHandlerTest, StatisticsBeginningEmptyTheStatisticsOnlyWithAMode)
{
    tltest::CLogCapture xLog;
    // There must be something to lose, or the checks for emptied statistics would pass without the
    // command doing anything.
    m_xHost.m_xStatistics.AddSample({0, 1, 5, 100});
    m_xHost.m_bHasMode = false;
    // The command is taken, as the true result says, yet without a mode the sample stays.
    EXPECT_TRUE(Handle(NoArgs(57)));
    EXPECT_TRUE(m_xHost.m_xStatistics.HasData());

    m_xHost.m_bHasMode = true;
    // Number 57 in two bytes, client id 0 in two more, then four payload bytes. The handler
    // empties the statistics and only reports the payload's size in the log.
    const uint8_t aiPayload[] = {57, 0, 0, 0, 1, 2, 3, 4};
    EXPECT_TRUE(Handle(CEvtPointer(AllocMessageData(GameCmdTag(), aiPayload, sizeof(aiPayload), 0))));
    EXPECT_FALSE(m_xHost.m_xStatistics.HasData());
    // A first time stamp of -1 means that there are no samples.
    EXPECT_EQ(m_xHost.m_xStatistics.GetFirstTimeStamp(), -1);
    EXPECT_TRUE(tltest::CLogCapture::Has("statistics emptied; absent: the reader of their 4 payload bytes"));
}

TEST_F(GameCmdHandlerTest, DiplomacyUpdatesReachTheDiplomacyManager)
{
    CEvtPointer xMsg;
    // One message carries both directions, what player 2 thinks of the local player 0 and what
    // player 0 thinks of player 2, and leads to a single update notice.
    ASSERT_TRUE(ZEM::BuildSGameCmd30(xMsg, 2, 0, 0x04, 0x01));
    EXPECT_TRUE(Handle(xMsg));
    EXPECT_EQ(m_xHost.m_xDiplomacy.GetTheirOpinion(2), 2);
    EXPECT_EQ(m_xHost.m_xDiplomacy.GetTheirOpinion(0), 0);
    EXPECT_EQ(m_xHost.m_xDiplomacy.GetMyOpinion(2), 1);
    EXPECT_EQ(m_xHost.m_xDiploHost.m_iUpdates, 1);
}

TEST_F(GameCmdHandlerTest, SpiritsArriveByFiftyNineLeaveBySixtyAndAllGoAtTheGameEnd)
{
    ZEM::CSpiritBase xRecord;
    xRecord.m_sDescription = "shrine";
    xRecord.m_vPos = Vec3(1.0f, 2.0f, 3.0f);
    xRecord.m_iOwner = 4;
    const double kfTime = 12.5;
    // The record's stamp field carries the bits of a double, so the value is copied byte for byte
    // and not converted. It arrives as 12.5 in the spirit's m_fTime.
    std::memcpy(&xRecord.m_iStamp, &kfTime, sizeof(kfTime));
    for (int32_t iId : {7, 8}) {
        xRecord.m_iHandle = iId;
        CEvtPointer xMsg;
        ASSERT_TRUE(ZEM::BuildSGameCmd59(xMsg, xRecord));
        EXPECT_TRUE(Handle(xMsg));
    }
    const CSpiritMgrClient& krSpirits = m_xHost.m_xSpirits;
    ASSERT_EQ(krSpirits.NumSpirits(), 2);
    EXPECT_EQ(krSpirits.GetSpirit(0).m_iId, 7);
    EXPECT_EQ(krSpirits.GetSpirit(0).m_sDescription, "shrine");
    EXPECT_EQ(krSpirits.GetSpirit(0).m_iOwner, 4);
    EXPECT_FLOAT_EQ(krSpirits.GetSpirit(0).m_vPos.z, 3.0f);
    EXPECT_EQ(krSpirits.GetSpirit(0).m_fTime, 12.5);
    // No spirit has id 9: the command is taken and removes nothing. Id 7 then goes, and spirit 8
    // moves up to index 0.
    for (int32_t iId : {9, 7}) {
        CEvtPointer xMsg;
        ASSERT_TRUE(ZEM::BuildCmdValues(xMsg, GameCmdTag(), 60, iId));
        EXPECT_TRUE(Handle(xMsg));
    }
    ASSERT_EQ(krSpirits.NumSpirits(), 1);
    EXPECT_EQ(krSpirits.GetSpirit(0).m_iId, 8);
    // Switched on first, so that the game end is seen to reset the display flag as well as the
    // list.
    m_xHost.m_xSpirits.ShowSpirits(true);
    EXPECT_TRUE(Handle(NoArgs(18)));
    EXPECT_EQ(krSpirits.NumSpirits(), 0);
    EXPECT_FALSE(krSpirits.AreSpiritsShown());
}

TEST_F(GameCmdHandlerTest, TimeStateMovesTheGameClockUnlessTheBlackStartRuns)
{
    CGameCmdTestTime xTime;
    ZEM::CTimeStateMsg xState;
    xState.m_bFull = true;
    xState.m_fTime = 500.0;
    xState.m_fVirtualFactor = 2.0;
    CEvtPointer xMsg;
    ASSERT_TRUE(ZEM::BuildSGameCmd9(xMsg, xState));

    // Without a time manager the row is still taken.
    EXPECT_TRUE(Handle(xMsg));
    m_xHost.m_pxTime = &xTime.m_xMgr;
    // The same message is sent again with the flag down, so the flag alone makes the difference
    // between time 0 and time 500.
    m_xHandler.GetState().m_bBlackStartPending = true;
    EXPECT_TRUE(Handle(xMsg));
    EXPECT_DOUBLE_EQ(xTime.m_xMgr.GetTime(), 0.0);

    m_xHandler.GetState().m_bBlackStartPending = false;
    EXPECT_TRUE(Handle(xMsg));
    EXPECT_DOUBLE_EQ(xTime.m_xMgr.GetTime(), 500.0);
    EXPECT_FLOAT_EQ(xTime.m_xMgr.GetVirtualFactor(), 2.0f);
    // Virtual time is the game time multiplied by the factor: 500 * 2 = 1000.
    EXPECT_FLOAT_EQ(xTime.m_xMgr.GetVirtualTime(), 1000.0f);

    // Without a mode the clock stays.
    m_xHost.m_bHasMode = false;
    // A time that differs from the one already set, or a clock moved by mistake would go
    // unnoticed.
    xState.m_fTime = 900.0;
    ASSERT_TRUE(ZEM::BuildSGameCmd9(xMsg, xState));
    EXPECT_TRUE(Handle(xMsg));
    EXPECT_DOUBLE_EQ(xTime.m_xMgr.GetTime(), 500.0);
}

// The mode of the sequencer's host with a current sequence of its own.
struct GameCmdSeqMode : cln::ISeqMode, cln::ISeqHost
{
    // Registers itself as the one global sequencer host, through which a CSequence finds its mode.
    // Only one such object may live at a time, because the destructor clears the registration
    // whoever holds it.
    GameCmdSeqMode() { cln::ISeqHost::Set(this); }
    ~GameCmdSeqMode() override { cln::ISeqHost::Set(nullptr); }
    int32_t GetModeKind() const override { return 1; }
    void SetSequence(CSequence* p_pxSequence) override { m_pxSequence = p_pxSequence; }
    CSequence* GetSequence() const override { return m_pxSequence; }
    void SetSeqTrackCtrl(CSeqTrackCtrl*) override {}
    CSeqTrackCtrl* GetSeqTrackCtrl() const override { return nullptr; }
    cln::ISeqMode* GetMode() override { return this; }
    CSequence* m_pxSequence = nullptr;
};

TEST_F(GameCmdHandlerTest, TimeStateIsIgnoredWhileTheModeHasASequence)
{
    CGameCmdTestTime xTime;
    m_xHost.m_pxTime = &xTime.m_xMgr;
    ZEM::CTimeStateMsg xState;
    xState.m_bFull = true;
    xState.m_fTime = 500.0;
    CEvtPointer xMsg;
    ASSERT_TRUE(ZEM::BuildSGameCmd9(xMsg, xState));
    GameCmdSeqMode xMode;
    {
        // Constructing a sequence is enough to make it the mode's current one. The inner scope
        // then destroys it, after which the mode must be free again and the same time message
        // moves the clock.
        CSequence xSequence(0.0);
        ASSERT_EQ(xMode.GetSequence(), &xSequence);
        EXPECT_TRUE(Handle(xMsg));
        EXPECT_DOUBLE_EQ(xTime.m_xMgr.GetTime(), 0.0);
    }
    EXPECT_TRUE(Handle(xMsg));
    EXPECT_DOUBLE_EQ(xTime.m_xMgr.GetTime(), 500.0);
}

// The automatic player's neighbours: a data root holding Demo.seq, the
// test's time manager, the four filters, and a host that counts the cursor
// steps and the running flags; with a desktop, the program's blocking
// window and mouse capture on it.
struct GameCmdAutoSeqBench : GameCmdSeqMode, cln::IAutoSeqHost
{
    explicit GameCmdAutoSeqBench(ZEM::CTimeMgrBase& p_rxTime) : m_rxTime(p_rxTime)
    {
        // The base class has already registered the sequencer host. The sequence written below
        // needs it, because it enters itself in the mode while it lives.
        cln::CAutoSeqPlayer::SetHost(this);
        const std::filesystem::path xFolder = m_xRoot / "Data" / "Base" / "Sequences";
        std::filesystem::create_directories(xFolder);
        CSequence xSequence(0.0);
        xSequence.SetLength(20.0);
        YArc xArc;
        EXPECT_TRUE(xArc.OpenWrite((xFolder / "Demo.seq").string().c_str()));
        // The file begins with a 32-bit word ahead of the sequence data, so this must be written
        // first for the player to read the rest at the right place.
        uint32_t iFileWord = 0;
        ::DoYArc(xArc, iFileWord);
        xSequence.DoYArc(xArc);
        EXPECT_EQ(xArc.Close(), 0);
    }
    ~GameCmdAutoSeqBench() override
    {
        // A failed ASSERT can leave a run unfinished. It is abandoned while the host is still
        // registered, and only then is the player's pointer to this object removed, so that later
        // tests start without either.
        cln::CAutoSeqPlayer::Abandon();
        cln::CAutoSeqPlayer::SetHost(nullptr);
    }
    ZEM::CTimeMgrBase* GetTimeMgr() override { return &m_rxTime; }
    YStr GetDataRoot() override { return YStr(m_xRoot.Path().string().c_str()); }
    cln::ISeqScreenFilters* GetScreenFilters() override { return &m_xFilters; }

    // There is no configuration to read a fade length from, and the test of command 32 expects
    // kfDefaultFade.
    YConfig* GetConfig() override { return nullptr; }
    bool GetTimeSyncEnabled() override { return true; }
    void SetTimeSyncEnabled(bool) override {}
    bool GetUIState(bool&, uint32_t&) override { return false; }
    void SetUIVisible(bool) override {}
    void SetUIColour(uint32_t) override {}
    void SetSequenceRunning(bool p_bOn) override { m_bRunning = p_bOn; }
    void CreateBlockingWindow() override
    {
        // The callback is what ties the window to the player: the window only reports that it was
        // asked to close the run, and Skip ends it. The handle is kept because destroying the
        // window needs it.
        m_iBlocking = cln::CSeqBlockingWindow::Create(m_pxDesktop, [] { cln::CAutoSeqPlayer::Skip(); });
    }
    void DestroyBlockingWindow() override { cln::CSeqBlockingWindow::Destroy(m_iBlocking); }
    // A running sum, not a flag. Hiding gives -1 and showing gives +1, so 0 at the end of a run
    // proves that each hide was matched by one show.
    void ShowCursor(bool p_bShow) override { m_iCursor += p_bShow ? 1 : -1; }
    void HideDesktopWindows() override {}
    void RestoreDesktopWindows() override {}
    void SetDesktopCapture(bool p_bOn) override
    {
        cln::SetSeqDesktopCapture(m_pxDesktop, p_bOn);
        // Only the capture and the start and end of a sequence enter this list, so their order
        // relative to each other can be compared.
        m_vsEvents.push_back(p_bOn ? "capture" : "release");
    }
    void TickWindows() override {}
    bool GetOcclusion() override { return false; }
    void SetOcclusion(bool) override {}
    std::vector<CClntHndl> GetSelection() override { return {}; }
    void SetSelection(const std::vector<CClntHndl>&) override {}
    void CallMusicMgr(const char*, const YStr*) override {}
    void RaiseSequenceStart(const YStr& p_krPath) override
    {
        m_vsEvents.push_back(std::string("start ") + p_krPath.c_str());
    }
    void RaiseSequenceEnd(const YStr& p_krPath, const YStr&, bool) override
    {
        m_vsEvents.push_back(std::string("end ") + p_krPath.c_str());
    }
    void SendActorPlace(const CGuid&, const Vec3&, const Quat&) override {}
    void SetViewCamera(const Vesk::CCameraParams&) override {}

    ZEM::CTimeMgrBase& m_rxTime;
    tltest::CTempDir m_xRoot{"clnapp_autoseq"};
    cln::CSeqScreenFilters m_xFilters;
    bool m_bRunning = false;
    int32_t m_iCursor = 0;
    std::vector<std::string> m_vsEvents;
    // Stays null unless a test sets it, and must be set before the run starts, because the
    // blocking window is created on it at that moment.
    Weve::CWindow* m_pxDesktop = nullptr;
    Weve::CWindowHandle m_iBlocking = 0;
};

TEST_F(GameCmdHandlerTest, Command32PlaysThroughTheAutomaticPlayerWhile9IsIgnoredAnd33FadesIn)
{
    CGameCmdTestTime xTime;
    m_xHost.m_pxTime = &xTime.m_xMgr;
    GameCmdAutoSeqBench xBench(xTime.m_xMgr);
    CFXSeqFilterFade& rxFade = *xBench.m_xFilters.GetFade();
    ZEM::CSequenceInfo xInfo;
    xInfo.m_sSeqFile = "Demo.seq";
    CEvtPointer xStart;
    ASSERT_TRUE(ZEM::BuildSGameCmd32(xStart, xInfo));
    ASSERT_TRUE(Handle(xStart));
    // The fade-out over the default setting runs first; the file waits.
    EXPECT_TRUE(cln::CAutoSeqPlayer::IsRunning());
    EXPECT_TRUE(xBench.m_bRunning);
    EXPECT_EQ(xBench.m_iCursor, -1);
    EXPECT_EQ(rxFade.GetMode(), CFXSeqFilterFade::kiFadingOut);
    EXPECT_FLOAT_EQ(rxFade.GetDuration(), cln::CAutoSeqPlayer::kfDefaultFade);
    EXPECT_EQ(cln::CAutoSeqPlayer::GetSequence(), nullptr);

    // No sequence is loaded at this point, so the mode's current sequence cannot be what holds the
    // clock. The automatic player's run must do so from its first fade on.
    ZEM::CTimeStateMsg xState;
    xState.m_bFull = true;
    xState.m_fTime = 500.0;
    CEvtPointer xTimeMsg;
    ASSERT_TRUE(ZEM::BuildSGameCmd9(xTimeMsg, xState));
    EXPECT_TRUE(Handle(xTimeMsg));
    EXPECT_DOUBLE_EQ(xTime.m_xMgr.GetTime(), 0.0);

    // The fade's end loads and plays the file.
    xTime.m_xGameClock.SetTime(3.0);
    xTime.m_xSync.Update();
    // The clock now stands past the fade's end, so the update returns 255, full black. The same
    // call hands control back to the player, which loads the file and starts it.
    EXPECT_EQ(rxFade.Update(false), 255);
    CSequence* pxPlaying = cln::CAutoSeqPlayer::GetSequence();
    ASSERT_NE(pxPlaying, nullptr);
    // The sequence the player loaded is also the mode's current one. Capture is requested before
    // the start event goes out.
    EXPECT_EQ(xBench.GetSequence(), pxPlaying);
    EXPECT_EQ(xBench.m_vsEvents, (std::vector<std::string>{"capture", "start Demo.seq"}));

    // Not in the level editor; in the game the screen fades back in.
    m_xHost.m_xMode.m_iKind = CClient::kiKindLevelEditor;
    // The command is taken in both kinds of mode, but in the level editor it leaves the fade idle.
    EXPECT_TRUE(Handle(NoArgs(33)));
    EXPECT_EQ(rxFade.GetMode(), CFXSeqFilterFade::kiIdle);
    m_xHost.m_xMode.m_iKind = CClient::kiKindGame;
    EXPECT_TRUE(Handle(NoArgs(33)));
    EXPECT_EQ(rxFade.GetMode(), CFXSeqFilterFade::kiFadingIn);

    // The run's end gives the cursor and the server's clock back.
    pxPlaying->Stop();
    EXPECT_FALSE(cln::CAutoSeqPlayer::IsRunning());
    EXPECT_FALSE(xBench.m_bRunning);
    EXPECT_EQ(xBench.m_iCursor, 0);
    EXPECT_TRUE(Handle(xTimeMsg));
    EXPECT_DOUBLE_EQ(xTime.m_xMgr.GetTime(), 500.0);
}

// Escape during the fade-out reaches the blocking window, which skips: the
// file loads, plays and stops at once with the full end processing.
TEST_F(GameCmdHandlerTest, EscapeOnTheBlockingWindowSkipsTheRunAndGivesEverythingBack)
{
    clntest::CToolkitRig xRig;
    Weve::CWindowMgr& rxMgr = Weve::CWindowMgr::Get();
    CGameCmdTestTime xTime;
    m_xHost.m_pxTime = &xTime.m_xMgr;
    GameCmdAutoSeqBench xBench(xTime.m_xMgr);
    // Must be set before command 32 is handled; later the blocking window would already have been
    // created without a desktop.
    xBench.m_pxDesktop = xRig.m_pxDesktop;
    ZEM::CSequenceInfo xInfo;
    xInfo.m_sSeqFile = "Demo.seq";
    CEvtPointer xStart;
    ASSERT_TRUE(ZEM::BuildSGameCmd32(xStart, xInfo));
    ASSERT_TRUE(Handle(xStart));
    // The window is modal during the fade-out already, before any sequence exists. That is why the
    // key pressed below reaches it.
    ASSERT_NE(rxMgr.GetModalWindow(), nullptr);
    EXPECT_EQ(rxMgr.GetModalWindow()->GetHandle(), xBench.m_iBlocking);
    EXPECT_EQ(xBench.m_iCursor, -1);

    xRig.KeyDown(0x1B);
    EXPECT_FALSE(cln::CAutoSeqPlayer::IsRunning());
    // A skipped run still goes through start and end, so whoever listens sees a complete pair. The
    // capture is released before the end is announced.
    EXPECT_EQ(xBench.m_vsEvents, (std::vector<std::string>{"capture", "start Demo.seq", "release", "end Demo.seq"}));
    EXPECT_EQ(xBench.m_iCursor, 0);
    EXPECT_FALSE(xBench.m_bRunning);
    EXPECT_EQ(rxMgr.GetModalWindow(), nullptr);
    EXPECT_EQ(rxMgr.NumCaptureEntries(), 0);
    // The desktop's children are counted after a tick of the window manager, so a window that is
    // only taken away there is gone too.
    rxMgr.Tick();
    EXPECT_EQ(xRig.m_pxDesktop->NumChildWindows(), 0);
    // A second Escape finds no window and no run.
    xRig.KeyDown(0x1B);
    // A count above 0 here would mean that the end processing had run a second time.
    EXPECT_EQ(xBench.m_iCursor, 0);
}

TEST_F(GameCmdHandlerTest, UnlistedCommandsAndOtherTagsAreNotTaken)
{
    // False means that the message is left for others. The list has numbers between known
    // commands, beyond them and below zero, so a lookup must not take the number as an unchecked
    // index.
    for (const int16_t iCmd : {3, 8, 11, 86, 88, -1}) {
        EXPECT_FALSE(Handle(NoArgs(iCmd))) << iCmd;
    }
    CEvtPointer xOther;
    // Number 5 is a listed game command, so only the tag of the other channel can be the reason
    // for refusing it.
    ASSERT_TRUE(ZEM::BuildCmdNoArgs(xOther, ZEM::GetCmdChannelTag(ZEM::ECmdChannel::LSetting), 5));
    EXPECT_FALSE(Handle(xOther));
    // An empty message pointer is answered with false and must not be followed.
    EXPECT_FALSE(Handle(CEvtPointer()));
    // Listed rows that need a mode do nothing without one, but are taken.
    m_xHost.m_bHasMode = false;
    EXPECT_TRUE(Handle(Chat(0xFF, "hi")));
    EXPECT_TRUE(m_xHost.m_xMode.m_vsChat.empty());
}

TEST_F(GameCmdHandlerTest, ProcessTypesSetAndClearTheirMaskedBit)
{
    struct TCase
    {
        int32_t m_iType;
        uint32_t m_iBit;
    };
    // The bit is the type's lowest five bits: 33 gives 1, -1 gives 31 and -32 gives 0. Without
    // that mask the shift would be undefined in C++ for negative types and for those of 32 and
    // above.
    for (const TCase& krCase : {TCase{33, 1u << 1}, TCase{-1, 1u << 31}, TCase{3, 1u << 3}, TCase{-32, 1u}}) {
        m_xHandler.GetState().m_iProcessMask = 0;
        ASSERT_TRUE(Handle(Cmd5(krCase.m_iType)));
        EXPECT_EQ(m_xHandler.GetState().m_iProcessMask, krCase.m_iBit) << krCase.m_iType;
        // Starting from all bits set shows that the end clears one bit only, just as starting from
        // zero above shows that the begin sets one only.
        m_xHandler.GetState().m_iProcessMask = 0xFFFFFFFFu;
        ASSERT_TRUE(Handle(Cmd6(krCase.m_iType)));
        EXPECT_EQ(m_xHandler.GetState().m_iProcessMask, ~krCase.m_iBit) << krCase.m_iType;
    }
}

TEST_F(GameCmdHandlerTest, NonZeroProcessEndOnlyClearsItsBitAndRaisesTheEvent)
{
    // Bits 0 to 3 are set; ending type 3 takes bit 3 away and leaves 0x07. The frame rate and the
    // running flag stay untouched, because only type 0 stands for loading a level.
    m_xHandler.GetState().m_iProcessMask = 0x0Fu;
    ASSERT_TRUE(Handle(Cmd6(3)));
    EXPECT_EQ(m_xHandler.GetState().m_iProcessMask, 0x07u);
    EXPECT_EQ(Events(), std::vector<std::string>{"end 3"});
    EXPECT_TRUE(m_xHost.m_vfRates.empty());
    EXPECT_FALSE(m_xHandler.GetState().m_bLevelRunning);
}

TEST_F(GameCmdHandlerTest, LoadingRunsFromBeginThroughProgressToLevelRunning)
{
    ASSERT_TRUE(Handle(Cmd5(0)));
    EXPECT_FALSE(m_xHandler.GetState().m_bLevelRunning);
    CEvtPointer xProgress;
    ASSERT_TRUE(ZEM::BuildSGameCmd7(xProgress, 0.2f, "terrain"));
    ASSERT_TRUE(Handle(xProgress));
    ASSERT_TRUE(ZEM::BuildSGameCmd7(xProgress, 0.6f, "objects"));
    ASSERT_TRUE(Handle(xProgress));
    // A reference to the live state and not a copy, so the checks further down see what the end of
    // loading changes.
    const cln::CGameCmdState& krState = m_xHandler.GetState();
    // Each report moves the previous target into the start and the shown value. After 0.2 and then
    // 0.6 the bar runs from 0.2 to 0.6, and frame steps fill the range in between.
    EXPECT_FLOAT_EQ(krState.m_fProgressStart, 0.2f);
    EXPECT_FLOAT_EQ(krState.m_fProgressShown, 0.2f);
    EXPECT_FLOAT_EQ(krState.m_fProgressTarget, 0.6f);
    EXPECT_STREQ(krState.m_sProgressText.c_str(), "objects");
    EXPECT_EQ(krState.m_iProcessMask, 1u);

    // Set by hand so that the end of loading has something to clear. Otherwise a new level would
    // never announce its first visible frame.
    m_xHandler.GetState().m_bFirstVisibleFrame = true;
    ASSERT_TRUE(Handle(Cmd6(0)));
    EXPECT_TRUE(krState.m_bLevelRunning);
    EXPECT_FALSE(krState.m_bFirstVisibleFrame);
    EXPECT_EQ(krState.m_iProcessMask, 0u);
    // The end sets the target to full and empties the text, whatever the last report said.
    EXPECT_FLOAT_EQ(krState.m_fProgressTarget, 1.0f);
    EXPECT_TRUE(krState.m_sProgressText.IsEmpty());
    // Idle rate default while loading, the setting's rate once running.
    EXPECT_EQ(m_xHost.m_vfRates, (std::vector<float>{5.0f, 40.0f}));
    EXPECT_EQ(Events(), (std::vector<std::string>{"begin 0", "end 0"}));
}

TEST_F(GameCmdHandlerTest, LevelCameraIsTakenOnlyWhenBothSumsExceedATenth)
{
    std::map<std::string, std::string>& rxData = m_xHost.m_xMode.m_xLevelData;
    // No camera entry: the camera stays.
    // The material pre-cache runs on every start of the level, after the camera.
    ASSERT_TRUE(Handle(Cmd6(0)));
    EXPECT_EQ(m_xHost.m_vsCameras, std::vector<std::string>{"materials"});
    m_xHost.m_vsCameras.clear();

    rxData["ClientSettings/0/Camera/Eye"] = "[10 40 -10]";
    // The sum is 0.05 + 0 + 0.05 = 0.1, which does not exceed a tenth, so the camera is refused
    // even though the eye position is fine.
    rxData["ClientSettings/0/Camera/LookAt"] = "[0.05 0 0.05]";
    ASSERT_TRUE(Handle(Cmd6(0)));
    EXPECT_EQ(m_xHost.m_vsCameras, std::vector<std::string>{"materials"});
    m_xHost.m_vsCameras.clear();

    // Now the sum is 0.1 + 0 + 0.01 = 0.11. The entry also shows that vectors are read without
    // brackets and with commas.
    rxData["ClientSettings/0/Camera/LookAt"] = "0.1,0,0.01";
    // The end of another process type leaves both the camera and the materials alone, although the
    // level data now holds a usable camera.
    ASSERT_TRUE(Handle(Cmd6(3)));
    EXPECT_TRUE(m_xHost.m_vsCameras.empty());
    ASSERT_TRUE(Handle(Cmd6(0)));
    EXPECT_EQ(m_xHost.m_vsCameras, (std::vector<std::string>{"[10 40 -10] [0.1 0 0.01]", "materials"}));
}

TEST_F(GameCmdHandlerTest, WholeLevelInfoReachesTheModesAndTheGamesLevelInfo)
{
    ZEM::CLevelInfo xSent;
    xSent.GetGenericData().SetValueS("ClientSettings/0/Camera/Eye", "1 2 3");
    xSent.GetPlayerSlot(1)->SetName("Bram");
    CEvtPointer xMsg;
    ASSERT_TRUE(ZEM::BuildSGameCmd41(xMsg, xSent, false));
    // Cut inside the level info: read whole or not at all.
    const std::vector<uint8_t> viCut(ZEM::GetCmdPayload(*xMsg), ZEM::GetCmdPayload(*xMsg) + 20);
    Handle(RawGameCmd(41, viCut));
    EXPECT_TRUE(m_xHost.m_xMode.m_xLevelInfo.GetPlayerSlot(1)->GetName().IsEmpty());

    ASSERT_TRUE(Handle(xMsg));
    // One message must fill both level infos, generic data and player slots alike.
    for (ZEM::CLevelInfo* pxInfo : {&m_xHost.m_xMode.m_xLevelInfo, &m_xHost.m_xMode.m_xGameLevelInfo}) {
        EXPECT_STREQ(pxInfo->GetGenericData().GetValueS("ClientSettings/0/Camera/Eye", YStr()).c_str(), "1 2 3");
        EXPECT_STREQ(pxInfo->GetPlayerSlot(1)->GetName().c_str(), "Bram");
    }
    // A whole level info can change any player, so every bit of the mask is set.
    EXPECT_EQ(m_xHandler.GetState().m_iChangedPlayerMask, 0xFFFFFFFFu);
}

TEST(LevelCamera, OnlyFiniteVectorsWithBothSumsAboveATenthAreTaken)
{
    struct SCase
    {
        const char* m_pkEye;
        const char* m_pkLookAt;
        bool m_bTaken;
    };
    // The sums are taken over absolute values: [-5 0 0] counts as 5 and passes, while [0.05 0.05
    // 0] gives 0.1 and fails. An infinite component would pass a plain comparison with a tenth, so
    // finiteness has to be checked separately.
    const SCase axCases[] = {
        {"[1 2 3]", "[0 0 0.2]", true},
        {"", "[1 1 1]", false},
        {"[1 1 1]", "", false},
        {"[0.05 0.05 0]", "[1 1 1]", false},
        {"[-5 0 0]", "[0 -0.11 0]", true},
        {"[nan 1 1]", "[1 1 1]", false},
        {"[1 1 1]", "[inf 0 0]", false},
        {"[1 -inf 1]", "[1 1 1]", false},
        {"garbage", "[1 1 1]", false},
    };
    for (const SCase& rkCase : axCases) {
        // The value 7 marks the vectors as untouched. A refused camera must leave the caller's
        // values alone, even when one of the two texts could be read.
        Vec3 vEye(7.0f, 7.0f, 7.0f);
        Vec3 vLookAt(7.0f, 7.0f, 7.0f);
        EXPECT_EQ(cln::ReadLevelCamera(YStr(rkCase.m_pkEye), YStr(rkCase.m_pkLookAt), vEye, vLookAt), rkCase.m_bTaken)
            << rkCase.m_pkEye << " / " << rkCase.m_pkLookAt;
        if (!rkCase.m_bTaken) {
            EXPECT_EQ(vEye.x, 7.0f);
            EXPECT_EQ(vLookAt.x, 7.0f);
        }
    }
}

TEST_F(GameCmdHandlerTest, ConnectFailedSlotRaisesTheEventAndIsStored)
{
    CEvtPointer xMsg;
    ASSERT_TRUE(ZEM::BuildSGameCmd15(xMsg, -3));
    ASSERT_TRUE(Handle(xMsg));
    EXPECT_EQ(Events(), std::vector<std::string>{"connectfailed"});
    // The negative number is stored as it came, so the reason stays available after the event.
    // Slot 2 below is stored too but raises no further event.
    EXPECT_EQ(m_xHost.m_xMode.GetLocalPlayerSlot(), -3);
    ASSERT_TRUE(ZEM::BuildSGameCmd15(xMsg, 2));
    ASSERT_TRUE(Handle(xMsg));
    EXPECT_EQ(Events().size(), 1u);
    EXPECT_EQ(m_xHost.m_xMode.GetLocalPlayerSlot(), 2);
}

TEST_F(GameCmdHandlerTest, ChatReachesOnlyTheReceiversOfItsMask)
{
    struct TCase
    {
        int32_t m_iMask;
        int32_t m_iPlayer;
        bool m_bShown;
    };
    // A mask of exactly 0xFF reaches everyone, even a client with player id -1. Otherwise bit n
    // stands for player n: 0x04 reaches player 2 only. 0x17F is larger than 0xFF but has bit 7
    // clear, so player 7 gets nothing. Ids outside 0 to 31 have no bit.
    const TCase axCases[] = {
        {0xFF, -1, true},  {0xFF, 5, true},   {0x04, 2, true},   {0x04, 1, false},
        {0x04, -1, false}, {0x04, 40, false}, {0x17F, 7, false}, {static_cast<int32_t>(0x80000000), 31, true},
    };
    for (const TCase& krCase : axCases) {
        m_xHost.m_xMode.m_vsChat.clear();
        m_xHost.m_xMode.m_iPlayerID = krCase.m_iPlayer;
        ASSERT_TRUE(Handle(Chat(krCase.m_iMask, "hello")));
        EXPECT_EQ(m_xHost.m_xMode.m_vsChat.size(), krCase.m_bShown ? 1u : 0u)
            << krCase.m_iMask << " " << krCase.m_iPlayer;
    }
}

TEST_F(GameCmdHandlerTest, SyncRequestIsAnsweredWithCommand29)
{
    // The statistics are shared by the whole process and other tests add to them, so only the
    // difference is checked.
    const int32_t iSamples = ZEM::CMsgKindStats::Get().GetRowSampleCount(39);
    ASSERT_TRUE(Handle(NoArgs(28)));
    ASSERT_EQ(m_xHost.m_vxSent.size(), 1u);
    const CMsgBlock& krAnswer = *m_xHost.m_vxSent[0];
    EXPECT_TRUE(krAnswer.HasTag(GameCmdTag()));
    EXPECT_EQ(ZEM::GetCmdNumber(krAnswer), 29);
    EXPECT_EQ(krAnswer.m_iSize, 32u);
    // The three values are joined so that one comparison shows all of them to be zero.
    EXPECT_EQ(krAnswer.GetInt16B() | krAnswer.GetInt16C() | krAnswer.GetInt16D(), 0);
    EXPECT_EQ(ZEM::CMsgKindStats::Get().GetRowSampleCount(39), iSamples + 1);
}

TEST_F(GameCmdHandlerTest, GameStartWithoutFadeStartsAtOnce)
{
    // Set to a value other than 0, so that the reset by the game start can be seen.
    m_xHandler.GetState().m_fProgressTarget = 1.0f;
    ASSERT_TRUE(Handle(NoArgs(19)));
    EXPECT_EQ(m_xHost.m_iGameStarts, 1);
    EXPECT_FLOAT_EQ(m_xHandler.GetState().m_fProgressTarget, 0.0f);
}

TEST_F(GameCmdHandlerTest, Command48StartsTheDemoLogWithOrWithoutAMode)
{
    // Most rows do nothing without a mode; this one needs only the host.
    m_xHost.m_bHasMode = false;
    EXPECT_TRUE(Handle(NoArgs(48)));
    EXPECT_EQ(m_xHost.m_iDemoStarts, 1);
}

TEST_F(GameCmdHandlerTest, ScriptEventsCarryTheirValues)
{
    CEvtPointer xMsg;
    ASSERT_TRUE(ZEM::BuildCmdShortText(xMsg, GameCmdTag(), 21, "quake"));
    ASSERT_TRUE(Handle(xMsg));
    ASSERT_TRUE(ZEM::BuildSGameCmd72(xMsg, 3, 2.0f));
    ASSERT_TRUE(Handle(xMsg));
    // Built by hand from whole integers: the first holds the head, the second the pause value 7.
    CEvtPointer xPause(AllocMessageInts(GameCmdTag(), 0, 7, 0));
    // Clears the whole first integer, so the client id in its second half is 0 once the next
    // statement has put 68 into the first half.
    xPause->SetInt(0, 0);
    *reinterpret_cast<int16_t*>(xPause->GetPayload()) = 68;
    ASSERT_TRUE(Handle(xPause));
    EXPECT_EQ(Events(), (std::vector<std::string>{"server quake", "speed 3 2.000000", "pause 7"}));
}

TEST_F(GameCmdHandlerTest, PlayerIndicesOutsideTheTableAreRefused)
{
    tltest::CLogCapture xLog;
    // Index 8 is the first one past the table, which ends at 7. The length of 2 matches the two
    // bytes that follow, so the index is the only reason to refuse the record.
    EXPECT_TRUE(Handle(RawGameCmd(76, {8, 2, 0, 0, 0, 1, 2})));
    CEvtPointer xMsg;
    ASSERT_TRUE(ZEM::BuildSGameCmd81(xMsg, 8, Vec3(1.0f, 2.0f, 3.0f)));
    EXPECT_TRUE(Handle(xMsg));
    // Command 4 carries no index and applies to the local player, so here the bad index comes from
    // the mode instead of the message.
    m_xHost.m_xMode.m_iPlayerID = 8;
    EXPECT_TRUE(Handle(RawGameCmd(4, {2, 0, 0, 0, 1, 2})));
    // One log entry for each refusal. The commands still count as taken, and no player is marked
    // as changed.
    EXPECT_EQ(tltest::CLogCapture::Texts("Zem.Client.App").size(), 3u);
    EXPECT_EQ(m_xHandler.GetState().m_iChangedPlayerMask, 0u);
}

TEST_F(GameCmdHandlerTest, AMapPingBecomesAMinimapMarkerInTheSendersColour)
{
    cln::CMiniMap xMap;
    CEvtPointer xMsg;
    ASSERT_TRUE(ZEM::BuildSGameCmd81(xMsg, 2, Vec3(1.0f, 2.0f, 3.0f)));
    // Without a minimap the ping is dropped quietly.
    EXPECT_TRUE(Handle(xMsg));
    // The map is a local of this test, and the host only borrows its address.
    m_xHost.m_pxMiniMap = &xMap;
    EXPECT_TRUE(Handle(xMsg));
    ASSERT_EQ(xMap.NumMarkers(), 1);
    const cln::CMiniMapMarkerInt& krPing = *xMap.GetMarker(0);
    EXPECT_TRUE(krPing.GetID().IsEmpty());
    EXPECT_FLOAT_EQ(krPing.GetPos().y, 2.0f);
    // The message carries a player and a position only. The colour is looked up in the level info
    // by the sender's index, and the size, lifetime and frequency checked below are the handler's
    // own constants.
    EXPECT_EQ(krPing.GetColor(), m_xHost.m_xMode.GetClientLevelInfo().GetPlayerColor(2));
    EXPECT_FLOAT_EQ(krPing.GetSize(), 50.0f);
    EXPECT_TRUE(krPing.GetAbsoluteSize());
    EXPECT_FLOAT_EQ(krPing.GetTimeToLive(), 7.0f);
    EXPECT_FLOAT_EQ(krPing.GetFrequency(), 0.7f);
    EXPECT_TRUE(krPing.GetActive());
    EXPECT_TRUE(krPing.GetVisible());
    // The client's own request (index -1) and refused indices make none.
    ASSERT_TRUE(ZEM::BuildSGameCmd81(xMsg, -1, Vec3(1.0f, 2.0f, 3.0f)));
    EXPECT_TRUE(Handle(xMsg));
    ASSERT_TRUE(ZEM::BuildSGameCmd81(xMsg, 8, Vec3(1.0f, 2.0f, 3.0f)));
    EXPECT_TRUE(Handle(xMsg));
    EXPECT_EQ(xMap.NumMarkers(), 1);
    // The fixture's host outlives the local map, so the pointer is taken back before the map is
    // destroyed.
    m_xHost.m_pxMiniMap = nullptr;
}

// 13, 16, 17, 35 and 44 go to the game's level information when flagged in
// the game mode, else to the mode's; 47 only to the game's.
TEST_F(GameCmdHandlerTest, LevelInfoPartsReachTheChosenLevelInfo)
{
    CGameCmdTestMode& rxMode = m_xHost.m_xMode;
    // Each case sends its own values (k), since a reset keeps some parts.
    const auto xBuild = [](int16_t p_iCmd, uint8_t p_iFlag, int32_t p_iK) {
        CEvtPointer xMsg;
        ZEM::CLevelInfo xSent;
        // Every part gets a value made from k, but only the part belonging to the command is sent.
        // With k = 5 the slot is named Cid5 and the picture is 5 wide.
        xSent.GetPlayerSlot(3)->SetName(YStr::Create("Cid%d", static_cast<int>(p_iK)));
        xSent.GetAttribs().SetValue("num_players", p_iK);
        xSent.GetColorMap().Set(2, p_iK);
        EXPECT_TRUE(xSent.GetPicture().Create(p_iK, 2, 32));
        xSent.GetGenericData().SetValueS("ClientSettings/0/Camera/Eye", YStr::Create("%d 2 3", static_cast<int>(p_iK)));
        bool bBuilt = false;
        switch (p_iCmd) {
        case 13:
            bBuilt = ZEM::BuildSGameCmd13(xMsg, 3, p_iFlag, *xSent.GetPlayerSlot(3));
            break;
        case 16:
            bBuilt = ZEM::BuildSGameCmd16(xMsg, p_iFlag, xSent.GetColorMap());
            break;
        case 17:
            bBuilt = ZEM::BuildSGameCmd17(xMsg, p_iFlag, xSent.GetAttribs());
            break;
        case 35:
            // This command carries only a yes or no, so k cannot mark it. The reset before each
            // case makes the flag false again, which is what lets the check tell the two level
            // infos apart.
            bBuilt = ZEM::BuildSGameCmd35(xMsg, 1, p_iFlag);
            break;
        case 44:
            bBuilt = ZEM::BuildSGameCmd44(xMsg, p_iFlag, xSent.GetPicture());
            break;
        default:
            bBuilt = ZEM::BuildSGameCmd47(xMsg, xSent.GetGenericData());
            break;
        }
        EXPECT_TRUE(bBuilt) << p_iCmd;
        return xMsg;
    };
    // The counterpart of xBuild: looks in one level info for the value that k would have left
    // there.
    const auto xHas = [](ZEM::CLevelInfo& p_rxInfo, int16_t p_iCmd, int32_t p_iK) {
        switch (p_iCmd) {
        case 13:
            return p_rxInfo.GetPlayerSlot(3)->GetName() == YStr::Create("Cid%d", static_cast<int>(p_iK));
        case 16:
            return p_rxInfo.GetColorMap().Get(2) == p_iK;
        case 17:
            return p_rxInfo.GetNumPlayers() == p_iK;
        case 35:
            return p_rxInfo.IsSaveGame();
        case 44:
            return p_rxInfo.GetPicture().GetWidth() == p_iK;
        default:
            return p_rxInfo.GetGenericData().GetValueS("ClientSettings/0/Camera/Eye", YStr()) ==
                   YStr::Create("%d 2 3", static_cast<int>(p_iK));
        }
    };
    struct SCase
    {
        int32_t m_iKind;
        uint8_t m_iFlag;
        bool m_bGame;
    };
    // Raised before each use, so the 18 cases run with 3 to 20. A value left over from an earlier
    // case can therefore not pass for the current one.
    int32_t iK = 2;
    for (const int16_t iCmd : {13, 16, 17, 35, 44, 47}) {
        // The flag alone does not choose the game's level info: in the level editor a flagged part
        // still goes to the mode's own.
        for (const SCase& krCase : {SCase{CClient::kiKindGame, 0, false}, SCase{CClient::kiKindGame, 1, true},
                                    SCase{CClient::kiKindLevelEditor, 1, false}}) {
            ++iK;
            rxMode.m_xLevelInfo.Reset();
            rxMode.m_xGameLevelInfo.Reset();
            // Settled after the reset, so that a change found at the end of the case can only come
            // from the received command.
            rxMode.m_xLevelInfo.GetPlayerSlot(3)->SettleChanges();
            rxMode.m_iKind = krCase.m_iKind;
            m_xHandler.GetState().m_iChangedPlayerMask = 0;
            ASSERT_TRUE(Handle(xBuild(iCmd, krCase.m_iFlag, iK)));
            // Command 47 has no flag. It goes to the game's level info in the game mode and
            // nowhere in the level editor, where the changed mask must then stay 0.
            const bool bGame = iCmd == 47 ? krCase.m_iKind == CClient::kiKindGame : krCase.m_bGame;
            const bool bMode = iCmd == 47 ? false : !krCase.m_bGame;
            EXPECT_EQ(xHas(rxMode.m_xGameLevelInfo, iCmd, iK), bGame) << iCmd << " " << krCase.m_iKind;
            EXPECT_EQ(xHas(rxMode.m_xLevelInfo, iCmd, iK), bMode) << iCmd << " " << krCase.m_iKind;
            // Command 13 names slot 3 and marks only that player, 1 << 3 = 8. The other parts
            // concern all players and set every bit.
            const uint32_t iMask = iCmd == 13 ? 1u << 3 : 0xFFFFFFFFu;
            EXPECT_EQ(m_xHandler.GetState().m_iChangedPlayerMask, bGame || bMode ? iMask : 0u) << iCmd;
            // Received changes are settled: nothing is left to send back.
            EXPECT_TRUE(rxMode.m_xLevelInfo.GetPlayerSlot(3)->IsUnchanged()) << iCmd;
        }
    }
}

// The server's texts land in the server console as they are: shown, never
// run and never sent back.
TEST_F(GameCmdHandlerTest, ServerTextsAreShownInTheServerConsoleAsTextOnly)
{
    tltest::CLogCapture xLog;
    CGameCmdTestMode& rxMode = m_xHost.m_xMode;
    EXPECT_TRUE(Handle(ServerText(26, "ignored")));  // no consoles yet
    // The mode has no consoles until they are created, which is why the first text above was
    // dropped.
    rxMode.GetConsoles().Create(rxMode.GetScripts().GetSystem(), "", nullptr);
    cln::CServerConsole* pxConsole = rxMode.GetConsoles().GetServerConsole();
    ASSERT_NE(pxConsole, nullptr);
    // The text looks like a script call on purpose: it must show up unchanged in the output, while
    // the client console stays empty and nothing is sent to the server.
    EXPECT_TRUE(Handle(ServerText(26, "Hello();")));
    EXPECT_STREQ(pxConsole->GetOutput().c_str(), "Hello();");
    EXPECT_TRUE(Handle(ServerText(10, "no such command")));
    // Command 10 differs from 26 only in the prefix. The output holds the latest text alone, not
    // both.
    EXPECT_STREQ(pxConsole->GetOutput().c_str(), "ERROR: no such command");
    EXPECT_TRUE(rxMode.GetConsoles().GetClientConsole()->GetOutput().IsEmpty());
    EXPECT_TRUE(m_xHost.m_vxSent.empty());
    m_xHost.m_bHasMode = false;
    EXPECT_TRUE(Handle(ServerText(26, "without a mode")));
    EXPECT_STREQ(pxConsole->GetOutput().c_str(), "ERROR: no such command");
    rxMode.GetConsoles().Destroy();
}

CEvtPointer ServerTableCmd(int32_t p_iServers, const char* p_pkPrefix)
{
    DynArray<YStr> vsTexts;
    for (int32_t iServer = 0; iServer < p_iServers; ++iServer) {
        for (int32_t iColumn = 0; iColumn < cln::kiServerTableColumns; ++iColumn) {
            // The texts form one flat list, row after row. Each names its own place, so "a1.16" is
            // column 16 of server 1 in table a, and a lookup with a wrong offset would show.
            vsTexts.AddEntry(YStr::Create("%s%d.%d", p_pkPrefix, iServer, iColumn));
        }
    }
    CEvtPointer xMsg;
    EXPECT_TRUE(ZEM::BuildSGameCmd64(xMsg, vsTexts));
    return xMsg;
}

// The browsed servers arrive as command 64 and the lobby lookups answer from
// them; a damaged table never replaces the one held.
TEST_F(GameCmdHandlerTest, BrowsedServersReachTheServerTable)
{
    tltest::CLogCapture xLog;
    // A reference to the host's own vector. Accepted tables are moved into that same vector, so
    // the name keeps showing the current table.
    const std::vector<YStr>& krTable = m_xHost.m_vsServerTable;
    EXPECT_TRUE(Handle(ServerTableCmd(2, "a")));
    EXPECT_EQ(cln::GetOpenServerCount(krTable), 2);
    struct TLookup
    {
        int32_t m_iIndex;
        int32_t m_iColumn;
        const char* m_pkText;
    };
    // Column 16 is the last one. A column outside the row, such as 17 or -1, falls back to column
    // 0, while a server index outside the table gives an empty text.
    for (const TLookup& krCase : {TLookup{0, 0, "a0.0"}, TLookup{1, 16, "a1.16"}, TLookup{1, 17, "a1.0"},
                                  TLookup{1, -1, "a1.0"}, TLookup{2, 1, ""}, TLookup{-1, 1, ""}}) {
        EXPECT_STREQ(cln::GetServerInfo(krTable, krCase.m_iIndex, krCase.m_iColumn).c_str(), krCase.m_pkText)
            << krCase.m_iIndex << "/" << krCase.m_iColumn;
    }

    // Cut inside its texts, or with a count far beyond its bytes.
    const CEvtPointer xNew = ServerTableCmd(1, "b");
    const std::vector<uint8_t> viBytes(xNew->GetPayload(), xNew->GetPayload() + xNew->GetPayloadSize());
    // The 12 bytes are the four-byte head and the first 8 bytes of the table, so the message ends
    // long before its texts do.
    EXPECT_TRUE(Handle(CEvtPointer(AllocMessageData(GameCmdTag(), viBytes.data(), 12, 0))));
    // The count reads 0x7FFFFFFF, but only one text of length 1 follows. Memory must not be set
    // aside on the word of the count.
    EXPECT_TRUE(Handle(RawGameCmd(64, {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 'x'})));
    // Both messages were taken, yet the count still says 1: the host was never offered a partial
    // table, and the old texts still answer.
    EXPECT_EQ(m_xHost.m_iServerTables, 1);
    EXPECT_STREQ(cln::GetServerInfo(krTable, 1, 0).c_str(), "a1.0");

    // An empty list means no servers; without a mode nothing is taken.
    EXPECT_TRUE(Handle(ServerTableCmd(0, "")));
    EXPECT_EQ(cln::GetOpenServerCount(krTable), 0);
    m_xHost.m_bHasMode = false;
    EXPECT_TRUE(Handle(xNew));
    EXPECT_EQ(m_xHost.m_iServerTables, 2);
}

// Every command's payload cut at each byte and with each byte damaged:
// the handler must neither crash nor read past the block.
TEST_F(GameCmdHandlerTest, HostilePayloadsNeverCrash)
{
    tltest::CLogCapture xLog;
    std::vector<CEvtPointer> vxMsgs = {Cmd5(0),
                                       Cmd6(0),
                                       Chat(0x04, "hello there"),
                                       NoArgs(28),
                                       ServerText(10, "an error"),
                                       ServerText(26, "a result"),
                                       ServerTableCmd(1, "s")};
    // With consoles in place the server texts are processed to the end; without them they would be
    // dropped before their bytes matter.
    m_xHost.m_xMode.GetConsoles().Create(m_xHost.m_xMode.GetScripts().GetSystem(), "", nullptr);
    CEvtPointer xMsg;
    ASSERT_TRUE(ZEM::BuildSGameCmd7(xMsg, 0.5f, "loading"));
    // The list keeps its own reference to the message, so the variable can be filled again for the
    // next one.
    vxMsgs.push_back(xMsg);
    ASSERT_TRUE(ZEM::BuildSGameCmd15(xMsg, 1));
    vxMsgs.push_back(xMsg);
    ASSERT_TRUE(ZEM::BuildSGameCmd36(xMsg, "a longer event text"));
    vxMsgs.push_back(xMsg);
    ASSERT_TRUE(ZEM::BuildSGameCmd72(xMsg, 1, 1.5f));
    vxMsgs.push_back(xMsg);
    // These two are raw because they carry short made-up records, which the handler has to survive
    // even before a byte is damaged.
    vxMsgs.push_back(RawGameCmd(76, {2, 2, 0, 0, 0, 1, 2}));
    vxMsgs.push_back(RawGameCmd(13, {2, 0, 0, 0, 1}));
    ASSERT_TRUE(ZEM::BuildSGameCmd81(xMsg, 2, Vec3(1.0f, 2.0f, 3.0f)));
    vxMsgs.push_back(xMsg);
    // Matches the chat mask 0x04, so the intact chat message gets past the receiver check and its
    // text is really read.
    m_xHost.m_xMode.m_iPlayerID = 2;
    for (const CEvtPointer& krWhole : vxMsgs) {
        const uint32_t iPayload = krWhole->GetPayloadSize();
        std::vector<uint8_t> viBytes(krWhole->GetPayload(), krWhole->GetPayload() + iPayload);
        // Cuts start at 2 because a shorter block has no complete command number and could not be
        // recognised. The last round is the whole message, which checks that the uncut form is
        // taken too.
        for (uint32_t iCut = 2; iCut <= iPayload; ++iCut) {
            CEvtPointer xCut(AllocMessageData(GameCmdTag(), viBytes.data(), iCut, 0));
            EXPECT_TRUE(Handle(xCut));
        }
        // The first two bytes stay as they are, so each damaged message still reaches the row it
        // belongs to. 0xFF turns lengths, counts and indices into huge or negative values.
        for (uint32_t iByte = 2; iByte < iPayload; ++iByte) {
            // A fresh copy for each round keeps the damage to a single byte at a time.
            std::vector<uint8_t> viDamaged = viBytes;
            viDamaged[iByte] = 0xFF;
            CEvtPointer xDamaged(AllocMessageData(GameCmdTag(), viDamaged.data(), iPayload, 0));
            EXPECT_TRUE(Handle(xDamaged));
        }
    }
}

}  // namespace
