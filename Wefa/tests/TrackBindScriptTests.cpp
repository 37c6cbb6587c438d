// The script classes of drag windows and the track classes as scripts use
// them: a probe window builds a track control with "new" and runs one case
// per call; script bars and elements take part in drags fed through the
// window manager's input.
#include "ControlTestSupport.h"
#include "ScriptWindowSupport.h"
#include "wefa/wefaTrackBar.h"
#include "wefa/wefaTrackCtrl.h"
#include "wefa/wefaTrackElement.h"
#include "wefa/wefaTrackTree.h"
#include "zsl/zslProcess.h"
#include "zsl/zslVMError.h"

#include <initializer_list>
#include <string>

namespace {

using namespace Weve;
using wefatest::SInputStep;

// Tests of the track and drag classes as script code sees them. The script source below is
// compiled for each test. One group of tests drives a probe window, whose Run method carries out
// one numbered case and leaves its result in the window text; later cases use the control, nodes
// and track that cases 1 and 2 store in members, so those must run first. The other group lays out
// two bars, feeds mouse steps through the window manager and reads what the script overrides
// appended to their tool tip text, which serves as a call log.
const char* const kpkTrackClasses = R"zsl(
class CTrackProbe inherit CWindow
    var ^CTrackCtrl m_pxCtrl;
    var ^CTrackTree.CNode m_pxFirst;
    var ^CTrackTree.CNode m_pxOwn;
    var ^CTrackCtrl.CTrack m_pxKept;
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    proc string B(bool p_b)
        if (p_b) then
            return "1";
        endif
        return "0";
    endproc
    proc string TrackText(int p_iIndex)
        var ^CTrackCtrl.CTrack pxTrack = m_pxCtrl^.GetTrack(p_iIndex);
        if (pxTrack == null) then
            return "null";
        endif
        return pxTrack^.GetHead()^.GetText();
    endproc
    proc string ElementText(int p_iIndex)
        var ^CTrackElement pxElement = m_pxCtrl^.GetTrackElement(p_iIndex);
        if (pxElement == null) then
            return "null";
        endif
        return pxElement^.GetIdentifier();
    endproc
    export proc bool Run(int p_iCase)
        var ^CTrackTree.CNode pxNone;
        var ^CTrackTree.CNode pxNode;
        var ^CTrackBar pxBar;
        var ^CTrackHead pxHead;
        var ^CTrackElement pxElement;
        var ^CTrackElement pxCopy;
        if (p_iCase == 1) then
            m_pxCtrl = new CTrackCtrl();
            AddChild(m_pxCtrl);
            m_pxCtrl^.SetSize(300, 200);
            pxHead = new CTrackHead();
            pxHead^.SetText("h0");
            pxHead^.SetSize(100, 20);
            m_pxFirst = m_pxCtrl^.AddTrack(pxNone, pxHead, true);
            pxBar = new CTrackBar(m_pxCtrl);
            pxHead = new CTrackHead();
            pxHead^.SetText("h1");
            pxHead^.SetSize(100, 20);
            pxNode = m_pxCtrl^.AddTrack(m_pxFirst, pxHead, pxBar, true);
            SetText(m_pxCtrl^.NumTracks().ToString() + B(pxNode != null));
        endif
        if (p_iCase == 2) then
            SetText(TrackText(-1) + "," + TrackText(0) + "," + TrackText(1) + "," + TrackText(2));
            m_pxKept = m_pxCtrl^.GetTrack(1);
        endif
        if (p_iCase == 3) then
            SetText(ElementText(-1) + "," + ElementText(0) + "," + ElementText(1) + "," + ElementText(2) + "," + m_pxCtrl^.NumTrackElements().ToString());
        endif
        if (p_iCase == 4) then
            pxElement = m_pxCtrl^.GetTrackElement(0);
            pxCopy = pxElement^.Copy();
            pxCopy^.SetIdentifier(pxCopy^.GetIdentifier() + "-copy");
            SetText(B(m_pxCtrl^.GetTrack(1)^.GetBar()^.AddElement(pxCopy)) + pxElement^.GetIdentifier());
        endif
        if (p_iCase == 5) then
            m_pxCtrl^.SetFrameScale(2.5);
            SetText(B(m_pxCtrl^.GetFrameScale() == 2.5) + B(m_pxCtrl^.GetTrack(0)^.GetBar()^.GetFrameScale() == 2.5));
            m_pxCtrl^.SetFrameScale(0.2);
            SetText(GetText() + B(m_pxCtrl^.GetFrameScale() == 2.5));
        endif
        if (p_iCase == 6) then
            m_pxOwn = new CTrackTree.CNode();
            pxHead = new CTrackHead();
            pxHead^.SetText("h2");
            pxHead^.SetSize(100, 20);
            AddChild(pxHead);
            pxNode = m_pxCtrl^.AddTrack(m_pxOwn, pxHead, true);
            m_pxCtrl^.SetTrackVisible(m_pxOwn, false);
            m_pxCtrl^.DeleteTrack(m_pxOwn);
            SetText(B(pxNode == null) + m_pxCtrl^.NumTracks().ToString());
            delete m_pxOwn;
        endif
        if (p_iCase == 7) then
            m_pxCtrl^.DeleteTrack(m_pxFirst);
            SetText(m_pxCtrl^.NumTracks().ToString());
        endif
        if (p_iCase == 8) then
            m_pxCtrl^.SetTrackVisible(m_pxFirst, false);
        endif
        if (p_iCase == 9) then
            SetText(m_pxKept^.GetHead()^.GetText());
        endif
        return true;
    endproc
endclass
class CScriptBar inherit CTrackBar
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    export proc bool AcceptDropWindow(^CDragWindow p_pxDragged, point p_xPos)
        SetToolTipText(GetToolTipText() + "accept(" + p_pxDragged^.GetIdentifier() + ")");
        return true;
    endproc
    export proc void DropWindow(^CDragWindow p_pxDragged, point p_xPos)
        var ^CWindow pxSource = p_pxDragged^.GetSource();
        SetToolTipText(GetToolTipText() + "drop(" + p_pxDragged^.GetIdentifier() + "," + pxSource^.GetSHWND().ToInt().ToString() + ")");
    endproc
endclass
class CTakingBar inherit CTrackBar
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    export proc bool AcceptDropWindow(^CDragWindow p_pxDragged, point p_xPos)
        return p_pxDragged^.GetIdentifier() == "clip";
    endproc
endclass
class CScriptTrackCtrl inherit CTrackCtrl
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    export proc void OnSelectElement(^CTrackElement p_pxElement)
        if (p_pxElement == null) then
            SetToolTipText(GetToolTipText() + "select(null)");
            return;
        endif
        SetToolTipText(GetToolTipText() + "select(" + p_pxElement^.GetIdentifier() + ")");
    endproc
endclass
class CScriptElement inherit CTrackElement
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    export proc void DragEnd(bool p_bAccepted, ^CWindow p_pxTarget)
        var string sAccepted = "0";
        if (p_bAccepted) then
            sAccepted = "1";
        endif
        SetToolTipText(GetToolTipText() + "end(" + sAccepted + "," + p_pxTarget^.GetText() + ")");
    endproc
endclass
)zsl";

