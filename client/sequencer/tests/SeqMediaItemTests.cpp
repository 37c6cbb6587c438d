// The video and sound items: what they ask of the application's video
// renderer and of the sound manager, their rows and file names.
#include "SeqTestSupport.h"
#include "clnSeq/clnItemBink.h"
#include "clnSeq/clnItemSound.h"
#include "clnSeq/clnSeqFactory.h"
#include "clnSeq/clnSeqSound.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "veskCore/veskCamParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace seqtest;

namespace {

// A host whose video renderer notes its calls.
class MediaHost : public SeqHost
{
public:
    void SetVideoActive(bool p_bActive) override { m_vsVideo.push_back(p_bActive ? "on" : "off"); }
    void PlayVideoFile(const YStr& p_krName, bool p_bQueue) override
    {
        // The " queued" suffix appears only for a queued request, so comparing a line with the
        // plain "play Video/Intro.bik" also proves that the item did not ask for queueing.
        m_vsVideo.push_back("play " + std::string(p_krName.c_str()) + (p_bQueue ? " queued" : ""));
    }
    bool GetViewCamera(Vesk::CCameraParams& po_rxCamera) override
    {
        // The eye is at (0, 0, 50) and the look-at point at (5, 6, 7). The two differ in x, y and
        // z, so a position taken from the wrong one shows up in the 3D sound test.
        po_rxCamera.Set(Vec3(0.0f, 0.0f, 50.0f), Vec3(5.0f, 6.0f, 7.0f));
        return true;
    }
    std::vector<std::string> m_vsVideo;
};

// Samples by name: every play gets a fresh handle, known files have a
// length of 2.5 s.
struct MediaSounds : cln::ISeqSoundMgr
{
    // Construction makes this object the current sound manager and keeps the one it replaces; the
    // destructor puts that one back. Copying is deleted because a copy's destructor would restore
    // the old manager while this object is still in use.
    MediaSounds() : m_pxOld(cln::SetSeqSoundMgr(this)) {}
    ~MediaSounds() override { cln::SetSeqSoundMgr(m_pxOld); }
    MediaSounds(const MediaSounds&) = delete;
    MediaSounds& operator=(const MediaSounds&) = delete;
    int32_t PlayGlobalSample(const YStr& p_krName, int32_t p_iVolume, float p_fRate, bool p_bLoop, int32_t p_iTrack,
                             int32_t p_iPan, int32_t p_iPriority) override
    {
        // std::to_string prints a float with six decimals, so a rate of 1 reads "1.000000" here,
        // while the %g in the 3D line prints it as "1". Expected strings have to follow the form
        // of their own call.
        m_vsCalls.push_back("global " + Name(p_krName) + " " + std::to_string(p_iVolume) + " " +
                            std::to_string(p_fRate) + " " + std::to_string(p_bLoop) + " " + std::to_string(p_iTrack) +
                            " " + std::to_string(p_iPan) + " " + std::to_string(p_iPriority));
        return ++m_iLast;
    }
    int32_t Play3DSample(const YStr& p_krName, const Vec3& p_krvPos, int32_t p_iVolume, float p_fRate, float p_fMin,
                         float p_fMax, float p_fHearing, int32_t p_iTrack, const YStr& p_krTrigger, bool p_bLoop,
                         int32_t p_iPriority) override
    {
        char acLine[256];
        std::snprintf(acLine, sizeof acLine, "3d %s (%g %g %g) %d %g %g %g %g %d '%s' %d %d", Name(p_krName).c_str(),
                      p_krvPos.x, p_krvPos.y, p_krvPos.z, p_iVolume, p_fRate, p_fMin, p_fMax, p_fHearing, p_iTrack,
                      p_krTrigger.c_str(), p_bLoop, p_iPriority);
        m_vsCalls.emplace_back(acLine);
        return ++m_iLast;
    }
    void StopSound(int32_t p_iHandle) override { m_vsCalls.push_back("stop " + std::to_string(p_iHandle)); }
    bool IsSoundValid(int32_t p_iHandle) override { return p_iHandle > 0; }
    double GetSampleLength(int32_t) override { return 2.5; }
    // The name below the temporary root, with the full-path mark shown.
    std::string Name(const YStr& p_krName) const
    {
        std::string sName = p_krName.c_str();
        if (!sName.empty() && sName[0] == cln::kcSeqSoundFullPath) {
            sName = "#" + sName.substr(1);
        }
        // An empty m_sRoot is found at position 0 and would put "<root>" in front of the name, so
        // the root has to be set before the first play. SoundBench does this in its constructor.
        const size_t iAt = sName.find(m_sRoot);
        return iAt != std::string::npos ? sName.replace(iAt, m_sRoot.size(), "<root>") : sName;
    }
    cln::ISeqSoundMgr* m_pxOld;
    std::string m_sRoot;
    int32_t m_iLast = 0;
    std::vector<std::string> m_vsCalls;
};

// Puts a recording host and a 20 s sequence together. The sequence starts at 0.0, so the clock
// values given to PlayTo read as seconds within it. The host is declared first and therefore
// outlives the sequence and its items.
struct MediaBench
{
    MediaBench()
    {
        m_xHost.m_sDataRoot = "C:/Game";
        m_pxSequence = std::make_unique<CSequence>(0.0);
        m_pxSequence->SetLength(20.0);
    }
    template <class T>
    T& Add(float p_fStart, float p_fLength)
    {
        auto pxItem = std::make_unique<T>();
        T& rxItem = *pxItem;
        rxItem.SetStart(p_fStart, false);
        rxItem.SetLength(p_fLength, false);
        m_pxSequence->GetGlobalItems().Insert(std::move(pxItem));
        return rxItem;
    }
    void PlayTo(double p_fTime)
    {
        // The clock has to be set before Update, which works from the host's time. One call makes
        // one step, however far the jump: PlayTo(1.6) followed by PlayTo(3.5) passes an item's end
        // at 3.0 in a single update.
        m_xHost.m_xTime.m_fNow = p_fTime;
        m_pxSequence->Update();
    }
    MediaHost m_xHost;
    std::unique_ptr<CSequence> m_pxSequence;
};

}  // namespace

