// The automatic sequence player over a recording application host: the
// fade-out, the load from either folder, the run's saved and restored
// state, the actors' final places and the failed and repeated requests.
#include "SeqFakeObjs.h"
#include "SeqTestSupport.h"
#include "clnSeq/clnActor.h"
#include "clnSeq/clnAutoSeqPlayer.h"
#include "clnSeq/clnSeqScreenFilters.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "veskCore/veskCamParams.h"
#include "yem/yArc.h"
#include "yem/yConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

using namespace seqtest;

namespace {

// An application host that records what the player asks of it. It registers itself with the player
// when built and removes itself when destroyed; copying is deleted because the player holds its
// address. Events go to a text journal, while paired requests such as windows and cursor are
// counted, so that an unbalanced pair shows up as a number other than 0.
class PlayerHost : public SeqHost, public cln::IAutoSeqHost
{
public:
    PlayerHost() { cln::CAutoSeqPlayer::SetHost(this); }
    ~PlayerHost() override { cln::CAutoSeqPlayer::SetHost(nullptr); }
    PlayerHost(const PlayerHost&) = delete;
    PlayerHost& operator=(const PlayerHost&) = delete;

    // The same filter object is stepped by PlayerBench::Frame, which is how a test moves the
    // player's fade along.
    cln::ISeqScreenFilters* GetScreenFilters() override { return &m_xFilters; }

    YConfig* GetConfig() override { return m_pxConfig; }
    bool GetTimeSyncEnabled() override { return m_bSync; }
    void SetTimeSyncEnabled(bool p_bOn) override
    {
        m_bSync = p_bOn;
        Note(p_bOn ? "sync on" : "sync off");
    }
    bool GetUIState(bool& po_rbVisible, uint32_t& po_riColour) override
    {
        po_rbVisible = m_bUIVisible;
        po_riColour = m_iUIColour;
        return true;
    }
    void SetUIVisible(bool p_bVisible) override
    {
        m_bUIVisible = p_bVisible;
        Note(p_bVisible ? "ui shown" : "ui hidden");
    }
    void SetUIColour(uint32_t p_iColour) override { m_iUIColour = p_iColour; }
    void SetSequenceRunning(bool p_bOn) override { Note(p_bOn ? "running" : "not running"); }
    void CreateBlockingWindow() override { ++m_iWindows; }
    void DestroyBlockingWindow() override { --m_iWindows; }
    // Counts up and down as the Win32 ShowCursor does: -1 while a run hides the cursor, 0 once it
    // is given back. A run that hid it twice would leave -2.
    void ShowCursor(bool p_bShow) override { m_iCursor += p_bShow ? 1 : -1; }
    void HideDesktopWindows() override { Note("desktop hidden"); }
    void RestoreDesktopWindows() override { Note("desktop restored"); }
    void SetDesktopCapture(bool p_bOn) override { Note(p_bOn ? "capture" : "release"); }
    void TickWindows() override {}
    bool GetOcclusion() override { return m_bOcclusion; }
    void SetOcclusion(bool p_bOn) override { m_bOcclusion = p_bOn; }
    std::vector<CClntHndl> GetSelection() override { return m_vxSelection; }
    void SetSelection(const std::vector<CClntHndl>& p_krvxHandles) override { m_vxSelection = p_krvxHandles; }
    void CallMusicMgr(const char* p_pkMethod, const YStr* p_pkArgument) override
    {
        // The argument follows after a space, as in "music OnSequenceStart -silence-"; without one
        // the line ends at the method name.
        Note(std::string("music ") + p_pkMethod +
             (p_pkArgument != nullptr ? " " + std::string(p_pkArgument->c_str()) : ""));
    }
    void RaiseSequenceStart(const YStr& p_krPath) override { Note("start event " + std::string(p_krPath.c_str())); }
    void RaiseSequenceEnd(const YStr& p_krPath, const YStr& p_krCamera, bool p_bQuit) override
    {
        // The camera stands in quotes so that an empty one stays visible in the journal, as ''.
        Note("end event " + std::string(p_krPath.c_str()) + " '" + p_krCamera.c_str() + "' " +
             (p_bQuit ? "quit" : "stay"));
    }
    // Keeps positions in the order sent; the object's id and rotation are dropped, so tests can
    // check just the count and the place.
    void SendActorPlace(const CGuid&, const Vec3& p_krvPos, const Quat&) override { m_vvSent.push_back(p_krvPos); }
    void SetViewCamera(const Vesk::CCameraParams&) override { Note("camera restored"); }

