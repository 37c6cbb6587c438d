/*
 * Checks how material flag words become render states, shader choices and shader constants. The
 * fixture builds the presets and then the state lists from them once per suite; Compose merges the
 * lists that a pair of flag words selects, and Value and Stage look up what ended in the merged
 * list. The remaining tests call the choice and constant functions directly and compare their
 * results with fixed tables or with values worked out by hand. Stencil marks are shared by the
 * Compose calls of one test, so the order of those calls matters there.
 */
#include "veskCore/veskMaterialConsts.h"
#include "veskCore/veskMaterialFlags.h"
#include "veskCore/veskMaterialShaderChoice.h"
#include "veskCore/veskStateTable.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vesk;

namespace {

// The material manager's presets and the renderer's lists, built once.
class MaterialFlagsTest : public ::testing::Test
{
protected:
    // The presets must be built first because the state lists are derived from them. Both are
    // static and shared by the fixture's tests, so a test that needs other lists builds its own,
    // as the party colour test does.
    static void SetUpTestSuite()
    {
        ms_xPresets.Build();
        ms_xLists.BuildStateLists(ms_xPresets, true);
    }

    // m_xMarks belongs to the fixture: it carries over from one Compose call to the next within a
    // test and starts fresh in the next test. Lighting is reported as available, and the party
    // table is null unless the test sets m_pkParty.
    CMatComposeResult Compose(uint32_t p_iLo, uint32_t p_iHi, bool p_bMapPass = false)
    {
        CMatComposeInput xIn;
        xIn.m_iLo = p_iLo;
        xIn.m_iHi = p_iHi;
        xIn.m_bShadowMapPass = p_bMapPass;
        xIn.m_bLightingAvailable = true;
        xIn.m_pkPartyTable = m_pkParty;
        CMatComposeResult xOut;
        MatComposeStates(ms_xLists, ms_xPresets, xIn, m_xMarks, xOut);
        return xOut;
    }

    // Gives -1 when the list doesn't hold the state, which differs from a state set to 0. The
    // 64-bit result keeps a real value of 0xFFFFFFFF apart from that -1.
    static int64_t Value(const CRenderStateList& p_krList, uint32_t p_iState)
    {
        const int32_t i = p_krList.FindValue(static_cast<int32_t>(p_iState));
        return i < 0 ? -1 : static_cast<int64_t>(p_krList.GetValues()[i].m_iValue);
    }

    // The same lookup for a texture stage state. FindStage takes the state before the stage, the
    // reverse of this helper's order.
    static int64_t Stage(const CRenderStateList& p_krList, int32_t p_iStage, uint32_t p_iState)
    {
        const int32_t i = p_krList.FindStage(static_cast<int32_t>(p_iState), p_iStage);
        return i < 0 ? -1 : static_cast<int64_t>(p_krList.GetStages()[i].m_iValue);
    }

