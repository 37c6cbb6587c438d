// The forest's tree drawing of 64 forest cells, every tree a billboard
// written into a memory stream, against copying the same vertex and index
// bytes with memcpy, same run.
#include "benchHarness.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskCamera.h"
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskProjection.h"
#include "veskCore/veskVertexFormats.h"
#include "veskGfx/landscape/veskForestDraw.h"
#include "veskGfx/veskForestMgr.h"
#include "veskGfx/veskTerrain.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Draws a square of forest cells through the real stream and writer classes, with a backend that
// hands out plain arrays in place of device buffers. DrawCell writes through the writer into the
// stream, the stream locks the backend's arrays, and the backend's Draw adds up the vertices
// written. One untimed frame gives that total, from which the size of the memcpy reference is
// worked out. The timed frames then run on the same view, terrain and stream.
constexpr int kiForestSide = 8;
constexpr uint32_t kiForestVertices = 8192;
constexpr uint32_t kiForestIndices = 12288;

// Drawing only starts the stream over, as a device would after drawing.
class CForestBenchBackend : public Vesk::IVStreamBackend
{
public:
    bool HasVertexBuffer() const override { return true; }
    bool HasIndexBuffer() const override { return true; }
    void* LockVertices(uint32_t p_iOffset, uint32_t, bool) override { return m_vcVertices.data() + p_iOffset; }
    // The offset arrives in bytes but the array holds 16-bit indices, hence the halving: byte
    // offset 36 is element 18. The vertex array is a byte array and takes its offset as it is.
    uint16_t* LockIndices(uint32_t p_iOffset, uint32_t, bool) override { return m_viIndices.data() + p_iOffset / 2; }
    bool UnlockVertices() override { return true; }
    bool UnlockIndices() override { return true; }
    int32_t Draw(Vesk::CDXGVStream& p_rxStream) override
    {
        // The sum grows over all draws of a frame, since a frame may fill the stream more than
        // once. It is set back in main, not here.
        m_iWritten += p_rxStream.GetWrittenVertices();
        return 1;
    }
    void Attach(Vesk::CDXGVStream&) override {}
    void Detach(Vesk::CDXGVStream&) override {}

    // 36 bytes a vertex, which has to agree with the vertex format given to the stream; a larger
    // format would need a larger array.
    std::vector<uint8_t> m_vcVertices = std::vector<uint8_t>(36 * kiForestVertices);
    std::vector<uint16_t> m_viIndices = std::vector<uint16_t>(kiForestIndices);
    uint64_t m_iWritten = 0;
};

}  // namespace

int main()
{
    Vesk::CTerrain xTerrain;
    xTerrain.InitMap(kiForestSide * 32, kiForestSide * 32, 20.0f);
    Vesk::CForestMgr xForest;
    xForest.Resize(kiForestSide, kiForestSide);
    for (int y = 0; y < kiForestSide; ++y) {
        for (int x = 0; x < kiForestSide; ++x) {
            xForest.AddCell(x, y);
        }
    }
    // No models: every tree within the last distance is a billboard.
    Vesk::CForestDraw xDraw;
    const float kafFar[5] = {0.0f, 0.0f, 0.0f, 0.0f, 1000.0f};
    // Copies five floats, so m_afLOD must have room for at least five. The first four distances
    // are zero and the last is 1000.
    std::memcpy(xDraw.m_xSettings.m_afLOD, kafFar, sizeof(kafFar));
    Vesk::CCameraParams xCamera;
    xCamera.SetLookAt(Vec3(128, -200, 150), Vec3(128, 128, 20), Vec3(0, 0, 1));
    Mat4 xView;
    Mat4 xProjection;
    xCamera.GetMatrices(xView, xProjection);
    Vesk::CCameraView xCameraView;
    xCameraView.SetEye(xCamera.m_vEye, xCamera.m_vLookAt);
    xCameraView.Update(Vesk::MatIdentity(), xView, xProjection, Vesk::CViewportArea{0, 0, 1024, 768, 0, 1}, 0.0f);

    auto* pxBackend = new CForestBenchBackend();
    // The stream's unique_ptr owns the backend from here on. pxBackend is kept just to read the
    // counter and stays valid as long as xStream holds the stream.
    YRefPtr<Vesk::CDXGVStream> xStream(new Vesk::CDXGVStream(std::unique_ptr<Vesk::IVStreamBackend>(pxBackend),
                                                             Vesk::kVF_PNDUV1, 4, kiForestVertices, kiForestIndices, 1,
                                                             "Bench", "CrossHatch (Init)"));
    Vesk::CVStreamWriter xWriter;
    xWriter.SetStream(xStream.Get());
    Vesk::CForestDraw::SFrame xFrame;
    xFrame.m_pkView = &xCameraView;
    xFrame.m_pkTerrain = &xTerrain;
    xFrame.m_pkForest = &xForest;
    xFrame.m_pxWriter = &xWriter;
    const auto xDrawAll = [&] {
        for (int y = 0; y < kiForestSide; ++y) {
            for (int x = 0; x < kiForestSide; ++x) {
                xDraw.DrawCell(xFrame, x, y);
            }
        }
        // Sends off what the last cells left in the stream; without it the tail of the frame would
        // be missing from the count.
        xWriter.UnlockAndFlush();
    };
    pxBackend->m_iWritten = 0;
    xDrawAll();
    const uint64_t iVertices = pxBackend->m_iWritten;
    const size_t iVertexBytes = static_cast<size_t>(iVertices) * sizeof(Vesk::SForestVertex);
    // Twelve vertices go with eighteen indices, six for every four vertices. A frame of 1200
    // vertices gives 1200 / 12 * 18 = 1800 indices, or 3600 bytes. The division comes first, so
    // the count has to be a multiple of 12 to come out exact.
    const size_t iIndexBytes = static_cast<size_t>(iVertices) / 12 * 18 * sizeof(uint16_t);
    std::printf("%llu billboard vertices a frame\n", static_cast<unsigned long long>(iVertices));
    std::vector<uint8_t> vcSource(iVertexBytes + iIndexBytes, 1);
    std::vector<uint8_t> vcTarget(36 * kiForestVertices + 2 * kiForestIndices);

    bench::Report(
        "DrawCell 64 forest cells", "memcpy", 20,
        [&] {
            for (int i = 0; i < 50; ++i) {
                xDrawAll();
            }
            bench::Keep(static_cast<long long>(pxBackend->m_iWritten));
        },
        [&] {
            for (int i = 0; i < 50; ++i) {
                // Stream-sized pieces, as the stream takes them.
                for (size_t iDone = 0; iDone < vcSource.size(); iDone += vcTarget.size()) {
                    // The last piece is whatever remains, which keeps the copy inside vcSource.
                    // The target holds 36 * 8192 + 2 * 12288 = 319488 bytes, so a source of 400000
                    // bytes is copied as 319488 and then 80512.
                    const size_t iPiece = std::min(vcTarget.size(), vcSource.size() - iDone);
                    std::memcpy(vcTarget.data(), vcSource.data() + iDone, iPiece);
                    // The copy must happen: the compiler may not drop it as unread.
                    asm volatile("" : : "r"(vcTarget.data()) : "memory");
                }
                bench::Keep(vcTarget[i % vcTarget.size()]);
            }
        });
    return 0;
}