    void Note(const std::string& p_krLine) { m_vsJournal.push_back(p_krLine); }
    // The whole line must match, and it may stand anywhere in the journal. Order is not checked,
    // so a test that cares about the last line looks at m_vsJournal itself.
    bool Noted(const std::string& p_krLine) const
    {
        return std::find(m_vsJournal.begin(), m_vsJournal.end(), p_krLine) != m_vsJournal.end();
    }

    cln::CSeqScreenFilters m_xFilters;
    YConfig* m_pxConfig = nullptr;
    // Sync, UI and occlusion begin switched on, the opposite of what a run sets, so both the
    // change and its undoing can be seen.
    bool m_bSync = true;
    bool m_bUIVisible = true;
    uint32_t m_iUIColour = 0xFF123456u;
    int32_t m_iWindows = 0;
    int32_t m_iCursor = 0;
    bool m_bOcclusion = true;
    std::vector<CClntHndl> m_vxSelection;
    std::vector<std::string> m_vsJournal;
    std::vector<Vec3> m_vvSent;
};

// A data root with "Demo.seq" of 2 s (two actors) under the sequences
// folder and "Other.seq" only under "/Data/".
struct PlayerBench
{
    PlayerBench()
    {
        m_xConfig.SetSaveAtExit(false);
        m_xHost.m_pxConfig = &m_xConfig;
        m_xHost.m_xMode.m_iKind = cln::IModeView::kiKindGame;
        m_xHost.m_sDataRoot = m_xDir.Path().string().c_str();
        std::filesystem::create_directories(m_xDir.Path() / "Data" / "Base" / "Sequences");
        // The hero must exist before Demo.seq is written, because Write() looks up its id for the
        // actor.
        m_xHero = m_xObjs.Add("hero", 1);
        m_xObjs.Obj(m_xHero).m_xPlace.m_vPos = Vec3(1.0f, 2.0f, 3.0f);
        Write((m_xDir.Path() / "Data" / "Base" / "Sequences" / "Demo.seq").string(), true);
        Write((m_xDir.Path() / "Data" / "Other.seq").string(), false);
        // The clock stands at 100 when a test begins, so a fade of 2 s started at once is over at
        // 102.
        At(100.0);
    }
    // An ASSERT in here returns from Write() alone, not from the constructor that called it; the
    // failure is still reported for the test.
    void Write(const std::string& p_krPath, bool p_bActor)
    {
        CSequence xSequence(0.0);
        xSequence.SetLength(2.0);
        xSequence.SetMarkOut(2.0);
        if (p_bActor) {
            ASSERT_NE(xSequence.AddActor(m_xObjs.GetGuid(m_xHero)), nullptr);
        }
        YArc xArc;
        ASSERT_TRUE(xArc.OpenWrite(p_krPath.c_str()));
        // A zero word goes in front of the sequence. Both writes must keep this order, since the
        // player reads the finished file back from disk.
        uint32_t iFileWord = 0;
        ::DoYArc(xArc, iFileWord);
        xSequence.DoYArc(xArc);
        // Closing is checked as well, so a file that was not written out in full fails here rather
        // than later as a puzzling load error.
        ASSERT_EQ(xArc.Close(), 0);
    }
    void At(double p_fNow) { m_xHost.m_xTime.m_fNow = p_fNow; }
    // One frame: the fade and the sequence step to the time.
    void Frame(double p_fNow)
    {
        // The order matters: the clock first, then the fade, whose end makes the player load the
        // sequence. Asking for the sequence after that lets a newly loaded one take its first step
        // in the same frame.
        At(p_fNow);
        (void)m_xHost.m_xFilters.GetFade()->Update(false);
        // Asked for anew in each frame: it is null until the fade is over, and null again once a
        // run has ended.
        if (CSequence* pxSequence = cln::CAutoSeqPlayer::GetSequence()) {
            pxSequence->Refresh();
        }
    }
    // The restore and quit flags keep their defaults, so a plain request ends with 'cam' and
    // "stay" in the end event. Tests that want more set the flags themselves.
    static cln::SeqStartRequest Request(const char* p_pkFile)
    {
        cln::SeqStartRequest xRequest;
        xRequest.m_sFile = p_pkFile;
        xRequest.m_sCameraData = "cam";
        return xRequest;
    }

