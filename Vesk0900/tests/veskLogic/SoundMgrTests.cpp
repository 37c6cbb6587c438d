/*
 * Plays sounds and streams through the C3DSoundMgr singleton and checks what reaches the driver's
 * voice and stream records. The fixture installs a recording driver and a hand-moved clock before
 * each test calls Init. From there a test asks for a sound, calls Tick to let the manager work,
 * and changes the driver's records or pending reads to act out what the device and the disk would
 * do. Sounds whose voice has ended move from the active to the finished list during a Tick, where
 * they can be reused or swept.
 */
#include "SoundTestDriver.h"
#include "VeskTestSupport.h"
#include "testing/tlLogCapture.h"
#include "veskLogic/vesk3DSound.h"
#include "veskLogic/vesk3DSoundMgr.h"
#include "veskLogic/veskSampleFile.h"
#include "yem/yConfig.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace Vesk;
using soundtest::CTestDriver;
using soundtest::WavImage;

namespace {

// Seconds stand still until a test changes m_fSec. Milliseconds grow by m_iTickStep with each
// reading, so a step above 0 lets time pass inside a loop that polls the clock, while 0 freezes
// it.
class CTestClock : public ISoundClock
{
public:
    double GetTimeSec() override { return m_fSec; }
    uint32_t GetTickMs() override { return m_iTick += m_iTickStep; }

    double m_fSec = 10.0;
    uint32_t m_iTick = 100000;
    uint32_t m_iTickStep = 0;
};

class SoundMgrTest : public ::testing::Test
{
protected:
    // The manager is a singleton, so one left by an earlier test is destroyed first. Driver and
    // clock are set here because Init, which each test calls itself, already needs them. The
    // config and the clock are members and so outlive the Destroy in the destructor, which still
    // saves volumes.
    SoundMgrTest() : m_xConfig("sndmgr")
    {
        C3DSoundMgr::Destroy();
        auto pxDriver = std::make_unique<CTestDriver>();
        // Ownership moves to the manager below; this plain pointer is for looking at the records
        // and must not be used once Destroy has run.
        m_pxDriver = pxDriver.get();
        m_pxDriver->m_mFiles["a.wav"] = WavImage(22050, 1, 16, 2205);
        m_pxDriver->m_mFiles["b.wav"] = WavImage(22050, 1, 16, 1000);
        m_pxDriver->m_mFiles["stereo.wav"] = WavImage(22050, 2, 16, 1000);
        m_pxDriver->m_mFiles["music.wav"] = WavImage(44100, 2, 16, 4410);
        Mgr().SetDriver(std::move(pxDriver));
        Mgr().SetClock(&m_xClock);
    }
    ~SoundMgrTest() override { C3DSoundMgr::Destroy(); }

    static C3DSoundMgr& Mgr() { return C3DSoundMgr::Get(); }
    void Tick(const Vec3& p_krvEye = Vec3())
    {
        C3DSoundMgr::SView xView;
        xView.m_vEye = p_krvEye;
        Mgr().Tick(xView, Vec3());
    }
    C3DSound* Global(const char* p_pkName, int32_t p_iPriority = 1, int32_t p_iVolume = 100, int32_t p_iTrack = 5)
    {
        return Mgr().PlayGlobal(p_pkName, p_iTrack, p_iPriority, p_iVolume, 1.0f, 0, false);
    }
    // Valid for a sound that has a voice. Without one GetVoice gives 0, and the map lookup would
    // add a blank record under that key and return it.
    soundtest::SVoiceRec& VoiceOf(const C3DSound* p_pkxSound) { return m_pxDriver->m_mVoices[p_pkxSound->GetVoice()]; }
    // Lets every playing voice end.
    void EndAllVoices()
    {
        // Sets the status on each record, started or not. The manager isn't told, so callers
        // follow with a Tick, in which it picks up the ended sounds.
        for (auto& rxVoice : m_pxDriver->m_mVoices) {
            rxVoice.second.m_iStatus = 2;
        }
    }

