// The forest, diplomacy, level information, inventory, graphic sets,
// scenery objects and material effects as scripts reach them: scripts over
// real managers behind a test application host, direct dispatcher calls
// where a kept wrapper or a hidden slot must be looked at.
#include "BndWrapHostBase.h"
#include "BndSharedRig.h"
#include "ClnObjTestSupport.h"
#include "bindings/bndBatches.h"
#include "bndEffectScripts.h"
#include "bndObjNatives.h"
#include "clnApp/clnClientWrap.h"
#include "clnApp/clnLevelInfoClient.h"
#include "clnObjects/clnClientInventory.h"
#include "clnObjects/clnGfxMgr.h"
#include "clnObjects/clnIdiObjMgrClient.h"
#include "clnObjects/clnModeView.h"
#include "clnObjects/clnObjMgr.h"
#include "clnWorld/clnDiplomacyClnMgr.h"
#include "clnWorld/clnEffectMgr.h"
#include "clnWorld/clnEffectSound.h"
#include "clnWorld/clnForestClnMgr.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "yem/yPropDB.h"
#include "zem/zemCmdObj.h"
#include "zsl/zslInstNativPtr.h"
#include "zsl/zslScriptPath.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Answers the forest manager without any graphics behind it: each look-up gives -1 and there is no
// renderer. What the forest tests see therefore comes from the manager's own class table and its
// file handling, with the data root as the one value the fixture fills in.
class StateForestHost final : public cln::IForestHost
{
public:
    int32_t FindGfxEntry(const YStr&) const override { return -1; }
    int32_t LoadTexture(const YStr&) override { return -1; }
    int64_t GetTimeMs() const override { return 0; }
    YStr GetDataRoot() const override { return m_sRoot; }
    Vesk::CModule* GetRenderer() override { return nullptr; }
    void ApplyClasses(const cln::SForestClassTable&) override {}

    YStr m_sRoot;
};

class StateDiplomacyHost final : public cln::IDiplomacyHost
{
public:
    int32_t GetLocalPlayer() override { return 0; }
    // Accepts each event and counts it without looking at the content. A test that expects an
    // opinion to be refused before it reaches the network checks that the count is still 0.
    bool SendToServer(const CEvtPointer&) override
    {
        ++m_iSent;
        return true;
    }
    void OnDiplomacyUpdated(const CProcRef&) override {}

    int32_t m_iSent = 0;
};

// The application's colour table: the id in the low byte.
class StateLevelHost final : public cln::ILevelInfoHost
{
public:
    // Only the low byte of the id survives and alpha is always 255. Id 3 gives 0xFF000003, which a
    // script prints as "0 0 3 255"; id -1 would give 0xFF0000FF. A fully zero colour can therefore
    // not have come from this table.
    uint32_t GetPlayerColor(int32_t p_iColorId) override { return 0xFF000000u | static_cast<uint8_t>(p_iColorId); }
    void RunOnTick(const CProcRef&, cln::CLevelInfoClient&) override {}
};

class StateSound final : public cln::IEffectSound
{
public:
    // Keeps the name and drops the position. The list grows by one per played sound, so its size
    // shows whether a call got as far as the sound output.
    bool Play3DSound(const YStr& p_krName, const Vec3&) override
    {
        m_vsPlayed.emplace_back(p_krName.c_str());
        return true;
    }

    std::vector<std::string> m_vsPlayed;
};

// The mode's script system for effects: every class but "CNone" makes an
// effect object carrying the given script object.
class StateEffectScripts final : public cln::IEffectScripts
{
public:
    CEffectObj* CreateInstance(const YStr& p_krClass) override
    {
        // The one class name that fails, so that a test can follow the path where no effect is
        // made and the script gets null.
        if (p_krClass == YStr("CNone")) {
            return nullptr;
        }
        auto* pxEffect = new CEffectObj();
        // The script object may be null, which gives an effect without a script side. The object
        // is only lent: the same pointer goes to every effect made while it is set.
        pxEffect->SetScriptInstance(m_pxScriptObject, this);
        return pxEffect;
    }
    void EndCall(CEffectObj&) override {}
    void DeleteInstance(CEffectObj& p_rxEffect) override
    {
        // The script object is detached before the effect is destroyed, because it belongs to the
        // test and the ending effect must not keep a link to it.
        p_rxEffect.SetScriptInstance(nullptr, nullptr);
        p_rxEffect.Destroy();
    }
    void BindDieTimer(CEffectObj&, CTimerObj&) override {}

    // Not owned. A test points it at a local object and sets it back to null when it wants plain
    // effects.
    CClassInstance* m_pxScriptObject = nullptr;
};

// Ground rising 0.5 per unit of x.
class StateSlope final : public ZEM::IVisPathHeights
{
public:
    // At x = 4 the ground is at 2.0, whatever y is.
    float GetGroundHeight(float p_fX, float) const override { return 0.5f * p_fX; }
    float GetSeaLevel() const override { return 0.0f; }
};

