// The sequence editor's windows as the editor's scripts use them: made by
// their script constructors, the track control's ruler link and files, the
// script events a derived control overrides and hands on to its base, the
// container's tracks, a global track's type, the hidden slots, and kept
// wrappers of windows native code deleted.
#include "BndWindowRig.h"
#include "bndGameWindowNatives.h"
#include "clnSeq/clnItemCtrl.h"
#include "clnSeq/clnSeqGlobalTrack.h"
#include "clnSeq/clnSeqRuler.h"
#include "clnSeq/clnSeqTrack.h"
#include "clnSeq/clnSeqTrackCtrl.h"
#include "clnSeq/clnSequence.h"
#include "testing/tlLogCapture.h"
#include "veskCore/veskCamParams.h"
#include "zsl/zslScriptPath.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// Each override counts its call and hands on to the base: the base's
// binding must not come back here.
const char* const kpkSeqEditorProbe = R"(
class CMyTrackCtrl inherit CSeqTrackCtrl
    export var int m_iSelect;
    export var int m_iChanged;
    export var int m_iCamera;
    export var int m_iPanel;
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    export proc void OnItemCtrlSelect(^CItemCtrl p_pxItemCtrl)
        m_iSelect = m_iSelect + 1;
        super.OnItemCtrlSelect(p_pxItemCtrl);
    endproc
    export proc void OnItemDataChanged(^CItemCtrl p_pxItemCtrl)
        m_iChanged = m_iChanged + 1;
        super.OnItemDataChanged(p_pxItemCtrl);
    endproc
    export proc void OnUpdateCameraView(^CSequence p_pxSequence, ^CCamera p_pxCamera)
        m_iCamera = m_iCamera + 1;
        super.OnUpdateCameraView(p_pxSequence, p_pxCamera);
    endproc
    export proc void OnUpdateControlPanel(^CSequence p_pxSequence, ^CSeqRuler p_pxSeqRuler)
        m_iPanel = m_iPanel + 1;
        super.OnUpdateControlPanel(p_pxSequence, p_pxSeqRuler);
    endproc
