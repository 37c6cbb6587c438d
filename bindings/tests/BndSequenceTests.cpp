// Scripts' cut-scenes: a sequence of their own plays and stops, and stops
// when deleted; the client mode's current sequence answers look-ups and
// option setters, and a wrapper kept past the sequence's end fails.
#include "BndScriptRig.h"
#include "BndSeqRig.h"
#include "clnSeq/clnAutoSeqPlayer.h"
#include "testing/tlLogCapture.h"
#include "zem/zemRegionBase.h"
#include "zsl/zslVMError.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Wraps the body as CMain.Main and runs it. The helper B prints "t " or "f ", so the expected
// strings in the tests read as the body's checks in order, each followed by a space. Every run's
// m_sPrinted holds that run's output alone.
SBndRun SeqRun(const std::string& p_krBody)
{
    return BndRunScript("class CMain\n"
                        "    export static proc void B(bool p_b)\n"
                        "        if (p_b) then BndByte.Out(\"t \"); else BndByte.Out(\"f \"); endif\n"
                        "    endproc\n"
                        "    export static proc void Main()\n" +
                        p_krBody + "\n    endproc\nendclass\n");
}

// The automatic player's application, which does nothing.
struct SeqQuietPlayerHost : cln::IAutoSeqHost
{
    YConfig* GetConfig() override { return nullptr; }
    bool GetTimeSyncEnabled() override { return true; }
    void SetTimeSyncEnabled(bool) override {}
    // Both references are left as the caller set them; the false is the whole answer.
    bool GetUIState(bool&, uint32_t&) override { return false; }
    void SetUIVisible(bool) override {}
    void SetUIColour(uint32_t) override {}
    void SetSequenceRunning(bool) override {}
    void CreateBlockingWindow() override {}
    void DestroyBlockingWindow() override {}
    void ShowCursor(bool) override {}
    void HideDesktopWindows() override {}
    void RestoreDesktopWindows() override {}
    void SetDesktopCapture(bool) override {}
    void TickWindows() override {}
    bool GetOcclusion() override { return true; }
    void SetOcclusion(bool) override {}
    std::vector<CClntHndl> GetSelection() override { return {}; }
    void SetSelection(const std::vector<CClntHndl>&) override {}
    void CallMusicMgr(const char*, const YStr*) override {}
    void RaiseSequenceStart(const YStr&) override {}
    void RaiseSequenceEnd(const YStr&, const YStr&, bool) override {}
    void SendActorPlace(const CGuid&, const Vec3&, const Quat&) override {}
    void SetViewCamera(const Vesk::CCameraParams&) override {}
};

// Each test gets a rig of its own, with a fresh client mode, clock and object set. The log capture
// is declared after the rig, so it starts once the rig is up and ends before the rig goes.
class BndSequence : public ::testing::Test
{
protected:
    bndseq::CSeqRig m_xRig;
    tltest::CLogCapture m_xLog;
};

}  // namespace

// Deleting the script's sequence stops it: the clock it ran is paused at
// mark out and the mode has no sequence left.
TEST_F(BndSequence, AScriptsOwnSequencePlaysStopsAndStopsWhenDeleted)
{
    // The printed flags are, in order: not playing before Play, playing, the mode's current
    // sequence playing too, paused, neither after Stop, and no current sequence after the delete.
    // The second Play matters, because the delete has to meet a running sequence.
    const SBndRun xRun = SeqRun(R"(
        var CGameTime xT;
        xT.FromString("12.345");
        var ^CSequence pxS = new CSequence(xT);
        B(pxS.IsPlaying());
        pxS.Play();
        B(pxS.IsPlaying());
        B(CClientWrap.GetClient().GetSequence().IsPlaying());
        pxS.Pause();
        B(pxS.IsPaused());
        pxS.Stop();
        B(pxS.IsPlaying() || pxS.IsPaused());
        pxS.Play();
        delete pxS;
        B(CClientWrap.GetClient().GetSequence() == null);
    )");
    ASSERT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    EXPECT_EQ(xRun.m_sPrinted, "f t t t f t ");
    // The clock belongs to the rig's host and outlives the sequence, so it can still be read here.
    // At 25 frames a second 12.345 s is frame 308.6; frame 308 begins at 12.32 s, and the start
    // expected below lies 0.0001 s after that.
    EXPECT_FALSE(m_xRig.m_xHost.m_xTime.IsRunning());
    // Started on the frame at or before 12.345 s; stopped at mark out, 25 s on.
    EXPECT_NEAR(m_xRig.m_xHost.m_xTime.m_fNow, 12.3201 + CSequence::kfDefaultLength, 1e-9);
    EXPECT_EQ(m_xRig.m_xHost.m_xClient.GetSequence(), nullptr);
}

