// Level of detail: the geometry detail and the border rows it scales, the
// controller's general borders, the choice for one object, the tweak
// override and the debug texts.
#include "ClnObjMgrHostSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

using namespace objtest;

namespace {

using Row4 = std::array<float, 4>;

// Compares the four borders between levels. A row also has an entry at index 4, the cut-off
// distance, which the tweak test below looks at by itself.
void ExpectBorders(const cln::TLodRow& p_krRow, const Row4& p_krExpected, float p_fTolerance)
{
    for (size_t k = 0; k < p_krExpected.size(); ++k) {
        EXPECT_NEAR(p_krRow[k], p_krExpected[k], p_fTolerance) << "border " << k;
    }
}

// The member order matters: the configuration is in place before the manager is built, because the
// manager reads its border sets during construction. Destruction runs the other way, so the
// manager goes first and the engine's former configuration comes back last.
struct LodBench
{
    EngineConfig m_xConfig;
    HostServices m_xServices;
    CObjMgr m_xMgr{m_xServices};

    // The size is set before the object joins the manager and the position after it. The defaults
    // give an object without extent at the origin, which is enough when only the distance matters.
    TestObj* Add(const char* p_pkType, const Vec3& p_krvPos = Vec3(), const Vec3& p_krvSize = Vec3())
    {
        auto* pxObj = new TestObj(TypeCode(p_pkType));
        pxObj->SetBoxSizeRaw(p_krvSize);
        m_xMgr.AddObj(pxObj);
        pxObj->SetPos(p_krvPos.x, p_krvPos.y, p_krvPos.z);
        return pxObj;
    }
    // Identity view: the view depth is the object's z.
    void UseView(float p_fViewDepth)
    {
        // With m_bHasView false the level choice works from the distance passed in. Projection
        // scale and viewport height only feed the screen size in the debug texts.
        m_xServices.m_bHasView = true;
        m_xServices.m_xView.m_xView.SetIdentity();
        m_xServices.m_xView.m_fProjScale = 2.0f;
        m_xServices.m_xView.m_fViewportHeight = 600.0f;
        m_xServices.m_xView.m_fViewDepth = p_fViewDepth;
    }
};

TEST(ObjLod, GeometryDetailIsClampedAndInterpolatesTheCharacterAndAnimalSets)
{
    struct Case
    {
        // The value is given as configuration text, and m_fDetail is the detail after clamping to
        // -1 .. 2. So "5" gives exactly the high sets and "-3" exactly the low ones.
        const char* m_pkValue;
        float m_fDetail;
        Row4 m_xChar;
        Row4 m_xAnml;
    };
    // Sets: character 9, 11, 31, 58 .. 11, 20, 35, 115; animal 11, 21, 30,
    // 60 .. 15, 30, 60, 120.
    const Case kaxCases[] = {
        {"5", 2.0f, {11, 20, 35, 115}, {15, 30, 60, 120}},
        {"-3", -1.0f, {9, 11, 31, 58}, {11, 21, 30, 60}},
        {"1", 1.0f, {10.3333f, 17, 33.6667f, 96}, {13.6667f, 27, 50, 100}},
        {"0.5", 0.5f, {10, 15.5f, 33, 86.5f}, {13, 25.5f, 45, 90}},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkValue);
        LodBench xBench;
        xBench.m_xConfig.Set("Vesk/Global/GeometryDetail", krCase.m_pkValue);
        // The new configuration value takes effect only through this call, which reads the key
        // again and recomputes the rows.
        xBench.m_xMgr.SetDetailLevel();
        EXPECT_FLOAT_EQ(xBench.m_xMgr.GetDetailLevel(), krCase.m_fDetail);
        ExpectBorders(xBench.m_xMgr.GetLodBorders().Row(cln::keLodRowChar), krCase.m_xChar, 1e-3f);
        ExpectBorders(xBench.m_xMgr.GetLodBorders().Row(cln::keLodRowAnml), krCase.m_xAnml, 1e-3f);
    }
    // A detail that is no number counts as the default.
    cln::CLodBorders xBorders;
    EXPECT_FLOAT_EQ(xBorders.UpdateDetailLevel(std::numeric_limits<float>::quiet_NaN()), 1.0f);
    ExpectBorders(xBorders.Row(cln::keLodRowChar), {10.3333f, 17, 33.6667f, 96}, 1e-3f);
}

