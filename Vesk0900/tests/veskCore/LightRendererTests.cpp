/*
 * Checks light clustering, the light renderer, the text slot that receives its report, and the
 * shadow module, without a graphics device. A recording device stands in for the real one: it
 * answers visibility and capability queries from plain fields and stores the calls it receives, so
 * a test sets the fields, runs a pass and compares the recorded vectors. Clustering is tested by
 * direct calls on arrays and through PresentPass, which puts the sun in front of the clustered
 * lights. Renderers get their device before OnInit runs, and fog goes out again after another
 * OnPreRender. The text slot is tested on byte blocks built by hand, whose entries are found
 * through offsets measured from the offset field itself.
 */
#include "VeskTestSupport.h"
#include "veskCore/veskConfig.h"
#include "veskCore/veskLightRenderer.h"
#include "veskCore/veskSkyModules.h"
#include "veskCore/veskStateTable.h"
#include "veskCore/veskTextSlot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// Serves both as the far plane and as the default visible distance, so spheres count as fully
// visible and keep their whole range as radius unless a test lowers m_fVisibleDist.
constexpr float kfLightTestFar = 1000.0f;

// Records what reaches the device. Spheres with z = -1 are invisible; the
// others report the distance given by m_fVisibleDist.
class CRecordingLightDevice : public ILightDevice
{
public:
    void SetFogState(int32_t p_iState, uint32_t p_iValue) override { m_vxFog.push_back({p_iState, p_iValue}); }
    bool HasRangeFog() const override { return m_bRangeFog; }
    // Both float arguments are ignored, so visibility depends on the position alone. The exact
    // comparison works because the tests pass the literal -1 straight through as z.
    float TestSphereVisible(const Vec3& p_krvPos, float, float) override
    {
        return p_krvPos.z == -1.0f ? 0.0f : m_fVisibleDist;
    }
    int32_t GetMaxLights() const override { return m_iMaxLights; }
    // Stores a copy of the light, so the record stays valid when the caller's array changes later.
    void SetLight(int32_t p_iIndex, const CLightDesc& p_krLight) override { m_vxSet.push_back({p_iIndex, p_krLight}); }
    void LightEnable(int32_t p_iIndex, bool p_bEnable) override { m_vxEnable.push_back({p_iIndex, p_bEnable}); }
    void SetMaterial(const uint32_t p_aiColors[4], float p_fPower) override
    {
        m_iMaterialDiffuse = p_aiColors[1];
        m_fPower = p_fPower;
    }
    float GetFarPlane() const override { return kfLightTestFar; }

    std::vector<std::pair<int32_t, uint32_t>> m_vxFog;
    std::vector<std::pair<int32_t, CLightDesc>> m_vxSet;
    std::vector<std::pair<int32_t, bool>> m_vxEnable;
    uint32_t m_iMaterialDiffuse = 0;
    float m_fPower = 0.0f;
    bool m_bRangeFog = false;
    int32_t m_iMaxLights = 8;
    float m_fVisibleDist = kfLightTestFar;
};

// Leaves the type at the default of CLightDesc, which ReportListsEveryLightInItsLineFormat expects
// to print as pnt. Attenuation and the colours other than diffuse keep their defaults too.
CLightDesc LightTestPoint(float p_fX, float p_fRange, float p_fZ = 0.0f, uint32_t p_iDiffuse = 0xFF808080u)
{
    CLightDesc xL;
    xL.m_vPosition = Vec3(p_fX, 0.0f, p_fZ);
    xL.m_fRange = p_fRange;
    xL.m_iDiffuse = p_iDiffuse;
    return xL;
}

// One input for LightClusterLights with the light count it must return.
struct ClusterCase
{
    const char* m_pkName;
    std::vector<CLightDesc> m_vxLights;
    int32_t m_iExpected;
};