// The items overlap, from 1 to 11 s and from 2 to 12 s. At 1.5 s just the first runs, at 2.5 s
// both do, and Stop comes long before either end, so the final "off" is owed to stopping and not
// to an item running out.
TEST(SeqItemBink, StoppingBeforeTheEndSwitchesTheRendererOffAndALaterStartReplacesTheVideo)
{
    MediaBench xBench;
    CItemBink& rxFirst = xBench.Add<CItemBink>(1.0f, 10.0f);
    CItemBink& rxSecond = xBench.Add<CItemBink>(2.0f, 10.0f);
    rxFirst.SetFile(YStr("Intro.bik"));
    rxSecond.SetFile(YStr("Second.bik"));
    xBench.m_pxSequence->Play();
    xBench.PlayTo(1.5);
    EXPECT_EQ(xBench.m_xHost.m_vsVideo, (std::vector<std::string>{"on", "play Video/Intro.bik"}));
    // The second plays at once (not queued): the renderer closes the first.
    xBench.PlayTo(2.5);
    EXPECT_EQ(xBench.m_xHost.m_vsVideo.back(), "play Video/Second.bik");
    xBench.m_xHost.m_vsVideo.clear();
    xBench.m_pxSequence->Stop();
    ASSERT_FALSE(xBench.m_xHost.m_vsVideo.empty());
    EXPECT_EQ(xBench.m_xHost.m_vsVideo.back(), "off");
}