    static CMaterialPresets ms_xPresets;
    static CMaterialStateLists ms_xLists;
    CMaterialStencilMarks m_xMarks;
    const uint32_t* m_pkParty = nullptr;
};

CMaterialPresets MaterialFlagsTest::ms_xPresets;
CMaterialStateLists MaterialFlagsTest::ms_xLists;

// Flag 0x1 turns the alpha test on with reference 128; 0x40 lowers it to 96, 0x80 to 64, and both
// together to 32. The threshold is the reference divided by 255, except that 128 gives exactly
// 0.5. Flag 0x2 without 0x1 leaves the threshold at 0.
TEST_F(MaterialFlagsTest, AlphaTestReferenceAndThresholdFollowBits40And80)
{
    const struct
    {
        uint32_t m_iLo;
        int64_t m_iRef;
        float m_fThreshold;
    } axCases[] = {{0x1, 128, 0.5f},
                   {0x1 | 0x40, 96, 96.0f / 255},
                   {0x1 | 0x80, 64, 64.0f / 255},
                   {0x1 | 0x40 | 0x80, 32, 32.0f / 255},
                   {0x2, -2, 0.0f}};
    for (const auto& krCase : axCases) {
        const CMatComposeResult xOut = Compose(krCase.m_iLo, 0);
        EXPECT_FLOAT_EQ(xOut.m_fAlphaThreshold, krCase.m_fThreshold) << std::hex << krCase.m_iLo;
        // The reference -2 marks the row without an alpha test, for which just the threshold is
        // compared.
        if (krCase.m_iRef >= 0) {
            EXPECT_EQ(Value(xOut.m_xList, RS_ALPHATESTENABLE), 1);
            // The 128 list relies on the presets' reference.
            if (krCase.m_iRef != 128) {
                EXPECT_EQ(Value(xOut.m_xList, RS_ALPHAREF), krCase.m_iRef) << std::hex << krCase.m_iLo;
            }
        }
    }
    EXPECT_EQ(Value(ms_xLists.m_xAlphaTest128, RS_ALPHAREF), Value(ms_xPresets.m_xAlphaTestOn, RS_ALPHAREF));
}

// In the shadow map pass merging ends after the base list, here the alpha blend list chosen by
// 0x2. The other flags must not change the cull mode, and the high bit 0x8000 must not set the
// mark that it sets in the stencil test.
TEST_F(MaterialFlagsTest, TheShadowMapPassTakesOnlyTheBaseList)
{
    const CMatComposeResult xOut = Compose(0x2 | 0x100 | 0x400, 0x8000, true);
    EXPECT_TRUE(xOut.m_bBaseOnly);
    EXPECT_EQ(Value(xOut.m_xList, RS_ZWRITEENABLE), Value(ms_xLists.m_xAlphaBlend, RS_ZWRITEENABLE));
    EXPECT_EQ(Value(xOut.m_xList, RS_CULLMODE), CULL_CCW);
    EXPECT_FLOAT_EQ(xOut.m_fAlphaThreshold, 0.0f);
    EXPECT_FALSE(m_xMarks.m_bHigh);
}

// A result of 0 means that a list switched the stencil off, while -1 means that no merged list
// touched it. The reference and mask numbers are sums of bits: 128 for the high mark, 1 for mark
// A, 2 for mark C and 4 * (group + 1) for a group.
TEST_F(MaterialFlagsTest, StencilModesChooseTheirMarkListsAndSetTheMarks)
{
    // A | B | C without the high bit: stencil off.
    CMatComposeResult xOut = Compose(0x100000 | 0x200000 | 0x400000, 0);
    EXPECT_EQ(Value(xOut.m_xList, RS_STENCILENABLE), 0);
    // A | B: no stencil list at all.
    xOut = Compose(0x100000 | 0x200000, 0);
    EXPECT_EQ(Value(xOut.m_xList, RS_STENCILENABLE), -1);
    // B, party index 5, high bit: group 5's high mark.
    xOut = Compose(0x200000 | (5u << 25), 0x8000);
    // Group 5 gives 4 * 6 = 24, and the high bit adds 128, which makes 152.
    EXPECT_EQ(Value(xOut.m_xList, RS_STENCILREF), 152);
    // 188 is 128 + 60: the high bit plus bits 2 to 5, which hold the group number.
    EXPECT_EQ(Value(xOut.m_xList, RS_STENCILWRITEMASK), 188);
    EXPECT_TRUE(m_xMarks.m_abGroup[5]);
    EXPECT_TRUE(m_xMarks.m_bHigh);
    // The marks record what has been drawn so far, so C must still be clear here although the
    // first call had its flag set; that call only switched the stencil off.
    EXPECT_FALSE(m_xMarks.m_bMarkC);
    // A with additive colour: stencil off; A alone: mark A; C: mark C drawn.
    EXPECT_EQ(Value(Compose(0x100000 | 0x4, 0).m_xList, RS_STENCILENABLE), 0);
    // 129 is 128 + 1, so mark A also writes the high bit, even though 0x8000 is not set here.
    EXPECT_EQ(Value(Compose(0x100000, 0).m_xList, RS_STENCILWRITEMASK), 129);
    // 130 is 128 + 2, the high mark together with mark C.
    EXPECT_EQ(Value(Compose(0x400000, 0x8000).m_xList, RS_STENCILREF), 130);
    EXPECT_TRUE(m_xMarks.m_bMarkC);
}

// Lists are merged in a fixed order and a later value replaces an earlier one. The list for
// 0x20000 comes after the alpha test list for 0x1, so the alpha test ends up off although 0x1
// asked for it.
TEST_F(MaterialFlagsTest, LaterMergesWinAndEnvironmentFactorFollowsTheLevel)
{
    CMatComposeResult xOut = Compose(0x1 | 0x20000, 0);
    EXPECT_EQ(Value(xOut.m_xList, RS_ZFUNC), CMP_EQUAL);
    EXPECT_EQ(Value(xOut.m_xList, RS_ALPHATESTENABLE), 0);
    xOut = Compose(0x8, 5);
    // The level comes from the high flag word and fills all four bytes with level * 16 + 15: level
    // 5 gives 95, or 0x5F. Level 15 reaches 0xFF, and level 0 still leaves 0x0F.
    EXPECT_EQ(Value(xOut.m_xList, RS_TEXTUREFACTOR), 0x5F5F5F5F);
    EXPECT_EQ(MatEnvFactor(15), 0xFFFFFFFFu);
    EXPECT_EQ(MatEnvFactor(0), 0x0F0F0F0Fu);
    // Unlit, or no light renderer: lighting off.
    EXPECT_EQ(Value(Compose(0x200, 0).m_xList, RS_LIGHTING), 0);
    EXPECT_EQ(Value(Compose(0, 0).m_xList, RS_LIGHTING), 1);
}

// The column comes from the bits at 25 and the row from the bits at 28, and the table is read at
// column + 8 * row. Rows 5 to 7 fit into the flag bits but must be refused: row 5 with column 7
// would already be index 47.
TEST_F(MaterialFlagsTest, PartyColourComesFromTheTableAndRowsPastFiveApplyNothing)
{
    uint32_t aiTable[kiPartyColumns * kiPartyRows];
    for (int32_t i = 0; i < kiPartyColumns * kiPartyRows; ++i) {
        // Gives each entry its own colour, so a swapped row and column would show. Column 3, row 2
        // is index 19 and holds 0xFF132639, while the swapped index 26 holds another value.
        aiTable[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010203);
    }
    m_pkParty = aiTable;
    // Both bits are needed: 0x1000 asks for the party colour, and without bit 24 it is not
    // applied, as a later check shows.
    const uint32_t iBase = 0x1000 | 0x1000000;
    CMatComposeResult xOut = Compose(iBase | (3u << 25) | (2u << 28), 0);
    ASSERT_TRUE(xOut.m_bParty);
    EXPECT_EQ(xOut.m_iPartyColor, aiTable[3 + 8 * 2]);
    EXPECT_EQ(Value(xOut.m_xList, RS_TEXTUREFACTOR), aiTable[3 + 8 * 2]);
    EXPECT_EQ(Stage(xOut.m_xList, 1, TSS_COLOROP), TOP_MODULATE2X);
    for (uint32_t iRow : {5u, 6u, 7u}) {
        xOut = Compose(iBase | (7u << 25) | (iRow << 28), 0);
        EXPECT_FALSE(xOut.m_bParty) << iRow;
        EXPECT_EQ(Value(xOut.m_xList, RS_TEXTUREFACTOR), -1);
    }
    // Bit 24 missing, or no table: nothing.
    EXPECT_FALSE(Compose(0x1000, 0).m_bParty);
    m_pkParty = nullptr;
    EXPECT_FALSE(Compose(iBase, 0).m_bParty);

    CMaterialStateLists xSigned;
    // The second argument picks the colour operation of stage 1: TOP_MODULATE2X when true, as in
    // the shared lists, and TOP_ADDSIGNED when false. Local lists keep this variant away from the
    // other tests.
    xSigned.BuildStateLists(ms_xPresets, false);
    EXPECT_EQ(Stage(xSigned.m_xPartyColor, 1, TSS_COLOROP), TOP_ADDSIGNED);
}

// Group i is stored as i + 1 in bits 2 to 5, so references run from 4 to 32 and a group's
// reference can't be mistaken for a cleared stencil. The test lists add bit 0, and their mask 61
// is 60 + 1, which compares the group bits and bit 0 but ignores bit 1 and the high bit.
TEST(MaterialStateListsTest, MarkAndTestListsCarryTheStencilLayout)
{
    CMaterialPresets xPresets;
    xPresets.Build();
    CMaterialStateLists xLists;
    xLists.BuildStateLists(xPresets, true);
    // Repeats the fixture's Value, which is a protected member and out of reach for a plain TEST.
    auto Val = [](const CRenderStateList& p_krList, uint32_t p_iState) {
        const int32_t i = p_krList.FindValue(static_cast<int32_t>(p_iState));
        return i < 0 ? -1 : static_cast<int64_t>(p_krList.GetValues()[i].m_iValue);
    };
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(Val(xLists.m_axMarkGroup[i], RS_STENCILREF), 4 * (i + 1));
        EXPECT_EQ(Val(xLists.m_axTestGroup[i], RS_STENCILREF), 4 * (i + 1) + 1);
        EXPECT_EQ(Val(xLists.m_axTestGroup[i], RS_STENCILMASK), 61);
        EXPECT_EQ(Val(xLists.m_axStencilEqualBit[i], RS_STENCILREF), 1 << i);
    }
    EXPECT_EQ(Val(xLists.m_xShadowVolumeBackZFail, RS_STENCILZFAIL), STENCILOP_DECR);
    // The z-fail variant counts on depth failure, so its list must not bring a pass operation
    // along.
    EXPECT_EQ(Val(xLists.m_xShadowVolumeBackZFail, RS_STENCILPASS), -1);
    EXPECT_EQ(Val(xLists.m_xShadowVolumeBack, RS_CULLMODE), CULL_CW);
    EXPECT_EQ(Val(xLists.m_xDefault, RS_LIGHTING), 0);
    EXPECT_EQ(Val(xLists.m_xOpaqueLit, RS_LIGHTING), 1);
    EXPECT_EQ(Val(xLists.m_xColorAdd, RS_SRCBLEND), Val(xPresets.m_xBlendColorAdd, RS_SRCBLEND));
    xLists.ClearStateLists();
    EXPECT_EQ(xLists.m_xOpaqueLit.GetValues().NumEntries(), 0);
}

