// The client sound manager over the real 3D sound manager: sample paths,
// the camera-height factor, the switches, the tracks and the music
// channels.
#include "ClnSoundTestSupport.h"

#include <cmath>

using cln::CSoundMgrCln;
using soundcln::SoundClnTest;

namespace {

// MakeSamplePath must both return false and leave the path empty for a refused name, so an empty
// m_sPath stands for the two checks together. Accepted names come out in lower case, with forward
// slashes and with doubled separators made one.
TEST_F(SoundClnTest, SamplePaths)
{
    CSoundMgrCln& rxMgr = Open();
    struct SCase
    {
        std::string m_sName;
        std::string m_sPath;  // empty: refused
    };
    // An empty name gives the lower-case sound folder with its closing slash, the prefix of each
    // relative result.
    const std::string ksFolder = SamplePath("");
    // The byte A7 in front marks a path that is taken as it is, without the sound folder. It
    // stands in a string of its own because a hex escape runs on over hex digits and would swallow
    // the C or D of the drive.
    const SCase axCases[] = {
        {"Foo\\Bar.WAV", ksFolder + "foo/bar.wav"},
        {"a//b.wav", ksFolder + "a/b.wav"},
        {std::string("\xA7") + "C:\\X\\Y.wav", "c:/x/y.wav"},
        {std::string("\xA7") + "D:\\\\A//b.WAV", "d:/a/b.wav"},
        {"../x.wav", ""},
        {"a/../../x.wav", ""},
        {"", ""},
    };
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_sName);
        YStr sPath;
        EXPECT_EQ(rxMgr.MakeSamplePath(krCase.m_sName.c_str(), sPath), !krCase.m_sPath.empty());
        EXPECT_EQ(std::string(sPath.c_str()), krCase.m_sPath);
    }
    // The conversions above may have logged too; after the clear the two lines counted below
    // belong to the two refused plays.
    m_xLog.Clear();
    EXPECT_EQ(rxMgr.Play3DSample("../x.wav", Vec3(1, 0, 0), 100, 1.0f, 1.0f, 10.0f, 100.0f, 4, "", false, 0), -1);
    EXPECT_EQ(rxMgr.PlayGlobalSample("../x.wav", 100, 1.0f, false, 5, 0, 0), -1);
    EXPECT_EQ(m_xLog.Texts(CSoundMgrCln::kpkLogChannel).size(), 2u);
    EXPECT_EQ(Sounds().GetNumActive(), 0);
}

// The factor follows the eye's height over the terrain and shortens the hearing distance of 100:
// at 10 above, a sample 30 away is beyond 25 and is refused, while one 20 away plays. An eye 10
// below the ground does not get the full distance either.
TEST_F(SoundClnTest, CameraHeightScalesHearing)
{
    CSoundMgrCln& rxMgr = Open();
    AddSample("a.wav");
    struct SCase
    {
        float m_fCameraAbove;
        float m_fDistance;
        bool m_bPlays;
    };
    // 10 above: a quarter of 100, so 25; 40 above: all of it.
    const SCase axCases[] = {{10.0f, 30.0f, false}, {10.0f, 20.0f, true}, {-10.0f, 30.0f, false},
                             {40.0f, 30.0f, true},  {40.0f, 99.0f, true}, {40.0f, 101.0f, false}};
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_fCameraAbove * 1000 + krCase.m_fDistance);
        // A ground of 5 rather than 0 tells the height above the terrain from the plain z of the
        // eye.
        m_xWorld.m_fGround = 5.0f;
        // The eye is more than 58 away from a sample at (20, 0, 0), yet that case plays with a
        // reach of 25, so the distance is not taken from the eye.
        m_xWorld.m_vEye = Vec3(50.0f, 50.0f, 5.0f + krCase.m_fCameraAbove);
        // Cases that play are not stopped, so the number of active sounds grows and each case is
        // compared with its own starting count.
        const int32_t kiBefore = Sounds().GetNumActive();
        m_xClock.Advance(1000);
        const int32_t kiHandle = rxMgr.Play3DSample("a.wav", Vec3(krCase.m_fDistance, 0, 0), 100, 1.0f, 1.0f, 50.0f,
                                                    100.0f, 4, "", false, 0);
        EXPECT_EQ(kiHandle != -1, krCase.m_bPlays);
        EXPECT_EQ(Sounds().GetNumActive(), kiBefore + (krCase.m_bPlays ? 1 : 0));
    }
    // The last case left the eye 40 above the ground, where the factor has reached its top of 1.
    EXPECT_FLOAT_EQ(rxMgr.GetCameraFactor(), 1.0f);
    m_xWorld.m_vEye.z = m_xWorld.m_fGround + 22.5f;
    EXPECT_FLOAT_EQ(rxMgr.GetCameraFactor(), 0.75f);
    // Without a terrain the factor is 1.
    m_xWorld.m_bTerrain = false;
    // With the eye on the ground a terrain would cut the factor to a quarter. The world double
    // still writes a height when it has no terrain, so a result of 1 shows that its false return
    // is heeded.
    m_xWorld.m_vEye.z = m_xWorld.m_fGround;
    EXPECT_FLOAT_EQ(rxMgr.GetCameraFactor(), 1.0f);
    rxMgr.SetWorld(nullptr);
    EXPECT_FLOAT_EQ(rxMgr.GetCameraFactor(), 1.0f);
}