TEST(SeqItemBink, TheFileRowKeepsTheFilePartAndTheRecordRoundTrips)
{
    MediaBench xBench;
    CItemBink& rxItem = xBench.Add<CItemBink>(0.0f, 3.0f);
    EXPECT_EQ(rxItem.GetBarText(), YStr("Bink"));
    std::unique_ptr<CItemPropCtrl> pxCtrl = rxItem.NewPropCtrl(nullptr);
    ASSERT_EQ(pxCtrl->GetNumProperties(), 3);
    const PropRowDesc xRow = pxCtrl->GetProperty(2);
    EXPECT_EQ(xRow.m_iKind, kiPropFile);
    EXPECT_EQ(xRow.m_sChoices, YStr("C:/Game/Data"));
    // The row's value is the chooser's filter and not the item's file, which has to be read
    // through GetFile; the choices carry a folder below the host's data root.
    EXPECT_EQ(xRow.m_sValue, YStr("Bink Files,*.bik"));
    const struct
    {
        const char* m_pkChosen;
        const char* m_pkStored;
    } kaxCases[] = {
        {"C:/Game/Data/Base/Video/Intro.bik", "Intro.bik"},
        {"C:\\Game\\Data\\Base\\Video\\Outro.bik", "Outro.bik"},
        {"Plain.bik", "Plain.bik"},
    };
    for (const auto& krCase : kaxCases) {
        EXPECT_TRUE(pxCtrl->SetProperty(2, YStr(krCase.m_pkChosen)));
        EXPECT_EQ(rxItem.GetFile(), YStr(krCase.m_pkStored)) << krCase.m_pkChosen;
        EXPECT_EQ(rxItem.GetBarText(), YStr(krCase.m_pkStored));
    }
    EXPECT_FALSE(pxCtrl->SetProperty(3, YStr("x.bik")));

    pxCtrl->SetProperty(2, YStr("C:/Game/Data/Base/Video/Intro.bik"));
    xBench.m_pxSequence->Play();
    xBench.PlayTo(0.5);
    EXPECT_EQ(xBench.m_xHost.m_vsVideo, (std::vector<std::string>{"on", "play Video/Intro.bik"}));
    // The item's end switches it off too.
    xBench.PlayTo(3.5);
    // The item covers 0 to 3 s of a 20 s sequence, so at 3.5 s the sequence itself has not ended
    // yet.
    EXPECT_EQ(xBench.m_xHost.m_vsVideo.back(), "off");

    const SeqItemWindowDesc& krDesc = rxItem.GetWindowDesc();
    EXPECT_EQ(krDesc.m_iWindowKind, 21);
    EXPECT_EQ(krDesc.m_dwFill, 0xff960b0fu);
    EXPECT_STREQ(krDesc.m_pkDragKind, "Bink");
}

namespace {

// A game root with "/Data/Base/Audio/Voices/a.wav" and "loop.wav".
struct SoundBench : MediaBench
{
    SoundBench()
    {
        // generic_string gives forward slashes on all platforms, which the expected paths are
        // written with. The assignment below replaces the "C:/Game" root set by MediaBench.
        m_sRoot = m_xDir.Path().generic_string();
        m_xHost.m_sDataRoot = m_sRoot.c_str();
        m_xSounds.m_sRoot = m_sRoot;
        // Four bytes are enough: the file just has to exist, as the length comes from MediaSounds
        // and not from the data.
        EXPECT_TRUE(m_xDir.Write("Data/Base/Audio/Voices/a.wav", "RIFF"));
        EXPECT_TRUE(m_xDir.Write("Data/Base/Audio/loop.wav", "RIFF"));
    }
    tltest::CTempDir m_xDir{"seqsound"};
    std::string m_sRoot;
    MediaSounds m_xSounds;
};

}  // namespace

