// The object manager's start-up: settings and switches, the module face
// and its registration, the level-icon options, the buff decal file, the
// name table, the introspection face, the screen queries and the small
// routines.
#include "ClnGfxSetSupport.h"
#include "ClnObjMgrHostSupport.h"
#include "clnObjRoutines.h"
#include "clnObjects/clnObjMgrRenderer.h"
#include "testing/tlLogCapture.h"
#include "yem/yPropDB.h"
#include "zem/zemUpdateFlags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace objtest;

namespace {

// Bench for the start-up tests. The manager takes the services by reference and is therefore
// declared after them. Tests fill in configuration and services first and call Init afterwards,
// which is when the manager reads them; passing true runs without any configuration.
struct SetupBench
{
    explicit SetupBench(bool p_bNoConfig = false) : m_xConfig(p_bNoConfig) {}

    EngineConfig m_xConfig;
    HostServices m_xServices;
    CObjMgr m_xMgr{m_xServices};
};

TEST(ObjMgrSetup, WithoutAnyConfigurationTheDefaultsHold)
{
    SetupBench xBench(true);
    ASSERT_TRUE(xBench.m_xMgr.Init());
    const cln::TObjMgrSettings& krSettings = xBench.m_xMgr.GetSettings();
    EXPECT_FLOAT_EQ(krSettings.m_fTargetLoad, 1500.0f);
    EXPECT_FLOAT_EQ(xBench.m_xMgr.GetLodOff(), 150.0f);
    EXPECT_FLOAT_EQ(krSettings.m_fClipDist, 150.0f);
    EXPECT_FLOAT_EQ(krSettings.m_fMipMapBias, 0.0f);
    EXPECT_TRUE(krSettings.m_bDynamicLOD);
    EXPECT_FALSE(krSettings.m_bNoCulling);
    EXPECT_FALSE(krSettings.m_bShowWalkPaths);
    EXPECT_FLOAT_EQ(xBench.m_xMgr.GetDetailLevel(), 1.0f);
    // The switches of construction.
    EXPECT_TRUE(xBench.m_xMgr.GetEnable());
    EXPECT_TRUE(krSettings.m_bHitTest);
    EXPECT_TRUE(xBench.m_xMgr.ShowHeroGlows());
    EXPECT_TRUE(xBench.m_xMgr.ShowLightHelpers());
    EXPECT_TRUE(xBench.m_xMgr.ShowSoundHelpers());
    EXPECT_FALSE(xBench.m_xMgr.ShowObjNamesIsEnabled());
    EXPECT_FALSE(xBench.m_xMgr.ShowRegionNamesIsEnabled());
    EXPECT_FALSE(krSettings.m_bSimpleShadows);
}

TEST(ObjMgrSetup, SettingsComeFromTheirKeysAndMissingOnesAreCreated)
{
    SetupBench xBench;
    // Values are stored as text and parsed by Init. Each one set here differs from the default
    // checked in the test above, so a key that was ignored would show.
    xBench.m_xConfig.Set("Vesk/Rendering/LODOff", "90");
    xBench.m_xConfig.Set("Vesk/Config/OcclusionRenderer/ClipDist", "60");
    xBench.m_xConfig.Set("Vesk/Config/ObjectRenderer/ObjectMipMapLODBias", "-0.5");
    xBench.m_xConfig.Set("Vesk/Rendering/ShowWalkPaths", "1");
    xBench.m_xConfig.Set("Vesk/Rendering/DynamicLOD", "0");
    xBench.m_xConfig.Set("Vesk/Rendering/TargetMaxRenderingLoad", "800");
    xBench.m_xConfig.Set("Vesk/Global/NoObjectCulling", "1");
    ASSERT_TRUE(xBench.m_xMgr.Init());
    const cln::TObjMgrSettings& krSettings = xBench.m_xMgr.GetSettings();
    EXPECT_FLOAT_EQ(krSettings.m_fClipDist, 60.0f);
    EXPECT_FLOAT_EQ(krSettings.m_fMipMapBias, -0.5f);
    EXPECT_TRUE(krSettings.m_bShowWalkPaths);
    EXPECT_FALSE(krSettings.m_bDynamicLOD);
    EXPECT_FLOAT_EQ(krSettings.m_fTargetLoad, 800.0f);
    EXPECT_TRUE(krSettings.m_bNoCulling);
    // One cut-off for all three rows.
    for (cln::ELodRow eRow : {cln::keLodRowChar, cln::keLodRowAnml, cln::keLodRowGeneral}) {
        // LODOff is written to index 4 of each row, so the 90 set above has to appear three times.
        EXPECT_FLOAT_EQ(xBench.m_xMgr.GetLodBorders().Row(eRow)[4], 90.0f);
    }
    // Neither key was set above, so finding them after Init shows that reading a missing setting
    // also creates it.
    for (const char* pkKey : {"Vesk/Global/GeometryDetail", "Vesk/Rendering/LODBorderAnmlHigh3"}) {
        EXPECT_TRUE(xBench.m_xConfig.Exists(pkKey)) << pkKey;
    }
}

TEST(ObjMgrSetup, ADamagedDistanceKeepsItsDefault)
{
    SetupBench xBench;
    // -5 parses but is negative, and 1e999 is too large for a float. Both are refused, so the two
    // distances stay at 150.
    xBench.m_xConfig.Set("Vesk/Rendering/LODOff", "-5");
    xBench.m_xConfig.Set("Vesk/Config/OcclusionRenderer/ClipDist", "1e999");
    tltest::CLogCapture xLog;
    ASSERT_TRUE(xBench.m_xMgr.Init());
    EXPECT_FLOAT_EQ(xBench.m_xMgr.GetLodOff(), 150.0f);
    EXPECT_FLOAT_EQ(xBench.m_xMgr.GetSettings().m_fClipDist, 150.0f);
    EXPECT_TRUE(xLog.Has("LODOff is no distance"));
}

TEST(ObjMgrSetup, InitGoesOnWithEveryMemberAbsent)
{
    // Every member absent: logged once each, start-up goes on.
    EngineConfig xNone(true);
    // A plain ObjServices with nothing filled in, unlike the bench's HostServices. Init and
    // InitGraphics must both return true with it, so an absent service costs a log entry and not
    // the start-up.
    ObjServices xBare;
    CObjMgr xMgr{xBare};
    tltest::CLogCapture xLog;
    EXPECT_TRUE(xMgr.Init());
    EXPECT_TRUE(xMgr.InitGraphics());
    EXPECT_TRUE(xLog.Has("The engine's module list is absent"));
    EXPECT_TRUE(xLog.Has("The graphic option store is absent"));
}

// Init enters the modules into pass 0 only. Their order is part of the contract and is checked by
// index: the manager's own face, then the renderer, then the render manager. More than one pass is
// set up so that the empty pass 1 can show that nothing was added there.
TEST(ObjMgrSetup, TheFaceTheRendererAndTheRenderManagerEnterPassZeroInThatOrder)
{
    SetupBench xBench(true);
    Vesk::CModuleMgr xModules;
    xModules.SetPassCount(3);
    StandInModule xRenderer("GfxObjRenderer");
    StandInModule xRenderMgr("RenderMgr");
    xBench.m_xServices.m_pxModules = &xModules;
    xBench.m_xServices.m_pxRenderer = &xRenderer;
    xBench.m_xServices.m_pxRenderMgr = &xRenderMgr;
    ASSERT_TRUE(xBench.m_xMgr.Init());
    const Vesk::CModuleList* pkPass = xModules.GetPassList(0);
    ASSERT_NE(pkPass, nullptr);
    ASSERT_EQ(pkPass->NumEntries(), 3);
    EXPECT_EQ((*pkPass)[0], &xBench.m_xMgr.GetModule());
    EXPECT_EQ((*pkPass)[1], &xRenderer);
    EXPECT_EQ((*pkPass)[2], &xRenderMgr);
    EXPECT_EQ(xModules.GetPassList(1)->NumEntries(), 0);
    const cln::CObjMgrModule& krFace = xBench.m_xMgr.GetModule();
    EXPECT_EQ(krFace.GetKind(), 4);
    EXPECT_STREQ(krFace.GetName(), "ZEM ObjMgr");
    EXPECT_EQ(krFace.GetID(), CEvtClass("Z_OBJMGR"));
    EXPECT_EQ(xModules.FindModuleByID(CEvtClass("Z_OBJMGR"), 0), &krFace);
    // A plain module is no renderer of the manager's.
    EXPECT_EQ(xBench.m_xMgr.GetObjRenderer(), nullptr);
    // A missing stand-in is skipped; the face still joins.
    SetupBench xSecond(true);
    Vesk::CModuleMgr xOther;
    xOther.SetPassCount(1);
    xSecond.m_xServices.m_pxModules = &xOther;
    ASSERT_TRUE(xSecond.m_xMgr.Init());
    EXPECT_EQ(xOther.GetPassList(0)->NumEntries(), 1);
}

// Here the renderer is both an engine module and the manager's drawing interface. The test never
// calls SetObjRenderer, so Init has to find the second role from the module pointer in the
// services. The plain StandInModule of the test before lacks that role, which is why
// GetObjRenderer gave null there.
TEST(ObjMgrSetup, TheEmbeddedRendererDrawsForTheManagerAndJoinsPassZero)
{
    SetupBench xBench(true);
    Vesk::CModuleMgr xModules;
    xModules.SetPassCount(1);
    cln::CObjMgrRenderer xRenderer(xBench.m_xMgr);
    xBench.m_xServices.m_pxModules = &xModules;
    xBench.m_xServices.m_pxRenderer = &xRenderer;
    ASSERT_TRUE(xBench.m_xMgr.Init());
    EXPECT_EQ(xBench.m_xMgr.GetObjRenderer(), static_cast<cln::IObjRenderer*>(&xRenderer));
    EXPECT_EQ(xModules.FindModuleByID(Vesk::CGFXObjRenderer::ModuleID(), 0), &xRenderer);
}

// Runs one frame through the module face without calling Init. DeleteObj defers its work, so the
// level query after it still has an object to look at; OnBeginFrame carries out the deletion, and
// pxHero must not be used from then on. The query leaves a debug record, which becomes one text
// even though the object is gone, and by the end of the frame the records are empty.
TEST(ObjMgrSetup, TheFaceDrivesTheFrameStepAndTheDebugTexts)
{
    SetupBench xBench(true);
    xBench.m_xMgr.SetLodDebugMode(1);
    TestObj* pxHero = new TestObj(TypeCode("HERO"));
    xBench.m_xMgr.AddObj(pxHero);
    xBench.m_xMgr.DeleteObj(pxHero->GetHandle());
    EXPECT_EQ(xBench.m_xMgr.GetLODLevel(pxHero, 12.0f), 1);
    Vesk::CUpdateContext xCtx;
    Vesk::CRenderContext xRCtx;
    cln::CObjMgrModule& rxFace = xBench.m_xMgr.GetModule();
    rxFace.OnBeginFrame(xCtx);
    EXPECT_EQ(xBench.m_xMgr.NumObjects(), 0) << "the deferred deletion ran";
    rxFace.PresentPass(xCtx, xRCtx);
    rxFace.OnEndFrame(xCtx);
    EXPECT_EQ(xBench.m_xServices.m_vxTexts.size(), 1u);
    EXPECT_EQ(xBench.m_xMgr.NumLodDebugRecords(), 0);
}

// The comparison is exact, so "TRUE" counts as off, and its stored text is left as it was. An
// option that is not in the store reads as off and is written back as "false".
TEST(ObjMgrSetup, ALevelIconSwitchIsOnOnlyForTrueAndAMissingOptionIsStoredAsFalse)
{
    SetupBench xBench(true);
    xBench.m_xServices.m_xOptions["Game/GraphicOptions/LevelIcons"] = "true";
    xBench.m_xServices.m_xOptions["Game/GraphicOptions/LevelIconsOnSelection"] = "TRUE";
    ASSERT_TRUE(xBench.m_xMgr.Init());
    EXPECT_TRUE(xBench.m_xMgr.ShowLevelIconsIsEnabled());
    EXPECT_FALSE(xBench.m_xMgr.ShowLevelIconsOnSelection());
    EXPECT_FALSE(xBench.m_xMgr.ShowLevelIconsForForeignUnits());
    EXPECT_EQ(xBench.m_xServices.m_xOptions["Game/GraphicOptions/LevelIconsForForeignUnits"], "false");
    EXPECT_EQ(xBench.m_xServices.m_xOptions["Game/GraphicOptions/LevelIconsOnSelection"], "TRUE");
}

// Simple shadows need three things at once: shadow support, shadow maps switched off and
// complexity 1. The first case meets them all and each of the others breaks exactly one, so a
// condition dropped from the code would fail its own case.
TEST(ObjMgrSetup, SimpleShadowsStandInOnlyWhileShadowMapsAreOffAtComplexityOne)
{
    struct Case
    {
        bool m_bHas;
        bool m_bEnable;
        int32_t m_iComplexity;
        bool m_bSimple;
    };
    const Case kaxCases[] = {
        {true, false, 1, true}, {true, true, 1, false}, {true, false, 2, false}, {false, false, 1, false}};
    for (const Case& krCase : kaxCases) {
        SetupBench xBench(true);
        xBench.m_xServices.m_bHasShadows = krCase.m_bHas;
        xBench.m_xServices.m_bShadowEnable = krCase.m_bEnable;
        xBench.m_xServices.m_iShadowComplexity = krCase.m_iComplexity;
        ASSERT_TRUE(xBench.m_xMgr.Init());
        EXPECT_EQ(xBench.m_xMgr.GetSettings().m_bSimpleShadows, krCase.m_bSimple)
            << krCase.m_bHas << krCase.m_bEnable << krCase.m_iComplexity;
    }
}

TEST(ObjMgrSetup, InitGraphicsStartsTheDataPathsTexturesAndPlacementChecker)
{
    SetupBench xBench(true);
    xBench.m_xServices.m_sDataRoot = "C:/Game";
    ASSERT_TRUE(xBench.m_xMgr.InitGraphics());
    EXPECT_STREQ(xBench.m_xMgr.GetGfxMgr().GetGfxRoot().c_str(), "C:/Game/Data/Base/");
    EXPECT_TRUE(xBench.m_xServices.Noted("gfx adapters"));
    EXPECT_TRUE(xBench.m_xServices.Noted("texture Test/hu_technik_lod.tga"));
    EXPECT_TRUE(xBench.m_xServices.Noted("place checker"));
    // Slots 0 and 2 hold the handles 7 and 9, and slot 3, the first past the end, gives -1.
    EXPECT_EQ(xBench.m_xMgr.GetLodTexture(0), 7);
    EXPECT_EQ(xBench.m_xMgr.GetLodTexture(2), 9);
    EXPECT_EQ(xBench.m_xMgr.GetLodTexture(3), -1);

    // An alias defined twice: the shared tables refuse the sets.
    SetupBench xFailing(true);
    tltest::CTempDir xDir("tl_objmgr_gfx");
    xFailing.m_xServices.m_sDataRoot = xDir.Path().generic_string();
    // One set defines the alias "twice" two times, and the list file names that set so that it
    // gets read. InitGraphics then returns false with the placement checker not started, so the
    // checker has to come after the graphic sets.
    gfxtest::WriteGfxSetFile(xDir.Path() / "Data/Base/GSF/a.gsf", gfxtest::MakeSet({"twice", "twice"}));
    gfxtest::WriteGfxList(xDir.Path() / "Data/Base", {"a.gsf"});
    EXPECT_FALSE(xFailing.m_xMgr.InitGraphics());
    EXPECT_FALSE(xFailing.m_xServices.Noted("place checker"));
}

// ---- buff decals ----

TEST(ObjMgrBuffDecals, NodesNeedAttribAndTileAndAVisibilityOutsideTheRangeBecomesZero)
{
    // Both attrib and tile are required: B lacks the tile and C the attribute, so neither is kept.
    // A missing or out-of-range visibility does not drop the node but becomes 0, as for A (7), E
    // (-1) and F (none), while D keeps its 2. The results stay in the order of the text.
    CPropDB xTree;
    ASSERT_TRUE(xTree
                    .LoadFromString("Decals {\r\n"
                                    " A { attrib = 'Poison' tile = 4 visibility = 7 }\r\n"
                                    " B { attrib = 'NoTile' visibility = 1 }\r\n"
                                    " C { tile = 5 }\r\n"
                                    " D { attrib = 'Shield' tile = 6 visibility = 2 }\r\n"
                                    " E { attrib = 'Low' tile = 1 visibility = -1 }\r\n"
                                    " F { attrib = 'Plain' tile = 2 }\r\n"
                                    "}")
                    .IsOk());
    std::vector<cln::TBuffDecal> vxDecals;
    cln::ReadBuffDecals(xTree, vxDecals);
    struct Expected
    {
        const char* m_pkName;
        int32_t m_iTile;
        int32_t m_iVisibility;
    };
    const Expected kaxExpected[] = {{"Poison", 4, 0}, {"Shield", 6, 2}, {"Low", 1, 0}, {"Plain", 2, 0}};
    ASSERT_EQ(vxDecals.size(), std::size(kaxExpected));
    for (size_t i = 0; i < vxDecals.size(); ++i) {
        EXPECT_STREQ(vxDecals[i].m_sAttrib.c_str(), kaxExpected[i].m_pkName);
        EXPECT_EQ(vxDecals[i].m_iTile, kaxExpected[i].m_iTile);
        EXPECT_EQ(vxDecals[i].m_iVisibility, kaxExpected[i].m_iVisibility);
    }
}

TEST(ObjMgrBuffDecals, InitLoadsTheFileBelowTheDataRootAndGoesOnWithoutIt)
{
    SetupBench xBench;
    // The configuration's temporary directory doubles as the data root, so the decal file is
    // written below it at the path Init looks for.
    const tltest::CTempDir& krDir = xBench.m_xConfig.Dir();
    ASSERT_TRUE(krDir.Write("Data/Base/Scripts/Server/init/buffdecals.txt",
                            "Decals {\r\n A { attrib = 'Burn' tile = 3 visibility = 1 }\r\n}\r\n"));
    xBench.m_xServices.m_sDataRoot = krDir.Path().generic_string();
    ASSERT_TRUE(xBench.m_xMgr.Init());
    ASSERT_EQ(xBench.m_xMgr.GetBuffDecals().size(), 1u);
    EXPECT_STREQ(xBench.m_xMgr.GetBuffDecals()[0].m_sAttrib.c_str(), "Burn");

    // Gone: logged, the list empties, the start-up succeeds.
    std::filesystem::remove(krDir / "Data/Base/Scripts/Server/init/buffdecals.txt");
    tltest::CLogCapture xLog;
    // A second Init on the same manager reads the file again. The old entry must go even though
    // nothing could be loaded, so emptying the list cannot depend on a successful read.
    EXPECT_TRUE(xBench.m_xMgr.Init());
    EXPECT_TRUE(xLog.Has("Can't load decal definitions"));
    EXPECT_TRUE(xBench.m_xMgr.GetBuffDecals().empty());
}

// ---- name table, introspection ----

TEST(ObjMgrNames, AColourKeepsItsRgbWithAlphaB0AndDisablingRemovesTheType)
{
    SetupBench xBench(true);
    CObjMgr& rxMgr = xBench.m_xMgr;
    const uint32_t kdwChar = TypeCode("CHTR");
    // The second call for the same type replaces the first colour and adds no entry. Of 0xFFA0B0C0
    // the lower 24 bits are kept and the top byte becomes 0xB0, giving 0xB0A0B0C0.
    rxMgr.ShowObjNamesSetType(kdwChar, true, 0x12345678u);
    rxMgr.ShowObjNamesSetType(kdwChar, true, 0xFFA0B0C0u);
    rxMgr.ShowObjNamesSetType(TypeCode("BLDG"), true, 0x00000001u);
    bool bOn = false;
    uint32_t dwColor = 0;
    rxMgr.ShowObjNamesGetType(kdwChar, bOn, dwColor);
    EXPECT_TRUE(bOn);
    EXPECT_EQ(dwColor, 0xB0A0B0C0u);
    EXPECT_EQ(rxMgr.GetNameTable().NumEntries(), 2) << "one entry per type";
    // Disabling drops the entry, so the colour passed here has no effect. The query then
    // overwrites both outputs with false and 0; they held true and a colour before, which makes a
    // skipped write visible.
    rxMgr.ShowObjNamesSetType(kdwChar, false, 0xFFFFFFFFu);
    rxMgr.ShowObjNamesGetType(kdwChar, bOn, dwColor);
    EXPECT_FALSE(bOn);
    EXPECT_EQ(dwColor, 0u);
    rxMgr.ShowObjNamesClrTypes();
    EXPECT_EQ(rxMgr.GetNameTable().NumEntries(), 0);
}

TEST(ObjMgrNames, TheIntrospectionNamesTheManagerAndItsMembers)
{
    SetupBench xBench(true);
    // The manager is seen through its base class here. It reports no value and no children, yet
    // GetChildName builds a name from whatever index it is given, hence Member_12 and Member_-3.
    CIntrospectionNode& rxNode = xBench.m_xMgr;
    EXPECT_STREQ(rxNode.GetName().c_str(), "Client.CObjMgr");
    EXPECT_FALSE(rxNode.HasValue());
    EXPECT_TRUE(rxNode.GetValueText().IsEmpty());
    EXPECT_EQ(rxNode.NumChildren(), 0);
    EXPECT_EQ(rxNode.GetChild(0), nullptr);
    EXPECT_STREQ(rxNode.GetChildName(12).c_str(), "Member_12");
    EXPECT_STREQ(rxNode.GetChildName(-3).c_str(), "Member_-3");
}

// ---- queries ----

TEST(ObjMgrQueries, ScreenObjectsAreFogVisibleInTheViewportAndListedOnce)
{
    SetupBench xBench(true);
    CObjMgr& rxMgr = xBench.m_xMgr;
    struct Placed
    {
        float m_fX;
        bool m_bFogVisible;
    };
    // The host's viewport takes x 0..100; the first block's box touches
    // cells 0 and 1, the second cell 0 again.
    const Placed kaxPlaced[] = {{31.0f, true}, {50.0f, true}, {40.0f, false}, {150.0f, true}, {10.0f, true}};
    std::vector<TestObj*> vpxObjs;
    for (const Placed& krPlaced : kaxPlaced) {
        auto* pxObj = new TestObj(TypeCode("CHTR"));
        pxObj->SetPos(krPlaced.m_fX, 5.0f, 0.0f);
        rxMgr.AddObj(pxObj);
        pxObj->SetState(CObj::kdwStateFOWVisible, krPlaced.m_bFogVisible);
        vpxObjs.push_back(pxObj);
    }
    xBench.m_xServices.m_fScreenLeft = 0.0f;
    xBench.m_xServices.m_fScreenRight = 100.0f;
    xBench.m_xServices.m_vxShownBlocks = {Vesk::CAABox(Vec3(31.9f, 0, 0), Vec3(32, 32, 0)),
                                          Vesk::CAABox(Vec3(0, 0, 0), Vec3(31.9f, 32, 0))};
    // The search goes block by block and cell by cell, which gives the order 31 and 10 from cell
    // 0, then 50 from cell 1. The object at 40 is hidden by fog and the one at 150 lies outside
    // the viewport. Cell 0 is met again through the second block, but its objects are not listed
    // twice.
    const CObjList xScreen = rxMgr.GetScreenObjs();
    ASSERT_EQ(xScreen.NumEntries(), 3);
    EXPECT_EQ(xScreen[0], vpxObjs[0]->GetHandle());
    EXPECT_EQ(xScreen[1], vpxObjs[4]->GetHandle());
    EXPECT_EQ(xScreen[2], vpxObjs[1]->GetHandle());
    EXPECT_FALSE(rxMgr.CheckObjInScreen(nullptr));

    // The objects have not moved, but without shown blocks there are no cells to search, so the
    // result is empty.
    xBench.m_xServices.m_vxShownBlocks.clear();
    EXPECT_EQ(rxMgr.GetScreenObjs().NumEntries(), 0);
}

TEST(ObjMgrQueries, TimerObjectsAreCopiedAndTheSelectionArraysEmptied)
{
    SetupBench xBench(true);
    CObjMgr& rxMgr = xBench.m_xMgr;
    auto* pxTimer = new TestObj(CObjMgr::kdwTypeTimer);
    rxMgr.AddObj(pxTimer);
    // The list is the manager's: a stale entry of the caller goes.
    CObjList xTimers;
    xTimers.AddEntry(CClntHndl());
    EXPECT_EQ(rxMgr.GetTimerObjects(xTimers), 0);
    EXPECT_EQ(xTimers.NumEntries(), 0);

    rxMgr.GetHoveredList().AddEntry(pxTimer->GetHandle());
    rxMgr.GetExtHoveredList().AddEntry(pxTimer->GetHandle());
    rxMgr.ClearSelectionArrays();
    EXPECT_EQ(rxMgr.GetHoveredObjs().NumEntries(), 0);
    EXPECT_EQ(rxMgr.GetExtHoveredObjs().NumEntries(), 0);
}

// ---- small routines ----

TEST(ObjMgrRoutines, MakeColorClampsEachChannelUnderAnOpaqueAlpha)
{
    // Channels are clamped, not wrapped: 300 becomes 0xFF and -4 becomes 0x00. Red, green and blue
    // then follow the 0xFF alpha, giving 0xFFFF0012.
    EXPECT_EQ(cln::MakeColor(300, -4, 0x12), 0xFFFF0012u);
    EXPECT_EQ(cln::MakeColor(1, 2, 3), 0xFF010203u);
}

TEST(ObjMgrRoutines, ToAxisAngleSnapsClampsAndFallsBackToTheXAxis)
{
    struct Case
    {
        const char* m_pkName;
        Quat m_xRot;
        Vec3 m_vAxis;
        float m_fAngle;
    };
    const float kfHalf = std::sqrt(0.5f);
    // The angle is twice the arc cosine of w: 0.5 gives 2 * 1.0472 = 2.0944. A w slightly above 1
    // must be clamped, as acos has no result there, and a NaN yields angle 0 about x although z is
    // 1. With a vector part as short as 0.00005 the axis falls back to x but the angle is kept. In
    // the last case 0.99999 has to come out as 1.
    const Case kaxCases[] = {
        {"quarter turn about z", Quat(0.0f, 0.0f, kfHalf, kfHalf), Vec3(0, 0, 1), 1.5707964f},
        {"w a step beyond 1", Quat(0.0f, 0.0f, 0.0f, 1.0000001f), Vec3(1, 0, 0), 0.0f},
        {"no axis", Quat(0.00005f, 0.0f, 0.0f, 0.5f), Vec3(1, 0, 0), 2.0943952f},
        {"w no number", Quat(0.0f, 0.0f, 1.0f, std::numeric_limits<float>::quiet_NaN()), Vec3(1, 0, 0), 0.0f},
        {"half turn about y", Quat(0.0f, 0.99999f, 0.0f, 0.0f), Vec3(0, 1, 0), 3.1415927f},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        Vec3 vAxis;
        // Starts at -1, which no case expects, so an angle that was never written cannot pass for
        // 0.
        float fAngle = -1.0f;
        cln::ToAxisAngle(krCase.m_xRot, vAxis, fAngle);
        EXPECT_NEAR(fAngle, krCase.m_fAngle, 1e-5f);
        EXPECT_NEAR(vAxis.x, krCase.m_vAxis.x, 1e-5f);
        EXPECT_NEAR(vAxis.y, krCase.m_vAxis.y, 1e-5f);
        EXPECT_NEAR(vAxis.z, krCase.m_vAxis.z, 1e-5f);
    }
    // A quaternion holds the half angle: for a turn of pi, z is sin(pi/2) = 1 and w is cos(pi/2) =
    // 0. A turn about z has no x part, so that one must be exactly 0.
    const Quat kxTurn = cln::FromAngleZ(3.1415927f);
    EXPECT_NEAR(kxTurn.z, 1.0f, 1e-6f);
    EXPECT_NEAR(kxTurn.w, 0.0f, 1e-6f);
    EXPECT_EQ(kxTurn.x, 0.0f);
}

// Test object that counts how often a change of the render mask is reported. It looks only at the
// UF_RndInvMask bit, because OnChanged takes a set of flags, and passes the call on so that the
// base class's handling still runs.
class MaskCountObj : public TestObj
{
public:
    void OnChanged(uint32_t p_dwUpdateFlags) override
    {
        m_iMaskChanges += (p_dwUpdateFlags & ZEM::UF_RndInvMask) != 0 ? 1 : 0;
        TestObj::OnChanged(p_dwUpdateFlags);
    }
    int32_t m_iMaskChanges = 0;
};

TEST(ObjMgrRoutines, SetMaskBitReportsOnlyARealChange)
{
    MaskCountObj xObj;
    struct Step
    {
        int32_t m_iBit;
        bool m_bClear;
        uint32_t m_dwMask;
        int32_t m_iChanges;
    };
    // The steps build on one another, so their order matters. Setting bit 20 gives 0x100000, and
    // setting it again reports nothing. Bit 17 adds 0x20000, making 0x120000, and clearing bit 20
    // leaves 0x20000. Bits 32 and -1 lie outside the 32-bit mask and are ignored, so the change
    // count stays at 3.
    const Step kaxSteps[] = {{20, false, 0x100000u, 1}, {20, false, 0x100000u, 1}, {17, false, 0x120000u, 2},
                             {20, true, 0x20000u, 3},   {32, false, 0x20000u, 3},  {-1, true, 0x20000u, 3}};
    int32_t iStep = 0;
    for (const Step& krStep : kaxSteps) {
        SCOPED_TRACE(iStep++);
        cln::SetMaskBit(xObj, krStep.m_iBit, krStep.m_bClear);
        EXPECT_EQ(xObj.GetRndInvMask(), krStep.m_dwMask);
        EXPECT_EQ(xObj.m_iMaskChanges, krStep.m_iChanges);
    }
}

}  // namespace
