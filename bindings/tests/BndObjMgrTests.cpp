// The object manager and its overlay items as scripts drive them: scripts
// over a real manager with objects, graphic sets, a recording debris
// renderer and debug drawing; direct dispatcher calls where a wrapper must
// outlive what it shows.
#include "BndSharedRig.h"
#include "ClnOverlayTestSupport.h"
#include "bindings/bndBatches.h"
#include "bndObjMgrNatives.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// A manager with two named objects (a building and a unit) and a freed slot
// between them, the graphic-set entries "crane" and "flag", and two
// hovered handles.
class BndMgrWorld
{
public:
    BndMgrWorld()
    {
        // The order of the names counts: "crane" comes first and gets index 0, which the position
        // marker test relies on.
        m_xBench.m_xServices.LoadGfx({"crane", "flag"});
        m_pxA = m_xBench.AddObj(objtest::TypeCode("BLDG"), Vec3(1.0f, 2.0f, 0.0f), "Hut");
        CObj* pxGone = m_xBench.AddObj(objtest::TypeCode("UNIT"), Vec3(0.0f, 0.0f, 0.0f), "Gone");
        m_pxB = m_xBench.AddObj(objtest::TypeCode("UNIT"), Vec3(5.0f, 5.0f, 0.0f), "Walker");
        // pxGone is used for its handle only and dropped here; after ProcessDeletions it must not
        // be followed. Deleting the middle object, not the last, shows whether the manager closes
        // the gap.
        m_xBench.m_xMgr.DeleteObj(pxGone->GetHandle());
        m_xBench.m_xMgr.ProcessDeletions();
        // The order a, then b, fixes the hovered list's indices. Tests of that list count on
        // exactly these two entries being there at the start.
        m_xBench.m_xMgr.GetHoveredList().AddEntry(m_pxA->GetHandle());
        m_xBench.m_xMgr.GetHoveredList().AddEntry(m_pxB->GetHandle());
    }

    // Main hands the manager to T, whose body is the case; xA and xB are
    // the objects' handles.
    SBndRun Run(const std::string& p_krBody) const
    {
        return BndRunScript("class CMain\n"
                            "    export static proc void B(bool p_b)\n"
                            "        if (p_b) then BndByte.Out(\"t \"); else BndByte.Out(\"f \"); endif\n"
                            "    endproc\n"
                            "    export static proc void I(int p_i) BndByte.OutInt(p_i); endproc\n"
                            "    export static proc void Put(ref vec3 p_rv) p_rv.SetXYZ(7.0, 8.0, 9.0); endproc\n"
                            "    export static proc void T(ref CObjMgr p_rxM)\n"
                            "        var CClntHndl xA; var CClntHndl xB; var CObjList xL; var CObjList xM;\n"
                            "        xA = " +
                            std::to_string(m_pxA->GetHandle().AsInt()) +
                            "; xB = " + std::to_string(m_pxB->GetHandle().AsInt()) + ";\n        " + p_krBody +
                            "\n    endproc\n"
                            "    export static proc void Main()\n"
                            "        T(CClientWrap.GetObjMgr());\n"
                            "    endproc\n"
                            "endclass\n");
    }
    void RunCases(std::initializer_list<SBndScriptCase> p_xCases) const
    {
        // The cases run in order against the same manager, and what one changes stays for the
        // next. A case that needs a fresh state has to come before those that alter it, or the
        // earlier one has to undo its work.
        for (const SBndScriptCase& krCase : p_xCases) {
            const SBndRun xRun = Run(krCase.m_pkBody);
            EXPECT_EQ(xRun.m_sPrinted, krCase.m_pkPrinted) << krCase.m_pkBody;
            EXPECT_EQ(xRun.m_iError, krCase.m_iError) << krCase.m_pkBody;
        }
    }
    CObjMgr& Mgr() { return m_xBench.m_xMgr; }

    // Holds the manager and its services. m_pxA and m_pxB below point at objects that live in this
    // manager, so they are borrowed and end with it.
    ovltest::OverlayBench m_xBench;
    CObj* m_pxA = nullptr;
    CObj* m_pxB = nullptr;
};