TEST(SeqItemSound, TheFileRowStoresTheNameBelowTheAudioFolderAndTheLengthFollowsTheFile)
{
    SoundBench xBench;
    CItemSound& rxItem = xBench.Add<CItemSound>(1.0f, 1.0f);
    std::unique_ptr<CItemPropCtrl> pxCtrl = rxItem.NewPropCtrl(nullptr);
    ASSERT_EQ(pxCtrl->GetNumProperties(), 6);
    EXPECT_EQ(pxCtrl->GetProperty(2).m_sChoices, YStr((xBench.m_sRoot + "/Data/Base/Audio/").c_str()));
    EXPECT_EQ(pxCtrl->GetProperty(2).m_sValue, YStr("WAV Files,*.wav"));
    // The chooser answers with back-slashes.
    std::string sChosen = xBench.m_sRoot + "/Data/Base/Audio/Voices/a.wav";
    std::replace(sChosen.begin(), sChosen.end(), '/', '\\');
    // The result does not tell whether the value was taken: false comes back here although the
    // file is stored. The rows that return true in these sound tests are the type changes, which
    // alter the number of rows.
    EXPECT_FALSE(pxCtrl->SetProperty(2, YStr(sChosen.c_str())));
    EXPECT_EQ(rxItem.GetFile(), YStr("Voices/a.wav"));
    EXPECT_EQ(rxItem.GetBarText(), YStr("a.wav"));
    EXPECT_EQ(rxItem.GetLength(), 2.5f);
    // The silent play: volume 0, no loop, stopped at once.
    ASSERT_EQ(xBench.m_xSounds.m_vsCalls.size(), 2u);
    EXPECT_EQ(xBench.m_xSounds.m_vsCalls[0], "global #<root>/Data/Base/Audio/Voices/a.wav 0 1.000000 0 5 0 0");
    EXPECT_EQ(xBench.m_xSounds.m_vsCalls[1], "stop 1");

    // Loop on keeps the length and shows the handles; off reads it again.
    EXPECT_FALSE(rxItem.GetWindowDesc().m_bHandles);
    rxItem.SetLength(7.0f, false);
    EXPECT_FALSE(pxCtrl->SetProperty(5, YStr("true")));
    EXPECT_EQ(rxItem.GetLength(), 7.0f);
    EXPECT_TRUE(rxItem.GetWindowDesc().m_bHandles);
    EXPECT_FALSE(pxCtrl->SetProperty(5, YStr("false")));
    EXPECT_EQ(rxItem.GetLength(), 2.5f);
    EXPECT_FALSE(rxItem.GetWindowDesc().m_bHandles);

    // A missing file and one leaving the folder play nothing: length 0.
    for (const char* pkName : {"missing.wav", "../x.wav", "Voices/../../../x.wav"}) {
        xBench.m_xSounds.m_vsCalls.clear();
        // A length of 3 is set first, so the 0 checked below must come from SetFile.
        rxItem.SetLength(3.0f, false);
        rxItem.SetFile(YStr(pkName));
        EXPECT_EQ(rxItem.GetLength(), 0.0f) << pkName;
        EXPECT_TRUE(xBench.m_xSounds.m_vsCalls.empty()) << pkName;
        YStr sPath;
        // FullPath judges the path and not the disk: "missing.wav" stays in the Audio folder and
        // passes. "Voices/../../../x.wav" goes one folder down and three up, ends two above Audio
        // and is refused.
        EXPECT_EQ(rxItem.FullPath(sPath), std::string(pkName) == "missing.wav") << pkName;
    }
}

TEST(SeqItemSound, ThreeDMovesToTheLookAtPointAndEveryPosFormReadsTheSamePoint)
{
    SoundBench xBench;
    CItemSound& rxItem = xBench.Add<CItemSound>(1.0f, 1.0f);
    std::unique_ptr<CItemPropCtrl> pxCtrl = rxItem.NewPropCtrl(nullptr);
    EXPECT_EQ(pxCtrl->GetProperty(3).m_sValue, YStr("Global"));
    EXPECT_EQ(pxCtrl->GetProperty(3).m_sChoices, YStr("&nosort\tGlobal\t3D"));
    EXPECT_TRUE(pxCtrl->SetProperty(3, YStr("3D")));
    EXPECT_EQ(rxItem.GetType(), CItemSound::kiPositional);
    EXPECT_EQ(rxItem.GetPosition().x, 5.0f);
    EXPECT_EQ(rxItem.GetPosition().y, 6.0f);
    EXPECT_EQ(rxItem.GetPosition().z, 7.0f);
    EXPECT_TRUE(xBench.m_pxSequence->IsDirty());
    ASSERT_EQ(pxCtrl->GetNumProperties(), 7);
    EXPECT_EQ(pxCtrl->GetProperty(6).m_sLabel, YStr("Pos"));
    EXPECT_EQ(pxCtrl->GetProperty(6).m_iKind, kiPropVector);
    EXPECT_EQ(pxCtrl->GetProperty(6).m_sChoices, YStr("[5 6 7]"));

    for (const char* pkText : {"[1 2 3]", "[1,2,3]", "1 2 3", "1,2,3"}) {
        // (9, 9, 9) is put back before each text, or a form that failed to parse would pass on the
        // values of the one before.
        rxItem.SetPosition(Vec3(9.0f, 9.0f, 9.0f));
        EXPECT_FALSE(pxCtrl->SetProperty(6, YStr(pkText)));
        EXPECT_EQ(rxItem.GetPosition().x, 1.0f) << pkText;
        EXPECT_EQ(rxItem.GetPosition().y, 2.0f) << pkText;
        EXPECT_EQ(rxItem.GetPosition().z, 3.0f) << pkText;
    }
    // Any other text than "3D" is a global sound; the row goes.
    EXPECT_TRUE(pxCtrl->SetProperty(3, YStr("3d")));
    EXPECT_EQ(rxItem.GetType(), CItemSound::kiGlobal);
    EXPECT_EQ(pxCtrl->GetNumProperties(), 6);

    EXPECT_FALSE(pxCtrl->SetProperty(4, YStr("150")));
    EXPECT_EQ(pxCtrl->GetProperty(4).m_sValue, YStr("150"));
    EXPECT_EQ(pxCtrl->GetProperty(4).m_sChoices, YStr("0\t200\t1"));
    // Out-of-range input is limited and not refused: 900 becomes 200, the upper bound shown in the
    // row's choices.
    pxCtrl->SetProperty(4, YStr("900"));
    EXPECT_EQ(rxItem.GetVolume(), 200);
}