TEST_F(BndSequence, LookUpsFindActorsAndCamerasAndMissesGiveNull)
{
    // Runs before any sequence exists, so the script must get a plain null from the mode and no
    // error.
    const SBndRun xNone = SeqRun("B(CClientWrap.GetClient().GetSequence() == null);");
    ASSERT_EQ(xNone.m_iError, kiVMErrNone) << xNone.m_sPrinted;
    EXPECT_EQ(xNone.m_sPrinted, "t ");

    // Creating the sequence makes it the mode's current one. It must stay alive for the whole
    // script run, as the script only borrows it.
    const auto pxSequence = m_xRig.MakeSmall();
    // Copied into a std::string because the text of the temporary that ToString returns is gone at
    // the end of the statement.
    const std::string sBram = m_xRig.m_xObjs.GetGuid(m_xRig.m_xBram).ToString().c_str();
    // The id is only known at run time, so it is spliced in between two raw strings. Nine look-ups
    // print t, by name, index and id, with misses for an unknown name and for indexes 99, -1 and
    // 2. Bram is actor 1 of 2; after DelActor he is found at -1 and one actor is left.
    const SBndRun xRun = SeqRun(R"(
        var ^CSequence pxS = CClientWrap.GetClient().GetSequence();
        BndByte.Out(pxS.NumActors().ToString() + " " + pxS.NumCameras().ToString() + " ");
        B(pxS.GetCamera("Nowhere") == null);
        B(pxS.GetCamera(99) == null);
        B(pxS.GetCamera(-1) == null);
        B(pxS.GetCamera("Far") != null);
        B(pxS.GetCamera(1) != null);
        B(pxS.GetActor("Bram") != null);
        B(pxS.GetActor("Carl") == null);
        B(pxS.GetActor(2) == null);
        var CGuid xBram;
        xBram.FromString(")" + sBram +
                                R"(");
        B(pxS.GetActor(xBram) != null);
        BndByte.Out(pxS.FindActor(xBram).ToString() + " ");
        pxS.DelActor(xBram);
        BndByte.Out(pxS.FindActor(xBram).ToString() + " " + pxS.NumActors().ToString() + " ");
        pxS.SetActiveCameraIdx(1);
        BndByte.Out(pxS.GetActiveCameraIdx().ToString() + " ");
        B(pxS.GetBasePosObj() == null);
        BndByte.Out(pxS.GetBasePosObjNumLinks().ToString() + " ");
        var CFourCC xLink; var vec3 vPos; var Quat qRot;
        B(pxS.GetBasePosObjLinkDesc(0, xLink, vPos, qRot) || pxS.GetBasePosObjLinkDesc(xLink, vPos, qRot));
    )");
    ASSERT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    // After the nine flags come index 1, then -1 and the count 1 once Bram is deleted, then the
    // active camera 1. The last three say that there is no base object, that it has 0 links, and
    // that neither form of GetBasePosObjLinkDesc finds a link.
    EXPECT_EQ(xRun.m_sPrinted, "2 2 t t t t t t t t t 1 -1 1 1 t 0 f ");
}

// An actor or camera the script kept from the sequence's look-ups dies with
// its entry: using it after DelActor or DelCamera reports error 4.
TEST_F(BndSequence, AnActorOrCameraKeptPastItsDeletionFailsItsWrapper)
{
    const auto pxSequence = m_xRig.MakeSmall();
    const std::string sBram = m_xRig.m_xObjs.GetGuid(m_xRig.m_xBram).ToString().c_str();
    // FillSmall adds "Near" first and "Far" second, so camera 1 is the one the script looks up by
    // name.
    const std::string sFar = pxSequence->GetCamera(1)->GetGuid().ToString().c_str();
    // Each body keeps a wrapper in px, prints its name to show that it works, and then deletes the
    // entry by id. The variables pxS and xG come from the text that the loop puts in front.
    const std::pair<std::string, std::string> kaxCases[] = {
        {"var ^CActor px = pxS.GetActor(\"Bram\"); xG.FromString(\"" + sBram +
             "\"); BndByte.Out(px.GetName() + \" \"); pxS.DelActor(xG);",
         "Bram "},
        {"var ^CSeqCamera px = pxS.GetCamera(\"Far\"); xG.FromString(\"" + sFar +
             "\"); BndByte.Out(px.GetName() + \" \"); pxS.DelCamera(xG);",
         "Far "},
    };
    for (const auto& [krBody, krPrinted] : kaxCases) {
        // "deleted " is printed between the deletion and the last GetName. Its presence in the
        // output shows that the deletion itself went through and that the error belongs to the use
        // of the kept wrapper.
        const SBndRun xRun = SeqRun("var ^CSequence pxS = CClientWrap.GetClient().GetSequence(); var CGuid xG;\n" +
                                    krBody + "\nBndByte.Out(\"deleted \"); px.GetName();");
        EXPECT_EQ(xRun.m_iError, kiVMErrInvalidPointer) << krBody;
        EXPECT_EQ(xRun.m_sPrinted, krPrinted + "deleted ") << krBody;
    }
    // Both scripts worked on the same sequence and each removed one entry of two, so exactly one
    // actor and one camera must be left.
    EXPECT_EQ(pxSequence->NumActors(), 1);
    EXPECT_EQ(pxSequence->NumCameras(), 1);
}