TEST_F(SoundClnTest, PlaysThroughTheThreeDManager)
{
    CSoundMgrCln& rxMgr = Open();
    AddSample("a.wav");
    // High enough for a factor of 1, so the sample 5 away is well within its hearing distance of
    // 100.
    m_xWorld.m_vEye = Vec3(0, 0, 100.0f);
    // The upper-case name must find the file that was added as a.wav, since sample paths are made
    // lower case.
    const int32_t kiHandle = rxMgr.Play3DSample("A.wav", Vec3(3, 4, 0), 80, 1.0f, 1.0f, 50.0f, 100.0f, 4, "", false, 0);
    ASSERT_NE(kiHandle, -1);
    Tick();
    Vesk::C3DSound* pxSound = Sounds().GetSound(kiHandle);
    ASSERT_NE(pxSound, nullptr);
    EXPECT_EQ(pxSound->GetKind(), Vesk::C3DSound::kKindPositional);
    EXPECT_EQ(pxSound->GetTrack(), 4);
    EXPECT_TRUE(rxMgr.IsSoundValid(kiHandle));
    EXPECT_TRUE(rxMgr.IsSoundPlaying(kiHandle));
    EXPECT_DOUBLE_EQ(rxMgr.GetSampleLength(kiHandle), 0.3);
    rxMgr.PauseSound(kiHandle);
    EXPECT_EQ(m_pxDriver->m_mVoices[pxSound->GetVoice()].m_iStatus, 8);
    rxMgr.ResumeSound(kiHandle);
    EXPECT_EQ(m_pxDriver->m_mVoices[pxSound->GetVoice()].m_iStatus, 4);
    m_xClock.Advance(100);
    const int32_t kiGlobal = rxMgr.PlayGlobalSample("a.wav", 100, 1.0f, false, 5, 0, 1);
    ASSERT_NE(kiGlobal, -1);
    Tick();
    EXPECT_EQ(Sounds().GetSound(kiGlobal)->GetKind(), Vesk::C3DSound::kKindGlobal);
    EXPECT_EQ(rxMgr.Play3DSampleEx("a.wav", Vec3(), 100, 1.0f, 1.0f, 50.0f, 100.0f, 4, "", false, 0, 0), -1);

    // A stale handle does nothing.
    const uint32_t kiVoice = pxSound->GetVoice();
    rxMgr.StopSound(kiHandle);
    Tick();
    EXPECT_FALSE(rxMgr.IsSoundValid(kiHandle));
    // Counted after the first stop, so this is the base against which the second stop and the
    // pause must change nothing, even though the voice's record is still there.
    const int32_t kiEnds = m_pxDriver->m_mVoices[kiVoice].m_iEnds;
    rxMgr.StopSound(kiHandle);
    rxMgr.PauseSound(kiHandle);
    EXPECT_EQ(m_pxDriver->m_mVoices[kiVoice].m_iEnds, kiEnds);
    EXPECT_FALSE(rxMgr.IsSoundPlaying(kiHandle));
    EXPECT_DOUBLE_EQ(rxMgr.GetSampleLength(kiHandle), 0.0);
}