// Ghosts traced through the fourth case: two AddGhost calls answer indices 0 and 1 and the count
// is 2; CreateGhost replaces both with a single one, count 1; DeleteGhost leaves none, so GetGhost
// is null again.
TEST(BndObjMgr, ObjectsGhostsAndListsAnswerAsTheManagerHoldsThem)
{
    // One world serves all the cases, so ClearSelectionArrays stands in the last one: it empties
    // the hovered list that an earlier case expects with two entries. In the extended list,
    // including a twice counts once, so a and b make 2; after a is excluded, b sits at index 0,
    // while the copy taken before still has 2.
    BndMgrWorld xWorld;
    // clang-format off
    xWorld.RunCases({
        // The manager keeps its objects packed: past them is no object, not
        // an instance without one.
        {"I(p_rxM.NumObjects()); B(p_rxM.GetObjByID(0) != null); B(p_rxM.GetObjByID(1) != null);"
         " B(p_rxM.GetObjByID(2) == null);", "2 t t t ", 0},
        {"B(p_rxM.FindObjByName(\"Walker\") != null); B(p_rxM.FindObjByName(\"Gone\") == null);"
         " B(p_rxM.GetMirrorObjFromSrvHandle(77) == null);", "t t t ", 0},
        {"I(p_rxM.NumGhosts()); B(p_rxM.GetGhost() == null); B(p_rxM.GetGhostIndex(0) == null);", "0 t t ", 0},
        {"I(p_rxM.AddGhost(\"Hut\")); I(p_rxM.AddGhost(\"Hut\")); I(p_rxM.NumGhosts()); B(p_rxM.GetGhost() != null);"
         " B(p_rxM.GetGhostIndex(1) != null); p_rxM.CreateGhost(\"Hut\"); I(p_rxM.NumGhosts()); p_rxM.DeleteGhost();"
         " I(p_rxM.NumGhosts()); B(p_rxM.GetGhost() == null);", "0 1 2 t t 1 0 t ", 0},
        // Two calls give two lists: a change of one reaches neither the
        // other nor the manager.
        {"xL = p_rxM.GetHoveredObjs(); xL.DeleteEntry(0); xM = p_rxM.GetHoveredObjs(); I(xL.NumEntries());"
         " I(xM.NumEntries()); I(p_rxM.GetHoveredObjs().NumEntries());", "1 2 2 ", 0},
        {"I(p_rxM.GetExtHoveredObjs().NumEntries()); p_rxM.IncludeHoveredObj(xA); p_rxM.IncludeHoveredObj(xA);"
         " p_rxM.IncludeHoveredObj(xB); xL = p_rxM.GetExtHoveredObjs(); I(xL.NumEntries()); p_rxM.ExcludeHoveredObj(xA);"
         " xM = p_rxM.GetExtHoveredObjs(); I(xM.FindEntry(xB)); I(xM.NumEntries()); I(xL.NumEntries());",
         "0 2 0 1 2 ", 0},
        {"p_rxM.ClearSelectionArrays(); I(p_rxM.GetHoveredObjs().NumEntries()); I(p_rxM.GetDragboxObjs().NumEntries());"
         " B(p_rxM.GetHitObj().IsValid()); I(p_rxM.GetTimerObjects(xL)); I(xL.NumEntries());", "0 0 f 0 0 ", 0},
    });
    // clang-format on
}