class TrackBindScript : public wefatest::CScriptProbeTest
{
protected:
    void SetUp() override
    {
        // The base fixture must be up before Compile, StartDesktop and Process are used.
        CScriptProbeTest::SetUp();
        // Compile returns the error text, so an empty string means success. On failure the
        // assertion leaves SetUp before the desktop starts, and gtest does not run the test body.
        ASSERT_EQ(Compile(kpkTrackClasses), "");
        StartDesktop();
        // Cases 8 and 9 of the probe fail on purpose, and their test reads the error number from
        // this same monitor afterwards.
        Process().GetMonitor().m_bExceptionsDisabled = true;
    }
    void TearDown() override
    {
        // Goes backwards so that windows made later, such as a bar, are deleted before the track
        // control they were given. The lookup by handle gives null for a window that is already
        // gone, and deleting null does nothing. This has to come before the base TearDown, while
        // the window manager can still be asked.
        for (auto it = m_aiNative.rbegin(); it != m_aiNative.rend(); ++it) {
            delete Mgr().GetWindow(*it);
        }
        CScriptProbeTest::TearDown();
    }
    // Returns null when the script class cannot be instantiated, so each test asserts on the
    // result first. The size leaves room for the 300 by 200 track control that case 1 adds as the
    // probe's first child.
    CWindow* MakeProbe()
    {
        CWindow* pxProbe = MakeScriptWindow("CTrackProbe");
        if (pxProbe != nullptr) {
            pxProbe->SetSize(320, 240);
            m_pxDesktop->AddChild(pxProbe);
        }
        return pxProbe;
    }
    // Hands back the raw script result, so a test can expect kiScriptFailed as well as success.
    // Use it for cases that set no text or whose text does not matter.
    int32_t Run(CWindow* p_pxProbe, int32_t p_iCase) { return CallRun(p_pxProbe, p_iCase); }
    // Runs a case that must succeed and returns the text it left. The check does not stop the
    // test: if the case fails before setting its text, the text of an earlier case comes back.
    std::string Text(CWindow* p_pxProbe, int32_t p_iCase)
    {
        EXPECT_EQ(Run(p_pxProbe, p_iCase), kiScriptTrue) << p_iCase;
        return p_pxProbe->GetText().c_str();
    }
    // A native window on the desktop, deleted with the test.
    template <class T, class... A>
    T* AddNative(A&&... p_rrArgs)
    {
        T* pxWindow = new T(std::forward<A>(p_rrArgs)...);
        // The handle is stored instead of the pointer, because a test may delete the window or
        // have it deleted before TearDown.
        m_aiNative.push_back(pxWindow->GetHandle());
        m_pxDesktop->AddChild(pxWindow);
        return pxWindow;
    }
    // A script window of the class on the desktop.
    template <class T>
    T* AddScript(const char* p_pkClass)
    {
        // The cast gives null both when no window was made and when its native object is not a T;
        // callers check this before they go on.
        auto* pxWindow = dynamic_cast<T*>(MakeScriptWindow(p_pkClass));
        if (pxWindow != nullptr) {
            m_pxDesktop->AddChild(pxWindow);
        }
        return pxWindow;
    }
    void Feed(std::initializer_list<SInputStep> p_axSteps)
    {
        for (const SInputStep& krStep : p_axSteps) {
            // Packs the position as a mouse message does, with y in the upper 16 bits and x in the
            // lower 16. For (66, 45) this is 45 * 65536 + 66 = 2949186. The mask keeps the sign
            // bits of a negative x from overwriting y.
            const auto iPos = static_cast<intptr_t>((static_cast<uint32_t>(krStep.m_iY) << 16) |
                                                    (static_cast<uint32_t>(krStep.m_iX) & 0xFFFF));
            Mgr().HandleInput(0, krStep.m_iMessage, 0, iPos, 0, 0);
            // One tick per step, so the work that a step leaves for the next tick is done before
            // the following input arrives.
            Mgr().Tick();
        }
    }
    // Grabs the element at (25 + 5, 5) of the upper bar and drops it on
    // the lower one; a second later than before, so no press makes a
    // double click.
    void DragDown()
    {
        using namespace wefatest;
        m_xPlatform.m_iNow += 1000;
        // The element covers x 60 to 90 and y 40 to 60 on the desktop, so the press at (65, 45)
        // hits it 5 pixels in from its left and top edges. The move by one pixel with the button
        // down starts the drag while the pointer is still over the upper bar.
        Feed({{kiInMove, 65, 45}, {kiInLDown, 65, 45}, {kiInMove, 66, 45}});
        // The lower bar starts at (20, 80), so (62, 85) is (42, 5) inside it. The move brings the
        // drag over the bar and the release drops it there.
        Feed({{kiInMove, 62, 85}, {kiInLUp, 62, 85}});
    }
    // A hidden track control with a bar at (20, 40) holding the element at
    // x 40, and the given bar at (20, 80).
    void PlaceBars(CTrackElement* p_pxElement, CTrackBar* p_pxLower)
    {
        // Must run before DragDown, whose fixed coordinates rely on this layout.
        m_pxCtrl = AddNative<CTrackCtrl>();
        m_pxCtrl->SetVisible(false);
        m_pxUpper = AddNative<CTrackBar>(m_pxCtrl);
        m_pxUpper->SetPos(20, 40);
        m_pxUpper->SetSize(250, 20);
        // The upper bar gets the control through its constructor. The lower one may be a script
        // window, made without constructor arguments, and so is given it here.
        p_pxLower->SetTrackCtrl(m_pxCtrl);
        p_pxLower->SetPos(20, 80);
        p_pxLower->SetSize(250, 20);
        p_pxElement->SetSize(30, 20);
        ASSERT_TRUE(m_pxUpper->AddElement(p_pxElement));
        // The position counts from the bar's corner: 20 + 40 puts the element's left edge at x 60
        // on the desktop, under the press of DragDown.
        p_pxElement->SetPos(40, 0);
    }
    // Handles of the windows made by AddNative, in order of creation. Script windows and elements
    // made with a plain new are not listed here.
    std::vector<CWindowHandle> m_aiNative;
    // This and m_pxUpper stay null until PlaceBars sets them; the probe tests use the control that
    // the script made instead.
    CTrackCtrl* m_pxCtrl = nullptr;
    CTrackBar* m_pxUpper = nullptr;
};

}  // namespace