// Each setter moves its own bit; the world position comes as a copy.
TEST_F(BndSequence, OptionSettersChangeOnlyTheirOwnBitAndTheWorldPosIsACopy)
{
    const auto pxSequence = m_xRig.MakeSmall();
    // The first check also relies on the defaults: lip-sync sounds start on and hiding starts off.
    // Setting vP to 5 must leave the sequence's own X at 0, while TranslatePos by (1, 2, 3) does
    // move it, giving Y 2.
    const SBndRun xRun = SeqRun(R"(
        var ^CSequence pxS = CClientWrap.GetClient().GetSequence();
        pxS.SetDisableFOW(true);
        B(pxS.GetDisableFOW() && pxS.GetPlayLipSyncSounds() && !pxS.GetHideSeqRegObjs());
        pxS.SetPlayLipSyncSounds(false);
        B(pxS.GetDisableFOW() && !pxS.GetPlayLipSyncSounds());
        pxS.SetPlaySetFixTime(true);
        B(pxS.GetPlaySetFixTime() && !pxS.IsRepeat() && !pxS.IsPlaying());
        pxS.SetLipSyncSoundMode(0);
        BndByte.Out(pxS.GetLipSyncSoundMode().ToString() + " ");
        var vec3 vP = pxS.GetWorldPos();
        vP.SetXYZ(5.0, 5.0, 5.0);
        B(pxS.GetWorldPos().GetX() == 0.0);
        var vec3 vBy = {1.0, 2.0, 3.0};
        pxS.TranslatePos(vBy);
        B(pxS.GetWorldPos().GetY() == 2.0);
    )");
    ASSERT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    EXPECT_EQ(xRun.m_sPrinted, "t t t 0 t t ");
    // Compares the whole word and not single getters, so a stray bit set by another setter would
    // show. The lip-sync bit has been cleared, and the fixed-time setting is kept in the state
    // flags instead.
    EXPECT_EQ(pxSequence->GetOptionFlags(), CSequence::kdwOptDisableFOW);
    // The move marked it for re-evaluation.
    EXPECT_EQ(pxSequence->GetStateFlags(), CSequence::kdwStateFixTime | CSequence::kdwStateDirty);
}

// In the level editor the option decides; setting it again hides what came
// back meanwhile.
TEST_F(BndSequence, HidingTheRegionsObjectsRunsAgainOnEverySet)
{
    const auto pxSequence = m_xRig.MakeSmall();
    ZEM::CRegionBase* pxRegion = m_xRig.m_xHost.m_xRegions.FindRegion(pxSequence->GetRegionGuid());
    ASSERT_NE(pxRegion, nullptr);
    // The region gets a square from 0 to 10 in x and y, so the boat placed at (5, 5, 0) below lies
    // inside it.
    pxRegion->AddSubRegion(ZEM::CSubRegion::RT_Rect, Vec3(0.0f, 0.0f, 0.0f), Vec3(10.0f, 10.0f, 10.0f));
    const CClntHndl xBoat = m_xRig.m_xObjs.Add("boat", 9);
    seqtest::FakeObj& rxBoat = m_xRig.m_xObjs.Obj(xBoat);
    rxBoat.m_dwType = seqtest::Code("SHIP");
    rxBoat.m_xPlace.m_vPos = Vec3(5.0f, 5.0f, 0.0f);
    // Taken before the first script runs, as the value that counts as shown in every step.
    const uint8_t byShown = rxBoat.m_byVisible;
    struct SSet
    {
        const char* m_pkCall;
        bool m_bHidden;
    };
    // The second step repeats the first on purpose. A setter that returned early on an unchanged
    // value would leave the boat visible there. The last step turns the option off and expects the
    // boat to stay shown.
    for (const SSet& krSet : {SSet{"pxS.SetHideSeqRegObjs(true);", true}, SSet{"pxS.SetHideSeqRegObjs(true);", true},
                              SSet{"pxS.SetHideSeqRegObjs(false);", false}}) {
        SCOPED_TRACE(krSet.m_pkCall);
        // Something showed the boat meanwhile.
        rxBoat.m_byVisible = byShown;
        const SBndRun xRun =
            SeqRun(std::string("var ^CSequence pxS = CClientWrap.GetClient().GetSequence();\n") + krSet.m_pkCall);
        ASSERT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
        // The boat is put back to shown before each script, so a difference here can only come
        // from this step's call.
        EXPECT_EQ(rxBoat.m_byVisible != byShown, krSet.m_bHidden);
    }
}