// Ranges 3 and 4 put the merge limit at 5, the root of 9 + 16, and not at their sum 7: 4.9 apart
// gives one cluster and 5.1 apart gives two. The third case shows that three lights are not
// clustered at all, although they lie well within each other's range.
TEST(LightClusterTest, MergesOverlappingRadiiOnly)
{
    // Two far-off lights keep the count at 4 or below after one sweep.
    const ClusterCase kxCases[] = {
        {"4.9 apart merge",
         {LightTestPoint(0, 3), LightTestPoint(4.9f, 4), LightTestPoint(100, 1), LightTestPoint(200, 1)},
         3},
        {"5.1 apart stay",
         {LightTestPoint(0, 3), LightTestPoint(5.1f, 4), LightTestPoint(100, 1), LightTestPoint(200, 1)},
         4},
        {"three pass through", {LightTestPoint(0, 3), LightTestPoint(1, 3), LightTestPoint(2, 3)}, 3},
    };
    for (const ClusterCase& rkCase : kxCases) {
        CRecordingLightDevice xDev;
        // A working copy keeps the const case table intact whatever the call does to the array it
        // is given.
        std::vector<CLightDesc> vxLights = rkCase.m_vxLights;
        CLightDesc axOut[8];
        // The last two arguments are the number of output lights already in use and the room in
        // axOut. The result counts from the first of them, here 0.
        const int32_t iOut = LightClusterLights(vxLights.data(), static_cast<int32_t>(vxLights.size()), kfLightTestFar,
                                                xDev, axOut, 0, 8);
        EXPECT_EQ(iOut, rkCase.m_iExpected) << rkCase.m_pkName;
    }
}

// The sun takes hardware slot 0, so clustered light i lands in slot i + 1 and three lights give a
// hardware count of 4. Fewer than four lights skip the merging, which would otherwise recompute
// their colour and range.
TEST(LightClusterTest, FewerThanFourLightsAreCopiedUnchangedBehindTheSun)
{
    CRecordingLightDevice xDev;
    CLightRenderer xLights;
    xLights.SetDevice(&xDev);
    xLights.OnInit(nullptr);
    xLights.AddClusteredLight(Vec3(1, 2, 3), 4.0f, 0x11, 0x22, 0x33, 0.5f, 0.25f, 0.125f);
    xLights.AddClusteredLight(Vec3(50, 0, 0), 2.0f, 0, 0xFF0000FFu, 0, 1, 0, 0);
    xLights.AddClusteredLight(Vec3(90, 0, 0), 3.0f, 0, 0xFF00FF00u, 0, 1, 0, 0);
    CUpdateContext xCtx;
    CRenderContext xRCtx;
    xLights.PresentPass(xCtx, xRCtx);
    ASSERT_EQ(xLights.m_iNumHardware, 4);
    EXPECT_EQ(xLights.m_pxHardware[0].m_iType, LT_Directional);
    // The scene's ambient colour travels in the sun's entry.
    EXPECT_EQ(xLights.m_pxHardware[0].m_iAmbient, xLights.m_iAmbientColor);
    for (int32_t i = 0; i < 3; ++i) {
        // Comparing raw bytes catches a change in any field, including those this test doesn't
        // name.
        EXPECT_EQ(std::memcmp(&xLights.m_pxHardware[i + 1], &xLights.m_axClustered[i], sizeof(CLightDesc)), 0) << i;
    }
    // One SetLight and one LightEnable are expected for each of the four hardware lights.
    ASSERT_EQ(xDev.m_vxSet.size(), 4u);
    EXPECT_EQ(xDev.m_vxEnable.size(), 4u);
}

