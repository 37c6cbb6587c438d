// The lip-sync item over a data folder of its own: the ".lsd" keys and the
// length they give, the spoken sound by sound mode, the subtitle key and
// text, the player's drift, the record's versions and hostile data files.
#include "SeqFakeObjs.h"
#include "SeqTestSupport.h"
#include "clnSeq/clnActor.h"
#include "clnSeq/clnActorFace.h"
#include "veskLogic/veskAnimCtrl.h"
#include "clnSeq/clnItemLipSync.h"
#include "clnSeq/clnSeqFilterDevice.h"
#include "clnSeq/clnSeqFilterSubTitle.h"
#include "clnSeq/clnSeqSound.h"
#include "testing/tlByteStream.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "wefa/wefaLocalizer.h"
#include "yem/yArc.h"
#include "yem/yConfig.h"
#include "zem/zemAddOnMgr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace seqtest;

namespace {

// Accepts quads and draws nothing, which is enough where a filter merely needs a stream to exist.
struct LipStream : cln::ISeqQuadStream
{
    void DrawQuads(const std::vector<cln::SeqScreenQuad>&, int32_t) override {}
    void DrawTextQuad(const cln::SeqScreenQuad&) override {}
};

// Just enough of a device for the subtitle band to keep its text.
struct LipDevice : cln::ISeqFilterDevice
{
    // Registers itself as the one global filter device, and the destructor sets that to null
    // rather than to an earlier device. Two of these must therefore not overlap in time.
    LipDevice() { cln::ISeqFilterDevice::Set(this); }
    ~LipDevice() override { cln::ISeqFilterDevice::Set(nullptr); }
    LipDevice(const LipDevice&) = delete;
    LipDevice& operator=(const LipDevice&) = delete;
    bool GetTargetSize(int32_t& po_riWidth, int32_t& po_riHeight) const override
    {
        // A fixed size and a true result let the subtitle band set itself up without a real render
        // target.
        po_riWidth = 1024;
        po_riHeight = 768;
        return true;
    }
    std::unique_ptr<cln::ISeqQuadStream> CreateStream(const cln::SeqStreamDesc&) override
    {
        return std::make_unique<LipStream>();
    }
    bool CreateTextTextures() override { return true; }
    void ReleaseTextTextures() override {}
    bool UploadText(const std::vector<uint32_t>&) override { return true; }
    bool DrawTextLine(const YStr&, uint32_t, cln::SeqTextBlock& po_rxBlock) override
    {
        // Hands back an empty block and reports success, so the band goes on as if the line had
        // been drawn.
        po_rxBlock = cln::SeqTextBlock();
        return true;
    }
    uint32_t GetTextColour() const override { return 0xFFFFFFFFu; }
};

struct LipFilters : cln::ISeqScreenFilters
{
    void ResetWideScreen() override {}
    void ClearBitmapOverlay() override {}
    void EnableBitmapOverlay(bool) override {}
    // The one filter that does real work here: the lip-sync item writes its line into it, and the
    // tests read it back.
    CFXSeqFilterSubTitle* GetSubTitle() override { return &m_xSub; }
    CFXSeqFilterSubTitle m_xSub;
};

class LipHost : public SeqHost
{
public:
    explicit LipHost(const std::filesystem::path& p_krFolder)
        : m_xConfig(tltest::TempBaseFolders(p_krFolder), "Co", "Prod")
    {
        // The configuration lies in the test's temporary folder; it must not write itself there on
        // destruction.
        m_xConfig.SetSaveAtExit(false);
    }
    cln::ISeqScreenFilters* GetScreenFilters() override { return &m_xFilters; }
    YConfig* GetConfig() override { return &m_xConfig; }
    LipFilters m_xFilters;
    YConfig m_xConfig;
};

// Every global sample as a line; plays answer the given handle.
struct LipSounds : cln::ISeqSoundMgr
{
    // Takes the place of the global sound manager and keeps the earlier one, which the destructor
    // puts back, so that no test leaves its fake behind.
    LipSounds() : m_pxOld(cln::SetSeqSoundMgr(this)) {}
    ~LipSounds() override { cln::SetSeqSoundMgr(m_pxOld); }
    LipSounds(const LipSounds&) = delete;
    LipSounds& operator=(const LipSounds&) = delete;
    int32_t PlayGlobalSample(const YStr& p_krName, int32_t p_iVolume, float p_fRate, bool p_bLoop, int32_t p_iTrack,
                             int32_t p_iPan, int32_t p_iPriority) override
    {
        // The numbers after the name are volume, rate, loop, track, pan and priority, in that
        // order. The rate is cut to a whole number to keep the expected text simple.
        m_vsCalls.push_back("global " + std::string(p_krName.c_str()) + " " + std::to_string(p_iVolume) + " " +
                            std::to_string(static_cast<int>(p_fRate)) + " " + std::to_string(p_bLoop) + " " +
                            std::to_string(p_iTrack) + " " + std::to_string(p_iPan) + " " +
                            std::to_string(p_iPriority));
        return m_iHandle;
    }
    int32_t Play3DSample(const YStr&, const Vec3&, int32_t, float, float, float, float, int32_t, const YStr&, bool,
                         int32_t) override
    {
        // Answers -1, no sound started, and writes no line; a lip-sync item is expected to use the
        // global call.
        return -1;
    }
    void StopSound(int32_t p_iHandle) override { m_vsCalls.push_back("stop " + std::to_string(p_iHandle)); }
    bool IsSoundValid(int32_t) override { return false; }
    double GetSampleLength(int32_t) override { return 0.0; }