// The object services with a data root, for the material table, and a
// terrain when one is given.
class StateObjServices final : public objtest::ObjServices
{
public:
    YStr GetDataRoot() override { return m_sRoot; }
    const ZEM::IVisPathHeights* GetTerrainHeights() override { return m_pkHeights; }

    YStr m_sRoot;
    // Borrowed, and null means that there is no terrain. A test that sets it to a local must clear
    // it again before that local goes out of scope, since the services live as long as the
    // fixture.
    const ZEM::IVisPathHeights* m_pkHeights = nullptr;
};

// The kind can be changed during a test, because the folder that forest files may be written to
// depends on whether the mode is a game or the level editor.
struct StateMode : CClient
{
    int32_t GetModeKind() const override { return m_iKind; }
    int32_t m_iKind = kiKindGame;
};

// Hands scripts the managers that the fixture owns. The pointers start as null and the fixture's
// constructor fills them in before it makes this host the current one.
struct StateWrapHost final : bndtest::CWrapHostBase
{
    cln::CDiplomacyClnMgr* GetScriptDiplomacyMgr() override { return m_pxDiplomacy; }
    cln::CForestClnMgr* GetScriptForestMgr() override { return m_pxForest; }
    cln::CEffectMgr* GetScriptEffects() override { return m_pxEffects; }

    cln::CDiplomacyClnMgr* m_pxDiplomacy = nullptr;
    cln::CForestClnMgr* m_pxForest = nullptr;
    cln::CEffectMgr* m_pxEffects = nullptr;
};

// A current game mode and an application with a forest (data root in a
// temporary folder), a diplomacy, a material table ("Arrow" on ground
// thuds) and two objects: a bound "UNIT" and one the server deletes.
class BndWorldStateTest : public BndSharedTest
{
protected:
    BndWorldStateTest()
    {
        m_xForestHost.m_sRoot = YStr(m_xData.Path().string().c_str());
        m_xObjServices.m_sRoot = m_xForestHost.m_sRoot;
        m_xWrapHost.m_pxDiplomacy = &m_xDiplomacy;
        m_xWrapHost.m_pxForest = &m_xForest;
        m_xWrapHost.m_pxEffects = &m_xEffects;
        // This setter and the host setters below are static, so what they store is not tied to
        // this fixture. Each has its counterpart in the destructor; a new one added here needs one
        // there too.
        cln::CClientWrap::SetCurrentClient(&m_xMode);
        cln::CClientWrap::SetHost(&m_xWrapHost);
        cln::CLevelInfoClient::SetHost(&m_xLevelHost);
        std::filesystem::create_directories(m_xData / "user");
        // The first root is the data folder and the second the user folder.
        // ForestFilesStayInsideTheirFolders relies on the two being different: the game may save
        // below the second but not below Data/Base of the first.
        CZslScriptPaths::SetRoots(m_xForestHost.m_sRoot.c_str(), (m_xData / "user").generic_string().c_str(), nullptr,
                                  nullptr);
        CPropDB xTable;
        // Only the sound is entered for this pair, so a query for the graphic of "Arrow" on
        // "Ground" comes back empty.
        xTable.SetValueS("Arrow/Ground/SFX", YStr("Thud"));
        // The first character of the constant is dropped so that the rest can be used as a path
        // relative to the temporary folder.
        EXPECT_TRUE(m_xData.Write(std::string(cln::CEffectMaterialMgr::kpkFile).substr(1), xTable.ToText().c_str()));
        // Handed to the object manager on the next line. The fixture keeps a plain pointer and
        // never deletes the object itself.
        m_pxUnit = new objtest::TestObj(objtest::TypeCode("UNIT"), 1);
        m_xObjMgr.AddObj(m_pxUnit);
        m_pxGone = new objtest::TestObj(objtest::TypeCode("UNIT"), 2);
        // The guid is what DeleteGone names in its command, so the two values of 5 have to stay
        // the same.
        m_pxGone->SetGuid(objtest::MakeObjGuid(5));
        m_xObjMgr.AddObj(m_pxGone);
        m_xEffects.SetScripts(&m_xEffectScripts);
    }
    ~BndWorldStateTest() override
    {
        // The static settings are cleared here because the destructor's body runs before the
        // members are destroyed. Later they would point at hosts and a mode that no longer exist.
        CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
        cln::CLevelInfoClient::SetHost(nullptr);
        cln::CClientWrap::SetCurrentClient(nullptr);
        cln::CClientWrap::SetHost(nullptr);
    }
    // A fatal failure in SetUp keeps the test body from running, so no script is started against
    // classes that were not registered.
    void SetUp() override { ASSERT_TRUE(bnd::RegisterClassBatches(m_rxProcess, cln::EScriptRun::Game)); }