TEST(ObjLod, TheLowAndHighSetsAreReadAtConstruction)
{
    EngineConfig xConfig;
    // Both border keys have to be set before the manager is built. Detail -1 then shows the low
    // set unmixed and detail 2 the high set, so each changed number appears as it was written.
    xConfig.Set("Vesk/Rendering/LODBorderCharLow0", "1");
    xConfig.Set("Vesk/Rendering/LODBorderAnmlHigh3", "99");
    xConfig.Set("Vesk/Global/GeometryDetail", "-1");
    HostServices xServices;
    CObjMgr xMgr{xServices};
    xMgr.SetDetailLevel();
    EXPECT_FLOAT_EQ(xMgr.GetLodBorders().Row(cln::keLodRowChar)[0], 1.0f);
    xConfig.Set("Vesk/Global/GeometryDetail", "2");
    xMgr.SetDetailLevel();
    EXPECT_FLOAT_EQ(xMgr.GetLodBorders().Row(cln::keLodRowAnml)[3], 99.0f);
    // The test did not write this key itself, so the manager must have added it while reading its
    // sets.
    EXPECT_TRUE(xConfig.Exists("Vesk/Rendering/LODBorderCharHigh2")) << "missing keys are created";
}

TEST(ObjLod, TheControllerDerivesRisingGeneralBordersUnderTheCutOff)
{
    struct Case
    {
        // The borders scale with the cut-off: at detail 1, 150 gives 65, 80, 125, 150 and 60 gives
        // 0.4 times that, 26, 32, 50, 60. A lower detail shifts the first three down, 50 units at
        // detail 0.5, and they stop at 0. A high detail stops them at the cut-off. NaN gives the
        // row of detail 1.
        float m_fDetail;
        float m_fLodOff;
        Row4 m_xBorders;
    };
    const float kfNaN = std::numeric_limits<float>::quiet_NaN();
    const Case kaxCases[] = {
        {1.0f, 150.0f, {65, 80, 125, 150}},
        {-1.0f, 150.0f, {0, 0, 0, 0.0015f}},
        {0.5f, 150.0f, {15.0f, 30.0f, 75.0f, 150}},
        {2.0f, 150.0f, {150, 150, 150, 150}},
        {1.0f, 60.0f, {26, 32, 50, 60}},
        {kfNaN, 150.0f, {65, 80, 125, 150}},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_fDetail);
        cln::CLodBorders xBorders;
        // The cut-off is set before the controller works out its borders, since they are derived
        // from it.
        xBorders.SetLodOff(krCase.m_fLodOff);
        cln::CDetailLevelCtrl xCtrl(xBorders);
        xCtrl.SetDetail(krCase.m_fDetail);
        const cln::TLodBorders& krOut = xCtrl.GetBorders();
        for (size_t k = 0; k < 4; ++k) {
            // At detail -1 the last border is 0.0015. The usual tolerance of 0.05 would also
            // accept 0 there, so that one value gets a tighter check.
            EXPECT_NEAR(krOut[k], krCase.m_xBorders[k], k == 3 && krCase.m_fDetail < 0.0f ? 1e-4f : 0.05f) << k;
        }
    }
}

TEST(ObjLod, TheGeneralRowTakesTheControllersBordersOfTheFrameBefore)
{
    LodBench xBench;
    // A tree uses the general row, the one that lags a frame behind.
    const TestObj* pkTree = xBench.Add("TREE");
    // Construction already set the controller: g = 1.
    EXPECT_EQ(xBench.m_xMgr.GetLODLevel(pkTree, 10.0f), 0);
    xBench.m_xConfig.Set("Vesk/Global/GeometryDetail", "-1");
    xBench.m_xMgr.SetDetailLevel();
    // This frame still takes over the borders the controller had before the change. At distance 10
    // the tree is below the old border 65 and stays at level 0.
    xBench.m_xMgr.Render();
    EXPECT_EQ(xBench.m_xMgr.GetLODLevel(pkTree, 10.0f), 0)
        << "the frame after the change still lists with the old borders";
    xBench.m_xMgr.Render();
    // The second frame brings the borders of detail -1, which are 0, 0, 0 and 0.0015. Distance 10
    // is past all four, so the level is 4, while distance 0 is not past a border of 0 and stays at
    // level 0.
    EXPECT_EQ(xBench.m_xMgr.GetLODLevel(pkTree, 10.0f), 4);
    EXPECT_EQ(xBench.m_xMgr.GetLODLevel(pkTree, 0.0f), 0);
}