    vesktest::CEngineConfig m_xConfig;
    tltest::CLogCapture m_xLog;
    CTestClock m_xClock;
    CTestDriver* m_pxDriver = nullptr;
};

// The low 16 bits of a handle name a slot and the high 16 bits a generation. When b.wav takes over
// the slot of a.wav the low halves match, yet the old handle must not find the new sound.
TEST_F(SoundMgrTest, StaleHandlesFindNothing)
{
    ASSERT_TRUE(Mgr().Init(nullptr, "data"));
    EXPECT_EQ(Mgr().GetSound(-1), nullptr);
    C3DSound* pxFirst = Global("a.wav");
    const int32_t iOld = static_cast<int32_t>(pxFirst->GetHandle());
    Tick();
    EXPECT_EQ(Mgr().GetSound(iOld), pxFirst);
    EndAllVoices();
    Tick();
    EXPECT_EQ(Mgr().GetSound(iOld), nullptr);
    m_xClock.m_fSec += 1.0;
    C3DSound* pxNext = Global("b.wav");
    EXPECT_EQ(pxNext->GetHandle() & 0xFFFF, static_cast<uint32_t>(iOld) & 0xFFFF);
    EXPECT_EQ(Mgr().GetSound(iOld), nullptr);
    EXPECT_EQ(Mgr().GetSound(static_cast<int32_t>(pxNext->GetHandle())), pxNext);
}

TEST_F(SoundMgrTest, GenerationAfter0xFFFEIsZero)
{
    ASSERT_TRUE(Mgr().Init(nullptr, "data"));
    uint32_t iHandle = 0;
    // Plays and finishes a.wav in the same slot until the generation in the high half reaches
    // 0xFFFD.
    do {
        // A second between plays keeps the same file clear of the repeat gap that
        // InstancesAndRepeatGap measures.
        m_xClock.m_fSec += 1.0;
        C3DSound* pxSound = Global("a.wav");
        ASSERT_NE(pxSound, nullptr);
        iHandle = pxSound->GetHandle();
        Tick();
        EndAllVoices();
        Tick();
    } while ((iHandle >> 16) != 0xFFFD);
    m_xClock.m_fSec += 1.0;
    C3DSound* pxSound = Global("a.wav");
    // After 0xFFFD the high half starts again at 0, so the whole handle equals the bare slot
    // number. The wrap must not produce kiNoHandle, or a live sound would look like none.
    EXPECT_EQ(pxSound->GetHandle(), iHandle & 0xFFFF);
    EXPECT_NE(static_cast<int32_t>(pxSound->GetHandle()), C3DSoundMgr::kiNoHandle);
}

TEST_F(SoundMgrTest, Admission)
{
    ASSERT_TRUE(Mgr().Init(nullptr, "data"));
    for (int32_t i = 0; i < 21; ++i) {
        // Each sound gets its own name, so the limit on instances of one file plays no part and
        // just the total counts.
        const std::string sName = "s" + std::to_string(i) + ".wav";
        m_pxDriver->m_mFiles[sName] = WavImage(22050, 1, 16, 10);
        ASSERT_NE(Global(sName.c_str(), 2), nullptr);
    }
    // With 21 sounds admitted, priority 0 is turned away and priority 2 still gets in. The driver
    // has no x.wav, so the answer doesn't depend on the file being there.
    EXPECT_FALSE(Mgr().CanPlay("x.wav", 0));
    EXPECT_TRUE(Mgr().CanPlay("x.wav", 2));
}

TEST_F(SoundMgrTest, InstancesAndRepeatGap)
{
    ASSERT_TRUE(Mgr().Init(nullptr, "data"));
    struct SCase
    {
        int32_t m_iInstances;
        double m_fAfter;
        bool m_bAdmitted;
    };
    // Four instances block a fifth even after a second, three leave room for one more. With one
    // instance the time since its start decides: 0.03 s is too soon and 0.05 s is enough, so the
    // gap lies between the two.
    const SCase axCases[] = {{4, 1.0, false}, {3, 1.0, true}, {1, 0.03, false}, {1, 0.05, true}};
    for (const SCase& rxCase : axCases) {
        // Gives each row its own number in the trace: 401, 301, 100.03 and 100.05.
        SCOPED_TRACE(rxCase.m_iInstances * 100 + rxCase.m_fAfter);
        // A new manager for each row, since instances of the row before would still count. The
        // fixture's m_pxDriver is dead from here on, so the loop works with a driver of its own.
        C3DSoundMgr::Destroy();
        auto pxDriver = std::make_unique<CTestDriver>();
        pxDriver->m_mFiles["a.wav"] = WavImage(22050, 1, 16, 100);
        Mgr().SetDriver(std::move(pxDriver));
        Mgr().SetClock(&m_xClock);
        ASSERT_TRUE(Mgr().Init(nullptr, "data"));
        for (int32_t i = 0; i < rxCase.m_iInstances; ++i) {
            // Priority 2 gets the same file started several times at one instant, which priority 0
            // would be refused.
            ASSERT_NE(Global("a.wav", 2), nullptr);
        }
        Tick();
        m_xClock.m_fSec += rxCase.m_fAfter;
        EXPECT_EQ(Mgr().CanPlay("a.wav", 0), rxCase.m_bAdmitted);
    }
}

TEST_F(SoundMgrTest, VoicesAreStolenByPriority)
{
    ASSERT_TRUE(Mgr().Init(nullptr, "data"));
    ASSERT_EQ(Mgr().GetVoiceCount(), 32);
    std::vector<uint32_t> viVoices;
    for (int32_t i = 0; i < 32; ++i) {
        // Voices 5 and 9 are held at priority 0 and the other thirty at 1.
        const uint32_t iVoice = Mgr().AllocateVoice(i == 5 || i == 9 ? 0 : 1, nullptr);
        // Status 4 marks the voice as playing, so it isn't handed out again as a free one.
        m_pxDriver->m_mVoices[iVoice].m_iStatus = 4;
        viVoices.push_back(iVoice);
    }
    // A voice is taken from a lower priority, not from an equal one. A request at 0 therefore gets
    // nothing, and no voice may be ended on the way.
    EXPECT_EQ(Mgr().AllocateVoice(0, nullptr), 0u);
    for (uint32_t iVoice : viVoices) {
        EXPECT_EQ(m_pxDriver->m_mVoices[iVoice].m_iEnds, 0);
    }
    // -2 is neither an index nor the -1 for failure, so an index that was left unwritten would
    // show.
    int32_t iIndex = -2;
    // Of the two voices at priority 0 the first is taken, index 5, and it is ended once before it
    // changes hands.
    EXPECT_EQ(Mgr().AllocateVoice(1, &iIndex), viVoices[5]);
    EXPECT_EQ(iIndex, 5);
    EXPECT_EQ(m_pxDriver->m_mVoices[viVoices[5]].m_iEnds, 1);
    EXPECT_EQ(Mgr().AllocateVoice(0, &iIndex), 0u);
    EXPECT_EQ(iIndex, -1);

    Mgr().SetVoiceCount(30);
    EXPECT_EQ(Mgr().GetVoiceCount(), 30);
    // Shrinking from 32 to 30 releases from the top down, index 31 before 30.
    EXPECT_EQ(m_pxDriver->m_vReleased, (std::vector<uint32_t>{viVoices[31], viVoices[30]}));
}

TEST_F(SoundMgrTest, StealingAReservedVoiceRemovesItsSound)
{
    ASSERT_TRUE(Mgr().Init(nullptr, "data"));
    // The sound has the lowest priority of all voices here, which makes its voice the one to be
    // taken below.
    C3DSound* pxSound = Global("a.wav", 0);
    const int32_t iHandle = static_cast<int32_t>(pxSound->GetHandle());
    Tick();
    ASSERT_EQ(pxSound->GetVoiceIndex(), 0);
    for (int32_t i = 1; i < 32; ++i) {
        m_pxDriver->m_mVoices[Mgr().AllocateVoice(1, nullptr)].m_iStatus = 4;
    }
    // Voice 0 belongs to a sound, so taking it must also move that sound from the active to the
    // finished list and make its handle stale. Otherwise the sound would go on steering a voice
    // that now has another user.
    EXPECT_NE(Mgr().AllocateVoice(2, nullptr), 0u);
    EXPECT_EQ(Mgr().GetSound(iHandle), nullptr);
    EXPECT_EQ(Mgr().GetNumActive(), 0);
    EXPECT_EQ(Mgr().GetNumFinished(), 1);
}

TEST_F(SoundMgrTest, VolumesThroughTheTracks)
{
    ASSERT_TRUE(Mgr().Init(nullptr, "data"));
    C3DSound* pxPlain = Global("a.wav", 1, 60);
    Tick();
    EXPECT_FLOAT_EQ(VoiceOf(pxPlain).m_fVolume, 0.6f);

    Mgr().SetTrackVolume(C3DSoundMgr::kTrackMain, 200);
    Mgr().SetTrackVolume(C3DSoundMgr::kTrackGlobal, 200);
    Tick();
    // 60 percent with even one track at 200 is 1.2 already, so 1.0 shows two things: track levels
    // above 100 do raise a sound, and the product is capped before it reaches the voice.
    EXPECT_FLOAT_EQ(VoiceOf(pxPlain).m_fVolume, 1.0f);
}

TEST_F(SoundMgrTest, StreamVolumeKeepsItsFloorWhenMuted)
{
    ASSERT_TRUE(Mgr().Init(nullptr, "data"));
    const int32_t iId = Mgr().MilesPlayStream("music.wav", 0.0f, 500, true);
    ASSERT_NE(iId, 0);
    const uint32_t iVoice = m_pxDriver->m_mStreams.begin()->second.m_iVoice;
    // The music track starts at 75, the default that VolumeKeysAtStartAndExit reads from the
    // config, hence 0.75.
    EXPECT_FLOAT_EQ(m_pxDriver->m_mVoices[iVoice].m_fVolume, 0.75f);
    // Overwrites the driver's value with one outside the range of volumes, which proves that Tick
    // sends the volume again and not just at the start.
    m_pxDriver->m_mVoices[iVoice].m_fVolume = -1.0f;
    Tick();
    EXPECT_FLOAT_EQ(m_pxDriver->m_mVoices[iVoice].m_fVolume, 0.75f);
    Mgr().SetMuted(true);
    Tick();
    // Muting leaves 0.001 instead of 0, and the stream plays on, so unmuting doesn't have to start
    // it again.
    EXPECT_FLOAT_EQ(m_pxDriver->m_mVoices[iVoice].m_fVolume, 0.001f);
    EXPECT_TRUE(Mgr().IsStreamPlaying(iId));
}

TEST_F(SoundMgrTest, TrackRamps)
{
    ASSERT_TRUE(Mgr().Init(nullptr, "data"));
    // The second argument is the level to reach and the third the time in ms. A time of 0 sets the
    // level at once, without waiting for a Tick.
    Mgr().SetTrackRamp(C3DSoundMgr::kTrackAtmo, 50, 0);
    EXPECT_EQ(Mgr().GetTrackLevel(C3DSoundMgr::kTrackAtmo), 50);
    Mgr().SetTrackRamp(C3DSoundMgr::kTrackAtmo, 100, 0);
    Mgr().SetTrackRamp(C3DSoundMgr::kTrackAtmo, 0, 1000);
    Tick();
    for (int32_t i = 0; i < 5; ++i) {
        m_xClock.m_fSec += 0.1;
        Tick();
    }
    // Five steps of 0.1 s are half of the 1000 ms, so the level is halfway from 100 to 0, give or
    // take one for rounding. The millisecond clock stands still here, so ramps run on GetTimeSec.
    EXPECT_NEAR(Mgr().GetTrackLevel(C3DSoundMgr::kTrackAtmo), 50, 1);
    // Brings the total to 1.3 s, beyond the end of the ramp, where the level must rest at 0 and
    // not go below it.
    for (int32_t i = 0; i < 8; ++i) {
        m_xClock.m_fSec += 0.1;
        Tick();
    }
    EXPECT_EQ(Mgr().GetTrackLevel(C3DSoundMgr::kTrackAtmo), 0);
}

TEST_F(SoundMgrTest, StreamsCrossFade)
{
    ASSERT_TRUE(Mgr().Init(nullptr, "data"));
    // Successful calls give non-zero ids, here 3 and then 5, because 0 is the answer for a stream
    // that didn't start.
    EXPECT_EQ(Mgr().MilesPlayStream("music.wav", 0.0f, 800, true), 3);
    const uint32_t iFirst = m_pxDriver->m_mStreams.begin()->first;
    const uint32_t iFirstVoice = m_pxDriver->m_mStreams[iFirst].m_iVoice;
    EXPECT_EQ(m_pxDriver->m_mVoices[iFirstVoice].m_fRampTo, 1.0f);
    // A looping stream is given loop count 0, which means endless.
    EXPECT_EQ(m_pxDriver->m_mStreams[iFirst].m_iLoopCount, 0);
    EXPECT_EQ(Mgr().MilesPlayStream("music.wav", 0.0f, 800, false), 5);
    // Starting the second stream sends the first one down to 0 over the 800 ms of the new call,
    // and both stay listed while the fade runs.
    EXPECT_EQ(m_pxDriver->m_mVoices[iFirstVoice].m_fRampTo, 0.0f);
    EXPECT_EQ(m_pxDriver->m_mVoices[iFirstVoice].m_iRampMs, 800);
    Tick();
    EXPECT_EQ(Mgr().GetNumStreams(), 2);
    // Acts as if the fade had almost been heard to its end. The manager closes a fading stream by
    // this heard gain and not by the clock, which hasn't moved.
    m_pxDriver->m_mVoices[iFirstVoice].m_fRampAt = 0.01f;
    Tick();
    EXPECT_EQ(Mgr().GetNumStreams(), 1);
    EXPECT_TRUE(m_pxDriver->m_mStreams[iFirst].m_bClosed);
    EXPECT_TRUE(Mgr().IsStreamPlaying(5));
    EXPECT_FALSE(Mgr().IsStreamPlaying(3));

    Mgr().PauseStreams();
    // The closed stream keeps its record in the driver, so the last entry is taken to reach the
    // one still open.
    EXPECT_EQ(m_pxDriver->m_mStreams.rbegin()->second.m_iStatus, 8);
    Mgr().ResumeStreams();
    EXPECT_EQ(m_pxDriver->m_mStreams.rbegin()->second.m_iStatus, 4);
}

TEST_F(SoundMgrTest, SilenceAndMissingStreamsFadeTheOld)
{
    ASSERT_TRUE(Mgr().Init(nullptr, "data"));
    ASSERT_NE(Mgr().MilesPlayStream("music.wav", 0.0f, 300, true), 0);
    const uint32_t iVoice = m_pxDriver->m_mStreams.begin()->second.m_iVoice;
    // A name that contains "silence" plays nothing and returns 0, but still fades out what was
    // playing.
    EXPECT_EQ(Mgr().MilesPlayStream("x-silence-y", 0.0f, 300, true), 0);
    EXPECT_EQ(m_pxDriver->m_mVoices[iVoice].m_fRampTo, 0.0f);
    // Puts the target back up, so the check below sees a new fade and not the one left by the
    // silence call.
    m_pxDriver->m_mVoices[iVoice].m_fRampTo = 1.0f;
    EXPECT_EQ(Mgr().MilesPlayStream("gone.mp3", 0.0f, 300, true), 0);
    EXPECT_TRUE(tltest::CLogCapture::Has("C3DSoundMgr::MilesPlayStream: gone.mp3 not found"));
    EXPECT_EQ(m_pxDriver->m_mVoices[iVoice].m_fRampTo, 0.0f);
    // The old stream is still listed, since its fade has been asked for but not yet heard.
    EXPECT_EQ(Mgr().GetNumStreams(), 1);
}

TEST_F(SoundMgrTest, SweepDropsOneFileAndOneFinishedSound)
{
    ASSERT_TRUE(Mgr().Init(nullptr, "data"));
    // Within 2 s of the last sweep (0 at start): no sweep yet.
    m_xClock.m_iTick = 1000;
    const char* const kapkNames[] = {"big1.wav", "big2.wav", "big3.wav"};
    for (const char* pkName : kapkNames) {
        // 5,500,000 frames of two bytes make about 11 MB for each file, so the loaded ones go over
        // the byte limit together.
        m_pxDriver->m_mFiles[pkName] = WavImage(22050, 1, 16, 5500000);
    }
    // Only big1.wav is held back. Its sound stays active and its file pending, while the other two
    // play and finish.
    m_pxDriver->m_bHoldReads = true;
    Global(kapkNames[0], 2);
    m_pxDriver->m_bHoldReads = false;
    Global(kapkNames[1], 2);
    Global(kapkNames[2], 2);
    Tick();
    EndAllVoices();
    Tick();
    ASSERT_EQ(Mgr().GetNumFinished(), 2);
    ASSERT_GT(Mgr().GetFileBytes(), C3DSoundMgr::kiFileByteLimit);

    // The clock goes to 3001, more than 2000 ms after 0, so one sweep runs. It looks at the first
    // file, finds it still being read and moves it to the end: big2, big3, big1.
    m_xClock.m_iTick += 2001;
    Tick();
    // The pending file only moved to the end.
    ASSERT_EQ(Mgr().GetNumFiles(), 3);
    EXPECT_EQ(Mgr().GetFile(2)->GetName(), YStr(kapkNames[0]));
    // 4001 is just 1000 ms after that sweep, so nothing may happen yet.
    m_xClock.m_iTick += 1000;
    Tick();
    EXPECT_EQ(Mgr().GetNumFiles(), 3);
    // 5002 is 2001 ms after the last sweep. Now big2.wav is in front and gets dropped, which
    // leaves big3.wav first.
    m_xClock.m_iTick += 1001;
    Tick();
    EXPECT_EQ(Mgr().GetNumFiles(), 2);
    EXPECT_EQ(Mgr().GetFile(0)->GetName(), YStr(kapkNames[2]));

    // Three finished sounds over the sound limit: one goes per sweep.
    m_pxDriver->m_mReads[kapkNames[0]]->m_eState = ISoundFileRead::kDone;
    Tick();
    EndAllVoices();
    Tick();
    ASSERT_EQ(Mgr().GetNumFinished(), 3);
    m_xClock.m_iTick += 2001;
    Tick();
    EXPECT_EQ(Mgr().GetNumFinished(), 2);
    // Two finished sounds are within the limit, so a further sweep leaves them alone.
    m_xClock.m_iTick += 2001;
    Tick();
    EXPECT_EQ(Mgr().GetNumFinished(), 2);
}

TEST_F(SoundMgrTest, VolumeKeysAtStartAndExit)
{
    ASSERT_TRUE(Mgr().Init(nullptr, "data"));
    YConfig* pxConfig = m_xConfig.Get();
    // Init has put the default levels into the config. The fallback of -1 would give away a key
    // that wasn't written.
    EXPECT_EQ(pxConfig->GetI("Vesk/Sound/Volume/Music", -1), 75);
    EXPECT_EQ(pxConfig->GetI("Vesk/Sound/Volume/Cutscene", -1), 100);
    EXPECT_EQ(m_pxDriver->m_sRedist, "data\\Data\\Base\\Audio\\Miles");
    Mgr().SetTrackVolume(C3DSoundMgr::kTrackSpeech, 40);
    // Destroying the manager saves the current levels, so the 40 set for speech turns up in the
    // config afterwards.
    C3DSoundMgr::Destroy();
    EXPECT_EQ(pxConfig->GetI("Vesk/Sound/Volume/Speech", -1), 40);
    for (const char* pkKey : {"Main", "Music", "Atmo", "3DSound", "Global", "Cutscene"}) {
        EXPECT_TRUE(pxConfig->Exists((std::string("Vesk/Sound/Volume/") + pkKey).c_str())) << pkKey;
    }
}

TEST_F(SoundMgrTest, NoDeviceNoSound)
{
    m_pxDriver->m_bOpens = false;
    EXPECT_FALSE(Mgr().Init(nullptr, "data"));
    const std::vector<std::string> vsErrors = tltest::CLogCapture::Texts("VeskSound.3DSound");
    // The driver's own reason is logged first, then the manager's message.
    ASSERT_EQ(vsErrors.size(), 2u);
    EXPECT_EQ(vsErrors[0], "no audio device here");
    EXPECT_EQ(vsErrors[1], "InitListener() failed");
    // Without a device, requests return null or 0 and do not crash, so callers need no check of
    // their own beforehand.
    EXPECT_EQ(Global("a.wav"), nullptr);
    EXPECT_EQ(Mgr().MilesPlayStream("music.wav", 0.0f, 0, false), 0);
    Tick(Vec3(5.0f, 5.0f, 5.0f));
    // The eye was at 5, but the listener is still at 0: Tick passes nothing on to a driver that
    // didn't open.
    EXPECT_EQ(m_pxDriver->m_vListener.x, 0.0f);
}

TEST_F(SoundMgrTest, StereoFilesPlayOnlyGlobally)
{
    ASSERT_TRUE(Mgr().Init(nullptr, "data"));
    // Play3D hands out a sound even for a stereo file. The refusal comes with the error in the log
    // and takes the sound off the active list, so a non-null result doesn't yet mean that it will
    // be heard.
    ASSERT_NE(Mgr().Play3D("stereo.wav", Vec3(1.0f, 0.0f, 0.0f), 100, 1.0f, 1.0f, 50.0f, 100.0f, 4, false, 1), nullptr);
    Tick();
    EXPECT_TRUE(tltest::CLogCapture::Has("Can't create 3D Sound from a multi-channel-WAV"));
    EXPECT_EQ(Mgr().GetNumActive(), 0);
    for (const auto& rxVoice : m_pxDriver->m_mVoices) {
        EXPECT_EQ(rxVoice.second.m_iStarts, 0);
    }
    C3DSound* pxGlobal = Global("stereo.wav");
    Tick();
    EXPECT_EQ(VoiceOf(pxGlobal).m_iStarts, 1);
    EXPECT_TRUE(pxGlobal->IsPlaying());
}

TEST_F(SoundMgrTest, PendingSoundsStartAfterTheirRead)
{
    ASSERT_TRUE(Mgr().Init(nullptr, "data"));
    m_pxDriver->m_bHoldReads = true;
    C3DSound* pxSound = Global("a.wav");
    // A sound counts as playing while its file is still being read, though it has no voice yet.
    EXPECT_TRUE(pxSound->IsPlaying());
    Tick();
    EXPECT_EQ(pxSound->GetVoice(), 0u);
    m_pxDriver->m_mReads["a.wav"]->m_eState = ISoundFileRead::kDone;
    Tick();
    ASSERT_NE(pxSound->GetVoice(), 0u);
    EXPECT_EQ(VoiceOf(pxSound).m_iStarts, 1);
    // Its bytes are counted once the sound has its data.
    EXPECT_EQ(Mgr().GetSoundBytes(), pxSound->GetDataSize());
}

TEST_F(SoundMgrTest, StoppedWhilePendingNeverStarts)
{
    ASSERT_TRUE(Mgr().Init(nullptr, "data"));
    m_pxDriver->m_bHoldReads = true;
    // The stop comes before the data. The sound must remember it, or the finished read would start
    // it in one of the two ticks below.
    Global("a.wav")->Stop();
    m_pxDriver->m_mReads["a.wav"]->m_eState = ISoundFileRead::kDone;
    Tick();
    Tick();
    EXPECT_EQ(Mgr().GetNumActive(), 0);
    for (const auto& rxVoice : m_pxDriver->m_mVoices) {
        EXPECT_EQ(rxVoice.second.m_iStarts, 0);
    }
}

TEST_F(SoundMgrTest, FailedReadEndsTheSoundWithAnError)
{
    ASSERT_TRUE(Mgr().Init(nullptr, "data"));
    m_pxDriver->m_bHoldReads = true;
    Global("a.wav");
    // Shares the pending read of a.wav with the global sound above, so one failed read has to end
    // both.
    Mgr().Play3D("a.wav", Vec3(), 100, 1.0f, 1.0f, 50.0f, 100.0f, 4, false, 2);
    m_pxDriver->m_mReads["a.wav"]->m_eState = ISoundFileRead::kFailed;
    Tick();
    EXPECT_EQ(Mgr().GetNumActive(), 0);
    EXPECT_TRUE(tltest::CLogCapture::Has("reading a.wav failed"));
    EXPECT_TRUE(tltest::CLogCapture::Has("a.wav could not be read"));
}

TEST_F(SoundMgrTest, UnreadableDataEndsTheSound)
{
    ASSERT_TRUE(Mgr().Init(nullptr, "data"));
    // A run of equal bytes has no usable mp3 header, so the read itself succeeds and the format
    // check fails.
    m_pxDriver->m_mFiles["noise.mp3"] = std::string(4000, '\x5A');
    Global("noise.mp3");
    Tick();
    EXPECT_EQ(Mgr().GetNumActive(), 0);
    EXPECT_TRUE(tltest::CLogCapture::Has("noise.mp3 is no sound file we can play"));
    // A file already known to be unreadable gives null at once, as does one that doesn't exist.
    EXPECT_EQ(Mgr().CreateGlobalSound("noise.mp3", 5, false, 1), nullptr);
    EXPECT_EQ(Mgr().CreateGlobalSound("missing.wav", 5, false, 1), nullptr);
    EXPECT_TRUE(tltest::CLogCapture::Has("Opening Wav file missing.wav failed"));
}

TEST_F(SoundMgrTest, RateOfOneKeepsTheChangedRate)
{
    ASSERT_TRUE(Mgr().Init(nullptr, "data"));
    C3DSound* pxSound = Global("a.wav");
    Tick();
    pxSound->SetRate(1.5f);
    // 22050 * 1.5 = 33075.
    EXPECT_EQ(VoiceOf(pxSound).m_iRate, 33075);
    // A factor of exactly 1 is skipped and not sent to the voice, so it doesn't bring back the
    // file's own rate. The call count of 1 below confirms it.
    pxSound->SetRate(1.0f);
    EXPECT_EQ(VoiceOf(pxSound).m_iRate, 33075);
    EXPECT_EQ(VoiceOf(pxSound).m_iRateCalls, 1);
}

TEST_F(SoundMgrTest, LoopingSoundLeavesAndReentersHearing)
{
    ASSERT_TRUE(Mgr().Init(nullptr, "data"));
    Tick();
    // Ten units from the listener, well inside the range of 50 that is handed to the voice.
    C3DSound* pxSound = Mgr().Play3D("a.wav", Vec3(10.0f, 0.0f, 0.0f), 100, 1.0f, 1.0f, 50.0f, 100.0f, 4, true, 1);
    Tick();
    ASSERT_EQ(pxSound->GetKind(), C3DSound::kKindPositional);
    const int32_t iBytes = pxSound->GetDataSize();
    EXPECT_EQ(Mgr().GetSoundBytes(), iBytes);
    EXPECT_EQ(VoiceOf(pxSound).m_iLoopCount, 0);

    // The listener is now 490 units away. The looping sound gives up its voice and its bytes but
    // stays active, so that it can come back by itself.
    Tick(Vec3(500.0f, 0.0f, 0.0f));
    Tick(Vec3(500.0f, 0.0f, 0.0f));
    EXPECT_EQ(pxSound->GetKind(), C3DSound::kKindOutOfRange);
    EXPECT_EQ(Mgr().GetSoundBytes(), 0);
    EXPECT_EQ(Mgr().GetNumActive(), 1);

    Tick();
    Tick();
    EXPECT_EQ(pxSound->GetKind(), C3DSound::kKindPositional);
    EXPECT_EQ(Mgr().GetSoundBytes(), iBytes);
    // Coming back into range starts the sound a second time, after the one end on leaving.
    EXPECT_EQ(VoiceOf(pxSound).m_iStarts, 2);
    EXPECT_EQ(VoiceOf(pxSound).m_iEnds, 1);
}

TEST_F(SoundMgrTest, FinishedSoundsAreReusedByNameAndKind)
{
    ASSERT_TRUE(Mgr().Init(nullptr, "data"));
    C3DSound* pxSound = Global("a.wav");
    Tick();
    EndAllVoices();
    Tick();
    ASSERT_EQ(Mgr().GetNumFinished(), 1);
    m_xClock.m_fSec += 1.0;
    // The same object comes back from the finished list and is started during the call, without a
    // Tick. Its bytes must be counted once, not twice.
    EXPECT_EQ(Global("a.wav"), pxSound);
    EXPECT_EQ(Mgr().GetNumFinished(), 0);
    EXPECT_EQ(VoiceOf(pxSound).m_iStarts, 2);
    EXPECT_EQ(Mgr().GetSoundBytes(), pxSound->GetDataSize());
}

TEST_F(SoundMgrTest, WaitStartedGivesUpAfterTenSeconds)
{
    ASSERT_TRUE(Mgr().Init(nullptr, "data"));
    m_pxDriver->m_bHoldReads = true;
    C3DSound* pxSound = Global("a.wav");
    // Each reading of the clock now moves it on by a second, so the wait for the file gives up
    // after a few readings. With a frozen clock it would not end.
    m_xClock.m_iTickStep = 1000;
    EXPECT_EQ(pxSound->GetLengthMs(), 0);
    EXPECT_TRUE(tltest::CLogCapture::Has("C3DSound::WaitStarted: a.wav still not read"));
    m_pxDriver->m_mReads["a.wav"]->m_eState = ISoundFileRead::kDone;
    // No Tick has run since the read finished: asking for the length picks up the data by itself.
    EXPECT_EQ(pxSound->GetLengthMs(), 300);
}

// What a layer is given of a cone, whatever the caller asked for.
TEST(SoundCone, NormaliseBoundsEveryField)
{
    // The rows give the bounds: angles 0 to 360, so -10 becomes 0 and 500 becomes 360; an outer
    // angle of 60 is raised to the inner 120; outside volume 0 to 100. The direction is scaled to
    // length 1, so (1, 1, 0) becomes 0.7071 twice. Normalise returns false if no direction can be
    // made from the vector.
    struct SCase
    {
        const char* m_pkWhat;
        SSoundCone m_xIn;
        bool m_bDirected;
        int32_t m_iInner;
        int32_t m_iOuter;
        int32_t m_iOutside;
        Vec3 m_vDir;
    };
    const float kfNaN = std::numeric_limits<float>::quiet_NaN();
    const float kfInf = std::numeric_limits<float>::infinity();
    // clang-format off
    const SCase axCases[] = {
        {"as given",          {Vec3(0.0f, 3.0f, 0.0f), 30, 90, 20},    true,  30, 90, 20,   Vec3(0.0f, 1.0f, 0.0f)},
        {"outer below inner", {Vec3(1.0f, 0.0f, 0.0f), 120, 60, 50},   true,  120, 120, 50, Vec3(1.0f, 0.0f, 0.0f)},
        {"out of range",      {Vec3(0.0f, 0.0f, -2.0f), -10, 500, 150}, true, 0, 360, 100,  Vec3(0.0f, 0.0f, -1.0f)},
        {"negative volume",   {Vec3(1.0f, 1.0f, 0.0f), 0, 0, -5},      true,  0, 0, 0,      Vec3(0.70710677f, 0.70710677f, 0.0f)},
        {"no length",         {Vec3(0.0f, 0.0f, 0.0f), 30, 90, 20},    false, 30, 90, 20,   Vec3()},
        {"NaN",               {Vec3(kfNaN, 1.0f, 0.0f), 30, 90, 20},   false, 30, 90, 20,   Vec3()},
        {"infinite",          {Vec3(kfInf, 0.0f, 0.0f), 30, 90, 20},   false, 30, 90, 20,   Vec3()},
    };
    // clang-format on
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_pkWhat);
        // Normalise changes the cone in place, so it works on a copy of the row.
        SSoundCone xCone = krCase.m_xIn;
        ASSERT_EQ(xCone.Normalise(), krCase.m_bDirected);
        EXPECT_EQ(xCone.m_iInnerAngle, krCase.m_iInner);
        EXPECT_EQ(xCone.m_iOuterAngle, krCase.m_iOuter);
        EXPECT_EQ(xCone.m_iOutsideVolume, krCase.m_iOutside);
        // After a false result the direction has no meaning and is not compared.
        if (krCase.m_bDirected) {
            EXPECT_FLOAT_EQ(xCone.m_vDir.x, krCase.m_vDir.x);
            EXPECT_FLOAT_EQ(xCone.m_vDir.y, krCase.m_vDir.y);
            EXPECT_FLOAT_EQ(xCone.m_vDir.z, krCase.m_vDir.z);
        }
    }
}