// Each row gives the family, the two flag words, the pass switches and the shadow type, then the
// wanted vertex shader, pixel shader and constant mask. In family 3 the mask shows its parts: 0xF
// for the plain variant, 0x40 more when receiving shadows and 0x100 more with environment flag
// 0x8, so both give 0x14F. In the map pass of family 1, shadow types 2 and 3 switch the pixel
// shader from 4 to 22, the same two types for which UsesAlphaCasterShader is true.
TEST(MaterialShaderChoiceTest, TheChoiceTableGivesShadersAndConstantGroups)
{
    CMatShaderTweaks xT;
    const struct
    {
        int32_t m_iFamily;
        uint32_t m_iLo, m_iHi;
        bool m_bMap, m_bReceive, m_bNormal, m_bSimple, m_bDepthEq;
        int32_t m_iShadowType;
        CMatShaderChoice m_xWant;
    } axCases[] = {
        {0, 0, 0, false, true, false, false, false, -1, {10, 23, 0x24F}},
        {0, 0, 0, true, false, false, false, false, -1, {11, 4, 0x220}},
        {0, 0, 0, false, false, false, false, false, -1, {8, 0, 0x20F}},
        {1, 0, 0, true, false, false, false, false, -1, {3, 4, 0}},
        {1, 0, 0, true, false, false, false, false, 2, {3, 22, 0}},
        {1, 0, 0, true, false, false, false, false, 3, {3, 22, 0}},
        {1, 0, 0, true, false, false, false, false, 1, {3, 4, 0}},
        {1, 0, 0, false, true, false, false, true, -1, {17, 16, 0x4F}},
        {1, 0, 0, false, true, false, true, false, -1, {18, 0, 0}},
        {1, 0x8, 0, false, false, true, false, false, -1, {2, 3, 0x117}},
        {1, 0, 0, false, true, true, false, false, -1, {2, 2, 0x17}},
        {1, 0x8, 0, false, true, false, false, false, -1, {6, 6, 0x14F}},
        {1, 0, 0, false, true, false, false, false, -1, {5, 5, 0}},
        {1, 0, 0x10000, false, true, false, false, false, -1, {0, 0, 0}},
        {1, 0, 0, false, false, false, false, false, -1, {0, 0, 0}},
        {2, 0, 0, false, true, false, false, false, -1, {9, 0, 0}},
        {3, 0, 0, true, false, false, false, false, -1, {13, 10, 0x20}},
        {3, 0, 0, false, false, true, false, false, -1, {15, 11, 0x17}},
        {3, 0, 0, false, true, true, false, false, -1, {16, 13, 0x57}},
        {3, 0x8, 0, false, false, false, false, false, -1, {20, 19, 0x10F}},
        {3, 0, 0, false, false, false, false, false, -1, {12, 9, 0xF}},
        {3, 0x8, 0, false, true, false, false, false, -1, {21, 20, 0x14F}},
        {3, 0, 0, false, true, false, false, false, -1, {14, 12, 0x4F}},
        {4, 0, 0, false, true, false, false, false, -1, {17, 16, 0x4F}},
        {4, 0, 0, false, false, false, false, false, -1, {0, 0, 0}},
        {5, 0, 0, false, false, false, false, false, -1, {19, 0, 0x81}},
        {6, 0, 0, false, false, false, false, false, -1, {22, 24, 0x40F}},
    };
    for (const auto& krCase : axCases) {
        CMatShaderPass xPass;
        xPass.m_bMapPass = krCase.m_bMap;
        xPass.m_bReceivePass = krCase.m_bReceive;
        xPass.m_bNormalMap = krCase.m_bNormal;
        xPass.m_bSimpleReceiver = krCase.m_bSimple;
        xPass.m_bDepthEqual = krCase.m_bDepthEq;
        xPass.m_iShadowType = krCase.m_iShadowType;
        // The tweaks keep their defaults throughout this table; TweaksSteerTheChoice covers the
        // changed ones.
        const CMatShaderChoice xGot = MatChooseShaders(krCase.m_iFamily, krCase.m_iLo, krCase.m_iHi, xPass, xT);
        const auto& krWant = krCase.m_xWant;
        // Rows have no names, so a vertex shader mismatch prints the wanted pixel shader, and the
        // checks below print the wanted vertex shader, to help find the row.
        EXPECT_EQ(xGot.m_iVS, krWant.m_iVS) << "family " << krCase.m_iFamily << " ps " << krWant.m_iPS;
        EXPECT_EQ(xGot.m_iPS, krWant.m_iPS) << "family " << krCase.m_iFamily << " vs " << krWant.m_iVS;
        EXPECT_EQ(xGot.m_iMask, krWant.m_iMask) << "family " << krCase.m_iFamily << " vs " << krWant.m_iVS;
    }
}