    cln::ISeqSoundMgr* m_pxOld;
    // An arbitrary handle that is easy to recognise in "stop 17"; a test sets -1 to act as if no
    // sound had started.
    int32_t m_iHandle = 17;
    std::vector<std::string> m_vsCalls;
};

// An ".lsd" form: header, key count, then per key its frame and pairs.
std::string LipLsd(uint32_t p_iHeader, const std::vector<uint32_t>& p_viFrames, uint32_t p_iCount = UINT32_MAX)
{
    std::string sBytes;
    // Appends the four bytes of a word as they lie in memory.
    const auto Put = [&](uint32_t p_iWord) { sBytes.append(reinterpret_cast<const char*>(&p_iWord), 4); };
    Put(p_iHeader);
    // UINT32_MAX stands for the true number of keys; any other value is written as given, so a
    // file can claim more keys than it holds.
    Put(p_iCount != UINT32_MAX ? p_iCount : static_cast<uint32_t>(p_viFrames.size()));
    for (const uint32_t iFrame : p_viFrames) {
        Put(iFrame);
        // One pair per key, so a key takes 16 bytes: frame, pair count, sound number and weight.
        // With the 8 bytes in front, two keys make 40 bytes.
        Put(1);
        Put(1);  // "IY"
        const float fWeight = 0.5f;
        uint32_t iWeight = 0;
        // Copies the float's bits into a word; a conversion would turn 0.5 into 0.
        std::memcpy(&iWeight, &fWeight, 4);
        Put(iWeight);
    }
    return sBytes;
}

struct LipBench
{
    // The hero is added to the fake objects in the initializer list, which works because m_xObjs
    // is declared, and so built, before m_xHero.
    LipBench() : m_xHero(m_xObjs.Add("hero", 1))
    {
        m_sRoot = m_xDir.Path().generic_string();
        m_xHost.m_sDataRoot = m_sRoot.c_str();
        // The data root is global state: it is saved here and put back by the destructor, so later
        // tests see what they had before.
        m_sOldRoot = ZEM::CAddOnMgr::Get().GetDataRoot();
        ZEM::CAddOnMgr::Get().SetDataRoot(m_sRoot.c_str());
        m_pxActor = m_pxSequence->AddActor(m_xObjs.GetGuid(m_xHero));
        auto pxItem = std::make_unique<CItemLipSync>();
        m_pxItem = pxItem.get();
        m_pxActor->AddItem(std::move(pxItem));
        // The band needs the filter device for its resources; m_xDevice is a member declared
        // before the host, so it is registered by now.
        m_xHost.m_xFilters.m_xSub.InitRsc();
        // A known text in the band tells two outcomes apart: "previous" means the item left it
        // alone, an empty text means the item cleared it.
        m_xHost.m_xFilters.m_xSub.SetText(YStr("previous"));
        EXPECT_TRUE(m_xDir.Write("master.csv", "Wefa Localization Master File;a;b;c\n"
                                               "_seq_intro_line01;Welcome home;12;x\n"
                                               "_seq_Hello;Hi there;8;x\n"));
        // Drops a localizer that an earlier test may have filled, so the texts come from this
        // master file alone.
        Weve::CLocalizer::ShutStatic();
        EXPECT_TRUE(Weve::CLocalizer::Get().LoadMasterFile(YStr((m_xDir / "master.csv").string().c_str())));
    }
    ~LipBench()
    {
        // The localizer is shut down as well, so the two texts loaded here do not reach other
        // tests.
        Weve::CLocalizer::ShutStatic();
        ZEM::CAddOnMgr::Get().SetDataRoot(m_sOldRoot.c_str());
    }
    LipBench(const LipBench&) = delete;
    LipBench& operator=(const LipBench&) = delete;

