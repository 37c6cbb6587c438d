/*
 * Tests the per-object colour, fade and sway calculations by comparing stored fields with
 * hand-worked values. The colour and fade cases reuse one record, so each setter call must
 * overwrite the previous result. The sway cases depend on call order, since each update is
 * measured against the time and local position kept from earlier ones.
 */
#include "veskGfx/veskObjShading.h"

#include <gtest/gtest.h>

using namespace Vesk;

namespace {

TEST(ObjShadingTests, ColoursAddTheScaledExtraAndClamp)
{
    CShadingRecord xRecord;
    for (float fFactor : {1.0f, 2.0f}) {
        // Green gives 128 + 128 = 256, clamped to 255; blue gives 0 + 128. Doubling the factor
        // must not change either.
        xRecord.SetColours(0xFF8000, 0x808080, 1.0f, fFactor);
        EXPECT_EQ(xRecord.m_aiCombined[0], 255) << fFactor;
        EXPECT_EQ(xRecord.m_aiCombined[1], 255) << fFactor;
        EXPECT_EQ(xRecord.m_aiCombined[2], 128) << fFactor;
    }
    EXPECT_EQ(xRecord.m_aiBase[1], 128);
    EXPECT_EQ(xRecord.m_aiExtra[2], 128);
    // A negative factor adds nothing rather than darkening the base.
    xRecord.SetColours(0x102030, 0x0A0A0A, 0.5f, -1.0f);
    EXPECT_EQ(xRecord.m_aiCombined[0], 0x10);
    xRecord.SetColours(0x102030, 0x0A0A0A, 0.5f, 1.0f);
    EXPECT_EQ(xRecord.m_aiCombined[2], 0x30 + 5);
}

TEST(ObjShadingTests, FadeRunsFromNearToFar)
{
    const float afRange[2] = {10.0f, 20.0f};
    struct SCase
    {
        float m_fDistance;
        uint32_t m_iFade;
    };
    CShadingRecord xRecord;
    // Opacity sits in the top byte; halfway, 127.5 becomes 0x80.
    for (const SCase& krCase : {SCase{5.0f, 0xFF000000u}, SCase{10.0f, 0xFF000000u}, SCase{15.0f, 0x80000000u},
                                SCase{20.0f, 0u}, SCase{30.0f, 0u}}) {
        xRecord.SetFade(krCase.m_fDistance, afRange);
        EXPECT_EQ(xRecord.m_iFade, krCase.m_iFade) << krCase.m_fDistance;
    }
}

Mat4 Translation(float p_fX, float p_fY, float p_fZ)
{
    Mat4 xOut;
    xOut.SetIdentity();
    // Row 3 holds the translation.
    xOut.At(3, 0) = p_fX;
    xOut.At(3, 1) = p_fY;
    xOut.At(3, 2) = p_fZ;
    return xOut;
}

TEST(ObjShadingTests, SwaySmoothsTheMotionInTheReferenceFrame)
{
    CRideSim xSim;
    xSim.Init(Vec3(0.0f, 0.0f, 1.0f), 0.5f, Vec3(2.0f, 2.0f, 2.0f));
    const Mat4 xReference = Translation(10.0f, 0.0f, 0.0f);
    EXPECT_TRUE(xSim.UpdateAt(1'000'000, xReference, Translation(10.0f, 0.0f, 0.0f)));
    EXPECT_FLOAT_EQ(xSim.m_vPrevLocal.z, 1.0f);
    // 0.1 s later the rider moved 0.1 along y: raw 0.2, c = 0.6.
    EXPECT_TRUE(xSim.UpdateAt(1'100'000, xReference, Translation(10.0f, 0.1f, 0.0f)));
    // From zero sway, 0.2 * 0.6 = 0.12.
    EXPECT_NEAR(xSim.m_vSway.y, 0.12f, 1e-5f);
    // Same microsecond: nothing changes.
    const Vec3 vBefore = xSim.m_vSway;
    EXPECT_FALSE(xSim.UpdateAt(1'100'000, xReference, Translation(10.0f, 5.0f, 0.0f)));
    EXPECT_EQ(xSim.m_vSway.y, vBefore.y);
    EXPECT_FLOAT_EQ(xSim.m_vPrevLocal.y, 0.1f);
    // A pause of 5 s counts as one: the sway is the raw value, clamped.
    EXPECT_TRUE(xSim.UpdateAt(6'100'000, xReference, Translation(10.0f, 5.0f, 0.0f)));
    // The rejected position was not stored, so the move is 5.0 - 0.1 = 4.9, and 4.9 * 2 = 9.8
    // clamps to 1.
    EXPECT_FLOAT_EQ(xSim.m_vSway.y, 1.0f);
    EXPECT_FLOAT_EQ(xSim.m_vSway.x, 0.0f);
}

TEST(ObjShadingTests, InactiveSwayTakesTheTimeOnly)
{
    CRideSim xSim;
    // Without Init the update reports false, yet still records the timestamp.
    EXPECT_FALSE(xSim.UpdateAt(5, Translation(0, 0, 0), Translation(1, 1, 1)));
    EXPECT_EQ(xSim.m_iLastUs, 5);
    EXPECT_FLOAT_EQ(xSim.m_vPrevLocal.x, 0.0f);
}

}  // namespace
