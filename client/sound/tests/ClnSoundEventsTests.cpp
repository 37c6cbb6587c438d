// The client sound events: the server's table, the play forms by index and
// name with their messages, the switch, and the start-up load.
#include "ClnSoundTestSupport.h"
#include "yem/yArc.h"
#include "zem/zemCmdWorld.h"

using cln::CSoundEventMgrClient;
using cln::CSoundMgrCln;
using soundcln::SoundClnTest;

namespace {

// Builds an event with one sound per file name. Type, volume and hearing distance are the same for
// all, so the tests tell sounds apart by file alone.
ZEM::CSoundEvent SoundEvt(const char* p_pkName, bool p_bGlobal, std::vector<const char*> p_vpkFiles,
                          bool p_bSequential = false)
{
    ZEM::CSoundEvent xEvent;
    xEvent.m_sName = p_pkName;
    xEvent.m_bGlobal = p_bGlobal;
    xEvent.m_bSequential = p_bSequential;
    for (const char* pkFile : p_vpkFiles) {
        ZEM::CSoundDef& rxSound = xEvent.m_axSounds[xEvent.m_axSounds.NewEntry()];
        rxSound.m_sFile = pkFile;
        rxSound.m_sType = "fight";
        rxSound.m_iVolume = 60;
        rxSound.m_fMaxHearingDist = 500.0f;
    }
    // Comes after the loop because the total depends on the sounds just added.
    xEvent.UpdateTotalWeight();
    return xEvent;
}

// Packs the events into the message the server would send, one callback per index. The callback
// archives a local copy, so the table passed in stays as it was.
CEvtPointer SSoundTable(const std::vector<ZEM::CSoundEvent>& p_kvxEvents)
{
    CEvtPointer xMsg;
    EXPECT_TRUE(
        ZEM::BuildSSound0(xMsg, static_cast<uint32_t>(p_kvxEvents.size()), [&](YArc& p_rxArc, uint32_t p_iIndex) {
            ZEM::CSoundEvent xEvent = p_kvxEvents[p_iIndex];
            xEvent.DoYArc(p_rxArc);
        }));
    return xMsg;
}

class SoundEventsTest : public SoundClnTest
{
protected:
    // The file check is a static switch that outlives the test. It is turned off here so that a
    // test which had it on, as the start-up load does, cannot affect the next one.
    ~SoundEventsTest() override { ZEM::CSoundEventMgr::SetCheckFiles(false); }