TEST(ObjLod, TheLevelOfAnObject)
{
    struct Case
    {
        const char* m_pkName;
        const char* m_pkType;
        float m_fDistance;
        Vec3 m_vSize;
        // An override of -1 means none is set. A level of -1 means the object is past the cut-off,
        // and 0 to 4 is the number of borders it has passed.
        int32_t m_iOverride;
        int32_t m_iLevel;
    };
    // g = 1: general 65, 80, 125, 150; characters 10.33, 17, 33.67, 96;
    // animals 13.67, 27, 50, 100; cut-off 150.
    const Case kaxCases[] = {
        {"a tree far beyond", "TREE", 5000.0f, Vec3(), -1, 4},
        {"a tree at no number", "TREE", std::numeric_limits<float>::quiet_NaN(), Vec3(), -1, 4},
        {"a character past its border 1", "CHTR", 17.5f, Vec3(1, 1, 2), -1, 2},
        {"a huge character beyond LODOff", "CHTR", 150.5f, Vec3(500, 500, 500), -1, -1},
        {"an animal beyond LODOff", "ANML", 151.0f, Vec3(), -1, -1},
        {"a vehicle near", "VHCL", 5.0f, Vec3(), -1, 0},
        {"a hero at the cut-off", "HERO", 150.0f, Vec3(), -1, 4},
        {"override on a character", "CHTR", 5.0f, Vec3(), 2, 2},
        {"override on an animal", "ANML", 140.0f, Vec3(), 2, 2},
        {"override beyond LODOff", "CHTR", 160.0f, Vec3(), 2, -1},
        {"override leaves trees", "TREE", 5.0f, Vec3(), 2, 0},
        {"override out of range", "ANML", 5.0f, Vec3(), 9, 4},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        LodBench xBench;
        xBench.m_xMgr.SetLodOverride(krCase.m_iOverride);
        const TestObj* pkObj = xBench.Add(krCase.m_pkType, Vec3(), krCase.m_vSize);
        EXPECT_EQ(xBench.m_xMgr.GetLODLevel(pkObj, krCase.m_fDistance), krCase.m_iLevel);
    }
    LodBench xBench;
    // Distance 100 has passed 65 and 80 but not 125.
    EXPECT_EQ(xBench.m_xMgr.GetLODLevel(nullptr, 100.0f), 2) << "no object: the general row";
    // The general comparison is strict: a tree exactly at border 0 is 0.
    const TestObj* pkTree = xBench.Add("TREE");
    // The border is read back because the computed value may differ from 65 by rounding, and the
    // strict comparison can only be tested with the exact number.
    const float fBorder0 = xBench.m_xMgr.GetLodBorders().Row(cln::keLodRowGeneral)[0];
    EXPECT_NEAR(fBorder0, 65.0f, 0.01f);
    EXPECT_EQ(xBench.m_xMgr.GetLODLevel(pkTree, fBorder0), 0);
    // The next representable float above the border is the smallest distance that has to change
    // the level.
    EXPECT_EQ(xBench.m_xMgr.GetLODLevel(pkTree, std::nextafter(fBorder0, 100.0f)), 1);
}

TEST(ObjLod, WithACameraTheViewDepthChoosesTheLevelAndTheViewLimitCuts)
{
    LodBench xBench;
    xBench.UseView(100.0f);
    const TestObj* pkChar = xBench.Add("CHTR", Vec3(0, 0, 40));
    // Depth 40 has passed 10.33, 17 and 33.67 but not 96, hence level 3; the distance 5 alone
    // would give 0.
    EXPECT_EQ(xBench.m_xMgr.GetLODLevel(pkChar, 5.0f), 3) << "z 40, not the distance 5";
    // The cut still goes by the distance passed in. Here 100.5 is over the view depth of 100,
    // although it is well under the general cut-off of 150.
    EXPECT_EQ(xBench.m_xMgr.GetLODLevel(pkChar, 100.5f), -1) << "beyond the view depth";
    // An object behind the eye has a negative depth, which passes no border.
    const TestObj* pkBehind = xBench.Add("ANML", Vec3(0, 0, -5), Vec3(2, 4, 4));
    EXPECT_EQ(xBench.m_xMgr.GetLODLevel(pkBehind, 5.0f), 0);
}