endclass
class CSeProbe inherit CWindow
    var ^CMyTrackCtrl m_pxCtrl;
    var ^CSeqRuler m_pxRuler;
    var ^CTrackContainer m_pxContainer;
    var ^CGlobalTrack m_pxTrack;
    var ^CSeqTrackCtrl m_pxPlain;
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    static proc string B(bool p_bValue)
        if (p_bValue) then
            return "1";
        endif
        return "0";
    endproc
    export proc bool Run(int p_iCase)
        var CFourCC xType;
        var string sValue;
        var CGuid xNobody;
        if (p_iCase == 1) then
            m_pxCtrl = new CMyTrackCtrl();
            AddChild(m_pxCtrl);
            m_pxRuler = new CSeqRuler();
            AddChild(m_pxRuler);
            m_pxContainer = new CTrackContainer();
            AddChild(m_pxContainer);
            m_pxTrack = new CGlobalTrack();
            m_pxContainer^.AddChild(m_pxTrack);
            m_pxContainer^.AddTrack(m_pxTrack);
            m_pxContainer^.AddTrack(m_pxTrack);
            m_pxCtrl^.AddTrackContainer(m_pxContainer);
        endif
        if (p_iCase == 2) then
            SetText(B(m_pxCtrl^.GetSequence() == null) + B(m_pxCtrl^.GetRuler() == null) + B(m_pxRuler^.GetSequence() == null));
            SetText(GetText() + m_pxContainer^.NumTracks().ToString() + B(m_pxContainer^.GetTrack(0) == m_pxTrack));
            SetText(GetText() + B(m_pxContainer^.GetTrack(1) == null) + B(m_pxContainer^.GetTrack(-1) == null));
        endif
        if (p_iCase == 3) then
            m_pxCtrl^.SetRuler(m_pxRuler);
            SetText(B(m_pxCtrl^.GetRuler() == m_pxRuler) + B(m_pxRuler^.GetSequence() != null));
            SetText(GetText() + " " + m_pxRuler^.GetStartPos().ToString() + " " + m_pxRuler^.GetEndPos().ToString());
        endif
        if (p_iCase == 4) then
            m_pxTrack^.SetAttrib("tracktype", "Cut");
            xType = m_pxTrack^.GetType();
            xType = "Wide";
            SetText(m_pxTrack^.GetType().AsString() + " " + xType.AsString());
            m_pxTrack^.SetType(xType);
            SetText(GetText() + " " + m_pxTrack^.GetType().AsString() + B(m_pxTrack^.GetAttrib("tracktype", sValue)));
        endif
        if (p_iCase == 5) then
            m_pxCtrl^.SetEditMode(true);
            m_pxCtrl^.SetCamMode(true);
            SetText(B(m_pxCtrl^.GetEditMode()) + B(m_pxCtrl^.GetCamMode()));
        endif
        if (p_iCase == 6) then
            m_pxCtrl^.Save(GetText());
        endif
        if (p_iCase == 7) then
            m_pxCtrl^.Load(GetText());
        endif
        if (p_iCase == 8) then
            SetText(B(m_pxCtrl^.SaveActorPreset(xNobody, GetText())));
        endif
        if (p_iCase == 9) then
            SetText(m_pxCtrl^.m_iSelect.ToString() + m_pxCtrl^.m_iChanged.ToString() + m_pxCtrl^.m_iCamera.ToString() + m_pxCtrl^.m_iPanel.ToString());
        endif
        if (p_iCase == 10) then
            SetText(m_pxRuler^.GetLength().ToString());
        endif
        if (p_iCase == 11) then
            SetText(m_pxContainer^.NumTracks().ToString());
        endif
        if (p_iCase == 12) then
            SetText(m_pxTrack^.GetType().AsString());
        endif
        if (p_iCase == 14) then
            SetText(m_pxRuler^.SetRulerPos(900).ToString());
            SetText(GetText() + " " + m_pxRuler^.SetRulerPos(100).ToString());
        endif
        if (p_iCase == 15) then
            m_pxPlain = new CSeqTrackCtrl();
            AddChild(m_pxPlain);
        endif
        if (p_iCase == 16) then
            SetText(B(m_pxPlain^.GetCamMode()));
        endif
        return true;
    endproc
endclass
)";

// Drives one script window, CSeProbe, by case number: Run(n) executes case n of its Run method and
// gives back the text the case left with SetText. Case 1 creates the windows and stores them in
// the probe's members, so the other cases, which use those members without a null check, depend on
// it having run.
class BndSeqEditor : public BndWindowRig
{
protected:
    void SetUp() override
    {
        BndWindowRig::SetUp();
        // An ASSERT inside StartProbe only leaves StartProbe itself. The wrapper makes SetUp stop
        // too, so case 1 never runs on a probe that failed to start.
        ASSERT_NO_FATAL_FAILURE(StartProbe(kpkSeqEditorProbe, "CSeProbe"));
        int32_t iError = kiVMErrNone;
        Run(1, &iError);
        ASSERT_EQ(iError, kiVMErrNone);
        // The tests and Track() dereference these three look-ups without checking them again, so a
        // missing window has to end the test here.
        ASSERT_NE(Ctrl(), nullptr);
        ASSERT_NE(Child<CSeqRuler>(), nullptr);
        ASSERT_NE(Child<CTrackContainer>(), nullptr);
    }
    void TearDown() override
    {
        // The control was given only a raw pointer, while the fixture owns the sequence. Left to
        // the member's own destructor, the sequence would outlive the base's TearDown; the reset
        // ends it while the rig is still up.
        m_pxSequence.reset();
        BndWindowRig::TearDown();
    }
    // Case 1 creates a CMyTrackCtrl, which is found here by its native class. A second control, as
    // case 15 adds, is reached with Child<CSeqTrackCtrl>(1).
    CSeqTrackCtrl* Ctrl() { return Child<CSeqTrackCtrl>(); }
    // Gives null when the container has no track 0 or the track is of another type. The container
    // itself must exist, which SetUp has checked.
    CGlobalTrack* Track() { return dynamic_cast<CGlobalTrack*>(Child<CTrackContainer>()->GetTrack(0)); }
    // A sequence of 20 s shown by the control.
    CSequence& ShowSequence()
    {
        m_pxSequence = std::make_unique<CSequence>(0.0);
        m_pxSequence->SetLength(20.0);
        // Length and mark out are set together so that the whole 20 s are in play. At 25 frames a
        // second that is the 500 frames the ruler test expects.
        m_pxSequence->SetMarkOut(20.0);
        Ctrl()->SetSequence(m_pxSequence.get());
        return *m_pxSequence;
    }
    // The probe's text carries both the argument and the answer. Cases 6 and 7 read the file name
    // from it and leave it there, while case 8 reads it and then overwrites it with its result.
    std::string RunWith(int32_t p_iCase, const std::string& p_krText, int32_t* po_piError = nullptr)
    {
        m_pxProbe->SetText(YStr(p_krText.c_str()));
        return Run(p_iCase, po_piError);
    }