TEST_F(TrackBindScript, TracksAndElementsInOrderAndNullOutside)
{
    CWindow* pxProbe = MakeProbe();
    ASSERT_NE(pxProbe, nullptr);
    // Two results in a row, not a number: "2" is the track count after both AddTrack calls, and
    // "1" says that the second call returned a node.
    EXPECT_EQ(Text(pxProbe, 1), "21");
    auto* pxCtrl = dynamic_cast<CTrackCtrl*>(pxProbe->GetChildWindow(0));
    ASSERT_NE(pxCtrl, nullptr);
    EXPECT_EQ(Text(pxProbe, 2), "null,h0,h1,null");
    // Case 1 adds the first track without a bar of its own, so this also shows that the control
    // supplied one. The track holds the bar as a handle, which the manager resolves.
    auto* pxBar = dynamic_cast<CTrackBar*>(Mgr().GetWindow(pxCtrl->GetTrack(0)->m_iBar));
    ASSERT_NE(pxBar, nullptr);
    for (const char* pkId : {"e0", "e1"}) {
        auto* pxElement = new CTrackElement();
        pxElement->SetIdentifier(pkId);
        ASSERT_TRUE(pxBar->AddElement(pxElement));
    }
    // Indexes -1 and 2 lie just outside the two elements and give null; the last figure is the
    // element count.
    EXPECT_EQ(Text(pxProbe, 3), "null,e0,e1,null,2");
}