    // Opens the managers and receives the table the tests rely on by index: 0 "Hit" is 3D, 1
    // "bell" is global and sequential with three files, 2 "step" is global, and 3 "quiet" is 3D
    // with an empty file name. The log is cleared at the end, so a test sees its own lines only.
    CSoundEventMgrClient& Receive()
    {
        for (const char* pkName : {"hit.wav", "bell1.wav", "bell2.wav", "bell3.wav", "step.wav"}) {
            AddSample(pkName);
        }
        Open();
        m_xWorld.m_vEye = Vec3(0, 0, 100.0f);
        CSoundEventMgrClient& rxEvents = CSoundEventMgrClient::Get();
        EXPECT_TRUE(rxEvents.ReceiveSoundEvents(SSoundTable(
            {SoundEvt("Hit", false, {"hit.wav"}), SoundEvt("bell", true, {"bell1.wav", "bell2.wav", "bell3.wav"}, true),
             SoundEvt("step", true, {"step.wav"}), SoundEvt("quiet", false, {""})})));
        m_xLog.Clear();
        return rxEvents;
    }
    // Joins the lines of the event channel alone, each closed by a line break, so one comparison
    // checks text, order and number of lines.
    std::string EventLines() const
    {
        std::string sAll;
        for (const std::string& krText : m_xLog.Texts(CSoundEventMgrClient::kpkLogChannel)) {
            sAll += krText + "\n";
        }
        return sAll;
    }
    // The name of a sound once it started.
    std::string NameOf(int32_t p_iHandle)
    {
        // The tick lets the sound start first. A handle that finds no sound gives an empty name,
        // which makes the comparison fail instead of crashing.
        Tick();
        Vesk::C3DSound* pxSound = Sounds().GetSound(p_iHandle);
        return pxSound != nullptr ? pxSound->GetName().c_str() : std::string();
    }
};

TEST_F(SoundEventsTest, ServerTableReplacesTheEvents)
{
    CSoundEventMgrClient& rxEvents = Receive();
    ASSERT_EQ(rxEvents.NumEvents(), 4);
    // Names are found whatever their case: the table says "Hit".
    EXPECT_EQ(rxEvents.GetEventIndex("HIT"), 0);
    EXPECT_EQ(rxEvents.GetEventIndex("bell"), 1);
    // A second table: new names and indices.
    EXPECT_TRUE(rxEvents.ReceiveSoundEvents(
        SSoundTable({SoundEvt("step", true, {"step.wav"}), SoundEvt("boom", false, {"hit.wav"})})));
    EXPECT_EQ(rxEvents.NumEvents(), 2);
    // The new table replaces the old one as a whole: "hit" is gone, and index 1 now means "boom"
    // instead of "bell".
    EXPECT_EQ(rxEvents.GetEventIndex("hit"), -1);
    EXPECT_EQ(rxEvents.GetEventIndex("boom"), 1);
    EXPECT_NE(rxEvents.Play3DSound("boom", Vec3(5, 0, 0)), -1);

    // A cut payload changes nothing; the message is still taken.
    CEvtPointer xCut = SSoundTable({SoundEvt("other", true, {"step.wav"})});
    // One byte short, the payload cannot be read to its end. The result is still true because it
    // tells whether the message was of the right kind, not whether it was read; the two events
    // from before stay.
    xCut->m_iSize -= 1;
    EXPECT_TRUE(rxEvents.ReceiveSoundEvents(xCut));
    EXPECT_EQ(rxEvents.NumEvents(), 2);
    EXPECT_NE(EventLines().find("SSound 0: sound events not read"), std::string::npos);
    // Other messages are not taken.
    CEvtPointer xOther;
    ASSERT_TRUE(ZEM::BuildSSound0(xOther, 0, [](YArc&, uint32_t) {}));
    // Only the class of an otherwise well-formed message is changed, so the refusal comes from the
    // class. An empty pointer is refused as well.
    xOther->m_xClass = CEvtClass("SAtmo");
    EXPECT_FALSE(rxEvents.ReceiveSoundEvents(xOther));
    EXPECT_FALSE(rxEvents.ReceiveSoundEvents(CEvtPointer()));
}

TEST_F(SoundEventsTest, ThreeDForms)
{
    CSoundEventMgrClient& rxEvents = Receive();
    const int32_t kiHandle = rxEvents.Play3DSound(0, Vec3(5, 0, 0));
    ASSERT_NE(kiHandle, -1);
    EXPECT_EQ(NameOf(kiHandle), SamplePath("hit.wav"));
    // Its type is recorded as a trigger... of no group here; the play itself
    // is what counts.
    EXPECT_EQ(EventLines(), "");

    // One refused play by index: which form is called and the exact text it must log, where an
    // empty line means that nothing is logged.
    struct SCase
    {
        int32_t m_iIndex;
        bool m_bFake;
        std::string m_sLine;
    };
    // Index 1 exists but is global, and the message gives its name. 4 is the first index past the
    // table, -1 and 7 lie further out. Index 3 is a proper 3D event with an empty file name, so it
    // fails without a line.
    const SCase axCases[] = {
        {1, false, "Play3DSound: sound event index bell ist not a 3d sound event (but global)\n"},
        {1, true, "PlayFake3DSound: sound event index bell ist not a 3d sound event (but global)\n"},
        {4, false, "3D sound event index 4\n"},
        {-1, false, "3D sound event index -1\n"},
        {7, true, "Fake 3D sound event index 7\n"},
        {3, false, ""},
    };
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_sLine);
        m_xLog.Clear();
        const int32_t kiResult = krCase.m_bFake ? rxEvents.PlayFake3DSound(krCase.m_iIndex, Vec3(5, 0, 0))
                                                : rxEvents.Play3DSound(krCase.m_iIndex, Vec3(5, 0, 0));
        EXPECT_EQ(kiResult, -1);
        EXPECT_EQ(EventLines(), krCase.m_sLine);
    }
    // The name forms.
    m_xLog.Clear();
    // An unknown name is silent in this form, while a known event that cannot be played as 3D logs
    // a failure.
    EXPECT_EQ(rxEvents.Play3DSound("nosuch", Vec3()), -1);
    EXPECT_EQ(EventLines(), "");
    EXPECT_EQ(rxEvents.Play3DSound("bell", Vec3()), -1);
    EXPECT_NE(EventLines().find("Failed to play 3d sound event bell\n"), std::string::npos);
    m_xLog.Clear();
    // The third argument set to false suppresses the "Failed" line; the result stays -1.
    EXPECT_EQ(rxEvents.Play3DSound("bell", Vec3(), false), -1);
    EXPECT_EQ(EventLines().find("Failed"), std::string::npos);
    m_xLog.Clear();
    EXPECT_EQ(rxEvents.PlayFake3DSound("nosuch", Vec3()), -1);
    // The fake form does not stop at an unknown name: it goes on with index -1, so the index form
    // logs its line first and the name form adds the failure.
    EXPECT_EQ(EventLines(), "Fake 3D sound event index -1\nFailed to play fake 3d sound event nosuch\n");
}