TEST(BndObjMgr, TheSwitchesReadWhatTheyWrote)
{
    // Where a case writes both true and false, a getter stuck at either value fails. GetEnable's
    // first answer is the exception: it checks the state a new manager starts in. For the type
    // table, green 20 comes from the colour {10, 20, 30, 255}, and clearing the types turns the
    // entry off again.
    BndMgrWorld xWorld;
    // clang-format off
    xWorld.RunCases({
        {"B(p_rxM.GetEnable()); p_rxM.SetEnable(false); B(p_rxM.GetEnable());", "t f ", 0},
        {"p_rxM.ShowHeroGlowsEnable(true); B(p_rxM.ShowHeroGlows()); p_rxM.ShowHeroGlowsEnable(false); B(p_rxM.ShowHeroGlows());",
         "t f ", 0},
        {"p_rxM.ShowLevelIconsEnable(true); B(p_rxM.ShowLevelIconsIsEnabled()); p_rxM.ShowLevelIconsEnable(false);"
         " B(p_rxM.ShowLevelIconsIsEnabled());", "t f ", 0},
        {"p_rxM.ShowLevelIconsOnSelectionEnable(true); B(p_rxM.ShowLevelIconsOnSelection());"
         " p_rxM.ShowLevelIconsForForeignUnitsEnable(true); B(p_rxM.ShowLevelIconsForForeignUnits());"
         " p_rxM.ShowLevelIconsForForeignUnitsEnable(false); B(p_rxM.ShowLevelIconsForForeignUnits());", "t t f ", 0},
        {"p_rxM.ShowLightHelpersEnable(true); p_rxM.ShowSoundHelpersEnable(true); B(p_rxM.ShowLightHelpers());"
         " B(p_rxM.ShowSoundHelpers()); p_rxM.ShowSoundHelpersEnable(false); B(p_rxM.ShowSoundHelpers());", "t t f ", 0},
        {"p_rxM.ShowObjNamesEnable(true); p_rxM.ShowRegionNamesEnable(true); B(p_rxM.ShowObjNamesIsEnabled());"
         " B(p_rxM.ShowRegionNamesIsEnabled()); p_rxM.ShowRegionNamesEnable(false); B(p_rxM.ShowRegionNamesIsEnabled());",
         "t t f ", 0},
        // The type table: what was set comes back through the two references.
        {"var CFourCC xT = \"UNIT\"; var bool bOn = false; var color xC;"
         " var color xS = {{10, 20, 30, 255}}; p_rxM.ShowObjNamesSetType(xT, true, xS); p_rxM.ShowObjNamesGetType(xT, bOn, xC);"
         " B(bOn);"
         " I(xC.GetGreen()); p_rxM.ShowObjNamesClrTypes(); p_rxM.ShowObjNamesGetType(xT, bOn, xC); B(bOn);",
         "t 20 f ", 0},
        {"p_rxM.EnableHitTest(false); p_rxM.SetDetailLevel(); B(p_rxM.GetDetailLevel() >= 0.0);"
         " var CFourCC xT = \"TREE\"; p_rxM.RenderIgnoreListAdd(xT); p_rxM.RenderIgnoreListClear();", "t ", 0},
    });
    // clang-format on
    EXPECT_FALSE(xWorld.Mgr().IsHitTestEnabled());
}

TEST(BndObjMgr, TheTwoArgumentPositionMarkerNeverMakesARing)
{
    BndMgrWorld xWorld;
    cln::CObjOverlays& rxOverlays = xWorld.Mgr().GetOverlays();
    // Starts at -1, which is no index, so a look-up that succeeds without filling it in would be
    // noticed.
    int32_t iGfx = -1;
    Vec3 vPos;
    // The third argument, 4.0, is what brings the ring: one marker and one range marker result.
    // They are the state the two-argument call below has to replace.
    EXPECT_EQ(xWorld.Run("var vec3 vP = {1.0, 2.0, 3.0}; p_rxM.SetPosiotionMarker(\"flag\", vP, 4.0);").m_iError, 0);
    EXPECT_TRUE(rxOverlays.GetPositionMarker(iGfx, vPos));
    EXPECT_EQ(rxOverlays.NumRangeMarkers(), 1);
    // The two-argument form replaces marker and ring with a marker alone.
    EXPECT_EQ(xWorld.Run("var vec3 vP = {5.0, 6.0, 7.0}; p_rxM.SetPosiotionMarker(\"crane\", vP);").m_iError, 0);
    // Stops the test on failure, because the index and position read next are only filled in when
    // a marker exists.
    ASSERT_TRUE(rxOverlays.GetPositionMarker(iGfx, vPos));
    // Index 0 is "crane", the first name the world loads, so the marker has changed from "flag"
    // and was not merely moved.
    EXPECT_EQ(iGfx, 0);
    EXPECT_EQ(vPos.z, 7.0f);
    EXPECT_EQ(rxOverlays.NumRangeMarkers(), 0);
    EXPECT_EQ(xWorld.Run("p_rxM.ClearPosiotionMarker();").m_iError, 0);
    EXPECT_FALSE(rxOverlays.GetPositionMarker(iGfx, vPos));
}

