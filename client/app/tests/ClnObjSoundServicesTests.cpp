// The objects' sound members of the application's services over the real
// sound managers and the recording sound layer: which manager call each
// member reaches with which values, and the answers with sound switched off
// or not yet made.
#include "ClnSoundTestSupport.h"
#include "clnApp/clnObjSoundServices.h"
#include "clnWorld/clnAtmoSoundMgrClient.h"
#include "testing/tlLogCapture.h"
#include "clnObjects/clnSubscriptionMgr.h"
#include "clnObjects/clnObj.h"
#include "clnSoundAdditionals.h"
#include "yem/yArc.h"
#include "zem/zemCmdWorld.h"
#include "zem/zemGfxMgrBase.h"

using cln::CSoundEventMgrClient;
using cln::CSoundMgrCln;

namespace {

// Builds an event with one sound definition per file name, all with the same values. An empty list
// gives an event without sounds, which is how "mute" is made. The values differ from those in
// StepSound, so a check on volume, pitch or distance tells which of the two a sound came from.
ZEM::CSoundEvent SoundEvt(const char* p_pkName, bool p_bGlobal, std::vector<const char*> p_vpkFiles)
{
    ZEM::CSoundEvent xEvent;
    xEvent.m_sName = p_pkName;
    xEvent.m_bGlobal = p_bGlobal;
    for (const char* pkFile : p_vpkFiles) {
        // NewEntry gives the index of the entry it adds, so the reference is taken anew for each
        // file.
        ZEM::CSoundDef& rxSound = xEvent.m_axSounds[xEvent.m_axSounds.NewEntry()];
        rxSound.m_sFile = pkFile;
        rxSound.m_sType = "fight";
        rxSound.m_iVolume = 60;
        rxSound.m_fPitch = 2.0f;
        rxSound.m_fMinFadeDist = 3.0f;
        rxSound.m_fMaxFadeDist = 40.0f;
        rxSound.m_fMaxHearingDist = 500.0f;
    }
    xEvent.UpdateTotalWeight();
    return xEvent;
}

void ExpectAt(const Vec3& p_krvPos, const Vec3& p_krvWant)
{
    EXPECT_FLOAT_EQ(p_krvPos.x, p_krvWant.x);
    EXPECT_FLOAT_EQ(p_krvPos.y, p_krvWant.y);
    EXPECT_FLOAT_EQ(p_krvPos.z, p_krvWant.z);
}

// Packs the events into one message. An event's place in the vector is the index the tests play it
// by: after OpenWithEvents 0 is "hit", 1 is "horn" and 2 is "mute".
CEvtPointer SSoundTable(const std::vector<ZEM::CSoundEvent>& p_kvxEvents)
{
    CEvtPointer xMsg;
    EXPECT_TRUE(
        ZEM::BuildSSound0(xMsg, static_cast<uint32_t>(p_kvxEvents.size()), [&](YArc& p_rxArc, uint32_t p_iIndex) {
            // The events come in as const, so the archive works on a copy and the caller's list
            // stays as it was.
            ZEM::CSoundEvent xEvent = p_kvxEvents[p_iIndex];
            xEvent.DoYArc(p_rxArc);
        }));
    return xMsg;
}

// Knows no window and drops every message. It is there because the subscription manager takes such
// an object by reference.
class NoWindows : public cln::ISubscriptionWindows
{
public:
    bool KnowsWindow(uint32_t) const override { return false; }
    void SendMessage(const CEvtPointer&, uint32_t) override {}
};

class ObjSoundServicesTest : public soundcln::SoundClnTest
{
protected:
    // Sound open, the camera high above the ground (factor 1.0), a crowd
    // group "fight" and the events "hit" (3D), "horn" (global) and "mute"
    // (3D, no sound).
    void OpenWithEvents()
    {
        // The group carries the same name, "fight", that SoundEvt sets as type and StepSound as
        // tail. That match is what lets a played sound count for the crowd.
        m_xData.Write("Data/Base/Audio/soundeffects.txt",
                      "Additionals {\n\tfight {\n\t\ts {\n\t\t\twav = 'crowd.wav'\n\t\t}\n\t}\n}\n");
        for (const char* pkName : {"hit.wav", "horn.wav", "step.wav"}) {
            AddSample(pkName);
        }
        Open();
        m_xWorld.m_vEye = Vec3(0, 0, 100.0f);
        ZEM::CSoundEvent xMute = SoundEvt("mute", false, {});
        // A failing ASSERT leaves only this helper, not the test that called it, so the checks
        // after the call still run.
        ASSERT_TRUE(CSoundEventMgrClient::Get().ReceiveSoundEvents(
            SSoundTable({SoundEvt("hit", false, {"hit.wav"}), SoundEvt("horn", true, {"horn.wav"}), xMute})));
        // Drops what opening and loading logged, so a test starts with an empty log.
        m_xLog.Clear();
    }
    // The sample most tests play. Its hearing distance of 200 is what makes a start 500 units away
    // fail, and its tail makes it count for the crowd until a test blanks it.
    static ZEM::CGfxSoundDef StepSound()
    {
        ZEM::CGfxSoundDef xSound;
        xSound.m_sFile = "step.wav";
        xSound.m_iVolume = 100;
        xSound.m_fPitch = 1.5f;
        xSound.m_fMinFadeDist = 2.0f;
        xSound.m_fMaxFadeDist = 30.0f;
        xSound.m_fMaxHearDist = 200.0f;
        xSound.m_sTail = "fight";
        return xSound;
    }
    // The one playing voice, null when none or several.
    soundtest::SVoiceRec* OnlyVoice()
    {
        // Ticks first, so a sound started just before the call is among the voices looked at.
        Tick();
        soundtest::SVoiceRec* pxFound = nullptr;
        for (auto& [iVoice, rxVoice] : m_pxDriver->m_mVoices) {
            // Status 4 is what counts as playing here. Voices a test has set to 2 stay in the
            // driver's list but are passed over.
            if (rxVoice.m_iStatus == 4) {
                if (pxFound != nullptr) {
                    return nullptr;
                }
                // Points into the driver's own list, so a test that writes m_iStatus through the
                // result changes the driver's record.
                pxFound = &rxVoice;
            }
        }
        return pxFound;
    }
    // The result of Find is used unchecked, so call this only after OpenWithEvents has loaded the
    // "fight" group.
    size_t FightTriggers() { return CSoundMgrCln::Get().GetAdditionals().Find("fight")->m_vxTriggers.size(); }

