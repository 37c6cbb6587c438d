/*
 * Checks how the renderer stores bone matrices for a frame and hands them back as palettes. A save
 * takes the next slot and returns its number, a lookup by that number gives the bone count and
 * palette, and the start of a frame makes the slots available again. The last test covers a
 * separate index stack that grows past its fixed entries.
 */
#include "testing/tlLogCapture.h"
#include "veskCore/veskGfxObjRenderer.h"
#include "yem/yLog.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Vesk;
using tltest::CLogCapture;

namespace {

// Each element is the seed plus its position, so a value in the palette tells which matrix and
// element it came from.
std::vector<float> SkelMatrix(float p_fSeed)
{
    std::vector<float> vf(16);
    for (int32_t i = 0; i < 16; ++i) {
        vf[size_t(i)] = p_fSeed + float(i);
    }
    return vf;
}

}  // namespace

TEST(SkeletonBufferTest, SlotsCountUpAndComeBackAtTheFrameStart)
{
    CGFXObjRendererBase xRenderer;
    const std::vector<float> vfBone = SkelMatrix(0.0f);
    EXPECT_EQ(xRenderer.SaveSkeleton(vfBone.data(), 1, false), 0);
    EXPECT_EQ(xRenderer.SaveSkeleton(vfBone.data(), 1, false), 1);
    CUpdateContext xCtx;
    // Without this call the numbers would go on to 2 and 3 instead of starting again at 0.
    xRenderer.OnBeginFrame(xCtx);
    EXPECT_EQ(xRenderer.SaveSkeleton(vfBone.data(), 1, false), 0);
    EXPECT_EQ(xRenderer.SaveSkeleton(vfBone.data(), 1, false), 1);
}

TEST(SkeletonBufferTest, TheSaveAfterEverySlotIsTakenLogsAndGivesMinusOne)
{
    CGFXObjRendererBase xRenderer;
    const std::vector<float> vfBone = SkelMatrix(0.0f);
    for (int32_t i = 0; i < CSkeletonBuffer::kiSlots; ++i) {
        ASSERT_EQ(xRenderer.SaveSkeleton(vfBone.data(), 1, false), i);
    }
    // Started after the slots are used up, so the single record expected below belongs to the
    // failing save.
    CLogCapture xLog;
    EXPECT_EQ(xRenderer.SaveSkeleton(vfBone.data(), 1, false), -1);
    const auto vxRecords = CLogCapture::Records();
    ASSERT_EQ(vxRecords.size(), 1u);
    EXPECT_EQ(vxRecords[0].m_iLevel, kiLogError);
    EXPECT_EQ(vxRecords[0].m_sText,
              "CGFXObjRenderer::SaveSkeleton [Orvek]\nSkeletonBuffer empty. Increase MAX_SKELETON_CNT");
    CUpdateContext xCtx;
    xRenderer.OnBeginFrame(xCtx);
    EXPECT_EQ(xRenderer.SaveSkeleton(vfBone.data(), 1, false), 0);
}

TEST(SkeletonBufferTest, PaletteIsTheTransposedUpperFourByThree)
{
    CGFXObjRendererBase xRenderer;
    std::vector<float> vfBones = SkelMatrix(0.0f);
    const std::vector<float> vfSecond = SkelMatrix(100.0f);
    // The matrices of a skeleton lie back to back, 16 floats each.
    vfBones.insert(vfBones.end(), vfSecond.begin(), vfSecond.end());
    const int32_t iSlot = xRenderer.SaveSkeleton(vfBones.data(), 2, false);
    int32_t iCount = 0;
    const float* pkPalette = nullptr;
    xRenderer.GetSkeleton(iSlot, iCount, pkPalette);
    ASSERT_EQ(iCount, 2);
    // The first palette row takes elements 0, 4, 8 and 12, so columns become rows. Elements 3, 7,
    // 11 and 15 are dropped, which leaves 12 floats a bone and puts the second bone at offset 12.
    const float afFirst[12] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14};
    for (int32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(pkPalette[i], afFirst[i]) << i;
        EXPECT_EQ(pkPalette[12 + i], afFirst[i] + 100.0f) << i;
    }
}

TEST(SkeletonBufferTest, ReplicateCopiesTheFirstMatrixToEveryBone)
{
    CGFXObjRendererBase xRenderer;
    const std::vector<float> vfBone = SkelMatrix(7.0f);
    // A larger save first: the slot keeps its storage, the count shrinks.
    std::vector<float> vfMany(16 * 9, 0.0f);
    EXPECT_EQ(xRenderer.SaveSkeleton(vfMany.data(), 9, false), 0);
    CUpdateContext xCtx;
    xRenderer.OnBeginFrame(xCtx);
    // The source holds a single matrix, so with replication on only its 16 floats may be read
    // although 5 bones are asked for.
    ASSERT_EQ(xRenderer.SaveSkeleton(vfBone.data(), 5, true), 0);
    int32_t iCount = 0;
    const float* pkPalette = nullptr;
    xRenderer.GetSkeleton(0, iCount, pkPalette);
    ASSERT_EQ(iCount, 5);
    for (int32_t iBone = 1; iBone < 5; ++iBone) {
        for (int32_t i = 0; i < 12; ++i) {
            EXPECT_EQ(pkPalette[iBone * 12 + i], pkPalette[i]);
        }
    }
    // Zeros left from the larger save would also make all bones equal; the seed value proves the
    // new matrix was stored.
    EXPECT_EQ(pkPalette[0], 7.0f);
}

TEST(SkeletonBufferTest, CountsBeyondAPoseAndUnknownSlotsAreBounded)
{
    CGFXObjRendererBase xRenderer;
    std::vector<float> vfBones(16 * 300, 1.0f);
    const int32_t iSlot = xRenderer.SaveSkeleton(vfBones.data(), 300, false);
    int32_t iCount = 0;
    const float* pkPalette = nullptr;
    xRenderer.GetSkeleton(iSlot, iCount, pkPalette);
    // A pose with too many bones is cut to the limit rather than refused.
    EXPECT_EQ(iCount, CSkeletonBuffer::kiMaxBones);
    // Below the range, inside it but never saved, and one past the end: each must give a count of
    // 0 and a null palette.
    for (const int32_t iBad : {-1, 5, CSkeletonBuffer::kiSlots}) {
        xRenderer.GetSkeleton(iBad, iCount, pkPalette);
        EXPECT_EQ(iCount, 0) << iBad;
        EXPECT_EQ(pkPalette, nullptr);
    }
}

TEST(SkeletonBufferTest, IndexStackSpillsPastItsFixedEntriesAndPopsInReverse)
{
    CIndexStack xStack;
    // Twenty more than the fixed part holds, so the pops must cross from the spilled entries back
    // to the fixed ones without losing the order.
    for (int32_t i = 0; i < CIndexStack::kiFixed + 20; ++i) {
        xStack.Push(i);
    }
    int32_t iIndex = -1;
    for (int32_t i = CIndexStack::kiFixed + 19; i >= 0; --i) {
        ASSERT_TRUE(xStack.Pop(iIndex));
        ASSERT_EQ(iIndex, i);
    }
    // An empty stack reports false instead of giving an index.
    EXPECT_FALSE(xStack.Pop(iIndex));
}