TEST(BndObjMgr, ObjectBoxesGoOnlyWhereScriptsMayWrite)
{
    BndMgrWorld xWorld;
    // The names climb out of the folder with either kind of separator, start at a drive, or name a
    // network share. C++ halves the backslashes, so four in this source are two in the script
    // text.
    for (const char* pkName : {"..\\\\..\\\\x", "../../x.obj", "C:/Windows/x.obj", "\\\\\\\\server\\\\share\\\\x"}) {
        // A new capture for each name, so that a refusal logged for one cannot satisfy the check
        // for the next.
        tltest::CLogCapture xLog;
        // A refused name raises no script error; the log line is the only sign of it, hence the
        // two separate checks.
        EXPECT_EQ(xWorld.Run(std::string("p_rxM.ExportObjBoxes(\"") + pkName + "\");").m_iError, 0) << pkName;
        EXPECT_TRUE(xLog.Has("refused")) << pkName;
    }
}

// An item the manager deleted: a call through a wrapper the script kept
// reports error 4 and reaches no freed item.
TEST(BndObjMgr, KeptOverlayItemsDieWithTheirDeletion)
{
    // In the first case 7 and 8 are both printed: the failing AddIcon between them sets the error
    // but the script runs on. In the line connection case the last "t " comes from the failed call
    // itself, which yields null. The cases delete by item, by object and all at once, so each way
    // has to end the wrappers the script kept.
    BndMgrWorld xWorld;
    // clang-format off
    xWorld.RunCases({
        {"var ^CObjMgr.CInfoIcon pxI = p_rxM.CreateInfoIcon(); pxI.AddIcon(4); pxI.AddIcon(5); I(pxI.GetNumIcons());"
         " p_rxM.DeleteInfoIcon(pxI); I(7); pxI.AddIcon(6); I(8);", "2 7 8 ", kiVMErrInvalidPointer},
        {"var ^CObjMgr.CInfoIcon pxI = p_rxM.CreateInfoIcon(); p_rxM.DeleteAllInfoIcons(); pxI.Clear(); I(1);",
         "1 ", kiVMErrInvalidPointer},
        {"var ^CObjMgr.CInfoText pxT = p_rxM.CreateInfoText(); pxT.SetText(\"hi\"); pxT.SetObject(p_rxM.GetObjByID(0));"
         " p_rxM.DeleteInfoTextsForObj(p_rxM.GetObjByID(0)); pxT.SetText(\"late\"); I(1);", "1 ", kiVMErrInvalidPointer},
        {"var ^CObjMgr.CObjLineConnection pxL = p_rxM.CreateObjLineConnection(); pxL.SetObject2(p_rxM.GetObjByID(1));"
         " B(pxL.GetObject1() == null); B(pxL.GetObject2() != null); p_rxM.DeleteAllObjLineConnections();"
         " B(pxL.GetObject2() == null);", "t t t ", kiVMErrInvalidPointer},
        // A null item is nothing to delete.
        {"p_rxM.DeleteInfoIcon(null); p_rxM.DeleteInfoText(null); p_rxM.DeleteObjLineConnection(null); I(1);", "1 ", 0},
    });
    // clang-format on
    cln::CObjOverlays& rxOverlays = xWorld.Mgr().GetOverlays();
    // Counted on the native side, since the scripts can only show that their wrappers died, not
    // that the manager let go of the items.
    EXPECT_EQ(rxOverlays.NumInfoIcons(), 0);
    EXPECT_EQ(rxOverlays.NumInfoTexts(), 0);
    EXPECT_EQ(rxOverlays.NumLineConnections(), 0);
}