    // The folder comes first because the configuration and the sequence files live in it. The
    // configuration comes before the host, which keeps a pointer to it, and so outlives the host.
    tltest::CTempDir m_xDir{"autoseq"};
    YConfig m_xConfig{tltest::TempBaseFolders(m_xDir.Path() / "config"), "Co", "Prod"};
    PlayerHost m_xHost;
    FakeObjs m_xObjs;
    CClntHndl m_xHero;
};

}  // namespace

TEST(SeqAutoPlayer, ARunFadesOutLoadsPlaysAndGivesEverythingBack)
{
    PlayerBench xBench;
    PlayerHost& rxHost = xBench.m_xHost;
    const CClntHndl xSelected = xBench.m_xObjs.Add("chosen", 5);
    rxHost.m_vxSelection = {xSelected};
    // With 2 s set, the frame at 101 falls in mid-fade and finds no sequence yet, while the one at
    // 102 ends the fade and loads it.
    xBench.m_xConfig.SetF(cln::CAutoSeqPlayer::kpkFadeOutKey, 2.0f);
    cln::CAutoSeqPlayer::Start(PlayerBench::Request("Demo.seq"));
    EXPECT_TRUE(cln::CAutoSeqPlayer::IsRunning());
    // The clock sync, the blocking window and the cursor are taken as soon as the run starts,
    // before the file is loaded.
    EXPECT_FALSE(rxHost.m_bSync);
    EXPECT_EQ(rxHost.m_iWindows, 1);
    EXPECT_EQ(rxHost.m_iCursor, -1);
    EXPECT_EQ(rxHost.m_xFilters.GetFade()->GetMode(), CFXSeqFilterFade::kiFadingOut);
    xBench.Frame(101.0);
    EXPECT_EQ(cln::CAutoSeqPlayer::GetSequence(), nullptr);

    xBench.Frame(102.0);
    CSequence* pxSequence = cln::CAutoSeqPlayer::GetSequence();
    ASSERT_NE(pxSequence, nullptr);
    EXPECT_TRUE(pxSequence->IsPlaying());
    EXPECT_TRUE(rxHost.Noted("ui hidden"));
    EXPECT_TRUE(rxHost.Noted("desktop hidden"));
    EXPECT_TRUE(rxHost.Noted("music OnSequenceStart -silence-"));
    EXPECT_TRUE(rxHost.Noted("start event Demo.seq"));
    EXPECT_FALSE(rxHost.m_bOcclusion);
    EXPECT_TRUE(rxHost.m_vxSelection.empty());

    // Without restore the actor stays where the sequence left it, and the
    // end of the actor does not take it back to where it was taken.
    pxSequence->GetActor(0)->SetSavedPlace(Vec3(5.0f, 5.0f, 5.0f), Quat());
    // The sequence lasts 2 s, so 2.5 s is past its end and this Refresh() ends the run. The player
    // then holds no sequence, and pxSequence is not used again.
    xBench.Frame(pxSequence->GetStartTime() + 2.5);
    EXPECT_FALSE(cln::CAutoSeqPlayer::IsRunning());
    EXPECT_EQ(cln::CAutoSeqPlayer::GetSequence(), nullptr);
    ASSERT_EQ(rxHost.m_vvSent.size(), 1u);
    // The hero stood at x = 1 and the saved place was set to x = 5, so 1 shows that the saved
    // place was not applied.
    EXPECT_EQ(rxHost.m_vvSent[0].x, 1.0f);
    EXPECT_EQ(xBench.m_xObjs.Obj(xBench.m_xHero).m_xPlace.m_vPos.x, 1.0f);
    EXPECT_TRUE(rxHost.Noted("end event Demo.seq 'cam' stay"));
    EXPECT_TRUE(rxHost.Noted("music OnSequenceEnd"));
    EXPECT_TRUE(rxHost.Noted("desktop restored"));
    EXPECT_TRUE(rxHost.m_bSync);
    EXPECT_TRUE(rxHost.m_bOcclusion);
    EXPECT_EQ(rxHost.m_vxSelection, std::vector<CClntHndl>({xSelected}));
    EXPECT_EQ(rxHost.m_iWindows, 0);
    EXPECT_EQ(rxHost.m_iCursor, 0);
    // This must come last, after the end event and the restoring calls have been noted.
    EXPECT_EQ(rxHost.m_vsJournal.back(), "not running");
    // Black until the server fades in; the UI shows again with it.
    EXPECT_EQ(rxHost.m_xFilters.GetFade()->GetValue(), 255);
    cln::CAutoSeqPlayer::FadeIn();
    EXPECT_EQ(rxHost.m_xFilters.GetFade()->GetMode(), CFXSeqFilterFade::kiFadingIn);
    EXPECT_TRUE(rxHost.m_bUIVisible);
}