TEST_F(SoundEventsTest, GlobalForms)
{
    CSoundEventMgrClient& rxEvents = Receive();
    const int32_t kiStep = rxEvents.PlayGlobalSoundByIndex(2, 5, 1);
    ASSERT_NE(kiStep, -1);
    Tick();
    EXPECT_EQ(Sounds().GetSound(kiStep)->GetKind(), Vesk::C3DSound::kKindGlobal);
    EXPECT_EQ(EventLines(), "");
    // A 3D event logs and plays without position.
    const int32_t kiHit = rxEvents.PlayGlobalSoundByIndex(0, 5, 1);
    // This message gives the index, where the 3D forms give the event's name.
    EXPECT_EQ(EventLines(), "PlayGlobalSound: sound event index 0 ist not a global sound event\n");
    // The mismatch is only logged here; the 3D forms refuse a global event with -1.
    ASSERT_NE(kiHit, -1);
    Tick();
    EXPECT_EQ(Sounds().GetSound(kiHit)->GetKind(), Vesk::C3DSound::kKindGlobal);
    // A sequential event picks by sub.
    for (int32_t iSub : {0, 1, 2, 4, -1}) {
        SCOPED_TRACE(iSub);
        m_xClock.Advance(100);
        const int32_t kiBell = rxEvents.PlayGlobalSoundByIndex(1, 5, 1, iSub);
        // The sub is taken modulo 3 as an unsigned number: 4 gives 1 and plays bell2.wav, while -1
        // becomes 4294967295, which divides by 3 without a rest and plays bell1.wav.
        const uint32_t kiPick = static_cast<uint32_t>(iSub) % 3u;
        EXPECT_EQ(NameOf(kiBell), SamplePath("bell" + std::to_string(kiPick + 1) + ".wav"));
        rxEvents.StopSound(kiBell);
        Tick();
    }
    m_xLog.Clear();
    EXPECT_EQ(rxEvents.PlayGlobalSoundByIndex(9, 5, 1), -1);
    EXPECT_EQ(EventLines(), "Global sound event index 9\n");
    m_xLog.Clear();
    EXPECT_EQ(rxEvents.PlayGlobalSound("nosuch", 5, 1), -1);
    EXPECT_EQ(EventLines(), "Global sound event index -1\nFailed to play global sound event nosuch\n");
    m_xLog.Clear();
    m_xClock.Advance(100);
    // The name form ignores case as well and takes the sub as its last argument.
    EXPECT_NE(rxEvents.PlayGlobalSound("BELL", 5, 1, 2), -1);
    EXPECT_EQ(EventLines(), "");
}

