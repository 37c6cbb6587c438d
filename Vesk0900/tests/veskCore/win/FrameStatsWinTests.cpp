/*
 * Runs the frame counters, the occlusion grid, render sections and heap pages against a real
 * Direct3D 9 device on a hidden window. Each fixture test starts its own device through the rig
 * and brackets its draws with BeginScene and EndScene. Present closes the frame: it moves the
 * running counters into the finished record, which GetWord reads when its second argument is true.
 * The heap test goes another way, writing indices through an allocation and reading them back from
 * the device's own index buffer.
 */
#include "VeskDeviceRig.h"
#include "veskCore/veskHeapAlloc.h"
#include "veskCore/veskRenderSection.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskHeapAllocWin.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Vesk;

namespace {

constexpr uint32_t kiFrameStatsWindowSize = 160;

// A started device module on a hidden window.
class DeviceStatsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pxDevice = m_xRig.Start();
        ASSERT_NE(m_pxDevice, nullptr);
        ASSERT_NE(m_pxDevice->GetD3DDevice(), nullptr);
    }

    CFrameStats& Stats() { return m_pxDevice->GetFrameStats(); }

    vesktest::CDeviceRig m_xRig{"vesk_fstats_", kiFrameStatsWindowSize, kiFrameStatsWindowSize};
    CDXGDevice* m_pxDevice = nullptr;
};

TEST_F(DeviceStatsTest, SceneBeginBuildsTheOcclusionGridOnlyOnceEnabled)
{
    m_pxDevice->BeginScene(true);
    m_pxDevice->EndScene();
    EXPECT_EQ(m_pxDevice->GetOcclusionBuffer().GetColumns(), 0u);

    m_pxDevice->GetOcclusionBuffer().Enable();
    m_pxDevice->BeginScene(true);
    m_pxDevice->EndScene();
    const uint32_t iWidth = m_pxDevice->GetPresentParams().BackBufferWidth;
    const uint32_t iHeight = m_pxDevice->GetPresentParams().BackBufferHeight;
    ASSERT_GT(iWidth, 0u);
    // Rounds up to whole cells of 32 pixels: a width of 160 gives (160 + 31) / 32 = 5 columns, and
    // 161 would give 6. The size comes from the present parameters, because the back buffer is
    // what the grid has to cover.
    EXPECT_EQ(m_pxDevice->GetOcclusionBuffer().GetColumns(), (iWidth + 31) / 32);
    EXPECT_EQ(m_pxDevice->GetOcclusionBuffer().GetRows(), (iHeight + 31) / 32);
}

TEST_F(DeviceStatsTest, PresentKeepsTheFinishedFrameWithItsSectionCounts)
{
    YRefPtr<CDXGVBuffer> xBuffer(
        m_pxDevice->CreateVBuffer(kVF_PD, D3DPT_TRIANGLELIST, 6, 0, "DeviceStatsTest", "VBuffer (Init)", 0));
    ASSERT_TRUE(xBuffer);
    static CRenderSection s_xSection("Test.Triangles", m_pxDevice);
    // The index is added to kiSectionPrimitives further down, so -1 would read the word in front
    // of the section counters.
    ASSERT_NE(s_xSection.GetIndex(), -1);
    // Numbering starts with the first rolled record.
    m_pxDevice->Present();

    m_pxDevice->BeginScene(true);
    D3DMATRIX xIdentity = {};
    xIdentity._11 = xIdentity._22 = xIdentity._33 = xIdentity._44 = 1.0f;
    m_pxDevice->SetTransform(D3DTS_VIEW, xIdentity);
    s_xSection.Begin();
    // Six vertices as a triangle list make two triangles. This draw falls inside the section and
    // the next one outside it, so the frame counts 2 draws and 4 primitives, but the section only
    // 2.
    m_pxDevice->DrawVBuffer(xBuffer.Get());
    s_xSection.End();
    m_pxDevice->DrawVBuffer(xBuffer.Get());
    m_pxDevice->EndScene();
    // Read before Present, because Present moves this number into the finished record and the
    // running one goes up by one.
    const uint32_t iFrame = Stats().GetWord(CFrameStats::kiFrameNumber);
    m_pxDevice->Present();

    EXPECT_EQ(Stats().GetWord(CFrameStats::kiFrameNumber, true), iFrame);
    EXPECT_EQ(Stats().GetWord(CFrameStats::kiFrameNumber), iFrame + 1);
    EXPECT_EQ(Stats().GetWord(CFrameStats::kiDrawCalls, true), 2u);
    EXPECT_EQ(Stats().GetWord(CFrameStats::kiPrimitives, true), 4u);
    EXPECT_EQ(Stats().GetWord(CFrameStats::kiSectionPrimitives + s_xSection.GetIndex(), true), 2u);
    EXPECT_EQ(Stats().GetWord(CFrameStats::kiFormatPrimitives + kVF_PD, true), 4u);
    EXPECT_EQ(Stats().GetWord(CFrameStats::kiTransformsSet, true), 1u);
    EXPECT_EQ(Stats().GetWord(CFrameStats::kiDrawCalls), 0u);
}