    // The order of these members matters: the subscriptions take the windows and the services take
    // the subscriptions, and members are built in the order of declaration.
    NoWindows m_xWindows;
    CSubscriptionMgr m_xSubscriptions{m_xWindows};
    CObj m_xObj;
    cln::CObjSoundServices m_xServices{m_xSubscriptions};
};

TEST_F(ObjSoundServicesTest, SamplesPlayWithTheRecordsValuesAndFollowTheirHandles)
{
    OpenWithEvents();
    const int32_t kiHandle = m_xServices.Play3DSample(StepSound(), Vec3(5, 6, 0));
    ASSERT_NE(kiHandle, -1);
    // The handle is there at once, but the voice and its values are read only after a tick.
    Tick();
    Vesk::C3DSound* pxSound = Sounds().GetSound(kiHandle);
    ASSERT_NE(pxSound, nullptr);
    EXPECT_EQ(std::string(pxSound->GetName().c_str()), SamplePath("step.wav"));
    EXPECT_EQ(pxSound->GetKind(), Vesk::C3DSound::kKindPositional);
    EXPECT_EQ(pxSound->GetTrack(), Vesk::C3DSoundMgr::kTrack3DSound);
    const soundtest::SVoiceRec& krVoice = m_pxDriver->m_mVoices[pxSound->GetVoice()];
    EXPECT_EQ(krVoice.m_iRate, 33075);  // 22,050 Hz x pitch 1.5
    EXPECT_FLOAT_EQ(krVoice.m_fMinDist, 2.0f);
    EXPECT_FLOAT_EQ(krVoice.m_fMaxDist, 30.0f);
    ExpectAt(krVoice.m_vPos, Vec3(5, 6, 0));
    EXPECT_NE(krVoice.m_iLoopCount, 0);  // not looped
    // The record's trailing text is the crowd-sound type.
    EXPECT_EQ(FightTriggers(), 1u);

    EXPECT_TRUE(m_xServices.IsSampleAlive(kiHandle));
    m_xServices.MoveSample(kiHandle, Vec3(7, 8, 1));
    // No tick lies between the move and this check, so the new position has to reach the voice
    // within MoveSample itself.
    ExpectAt(m_pxDriver->m_mVoices[pxSound->GetVoice()].m_vPos, Vec3(7, 8, 1));
    m_xServices.StopSample(kiHandle);
    Tick();
    EXPECT_FALSE(m_xServices.IsSampleAlive(kiHandle));
    // Stale and empty handles do nothing.
    m_xServices.MoveSample(kiHandle, Vec3());
    m_xServices.StopSample(kiHandle);
    m_xServices.StopSample(-1);
    EXPECT_FALSE(m_xServices.IsSampleAlive(-1));

    // Beyond the record's hearing distance nothing starts.
    EXPECT_EQ(m_xServices.Play3DSample(StepSound(), Vec3(500, 0, 0)), -1);
}

TEST_F(ObjSoundServicesTest, AnimationSoundsPlayAsSamplesAtTheGivenPosition)
{
    OpenWithEvents();
    ZEM::CGfxSoundDef xSound = StepSound();
    // Without a tail the sound has no crowd type, which is why no trigger is counted at the end.
    xSound.m_sTail = "";
    // At the given position, not the object's.
    m_xServices.PlayAnimSound(m_xObj, xSound, Vec3(1, 2, 3));
    soundtest::SVoiceRec* pxVoice = OnlyVoice();
    ASSERT_NE(pxVoice, nullptr);
    EXPECT_EQ(pxVoice->m_sFile, SamplePath("step.wav"));
    ExpectAt(pxVoice->m_vPos, Vec3(1, 2, 3));
    EXPECT_EQ(FightTriggers(), 0u);
}

TEST_F(ObjSoundServicesTest, EventsPlayByIndexThroughTheSoundEvents)
{
    OpenWithEvents();
    // The Global track silent: a sound on it plays at volume 0.
    CSoundMgrCln::Get().SetVolume(Vesk::C3DSoundMgr::kTrackGlobal, 0);
    // Index 0 is "hit", the first event of the table.
    m_xServices.Play3DSound(0, Vec3(4, 0, 0));
    soundtest::SVoiceRec* pxHit = OnlyVoice();
    ASSERT_NE(pxHit, nullptr);
    EXPECT_EQ(pxHit->m_sFile, SamplePath("hit.wav"));
    ExpectAt(pxHit->m_vPos, Vec3(4, 0, 0));
    EXPECT_GT(pxHit->m_fVolume, 0.0f);
    // Takes the voice out of the playing ones. Otherwise OnlyVoice would find two after the next
    // sound and return null.
    pxHit->m_iStatus = 2;

    // Index 1 is "horn". With the Global track at 0, a voice at volume 0 shows that the track
    // passed here was used.
    m_xServices.PlayGlobalSound(1, Vesk::C3DSoundMgr::kTrackGlobal, 0);
    soundtest::SVoiceRec* pxHorn = OnlyVoice();
    ASSERT_NE(pxHorn, nullptr);
    EXPECT_EQ(pxHorn->m_sFile, SamplePath("horn.wav"));
    EXPECT_FLOAT_EQ(pxHorn->m_fVolume, 0.0f);
    // Ending the voice and ticking once more lets the sound manager drop it, so the count of
    // active sounds at the end can be 0.
    pxHorn->m_iStatus = 2;
    Tick();

    // The events' own refusals, with their lines.
    m_xLog.Clear();
    // Three ways to be refused: index 1 is a global event asked for as a 3D one, 9 lies past the
    // three events, and -1 lies below the first.
    m_xServices.Play3DSound(1, Vec3());
    m_xServices.Play3DSound(9, Vec3());
    m_xServices.PlayGlobalSound(-1, 5, 0);
    // The lines are compared letter for letter, "ist" included, so a change to the wording of the
    // message breaks this test.
    EXPECT_EQ(m_xLog.Texts(CSoundEventMgrClient::kpkLogChannel),
              (std::vector<std::string>{"Play3DSound: sound event index horn ist not a 3d sound event (but global)",
                                        "3D sound event index 9", "Global sound event index -1"}));
    EXPECT_EQ(Sounds().GetNumActive(), 0);
}

TEST_F(ObjSoundServicesTest, PickedEventSoundCarriesTheEventsValues)
{
    OpenWithEvents();
    ZEM::CGfxSoundDef xSound;
    // The event is stored as "hit", so finding it as "HIT" shows that case does not matter.
    ASSERT_TRUE(m_xServices.PickEventSound("HIT", xSound));
    EXPECT_EQ(xSound.m_sFile, "hit.wav");
    EXPECT_EQ(xSound.m_iVolume, 60);
    EXPECT_FLOAT_EQ(xSound.m_fPitch, 2.0f);
    EXPECT_FLOAT_EQ(xSound.m_fMinFadeDist, 3.0f);
    EXPECT_FLOAT_EQ(xSound.m_fMaxFadeDist, 40.0f);
    EXPECT_FLOAT_EQ(xSound.m_fMaxHearDist, 500.0f);
    // The type of the event's sound arrives as the tail, the field Play3DSample takes the crowd
    // type from.
    EXPECT_EQ(xSound.m_sTail, "fight");
    // Played as a sample it starts hit.wav and counts for the crowd.
    const int32_t kiHandle = m_xServices.Play3DSample(xSound, Vec3(3, 0, 0));
    ASSERT_NE(kiHandle, -1);
    Tick();
    // 22,050 Hz x the event's pitch of 2.0 = 44,100.
    EXPECT_EQ(m_pxDriver->m_mVoices[Sounds().GetSound(kiHandle)->GetVoice()].m_iRate, 44100);
    EXPECT_EQ(FightTriggers(), 1u);

    // An unknown name and an event without sounds both give false.
    EXPECT_FALSE(m_xServices.PickEventSound("nosuch", xSound));
    EXPECT_FALSE(m_xServices.PickEventSound("mute", xSound));
}

TEST_F(ObjSoundServicesTest, SwitchedOffOrNotMadeGivesTheQuietAnswers)
{
    // Nothing made yet: no manager is created on the way.
    ZEM::CGfxSoundDef xSound;
    EXPECT_FALSE(m_xServices.AreAnimSoundsOn());
    EXPECT_EQ(m_xServices.Play3DSample(StepSound(), Vec3()), -1);
    EXPECT_FALSE(m_xServices.PickEventSound("hit", xSound));
    m_xServices.Play3DSound(0, Vec3());
    m_xServices.PlayGlobalSound(0, 5, 0);
    EXPECT_FALSE(m_xServices.IsSampleAlive(1));
    EXPECT_FALSE(CSoundMgrCln::Exists());
    EXPECT_FALSE(CSoundEventMgrClient::Exists());

    // m_pkOff names the switch set to 0, and m_bOn tells whether the sounds are then expected to
    // play. A name that matches none of the three keys leaves them all at 1.
    struct SCase
    {
        const char* m_pkOff;
        bool m_bOn;
    };
    for (const SCase& krCase :
         {SCase{"Enabled", false}, SCase{"SoundFXEnabled", false}, SCase{"MusicEnabled", true}, SCase{"", true}}) {
        SCOPED_TRACE(krCase.m_pkOff);
        // Each case starts over: both managers and the sound layer go, the switches are set, and
        // only then does OpenWithEvents make everything again under them.
        CSoundEventMgrClient::Destroy();
        CSoundMgrCln::Destroy();
        Sounds().Shutdown();
        for (const char* pkKey : {"Enabled", "SoundFXEnabled", "MusicEnabled"}) {
            SetSwitch(pkKey, std::string(pkKey) == krCase.m_pkOff ? 0 : 1);
        }
        OpenWithEvents();
        EXPECT_EQ(m_xServices.AreAnimSoundsOn(), krCase.m_bOn);
        EXPECT_EQ(m_xServices.Play3DSample(StepSound(), Vec3()) != -1, krCase.m_bOn);
        m_xClock.Advance(100);
        m_xServices.PlayAnimSound(m_xObj, StepSound(), Vec3());
        m_xServices.Play3DSound(0, Vec3());
        m_xServices.PlayGlobalSound(1, 5, 0);
        Tick();
        // The four are the sample, the animation sound, the 3D event and the global event.
        // Switching music off takes none of them away.
        EXPECT_EQ(Sounds().GetNumActive(), krCase.m_bOn ? 4 : 0);
        // The event table is there either way.
        EXPECT_TRUE(m_xServices.PickEventSound("hit", xSound));
    }
}

}  // namespace