// With sound off each name form answers -1. The 3D and global forms do so without a line, while
// the fake 3D form still logs its failure, and no sound is left active in the 3D manager.
TEST_F(SoundEventsTest, SoundSwitchOffSilencesTheNameForms)
{
    CSoundEventMgrClient& rxEvents = Receive();
    CSoundMgrCln::Get().SetSoundEnabled(false);
    EXPECT_EQ(rxEvents.Play3DSound("hit", Vec3(5, 0, 0)), -1);
    EXPECT_EQ(rxEvents.PlayGlobalSound("step", 5, 1), -1);
    EXPECT_EQ(rxEvents.PlayGlobalSound("step", 5, 1, 1), -1);
    EXPECT_EQ(EventLines(), "");
    EXPECT_EQ(rxEvents.PlayFake3DSound("hit", Vec3(5, 0, 0)), -1);
    EXPECT_EQ(EventLines(), "Failed to play fake 3d sound event hit\n");
    EXPECT_EQ(Sounds().GetNumActive(), 0);
}

TEST_F(SoundEventsTest, HandleForwards)
{
    CSoundEventMgrClient& rxEvents = Receive();
    const int32_t kiHandle = rxEvents.PlayGlobalSoundByIndex(2, 5, 1);
    Tick();
    EXPECT_TRUE(rxEvents.IsSoundValid(kiHandle));
    EXPECT_TRUE(rxEvents.IsSoundPlaying(kiHandle));
    // The length comes back in seconds, so 0.3 is a sample of 300 ms.
    EXPECT_DOUBLE_EQ(rxEvents.GetSampleLengthMS(kiHandle), 0.3);
    rxEvents.StopSound(kiHandle);
    Tick();
    // After the stop and one tick the handle finds no sound any more, and its length falls back to
    // 0.
    EXPECT_FALSE(rxEvents.IsSoundValid(kiHandle));
    EXPECT_DOUBLE_EQ(rxEvents.GetSampleLengthMS(kiHandle), 0.0);
}

TEST_F(SoundEventsTest, InitLoadsEffectsAndDefinitions)
{
    // The first file only lists others: the events themselves are in "events.txt", which it names.
    // The files have to be in place before Init reads them.
    m_xData.Write("Data/Base/Scripts/Server/Init/soundevents.txt", "Root {\n\tfile = 'events.txt'\n}\n");
    m_xData.Write("Data/Base/Scripts/Server/Init/UnitAcks.txt", "Root {\n}\n");
    m_xData.Write("Data/Base/Scripts/Server/Init/events.txt",
                  "Root {\n"
                  "\tknock {\n\t\tsound {\n\t\t\twav = 'knock.wav'\n\t\t}\n\t}\n"
                  "\tgone {\n\t\tsound {\n\t\t\twav = 'gone.wav'\n\t\t}\n\t}\n"
                  "}\n");
    // Four bytes are enough, since this test needs the file to be found and never plays it.
    // "gone.wav" is deliberately not written.
    m_xData.Write("Data/Base/Audio/Sound/knock.wav", "RIFF");
    m_xData.Write("Data/Base/Audio/soundeffects.txt",
                  "Additionals {\n\tfight {\n\t\ts {\n\t\t\twav = 'a.wav'\n\t\t}\n\t}\n}\n");
    // The 3D sound manager is set up first. This test does not use Open(), so the client sound
    // manager found below comes from the Init of the events.
    ASSERT_TRUE(Sounds().Init(nullptr, m_sData.c_str()));
    CSoundEventMgrClient::Get().Init(m_sData.c_str());
    EXPECT_TRUE(CSoundMgrCln::Exists());
    EXPECT_EQ(CSoundMgrCln::Get().GetAdditionals().GetGroups().size(), 1u);
    EXPECT_EQ(std::string(CSoundMgrCln::Get().GetDataPath().c_str()), m_sData);
    EXPECT_EQ(CSoundEventMgrClient::Get().GetEventIndex("knock"), 0);
    // The file check is on: the missing sound's event is left out.
    EXPECT_EQ(CSoundEventMgrClient::Get().GetEventIndex("gone"), -1);
    EXPECT_TRUE(m_xLog.Has("Missing Sound File: 'gone.wav'"));
}

}  // namespace