TEST(BndObjMgr, OverlayItemsHoldWhatTheScriptSet)
{
    BndMgrWorld xWorld;
    // The icon item holds one icon when ReplaceIcon is called, so index 0 is replaced, while 1 and
    // -1 lie outside and must be ignored without an error or an added icon. The line's end and
    // colour are written straight into its members through pxL^, not by a setter.
    const SBndRun xRun = xWorld.Run(
        "var color xC = {{1, 2, 3, 255}}; var color xG = {{0, 255, 0, 255}}; var vec3 vP = {0.0, 0.0, 4.0};"
        " var vec2 vS = {2.0, 3.0}; var vec3 vOne = {1.0, 1.0, 1.0};"
        " var ^CObjMgr.CInfoText pxT = p_rxM.CreateInfoText(); pxT.SetText(\"hello\"); pxT.SetColor(xC);"
        " pxT.SetPos(vP); pxT.SetObject(p_rxM.GetObjByID(1));"
        " var ^CObjMgr.CObjLineConnection pxL = p_rxM.CreateObjLineConnection(); pxL.SetObject1(p_rxM.GetObjByID(0));"
        " pxL^.m_vPos2 = vOne; pxL^.m_xColor = xG;"
        " var ^CObjMgr.CInfoIcon pxI = p_rxM.CreateInfoIcon(); pxI.AddIcon(3); pxI.ReplaceIcon(0, 9);"
        " pxI.ReplaceIcon(1, 9); pxI.ReplaceIcon(-1, 9); pxI.SetSize(vS); pxI.SetObject(p_rxM.GetObjByID(0));");
    ASSERT_EQ(xRun.m_iError, 0) << xRun.m_sPrinted;
    cln::CObjOverlays& rxOverlays = xWorld.Mgr().GetOverlays();
    ASSERT_EQ(rxOverlays.NumInfoTexts(), 1);
    ASSERT_EQ(rxOverlays.NumLineConnections(), 1);
    ASSERT_EQ(rxOverlays.NumInfoIcons(), 1);
    const cln::CInfoIcon* pkIcon = rxOverlays.FindInfoIcon(0);
    ASSERT_NE(pkIcon, nullptr);
    // Still one icon after the calls with indices 1 and -1: replacing outside the range does not
    // append.
    EXPECT_EQ(pkIcon->GetNumIcons(), 1);
    EXPECT_EQ(pkIcon->GetObject().AsInt(), xWorld.m_pxA->GetHandle().AsInt());
    // The texts and lines of the overlays' draw carry the script's values.
    rxOverlays.DrawInfoTexts();
    // Drawing is what puts the items' values into the journal, so both draw calls have to come
    // before it is read.
    rxOverlays.DrawLineConnections();
    // Joins the lines into one string, so that a search covers the whole journal and a failed
    // check can print it.
    const std::string sJournal = [&] {
        std::string sAll;
        for (const std::string& krLine : xWorld.m_xBench.m_vsJournal) {
            sAll += krLine + "\n";
        }
        return sAll;
    }();
    EXPECT_NE(sJournal.find("hello"), std::string::npos) << sJournal;
    // The line's colour xG is {0, 255, 0, 255}. Printed as hex with alpha first, alpha and green
    // give FF and the other two 00, hence FF00FF00.
    EXPECT_NE(sJournal.find("FF00FF00"), std::string::npos) << sJournal;
}