    // The file below the data folder, its full name for the editor.
    YStr Lsd(const std::string& p_krName, const std::string& p_krBytes)
    {
        // Writes the file below the speech folder and returns its full name, as a file dialog
        // would; the item is expected to cut the data root off again.
        EXPECT_TRUE(m_xDir.Write("Data/Base/Speech/" + p_krName, p_krBytes));
        return YStr((m_sRoot + "/Data/Base/Speech/" + p_krName).c_str());
    }
    // Sets the host's clock so that the sequence stands at the given second, whatever its own
    // start time is.
    void AtSequenceTime(double p_fTime) { m_xHost.m_xTime.m_fNow = m_pxSequence->GetStartTime() + p_fTime; }
    const YStr& SubTitle() { return m_xHost.m_xFilters.m_xSub.GetText(); }
    int32_t Journal(const std::string& p_krLine) const
    {
        int32_t iCount = 0;
        // Counts whole lines that match exactly, so a test can tell a second "track play" from the
        // first.
        for (const std::string& krLine : m_xHost.m_xSoundJournal.m_vsLines) {
            iCount += krLine == p_krLine ? 1 : 0;
        }
        return iCount;
    }

    // The order of the members matters: the folder comes before the host, whose configuration lies
    // in it, and the sequence comes after the device, host, sounds and objects, so it is destroyed
    // while they still exist.
    tltest::CTempDir m_xDir{"seqlip_"};
    std::string m_sRoot;
    YStr m_sOldRoot;
    LipDevice m_xDevice;
    LipHost m_xHost{m_xDir / "config"};
    LipSounds m_xSounds;
    FakeObjs m_xObjs;
    CClntHndl m_xHero;
    std::unique_ptr<CSequence> m_pxSequence = std::make_unique<CSequence>(0.0);
    CActor* m_pxActor = nullptr;
    CItemLipSync* m_pxItem = nullptr;
};

// Returns the bytes of a fresh record, so two items can be compared through what they write.
std::vector<uint8_t> LipWrite(CSeqTrackElement& p_rxItem)
{
    tltest::ByteStream xStream;
    YArc xArc;
    xArc.OpenWrite(&xStream);
    p_rxItem.DoYArc(xArc);
    return xStream.m_viBytes;
}

}  // namespace

TEST(SeqItemLipSync, TheLastKeyGivesTheLengthAndAMissingFileKeepsIt)
{
    LipBench xBench;
    CItemLipSync& rxItem = *xBench.m_pxItem;
    // The header's 25 is the rate: the last key at frame 100 gives 100 / 25 = 4.0 s.
    rxItem.SetFile(xBench.Lsd("Intro_Line01.lsd", LipLsd(25, {0, 40, 100})));
    // The data root is cut off, so the stored name does not depend on where the data folder lies.
    EXPECT_EQ(rxItem.GetFile(), YStr("/Data/Base/Speech/Intro_Line01.lsd"));
    EXPECT_EQ(rxItem.GetLength(), 4.0f);
    EXPECT_EQ(rxItem.GetLipSyncData().m_vxEntries.NumEntries(), 3);

    tltest::CLogCapture xLog;
    // A length other than the file's 4.0 s shows that a failed load leaves the present value alone
    // instead of working it out again from the old keys.
    rxItem.SetLength(2.0f, false);
    rxItem.SetFile(YStr("/Data/Base/Speech/Gone.lsd"));
    EXPECT_TRUE(xLog.Has("can't open LipSyncFile file '/Data/Base/Speech/Gone.lsd'"));
    EXPECT_EQ(rxItem.GetLength(), 2.0f);
    // The three keys of the earlier file survive too: a failed load does not empty the item first.
    EXPECT_EQ(rxItem.GetLipSyncData().m_vxEntries.NumEntries(), 3);
    // A name that leaves the data folder opens nothing either.
    xLog.Clear();
    rxItem.SetFile(YStr("../../outside.lsd"));
    EXPECT_TRUE(xLog.Has("can't open LipSyncFile file '../../outside.lsd'"));
}