// The player owns its sequence: once the script's Stop ends the run, the
// player frees it and the script's kept wrapper reports error 4.
TEST_F(BndSequence, ASequenceStoppedAndFreedByThePlayerFailsItsKeptWrapper)
{
    // The file goes into the rig's sequences folder, which lets the player find it by its bare
    // name. The sequence used for writing is destroyed within WriteSmall, so the one the script
    // meets later is the player's own.
    ASSERT_TRUE(m_xRig.WriteSmall("Small.seq"));
    SeqQuietPlayerHost xPlayerHost;
    cln::CAutoSeqPlayer::SetHost(&xPlayerHost);
    cln::SeqStartRequest xRequest;
    xRequest.m_sFile = "Small.seq";
    cln::CAutoSeqPlayer::Start(xRequest);
    // On failure the captured log is added to the message, since the start request itself gives no
    // reason back.
    ASSERT_NE(cln::CAutoSeqPlayer::GetSequence(), nullptr) << tltest::CLogCapture::Joined(0);
    // The counts 2 and 2 show that the written file was really loaded. Stop then ends the run and
    // the player frees the sequence, so the mode answers null. "freed " marks that the script got
    // this far before its kept pxS is used once more.
    const SBndRun xRun = SeqRun(R"(
        var ^CSequence pxS = CClientWrap.GetClient().GetSequence();
        BndByte.Out(pxS.NumActors().ToString() + " " + pxS.NumCameras().ToString() + " ");
        B(pxS.IsPlaying());
        pxS.Stop();
        B(CClientWrap.GetClient().GetSequence() == null);
        BndByte.Out("freed ");
        pxS.IsPlaying();
    )");
    // Read while the host is still set, so that the value is the result of the script's Stop and
    // not of taking the host away.
    const bool bRunning = cln::CAutoSeqPlayer::IsRunning();
    // The host is a local object, so the player must let go of it before this function returns.
    cln::CAutoSeqPlayer::SetHost(nullptr);
    EXPECT_EQ(xRun.m_iError, kiVMErrInvalidPointer);
    EXPECT_EQ(xRun.m_sPrinted, "2 2 t t freed ");
    EXPECT_FALSE(bRunning);
}

// Capture writes only where scripts may write; the setting file is read
// from the sequences folder only.
TEST_F(BndSequence, FileNamesFromScriptsGoThroughTheScriptPaths)
{
    const auto pxSequence = m_xRig.MakeSmall();
    // The rig names Docs as one of the script roots, and m_sRoot already ends with a slash.
    const std::string sCapture = m_xRig.m_sRoot + "Docs/cap";
    // A refused capture leaves IsInCapture false, and the one below Docs turns it true until
    // CaptureStop. The refused setting file leaves the name empty. The accepted one is given with
    // its full script path but kept as the bare name 'local.ini'.
    const SBndRun xRun = SeqRun(R"(
        var ^CSequence pxS = CClientWrap.GetClient().GetSequence();
        pxS.CaptureStart("../../outside/cap");
        B(pxS.IsInCapture());
        pxS.CaptureStart(")" + sCapture +
                                R"(");
        B(pxS.IsInCapture());
        pxS.CaptureStop();
        B(pxS.IsInCapture() || pxS.IsPlaying());
        pxS.SetSettingFile("../../../../../elsewhere.ini");
        BndByte.Out("'" + pxS.GetSettingFile() + "' ");
        pxS.SetSettingFile("/Data/Base/Sequences/local.ini");
        BndByte.Out("'" + pxS.GetSettingFile() + "' ");
    )");
    ASSERT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    EXPECT_EQ(xRun.m_sPrinted, "f t f '' 'local.ini' ");
    EXPECT_TRUE(tltest::CLogCapture::Has("CaptureStart: '../../outside/cap' refused"));
    EXPECT_TRUE(tltest::CLogCapture::Has("SetSettingFile: '../../../../../elsewhere.ini' refused"));
    // The journal is compared as a whole: the refused capture would have shown up as an extra
    // line, so only the accepted path reached the sound side.
    const std::vector<std::string> vsCaptures = {"capture " + sCapture + " 2", "capture stop"};
    EXPECT_EQ(m_xRig.m_xHost.m_xSoundJournal.m_vsLines, vsCaptures);
}
