/*
 * Checks how parts of a stage are hidden or shifted vertically while one set of flags gives way to
 * another. A test describes a transition with StageAToB, adds it to a mask built over a list of
 * parts, sets m_fRise and m_fSink on the stored record, and reads the resulting heights through
 * StageOffsets. The first test fixes the arithmetic; the others cover hidden leavers, several
 * transitions at once, transitions without effect, groups without a usable top, and the combined
 * flag masks.
 */
#include "veskLogic/veskStagePartMask.h"

#include <gtest/gtest.h>

#include <vector>

using Vesk::CStagePartMask;
using Vesk::IStageParts;
using Vesk::SStageTransitionDesc;

namespace {

// Flag bits of the fixture: stages A, B, C, D, rise and sink bits, groups.
constexpr uint32_t kiStageA = 0x1;
constexpr uint32_t kiStageB = 0x2;
constexpr uint32_t kiStageC = 0x4;
constexpr uint32_t kiStageD = 0x8;
constexpr uint32_t kiRise = 0x10;
constexpr uint32_t kiSink = 0x20;
constexpr uint32_t kiGroup1 = 0x100;
constexpr uint32_t kiGroup2 = 0x200;

// Serves parts from a plain vector. Part indices are not checked, so they must lie below
// NumParts().
class CStageTestParts : public IStageParts
{
public:
    struct SPart
    {
        uint32_t m_iFlags;
        bool m_bBox;
        float m_fBottom;
        float m_fHeight;
    };

    explicit CStageTestParts(std::vector<SPart> p_vxParts) : m_vxParts(std::move(p_vxParts)) {}

    int32_t NumParts() const override { return static_cast<int32_t>(m_vxParts.size()); }
    uint32_t GetPartFlags(int32_t p_iPart) const override { return m_vxParts[static_cast<size_t>(p_iPart)].m_iFlags; }
    bool GetPartWorldBox(int32_t p_iPart, Vec3& po_rvOrigin, Vec3& po_rvSize) const override
    {
        const SPart& krPart = m_vxParts[static_cast<size_t>(p_iPart)];
        // The sideways origin is deliberately not zero: StageOffsets expects x and y offsets of 0,
        // so a box position leaking into them would show. The z origin is the bottom, which puts
        // the top at bottom plus height.
        po_rvOrigin = Vec3(5.0f, -3.0f, krPart.m_fBottom);
        po_rvSize = Vec3(1.0f, 1.0f, krPart.m_fHeight);
        // The box is filled in even when this is false, so a caller must go by the result and not
        // by the values.
        return krPart.m_bBox;
    }

    std::vector<SPart> m_vxParts;
};

// A to B: rising parts in B only with the rise bit, sinking parts in A only
// with the sink bit.
SStageTransitionDesc StageAToB(bool p_bHideLeaving)
{
    SStageTransitionDesc xDesc;
    // Parts with the same bits under this mask form one group and move by a common top.
    xDesc.m_iGroupMask = kiGroup1 | kiGroup2;
    xDesc.m_iOldRequired = kiStageA;
    xDesc.m_iNewRequired = kiStageB;
    xDesc.m_iRiseBits = kiRise;
    xDesc.m_iSinkBits = kiSink;
    xDesc.m_bHideLeaving = p_bHideLeaving;
    return xDesc;
}

// Returns one z offset per part and checks on the way that no part moves sideways.
std::vector<float> StageOffsets(const CStagePartMask& p_krMask)
{
    std::vector<Vec3> vxOffsets;
    p_krMask.Apply(vxOffsets);
    std::vector<float> vfZ;
    for (const Vec3& krOffset : vxOffsets) {
        EXPECT_EQ(0.0f, krOffset.x);
        EXPECT_EQ(0.0f, krOffset.y);
        vfZ.push_back(krOffset.z);
    }
    return vfZ;
}

const CStageTestParts& StageFixture()
{
    // Static, so the pointer handed to a mask stays valid for the whole test.
    static const CStageTestParts s_xParts({
        {kiStageA | kiStageB, true, 0.0f, 5.0f},            // 0 in both
        {kiStageB | kiRise | kiGroup1, true, 2.0f, 10.0f},  // 1 rising, top 12
        {kiStageB | kiRise | kiGroup1, true, 0.0f, 4.0f},   // 2 rising, its group's top 12
        {kiStageA | kiSink | kiGroup1, true, 0.0f, 12.0f},  // 3 sinking, top 12
        {kiStageA | kiSink | kiGroup2, true, 1.0f, 2.0f},   // 4 sinking in group 2, top 3
        {0, true, 0.0f, 1.0f},                              // 5 in neither: hidden
        {kiStageA, true, 0.0f, 1.0f},                       // 6 leaving without sink bits
        {kiStageB | kiRise | kiGroup1, false, 0.0f, 0.0f},  // 7 rising without geometry
        {kiStageB, true, 0.0f, 3.0f},                       // 8 arriving without rise bits
    });
    return s_xParts;
}

}  // namespace