// The tweaks and the pass are changed step by step and not reset, so each expectation depends on
// the lines above it. Moving a check can change its result.
TEST(MaterialShaderChoiceTest, TweaksSteerTheChoice)
{
    CMatShaderTweaks xT;
    CMatShaderPass xReceive;
    xReceive.m_bReceivePass = true;
    xT.m_bBillCloudShaderFast = false;
    // With the fast shader switched off, the receiving pass uses pixel shader 5 where the choice
    // table has 23.
    EXPECT_EQ(MatChooseShaders(SF_BillCloud, 0, 0, xReceive, xT).m_iPS, 5);
    xT.m_bBillCloudShadowed = false;
    // Without shadowing, the receiving pass falls back to vertex shader 8, which the choice table
    // gives for a pass that receives nothing.
    EXPECT_EQ(MatChooseShaders(SF_BillCloud, 0, 0, xReceive, xT).m_iVS, 8);
    xReceive.m_bNormalMap = true;
    // Filters 0, 1 and 2 pick pixel shaders 13, 14 and 15. Filter 3 is outside that set and gives
    // 0.
    const int32_t aiWant[4] = {13, 14, 15, 0};
    for (int32_t iFilter = 0; iFilter < 4; ++iFilter) {
        xT.m_iShadowMapFilter = iFilter;
        EXPECT_EQ(MatChooseShaders(SF_Skinned, 0, 0, xReceive, xT).m_iPS, aiWant[iFilter]) << iFilter;
    }
    xReceive.m_bNormalMap = false;
    xReceive.m_bDepthEqual = true;
    xT.m_bGrassFastShader = false;
    // With the grass tweak off, the depth-equal switch loses its effect: the mesh gets the
    // ordinary receiving shader 5 instead of 17.
    EXPECT_EQ(MatChooseShaders(SF_Mesh, 0, 0, xReceive, xT).m_iVS, 5);
    // Environment mapping off: the plain variants.
    xT.m_bEnvironmentMapping = false;
    EXPECT_EQ(MatChooseShaders(SF_Skinned, 0x8, 0, CMatShaderPass(), xT).m_iVS, 12);
    // Some bits refine others in the second argument. Adding 0x4000 to 0x400 turns SF_BillCloud
    // into SF_Family5, and adding 0x2000 to 0x100000 turns SF_River into SF_Family4, so the
    // combinations have to be tested before the single bits.
    EXPECT_EQ(MatFamilyOf(0x10000, 0x800), SF_Sky);
    EXPECT_EQ(MatFamilyOf(0x10000, 0x4400), SF_Family5);
    EXPECT_EQ(MatFamilyOf(0x10000, 0x400), SF_BillCloud);
    EXPECT_EQ(MatFamilyOf(0x10000, 0x2000), SF_Skinned);
    EXPECT_EQ(MatFamilyOf(0, 0x102000), SF_Family4);
    EXPECT_EQ(MatFamilyOf(0, 0x100000), SF_River);
    EXPECT_EQ(MatFamilyOf(0, 0), SF_Mesh);
}