// Even a cluster with a single member goes through the weighted average. Position, range and
// attenuation survive it, but the colour loses a little to truncation.
TEST(LightClusterTest, OneLightClusterKeepsItsPlaceAndWeighsItsColour)
{
    CRecordingLightDevice xDev;
    // d = far / 2 shrinks the radius by 2.5: range 3.7 gives the weight 1.2.
    xDev.m_fVisibleDist = kfLightTestFar * 0.5f;
    std::vector<CLightDesc> vxLights = {LightTestPoint(0, 3.7f, 0, 0xFF112233u), LightTestPoint(100, 3.7f),
                                        LightTestPoint(200, 3.7f), LightTestPoint(300, 3.7f)};
    vxLights[0].m_afAttenuation[1] = 0.5f;
    CLightDesc axOut[8];
    // Four lights 100 apart with radius 1.2 can't merge, so four clusters come back and axOut[0]
    // holds light 0 alone.
    ASSERT_EQ(LightClusterLights(vxLights.data(), 4, kfLightTestFar, xDev, axOut, 0, 8), 4);
    const CLightDesc& rkOut = axOut[0];
    EXPECT_EQ(rkOut.m_vPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(rkOut.m_fRange, 3.7f);
    EXPECT_FLOAT_EQ(rkOut.m_afAttenuation[1], 0.5f);
    // Each channel: (int)(byte * 1.2) / 1.2, truncated.
    auto xChannel = [](int32_t p_iByte) { return static_cast<uint32_t>(static_cast<int32_t>(p_iByte * 1.2f) / 1.2); };
    // Red 0x11 is 17: 17 * 1.2 truncates to 20, and 20 / 1.2 truncates to 16, or 0x10. Green ends
    // as 0x21 and blue as 0x32, giving 0x102132. The input's alpha 0xFF does not reach the output.
    EXPECT_EQ(rkOut.m_iDiffuse, (xChannel(0x11) << 16) | (xChannel(0x22) << 8) | xChannel(0x33));
    EXPECT_NE(rkOut.m_iDiffuse, 0x112233u);
}

// A visible distance of 0 takes the full 5 off the radius. The light still joins a cluster and
// lowers the count from 5 to 4, but it carries no weight, so its white must not brighten light 0
// and its position must not pull the centre.
TEST(LightClusterTest, InvisibleLightCountsDownAddsNoColourAndWidensTheRange)
{
    CRecordingLightDevice xDev;
    // Light 1 is invisible (z = -1): its radius is range - 5 = 5 and it joins light 0.
    std::vector<CLightDesc> vxLights = {LightTestPoint(0, 3, 0, 0xFF102030u), LightTestPoint(2, 10, -1, 0xFFFFFFFFu),
                                        LightTestPoint(100, 1), LightTestPoint(200, 1), LightTestPoint(300, 1)};
    CLightDesc axOut[8];
    const int32_t iOut = LightClusterLights(vxLights.data(), 5, kfLightTestFar, xDev, axOut, 0, 8);
    ASSERT_EQ(iOut, 4);
    EXPECT_EQ(axOut[0].m_iDiffuse, 0x102030u);
    // The range must reach the far side of the merged light: the distance from the centre at light
    // 0 to (2, 0, -1) is the root of 4 + 1, plus that light's own range 10, about 12.24. Light 0
    // alone would need just 3.
    EXPECT_FLOAT_EQ(axOut[0].m_fRange, std::sqrt(4.0f + 1.0f) + 10.0f);
}

// Guards against a loop that waits for merges to bring the count down. Comparisons with NaN are
// false, so NaN positions can't overlap whatever their radius, and radius 0 can't overlap at a
// spacing of 10.
TEST(LightClusterTest, LightsThatCanNeverMergeStillEndWithinTheHardwareRoom)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    for (bool bNaN : {false, true}) {
        CRecordingLightDevice xDev;
        std::vector<CLightDesc> vxLights;
        for (int32_t i = 0; i < 12; ++i) {
            vxLights.push_back(LightTestPoint(bNaN ? fNaN : static_cast<float>(i * 10), bNaN ? 2.0f : 0.0f));
        }
        // Radius 0: no sphere ever overlaps, and no weight is ever gained.
        if (!bNaN) {
            xDev.m_fVisibleDist = kfLightTestFar;
        }
        CLightDesc axOut[8];
        // One output slot counts as taken already, which leaves room for seven more lights in
        // axOut.
        const int32_t iOut = LightClusterLights(vxLights.data(), 12, kfLightTestFar, xDev, axOut, 1, 8);
        EXPECT_LE(iOut, 8) << bNaN;
        // With NaN positions the lights have radius 2 and so a weight, and they fill the room up
        // to 8. With radius 0 they have no weight, and the start count 1 comes back unchanged.
        EXPECT_EQ(iOut, bNaN ? 8 : 1) << bNaN;
    }
}

// ---- lists, lighting switch, fog, configuration ----

class LightRendererTest : public ::testing::Test
{
protected:
    // The device has to be in place before Present can send lights or fog to it. OnInit also reads
    // the fog setting, which FogConfigurationKeyIsReadAndCreated relies on.
    void SetUp() override
    {
        m_xLights.SetDevice(&m_xDev);
        m_xLights.OnInit(nullptr);
    }
    void Present() { m_xLights.PresentPass(m_xCtx, m_xRCtx); }