    std::unique_ptr<CSequence> m_pxSequence;
};

}  // namespace

TEST_F(BndSeqEditor, ConstructorsMakeTheEditorsWindowsAndTheContainerItsTracks)
{
    // The native object is a CSeqTrackCtrl, but its script object must keep the derived class, or
    // the overrides would not be found.
    EXPECT_STREQ(Ctrl()->GetScriptObject()->GetClassName().c_str(), "CMyTrackCtrl");
    ASSERT_NE(Track(), nullptr);
    EXPECT_NE(Track()->GetScriptObject(), nullptr);
    EXPECT_EQ(Child<CTrackContainer>()->GetTrackCtrl(), Ctrl());
    // The track was put into the container before the container was added to the control, so the
    // link has to reach tracks that are already there.
    EXPECT_EQ(Track()->GetTrackCtrl(), Ctrl());
    // No sequence, no ruler; one track (added twice), its own script object, nothing outside.
    EXPECT_EQ(Run(2), "1111111");
}

// The ruler takes the control and its sequence: the range of 0 .. 500
// frames replaces its empty one, and its scale follows.
TEST_F(BndSeqEditor, SetRulerLinksBothWaysAndTheRulerTakesTheSequence)
{
    CSeqRuler* pxRuler = Child<CSeqRuler>();
    // With 501 pixels each of the frames 0 to 500 has a pixel of its own, which is why the scale
    // expected below is exactly 1.0.
    pxRuler->SetSize(501, 65);
    // Kept so that the test can show the scale really changed, and was not 1.0 before the link.
    const float fPixelsBefore = pxRuler->GetPixelsPerFrame();
    CSequence& rxSequence = ShowSequence();
    // Showing a sequence in the control does not touch a ruler that has not been linked yet; only
    // SetRuler in case 3 hands it over.
    EXPECT_EQ(pxRuler->GetSequence(), nullptr);

    // Two flags, then start and end position: the control knows the ruler, the ruler has a
    // sequence, and 20 s at 25 frames a second end at frame 500.
    EXPECT_EQ(Run(3), "11 0 500");
    EXPECT_EQ(Ctrl()->GetRuler(), pxRuler);
    EXPECT_EQ(pxRuler->GetSequence(), &rxSequence);
    EXPECT_EQ(pxRuler->GetEndFrame(), 500);
    EXPECT_FLOAT_EQ(pxRuler->GetPixelsPerFrame(), 1.0f);
    EXPECT_NE(pxRuler->GetPixelsPerFrame(), fPixelsBefore);
    // Moves are held to the range.
    EXPECT_EQ(Run(14), "500 100");
    // Case 14 first asks for 900, which is held to 500, and then for 100, which lies inside the
    // range and is therefore where the ruler stays.
    EXPECT_EQ(pxRuler->GetCurrentFrame(), 100);
}