    // The server deletes the second object.
    void DeleteGone()
    {
        // Goes through the same command handling as a message from the server, instead of deleting
        // the object directly. A failed assertion leaves only this helper; the calling test
        // carries on.
        ASSERT_TRUE(
            m_xObjMgr.HandleObjCmd(objtest::ObjCmd(6, objtest::CPayloadBytes().PutGuid(objtest::MakeObjGuid(5)))));
        // The update comes before the look-up so that a deletion put off until the next update is
        // finished as well.
        m_xObjMgr.Update();
        ASSERT_EQ(m_xObjMgr.GetObj(objtest::MakeObjGuid(5)), nullptr);
        // The object is gone from the manager, so the pointer must not be used again. Tests that
        // need a wrapper for it have to make that wrapper before calling DeleteGone.
        m_pxGone = nullptr;
    }
    // Only lends the instance to a call; the unique_ptr stays the owner and must outlive the cell.
    static VMCell Cell(const std::unique_ptr<CClassInstance>& p_krpxInstance)
    {
        return CellFromPointer(p_krpxInstance.get());
    }

    // The order of these members matters. Managers take references to hosts declared above them,
    // and members are destroyed in reverse, so each manager ends before the hosts it uses. The
    // effect manager needs the object manager, the services and the sound, and so comes after all
    // three.
    tltest::CTempDir m_xData{"bnd-world-state-"};
    StateForestHost m_xForestHost;
    cln::CForestClnMgr m_xForest{m_xForestHost};
    StateDiplomacyHost m_xDiplomacyHost;
    cln::CDiplomacyClnMgr m_xDiplomacy{m_xDiplomacyHost};
    StateLevelHost m_xLevelHost;
    StateSound m_xSound;
    StateEffectScripts m_xEffectScripts;
    StateObjServices m_xObjServices;
    CObjMgr m_xObjMgr{m_xObjServices};
    cln::CEffectMgr m_xEffects{m_xObjMgr, m_xObjServices, m_xSound, false};
    objtest::TestObj* m_pxUnit = nullptr;
    objtest::TestObj* m_pxGone = nullptr;
    StateMode m_xMode;
    StateWrapHost m_xWrapHost;
};

// Common opening of the forest scripts. The texts and the vector, whose parts add up to 1 + 2 + 3
// = 6, are recognisable values that show whether a failed query has written to its outputs.
const std::string kForest = "        var string sT = \"keep\"; var string sK = \"kept\"; var vec3 vS;\n"
                            "        vS.SetXYZ(1.0, 2.0, 3.0);\n";

// Tree types run from 0 to 4, so -1 and 5 are the nearest values outside. In the third case the
// vector is set to zero between writing and reading, so the 9 that is printed must come from the
// manager.
TEST_F(BndWorldStateTest, ForestTypesAndTheirInfoRecords)
{
    BndRunCases(
        kForest,
        {
            // Outside the five tree types: no record.
            {"B(CClientWrap.GetForestMgr().GetObjInfo(-1) == null); B(CClientWrap.GetForestMgr().GetObjInfo(5) == null);"
             " B(CClientWrap.GetForestMgr().GetObjInfo(4) != null);",
             "t t t ", 0},
            // An unknown type leaves the outputs as they were.
            {"B(CClientWrap.GetForestMgr().GetTreeObjects(5, sT, sK, vS));"
             " B(CClientWrap.GetForestMgr().GetTreeObjects(-1, sT, sK, vS));"
             " BndByte.Out(sT + \" \" + sK + \" \"); BndByte.OutInt((vS.GetX() + vS.GetY() + vS.GetZ()).ToInt());",
             "f f keep kept 6 ", 0},
            // Set (no graphic set has the aliases: false), then read back
            // through both the query and the record.
            {"vS.SetXYZ(4.0, 4.0, 9.0); B(CClientWrap.GetForestMgr().SetTreeObjects(2, \"Pine\", \"PineStump\", vS));"
             " vS.SetXYZ(0.0, 0.0, 0.0); B(CClientWrap.GetForestMgr().GetTreeObjects(2, sT, sK, vS));"
             " BndByte.Out(sT + \" \" + sK + \" \"); BndByte.OutInt(vS.GetZ().ToInt());"
             " BndByte.Out(\" \" + CClientWrap.GetForestMgr().GetObjInfo(2)^.m_sStandard);",
             "f t Pine PineStump 9  Pine", 0},
            // The script's own records start empty.
            {"var CForestClnMgr.CForestObjInfo xO; var CForestClnMgr.CForestDecoInfo xD;"
             " B(xO.m_sStandard == \"\" && xO.m_sStump == \"\" && xO.m_sTimber == \"\" && xO.m_sFallAnim == \"\");"
             " B(xO.m_vSize.Abs() == 0.0 && xD.m_vSize.Abs() == 0.0 && xD.m_sStandard == \"\");",
             "t t ", 0},
        });
    // Looks at the native table as well, so that a set and a get that agree only with each other
    // would not pass.
    EXPECT_EQ(m_xForest.GetClasses().m_axTrees[2].m_vSize.z, 9.0f);
}

