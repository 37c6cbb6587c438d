/*
 * Writes vertices into dynamic streams and static buffers, draws them through the device and
 * checks pixels, primitive counts and the device's list of streams. With a stream, the writer
 * lends out a piece at a time, and the pieces are drawn when the next one doesn't fit or at the
 * final flush. A static buffer is locked, filled and unlocked once, then drawn by a call of its
 * own. Drawing happens between BeginFrame and EndScene, and the pixels are read afterwards.
 */
#include "VeskDeviceRig.h"
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Vesk;

namespace {

// One vertex as kVF_TPRD lays it out. Positions are already in window pixels, so 32 is the middle
// of the 64 pixel window and no transform is applied. Arrays of it are copied straight into locked
// memory, so its size must match the format's stride: 4 floats and a colour, 4 * 4 + 4 = 20.
struct STprdVertex
{
    float m_fX, m_fY, m_fZ, m_fRhw;
    uint32_t m_iColour;
};
static_assert(sizeof(STprdVertex) == 20, "VF_TPRD layout");

// A started device module on a hidden 64 x 64 window, cleared to black.
class StreamDeviceTest : public ::testing::Test
{
protected:
    // Only stores the result; each test checks it for null before use.
    void SetUp() override { m_pxDevice = m_xRig.Start(); }

    // Opens a scene and leaves it open, so the caller has to end it. Lighting is off so that the
    // vertex colours reach the target unchanged.
    void BeginFrame()
    {
        m_pxDevice->BeginScene(true);
        m_pxDevice->Clear(true, true, D3DCOLOR_XRGB(0, 0, 0), 1.0f, false, 0);
        m_pxDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_pxDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_pxDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
    }

    uint32_t ReadPixel(int32_t p_iX, int32_t p_iY) const { return m_xRig.ReadPixel(p_iX, p_iY); }

    // A quad of two triangles over the rectangle, written into the piece.
    static void WriteQuad(void* p_pVertices, uint16_t* p_piIndices, int32_t p_iBase, float p_fX0, float p_fY0,
                          float p_fX1, float p_fY1, uint32_t p_iColour)
    {
        const STprdVertex kvQuad[4] = {{p_fX0, p_fY0, 0.5f, 1.0f, p_iColour},
                                       {p_fX1, p_fY0, 0.5f, 1.0f, p_iColour},
                                       {p_fX1, p_fY1, 0.5f, 1.0f, p_iColour},
                                       {p_fX0, p_fY1, 0.5f, 1.0f, p_iColour}};
        std::memcpy(p_pVertices, kvQuad, sizeof(kvQuad));
        const uint16_t kviIndices[6] = {0, 1, 2, 0, 2, 3};
        // The quad's own indices count from 0, but its vertices may start later in the stream.
        // With a base of 4 the two triangles become 4, 5, 6 and 4, 6, 7.
        for (int32_t i = 0; i < 6; ++i) {
            p_piIndices[i] = static_cast<uint16_t>(p_iBase + kviIndices[i]);
        }
    }