TEST(StagePartMask, PartsRiseAndSinkByTheirGroupsTop)
{
    constexpr float kfHidden = CStagePartMask::kfHidden;
    CStagePartMask xMask(&StageFixture());
    ASSERT_EQ(0, xMask.AddTransition(StageAToB(false)));
    CStagePartMask::STransition* pxRecord = xMask.GetTransition(0);
    ASSERT_NE(nullptr, pxRecord);
    EXPECT_EQ(9, pxRecord->m_iNumParts);
    // Rising parts hold their group's top, sinking ones its negative, unmoved ones 0. Part 2 ends
    // at 4 but takes 12 from part 1 (2 + 10), and part 7 takes 12 without having a box.
    EXPECT_EQ((std::vector<float>{0.0f, 12.0f, 12.0f, -12.0f, -3.0f, kfHidden, 0.0f, 12.0f, 0.0f}),
              pxRecord->m_vfValues);
    struct SCase
    {
        float m_fRise;
        float m_fSink;
        std::vector<float> m_vfZ;
    };
    // A rising part is offset by -(1 - rise) * top, so rise 0.5 with top 12 gives -6, and it is
    // hidden at rise 0. A sinking part is offset by -sink * top, so sink 0.99 gives -11.88 for top
    // 12 and -2.97 for top 3, and it is hidden at sink 1.
    const SCase axCases[] = {
        {0.0f, 0.0f, {0.0f, kfHidden, kfHidden, -0.0f, -0.0f, kfHidden, 0.0f, kfHidden, 0.0f}},
        {0.5f, 0.5f, {0.0f, -6.0f, -6.0f, -6.0f, -1.5f, kfHidden, 0.0f, -6.0f, 0.0f}},
        {1.0f, 0.99f, {0.0f, -0.0f, -0.0f, -11.88f, -2.97f, kfHidden, 0.0f, -0.0f, 0.0f}},
        {1.0f, 1.0f, {0.0f, -0.0f, -0.0f, kfHidden, kfHidden, kfHidden, 0.0f, -0.0f, 0.0f}},
    };
    for (const SCase& krCase : axCases) {
        // The pointer leads to the mask's own record, so the next Apply uses these values without
        // adding the transition again.
        pxRecord->m_fRise = krCase.m_fRise;
        pxRecord->m_fSink = krCase.m_fSink;
        const std::vector<float> vfZ = StageOffsets(xMask);
        ASSERT_EQ(krCase.m_vfZ.size(), vfZ.size());
        for (size_t i = 0; i < vfZ.size(); ++i) {
            // Float comparison treats -0 and 0 as equal, so the signs of the zeros in the table do
            // not matter.
            EXPECT_FLOAT_EQ(krCase.m_vfZ[i], vfZ[i])
                << "rise " << krCase.m_fRise << " sink " << krCase.m_fSink << " part " << i;
        }
    }
}

TEST(StagePartMask, LeavingPartsWithoutSinkBitsAreHiddenWhenAsked)
{
    CStagePartMask xMask(&StageFixture());
    xMask.AddTransition(StageAToB(true));
    // Part 6 is in A only and has no sink bit. The first test leaves it at offset 0; with the hide
    // flag it is hidden from the start, whatever the progress.
    EXPECT_EQ(CStagePartMask::kfHidden, xMask.GetTransition(0)->m_vfValues[6]);
    xMask.GetTransition(0)->m_fRise = 0.5f;
    EXPECT_EQ(CStagePartMask::kfHidden, StageOffsets(xMask)[6]);
}

TEST(StagePartMask, ALaterTransitionDecidesForAPartTheFirstHides)
{
    const CStageTestParts xParts({
        {kiStageC | kiRise | kiGroup2, true, 0.0f, 8.0f},  // neither A nor B; rising from D to C
        {kiStageA | kiStageB, true, 0.0f, 1.0f},           // in A and B, in neither C nor D
    });
    CStagePartMask xMask(&xParts);
    xMask.AddTransition(StageAToB(false));
    SStageTransitionDesc xDToC = StageAToB(false);
    xDToC.m_iOldRequired = kiStageD;
    xDToC.m_iNewRequired = kiStageC;
    ASSERT_EQ(1, xMask.AddTransition(xDToC));
    xMask.GetTransition(0)->m_fRise = 1.0f;
    xMask.GetTransition(1)->m_fRise = 0.25f;
    const std::vector<float> vfZ = StageOffsets(xMask);
    // The first transition alone would hide this part, as it is in neither A nor B. The second
    // lifts it from D to C with top 8: -(1 - 0.25) * 8 = -6.
    EXPECT_FLOAT_EQ(-6.0f, vfZ[0]);
    // Hidden by the second and undecided in the first.
    EXPECT_EQ(CStagePartMask::kfHidden, vfZ[1]);
}