TEST(SeqItemSound, PlaybackThroughTheStartPlaysOnceASeekPlaysNothingAndTheEndStops)
{
    SoundBench xBench;
    CItemSound& rxItem = xBench.Add<CItemSound>(1.0f, 1.0f);
    rxItem.SetFile(YStr("loop.wav"));
    rxItem.SetLength(2.0f, false);
    rxItem.SetVolume(80);
    // SetFile has already played the file silently to read its length, and SetLength then made the
    // item run from 1 to 3 s. Those calls are dropped so that the counts below cover playback
    // alone.
    xBench.m_xSounds.m_vsCalls.clear();

    // A seek with the step flag over the start frame starts no sound.
    xBench.m_pxSequence->SetTime(1.5, true);
    xBench.m_pxSequence->Update();
    EXPECT_TRUE(xBench.m_xSounds.m_vsCalls.empty());
    EXPECT_EQ(rxItem.GetSound(), -1);

    xBench.m_pxSequence->SetTime(0.0, false);
    xBench.m_pxSequence->Update();
    xBench.m_pxSequence->Play();
    xBench.PlayTo(1.2);
    // A second update inside the item must not start the sound again; the size check below covers
    // both updates.
    xBench.PlayTo(1.6);
    ASSERT_EQ(xBench.m_xSounds.m_vsCalls.size(), 1u);
    EXPECT_EQ(xBench.m_xSounds.m_vsCalls[0], "global #<root>/Data/Base/Audio/loop.wav 80 1.000000 0 5 0 0");
    // The handle is read before the item ends, because the end sets it back to -1.
    const int32_t iHandle = rxItem.GetSound();
    EXPECT_NE(iHandle, -1);
    xBench.PlayTo(3.5);
    EXPECT_EQ(xBench.m_xSounds.m_vsCalls.back(), "stop " + std::to_string(iHandle));
    EXPECT_EQ(rxItem.GetSound(), -1);

    // Positional: the sound manager's arguments for 3D samples.
    rxItem.SetType(CItemSound::kiPositional);
    rxItem.SetPosition(Vec3(1.0f, 2.0f, 3.0f));
    rxItem.SetLoop(true);
    xBench.m_xSounds.m_vsCalls.clear();
    rxItem.Start(*xBench.m_pxSequence);
    ASSERT_EQ(xBench.m_xSounds.m_vsCalls.size(), 1u);
    // In order: volume 80, rate 1, minimum 1, maximum and hearing distance 100000, track 4, an
    // empty trigger, loop on and priority 0. Global sounds go to track 5 instead.
    EXPECT_EQ(xBench.m_xSounds.m_vsCalls[0],
              "3d #<root>/Data/Base/Audio/loop.wav (1 2 3) 80 1 1 100000 100000 4 '' 1 0");
    // A second start stops the first sound.
    rxItem.Start(*xBench.m_pxSequence);
    // Handles count up by one per play, so the sound replaced has the handle just below the new
    // one: with 4 now playing, 3 was stopped.
    EXPECT_EQ(xBench.m_xSounds.m_vsCalls[1], "stop " + std::to_string(rxItem.GetSound() - 1));
}