// Tries the same two calls under different rules: a path that climbs out, a file below the user
// root, a file in the data folder, and then the data folder again as level editor. The backslashes
// are escaped once for C++ and once for the script, so "..\\\\x" arrives as ..\x, the form seen in
// the log.
TEST_F(BndWorldStateTest, ForestFilesStayInsideTheirFolders)
{
    tltest::CLogCapture xLog;
    BndRunCases("", {
                        {"B(CClientWrap.GetForestMgr().LoadForestConfig(\"..\\\\x\"));"
                         " B(CClientWrap.GetForestMgr().SaveForestConfig(\"..\\\\x\"));",
                         "f f ", 0},
                    });
    // The game writes below the scripts' writable roots only.
    const std::string ksUser = (m_xData / "user").generic_string();
    // The script is put together at run time because the temporary folder's path is not known
    // before. The text behind c_str() lives until the end of the full expression, which covers the
    // whole call.
    BndRunCases("", {{("B(CClientWrap.GetForestMgr().SaveForestConfig(\"" + ksUser +
                       "/forest.cfg\")); B(CClientWrap.GetForestMgr().SaveForestConfig(\"Data/Base/Forest.txt\"));")
                          .c_str(),
                      "t f ", 0}});
    EXPECT_TRUE(xLog.Has("LoadForestConfig: '..\\x' refused"));
    EXPECT_TRUE(xLog.Has("SaveForestConfig: '..\\x' refused"));
    EXPECT_TRUE(std::filesystem::exists(m_xData / "user/forest.cfg"));
    EXPECT_FALSE(std::filesystem::exists(m_xData / "Data/Base/Forest.txt"));
    // The level editor keeps its configuration below the data folder.
    m_xMode.m_iKind = cln::IModeView::kiKindLevelEditor;
    // The folder is made first so that the result of the save depends on the mode's rule and not
    // on a missing folder.
    std::filesystem::create_directories(m_xData / "Data/Base");
    BndRunCases("", {{"B(CClientWrap.GetForestMgr().SaveForestConfig(\"Forest.txt\"));", "t ", 0}});
    EXPECT_TRUE(std::filesystem::exists(m_xData / "Data/Base/Forest.txt"));
}

TEST_F(BndWorldStateTest, PlayerColoursOfTheLevelInformation)
{
    ZEM::CColorMap& rxColors = m_xMode.GetClientLevelInfo().GetColorMap();
    // Slot 7 is the last one, which makes 8 the first index outside. The colour id 11 differs from
    // the slot number, so an answer that merely returned the index would be noticed.
    ASSERT_TRUE(rxColors.Set(7, 11));
    // Slot 0 gets id 3, which the level host turns into the blue part 3 of the expected "0 0 3
    // 255".
    ASSERT_TRUE(rxColors.Set(0, 3));
    BndRunCases("", {
                        {"BndByte.OutInt(CClientWrap.GetClient().GetLevelInfo().GetPlayerColorID(8));"
                         " BndByte.OutInt(CClientWrap.GetClient().GetLevelInfo().GetPlayerColorID(7));"
                         " BndByte.OutInt(CClientWrap.GetClient().GetLevelInfo().GetPlayerColorID(-1));"
                         " BndByte.OutInt(CClientWrap.GetClient().GetLevelInfo().GetPlayerColorID(2147483647));",
                         "-1 11 -1 -1 ", 0},
                        // Outside the slots colour 0, not the table's fallback.
                        {"BndByte.Out(CClientWrap.GetClient().GetLevelInfo().GetPlayerColor(0).ToString() + \"|\");"
                         " BndByte.Out(CClientWrap.GetClient().GetLevelInfo().GetPlayerColor(8).ToString() + \"|\");"
                         " BndByte.Out(CClientWrap.GetClient().GetLevelInfo().GetPlayerColor(-1).ToString());",
                         "0 0 3 255|0 0 0 0|0 0 0 0", 0},
                    });
}

// One bad side is enough for a refusal: 0 and 16385 are refused next to a valid 16. The call
// without sizes and the one with 16 x 16 show that the picture itself can be delivered, so the
// nulls are due to the sizes.
TEST_F(BndWorldStateTest, PreviewBitmapsOfSidesOutsideTheBoundAreNull)
{
    YImage& rxPicture = m_xMode.GetClientLevelInfo().GetPicture();
    // The picture needs content first, otherwise the two calls that must succeed would have
    // nothing to make a bitmap from.
    ASSERT_TRUE(rxPicture.Create(8, 4, 32));
    tltest::CLogCapture xLog;
    BndRunCases("        var CBitmapPtr pB;\n",
                {
                    {"pB = CClientWrap.GetClient().GetLevelInfo().GetPreviewBitmap(); B(pB.IsNull());"
                     " pB = CClientWrap.GetClient().GetLevelInfo().GetPreviewBitmap(16, 16); B(pB.IsNull());",
                     "f f ", 0},
                    {"pB = CClientWrap.GetClient().GetLevelInfo().GetPreviewBitmap(0, 16); B(pB.IsNull());"
                     " pB = CClientWrap.GetClient().GetLevelInfo().GetPreviewBitmap(16385, 16); B(pB.IsNull());"
                     " pB = CClientWrap.GetClient().GetLevelInfo().GetPreviewBitmap(-1, -2147483647); B(pB.IsNull());",
                     "t t t ", 0},
                });
    EXPECT_TRUE(xLog.Has("GetPreviewBitmap: 0 x 16 refused"));
    EXPECT_TRUE(xLog.Has("GetPreviewBitmap: 16385 x 16 refused"));
    EXPECT_TRUE(xLog.Has("GetPreviewBitmap: -1 x -2147483647 refused"));
}