TEST(StagePartMask, ATransitionThatChangesNothingKeepsNoArray)
{
    // Both parts belong to A and B, so neither arrives nor leaves; the rise and sink bits on the
    // second make no difference.
    const CStageTestParts xParts({
        {kiStageA | kiStageB, true, 0.0f, 1.0f},
        {kiStageA | kiStageB | kiRise | kiSink, true, 0.0f, 2.0f},
    });
    CStagePartMask xMask(&xParts);
    xMask.AddTransition(StageAToB(true));
    EXPECT_TRUE(xMask.GetTransition(0)->m_vfValues.empty());
    EXPECT_EQ(2, xMask.GetTransition(0)->m_iNumParts);
    // With no array stored, Apply still yields a zero offset for each of the 2 parts.
    EXPECT_EQ((std::vector<float>{0.0f, 0.0f}), StageOffsets(xMask));
    EXPECT_EQ(nullptr, xMask.GetTransition(1));
    EXPECT_EQ(nullptr, xMask.GetTransition(-1));
}

TEST(StagePartMask, RisingGroupsWithoutATopAboveGroundStillHideAtTheStart)
{
    // The first part has no box at all, and the second has its top at -5 + 2 = -3. A stored value
    // of exactly 0 would mark them as unmoved, and they would show at rise 0.
    const CStageTestParts xParts({
        {kiStageB | kiRise, false, 0.0f, 0.0f},
        {kiStageB | kiRise | kiGroup1, true, -5.0f, 2.0f},
    });
    CStagePartMask xMask(&xParts);
    xMask.AddTransition(StageAToB(false));
    EXPECT_EQ(CStagePartMask::kfHidden, StageOffsets(xMask)[0]);
    EXPECT_EQ(CStagePartMask::kfHidden, StageOffsets(xMask)[1]);
    xMask.GetTransition(0)->m_fRise = 0.5f;
    const std::vector<float> vfZ = StageOffsets(xMask);
    // The tolerance leaves room for a tiny non-zero stored top, which hides the part at rise 0 but
    // causes no visible shift later.
    EXPECT_NEAR(0.0f, vfZ[0], 1e-30f);
    EXPECT_NEAR(0.0f, vfZ[1], 1e-30f);
}

TEST(StagePartMask, CombinedMasksAreTheAndOverAllTransitions)
{
    CStagePartMask xMask(nullptr);
    // All bits set is the neutral start for AND, so a mask without transitions restricts nothing
    // here.
    EXPECT_EQ(0xFFFFFFFFu, xMask.GetCombinedExcluded());
    EXPECT_EQ(0xFFFFFFFFu, xMask.GetCombinedRequired());
    SStageTransitionDesc xFirst;
    xFirst.m_iOldExcluded = 0xF0;
    xFirst.m_iNewExcluded = 0x3C;
    xFirst.m_iOldRequired = 0x7;
    xFirst.m_iNewRequired = 0x3;
    xMask.AddTransition(xFirst);
    // Old and new sides are combined too: 0xF0 & 0x3C = 0x30, and for the required bits 0x7 & 0x3
    // = 0x3.
    EXPECT_EQ(0x30u, xMask.GetCombinedExcluded());
    EXPECT_EQ(0x3u, xMask.GetCombinedRequired());
    SStageTransitionDesc xSecond;
    xSecond.m_iOldExcluded = 0x1F;
    xSecond.m_iNewExcluded = 0xFF;
    xSecond.m_iOldRequired = 0x2;
    xSecond.m_iNewRequired = 0x6;
    xMask.AddTransition(xSecond);
    // 0x30 & 0x1F & 0xFF = 0x10, and 0x3 & 0x2 & 0x6 = 0x2.
    EXPECT_EQ(0x10u, xMask.GetCombinedExcluded());
    EXPECT_EQ(0x2u, xMask.GetCombinedRequired());
    // Starts with three entries to show that Apply resizes the list to the number of parts, here
    // none, instead of appending.
    std::vector<Vec3> vxOffsets(3);
    xMask.Apply(vxOffsets);
    EXPECT_TRUE(vxOffsets.empty());
}