namespace {

// Hands out whatever ambient sound manager the test has put in m_pxAtmo, null at first. The
// pointer is not owned.
class AtmoObjServices : public cln::CObjSoundServices
{
public:
    using CObjSoundServices::CObjSoundServices;
    cln::CAtmoSoundMgrClient* GetAtmoSoundMgr() override { return m_pxAtmo; }
    cln::CAtmoSoundMgrClient* m_pxAtmo = nullptr;
};

// Runs without the sound fixture, so no sound managers are opened for it.
TEST(ObjAtmoServices, ObjectsBecomeTheModesEmittersByHandle)
{
    NoWindows xWindows;
    CSubscriptionMgr xSubscriptions{xWindows};
    AtmoObjServices xServices{xSubscriptions};
    CObj xObj;
    // Without a mode nothing happens.
    xServices.AtmoAdd(xObj);
    cln::CAtmoSoundMgrClient xAtmo;
    xServices.m_pxAtmo = &xAtmo;
    xServices.AtmoAdd(xObj);
    // Refreshing an object that is already an emitter adds no second one, so the count stays 1.
    xServices.AtmoRefresh(xObj);
    EXPECT_EQ(xAtmo.NumEmitters(), 1);
    tltest::CLogCapture xLog;
    xServices.AtmoRemove(xObj);
    EXPECT_EQ(xAtmo.NumEmitters(), 0);
    // The second removal finds nothing and says so in the log, naming the object by its handle.
    xServices.AtmoRemove(xObj);
    EXPECT_TRUE(xLog.Has(("delete obj " + std::to_string(xObj.GetHandle().AsInt()) + " - NOT FOUND!").c_str()));
    // Added again so that AtmoClear has an emitter to take away.
    xServices.AtmoAdd(xObj);
    xServices.AtmoClear();
    EXPECT_EQ(xAtmo.NumEmitters(), 0);
}

}  // namespace