// The copy of an element without script object comes back as a wrapper of
// the new element, which a bar then takes.
TEST_F(TrackBindScript, CopyGivesTheNewElement)
{
    CWindow* pxProbe = MakeProbe();
    ASSERT_NE(pxProbe, nullptr);
    Run(pxProbe, 1);
    auto* pxCtrl = dynamic_cast<CTrackCtrl*>(pxProbe->GetChildWindow(0));
    auto* pxBar = dynamic_cast<CTrackBar*>(Mgr().GetWindow(pxCtrl->GetTrack(0)->m_iBar));
    auto* pxElement = new CTrackElement(YColor(0xFF00FF00u));
    pxElement->SetIdentifier("e0");
    ASSERT_TRUE(pxBar->AddElement(pxElement));
    // "1" means the second track's bar took the copy. The "e0" after it is read from the original
    // once the copy was renamed, so the two do not share their identifier.
    EXPECT_EQ(Text(pxProbe, 4), "1e0");
    CWindow* pxOther = Mgr().GetWindow(pxCtrl->GetTrack(1)->m_iBar);
    ASSERT_EQ(pxOther->NumChildWindows(), 1);
    auto* pxCopy = dynamic_cast<CTrackElement*>(pxOther->GetChildWindow(0));
    ASSERT_NE(pxCopy, nullptr);
    EXPECT_NE(pxCopy, pxElement);
    EXPECT_STREQ(pxCopy->GetIdentifier().c_str(), "e0-copy");
    EXPECT_EQ(pxCopy->GetColor().GetARGB(), 0xFF00FF00u);
    // The control counts over all its tracks: the original on the first bar and the copy on the
    // second.
    EXPECT_EQ(pxCtrl->NumTrackElements(), 2);
}