TEST(SeqAutoPlayer, EscapeDuringTheFadeLoadsAndStopsWithRestoredActorsAndCamera)
{
    PlayerBench xBench;
    PlayerHost& rxHost = xBench.m_xHost;
    cln::SeqStartRequest xRequest = PlayerBench::Request("Demo.seq");
    xRequest.m_bRestoreActors = true;
    xRequest.m_bRestoreCamera = true;
    xRequest.m_bQuitAfter = true;
    cln::CAutoSeqPlayer::Start(xRequest);
    xBench.Frame(100.5);
    // Skipping in mid-fade still loads the file before ending the run, so one call yields both the
    // start and the end event.
    cln::CAutoSeqPlayer::Skip();
    EXPECT_FALSE(cln::CAutoSeqPlayer::IsRunning());
    EXPECT_TRUE(rxHost.Noted("start event Demo.seq"));
    EXPECT_TRUE(rxHost.Noted("camera restored"));
    // The request named "cam", but with the camera restored the end event carries an empty name.
    EXPECT_TRUE(rxHost.Noted("end event Demo.seq '' quit"));
    ASSERT_EQ(rxHost.m_vvSent.size(), 1u);
    EXPECT_EQ(rxHost.m_vvSent[0].x, 1.0f);
    EXPECT_EQ(rxHost.m_iCursor, 0);
    EXPECT_EQ(rxHost.m_iWindows, 0);
}

TEST(SeqAutoPlayer, RestoredActorsGoBackToWhereTheyWereTaken)
{
    PlayerBench xBench;
    cln::SeqStartRequest xRequest = PlayerBench::Request("Demo.seq");
    xRequest.m_bRestoreActors = true;
    cln::CAutoSeqPlayer::Start(xRequest);
    xBench.Frame(102.0);
    CSequence* pxSequence = cln::CAutoSeqPlayer::GetSequence();
    ASSERT_NE(pxSequence, nullptr);
    // Moves the saved place away from where the hero stands. Otherwise restoring the actor and
    // leaving it alone would both give x = 1.
    pxSequence->GetActor(0)->SetSavedPlace(Vec3(5.0f, 5.0f, 5.0f), Quat());
    xBench.Frame(pxSequence->GetStartTime() + 2.5);
    ASSERT_EQ(xBench.m_xHost.m_vvSent.size(), 1u);
    EXPECT_EQ(xBench.m_xHost.m_vvSent[0].x, 5.0f);
    EXPECT_EQ(xBench.m_xObjs.Obj(xBench.m_xHero).m_xPlace.m_vPos.x, 5.0f);
}