// The second script builds on the first: the 2 it prints is the opinion stored there, still in
// place after the illegal 7. The other side's opinion is read too and stays at 1, since setting
// one's own does not touch it.
TEST_F(BndWorldStateTest, AnIllegalOpinionLeavesTheRelation)
{
    tltest::CLogCapture xLog;
    BndRunCases("", {
                        {"CClientWrap.GetDiplomacyMgr().SetMyOpinion(3, 2);"
                         " BndByte.OutInt(CClientWrap.GetDiplomacyMgr().GetMyOpinion(3));",
                         "2 ", 0},
                        {"CClientWrap.GetDiplomacyMgr().SetMyOpinion(3, 7);"
                         " BndByte.OutInt(CClientWrap.GetDiplomacyMgr().GetMyOpinion(3));"
                         " BndByte.OutInt(CClientWrap.GetDiplomacyMgr().GetTheirOpinion(3));",
                         "2 1 ", 0},
                    });
    EXPECT_TRUE(xLog.Has("SetMyOpinion: illegal relation: 7"));
}

TEST_F(BndWorldStateTest, MaterialEffectsPlayForLiveObjectsOnly)
{
    const auto pxGone = RefTo("CObj", m_pxGone);
    // Ties the wrapper to the object's script life. That is how the calls after DeleteGone can
    // report an invalid pointer instead of reaching into a deleted object, and it has to happen
    // while the object still exists.
    pxGone->TieDataLife(m_pxGone->GetScriptLife());
    CInstVec3 xPos(&m_rxProcess, Vec3(5.0f, 5.0f, 0.0f));
    CInstString xArrow(&m_rxProcess, YStr("Arrow"));
    // A live call plays the table's sound: the recording is live.
    Call("CEffectMaterialMgr", nullptr, 3, {CellFromPointer(&xArrow), 0, CellFromPointer(&xPos)});
    // The call passed cell 0 as its object, and the sound came from the "Ground" entry: without an
    // object the ground counts as what was hit.
    ASSERT_EQ(m_xSound.m_vsPlayed, std::vector<std::string>{"Thud"});
    EXPECT_EQ(LastError(), kiVMErrNone);
    DeleteGone();
    // The three methods take the object in different places: slot 3 as the second argument, slot 4
    // as the only one, and slot 5 as both of the first two.
    for (int32_t iSlot : {3, 4, 5}) {
        // Without this an error left by the previous slot would let the next one pass.
        ClearError();
        const VMCell iObj = Cell(pxGone);
        if (iSlot == 3) {
            Call("CEffectMaterialMgr", nullptr, iSlot, {CellFromPointer(&xArrow), iObj, CellFromPointer(&xPos)});
        } else if (iSlot == 4) {
            Call("CEffectMaterialMgr", nullptr, iSlot, {iObj});
        } else {
            Call("CEffectMaterialMgr", nullptr, iSlot, {iObj, iObj, CellFromPointer(&xPos)});
        }
        EXPECT_EQ(LastError(), kiVMErrInvalidPointer) << iSlot;
    }
    // Still only the sound of the live call, so none of the three refused calls played anything.
    EXPECT_EQ(m_xSound.m_vsPlayed.size(), 1u);
    const SBndRun xRun =
        BndSharedRun("        BndByte.Out(CEffectMaterialMgr.GetEffectSFX(\"Arrow\", \"Ground\") + \"|\""
                     " + CEffectMaterialMgr.GetEffectGFX(\"Arrow\", \"Ground\"));\n");
    EXPECT_EQ(xRun.m_sPrinted, "Thud|");
}

TEST_F(BndWorldStateTest, AnObjectWithoutInventoryHasNone)
{
    // The handle is written into the script as a number and turned back into a handle by the
    // assignment to xU. Having no inventory is an ordinary answer: null, with no error raised.
    const SBndRun xRun =
        BndSharedRunWithBool("        var CClntHndl xU; xU = " + std::to_string(m_pxUnit->GetHandle().AsInt()) +
                             ";\n        B(xU.GetObj()^.GetInventory() == null);\n");
    EXPECT_EQ(xRun.m_sPrinted, "t ");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
}