TEST_F(TrackBindScript, FrameScaleReadsBackAndRefusesWhatMakesNoStep)
{
    CWindow* pxProbe = MakeProbe();
    ASSERT_NE(pxProbe, nullptr);
    Run(pxProbe, 1);
    const tltest::CLogCapture xLog;
    // The three digits stand for the control reading back 2.5, the first track's bar having the
    // same scale, and the control still holding 2.5 after 0.2 was refused. Since 2.5 is exact in
    // binary floating point, the script can compare with ==.
    EXPECT_EQ(Text(pxProbe, 5), "111");
    EXPECT_TRUE(xLog.Has("frame scale 0.2 gives no pixel step: kept 2.5"));
}

// Nodes a script made itself never join the tree (they would be freed
// twice); nodes and tracks a script kept die with their tracks.
TEST_F(TrackBindScript, ForeignAndDeletedNodesAreRefused)
{
    CWindow* pxProbe = MakeProbe();
    ASSERT_NE(pxProbe, nullptr);
    Run(pxProbe, 1);
    // Run only for its side effect: it stores the second track in m_pxKept, which case 9 uses
    // after that track is gone. It has to come before case 7.
    Run(pxProbe, 2);
    {
        const tltest::CLogCapture xLog;
        // "1" for the null node that AddTrack returned and "2" for the unchanged track count. As
        // the control refused the node, the script still owns it and deletes it at the end of the
        // case.
        EXPECT_EQ(Text(pxProbe, 6), "12");
        EXPECT_TRUE(xLog.Has("track control AddTrack: the node is not one of its tracks"));
        EXPECT_TRUE(xLog.Has("track control SetTrackVisible: the node is not one of its tracks"));
        EXPECT_TRUE(xLog.Has("track control DeleteTrack: the node is not one of its tracks"));
    }
    // Deleting the first node empties the control, from 2 tracks to 0, because the second track
    // was added beneath it and goes with it.
    EXPECT_EQ(Text(pxProbe, 7), "0");
    for (const int32_t iCase : {8, 9}) {
        // Cleared before each run, so that the error of case 8 cannot make the check for case 9
        // pass.
        Process().GetMonitor().m_iLastVMError = kiVMErrNone;
        EXPECT_EQ(Run(pxProbe, iCase), kiScriptFailed) << iCase;
        EXPECT_EQ(Process().GetMonitor().m_iLastVMError, 4) << iCase;
    }
}

TEST_F(TrackBindScript, ScriptsCannotMakeDragWindowsOrTrackTrees)
{
    for (const char* pkClass : {"CDragWindow", "CTrackTree"}) {
        // Each pass compiles a class of its own name, such as CMakerCDragWindow, whose only method
        // tries new on the class in question. The failure is expected at compile time, so nothing
        // is run.
        const std::string sSource = std::string("class CMaker") + pkClass + " inherit CWindow\n" +
                                    "    export proc bool Make()\n        var ^" + pkClass + " pxNew = new " + pkClass +
                                    "();\n        return pxNew != null;\n    endproc\nendclass\n";
        EXPECT_NE(Compile(sSource).find(std::string("undeclared function 'constructor' in class '") + pkClass + "'"),
                  std::string::npos)
            << pkClass;
    }
}