TEST(BndObjMgr, WaypointsMoveThroughTheirReferencesAndDieWithTheirRemoval)
{
    BndMgrWorld xWorld;
    // Taken once and read after several runs, as the path belongs to the manager and keeps its
    // waypoints between scripts. The first run leaves two, so in the later cases 2 is the first
    // index outside and -1 and 2147483647 are the extremes.
    cln::CWaypointPath& rxPath = xWorld.Mgr().GetOverlays().GetWaypointPath();
    // clang-format off
    xWorld.RunCases({
        {"var ^CObjMgr.CWaypointPath pxP = p_rxM.GetWaypointPath(); var vec3 vA = {1.0, 1.0, 1.0};"
         " var vec3 vB = {2.0, 2.0, 2.0}; pxP.AddWaypoint(vA); pxP.AddWaypoint(vB); Put(pxP.GetWaypoint(1)); I(pxP.NumWaypoints()); pxP.SetDraw(true);"
         " B(pxP.GetDraw());", "2 t ", 0},
    });
    // clang-format on
    ASSERT_EQ(rxPath.NumWaypoints(), 2);
    // Put wrote (7, 8, 9) through the reference to waypoint 1, so its y is 8. Waypoint 0 keeps the
    // 1 it was added with, which shows that the write reached one waypoint only.
    EXPECT_EQ(rxPath.GetWaypoint(1)->m_vPos.y, 8.0f);
    EXPECT_EQ(rxPath.GetWaypoint(0)->m_vPos.y, 1.0f);

    // clang-format off
    xWorld.RunCases({
        // Outside the path: error 6, null, nothing removed.
        {"var ^CObjMgr.CWaypointPath pxP = p_rxM.GetWaypointPath(); pxP.GetWaypoint(2); I(1);", "1 ",
         kiVMErrArrayBounds},
        {"var ^CObjMgr.CWaypointPath pxP = p_rxM.GetWaypointPath(); pxP.GetWaypoint(-1); I(1);", "1 ",
         kiVMErrArrayBounds},
        {"var ^CObjMgr.CWaypointPath pxP = p_rxM.GetWaypointPath(); pxP.GetWaypoint(2147483647); I(1);", "1 ",
         kiVMErrArrayBounds},
        {"var ^CObjMgr.CWaypointPath pxP = p_rxM.GetWaypointPath(); pxP.RemWaypoint(2); I(pxP.NumWaypoints());", "2 ",
         kiVMErrArrayBounds},
        {"var ^CObjMgr.CWaypointPath pxP = p_rxM.GetWaypointPath(); pxP.RemWaypoint(-1); I(pxP.NumWaypoints());", "2 ",
         kiVMErrArrayBounds},
    });
    // clang-format on
    EXPECT_EQ(rxPath.NumWaypoints(), 2);

    // A reference kept past its waypoint's removal writes nothing.
    const SBndRun xRun =
        BndRunScript("class CMain\n"
                     "    export static proc void Late(ref vec3 p_rv, ref CObjMgr.CWaypointPath p_rxP)\n"
                     "        p_rxP.RemWaypoint(0); p_rv.SetXYZ(5.0, 5.0, 5.0); BndByte.OutInt(1);\n"
                     "    endproc\n"
                     "    export static proc void Main()\n"
                     "        var ^CObjMgr.CWaypointPath pxP = CClientWrap.GetObjMgr().GetWaypointPath();\n"
                     "        Late(pxP.GetWaypoint(0), pxP^);\n"
                     "    endproc\n"
                     "endclass\n");
    // Late gets the reference to waypoint 0 and then removes that waypoint. The old waypoint 1 now
    // sits at index 0, so a reference that went by index would overwrite the wrong point.
    EXPECT_EQ(xRun.m_iError, kiVMErrInvalidPointer) << xRun.m_sPrinted;
    ASSERT_EQ(rxPath.NumWaypoints(), 1);
    // The y of 8 identifies the survivor as the former waypoint 1; a 5 here would mean that the
    // late write had landed on it.
    EXPECT_EQ(rxPath.GetWaypoint(0)->m_vPos.y, 8.0f);
}

TEST(BndObjMgr, HostileIndicesGiveNeutralAnswers)
{
    BndMgrWorld xWorld;
    // The indices are strings because they are pasted into the script. With two objects, 2 is the
    // first index past the end; there are no ghosts, so for them all three lie outside.
    for (const char* pkIndex : {"-1", "2", "2147483647"}) {
        const std::string sIndex(pkIndex);
        const SBndRun xRun =
            xWorld.Run("B(p_rxM.GetObjByID(" + sIndex + ") == null); B(p_rxM.GetGhostIndex(" + sIndex +
                       ") == null); p_rxM.SetGhostClass(" + sIndex + ", \"Hut\"); I(p_rxM.NumGhosts());");
        // SetGhostClass must not create a ghost for an index that has none, so the count stays 0.
        // Unlike the waypoint calls, these answer null or do nothing without raising an error.
        EXPECT_EQ(xRun.m_sPrinted, "t t 0 ") << pkIndex;
        EXPECT_EQ(xRun.m_iError, 0) << pkIndex;
    }
}