// Index methods at -1, at the count and at 2^31-1 answer neutrally.
TEST_F(BndWorldStateTest, HostileIndicesGetNeutralAnswers)
{
    // Left empty, so the count is 0 and index 0 is already one past the end.
    CClientInventory xInventory;
    const auto pxInv = RefTo("CClientInventory", &xInventory);
    for (int32_t iIndex : {-1, 0, INT_MAX, INT_MIN}) {
        // The unique_ptr takes over the wrapper that the call returns, so each round frees its
        // own.
        const std::unique_ptr<CClassInstance> pxItem(
            PointerFromCell<CClassInstance>(Call("CClientInventory", pxInv.get(), 6, {CellFromInt(iIndex)})));
        ASSERT_NE(pxItem, nullptr) << iIndex;
        // The neutral answer is a handle object holding -1, not a null result, so a script can go
        // on using it without an error.
        EXPECT_EQ(static_cast<const CClntHndl*>(pxItem->GetLiveData())->AsInt(), -1) << iIndex;
    }
    BndRunCases("        var string sT = \"keep\"; var string sK = \"kept\"; var vec3 vS;\n",
                {
                    {"B(CClientWrap.GetForestMgr().GetTreeObjects(2147483647, sT, sK, vS));"
                     " B(CClientWrap.GetForestMgr().GetObjInfo(-2147483647) == null);"
                     " B(CClientWrap.GetForestMgr().IsForestBlock(2147483647, -1));"
                     " BndByte.OutInt(CClientWrap.GetDiplomacyMgr().GetMyOpinion(2147483647));"
                     " CClientWrap.GetDiplomacyMgr().SetMyOpinion(-1, 2);"
                     " BndByte.OutInt(CClientWrap.GetDiplomacyMgr().GetTheirOpinion(-1));",
                     "f t f 0 0 ", 0},
                });
    // The script also set an opinion for player -1. Nothing was sent, so the call was dropped
    // before it reached the host.
    EXPECT_EQ(m_xDiplomacyHost.m_iSent, 0);
}

// Slots 0 and 1 are hidden; 3 is the shared part's, reached through the
// client's graphic sets.
TEST_F(BndWorldStateTest, TheGraphicSetsHideConstructionAndShareTheirBase)
{
    cln::CGfxMgr xGfx;
    ZEM::CGfxMgrBase* pxBase = &xGfx;
    const auto pxWrapper = RefTo("CGfxMgr", pxBase);
    // TryCall reports whether the slot could be called at all. False is the expected result here,
    // as scripts must not construct or destroy the graphic sets.
    EXPECT_FALSE(TryCall("CGfxMgr", pxWrapper.get(), 0, {}));
    EXPECT_FALSE(TryCall("CGfxMgr", pxWrapper.get(), 1, {}));
    EXPECT_EQ(Call("CGfxMgr", pxWrapper.get(), 6, {}), static_cast<VMCell>(xGfx.GetCurrentAdapterIndex()));
    // Starts as true so that a bad adapter index which wrote a default of false would show up in
    // the check after the loop.
    bool bPrimary = true;
    YStr sDesc("kept");
    // The wrapper borrows bPrimary, so anything the method writes through it lands directly in the
    // local variable, which must stay alive during the calls.
    std::unique_ptr<CClassInstance> pxPrimary(CInstNativPtr::NewBorrowed(&m_rxProcess, &bPrimary, 2));
    CInstString xDesc(&m_rxProcess, YStr("kept"));
    for (int32_t iAdapter : {-1, 2147483647}) {
        // Only the low byte of the cell is compared, because the result is a bool and the check
        // makes no claim about the remaining bits.
        EXPECT_EQ(Call("CGfxMgr", pxWrapper.get(), 8,
                       {CellFromInt(iAdapter), CellFromPointer(pxPrimary.get()), CellFromPointer(&xDesc)}) &
                      0xFFu,
                  0u);
    }
    EXPECT_TRUE(bPrimary);
    // The shared part's look-up of an unknown alias.
    CInstString xAlias(&m_rxProcess, YStr("NoSuchAlias"));
    // Only that the slot can be called is checked; the value returned for the unknown alias is
    // left open.
    EXPECT_TRUE(TryCall("CGfxMgr", pxWrapper.get(), 3, {CellFromPointer(&xAlias)}));
}

TEST_F(BndWorldStateTest, TheSceneryObjectsDestructorEmptiesTheGrid)
{
    cln::CIdiObjMgrClient xIdi;
    CEvtPointer xGrid;
    CEvtPointer xRecord;
    // The grid is built and handled before the record, so the object at 3, 3 finds a 4 x 4 grid to
    // be placed in.
    ASSERT_TRUE(ZEM::BuildSIObjCmd2(xGrid, 4, 4));
    ASSERT_TRUE(ZEM::BuildSIObjCmd3(xRecord, ZEM::CIdiObj(Vec3(3.0f, 3.0f, 5.0f), Quat(), YStr(), 0)));
    ASSERT_TRUE(xIdi.HandleMessage(*xGrid));
    ASSERT_TRUE(xIdi.HandleMessage(*xRecord));
    ASSERT_EQ(xIdi.GetNumRecords(), 1);
    const auto pxWrapper = RefTo("CIdiObjMgrClient", &xIdi);
    Call("CIdiObjMgrClient", pxWrapper.get(), 3, {0});
    EXPECT_FALSE(xIdi.GetRenderFlag());
    // Slot 1 is the destructor as scripts see it. The native object is a local that C++ destroys
    // at the end of the test and that is still queried below, so the slot has to empty it and
    // leave it usable.
    EXPECT_TRUE(TryCall("CIdiObjMgrClient", pxWrapper.get(), 1, {}));
    EXPECT_EQ(xIdi.GetNumRecords(), 0);
}