// The cone variant passes the same gates as a plain 3D sample (camera
// factor, hearing distance, trigger) and hands its cone to the voice.
TEST_F(SoundClnTest, AConeSampleIsAThreeDSampleWithItsCone)
{
    CSoundMgrCln& rxMgr = Open();
    AddSample("a.wav");
    m_xWorld.m_vEye = Vec3(0, 0, 0);
    // The direction has length 2 on purpose: the voice must receive it with length 1, so x goes
    // from -2 to -1, while the angles and the outside volume arrive unchanged.
    const Vesk::SSoundCone xCone{Vec3(-2.0f, 0.0f, 0.0f), 30, 90, 20};
    EXPECT_EQ(rxMgr.Play3DConeSample("a.wav", Vec3(30, 0, 0), xCone, 80, 1.0f, 4.0f, 50.0f, 100.0f, 4, "", false, 0),
              -1)
        << "beyond the hearing distance scaled by 0.25";
    const int32_t kiHandle =
        rxMgr.Play3DConeSample("a.wav", Vec3(20, 0, 0), xCone, 80, 1.0f, 4.0f, 50.0f, 100.0f, 4, "", true, 0);
    ASSERT_NE(kiHandle, -1);
    Tick();
    Vesk::C3DSound* pxSound = Sounds().GetSound(kiHandle);
    ASSERT_NE(pxSound, nullptr);
    const soundtest::SVoiceRec& krVoice = m_pxDriver->m_mVoices[pxSound->GetVoice()];
    EXPECT_EQ(krVoice.m_fMinDist, 1.0f);
    EXPECT_EQ(krVoice.m_fMaxDist, 50.0f);
    EXPECT_EQ(krVoice.m_iLoopCount, 0);
    ASSERT_TRUE(krVoice.m_bCone);
    EXPECT_EQ(krVoice.m_xCone.m_vDir.x, -1.0f);
    EXPECT_EQ(krVoice.m_xCone.m_iInnerAngle, 30);
    EXPECT_EQ(krVoice.m_xCone.m_iOuterAngle, 90);
    EXPECT_EQ(krVoice.m_xCone.m_iOutsideVolume, 20);

    // A plain sample from the same file at the same place must leave its voice without a cone.
    m_xClock.Advance(100);
    const int32_t kiPlain = rxMgr.Play3DSample("a.wav", Vec3(20, 0, 0), 80, 1.0f, 4.0f, 50.0f, 100.0f, 4, "", false, 0);
    ASSERT_NE(kiPlain, -1);
    Tick();
    EXPECT_FALSE(m_pxDriver->m_mVoices[Sounds().GetSound(kiPlain)->GetVoice()].m_bCone);
}

// Only a rate above zero may reach the voice; with any other, no rate call is made and the sample
// still plays.
TEST_F(SoundClnTest, AGlobalSampleOfRateZeroOrLessPlaysAtItsOwnRate)
{
    CSoundMgrCln& rxMgr = Open();
    AddSample("a.wav");
    struct Case
    {
        float m_fRate;
        int32_t m_iRateCalls;
        int32_t m_iRate;
    };
    // NaN fails every ordered comparison, so a check written as "rate <= 0" would let it through.
    // The rate of 2 comes last, so its one call cannot show up in a case that expects none.
    for (const Case& krCase : {Case{0.0f, 0, 0}, Case{-2.0f, 0, 0}, Case{std::nanf(""), 0, 0}, Case{2.0f, 1, 0}}) {
        m_xClock.Advance(1000);
        const int32_t kiHandle = rxMgr.PlayGlobalSample("a.wav", 100, krCase.m_fRate, false, 6, 0, 2);
        ASSERT_NE(kiHandle, -1) << krCase.m_fRate;
        Tick();
        const soundtest::SVoiceRec& krVoice = m_pxDriver->m_mVoices[Sounds().GetSound(kiHandle)->GetVoice()];
        EXPECT_EQ(krVoice.m_iRateCalls, krCase.m_iRateCalls) << krCase.m_fRate;
        if (krCase.m_iRateCalls > 0) {
            EXPECT_GT(krVoice.m_iRate, 0) << krCase.m_fRate;
        }
        // Stopped and ticked so that the next case does not start beside this sound.
        rxMgr.StopSound(kiHandle);
        Tick();
    }
}