    // Member order matters: the configuration and the device are constructed before the renderer
    // and destroyed after it, so the renderer's device pointer stays valid for its whole life.
    vesktest::CEngineConfig m_xConfig{"lightrnd"};
    CRecordingLightDevice m_xDev;
    CLightRenderer m_xLights;
    CUpdateContext m_xCtx;
    CRenderContext m_xRCtx;
};

// A full list must report false and leave its count alone rather than write past its array.
TEST_F(LightRendererTest, FullListsRefuseTheNextLight)
{
    for (int32_t i = 0; i < CLightRenderer::kiMaxClustered; ++i) {
        ASSERT_TRUE(m_xLights.AddClusteredLight(Vec3(), 1, 0, 0, 0, 1, 0, 0));
    }
    EXPECT_FALSE(m_xLights.AddClusteredLight(Vec3(), 1, 0, 0, 0, 1, 0, 0));
    EXPECT_EQ(m_xLights.m_iNumClustered, CLightRenderer::kiMaxClustered);
    // Spot and directional lights share the normal list. Filling it with both in turn shows that
    // they draw on one count, and the two calls after the loop show that both kinds are then
    // refused.
    for (int32_t i = 0; i < CLightRenderer::kiMaxNormal; ++i) {
        ASSERT_TRUE(i % 2 == 0 ? m_xLights.AddSpotLight(Vec3(), Vec3(0, 0, 1), 1, 0, 0, 1, 0, 0, 0.1f, 0.2f)
                               : m_xLights.AddDirectionalLight(Vec3(0, 0, 1), 0, 0));
    }
    EXPECT_FALSE(m_xLights.AddSpotLight(Vec3(), Vec3(0, 0, 1), 1, 0, 0, 1, 0, 0, 0.1f, 0.2f));
    EXPECT_FALSE(m_xLights.AddDirectionalLight(Vec3(0, 0, 1), 0, 0));
    EXPECT_EQ(m_xLights.m_iNumNormal, CLightRenderer::kiMaxNormal);
    // Presenting them all stays within the device's eight lights.
    Present();
    EXPECT_EQ(m_xLights.m_iNumHardware, 8);
    EXPECT_EQ(m_xDev.m_vxSet.size(), 8u);
}

// Switching lighting off must stop the SetLight and LightEnable calls, yet leave the report text
// and the fog state going out.
TEST_F(LightRendererTest, LightingOffSetsNoLightButStillAppliesFog)
{
    CTextSlot& rxSlot = m_xLights.m_xReport;
    // The smallest block with one entry: a 4-byte count, one 4-byte offset field, then the entry.
    std::vector<uint8_t> viBlock(4 + 4 + CTextSlot::kiEntryBytes, 0);
    // The count is 1. The offset 4 is measured from its own field at byte 4, so the entry starts
    // at byte 8; its change counter fills bytes 8 to 11 and its text begins at byte 12, where the
    // test reads it.
    const int32_t aiHead[2] = {1, 4};
    std::memcpy(viBlock.data(), aiHead, sizeof(aiHead));
    struct CHolder : ITextBlockHolder
    {
        std::vector<uint8_t>* m_pviData;
        uint8_t* GetBlock() override { return m_pviData->data(); }
        uint32_t GetBlockSize() const override { return static_cast<uint32_t>(m_pviData->size()); }
    } xHolder;
    xHolder.m_pviData = &viBlock;
    rxSlot.m_pxHolder = &xHolder;
    rxSlot.m_iEntry = 0;

    m_xLights.m_bLightingOn = false;
    m_xLights.AddClusteredLight(Vec3(), 1, 0, 0, 0, 1, 0, 0);
    m_xLights.OnPreRender(m_xCtx, m_xRCtx);
    Present();
    EXPECT_TRUE(m_xDev.m_vxSet.empty());
    EXPECT_TRUE(m_xDev.m_vxEnable.empty());
    EXPECT_STREQ(reinterpret_cast<const char*>(viBlock.data() + 12), "Lighting is disabled.");
    // Disabled fog takes a single state, against six when it is enabled with range fog.
    ASSERT_EQ(m_xDev.m_vxFog.size(), 1u);
    EXPECT_EQ(m_xDev.m_vxFog[0], (std::pair<int32_t, uint32_t>{RS_FOGENABLE, 0}));
}