TEST(SeqItemLipSync, ARebuildBuildsTheMouthTrackOnTheFaceAnimation)
{
    LipBench xBench;
    CItemLipSync& rxItem = *xBench.m_pxItem;
    CActor& rxActor = *xBench.m_pxActor;
    CPropDB xSettings;
    // Ties entry 6 to the sound "IY", the one LipLsd writes into each key. The blend track below
    // therefore starts at frame 6.
    xSettings.GetRoot()->AddValue("LipSyncSetup", "")->AddValue("Phonems", "")->AddValue("6", "IY");
    rxActor.GetFace().ReadSetup(xSettings);
    rxItem.SetFile(xBench.Lsd("Intro_Line01.lsd", LipLsd(25, {0, 40, 100})));
    // The item's start is added to the key times, so they come out at 1.0 + 0 / 25, 1.0 + 40 / 25
    // = 2.6 and 1.0 + 100 / 25 = 5.0 s.
    rxItem.SetStart(1.0f, false);
    rxActor.RebuildAnims(xBench.m_pxSequence->GetStartTime());
    EXPECT_EQ(xBench.m_xObjs.Obj(xBench.m_xHero).m_xFace.m_vpkRecords,
              std::vector<const Vesk::CGFXAnimBinding*>{FakeAnimRecord(2)});
    const Vesk::CAnimCtrl& krCtrl = *rxActor.GetAnimCtrl();
    // One sound is used in the file, so one track is made, and it carries all three keys.
    ASSERT_EQ(krCtrl.GetBlendTrackCount(), 1);
    EXPECT_EQ(krCtrl.GetBlendTrack(0)->m_iStartFrame, 6);
    const Vesk::CKeyTrack& krKeys = krCtrl.GetBlendTrack(0)->m_xWeightCurve;
    ASSERT_EQ(krKeys.GetKeyCount(), 3);
    EXPECT_NEAR(krKeys.GetKey(0).m_fTime, 1.0f, 1e-5);
    EXPECT_NEAR(krKeys.GetKey(1).m_fTime, 2.6f, 1e-5);
    EXPECT_NEAR(krKeys.GetKey(2).m_fTime, 5.0f, 1e-5);
    EXPECT_EQ(krKeys.GetKey(2).m_fValue, 0.5f);

    // Without a graphic instance there is nothing to build on.
    tltest::CLogCapture xLog;
    // Takes the graphic instance away while the actor and its item stay; the rebuild then has to
    // stop with a log line.
    xBench.m_xObjs.Obj(xBench.m_xHero).m_pxGfx.reset();
    rxActor.RebuildAnims(xBench.m_pxSequence->GetStartTime());
    EXPECT_EQ(tltest::CLogCapture::Texts(CItemLipSync::kpkChannel), std::vector<std::string>{"actor has no animinfo"});
}