// "Enabled" turns off both halves, while each of the other two switches turns off just its own and
// must leave the other half working.
TEST_F(SoundClnTest, SwitchesOff)
{
    for (const char* pkSwitch : {"Enabled", "SoundFXEnabled", "MusicEnabled"}) {
        SCOPED_TRACE(pkSwitch);
        // The manager and the sound layer are taken down before the switches change and opened
        // again after, so each round runs on a new manager.
        CSoundMgrCln::Destroy();
        Sounds().Shutdown();
        // All three are set back first because the round before left one of them at 0.
        SetSwitch("Enabled", 1);
        SetSwitch("SoundFXEnabled", 1);
        SetSwitch("MusicEnabled", 1);
        SetSwitch(pkSwitch, 0);
        CSoundMgrCln& rxMgr = Open();
        AddSample("a.wav");
        m_pxDriver->m_mFiles["music.wav"] = soundtest::WavImage(44100, 2, 16, 4410);
        const bool kbMusicOff = std::string(pkSwitch) != "SoundFXEnabled";
        const bool kbEffectsOff = std::string(pkSwitch) != "MusicEnabled";
        EXPECT_EQ(rxMgr.Play3DSample("a.wav", Vec3(), 100, 1.0f, 1.0f, 50.0f, 100.0f, 4, "", false, 0) == -1,
                  kbEffectsOff);
        EXPECT_EQ(rxMgr.PlayGlobalSample("a.wav", 100, 1.0f, false, 5, 0, 0) == -1, kbEffectsOff);
        // Streams follow the effects switch, not the music switch: with "MusicEnabled" at 0 this
        // one still starts.
        EXPECT_EQ(rxMgr.MilesPlayStream("music.wav", 0.0f, 0, false) == 0, kbEffectsOff);
        EXPECT_EQ(rxMgr.MilesIsPlaying(1), false);

        m_xLog.Clear();
        // Each Open adds two records, so the last is channel 1 of the current manager and the one
        // before it is channel 0. The 0.25 is neither the 1.0 reported with music off nor the 0.5
        // set below, so it shows whether the player was touched.
        m_vpxMusic.back()->m_fVolume = 0.25f;
        // Reports success even with music off, when the player is never asked to play.
        EXPECT_TRUE(rxMgr.OggPlay(0, "x.ogg", 0));
        EXPECT_EQ(m_vpxMusic[m_vpxMusic.size() - 2]->m_vsPlayed.empty(), kbMusicOff);
        EXPECT_TRUE(m_xLog.Has("CSoundMgrCln::OggPlay [Orvek]\nMilesSoundSystem active. Dont play .ogg"));
        if (kbMusicOff) {
            // With music off the manager answers with fixed values of its own. They differ from
            // those of the player double, which would give a length of 2.0 and a position of 1.5.
            EXPECT_DOUBLE_EQ(rxMgr.OggGetLength(1), 10.0);
            EXPECT_EQ(rxMgr.OggGetLengthPCM(1), 10);
            EXPECT_FLOAT_EQ(rxMgr.OggGetVolume(1), 1.0f);
            EXPECT_FLOAT_EQ(rxMgr.OggGetFadeVolume(1), 1.0f);
            EXPECT_FLOAT_EQ(rxMgr.OggGetFadeTargetVolume(1), 1.0f);
            EXPECT_FLOAT_EQ(rxMgr.OggGetPosition(1), 0.0f);
            EXPECT_EQ(rxMgr.OggGetPositionPCM(1), 0);
            rxMgr.OggSetVolume(1, 0.5f);
            rxMgr.OggStop(1);
            EXPECT_FLOAT_EQ(m_vpxMusic.back()->m_fVolume, 0.25f);
            EXPECT_EQ(m_vpxMusic.back()->m_iStops, 0);
            // Fades work all the same.
            rxMgr.OggFade(1, 0.0f, 1.0f, 100);
            EXPECT_EQ(m_vpxMusic.back()->m_vxFades.size(), 1u);
        }
    }
}