// ApplyFog sends the fog once and then stays quiet until OnPreRender arms it again, which saves
// repeated state calls within a frame.
TEST_F(LightRendererTest, FogGoesOutOnceAndAgainOnlyAfterPreRender)
{
    m_xDev.m_bRangeFog = true;
    CFogSettings& rxFog = m_xLights.m_xFog;
    rxFog.m_bEnabled = true;
    rxFog.m_fStart = 10.0f;
    rxFog.m_fEnd = 250.0f;
    rxFog.m_iColor = 0xFF405060u;
    m_xLights.OnPreRender(m_xCtx, m_xRCtx);
    m_xLights.ApplyFog();
    m_xLights.ApplyFog();
    uint32_t iStart = 0;
    uint32_t iEnd = 0;
    // The device takes 32-bit integers, so the floats travel as their bit patterns and not as
    // converted numbers: 10.0f goes out as 0x41200000.
    std::memcpy(&iStart, &rxFog.m_fStart, 4);
    std::memcpy(&iEnd, &rxFog.m_fEnd, 4);
    const std::vector<std::pair<int32_t, uint32_t>> vxExpected = {
        {RS_FOGENABLE, 1},     {RS_FOGCOLOR, 0xFF405060u}, {RS_FOGVERTEXMODE, FOG_LINEAR},
        {RS_FOGSTART, iStart}, {RS_FOGEND, iEnd},          {RS_RANGEFOGENABLE, 1}};
    // Compares order as well as content, and proves that the second ApplyFog added nothing to the
    // six states.
    EXPECT_EQ(m_xDev.m_vxFog, vxExpected);
    m_xLights.OnPreRender(m_xCtx, m_xRCtx);
    m_xLights.ApplyFog();
    EXPECT_EQ(m_xDev.m_vxFog.size(), 2 * vxExpected.size());

    // While another pass owns the fog nothing is sent; cleared, it goes out.
    m_xLights.OnPreRender(m_xCtx, m_xRCtx);
    // A suppressed ApplyFog must not use up the pending fog. Once the override is cleared, the
    // next call sends it without another OnPreRender.
    m_xLights.m_bFogOverride = true;
    m_xLights.ApplyFog();
    EXPECT_EQ(m_xDev.m_vxFog.size(), 2 * vxExpected.size());
    m_xLights.m_bFogOverride = false;
    m_xLights.ApplyFog();
    EXPECT_EQ(m_xDev.m_vxFog.size(), 3 * vxExpected.size());
}

// The fixture's OnInit has already run and must have created the key with 1; the fallback -1 would
// show that it is missing. A second renderer is needed for the value 0, because the setting is
// picked up in OnInit.
TEST_F(LightRendererTest, FogConfigurationKeyIsReadAndCreated)
{
    EXPECT_FALSE(m_xLights.m_xFog.m_bDisabledByConfig);
    EXPECT_EQ(CVeskConfig::QueryInt("Rendering/FOG", "Enabled", -1), 1);
    CVeskConfig::SetInt("Rendering/FOG", "Enabled", 0);
    CLightRenderer xOther;
    xOther.SetDevice(&m_xDev);
    xOther.OnInit(nullptr);
    EXPECT_TRUE(xOther.m_xFog.m_bDisabledByConfig);
}

TEST_F(LightRendererTest, BrightColourTakesTheGreaterChannel)
{
    m_xLights.m_xSun.m_iDiffuse = 0x00103050u;
    m_xLights.m_iAmbientColor = 0x00402010u;
    // Red is the greater of 0x10 and 0x40, green of 0x30 and 0x20, blue of 0x50 and 0x10. Alpha
    // comes out as 0xFF although both inputs have 0 there.
    EXPECT_EQ(m_xLights.GetBrightColor(), 0xFF403050u);
}

// ---- report ----

