/*
 * Supplies what the path tests share, so that each test can state its input as literals and its
 * expectation as one call. MakePath turns absolute key times into a finished path, Hex turns
 * readable text into the bytes to compare or read, and ExpectSamePath decides whether a path
 * survived a trip. CHeights and CLines stand in for the interfaces a path calls back into.
 */
#pragma once
// Fixtures of the path tests: paths made from key lists, comparisons, a
// height provider and a line sink that records.
#include "ModelTestSupport.h"
#include "zem/zemVisPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vispathtest {

using Bytes = std::vector<uint8_t>;
using ZEM::CVisualisationPath;

struct SKey
{
    float x, y, z;
    double m_fTime;  // absolute
};

inline CVisualisationPath MakePath(const std::vector<SKey>& p_krKeys, uint32_t p_dwFlags = 0)
{
    CVisualisationPath xPath;
    // The start is set before keys are added, since their ticks count from it; an empty list
    // starts at 0.
    xPath.Reset(p_krKeys.empty() ? 0.0 : p_krKeys[0].m_fTime, true);
    xPath.SetFlags(p_dwFlags);
    for (const SKey& krKey : p_krKeys) {
        xPath.AddPosKey(Vec3(krKey.x, krKey.y, krKey.z), krKey.m_fTime);
    }
    // Has to follow the last key, as the end time is worked out from the keys.
    xPath.CalcEndTime();
    return xPath;
}

// Spaces may stand between pairs but not inside one, and a single digit left at the end is
// ignored. Text that is not hexadecimal makes std::stoi throw.
inline Bytes Hex(const std::string& p_krText)
{
    Bytes viBytes;
    for (size_t i = 0; i + 1 < p_krText.size();) {
        if (p_krText[i] == ' ') {
            ++i;
            continue;
        }
        viBytes.push_back(static_cast<uint8_t>(std::stoi(p_krText.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return viBytes;
}

inline void ExpectVec(const Vec3& p_krvGot, float p_fX, float p_fY, float p_fZ, float p_fTolerance = 1e-4f)
{
    EXPECT_NEAR(p_krvGot.x, p_fX, p_fTolerance);
    EXPECT_NEAR(p_krvGot.y, p_fY, p_fTolerance);
    EXPECT_NEAR(p_krvGot.z, p_fZ, p_fTolerance);
}

// Flags, times and every key field alike.
inline void ExpectSamePath(const CVisualisationPath& p_krA, const CVisualisationPath& p_krB)
{
    EXPECT_EQ(p_krA.GetFlags(), p_krB.GetFlags());
    EXPECT_DOUBLE_EQ(p_krA.GetStartTime(), p_krB.GetStartTime());
    EXPECT_DOUBLE_EQ(p_krA.GetEndTime(), p_krB.GetEndTime());
    // The ASSERTs on the counts keep the loops below within both paths. They leave only this
    // helper, so the calling test goes on.
    ASSERT_EQ(p_krA.NumPosKeys(), p_krB.NumPosKeys());
    ASSERT_EQ(p_krA.NumRotKeys(), p_krB.NumRotKeys());
    for (int32_t i = 0; i < p_krA.NumPosKeys(); ++i) {
        EXPECT_EQ(p_krA.GetPosKey(i).m_iTicks, p_krB.GetPosKey(i).m_iTicks) << "pos key " << i;
        ExpectVec(p_krA.GetPosKey(i).m_vPos, p_krB.GetPosKey(i).m_vPos.x, p_krB.GetPosKey(i).m_vPos.y,
                  p_krB.GetPosKey(i).m_vPos.z, 0.0f);
    }
    for (int32_t i = 0; i < p_krA.NumRotKeys(); ++i) {
        const Quat& krA = p_krA.GetRotKey(i).m_xRot;
        const Quat& krB = p_krB.GetRotKey(i).m_xRot;
        EXPECT_EQ(p_krA.GetRotKey(i).m_iTicks, p_krB.GetRotKey(i).m_iTicks) << "rot key " << i;
        // Compares exactly, so a quaternion and its negation count as different although they turn
        // alike.
        EXPECT_TRUE(krA.x == krB.x && krA.y == krB.y && krA.z == krB.z && krA.w == krB.w) << "rot key " << i;
    }
}

// Ground at half of x plus 1, the sea at 5.
class CHeights : public ZEM::IVisPathHeights
{
public:
    // Gives 3 at x 4, under the sea, and 11 at x 20, above it; the two meet at x 8.
    float GetGroundHeight(float p_fX, float /*p_fY*/) const override { return p_fX * 0.5f + 1.0f; }
    float GetSeaLevel() const override { return 5.0f; }
};

class CLines : public ZEM::IVisPathLines
{
public:
    struct SLine
    {
        Vec3 m_vFrom;
        Vec3 m_vTo;
        uint32_t m_dwColor;
    };
    void DrawLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_dwColor) override
    {
        m_vxLines.push_back({p_krvFrom, p_krvTo, p_dwColor});
    }
    // Lines stay in drawing order and add up over calls until a test clears them.
    std::vector<SLine> m_vxLines;
};

}  // namespace vispathtest