TEST(SeqItemLipSync, HostileDataFilesLeaveKeysAndLengthAlone)
{
    LipBench xBench;
    CItemLipSync& rxItem = *xBench.m_pxItem;
    // Gives the item a known state, one key at frame 50 and 2.0 s, which each refused file below
    // must leave as it is.
    rxItem.SetFile(xBench.Lsd("good.lsd", LipLsd(25, {50})));
    ASSERT_EQ(rxItem.GetLength(), 2.0f);
    tltest::CLogCapture xLog;
    // A count far beyond the single key present, a rate of zero that would be divided by, and a
    // count that turns negative as a signed number.
    std::vector<std::string> vsHostile = {LipLsd(25, {10}, 0x7FFFFFFFu), LipLsd(0, {10}),
                                          LipLsd(25, {10}, 0x80000000u)};
    const std::string sWhole = LipLsd(25, {10, 75});
    // Cuts the 40 byte file at each length from 0 to 39, so the end falls inside each field once,
    // and the empty file is covered as well.
    for (size_t iCut = 0; iCut < sWhole.size(); ++iCut) {
        vsHostile.push_back(sWhole.substr(0, iCut));
    }
    for (size_t i = 0; i < vsHostile.size(); ++i) {
        rxItem.SetFile(xBench.Lsd("bad.lsd", vsHostile[i]));
        EXPECT_EQ(rxItem.GetLength(), 2.0f) << i;
        ASSERT_EQ(rxItem.GetLipSyncData().m_vxEntries.NumEntries(), 1) << i;
        // The old key's frame is checked too: a half-read file could leave one key with another
        // time, which the count would not show.
        EXPECT_EQ(rxItem.GetLipSyncData().m_vxEntries[0].m_iTime, 50) << i;
    }
    // The uncut bytes do load, 75 / 25 = 3.0 s, so the cut ones were refused for their missing end
    // and not for their content.
    rxItem.SetFile(xBench.Lsd("bad.lsd", sWhole));
    EXPECT_EQ(rxItem.GetLength(), 3.0f);
}

TEST(SeqItemLipSync, SubTitleKeysAndSoundPathsComeFromTheFileName)
{
    LipBench xBench;
    CItemLipSync& rxItem = *xBench.m_pxItem;
    struct Case
    {
        const char* m_pkFile;
        bool m_bIgnore;
        const char* m_pkKey;
        // Null where no sound path may come out: the name does not end in ".lsd" or it leads out
        // of the data folder.
        const char* m_pkSound;
    };
    const std::string sRoot = xBench.m_sRoot;
    // The key is "_seq_" and the file name without folder and ".lsd", in lower case. Another
    // ending stays part of it, as in "speech.wav". With the LSD ignored the name itself is the key
    // and keeps its case, so "Hello" gives "_seq_Hello".
    const Case kaxCases[] = {
        {"/Data/Base/Speech/Intro_Line01.lsd", false, "_seq_intro_line01", "/Data/Base/Speech/Intro_Line01.mp3"},
        {"Line.LSD", false, "_seq_line", "/Line.mp3"},
        {"abc", false, "_seq_abc", nullptr},
        {".lsd", false, "_seq_", "/.mp3"},
        {"/Data/Speech.wav", false, "_seq_speech.wav", nullptr},
        {"../../up.lsd", false, "_seq_up", nullptr},
        {"Hello", true, "_seq_Hello", nullptr},
    };
    for (const Case& krCase : kaxCases) {
        // Set before the name, so that SetFile already runs in the mode of this case.
        rxItem.SetIgnoreLSD(krCase.m_bIgnore);
        rxItem.SetFile(YStr(krCase.m_pkFile));
        EXPECT_EQ(rxItem.SubTitleKey(), YStr(krCase.m_pkKey)) << krCase.m_pkFile;
        YStr sPath;
        EXPECT_EQ(rxItem.SoundPath(sPath), krCase.m_pkSound != nullptr && !krCase.m_bIgnore) << krCase.m_pkFile;
        if (krCase.m_pkSound != nullptr) {
            // The path is compared just where one is expected; after a refusal its content is left
            // open.
            EXPECT_EQ(sPath, YStr((sRoot + krCase.m_pkSound).c_str())) << krCase.m_pkFile;
        }
    }
}