TEST_F(LightRendererTest, ReportListsEveryLightInItsLineFormat)
{
    CLightDesc xPoint = LightTestPoint(1, 2.5f, 3, 0xFF010203u);
    xPoint.m_iAmbient = 0x0A0B0C0Du;
    xPoint.m_iSpecular = 0x11223344u;
    xPoint.m_afAttenuation[0] = 1.0f;
    CLightDesc xDir;
    xDir.m_iType = LT_Directional;
    xDir.m_vDirection = Vec3(0, -1, 0.5f);
    xDir.m_iDiffuse = 0xFFABCDEFu;
    CLightDesc xSpot = xPoint;
    xSpot.m_iType = LT_Spot;
    xSpot.m_vDirection = Vec3(0, 0, -1);
    const CLightDesc axThree[3] = {xPoint, xDir, xSpot};
    for (int32_t i = 0; i < 3; ++i) {
        // The arrays are written directly because the Add methods choose the type themselves and
        // could not place a light in the wrong list.
        m_xLights.m_pxHardware[i] = axThree[i];
        m_xLights.m_axNormal[i] = axThree[i];
        m_xLights.m_axClustered[i] = axThree[i];
    }
    m_xLights.m_iNumHardware = m_xLights.m_iNumNormal = m_xLights.m_iNumClustered = 3;
    const std::string sPnt = "Pos:[1 0 3]  Dif:ff010203  Amb:0a0b0c0d  Spc:11223344  Rng:2.50  Att:1.00/0.00/0.00";
    const std::string sDir = "Dir:[0 -1 0.5]  Dif:ffabcdef  Amb:00000000  Spc:00000000";
    // The cone values 0.10 and 0.20 are not set in this test, so they come from the defaults of
    // CLightDesc.
    const std::string sSpt = "Pos:[1 0 3]  Dir:[0 0 -1]  Dif:ff010203  Amb:0a0b0c0d  Spc:11223344  Rng:2.50  "
                             "Att:1.00/0.00/0.00  Con:0.10/0.20";
    const std::string sExpected = "Normal lights: 3   Clustered lights: 3   Hardware lights: 3\n"
                                  "\nHardware lights:\n"
                                  "Type: pnt  " +
                                  sPnt + "\nType: dir  " + sDir + "\nType: spt  " + sSpt +
                                  "\n"
                                  "\nNormal lights:\n"
                                  "Type: pnt! " +
                                  sPnt + "\nType: dir  " + sDir + "\nType: spt  " + sSpt +
                                  "\n"
                                  "\nClustered lights:\n"
                                  "Type: pnt  " +
                                  sPnt + "\nType: dir! " + sDir + "\nType: spt! " + sSpt + "\n";
    EXPECT_EQ(std::string(m_xLights.BuildReport().c_str()), sExpected);
}

// ---- text slot ----

class CMemoryBlock : public ITextBlockHolder
{
public:
    // Entries of the slot layout, each behind a self-relative offset.
    explicit CMemoryBlock(int32_t p_iEntries)
        : m_viData(4 + 4 * p_iEntries + p_iEntries * CTextSlot::kiEntryBytes, 0xEE)
    {
        // The 0xEE fill from the constructor stays in the text areas, so a missing terminator or a
        // stray write shows up in the tests.
        Put(0, p_iEntries);
        for (int32_t i = 0; i < p_iEntries; ++i) {
            // With two entries the fields sit at bytes 4 and 8 and the entries begin at byte 12.
            // Field 0 therefore holds 12 - 4 = 8, and field 1 holds 4 + kiEntryBytes.
            const int32_t iField = 4 + 4 * i;
            const int32_t iEntry = 4 + 4 * p_iEntries + i * CTextSlot::kiEntryBytes;
            Put(iField, iEntry - iField);
            Put(iEntry, 0);
        }
    }
    // An unloaded block gives a null pointer while GetBlockSize still reports the full size, so a
    // caller has to check the pointer and can't rely on the size.
    uint8_t* GetBlock() override { return m_bLoaded ? m_viData.data() : nullptr; }
    uint32_t GetBlockSize() const override { return static_cast<uint32_t>(m_viData.size()); }
    // Copies bytes, so p_iAt needs no alignment. There is no bounds check; the caller keeps p_iAt
    // + 4 within the block.
    void Put(int32_t p_iAt, int32_t p_iValue) { std::memcpy(m_viData.data() + p_iAt, &p_iValue, 4); }
    // Follows the stored offset just as the slot must, so it needs an entry whose field has not
    // been damaged.
    int32_t Counter(int32_t p_iEntry) const
    {
        int32_t iField = 0;
        std::memcpy(&iField, m_viData.data() + 4 + 4 * p_iEntry, 4);
        int32_t iValue = 0;
        std::memcpy(&iValue, m_viData.data() + 4 + 4 * p_iEntry + iField, 4);
        return iValue;
    }
    // Skips the 4-byte counter and reads up to the terminator. Call it after a successful SetText,
    // because a fresh text area holds 0xEE bytes and no terminator of its own.
    std::string Text(int32_t p_iEntry) const
    {
        int32_t iField = 0;
        std::memcpy(&iField, m_viData.data() + 4 + 4 * p_iEntry, 4);
        return reinterpret_cast<const char*>(m_viData.data() + 4 + 4 * p_iEntry + iField + 4);
    }