TEST(ObjLod, TheDebugTextsInBothModesAndTheirListEmptiesAfterDrawing)
{
    struct Case
    {
        // Mode 1 prints view depth and level; mode 2 adds the size on screen. For radius 3 at
        // depth 50 that is 3 * 2 / 50 * 300 = 36 pixels, or 6% of 600. Behind the camera the
        // screen size is 0, while the radius is still printed.
        int32_t m_iMode;
        const char* m_pkNear;
        const char* m_pkBehind;
    };
    const Case kaxCases[] = {
        {1, "50.00, 3", "-5.00, 0"},
        {2, "50.00, 3, 36 6% 3.0 2.000000", "-5.00, 0, 0 0% 3.0 0.000000"},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_iMode);
        LodBench xBench;
        xBench.UseView(500.0f);
        xBench.m_xMgr.SetLodDebugMode(krCase.m_iMode);
        // Radius 3 (half of |(2, 4, 4)|), projection scale 2, 600 pixels.
        const TestObj* pkNear = xBench.Add("CHTR", Vec3(7, 8, 50), Vec3(2, 4, 4));
        const TestObj* pkBehind = xBench.Add("ANML", Vec3(0, 0, -5), Vec3(2, 4, 4));
        const TestObj* pkTree = xBench.Add("TREE", Vec3(0, 0, 50));
        // Choosing a level is what records a debug entry. The tree adds none, and the last call
        // adds none because 200 is past the cut-off of 150, so two entries remain.
        xBench.m_xMgr.GetLODLevel(pkNear, 50.0f);
        xBench.m_xMgr.GetLODLevel(pkBehind, 5.0f);
        xBench.m_xMgr.GetLODLevel(pkTree, 50.0f);
        xBench.m_xMgr.GetLODLevel(pkNear, 200.0f);
        EXPECT_EQ(xBench.m_xMgr.NumLodDebugRecords(), 2) << "characters and animals within range only";
        xBench.m_xMgr.DrawLODDebug();
        // A reference to the host's own list, so the last check of the loop sees whether the
        // second draw added more texts to these two.
        const std::vector<DrawnText>& krTexts = xBench.m_xServices.m_vxTexts;
        ASSERT_EQ(krTexts.size(), 2u);
        EXPECT_EQ(krTexts[0].m_sText, krCase.m_pkNear);
        EXPECT_EQ(krTexts[1].m_sText, krCase.m_pkBehind);
        EXPECT_FLOAT_EQ(krTexts[0].m_vPos.x, 7.0f);
        EXPECT_FLOAT_EQ(krTexts[0].m_vPos.z, 54.0f) << "four units above the object";
        EXPECT_EQ(xBench.m_xMgr.NumLodDebugRecords(), 0);
        xBench.m_xMgr.DrawLODDebug();
        EXPECT_EQ(krTexts.size(), 2u);
    }
    LodBench xOff;
    xOff.m_xMgr.GetLODLevel(xOff.Add("CHTR"), 5.0f);
    EXPECT_EQ(xOff.m_xMgr.NumLodDebugRecords(), 0) << "mode 0 records nothing";
}

TEST(ObjLod, UnderEnableTweaksALoweredBorderIsRaisedTheNextFrame)
{
    for (int32_t iTweaks : {0, 1}) {
        SCOPED_TRACE(iTweaks);
        LodBench xBench;
        xBench.m_xMgr.SetLodTweakLevel(iTweaks);
        // The rows are taken by reference: the test lowers a border in place and then sees what
        // Render makes of the same row.
        cln::TLodRow& rxChar = xBench.m_xMgr.GetLodBorders().Row(cln::keLodRowChar);
        cln::TLodRow& rxAnml = xBench.m_xMgr.GetLodBorders().Row(cln::keLodRowAnml);
        // Border 2 now lies below border 1, which is about 17. With tweaks on, the next frame
        // lifts it to border 1; with tweaks off it stays at 1.
        rxChar[2] = 1.0f;
        // Raising the last animal border shows whether the cut-off at index 4 moves with it from
        // 150 to 200.
        rxAnml[3] = 200.0f;
        xBench.m_xMgr.Render();
        if (iTweaks == 0) {
            EXPECT_FLOAT_EQ(rxChar[2], 1.0f);
            EXPECT_FLOAT_EQ(rxAnml[4], 150.0f);
        } else {
            EXPECT_FLOAT_EQ(rxChar[2], rxChar[1]);
            // Border 1 has kept its value, so the order was restored by raising border 2 and not
            // by lowering border 1.
            EXPECT_NEAR(rxChar[1], 17.0f, 1e-3f);
            EXPECT_FLOAT_EQ(rxAnml[4], 200.0f) << "the cut-off follows too";
        }
    }
}

}  // namespace