TEST(SeqItemLipSync, ModeOnePlaysTheSoundThroughTheManagerAndShowsTheLine)
{
    LipBench xBench;
    CItemLipSync& rxItem = *xBench.m_pxItem;
    CSequence& rxSequence = *xBench.m_pxSequence;
    rxItem.SetFile(xBench.Lsd("Intro_Line01.lsd", LipLsd(25, {100})));
    rxItem.SetStart(1.0f, false);
    rxSequence.SetLipSyncSoundMode(1);
    // The item lasts from 1.0 to 5.0 s, so 2.0 s is inside it and the sound may start.
    xBench.AtSequenceTime(2.0);
    rxItem.Start(rxSequence);
    // The leading character marks the name as a full path, so the sound manager is given the file
    // itself and not the name of a sample.
    const std::string sSound =
        std::string(1, cln::kcSeqSoundFullPath) + xBench.m_sRoot + "/Data/Base/Speech/Intro_Line01.mp3";
    EXPECT_EQ(xBench.m_xSounds.m_vsCalls, std::vector<std::string>({"global " + sSound + " 100 0 0 6 0 2"}));
    // The manager's answer is kept as the item's sample; OnStop needs it to stop this very sound.
    EXPECT_EQ(rxItem.GetSample(), 17);
    EXPECT_EQ(xBench.SubTitle(), YStr("Welcome home"));
    rxItem.OnStop(rxSequence);
    EXPECT_EQ(xBench.m_xSounds.m_vsCalls.back(), "stop 17");
    rxItem.End(rxSequence);
    // End clears the line; OnStop before it has dealt with the sound.
    EXPECT_TRUE(xBench.SubTitle().IsEmpty());

    // The setting is made, true, on first use.
    EXPECT_TRUE(xBench.m_xHost.m_xConfig.GetB(CItemLipSync::kpkShowSubTitlesKey, false));
    // Subtitles switched off show nothing while a sample plays...
    xBench.m_xHost.m_xConfig.SetB(CItemLipSync::kpkShowSubTitlesKey, false);
    // Puts the marker text back, since End had emptied the band and an untouched line could not be
    // told from a cleared one.
    xBench.m_xHost.m_xFilters.m_xSub.SetText(YStr("previous"));
    rxItem.Start(rxSequence);
    EXPECT_EQ(xBench.SubTitle(), YStr("previous"));
    // ... and show the line when the sound manager started none.
    xBench.m_xSounds.m_iHandle = -1;
    rxItem.Start(rxSequence);
    // The setting is still off here: with no sound to hear, the line is shown in spite of it.
    EXPECT_EQ(xBench.SubTitle(), YStr("Welcome home"));

    // Without the play option no sound at all.
    xBench.m_xSounds.m_vsCalls.clear();
    rxSequence.SetPlayLipSyncSounds(false);
    rxItem.Start(rxSequence);
    EXPECT_TRUE(xBench.m_xSounds.m_vsCalls.empty());
}

TEST(SeqItemLipSync, StartPastTheEndPlaysAndShowsNothing)
{
    for (const int32_t iMode : {1, 2}) {
        LipBench xBench;
        CItemLipSync& rxItem = *xBench.m_pxItem;
        rxItem.SetFile(xBench.Lsd("Intro_Line01.lsd", LipLsd(25, {100})));
        xBench.m_pxSequence->SetLipSyncSoundMode(iMode);
        // Mode two starts its player only in a running sequence, so without this the empty journal
        // would prove nothing about the time check.
        xBench.m_pxSequence->SetPlaying(true);
        // The file gives 100 / 25 = 4.0 s, so 4.5 s lies half a second past the end.
        xBench.AtSequenceTime(4.5);
        rxItem.Start(*xBench.m_pxSequence);
        EXPECT_TRUE(xBench.m_xSounds.m_vsCalls.empty()) << iMode;
        EXPECT_TRUE(xBench.m_xHost.m_xSoundJournal.m_vsLines.empty()) << iMode;
        EXPECT_EQ(xBench.SubTitle(), YStr("previous")) << iMode;
        xBench.m_pxSequence->SetPlaying(false);
    }
}