// Case 4 sets the type through the "tracktype" attribute, takes it with GetType and assigns "Wide"
// to the variable. The track still answers "Cut", so GetType gave a copy. After SetType it answers
// "Wide", and the closing 1 says the attribute can still be read.
TEST_F(BndSeqEditor, AChangedTypeCopyLeavesTheTrackUntilSetType)
{
    EXPECT_EQ(Run(4), "Cut Wide Wide1");
    EXPECT_EQ(Track()->GetType(), FourCCCode("Wide"));
}

// Each override runs once: its base call reaches only the native default.
TEST_F(BndSeqEditor, ScriptEventsHandedToTheBaseDoNotComeBack)
{
    // This already calls OnUpdateControlPanel once through the script override, which counts
    // towards the panel's total of 2 below.
    CSequence& rxSequence = ShowSequence();
    Weve::CWindow* pxPalettes = Ctrl()->FindNamedChild("bottom_header_container");
    ASSERT_NE(pxPalettes, nullptr);
    // The select and data events need a real item control as their argument; the first child of
    // this palette container serves as one.
    auto* pxItem = dynamic_cast<CItemCtrl*>(pxPalettes->GetChildWindow(0));
    ASSERT_NE(pxItem, nullptr);
    Vesk::CCameraParams xCamera;

    // The events below are called straight from native code and not through Run, so no error is
    // handed back. The monitor's last error is cleared first and read afterwards instead.
    Process().GetMonitor().m_iLastVMError = kiVMErrNone;
    // Each native call enters the script override, which counts and calls super. Were super bound
    // to the virtual method, it would land in the override again and the count would pass 1.
    Ctrl()->OnItemCtrlSelect(pxItem);
    Ctrl()->OnItemDataChanged(*pxItem);
    Ctrl()->OnUpdateCameraView(rxSequence, xCamera);
    Ctrl()->OnUpdateControlPanel();
    EXPECT_EQ(Process().GetMonitor().m_iLastVMError, kiVMErrNone);
    // Select, data changed, camera view, control panel (SetSequence told the panel too).
    EXPECT_EQ(Run(9), "1112");
    // The modes reach the control, each telling the panel.
    EXPECT_EQ(Run(5), "11");
    // The "11" came from the script's own getters; this asks the native control, so a value held
    // only on the script side would not pass.
    EXPECT_TRUE(Ctrl()->IsEditMode());
}