// The hit-test list through its dispatcher and member holders.
class BndHitTestTest : public BndSharedTest
{
protected:
    void SetUp() override
    {
        BndSharedTest::SetUp();
        ASSERT_TRUE(bnd::RegisterClassBatches(m_rxProcess, cln::EScriptRun::Game));
        // Makes two records with near and far values of 1 and 11, then 2 and 12. The differing
        // near values let the tests tell the records apart after a swap or a deletion.
        for (float fNear : {1.0f, 2.0f}) {
            cln::TObjPickRecord xRecord;
            xRecord.m_fNearSq = fNear;
            xRecord.m_fFarSq = fNear + 10.0f;
            m_xList.m_vxEntries.push_back(xRecord);
        }
        m_pxList = RefTo("CHitTestList", &m_xList);
    }
    // The vector's operator[] does not check its index, so a caller has to be sure that the entry
    // exists.
    float Near(int32_t p_iIndex) const { return m_xList.m_vxEntries[static_cast<size_t>(p_iIndex)].m_fNearSq; }

    bnd::CHitTestList m_xList;
    // Wraps the address of m_xList without owning it. Being declared after the list, it is
    // destroyed before it.
    std::unique_ptr<CClassInstance> m_pxList;
};

TEST_F(BndHitTestTest, IndicesOutsideTheListGiveErrorSixAndChangeNothing)
{
    for (int32_t iIndex : {2, -1, INT32_MAX}) {
        const VMCell iCell = static_cast<VMCell>(iIndex);
        // Slot 7 hands out an entry and slot 4 deletes one; both must give 0 and the error for an
        // outside index.
        for (int32_t iSlot : {7, 4}) {
            ClearError();
            EXPECT_EQ(Call("CHitTestList", m_pxList.get(), iSlot, {iCell}), 0u) << iSlot;
            EXPECT_EQ(LastError(), kiVMErrArrayBounds) << iSlot << " " << iIndex;
        }
        // Swapping takes two indices, so the bad one is tried in each position with a valid 0
        // beside it; checking only the first argument would not pass.
        for (const auto& krPair : {std::make_pair(iCell, VMCell{0}), std::make_pair(VMCell{0}, iCell)}) {
            ClearError();
            Call("CHitTestList", m_pxList.get(), 6, {krPair.first, krPair.second});
            EXPECT_EQ(LastError(), kiVMErrArrayBounds) << iIndex;
        }
    }
    // Near reads without a bounds check, so the size is asserted first. The values then show that
    // no refused swap exchanged the records.
    ASSERT_EQ(m_xList.m_vxEntries.size(), 2u);
    EXPECT_EQ(Near(0), 1.0f);
    EXPECT_EQ(Near(1), 2.0f);
}

TEST_F(BndHitTestTest, EntriesSwapDeleteAndShowTheirFields)
{
    ClearError();
    // After the swap the record with near 2 is at index 0 and the one with near 1 and far 11 at
    // index 1, which is the entry fetched below.
    Call("CHitTestList", m_pxList.get(), 6, {0, 1});
    EXPECT_EQ(Near(0), 2.0f);
    EXPECT_EQ(Call("CHitTestList", m_pxList.get(), 5, {}), 2u);

    auto* pxEntry = PointerFromCell<CClassInstance>(Call("CHitTestList", m_pxList.get(), 7, {1}));
    ASSERT_NE(pxEntry, nullptr);
    // m_fMaxSq, m_fMinSq: the record's own fields; m_pxObj without object.
    CClassInstance* pxMax = pxEntry->GetMemberHolder(0, &m_rxProcess);
    CClassInstance* pxMin = pxEntry->GetMemberHolder(1, &m_rxProcess);
    ASSERT_NE(pxMax, nullptr);
    ASSERT_NE(pxMin, nullptr);
    EXPECT_EQ(pxMax->GetLiveData(), &m_xList.m_vxEntries[1].m_fFarSq);
    EXPECT_EQ(pxMin->GetLiveData(), &m_xList.m_vxEntries[1].m_fNearSq);
    CClassInstance* pxObj = pxEntry->GetMemberHolder(2, &m_rxProcess);
    // The holder itself exists even though the record has no object; only its data pointer is
    // null. Callers therefore have to look at the data, not at the holder.
    ASSERT_NE(pxObj, nullptr);
    EXPECT_EQ(pxObj->GetLiveData(), nullptr);

    // A kept entry reference dies with a change of the entries.
    Call("CHitTestList", m_pxList.get(), 4, {0});
    EXPECT_EQ(m_xList.m_vxEntries.size(), 1u);
    // Entry 0 was deleted, yet the reference to entry 1 dies too, because the remaining record has
    // moved. The wrapper can still be asked whether it is dangling; its data must not be used any
    // more.
    EXPECT_TRUE(pxEntry->IsDangling());
}