TEST(RenderSectionOnDevice, WithoutDeviceDoesNothing)
{
    // With a null device the section gets index -1 and BeginIfNone refuses to open it, so no End
    // has to follow.
    CRenderSection xSection("Sky.Sun", static_cast<CDXGDevice*>(nullptr));
    EXPECT_EQ(xSection.GetIndex(), -1);
    EXPECT_FALSE(xSection.BeginIfNone());
}

// Reads an index of the page's buffer straight from the device.
uint16_t ReadIndex(CDXGVBuffer& p_rxBuffer, uint32_t p_iIndex)
{
    void* pData = nullptr;
    // The offset is in bytes and an index takes two, so index 6 is read from byte 12.
    if (FAILED(p_rxBuffer.GetIndexBuffer()->Lock(2 * p_iIndex, 2, &pData, D3DLOCK_READONLY))) {
        // A value that no check expects, so a failed lock shows up as a mismatch and not as a zero
        // index.
        return 0xDEAD;
    }
    const uint16_t iValue = *static_cast<const uint16_t*>(pData);
    p_rxBuffer.GetIndexBuffer()->Unlock();
    return iValue;
}

class HeapPageOnDeviceTest : public DeviceStatsTest, public ::testing::WithParamInterface<int32_t>
{};

TEST_P(HeapPageOnDeviceTest, IndicesReachTheDeviceBufferUnlessKeptInMemory)
{
    m_pxDevice->SetLockableLoad(false);
    CDXGVBuffer* pxBuffer =
        m_pxDevice->CreateVBuffer(kVF_PD, D3DPT_TRIANGLELIST, 64, 96, "DeviceStatsTest", "VertexMaterialHeap", 0);
    ASSERT_NE(pxBuffer, nullptr);
    // The page holds the only reference from here on.
    CVertexHeap xHeap;
    xHeap.SetIndexMode(GetParam());
    auto pxPage = std::make_unique<CVertexHeapPage>(&xHeap, std::make_unique<CDXGHeapPageBuffer>(pxBuffer), 64, 96);
    // Taken before the page is moved into the heap, since pxPage is empty afterwards.
    CVertexHeapPage* pxPagePtr = pxPage.get();
    xHeap.AddPage(std::move(pxPage));
    // Zero the whole index buffer first so that stale content cannot pass.
    {
        uint16_t* piAll = pxBuffer->LockIndices(0, 96, false);
        ASSERT_NE(piAll, nullptr);
        std::fill_n(piAll, 96, uint16_t{0});
        pxBuffer->UnlockIndices();
    }
    // Takes indices 0 to 5, so the next allocation starts at index 6. Its entries 0 and 2 then
    // land at 6 and 8 of the buffer, and index 5 belongs to this neighbour and must stay zero.
    xHeap.NewAlloc(pxPagePtr, 4, 6);
    CVertexHeapAlloc* pxAlloc = xHeap.NewAlloc(pxPagePtr, 3, 3);
    ASSERT_NE(pxAlloc, nullptr);

    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    ASSERT_TRUE(pxAlloc->Lock(pVertices, piIndices));
    ASSERT_NE(pVertices, nullptr);
    ASSERT_NE(piIndices, nullptr);
    piIndices[0] = 7;
    piIndices[2] = 9;
    pxAlloc->Unlock();

    // Of the modes run here, 0 and 3 write through to the device buffer. With mode 2 the buffer
    // must still hold the zeros written above.
    const bool bInBuffer = GetParam() <= 0 || GetParam() == 3;
    EXPECT_EQ(ReadIndex(*pxBuffer, 6), bInBuffer ? 7 : 0);
    EXPECT_EQ(ReadIndex(*pxBuffer, 8), bInBuffer ? 9 : 0);
    EXPECT_EQ(ReadIndex(*pxBuffer, 5), 0);
}

INSTANTIATE_TEST_SUITE_P(IndexModes, HeapPageOnDeviceTest, ::testing::Values(0, 2, 3));

}  // namespace