    vesktest::CDeviceRig m_xRig{"vesk_stream_", 64, 64};
    CDXGDevice* m_pxDevice = nullptr;
};

TEST_F(StreamDeviceTest, WriterFillsAStreamPastItsEndAndEveryPieceIsDrawn)
{
    ASSERT_NE(m_pxDevice, nullptr);
    // Room for one quad and a half: the second quad forces a flush.
    YRefPtr<CDXGVStream> xStream = m_pxDevice->CreateVStream(kVF_TPRD, D3DPrimitive::kiTriangleList, 6, 9,
                                                             "Vesk::CStreamTest::OnInit", "VStream (Init)", 0);
    ASSERT_NE(xStream.Get(), nullptr);
    CVStreamWriter xWriter;
    xWriter.SetStream(xStream.Get());
    BeginFrame();
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iBase = -1;
    bool bFlushed = false;
    ASSERT_TRUE(xWriter.DoLock(4, 6, pVertices, piIndices, iBase, bFlushed));
    WriteQuad(pVertices, piIndices, iBase, 0.0f, 0.0f, 32.0f, 32.0f, D3DCOLOR_XRGB(255, 0, 0));
    // The first quad took 4 of 6 vertices and 6 of 9 indices, which leaves 2 and 3, too few for
    // another. The writer draws what it has and starts the stream over, so the base is 0 and the
    // old pointers are no longer to be used.
    ASSERT_TRUE(xWriter.DoLock(4, 6, pVertices, piIndices, iBase, bFlushed));
    EXPECT_TRUE(bFlushed);
    EXPECT_EQ(iBase, 0);
    WriteQuad(pVertices, piIndices, iBase, 32.0f, 32.0f, 64.0f, 64.0f, D3DCOLOR_XRGB(0, 0, 255));
    // Counts just the second quad's two triangles; the first two went out with the forced flush,
    // and the frame's total below is 4.
    EXPECT_EQ(xWriter.UnlockAndFlush(), 2);
    m_pxDevice->EndScene();

    EXPECT_EQ(ReadPixel(10, 10), 0xFF0000u);
    EXPECT_EQ(ReadPixel(50, 50), 0x0000FFu);
    // This corner lies in neither quad and keeps the clear colour.
    EXPECT_EQ(ReadPixel(50, 10), 0x000000u);
    EXPECT_EQ(xStream->GetWrittenVertices(), 0u);
    EXPECT_EQ(m_pxDevice->GetPrimitivesThisFrame(), 4);
}

TEST_F(StreamDeviceTest, StaticBufferDrawsItsOwnCountAndShortStripsDrawNothing)
{
    ASSERT_NE(m_pxDevice, nullptr);
    YRefPtr<CDXGVBuffer> xBuffer = m_pxDevice->CreateVBuffer(kVF_TPRD, D3DPrimitive::kiTriangleStrip, 4, 0,
                                                             "Vesk::CStreamTest::OnInit", "VBuffer (Init)", 0);
    ASSERT_NE(xBuffer.Get(), nullptr);
    // Vertices 2 to 4 are asked for, but 3 is the last. The refused lock needs no unlock, and the
    // next one succeeds.
    EXPECT_EQ(xBuffer->LockVertices(2, 3, false), nullptr);  // past the end
    void* pVertices = xBuffer->LockVertices(0, 4, false);
    ASSERT_NE(pVertices, nullptr);
    const uint32_t kiGreen = D3DCOLOR_XRGB(0, 255, 0);
    // Strip order: top left, top right, bottom left, bottom right, which covers the window with
    // two triangles.
    const STprdVertex kvStrip[4] = {{0.0f, 0.0f, 0.5f, 1.0f, kiGreen},
                                    {64.0f, 0.0f, 0.5f, 1.0f, kiGreen},
                                    {0.0f, 64.0f, 0.5f, 1.0f, kiGreen},
                                    {64.0f, 64.0f, 0.5f, 1.0f, kiGreen}};
    std::memcpy(pVertices, kvStrip, sizeof(kvStrip));
    xBuffer->UnlockVertices();

    BeginFrame();
    // An explicit count of 0 draws nothing and adds nothing to the frame's total.
    m_pxDevice->DrawVBuffer(xBuffer.Get(), 0);
    EXPECT_EQ(m_pxDevice->GetPrimitivesThisFrame(), 0);
    // Without a count the buffer's own 4 vertices are used, and a strip of 4 makes 4 - 2 = 2
    // triangles.
    m_pxDevice->DrawVBuffer(xBuffer.Get());
    m_pxDevice->EndScene();
    EXPECT_EQ(m_pxDevice->GetPrimitivesThisFrame(), 2);
    EXPECT_EQ(ReadPixel(40, 20), 0x00FF00u);
}

TEST_F(StreamDeviceTest, StreamsGetIdsAndLeaveTheDeviceListWhenReleased)
{
    ASSERT_NE(m_pxDevice, nullptr);
    YRefPtr<CDXGVStream> xFirst =
        m_pxDevice->CreateVStream(kVF_PD, D3DPrimitive::kiLineList, 8, 8, "Vesk::CA::OnInit", "VStream (Init)", 0);
    YRefPtr<CDXGVStream> xSecond =
        m_pxDevice->CreateVStream(kVF_PD, D3DPrimitive::kiPointList, 8, 0, "Vesk::CB::OnInit", "VStream (Init)", 0);
    ASSERT_NE(xFirst.Get(), nullptr);
    ASSERT_NE(xSecond.Get(), nullptr);
    EXPECT_EQ(xSecond->GetId(), xFirst->GetId() + 1);
    EXPECT_EQ(m_pxDevice->GetStreams().NumEntries(), 2);
    // The device's list doesn't keep a stream alive: dropping the only reference frees it and
    // takes its entry out.
    xFirst = nullptr;
    ASSERT_EQ(m_pxDevice->GetStreams().NumEntries(), 1);
    EXPECT_EQ(m_pxDevice->GetStreams()[0], xSecond.Get());
    // An unknown format or an impossible size creates nothing.
    EXPECT_EQ(m_pxDevice->CreateVStream(40, D3DPrimitive::kiPointList, 8, 0, "o", "r", 0), nullptr);
    // Even at 4 bytes each, 0x40000000 vertices come to 2^32 bytes, one more than a 32-bit size
    // can hold.
    EXPECT_EQ(m_pxDevice->CreateVBuffer(kVF_PD, D3DPrimitive::kiPointList, 0x40000000u, 0, "o", "r", 0), nullptr);
}

}  // namespace