TEST(SeqItemLipSync, ModeTwoKeepsItsOwnPlayerWithinTheDrift)
{
    LipBench xBench;
    CItemLipSync& rxItem = *xBench.m_pxItem;
    CSequence& rxSequence = *xBench.m_pxSequence;
    // 250 / 25 = 10 s of sound, long enough that the times used below stay inside the item.
    rxItem.SetFile(xBench.Lsd("Intro_Line01.lsd", LipLsd(25, {250})));
    rxItem.SetStart(1.0f, false);
    rxSequence.SetPlaying(true);
    // One second after the item's start, hence "track at 1.000000": the player is placed before it
    // is started.
    xBench.AtSequenceTime(2.0);
    rxItem.Start(rxSequence);
    const std::string sOpen = "track open " + xBench.m_sRoot + "/Data/Base/Speech/Intro_Line01.mp3";
    EXPECT_EQ(xBench.m_xHost.m_xSoundJournal.m_vsLines,
              std::vector<std::string>({"track init", sOpen, "track at 1.000000", "track play"}));
    // Mode two goes past the sound manager altogether.
    EXPECT_TRUE(xBench.m_xSounds.m_vsCalls.empty());

    // The player was placed at 1.0 and should now be at 1.1 s; being 0.1 s off is tolerated and it
    // is not moved.
    xBench.AtSequenceTime(2.1);
    rxItem.Update(rxSequence, 0.0f);
    EXPECT_EQ(xBench.Journal("track at 1.100000"), 0);
    // Now the difference is 0.2 s, which is too much, and the player is placed again at 2.2 - 1.0
    // = 1.2 s.
    xBench.AtSequenceTime(2.2);
    rxItem.Update(rxSequence, 0.0f);
    EXPECT_EQ(xBench.Journal("track at 1.200000"), 1);

    // Paused, then running again: the player starts again.
    rxItem.OnPause(rxSequence);
    EXPECT_EQ(xBench.Journal("track pause"), 1);
    rxItem.Update(rxSequence, 0.0f);
    // Update itself starts the paused player again while the sequence runs; no separate call is
    // needed to go on.
    EXPECT_EQ(xBench.Journal("track play"), 2);
    rxItem.End(rxSequence);
    EXPECT_EQ(xBench.Journal("track stop"), 1);
    EXPECT_TRUE(xBench.SubTitle().IsEmpty());

    // Not running: opened and placed but not started.
    rxSequence.SetPlaying(false);
    // Journal counts over the whole list, so the earlier lines have to go before "track play" can
    // be expected zero times.
    xBench.m_xHost.m_xSoundJournal.m_vsLines.clear();
    rxItem.Start(rxSequence);
    EXPECT_EQ(xBench.Journal("track play"), 0);
    EXPECT_EQ(xBench.Journal("track at 1.200000"), 1);
}

TEST(SeqItemLipSync, IgnoreLSDShowsTheKeyOnlyAndAMissingTextShowsEmpty)
{
    LipBench xBench;
    CItemLipSync& rxItem = *xBench.m_pxItem;
    CSequence& rxSequence = *xBench.m_pxSequence;
    std::unique_ptr<CItemPropCtrl> pxRows = rxItem.NewPropCtrl(nullptr);
    ASSERT_EQ(pxRows->GetNumProperties(), 4);
    EXPECT_EQ(pxRows->GetProperty(2).m_sLabel, YStr("ignore LSD"));
    EXPECT_EQ(pxRows->GetProperty(2).m_sChoices, YStr("disabled"));
    EXPECT_EQ(pxRows->GetProperty(3).m_iKind, kiPropFile);
    // For a file row the choices hold the folder to start in and the value holds the dialog's
    // filter, not the chosen name.
    EXPECT_EQ(pxRows->GetProperty(3).m_sChoices, YStr((xBench.m_sRoot + "/Data").c_str()));
    EXPECT_EQ(pxRows->GetProperty(3).m_sValue, YStr("LipSyncData Files,*.lsd"));
    // With a file the length comes from its last key, so there are no handles to drag; once the
    // LSD is ignored the user sets the length and the handles appear.
    EXPECT_FALSE(rxItem.GetWindowDesc().m_bHandles);
    EXPECT_TRUE(pxRows->SetProperty(2, YStr("enabled")));
    EXPECT_TRUE(rxItem.GetWindowDesc().m_bHandles);
    EXPECT_EQ(pxRows->GetProperty(3).m_sLabel, YStr("Key: "));
    // The result is false although the key is taken, as the next check shows, so it must not be
    // read as a failure.
    EXPECT_FALSE(pxRows->SetProperty(3, YStr("Hello")));
    EXPECT_EQ(pxRows->GetProperty(3).m_sChoices, YStr("Hello"));

    for (const int32_t iMode : {1, 2}) {
        rxSequence.SetLipSyncSoundMode(iMode);
        // Far past the end of the item: with the LSD ignored the line is shown all the same, while
        // a file's item would show nothing.
        xBench.AtSequenceTime(100.0);
        rxItem.Start(rxSequence);
        EXPECT_EQ(xBench.SubTitle(), YStr("Hi there"));
    }
    EXPECT_TRUE(xBench.m_xSounds.m_vsCalls.empty());
    EXPECT_TRUE(xBench.m_xHost.m_xSoundJournal.m_vsLines.empty());

    tltest::CLogCapture xLog;
    rxItem.SetFile(YStr("Unknown"));
    rxItem.Start(rxSequence);
    // An unknown key is logged and the line from before is replaced by an empty text, so no wrong
    // line stays on the screen.
    EXPECT_TRUE(xLog.Has("Key '_seq_Unknown' not found."));
    EXPECT_TRUE(xBench.SubTitle().IsEmpty());
}