TEST(SeqAutoPlayer, FilesUnderDataPlayAndMissingOrRefusedFilesStillEndTheRun)
{
    tltest::CLogCapture xLog;
    PlayerBench xBench;
    PlayerHost& rxHost = xBench.m_xHost;
    cln::CAutoSeqPlayer::Start(PlayerBench::Request("Other.seq"));
    cln::CAutoSeqPlayer::Skip();
    EXPECT_TRUE(rxHost.Noted("start event Other.seq"));
    EXPECT_TRUE(rxHost.Noted("end event Other.seq 'cam' stay"));
    // Other.seq was written without an actor, so there is no final place to send.
    EXPECT_TRUE(rxHost.m_vvSent.empty());

    for (const char* pkName : {"Missing.seq", "../x"}) {
        // Cleared for each name, so a line from an earlier run cannot satisfy the checks below.
        rxHost.m_vsJournal.clear();
        cln::CAutoSeqPlayer::Start(PlayerBench::Request(pkName));
        xBench.Frame(110.0);
        EXPECT_FALSE(cln::CAutoSeqPlayer::IsRunning()) << pkName;
        // The end event goes out although no start event did, so whoever waits for the end of a
        // run is not left waiting when the file cannot be loaded.
        EXPECT_TRUE(rxHost.Noted(std::string("end event ") + pkName + " 'cam' stay")) << pkName;
        EXPECT_FALSE(rxHost.Noted(std::string("start event ") + pkName)) << pkName;
        EXPECT_EQ(rxHost.m_iCursor, 0) << pkName;
        EXPECT_EQ(rxHost.m_iWindows, 0) << pkName;
        EXPECT_TRUE(rxHost.m_bSync) << pkName;
    }
    EXPECT_TRUE(xLog.Has("Missing.seq' can't be open to read"));
    // The name is joined to "/Data/" as it was given, so the message shows the path with its "..".
    EXPECT_TRUE(xLog.Has("sequence file '/Data/../x' can't be open to read"));
}

TEST(SeqAutoPlayer, ASecondRequestEndsTheFirstRunBeforeStarting)
{
    PlayerBench xBench;
    PlayerHost& rxHost = xBench.m_xHost;
    cln::CAutoSeqPlayer::Start(PlayerBench::Request("Demo.seq"));
    xBench.Frame(102.0);
    ASSERT_NE(cln::CAutoSeqPlayer::GetSequence(), nullptr);
    // Start() ends the playing run itself. Had the first run not been wound up, the cursor would
    // stand at -2 and the windows at 2.
    cln::CAutoSeqPlayer::Start(PlayerBench::Request("Other.seq"));
    EXPECT_TRUE(rxHost.Noted("end event Demo.seq 'cam' stay"));
    EXPECT_EQ(rxHost.m_iCursor, -1);
    EXPECT_EQ(rxHost.m_iWindows, 1);
    cln::CAutoSeqPlayer::Skip();
    EXPECT_EQ(rxHost.m_iCursor, 0);
    EXPECT_EQ(rxHost.m_iWindows, 0);
    // Another sequence's start and stop are not the player's.
    CSequence xOther(0.0);
    xOther.SetLength(1.0);
    xOther.SetMarkOut(1.0);
    rxHost.m_vsJournal.clear();
    xOther.Play();
    xOther.Stop();
    EXPECT_TRUE(rxHost.m_vsJournal.empty());
}

TEST(SeqAutoPlayer, SequencePathsDropEverythingUpToTheirFolder)
{
    // Backslashes become slashes, and the longest known folder is dropped. Cutting at "Data" alone
    // would leave "Base/Sequences/a/b.seq".
    EXPECT_EQ(cln::CAutoSeqPlayer::SequencePath(YStr("C:\\Game\\Data\\Base\\Sequences\\a\\b.seq")), YStr("a/b.seq"));
    EXPECT_EQ(cln::CAutoSeqPlayer::SequencePath(YStr("/root/Data/x.seq")), YStr("x.seq"));
    EXPECT_EQ(cln::CAutoSeqPlayer::SequencePath(YStr("x.seq")), YStr("x.seq"));
}

TEST(SeqAutoPlayer, AbandoningARunAtProgramEndGivesTheCursorAndClockBack)
{
    PlayerBench xBench;
    PlayerHost& rxHost = xBench.m_xHost;
    cln::CAutoSeqPlayer::Start(PlayerBench::Request("Demo.seq"));
    xBench.Frame(102.0);
    ASSERT_NE(cln::CAutoSeqPlayer::GetSequence(), nullptr);
    // Unlike Skip(), this sends no end event; it drops the sequence and gives back the cursor and
    // the clock sync.
    cln::CAutoSeqPlayer::Abandon();
    EXPECT_FALSE(cln::CAutoSeqPlayer::IsRunning());
    EXPECT_EQ(cln::CAutoSeqPlayer::GetSequence(), nullptr);
    EXPECT_EQ(rxHost.m_iCursor, 0);
    EXPECT_TRUE(rxHost.m_bSync);
    EXPECT_FALSE(rxHost.Noted("end event Demo.seq 'cam' stay"));
}