// The tolerance grows with the expected value: about 1e-5 near zero, but about 100 for the sun
// position's 1e7, where neighbouring floats are already 1 apart.
void ExpectVec4(const float* p_pkGot, float p_fX, float p_fY, float p_fZ, float p_fW, const char* p_pkWhat)
{
    EXPECT_NEAR(p_pkGot[0], p_fX, 1e-5f * (1.0f + std::fabs(p_fX))) << p_pkWhat;
    EXPECT_NEAR(p_pkGot[1], p_fY, 1e-5f * (1.0f + std::fabs(p_fY))) << p_pkWhat;
    EXPECT_NEAR(p_pkGot[2], p_fZ, 1e-5f * (1.0f + std::fabs(p_fZ))) << p_pkWhat;
    EXPECT_NEAR(p_pkGot[3], p_fW, 1e-5f * (1.0f + std::fabs(p_fW))) << p_pkWhat;
}

// For fog from 100 to 300 the values are 1 / 200 = 0.005 and 300 / 200 = 1.5, so 1.5 - 0.005 *
// distance runs from 1 at the start to 0 at the end. With fog off, 0 and 1 make the same formula
// constantly 1. Environment strength is (level + 1) / 16 in the colour channels with alpha 1.
// Ambient is the product of two colours per channel, or white when the material is unlit.
TEST(MaterialConstsTest, FogEnvironmentAndAmbientValues)
{
    float af[4];
    MatFogParams(false, 100, 300, af);
    ExpectVec4(af, 0, 1, 0, 0, "fog off");
    MatFogParams(true, 100, 300, af);
    ExpectVec4(af, 0.005f, 1.5f, 0, 0, "fog 100-300");
    // End equal to start: finite values.
    MatFogParams(true, 200, 200, af);
    // An end equal to the start would divide by zero, and infinity or NaN would then spread
    // through the fog result.
    EXPECT_TRUE(std::isfinite(af[0]) && std::isfinite(af[1]));
    MatEnvStrength(15, af);
    ExpectVec4(af, 1, 1, 1, 1, "level 15");
    MatEnvStrength(0, af);
    ExpectVec4(af, 0.0625f, 0.0625f, 0.0625f, 1, "level 0");
    MatAmbient(true, 0xFF808080u, 0xFFFF0000u, af);
    ExpectVec4(af, 128.0f / 255, 0, 0, 1, "ambient");
    MatAmbient(false, 0, 0, af);
    ExpectVec4(af, 1, 1, 1, 1, "unlit ambient");
}