    std::vector<uint8_t> m_viData;
    bool m_bLoaded = true;
};

// Each successful write raises the counter of its own entry by one, and the neighbouring entry's
// counter stays at 0. Text that is too long is cut and still counts as success: 9000 characters
// become 8191 plus the terminator.
TEST(TextSlotTest, WritesTheEntryAndCountsTheChange)
{
    CMemoryBlock xBlock(2);
    CTextSlot xSlot;
    xSlot.m_pxHolder = &xBlock;
    xSlot.m_iEntry = 1;
    EXPECT_TRUE(xSlot.SetText("first"));
    EXPECT_TRUE(xSlot.SetText("second"));
    EXPECT_EQ(xBlock.Text(1), "second");
    EXPECT_EQ(xBlock.Counter(1), 2);
    EXPECT_EQ(xBlock.Counter(0), 0);

    const std::string sLong(9000, 'x');
    EXPECT_TRUE(xSlot.SetText(sLong.c_str()));
    EXPECT_EQ(xBlock.Text(1).size(), 8191u);
}

// A refused write must leave the whole block as it was, the counter included.
TEST(TextSlotTest, BadEntriesWriteNothing)
{
    struct BadCase
    {
        const char* m_pkName;
        int32_t m_iEntry;
        // With two entries the block is 12 + 2 * kiEntryBytes long and field 0 is at byte 4. The
        // case that cuts the buffer therefore points 100 bytes before the end: the start is inside
        // the block but a whole entry doesn't fit. The offset -100 lands at byte -96.
        int32_t m_iOffset;  // put into entry 0's field; 0 keeps it
        bool m_bLoaded;
    };
    const BadCase kxCases[] = {
        {"no entry", -1, 0, true},
        {"beyond the count", 2, 0, true},
        {"negative index", -5, 0, true},
        {"offset past the end", 0, 1 << 20, true},
        {"offset before the block", 0, -100, true},
        {"offset cuts the buffer", 0, 12 + 2 * CTextSlot::kiEntryBytes - 4 - 100, true},
        {"not loaded", 0, 0, false},
    };
    for (const BadCase& rkCase : kxCases) {
        CMemoryBlock xBlock(2);
        if (rkCase.m_iOffset != 0) {
            xBlock.Put(4, rkCase.m_iOffset);
        }
        xBlock.m_bLoaded = rkCase.m_bLoaded;
        // Taken after the damaged offset is in place, and from the vector itself, because GetBlock
        // returns null in the unloaded case.
        const std::vector<uint8_t> viBefore = xBlock.m_viData;
        CTextSlot xSlot;
        xSlot.m_pxHolder = &xBlock;
        xSlot.m_iEntry = rkCase.m_iEntry;
        EXPECT_FALSE(xSlot.SetText("text")) << rkCase.m_pkName;
        EXPECT_EQ(xBlock.m_viData, viBefore) << rkCase.m_pkName;
    }
}

// ---- sky and shadow modules ----

TEST(SkyModulesTest, ShadowTypeIsClampedAndPicksTheCasterShader)
{
    CShadowModule xShadow;
    const std::pair<int32_t, int32_t> kxCases[] = {{-3, 0}, {2, 2}, {3, 3}, {9, 4}};
    for (const auto& rkCase : kxCases) {
        xShadow.SetShadowType(rkCase.first);
        EXPECT_EQ(xShadow.GetShadowType(), rkCase.second);
        EXPECT_EQ(xShadow.UsesAlphaCasterShader(), rkCase.second == 2 || rkCase.second == 3);
    }
    EXPECT_EQ(CShadowModule::ModuleID(), CEvtClass("SHADOW"));
}

}  // namespace