TEST_F(SoundClnTest, MusicChannels)
{
    CSoundMgrCln& rxMgr = Open();
    ASSERT_EQ(m_vpxMusic.size(), 2u);
    // Silent until faded in.
    EXPECT_FLOAT_EQ(m_vpxMusic[0]->m_fFadeVolume, 0.0f);
    EXPECT_FLOAT_EQ(m_vpxMusic[1]->m_fFadeVolume, 0.0f);
    rxMgr.SetVolume(0, 80);
    rxMgr.SetVolume(1, 50);
    EXPECT_TRUE(rxMgr.OggPlay(1, "m.ogg", 0));
    // The two track volumes multiply as percentages: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(m_vpxMusic[1]->m_fVolume, 0.4f);
    rxMgr.SetVolume(0, 200);
    rxMgr.SetVolume(1, 200);
    EXPECT_TRUE(rxMgr.OggPlay(1, "m.ogg", 0));
    // 200 and 200 would give 2.0 * 2.0 = 4.0, which is cut to 1.
    EXPECT_FLOAT_EQ(m_vpxMusic[1]->m_fVolume, 1.0f);
    // A player that does not start keeps its volume.
    m_vpxMusic[0]->m_bPlays = false;
    m_vpxMusic[0]->m_fVolume = 0.3f;
    EXPECT_FALSE(rxMgr.OggPlay(0, "m.ogg", 0));
    EXPECT_FLOAT_EQ(m_vpxMusic[0]->m_fVolume, 0.3f);

    m_vpxMusic[0]->m_fFadeVolume = 0.7f;
    m_vpxMusic[1]->m_fFadeVolume = 0.2f;
    // Each fade starts from the channel's present fade volume, not from 0 or 1, so a crossfade
    // begun in the middle of another does not jump. Both run for the same time.
    rxMgr.OggCrossfadeTo(1, 2000);
    ASSERT_EQ(m_vpxMusic[1]->m_vxFades.size(), 1u);
    ASSERT_EQ(m_vpxMusic[0]->m_vxFades.size(), 1u);
    EXPECT_FLOAT_EQ(m_vpxMusic[1]->m_vxFades[0].m_fFrom, 0.2f);
    EXPECT_FLOAT_EQ(m_vpxMusic[1]->m_vxFades[0].m_fTo, 1.0f);
    EXPECT_EQ(m_vpxMusic[1]->m_vxFades[0].m_iMs, 2000);
    EXPECT_FLOAT_EQ(m_vpxMusic[0]->m_vxFades[0].m_fFrom, 0.7f);
    EXPECT_FLOAT_EQ(m_vpxMusic[0]->m_vxFades[0].m_fTo, 0.0f);
    EXPECT_EQ(m_vpxMusic[0]->m_vxFades[0].m_iMs, 2000);

    EXPECT_DOUBLE_EQ(rxMgr.OggGetLength(0), 2.0);
    EXPECT_EQ(rxMgr.OggGetPositionPCM(0), 66150);
    rxMgr.OggStop(0);
    EXPECT_EQ(m_vpxMusic[0]->m_iStops, 1);
    // A channel outside 0..1 is refused with a line; nothing is asked.
    m_xLog.Clear();
    EXPECT_FALSE(rxMgr.OggPlay(2, "m.ogg", 0));
    rxMgr.OggCrossfadeTo(-1, 100);
    EXPECT_EQ(m_xLog.Texts(CSoundMgrCln::kpkLogChannel).size(), 4u);
    // The fixture's destructor calls Destroy again, so it must also work with no manager left.
    CSoundMgrCln::Destroy();
}

TEST_F(SoundClnTest, TrackVolumes)
{
    CSoundMgrCln& rxMgr = Open();
    rxMgr.SetVolume(0, 250);
    EXPECT_EQ(rxMgr.GetVolume(0), 200);
    rxMgr.SetVolume(3, -5);
    EXPECT_EQ(rxMgr.GetVolume(3), 0);
    // Set directly on the 3D manager, past the client manager's own limit; read back through the
    // client manager it must still be 200.
    Sounds().SetTrackVolume(1, 260);
    rxMgr.SetMainVolume(300);
    EXPECT_EQ(rxMgr.GetMainVolume(), 200);
    EXPECT_EQ(rxMgr.GetVolume(1), 200);
    rxMgr.SetMainVolume(40);
    EXPECT_EQ(rxMgr.GetMainVolume(), 40);
    // A ramp is not clamped.
    rxMgr.SetVolume(5, 300, 0);
    Tick();
    // Read from the 3D manager, because the client manager's getter would not show a level above
    // 200.
    EXPECT_EQ(Sounds().GetTrackLevel(5), 300);
}

// x is held to 0..256 and y to 0..128, the size of the test world; z passes through, even when
// negative.
TEST_F(SoundClnTest, ListenerClampedToTheMap)
{
    CSoundMgrCln& rxMgr = Open();
    struct SCase
    {
        Vec3 m_vListener;
        Vec3 m_vClamped;
    };
    const SCase axCases[] = {{Vec3(-5, 300, 7), Vec3(0, 128, 7)},
                             {Vec3(300, -1, -2), Vec3(256, 0, -2)},
                             {Vec3(10, 20, 30), Vec3(10, 20, 30)}};
    for (const SCase& krCase : axCases) {
        m_pxDriver->m_vListener = krCase.m_vListener;
        const Vec3 kvPos = rxMgr.GetListenerPos();
        EXPECT_FLOAT_EQ(kvPos.x, krCase.m_vClamped.x);
        EXPECT_FLOAT_EQ(kvPos.y, krCase.m_vClamped.y);
        EXPECT_FLOAT_EQ(kvPos.z, krCase.m_vClamped.z);
    }
    m_xWorld.m_bTerrain = false;
    // The driver still holds the listener of the last case, (10, 20, 30).
    EXPECT_FLOAT_EQ(rxMgr.GetListenerPos().x, 10.0f);
    m_pxDriver->m_vListener = Vec3(-5, 300, 7);
    // With a map this y would be cut to 128; when the world reports no size the position is
    // returned as it is.
    EXPECT_FLOAT_EQ(rxMgr.GetListenerPos().y, 300.0f);
}

}  // namespace