// The different light types are brought into one register layout. A w of -2 in the position lies
// below any cosine, so a cone comparison against it can't cut off a sun or point light, and a spot
// stores the cosine of half its outer cone there.
TEST(MaterialConstsTest, LightRegistersOfEachLightType)
{
    CLightDesc xSun;
    xSun.m_iType = LT_Directional;
    xSun.m_vDirection = Vec3(0, 0, -1);
    xSun.m_iDiffuse = 0xFFFF8000u;
    xSun.m_iSpecular = 0xFF0000FFu;
    CMatLightRegisters xRegs;
    MatLightRegisters(xSun, 8.0f, xRegs);
    // A directional light has no position, so one is placed 1e7 units against its direction, far
    // enough for its rays to be practically parallel.
    ExpectVec4(xRegs.m_aafReg[kiMatRegPosition], 0, 0, 1e7f, -2, "sun position");
    ExpectVec4(xRegs.m_aafReg[kiMatRegDirection], 0, 0, -1, 1, "sun direction");
    // The sun doesn't fade with distance: the constant term is 1 even though this light's
    // attenuation was left at its defaults.
    ExpectVec4(xRegs.m_aafReg[kiMatRegAttenuation], 1, 0, 0, 0, "sun attenuation");
    ExpectVec4(xRegs.m_aafReg[kiMatRegDiffuse], 1, 128.0f / 255, 0, 0, "sun diffuse");
    ExpectVec4(xRegs.m_aafReg[kiMatRegSpecular], 0, 0, 1, 8, "sun specular");

    CLightDesc xPoint;
    xPoint.m_vPosition = Vec3(3, 0, 4);
    xPoint.m_afAttenuation[1] = 0.5f;
    MatLightRegisters(xPoint, 0.0f, xRegs);
    ExpectVec4(xRegs.m_aafReg[kiMatRegPosition], 3, 0, 4, -2, "point position");
    // A point light's direction runs from its position to the origin: (3, 0, 4) has length 5,
    // which gives (-0.6, 0, -0.8).
    ExpectVec4(xRegs.m_aafReg[kiMatRegDirection], -0.6f, 0, -0.8f, 1, "point direction");
    ExpectVec4(xRegs.m_aafReg[kiMatRegAttenuation], 0, 0.5f, 0, 0, "point attenuation");
    // At the origin that length is 0. The result must be a zero direction and not a division by
    // zero.
    xPoint.m_vPosition = Vec3();
    MatLightRegisters(xPoint, 0.0f, xRegs);
    ExpectVec4(xRegs.m_aafReg[kiMatRegDirection], 0, 0, 0, 1, "point at the origin");

    CLightDesc xSpot;
    xSpot.m_iType = LT_Spot;
    xSpot.m_vDirection = Vec3(0, 2, 0);
    xSpot.m_fInnerCone = 1.0f;
    xSpot.m_fOuterCone = 2.0f;
    MatLightRegisters(xSpot, 0.0f, xRegs);
    EXPECT_NEAR(xRegs.m_aafReg[kiMatRegPosition][3], std::cos(1.0f), 1e-6f);
    // The factor is the inverse of the cosine gap between the half cones: 1 / (0.878 - 0.540),
    // about 2.96. It scales the fall-off to run from 0 at the outer cone to 1 at the inner one.
    EXPECT_NEAR(xRegs.m_aafReg[kiMatRegDirection][3], 1.0f / (std::cos(0.5f) - std::cos(1.0f)), 1e-3f);
    // Equal cones: finite.
    xSpot.m_fInnerCone = xSpot.m_fOuterCone;
    MatLightRegisters(xSpot, 0.0f, xRegs);
    EXPECT_TRUE(std::isfinite(xRegs.m_aafReg[kiMatRegDirection][3]));
}