// Reads come from the read roots; writes go to the write roots, below the
// data root only while the level editor's switch is on.
TEST_F(BndSeqEditor, FileNamesGoThroughTheScriptPaths)
{
    const std::filesystem::path xData = m_xTemp / "data";
    const std::filesystem::path xUser = m_xTemp / "user";
    std::filesystem::create_directories(xData / "seq");
    std::filesystem::create_directories(xUser);
    // The roots are static, shared by everything in the process, and so are set back to none at
    // the end of the test.
    CZslScriptPaths::SetRoots(xData.generic_string().c_str(), xUser.generic_string().c_str(), nullptr, nullptr);
    CSequence& rxSequence = ShowSequence();
    tltest::CLogCapture xLog;

    // A relative name is looked up below the data root, which is closed to writing at this point,
    // so the save must leave a log line and no file.
    RunWith(6, "seq/cut.seq");
    EXPECT_FALSE(std::filesystem::exists(xData / "seq/cut.seq"));
    EXPECT_TRUE(xLog.Has("Save: 'seq/cut.seq' refused"));
    const std::string sUserFile = (xUser / "cut.seq").generic_string();
    // An absolute name is accepted when it lies below a write root, here the user folder, without
    // the data switch.
    RunWith(6, sUserFile);
    EXPECT_TRUE(std::filesystem::exists(sUserFile));
    // The switch is on for this one save only. The load further down runs with it off, which shows
    // that reading from the data root does not need it.
    CZslScriptPaths::SetDataWritable(true);
    RunWith(6, "seq/cut.seq");
    CZslScriptPaths::SetDataWritable(false);
    EXPECT_TRUE(std::filesystem::exists(xData / "seq/cut.seq"));

    // The saved file holds 20 s. Changing the length to 5 s makes a load visible: the refused one
    // must leave 5.0 and the accepted one must bring back 20.0.
    rxSequence.SetLength(5.0);
    RunWith(7, "../outside.seq");
    EXPECT_TRUE(xLog.Has("Load: '../outside.seq' refused"));
    EXPECT_DOUBLE_EQ(rxSequence.GetLength(), 5.0);
    RunWith(7, "seq/cut.seq");
    EXPECT_DOUBLE_EQ(rxSequence.GetLength(), 20.0);

    EXPECT_EQ(RunWith(8, "../preset.act"), "0");
    // The answer "0" alone could also come from the empty actor id that case 8 passes; the log
    // line shows the name was what stopped it.
    EXPECT_TRUE(xLog.Has("SaveActorPreset: '../preset.act' refused"));
    CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
}

// Hidden slots answer false and reach no dispatcher.
TEST_F(BndSeqEditor, HiddenSlotsAnswerFalse)
{
    // Each pair is a class name and a slot number within that class, so the same number under two
    // classes means two different slots.
    ExpectSlotsHidden({{"CSeqTrackCtrl", 2},
                       {"CSeqTrackCtrl", 130},
                       {"CSeqRuler", 2},
                       {"CSeqRuler", 118},
                       {"IBaseTrack", 0},
                       {"IBaseTrack", 131},
                       {"CGlobalTrack", 2},
                       {"CGlobalTrack", 130},
                       {"CGlobalTrack", 131},
                       {"CTrackContainer", 2}});
}

// Every editor window native code deleted: the script's kept wrapper
// reports error 4 and reaches no native.
TEST_F(BndSeqEditor, KeptWrappersOfDeletedEditorWindowsGiveError4)
{
    Process().GetMonitor().m_bExceptionsDisabled = false;
    // Adds a plain CSeqTrackCtrl beside the derived one, so that the last row tests a wrapper of
    // the native class itself.
    Run(15);
    ASSERT_NE(Child<CSeqTrackCtrl>(1), nullptr);
    struct SRow
    {
        const char* m_pkName;
        // The case that calls one getter through the wrapper the probe keeps for this window.
        int32_t m_iCase;
        Weve::CWindow* m_pxWindow;
    };
    // All pointers are fetched before the first deletion, since Track() goes through the
    // container. The track is listed ahead of the container because it is the container's child
    // and has to be deleted while its parent still stands.
    const SRow axRows[] = {{"track", 12, Track()},
                           {"container", 11, Child<CTrackContainer>()},
                           {"ruler", 10, Child<CSeqRuler>()},
                           {"control", 16, Child<CSeqTrackCtrl>(1)}};
    for (const SRow& krRow : axRows) {
        ASSERT_NE(krRow.m_pxWindow, nullptr) << krRow.m_pkName;
        int32_t iError = kiVMErrNone;
        // The same case runs before and after the deletion. Success here shows that the getter
        // works on a live window, so the later error can only come from the deletion.
        Run(krRow.m_iCase, &iError);
        EXPECT_EQ(iError, kiVMErrNone) << krRow.m_pkName;
        krRow.m_pxWindow->Delete();
        Run(krRow.m_iCase, &iError);
        EXPECT_EQ(iError, kiVMErrInvalidPointer) << krRow.m_pkName;
    }
}