// A script bar answers the drop of a moved element; the source element's
// script hears how it ended; the drag window tells its source and name.
TEST_F(TrackBindScript, AScriptBarTakesTheDropOfAScriptElement)
{
    auto* pxLower = AddScript<CTrackBar>("CScriptBar");
    auto* pxElement = AddScript<CTrackElement>("CScriptElement");
    ASSERT_NE(pxLower, nullptr);
    ASSERT_NE(pxElement, nullptr);
    // The element's DragEnd logs the text of its target, so this text is what identifies the bar
    // in "end(1,lower)".
    pxLower->SetText("lower");
    pxElement->SetIdentifier("clip");
    PlaceBars(pxElement, pxLower);
    DragDown();
    const std::string sHandle = std::to_string(pxElement->GetHandle());
    // Only the move to (62, 85) and the release there touch this bar, and the script is asked
    // twice before the one drop. The handle in the drop entry shows that the drag window's source
    // is the dragged element itself.
    EXPECT_EQ(std::string(pxLower->GetToolTipText().c_str()), "accept(clip)accept(clip)drop(clip," + sHandle + ")");
    EXPECT_STREQ(pxElement->GetToolTipText().c_str(), "end(1,lower)");
    // The script's drop did not place it: it stays off its bar.
    EXPECT_EQ(pxElement->GetParentWindow(), nullptr);
}

// A script bar that only answers the question leaves the drop to the
// native bar, which takes the element.
TEST_F(TrackBindScript, AScriptBarAcceptingByNameLetsTheNativeDropPlaceTheElement)
{
    auto* pxLower = AddScript<CTrackBar>("CTakingBar");
    ASSERT_NE(pxLower, nullptr);
    auto* pxElement = new CTrackElement();
    pxElement->SetIdentifier("clip");
    PlaceBars(pxElement, pxLower);
    DragDown();
    EXPECT_EQ(pxElement->GetParentWindow(), pxLower);
    EXPECT_EQ(m_pxCtrl->NumTrackElements(), 1);
    // Another name is refused: the moved element is gone.
    auto* pxOther = new CTrackElement();
    // Taken while the element exists: after the refused drop the pointer is no longer valid, and
    // only the handle can show that the window is gone.
    const CWindowHandle iOther = pxOther->GetHandle();
    pxOther->SetIdentifier("other");
    pxOther->SetSize(30, 20);
    ASSERT_TRUE(m_pxUpper->AddElement(pxOther));
    // The first element has left the upper bar, so this one can take the same place and be hit by
    // the same press.
    pxOther->SetPos(40, 0);
    DragDown();
    Mgr().Tick();
    EXPECT_EQ(Mgr().GetWindow(iOther), nullptr);
    EXPECT_EQ(pxElement->GetParentWindow(), pxLower);
}

// The script's own OnSelectElement replaces the native selection.
TEST_F(TrackBindScript, AScriptTrackControlHearsTheSelection)
{
    auto* pxCtrl = AddScript<CTrackCtrl>("CScriptTrackCtrl");
    ASSERT_NE(pxCtrl, nullptr);
    auto* pxElement = AddNative<CTrackElement>();
    pxElement->SetIdentifier("e0");
    pxElement->SetTrackCtrl(pxCtrl);
    pxCtrl->FireOnSelectElement(pxElement);
    pxCtrl->FireOnSelectElement(nullptr);
    // The log holds both calls in order, the second with null for a cleared selection. The
    // override only logs and does not mark the element, which is why it stays unselected below.
    EXPECT_STREQ(pxCtrl->GetToolTipText().c_str(), "select(e0)select(null)");
    EXPECT_FALSE(pxElement->IsSelected());
}