// A record's object shows only while the manager lists it: a pointer it
// kept past the object's deletion is shown as no object.
TEST_F(BndHitTestTest, ARecordsObjectShowsOnlyWhileItLives)
{
    ovltest::OverlayBench xBench;
    CObj* pxLive = xBench.AddObj(objtest::TypeCode("UNIT"), Vec3(1.0f, 1.0f, 0.0f), "Live");
    CObj* pxGone = xBench.AddObj(objtest::TypeCode("UNIT"), Vec3(1.0f, 1.0f, 0.0f), "Gone");
    m_xList.m_vxEntries[0].m_pxObj = pxLive;
    // The record keeps this raw pointer after the object is deleted below. From then on it may be
    // compared with the manager's objects but not followed, which is what the member holder has to
    // respect.
    m_xList.m_vxEntries[1].m_pxObj = pxGone;
    xBench.m_xMgr.DeleteObj(pxGone->GetHandle());
    xBench.m_xMgr.ProcessDeletions();
    for (int32_t i = 0; i < 2; ++i) {
        auto* pxEntry = PointerFromCell<CClassInstance>(Call("CHitTestList", m_pxList.get(), 7, {VMCell(i)}));
        ASSERT_NE(pxEntry, nullptr);
        CClassInstance* pxObj = pxEntry->GetMemberHolder(2, &m_rxProcess);
        ASSERT_NE(pxObj, nullptr);
        // The holder's pointer is that of the CObjBase part, so pxLive is converted before the
        // comparison; with base classes the two addresses need not be the same.
        EXPECT_EQ(pxObj->GetLiveData(), i == 0 ? static_cast<ZEM::CObjBase*>(pxLive) : nullptr) << i;
    }
}

// The manager's wrapper outlives the manager only as a dangling one.
TEST_F(BndHitTestTest, AKeptManagerWrapperDiesWithTheManager)
{
    VMCell iResult = 0;
    // No manager exists yet, so the call succeeds and its result is null. TryCall keeps the two
    // apart: its return value tells whether the slot ran, iResult what it gave.
    ASSERT_TRUE(TryCall("CClientWrap", nullptr, 34, {}, &iResult));
    EXPECT_EQ(iResult, 0u);
    CClassInstance* pxKept = nullptr;
    CClassInstance* pxPath = nullptr;
    {
        // The block sets the manager's lifetime: the bench ends at its closing brace, while the
        // two wrapper pointers declared outside remain for the calls after it.
        ovltest::OverlayBench xBench;
        ASSERT_TRUE(TryCall("CClientWrap", nullptr, 34, {}, &iResult));
        pxKept = PointerFromCell<CClassInstance>(iResult);
        ASSERT_NE(pxKept, nullptr);
        // Shows that the same slot works while the manager is alive, so the error from it later
        // can only come from the manager's end.
        EXPECT_EQ(Call("CObjMgr", pxKept, 46, {}), 0u);
        pxPath = PointerFromCell<CClassInstance>(Call("CObjMgr", pxKept, 43, {}));
        ASSERT_NE(pxPath, nullptr);
    }
    // Both stale calls get their own ClearError, or the path's check would pass on the error the
    // manager's call had left.
    ClearError();
    Call("CObjMgr", pxKept, 46, {});
    EXPECT_EQ(LastError(), kiVMErrInvalidPointer);
    ClearError();
    // The path wrapper was obtained through the manager and has to end with it too, although the
    // script side never deleted the path itself.
    Call("CObjMgr.CWaypointPath", pxPath, 7, {});
    EXPECT_EQ(LastError(), kiVMErrInvalidPointer);
}

}  // namespace
