// Playback on the game clock: the settings and the sound track, the
// frame-by-frame stepping of the global items, the camera choice, the
// playback states, the hiding of region objects and time-factor items.
#include "SeqFakeObjs.h"
#include "SeqTestSupport.h"
#include "clnSeq/clnActor.h"
#include "clnSeq/clnItemTimeFactor.h"
#include "clnSeq/clnItemVisPath.h"
#include "clnSeq/clnSeqCamera.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "veskCore/veskCamParams.h"
#include "zem/zemRegionBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace seqtest;

namespace {

// Finds the text anywhere in a captured log line, so a test can give just a fixed part of a
// message. Lines() is reached without an object, so each test that calls this keeps its own
// CLogCapture in scope while the code under test runs.
bool PlayHasLine(const std::string& p_krText)
{
    for (const std::string& krLine : tltest::CLogCapture::Lines()) {
        if (krLine.find(p_krText) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Counts lines that begin with the prefix: rfind with position 0 can match only at the start of
// the line. "track open" therefore counts a line such as "track open <path>" whatever path
// follows, but not a line that has these words further on.
int32_t CountLines(const std::vector<std::string>& p_krvsLines, const std::string& p_krPrefix)
{
    int32_t iCount = 0;
    for (const std::string& krLine : p_krvsLines) {
        iCount += krLine.rfind(p_krPrefix, 0) == 0 ? 1 : 0;
    }
    return iCount;
}

// A data root with the sequences folder's files, and a host pointing there.
struct SetupBench
{
    // Sets the data root and the mode before any sequence exists, because the CSequence
    // constructor already reads the setup and may open the sound track. A null p_pkSetup writes no
    // file, which is how the case without a setup file is made; an empty string would still write
    // one.
    explicit SetupBench(const char* p_pkSetup, int32_t p_iModeKind = cln::IModeView::kiKindLevelEditor)
    {
        m_xHost.m_sDataRoot = YStr(m_xDir.Path().string().c_str());
        m_xHost.m_xMode.m_iKind = p_iModeKind;
        if (p_pkSetup != nullptr) {
            m_xDir.Write("Data/Base/Sequences/Setup.ini", p_pkSetup);
        }
    }
    // Builds the sequence on demand, so a test can first write more files or start a log capture.
    // The sequence takes no host argument, yet works against m_xHost, so the host has to be in
    // place by then.
    CSequence& Make()
    {
        m_pxSequence = std::make_unique<CSequence>(0.0);
        return *m_pxSequence;
    }
    std::vector<std::string>& Track() { return m_xHost.m_xSoundJournal.m_vsLines; }
    std::string Root() const { return m_xDir.Path().string(); }

    // Members are destroyed in reverse order: the sequence goes first, then the host it works
    // against, and the folder with the setup files last. Keep this declaration order.
    tltest::CTempDir m_xDir{"seqsetup"};
    SeqHost m_xHost;
    std::unique_ptr<CSequence> m_pxSequence;
};

TEST(SequenceSetup, WithoutSetupFileNothingIsReadAndTheErrorNamesThePath)
{
    SetupBench xBench(nullptr);
    // The capture has to start before Make(), since the constructor is what tries to load the file
    // and logs the error.
    tltest::CLogCapture xLog;
    CSequence& rxSequence = xBench.Make();
    EXPECT_TRUE(PlayHasLine("can't load setup file: '" + xBench.Root() + "/Data/Base/Sequences/Setup.ini'"));
    // The fallback passed in comes back, which shows that the settings hold no "Sound" value at
    // all.
    EXPECT_EQ(rxSequence.GetSettings().GetValueS("Sound", YStr("none")), YStr("none"));
    EXPECT_TRUE(xBench.Track().empty());
}

TEST(SequenceSetup, TheSoundTrackOpensUnderTheDataRootWhenTheModeAllowsIt)
{
    SetupBench xBench("Setup { Sound = 'voice.wav' SoundPath = 'Audio/Seq' }");
    CSequence& rxSequence = xBench.Make();
    EXPECT_EQ(rxSequence.GetSoundFile(), YStr("voice.wav"));
    ASSERT_EQ(CountLines(xBench.Track(), "track open"), 1);
    // The open line is the last one the constructor leaves in the track journal, so back() reaches
    // the path that was opened.
    EXPECT_NE(xBench.Track().back().find("Audio/Seq/voice.wav"), std::string::npos);
    // The confined path has forward slashes only.
    std::string sRoot = xBench.Root();
    std::replace(sRoot.begin(), sRoot.end(), '\\', '/');
    EXPECT_NE(xBench.Track().back().find(sRoot), std::string::npos);
    // Mode 1 never opens one; mode 2 does outside the game mode only.
    struct Case
    {
        int32_t m_iMode;
        int32_t m_iModeKind;
        bool m_bOpens;
    };
    const Case kaxCases[] = {
        {0, cln::IModeView::kiKindGame, true},
        {1, cln::IModeView::kiKindLevelEditor, false},
        {2, cln::IModeView::kiKindGame, false},
        {2, cln::IModeView::kiKindLevelEditor, true},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_iMode);
        // Clearing the journal drops the lines of construction and of the previous case. The
        // counts below then cover just this case's mode change and LoadSetup() call.
        xBench.Track().clear();
        xBench.m_xHost.m_xMode.m_iKind = krCase.m_iModeKind;
        rxSequence.SetLipSyncSoundMode(krCase.m_iMode);
        rxSequence.LoadSetup();
        EXPECT_EQ(CountLines(xBench.Track(), "track open"), krCase.m_bOpens ? 1 : 0);
        // Each load rewinds the track once, also in the two cases where none is opened.
        EXPECT_EQ(CountLines(xBench.Track(), "track rewind"), 1);
    }
}

TEST(SequenceSetup, TheLocalSettingFileJoinsSetupAndBadNamesAreRefused)
{
    SetupBench xBench("Setup { SoundPath = 'Audio' }");
    xBench.m_xDir.Write("Data/Base/Sequences/sub/local.ini", "Local { Sound = 'local.wav' SoundPath = 'Ignored' }");
    CSequence& rxSequence = xBench.Make();
    // The folder part up to "Sequences/" is cut off although this path is not under the bench's
    // data root. What is left, "sub/local.ini", is the name kept and the one looked up below the
    // bench's own sequences folder.
    rxSequence.SetSettingFile(YStr("C:/Game/Data/Base/Sequences/sub/local.ini"));
    EXPECT_EQ(rxSequence.GetSettingFile(), YStr("sub/local.ini"));
    // Setup's values stay; the local file adds what Setup lacks.
    EXPECT_EQ(rxSequence.GetSettings().GetValueS("SoundPath", YStr()), YStr("Audio"));
    // Exactly one open since construction: Setup.ini has no Sound, so nothing opens until the
    // local file supplies 'local.wav'. The track path then mixes both files, with "Audio" from
    // Setup and the file name from the local one.
    ASSERT_EQ(CountLines(xBench.Track(), "track open"), 1);
    EXPECT_NE(xBench.Track().back().find("Audio/local.wav"), std::string::npos);

    struct Case
    {
        const char* m_pkName;
        const char* m_pkLine;
    };
    // The two names fail at different stages. "../x.ini" is turned down for its form, while
    // "missing.ini" is an acceptable name whose file can't be read. The second text stops at the
    // quote because the rest of the message is not fixed.
    const Case kaxCases[] = {
        {"../x.ini", "setting file name refused: '../x.ini'"},
        {"missing.ini", "can't load local setting file: '"},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        xBench.Track().clear();
        // A fresh capture for each case, made before the call whose message is checked.
        tltest::CLogCapture xLog;
        rxSequence.SetSettingFile(YStr(krCase.m_pkName));
        EXPECT_TRUE(PlayHasLine(krCase.m_pkLine));
        EXPECT_EQ(CountLines(xBench.Track(), "track open"), 0);
    }
}

TEST(SequenceSetup, ASoundNameLeavingTheDataRootIsRefused)
{
    SetupBench xBench("Setup { Sound = '../../evil.wav' }");
    tltest::CLogCapture xLog;
    xBench.Make();
    EXPECT_TRUE(PlayHasLine("sound track name refused: '../../evil.wav'"));
    EXPECT_EQ(CountLines(xBench.Track(), "track open"), 0);
}

// A global item that notes its calls.
class RecItem : public CSeqGlobalItem
{
public:
    // The journal is held by reference, so several items can write into one list and a test sees
    // the order of calls across items, not just within one. Entries have the form "<name> <call>",
    // for instance "A start".
    RecItem(std::vector<std::string>& p_rvsJournal, const char* p_pkName, float p_fStart, float p_fLength)
        : m_rvsJournal(p_rvsJournal), m_sName(p_pkName)
    {
        SetStart(p_fStart, false);
        SetLength(p_fLength, false);
    }
    SeqGlobalKind GetKind() const override { return SeqGlobalKind::Fading; }
    const SeqItemWindowDesc& GetWindowDesc() const override { return TestItem::ms_xDesc; }
    void Reset() override { Note("reset"); }
    void Start(CSequence&) override { Note("start"); }
    void Update(CSequence&, float) override { Note("update"); }
    void End(CSequence&) override { Note("end"); }
    void OnStop(CSequence&) override { Note("stop"); }

private:
    void Note(const char* p_pkWhat) { m_rvsJournal.push_back(m_sName + " " + p_pkWhat); }
    std::vector<std::string>& m_rvsJournal;
    std::string m_sName;
};

// Runs of equal lines as "line xN".
std::vector<std::string> Runs(const std::vector<std::string>& p_krvsLines)
{
    std::vector<std::string> vsRuns;
    // The outer loop has no step of its own: i jumps to j, the first line that differs. The inner
    // loop always passes at least line i itself, so the loop ends. {"A update", "A update", "A
    // end"} becomes {"A update x2", "A end"}, and an empty list stays empty.
    for (size_t i = 0; i < p_krvsLines.size();) {
        size_t j = i;
        while (j < p_krvsLines.size() && p_krvsLines[j] == p_krvsLines[i]) {
            ++j;
        }
        vsRuns.push_back(j - i > 1 ? p_krvsLines[i] + " x" + std::to_string(j - i) : p_krvsLines[i]);
        i = j;
    }
    return vsRuns;
}

struct PlayBench : SeqBench
{
    // Sets the clock relative to the sequence's start time, so tests can write sequence times. It
    // only moves the clock; nothing is stepped until the test calls Update().
    void At(double p_fTime) { m_xHost.m_xTime.m_fNow = m_pxSequence->GetStartTime() + p_fTime; }
    void Add(const char* p_pkName, float p_fStart, float p_fLength)
    {
        // The item list takes ownership of the new item, and the items added through one bench
        // share m_vsJournal.
        m_pxSequence->GetGlobalItems().Insert(std::make_unique<RecItem>(m_vsJournal, p_pkName, p_fStart, p_fLength));
    }
    std::vector<std::string> m_vsJournal;
};

TEST(SequencePlay, OneUpdateStepsEveryFrameStartingAndEndingItemsInListOrder)
{
    PlayBench xBench;
    xBench.Add("A", 0.0f, 1.0f);
    xBench.Add("B", 1.0f, 1.0f);
    xBench.At(2.0);
    EXPECT_FALSE(xBench.m_pxSequence->Update());
    // Frames are 1/25 s long and an item's end is exclusive. A covers frames 0 to 24 and ends at
    // frame 25, where B starts; B covers 25 to 49 and ends at 50. At frame 25 A's end comes before
    // B's start because A is earlier in the list.
    EXPECT_EQ(Runs(xBench.m_vsJournal),
              (std::vector<std::string>{"A start", "A update x25", "A end", "B start", "B update x25", "B end"}));
    EXPECT_EQ(xBench.m_pxSequence->GetGlobalItems().GetCurrentFrame(), 50);
}

TEST(SequencePlay, SeekingBackResetsEveryItemRestartsTheDayTimeAndStepsFromZero)
{
    PlayBench xBench;
    xBench.Add("A", 0.0f, 1.0f);
    xBench.Add("B", 1.0f, 1.0f);
    xBench.At(3.0);
    xBench.m_pxSequence->Update();
    // Both journals are emptied after the forward run, so that what is checked below comes from
    // the seek back alone.
    xBench.m_vsJournal.clear();
    xBench.m_xHost.m_xJournal.m_vsLines.clear();
    xBench.At(1.0);
    xBench.m_pxSequence->Update();
    // All resets come first, then the stepping starts over at frame 0. The target of 1.0 s is
    // frame 25, which is itself stepped: A ends there, and B starts and gets its single update.
    EXPECT_EQ(Runs(xBench.m_vsJournal), (std::vector<std::string>{"A reset", "B reset", "A start", "A update x25",
                                                                  "A end", "B start", "B update"}));
    // The day-time item's start sets the weather again.
    EXPECT_EQ(CountLines(xBench.m_xHost.m_xJournal.m_vsLines, "weather off"), 1);
}

TEST(SequencePlay, AnItemOfLengthZeroStartsAndUpdatesOnceAndNeverEnds)
{
    PlayBench xBench;
    xBench.Add("C", 2.0f, 0.0f);
    xBench.At(5.0);
    xBench.m_pxSequence->Update();
    // The item starts at frame 50 and the clock goes on to frame 125, so an end would have shown
    // up had there been one.
    EXPECT_EQ(xBench.m_vsJournal, (std::vector<std::string>{"C start", "C update"}));
}

TEST(SequencePlay, ASeekFarAheadStepsOnlyTheFramesItemsNeed)
{
    PlayBench xBench;
    // At 25 frames a second the item starts at frame 2,000,000 and its 0.08 s are two frames,
    // while the target is frame 2,150,000. The journal pins what the item sees; stepping every
    // frame on the way would take over two million steps.
    xBench.Add("A", 80000.0f, 0.08f);
    xBench.At(86000.0);
    xBench.m_pxSequence->Update();
    EXPECT_EQ(Runs(xBench.m_vsJournal), (std::vector<std::string>{"A start", "A update x2", "A end"}));
}

// A Camera item showing a camera by GUID.
class CameraItem : public TestGlobalItem
{
public:
    CameraItem(float p_fStart, const CGuid& p_krCamera)
        : TestGlobalItem(SeqGlobalKind::Camera, p_fStart), m_xCamera(p_krCamera)
    {
    }
    // The item names its camera by GUID and the sequence looks it up among its own, which is why a
    // GUID it doesn't know can end in no active camera.
    CGuid GetCameraGuid() const override { return m_xCamera; }
    CGuid m_xCamera;
};

TEST(SequencePlay, TheCameraTrackPicksTheCameraOfTheLatestStartedItemOncePerTime)
{
    PlayBench xBench;
    CSequence& rxSequence = *xBench.m_pxSequence;
    const CGuid xFirst = rxSequence.AddCamera(YStr("first"), Vesk::CCameraParams())->GetGuid();
    const CGuid xSecond = rxSequence.AddCamera(YStr("second"), Vesk::CCameraParams())->GetGuid();
    // The later item is inserted first on purpose: the choice has to follow the start times, not
    // the order of insertion.
    rxSequence.GetCameraTrack().Insert(std::make_unique<CameraItem>(5.0f, xSecond));
    rxSequence.GetCameraTrack().Insert(std::make_unique<CameraItem>(0.0f, xFirst));
    // 4.99 s is less than one 0.04 s frame before the second item. The first camera must still be
    // active there, and the second one at exactly 5.0 s, so a start time counts as started.
    xBench.At(4.99);
    rxSequence.Update();
    EXPECT_EQ(rxSequence.GetActiveCameraIdx(), 0);
    xBench.At(5.0);
    rxSequence.Update();
    EXPECT_EQ(rxSequence.GetActiveCameraIdx(), 1);
    // The same time again picks nothing.
    rxSequence.SetActiveCameraIdx(-1);
    rxSequence.Update();
    EXPECT_EQ(rxSequence.GetActiveCameraIdx(), -1);
    // A camera the sequence lacks leaves none.
    rxSequence.GetCameraTrack().Insert(std::make_unique<CameraItem>(6.0f, CGuid()));
    xBench.At(6.5);
    // The index is -1 from the step above. Setting it to 1 first makes sure that the -1 checked
    // below was put there by Update().
    rxSequence.SetActiveCameraIdx(1);
    rxSequence.Update();
    EXPECT_EQ(rxSequence.GetActiveCameraIdx(), -1);
    EXPECT_EQ(rxSequence.GetActiveSeqCamera(), nullptr);
}

TEST(SequencePlay, PauseThenPlayResumesWhereItWasAndPlayAfterStopStartsAtMarkIn)
{
    PlayBench xBench;
    CSequence& rxSequence = *xBench.m_pxSequence;
    rxSequence.SetMarkIn(2.0);
    rxSequence.SetMarkOut(10.0);
    rxSequence.Play();
    EXPECT_TRUE(rxSequence.IsPlaying());
    EXPECT_DOUBLE_EQ(rxSequence.GetTime(), 2.0);
    xBench.At(4.0);
    rxSequence.Pause();
    EXPECT_EQ(rxSequence.GetStateFlags() & CSequence::kdwStatePaused, CSequence::kdwStatePaused);
    // Resuming must not set the clock, since that would move the playback position. The count of
    // clock settings is noted here and has to be the same after Play().
    const int32_t iSetTimes = xBench.m_xHost.m_xTime.m_iSetTimes;
    rxSequence.Play();
    EXPECT_EQ(xBench.m_xHost.m_xTime.m_iSetTimes, iSetTimes);
    EXPECT_DOUBLE_EQ(rxSequence.GetTime(), 4.0);
    EXPECT_EQ(rxSequence.GetStateFlags() & CSequence::kdwStatePaused, 0u);
    rxSequence.Stop();
    EXPECT_FALSE(rxSequence.IsPlaying());
    // Stop() moves the time to mark-out although playback had only reached 4.0. The next Play()
    // ignores that position and goes to mark-in, unlike a Play() after Pause().
    EXPECT_DOUBLE_EQ(rxSequence.GetTime(), 10.0);
    rxSequence.Play();
    EXPECT_DOUBLE_EQ(rxSequence.GetTime(), 2.0);
}

TEST(SequencePlay, AtMarkOutRepeatJumpsBackCaptureStopsAndOtherwisePlaybackStops)
{
    struct Case
    {
        const char* m_pkWhat;
        bool m_bRepeat;
        bool m_bCapture;
        bool m_bPlaying;
        double m_fTime;
    };
    const Case kaxCases[] = {
        {"plain", false, false, false, 8.0},
        {"repeat", true, false, true, 1.0},
        {"capture", false, true, false, 8.0},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkWhat);
        PlayBench xBench;
        // The item is longer than the marked range, so it is still running at 8.0 and can hear the
        // stop.
        xBench.Add("A", 0.0f, 20.0f);
        CSequence& rxSequence = *xBench.m_pxSequence;
        rxSequence.SetMarkIn(1.0);
        rxSequence.SetMarkOut(8.0);
        rxSequence.SetRepeat(krCase.m_bRepeat);
        if (krCase.m_bCapture) {
            // Capturing starts playback by itself, so Play() is not called in this case.
            rxSequence.CaptureStart(YStr("shots"));
        } else {
            rxSequence.Play();
        }
        // The clock overshoots mark-out by half a second. The overshoot is dropped: the time ends
        // at exactly 8.0, or at exactly 1.0 when repeating, not at 1.5.
        xBench.At(8.5);
        EXPECT_TRUE(rxSequence.Update());
        EXPECT_EQ(rxSequence.IsPlaying(), krCase.m_bPlaying);
        EXPECT_DOUBLE_EQ(rxSequence.GetTime(), krCase.m_fTime);
        EXPECT_EQ(rxSequence.GetStateFlags() & CSequence::kdwStateCapturing, 0u);
        const std::vector<std::string> vsCapture = {"capture shots 2", "capture stop"};
        EXPECT_EQ(xBench.m_xHost.m_xSoundJournal.m_vsLines, krCase.m_bCapture ? vsCapture : std::vector<std::string>());
        // Jumping back for a repeat is no stop, so the item is told nothing; the plain and the
        // capture case each tell it once.
        EXPECT_EQ(CountLines(xBench.m_vsJournal, "A stop"), krCase.m_bPlaying ? 0 : 1);
    }
}

TEST(SequencePlay, StopPutsEveryActorsObjectWhereItsPathIsAtMarkOut)
{
    // The path runs from the start (the origin) at 1 s to (10, 0, 0) at 3 s.
    for (const double fMarkOut : {2.0, 4.0}) {
        SCOPED_TRACE(fMarkOut);
        SeqHost xHost;
        FakeObjs xObjs;
        const CClntHndl xHero = xObjs.Add("hero", 1);
        CSequence xSequence(0.0);
        CActor& rxActor = *xSequence.AddActor(xObjs.GetGuid(xHero));
        auto pxItem = std::make_unique<CItemVisPath>();
        // The reference is taken before the item is moved into the actor, because the path is
        // filled only after that, through the actor's own item.
        CItemVisPath& rxItem = *pxItem;
        pxItem->SetStart(1.0f, false);
        rxActor.AddItem(std::move(pxItem));
        // Frame 75 is 3 s at 25 frames a second, the end of the path.
        rxItem.ObjectMoved(Vec3(10.0f, 0.0f, 0.0f), 75);
        xSequence.SetMarkOut(fMarkOut);
        xSequence.Refresh();
        xSequence.Play();
        // A frame of playback: the actor is at its start.
        xHost.m_xTime.m_fNow = 0.5;
        (void)xSequence.Update();
        // Emptied so that the single "follow hero" below is the work of Stop() and not of the
        // playback before it.
        xObjs.m_vsJournal.clear();
        xSequence.Stop();
        EXPECT_EQ(xObjs.Count("follow hero"), 1);
        const float fX = xObjs.Obj(xHero).m_xPlace.m_vPos.x;
        // Mark-out at 4 s is past the path's end, so the object rests at the last point, x = 10.
        // At 2 s it is on the way; the wide bounds just exclude both ends and leave the exact
        // interpolation open.
        if (fMarkOut > 3.0) {
            EXPECT_NEAR(fX, 10.0f, 1e-4f);
        } else {
            EXPECT_GT(fX, 0.5f);
            EXPECT_LT(fX, 9.5f);
        }
    }
}

TEST(SequencePlay, ModeTwoPlaysTheSoundTrackInTheLevelEditorOnly)
{
    for (const int32_t iKind : {cln::IModeView::kiKindLevelEditor, cln::IModeView::kiKindGame}) {
        SCOPED_TRACE(iKind);
        // The bench is always built in the level editor, so the track is open in both runs. The
        // mode kind changes only afterwards, which shows that it is asked again when playing,
        // pausing and stopping.
        SetupBench xBench("Setup { Sound = 'voice.wav' }", cln::IModeView::kiKindLevelEditor);
        CSequence& rxSequence = xBench.Make();
        xBench.m_xHost.m_xMode.m_iKind = iKind;
        xBench.Track().clear();
        rxSequence.Play();
        rxSequence.Pause();
        rxSequence.Stop();
        const bool bEditor = iKind == cln::IModeView::kiKindLevelEditor;
        const std::vector<std::string> vsPlayed = {"track at 0.000000", "track play", "track pause", "track stop"};
        EXPECT_EQ(xBench.Track(), bEditor ? vsPlayed : std::vector<std::string>());
    }
}

// The script owner's deletion: a playing sequence stops on its way out
// (its items hear it and the clock is paused), a stopped one just goes.
TEST(SequencePlay, DeleteSelfStopsAPlayingSequenceBeforeItGoes)
{
    for (const bool bPlaying : {true, false}) {
        SCOPED_TRACE(bPlaying);
        PlayBench xBench;
        xBench.Add("A", 0.0f, 30.0f);
        xBench.m_pxSequence->Play();
        if (!bPlaying) {
            xBench.m_pxSequence->Stop();
        }
        // The Stop() above has already noted an "A stop" in the second case; clearing leaves only
        // what the deletion itself causes.
        xBench.m_vsJournal.clear();
        EXPECT_EQ(xBench.m_xHost.m_xTime.IsRunning(), bPlaying);
        // release() makes the bench give up ownership first, so that its unique_ptr won't delete
        // the sequence a second time.
        xBench.m_pxSequence.release()->DeleteSelf();
        EXPECT_EQ(std::count(xBench.m_vsJournal.begin(), xBench.m_vsJournal.end(), "A stop"), bPlaying ? 1 : 0);
        EXPECT_FALSE(xBench.m_xHost.m_xTime.IsRunning());
        EXPECT_EQ(xBench.m_xHost.m_xMode.GetSequence(), nullptr);
    }
}

TEST(SequencePlay, ARefreshOfADirtySequenceRewindsThenStepsBackToItsTime)
{
    PlayBench xBench;
    xBench.Add("A", 0.0f, 1.0f);
    xBench.At(0.5);
    xBench.m_pxSequence->Update();
    xBench.m_vsJournal.clear();
    xBench.m_pxSequence->MarkDirty();
    xBench.m_pxSequence->Refresh();
    EXPECT_FALSE(xBench.m_pxSequence->IsDirty());
    // The rewind resets the item and stepping starts again at frame 0. 0.5 s is 12.5 frames, so
    // the count of 14 depends on how the target frame is rounded and stepped; a change there shows
    // up here.
    EXPECT_EQ(Runs(xBench.m_vsJournal), (std::vector<std::string>{"A reset", "A start", "A update x14"}));
    EXPECT_DOUBLE_EQ(xBench.m_pxSequence->GetTime(), 0.5);
    EXPECT_TRUE(xBench.m_pxSequence->GetGlobalItems().GetStepFlag() == false);
}

TEST(SequenceTimeFactor, TheFactorRunsTheClockUntilTheFirstEnd)
{
    PlayBench xBench;
    CSequence& rxSequence = *xBench.m_pxSequence;
    auto pxSlow = std::make_unique<CItemTimeFactor>();
    EXPECT_EQ(pxSlow->GetLength(), 5.0f);
    pxSlow->SetStart(1.0f, false);
    pxSlow->SetLength(2.0f, false);
    pxSlow->SetFactor(0.5f);
    auto pxFast = std::make_unique<CItemTimeFactor>();
    // No length is set, so this item keeps the default of 5 s and runs from 2 s to 7 s,
    // overlapping the slow one, which runs from 1 s to 3 s.
    pxFast->SetStart(2.0f, false);
    pxFast->SetFactor(3.0f);
    rxSequence.GetGlobalItems().Insert(std::move(pxSlow));
    rxSequence.GetGlobalItems().Insert(std::move(pxFast));
    const Vesk::CGameClock& krClock = xBench.m_xHost.m_xGameClock;
    xBench.At(1.5);
    rxSequence.Update();
    EXPECT_EQ(krClock.GetRate(), 0.5);
    // Both items are running now, and the one started last decides: its start replaced the rate of
    // 0.5. At() sets the playback time directly, so the changed rate doesn't affect how far the
    // sequence steps.
    xBench.At(2.5);
    rxSequence.Update();
    EXPECT_EQ(krClock.GetRate(), 3.0);
    // The first item's end sets 1 while the second still runs.
    xBench.At(3.5);
    rxSequence.Update();
    EXPECT_EQ(krClock.GetRate(), 1.0);
}

TEST(SequenceTimeFactor, AFactorOfZeroReachesTheClockUnchanged)
{
    PlayBench xBench;
    auto pxStop = std::make_unique<CItemTimeFactor>();
    // Zero is a real value that halts the game clock. It must be neither taken for "not set" nor
    // raised to the 0.10 that the property row's choices begin with.
    pxStop->SetFactor(0.0f);
    xBench.m_pxSequence->GetGlobalItems().Insert(std::move(pxStop));
    xBench.At(0.5);
    xBench.m_pxSequence->Update();
    EXPECT_EQ(xBench.m_xHost.m_xGameClock.GetRate(), 0.0);
}

TEST(SequenceTimeFactor, TheRowShowsAndSetsTheFactorAndMarksTheSequenceDirty)
{
    PlayBench xBench;
    auto pxItem = std::make_unique<CItemTimeFactor>();
    CItemTimeFactor& rxItem = *pxItem;
    xBench.m_pxSequence->GetGlobalItems().Insert(std::move(pxItem));
    // The control is made from an item already in the sequence's list, so that an edit through it
    // can reach the sequence and mark it dirty.
    std::unique_ptr<CItemPropCtrl> pxCtrl = rxItem.NewPropCtrl(nullptr);
    ASSERT_EQ(pxCtrl->GetNumProperties(), 3);
    const PropRowDesc xRow = pxCtrl->GetProperty(2);
    EXPECT_EQ(xRow.m_iKind, kiPropReal);
    EXPECT_EQ(xRow.m_sLabel, YStr("Time Factor: "));
    EXPECT_EQ(xRow.m_sChoices, YStr("0.10\t25.00\t0.05"));
    EXPECT_EQ(xRow.m_sValue, YStr("1.00"));
    // The edit comes in as text and is stored as a number. 0.25 is exact in binary, so the
    // comparison needs no tolerance.
    EXPECT_TRUE(pxCtrl->SetProperty(2, YStr("0.25")));
    EXPECT_EQ(rxItem.GetFactor(), 0.25f);
    EXPECT_TRUE(xBench.m_pxSequence->IsDirty());
    EXPECT_STREQ(rxItem.GetWindowDesc().m_pkLabel, "TimeFactor");
    EXPECT_EQ(rxItem.GetWindowDesc().m_dwFill, 0xFF004A80u);
    EXPECT_EQ(rxItem.GetWindowDesc().m_iWindowKind, 9);
}

// Objects in and out of the sequence region, by type, class and name.
TEST(SequenceHide, RegionObjectsHideByTypeClassAndNameAndShowAgain)
{
    SeqHost xHost;
    xHost.m_xMode.m_iKind = cln::IModeView::kiKindGame;
    FakeObjs xObjs;
    // The sequence is on the heap so that the test can destroy it before the host and the objects,
    // and then look at what its destructor did to them.
    auto pxSequence = std::make_unique<CSequence>(0.0);
    CSequence& xSequence = *pxSequence;
    ZEM::CRegionBase* pxRegion = xHost.m_xRegions.FindRegion(xSequence.GetRegionGuid());
    ASSERT_NE(pxRegion, nullptr);
    pxRegion->AddSubRegion(ZEM::CSubRegion::RT_Rect, Vec3(0.0f, 0.0f, 0.0f), Vec3(10.0f, 10.0f, 10.0f));
    // Whether a wall building hides depends on this table: "WallPart2" with 2 does and "WallGate"
    // with 1 doesn't. "House" is not in the table and stays as well.
    xObjs.m_mpiWallParts = {{"WallPart2", 2}, {"WallGate", 1}};
    struct Case
    {
        const char* m_pkType;
        const char* m_pkClass;
        const char* m_pkName;
        bool m_bInside;
        bool m_bHidden;
    };
    // Characters, effects and ships hide by type alone. The "_food" classes, the corpse class and
    // the "scorpion_12" name hide objects whose type would leave them visible: "Oak" named "k"
    // stays. Object "b" is the counterpart to "a", a character left alone because it is outside
    // the region.
    const Case kaxCases[] = {
        {"CHTR", "Hero", "a", true, true},
        {"CHTR", "Hero", "b", false, false},
        {"EFCT", "Fx", "c", true, true},
        {"SHIP", "Boat", "d", true, true},
        {"BLDG", "WallPart2", "e", true, true},
        {"BLDG", "WallGate", "f", true, false},
        {"BLDG", "House", "g", true, false},
        {"BLDG", "Bread_food", "h", true, true},
        {"TREE", "Apple_food", "i", true, true},
        {"TREE", "CharacterCorpse", "j", true, true},
        {"TREE", "Oak", "scorpion_12", true, true},
        {"TREE", "Oak", "k", true, false},
        {"RSRC", "Gold", "l", true, false},
    };
    std::vector<CClntHndl> vxHandles;
    for (const Case& krCase : kaxCases) {
        const CClntHndl xObj = xObjs.Add(krCase.m_pkName, 0);
        FakeObj& rxObj = xObjs.Obj(xObj);
        rxObj.m_dwType = cln::SeqCodeOf(krCase.m_pkType);
        rxObj.m_sClass = krCase.m_pkClass;
        rxObj.m_xPlace.m_vPos = krCase.m_bInside ? Vec3(5.0f, 5.0f, 0.0f) : Vec3(50.0f, 5.0f, 0.0f);
        rxObj.m_xGuid = cln::SeqNewGuid();
        vxHandles.push_back(xObj);
    }
    // An actor's object inside stays; its attached effect hides.
    const CClntHndl xActorObj = xObjs.Add("actor", 0x40);
    xObjs.Obj(xActorObj).m_dwType = cln::SeqCodeOf("CHTR");
    xObjs.Obj(xActorObj).m_xPlace.m_vPos = Vec3(5.0f, 5.0f, 0.0f);
    xSequence.AddActor(xObjs.GetGuid(xActorObj));
    const char* const kapkAttached[][2] = {{"EFCT", "Glow"},
                                           {"CFXE", "Spark"},
                                           {"TREE", "fx_unique_pickup"},
                                           {"TREE", "Sleepping_Animal_Fx"},
                                           {"TREE", "Hat"}};
    std::vector<CClntHndl> vxAttached;
    for (const auto& krapkAttached : kapkAttached) {
        const CClntHndl xChild = xObjs.Add("attached", 0);
        xObjs.Obj(xChild).m_dwType = cln::SeqCodeOf(krapkAttached[0]);
        xObjs.Obj(xChild).m_sClass = krapkAttached[1];
        // The attached objects are far outside the region, so it is the link to the actor's
        // object, together with type or class, that makes them hide.
        xObjs.Obj(xChild).m_xPlace.m_vPos = Vec3(50.0f, 50.0f, 0.0f);
        cln::CObjLinkRecord xLink;
        xLink.m_iParent = xActorObj.AsInt();
        xObjs.Obj(xChild).m_oxLink = xLink;
        vxAttached.push_back(xChild);
    }
    xSequence.HideRegionObjects();
    for (size_t i = 0; i < vxAttached.size(); ++i) {
        SCOPED_TRACE(kapkAttached[i][1]);
        // All but the last, "Hat", have to be hidden: being attached to an actor is not enough
        // without a matching type or class. A visibility of 0 is hidden and 255 is fully shown.
        EXPECT_EQ(xObjs.Obj(vxAttached[i]).m_byVisible, i + 1 < vxAttached.size() ? 0 : 255);
    }
    for (size_t i = 0; i < vxHandles.size(); ++i) {
        SCOPED_TRACE(kaxCases[i].m_pkName);
        EXPECT_EQ(xObjs.Obj(vxHandles[i]).m_byVisible, kaxCases[i].m_bHidden ? 0 : 255);
    }
    EXPECT_EQ(xObjs.Obj(xActorObj).m_byVisible, 255);
    // The next call shows them first; moved outside they stay shown.
    xObjs.Obj(vxHandles[0]).m_xPlace.m_vPos = Vec3(50.0f, 0.0f, 0.0f);
    xSequence.HideRegionObjects();
    EXPECT_EQ(xObjs.Obj(vxHandles[0]).m_byVisible, 255);
    // Object "c" is still inside the region and hides again, so the second call did more than just
    // show everything.
    EXPECT_EQ(xObjs.Obj(vxHandles[2]).m_byVisible, 0);
    // In the level editor only with the option.
    xHost.m_xMode.m_iKind = cln::IModeView::kiKindLevelEditor;
    xSequence.HideRegionObjects();
    EXPECT_EQ(xObjs.Obj(vxHandles[2]).m_byVisible, 255);
    // Turning the option on hides the objects at once; no further HideRegionObjects() call is
    // needed.
    xSequence.SetHideSeqRegObjs(true);
    EXPECT_EQ(xObjs.Obj(vxHandles[2]).m_byVisible, 0);
    // The sequence's end shows them again.
    pxSequence.reset();
    EXPECT_EQ(xObjs.Obj(vxHandles[2]).m_byVisible, 255);
    EXPECT_EQ(xObjs.Obj(vxAttached[0]).m_byVisible, 255);
}

}  // namespace