// A cone reaches the voice with the sound's other 3D values, after the file
// arrived and on a reused sound; a reused sound asked for without one plays
// all round.
TEST_F(SoundMgrTest, ConeSoundsGiveTheirVoiceTheCone)
{
    ASSERT_TRUE(Mgr().Init(nullptr, "data"));
    Tick();
    // With the read held the cone can't go to a voice yet, so the sound has to keep it until its
    // file arrives.
    m_pxDriver->m_bHoldReads = true;
    const SSoundCone xCone{Vec3(0.0f, 0.0f, 4.0f), 40, 20, 30};
    C3DSound* pxSound =
        Mgr().Play3D("a.wav", Vec3(5.0f, 0.0f, 0.0f), 100, 1.0f, 1.0f, 50.0f, 100.0f, 4, false, 1, &xCone);
    ASSERT_NE(pxSound, nullptr);
    Tick();
    EXPECT_EQ(pxSound->GetVoice(), 0u) << "waits for its file";
    m_pxDriver->m_mReads["a.wav"]->m_eState = ISoundFileRead::kDone;
    Tick();
    const soundtest::SVoiceRec& krVoice = VoiceOf(pxSound);
    ASSERT_TRUE(krVoice.m_bCone);
    EXPECT_EQ(krVoice.m_xCone.m_vDir.z, 1.0f);
    EXPECT_EQ(krVoice.m_xCone.m_iInnerAngle, 40);
    // The outer angle of 20 lies below the inner 40 and was raised to it, so the voice gets the
    // normalised cone and not the caller's values.
    EXPECT_EQ(krVoice.m_xCone.m_iOuterAngle, 40);
    EXPECT_EQ(krVoice.m_xCone.m_iOutsideVolume, 30);
    EXPECT_EQ(krVoice.m_fMaxDist, 50.0f);
    EXPECT_EQ(krVoice.m_iStarts, 1);

    EndAllVoices();
    Tick();
    ASSERT_EQ(Mgr().GetNumFinished(), 1);
    m_xClock.m_fSec += 1.0;
    EXPECT_EQ(Mgr().Play3D("a.wav", Vec3(5.0f, 0.0f, 0.0f), 100, 1.0f, 1.0f, 50.0f, 100.0f, 4, false, 1), pxSound);
    // The voice still had the cone of the last play, so reuse must take it off explicitly.
    EXPECT_FALSE(VoiceOf(pxSound).m_bCone) << "reused as a plain sound";
    EndAllVoices();
    Tick();
    m_xClock.m_fSec += 1.0;
    // An outside volume of 0 is a real value, silence behind the cone, and must not be mistaken
    // for having no cone.
    const SSoundCone xOther{Vec3(1.0f, 0.0f, 0.0f), 10, 200, 0};
    EXPECT_EQ(Mgr().Play3D("a.wav", Vec3(5.0f, 0.0f, 0.0f), 100, 1.0f, 1.0f, 50.0f, 100.0f, 4, false, 1, &xOther),
              pxSound);
    ASSERT_TRUE(VoiceOf(pxSound).m_bCone);
    EXPECT_EQ(VoiceOf(pxSound).m_xCone.m_iOuterAngle, 200);
    EXPECT_EQ(VoiceOf(pxSound).m_xCone.m_iOutsideVolume, 0);
}

TEST_F(SoundMgrTest, AConeWithoutADirectionPlaysAllRound)
{
    ASSERT_TRUE(Mgr().Init(nullptr, "data"));
    Tick();
    const SSoundCone xCone{Vec3(0.0f, 0.0f, 0.0f), 30, 90, 20};
    C3DSound* pxSound =
        Mgr().Play3D("a.wav", Vec3(5.0f, 0.0f, 0.0f), 100, 1.0f, 1.0f, 50.0f, 100.0f, 4, false, 1, &xCone);
    Tick();
    ASSERT_NE(pxSound->GetVoice(), 0u);
    EXPECT_EQ(VoiceOf(pxSound).m_iStarts, 1);
    EXPECT_FALSE(VoiceOf(pxSound).m_bCone);
    // The sound is played anyway and the log names the file, so a bad direction is noticed without
    // costing the sound.
    EXPECT_TRUE(tltest::CLogCapture::Has("a.wav: a cone without a direction plays all round"));
}

}  // namespace
