/*
 * Checks what a parameter set answers when it supplies only a count and values, and that camera
 * parameters can be edited through the same base interface by name.
 */
#include "veskCore/veskCamParams.h"
#include "veskCore/veskParamSet.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Vesk;

namespace {

// The least a parameter set must give: a count and its values.
class TwoValues : public CParamSet
{
public:
    int32_t GetCount() const override { return 2; }
    // An index out of range reads as 0.0, and SetValue ignores it.
    double GetValue(int32_t p_iIndex) const override { return InRange(p_iIndex) ? m_vfValues[p_iIndex] : 0.0; }
    void SetValue(int32_t p_iIndex, double p_fValue) override
    {
        if (InRange(p_iIndex)) {
            m_vfValues[p_iIndex] = p_fValue;
        }
    }

private:
    static bool InRange(int32_t p_iIndex) { return p_iIndex >= 0 && p_iIndex < 2; }
    double m_vfValues[2] = {};
};

// An editor's view: every parameter through the base, by name.
void SetByName(CParamSet& p_rxSet, const char* p_pkName, double p_fValue)
{
    const int32_t iIndex = p_rxSet.FindParam(p_pkName);
    // Keeps a failed lookup, -1, from reaching SetValue. It leaves only this helper; the calling
    // test goes on.
    ASSERT_GE(iIndex, 0) << p_pkName;
    p_rxSet.SetValue(iIndex, p_fValue);
}

}  // namespace

TEST(ParamSetBase, UnsetOperationsGiveTheGenericAnswers)
{
    TwoValues xSet;
    const CParamSet& krSet = xSet;
    EXPECT_STREQ(krSet.GetName().c_str(), "unnamed");
    EXPECT_STREQ(krSet.GetParamName(0).c_str(), "value");
    EXPECT_EQ(krSet.GetParamType(1), 3);
    // The default limits are the finite ends of double, so they restrict no finite value.
    EXPECT_EQ(krSet.GetMin(0), -1.7976931348623157e308);
    EXPECT_EQ(krSet.GetMax(0), 1.7976931348623157e308);
    // Both parameters carry the default name, and the search returns the first.
    EXPECT_EQ(krSet.FindParam("value"), 0);
    EXPECT_EQ(krSet.FindParam("other"), -1);
    EXPECT_EQ(krSet.FindParam(nullptr), -1);
}

TEST(ParamSetBase, CameraIsEditedGenericallyByName)
{
    CCameraParams xCam;
    CParamSet& rxSet = xCam;
    SetByName(rxSet, "lookat_z", 12.0);
    SetByName(rxSet, "aspect", 1.6);
    SetByName(rxSet, "z_far", 5000.0);
    EXPECT_EQ(xCam.m_vLookAt.z, 12.0f);
    // The double is narrowed to float on storing, so the float literal compares exactly.
    EXPECT_EQ(xCam.m_fAspect, 1.6f);
    EXPECT_EQ(xCam.m_fZFar, 5000.0f);
    // Names are matched by case.
    EXPECT_EQ(rxSet.FindParam("Eye_X"), -1);
    EXPECT_EQ(rxSet.FindParam("eye_x"), 0);
}