TEST(SeqItemLipSync, AThreeLetterNamePlaysNoSound)
{
    LipBench xBench;
    CItemLipSync& rxItem = *xBench.m_pxItem;
    rxItem.SetFile(YStr("abc"));
    // The name opens no file, so the length is set by hand. That way the missing sound is due to
    // the name and not to an item of no length.
    rxItem.SetLength(5.0f, false);
    for (const int32_t iMode : {1, 2}) {
        xBench.m_pxSequence->SetLipSyncSoundMode(iMode);
        rxItem.Start(*xBench.m_pxSequence);
    }
    EXPECT_TRUE(xBench.m_xSounds.m_vsCalls.empty());
    EXPECT_TRUE(xBench.m_xHost.m_xSoundJournal.m_vsLines.empty());
}

TEST(SeqItemLipSync, RecordsOfEveryVersionRead)
{
    LipBench xBench;
    CItemLipSync xItem;
    xItem.SetIgnoreLSD(true);
    xItem.SetFile(YStr("Hello"));
    const std::vector<uint8_t> viBytes = LipWrite(xItem);
    CItemLipSync xAgain;
    {
        tltest::ByteStream xStream(viBytes);
        YArc xArc;
        xArc.OpenRead(&xStream);
        xAgain.DoYArc(xArc);
        // The archive still being open for reading shows that the record was accepted.
        ASSERT_TRUE(xArc.Reading());
    }
    EXPECT_TRUE(xAgain.GetIgnoreLSD());
    EXPECT_EQ(xAgain.GetFile(), YStr("Hello"));
    // Writing the copy gives the same bytes, which also covers fields the test does not ask for
    // one by one.
    EXPECT_EQ(LipWrite(xAgain), viBytes);

    // Version 1 carries a font record that is dropped; version 2 has no
    // flag. A marker after the record shows where reading stopped.
    for (const uint32_t iVersion : {1u, 2u}) {
        tltest::ByteStream xOut;
        YArc xArc;
        xArc.OpenWrite(&xOut);
        CItemLipSync xBase;
        // The qualified call writes just the base part. The item's own method would add the
        // present version, and the older ones are put together by hand here.
        xBase.CSeqTrackElement::DoYArc(xArc);
        uint32_t iWord = iVersion;
        ::DoYArc(xArc, iWord);
        YStr sFile("/Data/old.lsd");
        ::DoYArc(xArc, sFile);
        if (iVersion == 1) {
            YStr sFont("Arial");
            // The archive function takes a variable it can also read into, so each number of the
            // font record passes through a named one.
            for (uint32_t iValue : {9u}) {
                ::DoYArc(xArc, iValue);
            }
            ::DoYArc(xArc, sFont);
            for (uint32_t iValue : {12u, 400u, 1u, 2u}) {
                ::DoYArc(xArc, iValue);
            }
        }
        // If the reader took a field too many or too few, the word read after the record would not
        // be this one.
        uint32_t iMarker = 0xC0FFEEu;
        ::DoYArc(xArc, iMarker);

        tltest::ByteStream xIn(xOut.m_viBytes);
        YArc xRead;
        xRead.OpenRead(&xIn);
        CItemLipSync xOld;
        xOld.DoYArc(xRead);
        uint32_t iGot = 0;
        ::DoYArc(xRead, iGot);
        EXPECT_EQ(iGot, 0xC0FFEEu) << iVersion;
        EXPECT_EQ(xOld.GetFile(), YStr("/Data/old.lsd")) << iVersion;
        // Records from before the flag leave it off, so old items go on using their files.
        EXPECT_FALSE(xOld.GetIgnoreLSD()) << iVersion;
    }
}