// Eight lights of five registers each make the 40 rows. Three lights fill rows 0 to 14, and the
// rest must be cleared so that leftover values can't light anything.
TEST(MaterialConstsTest, EightLightBlockZeroesUnusedLights)
{
    CLightDesc axLights[3];
    for (CLightDesc& rxLight : axLights) {
        rxLight.m_iDiffuse = 0xFFFFFFFFu;
        rxLight.m_vPosition = Vec3(1, 2, 3);
    }
    float aafBlock[40][4];
    for (auto& rafReg : aafBlock) {
        for (float& rfValue : rafReg) {
            // A nonzero fill shows up any register that the call leaves unwritten.
            rfValue = 7.0f;
        }
    }
    MatEightLightBlock(axLights, 3, 1.0f, aafBlock);
    // Row 10 is the first register of the third light, the last one in use.
    EXPECT_FLOAT_EQ(aafBlock[2 * 5][0], 1.0f);
    for (int32_t r = 15; r < 40; ++r) {
        ExpectVec4(aafBlock[r], 0, 0, 0, 0, "unused light");
    }
}

// The output is three rows with the translation in the fourth column, whereas Mat4 keeps it in row
// 3. Scale 2 on an identity rotation therefore gives 0.5 on the diagonal.
TEST(MaterialConstsTest, BillCloudOffsetInvertsRotationAndScale)
{
    Mat4 xR;
    xR.SetIdentity();
    float aafOut[3][4];
    MatBillCloudOffset(xR, 2.0f, nullptr, aafOut);
    ExpectVec4(aafOut[0], 0.5f, 0, 0, 0, "row 0");
    ExpectVec4(aafOut[2], 0, 0, 0.5f, 0, "row 2");
    // A translation in R is dropped; W multiplies from the right.
    xR.At(3, 0) = 5.0f;
    Mat4 xW;
    xW.SetIdentity();
    xW.At(3, 1) = 4.0f;
    // The 5 stored in xR must vanish, so row 0 ends in 0, while the 4 that xW holds at (3, 1)
    // appears as the last value of row 1.
    MatBillCloudOffset(xR, 1.0f, &xW, aafOut);
    ExpectVec4(aafOut[0], 1, 0, 0, 0, "row 0 with W");
    ExpectVec4(aafOut[1], 0, 1, 0, 4, "row 1 with W");
}

}  // namespace