// An effect class implemented in script is handed out as its script
// object; one without gives a plain effect wrapper, which dies with the
// object.
TEST_F(BndWorldStateTest, SimpleEffectsAreTheirScriptObjects)
{
    // A string instance serves as the script object, since the test only compares its address and
    // never calls it.
    CInstString xScriptObject(&m_rxProcess, YStr("spark"));
    m_xEffectScripts.m_pxScriptObject = &xScriptObject;
    CInstString xClass(&m_rxProcess, YStr("CSpark"));
    const auto pxOwner = RefTo("CObj", m_pxUnit);
    CClassInstance* pxShown =
        PointerFromCell<CClassInstance>(Call("CEffect", nullptr, 160, {Cell(pxOwner), CellFromPointer(&xClass)}));
    ASSERT_NE(pxShown, nullptr);
    // The wrapper given to the script refers to the script object itself, so the script works with
    // its own class and not with a bare effect.
    EXPECT_EQ(pxShown->GetReferenced(), &xScriptObject);
    CInstString xNone(&m_rxProcess, YStr("CNone"));
    EXPECT_EQ(Call("CEffect", nullptr, 160, {Cell(pxOwner), CellFromPointer(&xNone)}), 0u);

    // From here on the factory makes effects without a script object, and the next call passes 0
    // as the owner as well.
    m_xEffectScripts.m_pxScriptObject = nullptr;
    CClassInstance* pxPlain =
        PointerFromCell<CClassInstance>(Call("CEffect", nullptr, 160, {0, CellFromPointer(&xClass)}));
    ASSERT_NE(pxPlain, nullptr);
    auto* pxEffect = static_cast<CEffectObj*>(pxPlain->GetNativePtr());
    ASSERT_NE(pxEffect, nullptr);
    EXPECT_EQ(pxEffect->GetType(), CEffectObj::kdwTypeEffect);
    // Values that are not finite leave the effect as it was.
    Call("CEffect", pxPlain, 166, {CellFromFloat(2.0f)});
    // Both kinds are needed: comparisons with NaN are false, so a plain range check can let it
    // through, while infinity behaves as an ordinary large number.
    for (float fBad : {std::nanf(""), INFINITY}) {
        Call("CEffect", pxPlain, 166, {CellFromFloat(fBad)});
        CInstVec3 xPos(&m_rxProcess, Vec3(fBad, 1.0f, 1.0f));
        Call("CEffect", pxPlain, 150, {CellFromPointer(&xPos)});
    }
    // The 2.0 set before the loop is still there, so the bad values were ignored and not replaced
    // by some default.
    EXPECT_EQ(pxEffect->GetDieInterval(), 2.0f);
    EXPECT_TRUE(std::isfinite(pxEffect->GetPos().x));
    // A valid position after the refused ones shows that the wrapper still works and that the
    // refusals left nothing blocked.
    CInstVec3 xPos(&m_rxProcess, Vec3(7.0f, 8.0f, 9.0f));
    Call("CEffect", pxPlain, 150, {CellFromPointer(&xPos)});
    EXPECT_EQ(pxEffect->GetPos().x, 7.0f);
    // Destroyed and deleted: the kept wrapper reports error 4.
    Call("CEffect", pxPlain, 161, {});
    // After this update pxEffect must not be touched any more; only the wrapper may be used, as it
    // can tell that its object is gone.
    m_xObjMgr.Update();
    ClearError();
    Call("CEffect", pxPlain, 166, {CellFromFloat(3.0f)});
    EXPECT_EQ(LastError(), kiVMErrInvalidPointer);
}

// A script-made effect belongs to its script instance; the object manager
// holds it while registered. Whichever side ends it first, it is freed
// once (sanitizers) and a kept wrapper reports error 4.
TEST_F(BndWorldStateTest, AnEffectEndsOnceWhicheverSideLetsGoFirst)
{
    // Replaces the fixture's simple factory with the program's own, so that each effect gets a
    // real script instance whose lifetime can be tested.
    m_xEffects.SetScripts(&bnd::ProgramEffectScripts());
    CInstString xClass(&m_rxProcess, YStr("CEffect"));
    const auto pxOwner = RefTo("CObj", m_pxUnit);
    // The same effect is made twice and ended once from each side. The checks after the update are
    // shared, as both ways must lead to the same state.
    for (const bool bManagerFirst : {true, false}) {
        SCOPED_TRACE(bManagerFirst);
        CClassInstance* pxShown =
            PointerFromCell<CClassInstance>(Call("CEffect", nullptr, 160, {Cell(pxOwner), CellFromPointer(&xClass)}));
        ASSERT_NE(pxShown, nullptr);
        // The result is the test's: a later top-level frame drops the
        // context's temporaries without freeing them.
        ASSERT_TRUE(m_rxProcess.GetDefCtx().TakeTemporary(pxShown));
        // Owns the wrapper now that the context has given it up, and frees it at the end of each
        // round, after the last call through it.
        const std::unique_ptr<CClassInstance> pxKept(pxShown);
        auto* pxEffect = static_cast<CEffectObj*>(pxShown->GetNativePtr());
        ASSERT_NE(pxEffect, nullptr);
        EXPECT_EQ(pxEffect->GetType(), CEffectObj::kdwTypeEffect);
        EXPECT_EQ(pxEffect->GetEffectOwner(), m_pxUnit->GetHandle());
        CClassInstance* pxScript = pxEffect->GetScriptInstance();
        ASSERT_NE(pxScript, nullptr);
        EXPECT_EQ(pxShown->GetReferenced(), pxScript);
        // Copied while the effect is alive. Later look-ups go by this handle, because reading it
        // from pxEffect after the update would touch freed memory.
        const CClntHndl xHandle = pxEffect->GetHandle();
        ASSERT_EQ(m_xObjMgr.GetObjByHandle(xHandle), pxEffect);
        if (bManagerFirst) {
            m_xObjMgr.DeleteObj(xHandle);
        } else {
            ASSERT_TRUE(m_rxProcess.DeleteInstance(pxScript));
            // Ending the script side does not take the effect out of the manager at once; it stays
            // registered until the update below. Only the pointer is compared here.
            EXPECT_EQ(m_xObjMgr.GetObjByHandle(xHandle), pxEffect) << "the manager frees it";
        }
        m_xObjMgr.Update();
        EXPECT_EQ(m_xObjMgr.GetObjByHandle(xHandle), nullptr);
        ClearError();
        Call("CEffect", pxShown, 166, {CellFromFloat(3.0f)});
        EXPECT_EQ(LastError(), kiVMErrInvalidPointer);
    }
    const tltest::CLogCapture xLog;
    CInstString xMain(&m_rxProcess, YStr("CObj"));
    // "CObj" is a class scripts know, but not an effect class, so the request gives null and a log
    // entry instead of an object of the wrong kind.
    EXPECT_EQ(Call("CEffect", nullptr, 160, {Cell(pxOwner), CellFromPointer(&xMain)}), 0u);
    EXPECT_TRUE(xLog.Has("no effect class 'CObj'"));
}

// An effect class of a script is made through the effect manager as that
// script object, with its constructor; a script's own effect is freed by
// its delete.
TEST_F(BndWorldStateTest, ScriptEffectClassesAreMadeAndEndedAsScriptObjects)
{
    m_xEffects.SetScripts(&bnd::ProgramEffectScripts());
    const tltest::CLogCapture xLog;
    // The printed text follows the script: "made" from the constructor, "t" for a result that is
    // not null, "init" from the script's own OnInit, "t" because CMain is no effect class, and
    // "bye" on delete. The plain CEffect in between prints nothing. The last call goes through
    // pxK, a second reference to the deleted effect, and ends the run with an error.
    const SBndRun xRun = BndRunScript(R"(
class CSpark inherit CEffect
    export constructor() BndByte.Out("made "); endconstructor
    export destructor() BndByte.Out("bye "); enddestructor
    export proc void OnInit() BndByte.Out("init "); endproc
endclass
class CMain
    export static proc void B(bool p_b)
        if (p_b) then BndByte.Out("t "); else BndByte.Out("f "); endif
    endproc
    export static proc void Main()
        var ^CEffect pxE = CEffect.CreateSimpleEffect(null, "CSpark");
        B(pxE != null);
        pxE.OnInit();
        B(CEffect.CreateSimpleEffect(null, "CMain") == null);
        var ^CEffect pxN = new CEffect();
        pxN.SetDieInterval(2.0);
        pxN.OnInit();
        pxN.SetGFX("none");
        pxN.AlignScape();
        delete pxN;
        var ^CEffect pxK = pxE;
        delete pxE;
        pxK.OnInit();
    endproc
endclass
)");
    EXPECT_EQ(xRun.m_sPrinted, "made t init t bye ");
    EXPECT_EQ(xRun.m_iError, kiVMErrInvalidPointer);
    EXPECT_TRUE(xLog.Has("CEffect::SetGFX() gfx: 'none' not found!"));
    EXPECT_TRUE(xLog.Has("CEffect.AlignScape: no terrain"));
    // Lets the object manager finish with the effects the script has ended while the script-side
    // factory is still in place.
    m_xObjMgr.Update();
}

// AlignScape puts the effect on the ground and tilts it to the slope.
TEST_F(BndWorldStateTest, AlignScapeSetsTheEffectOnTheGround)
{
    const StateSlope xSlope;
    m_xObjServices.m_pkHeights = &xSlope;
    CEffectObj xEffect;
    // The height of 99 is far from the ground at x = 4, which is 0.5 * 4 = 2.0, so the result can
    // only come from the alignment.
    xEffect.CObj::SetPos(4.0f, 2.0f, 99.0f);
    const auto pxRef = RefTo("CEffect", &xEffect);
    Call("CEffect", pxRef.get(), 159, {});
    EXPECT_FLOAT_EQ(xEffect.GetPos().z, 2.0f);
    // A rise of 0.5 per unit of x is a tilt of about 26.6 degrees around the y axis. The absolute
    // value leaves the direction of the turn open.
    EXPECT_GT(std::fabs(xEffect.GetRot().y), 0.1f);
    // The slope is a local of this test, while the services live on until the fixture is
    // destroyed.
    m_xObjServices.m_pkHeights = nullptr;
}

}  // namespace
