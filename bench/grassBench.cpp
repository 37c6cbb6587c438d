// The CPU part of the grass renderer's pass for a view over 64 grassy
// blocks: the cells in view, then blades and flowers written into a memory
// stream, against copying the same vertex and index bytes with memcpy, same
// run.
#include "benchHarness.h"
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskVertexFormats.h"
#include "veskGfx/landscape/veskGrassDraw.h"
#include "veskGfx/landscape/veskScapeBlocks.h"
#include "veskGfx/veskForestMgr.h"
#include "veskGfx/veskTerrain.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Runs the grass pass on a flat map with one class of ground everywhere, writing into arrays that
// stand in for device buffers. A pass starts the frame, collects the cells in view from the block
// list, then renders blades and flowers through one writer, and the backend counts what reaches
// Draw. The first pass is untimed and its counts fix how many bytes the memcpy reference moves.
// Timed passes reuse the same draw object, stream and camera.
constexpr int kiGrassSide = 8;
constexpr uint32_t kiGrassVertices = 8192;
constexpr uint32_t kiGrassIndices = 12288;

// Drawing only counts and starts the stream over, as a device would after
// drawing.
class CGrassBenchBackend : public Vesk::IVStreamBackend
{
public:
    bool HasVertexBuffer() const override { return true; }
    bool HasIndexBuffer() const override { return true; }
    void* LockVertices(uint32_t p_iOffset, uint32_t, bool) override { return m_vcVertices.data() + p_iOffset; }
    // The offset is in bytes and the array in 16-bit elements, so it is halved: byte offset 24 is
    // element 12.
    uint16_t* LockIndices(uint32_t p_iOffset, uint32_t, bool) override { return m_viIndices.data() + p_iOffset / 2; }
    bool UnlockVertices() override { return true; }
    bool UnlockIndices() override { return true; }
    int32_t Draw(Vesk::CDXGVStream& p_rxStream) override
    {
        m_iVertices += p_rxStream.GetWrittenVertices();
        // Indices are counted on their own, so that the byte total needs no fixed ratio between
        // vertices and indices for blades and flowers.
        m_iIndices += p_rxStream.GetWrittenIndices();
        return 1;
    }
    void Attach(Vesk::CDXGVStream&) override {}
    void Detach(Vesk::CDXGVStream&) override {}

    std::vector<uint8_t> m_vcVertices = std::vector<uint8_t>(sizeof(Vesk::SGrassVertex) * kiGrassVertices);
    std::vector<uint16_t> m_viIndices = std::vector<uint16_t>(kiGrassIndices);
    uint64_t m_iVertices = 0;
    uint64_t m_iIndices = 0;
};

}  // namespace

int main()
{
    Vesk::CTerrain xTerrain;
    xTerrain.InitMap(kiGrassSide * 32, kiGrassSide * 32, 20.0f);
    // One byte for every cell of a 64 x 64 grid, 4096 in all, every one set to class 2. The array
    // has to match the two side lengths passed with it below.
    const std::vector<uint8_t> viGrass(kiGrassSide * 8 * kiGrassSide * 8, 2);
    xTerrain.SetCellClasses(kiGrassSide * 16.0f, kiGrassSide * 16.0f, viGrass.data(), kiGrassSide * 8, kiGrassSide * 8);
    Vesk::CForestMgr xForest;
    std::vector<Vesk::CVisibleBlock> vxBlocks;
    for (int y = 0; y < kiGrassSide; ++y) {
        for (int x = 0; x < kiGrassSide; ++x) {
            // Starts from all zeros, so the fields not set here hold zero and not leftover stack
            // contents.
            Vesk::CVisibleBlock xBlock = {};
            xBlock.m_iX = static_cast<int16_t>(x);
            xBlock.m_iY = static_cast<int16_t>(y);
            xBlock.m_iWithinRange = 1;
            vxBlocks.push_back(xBlock);
        }
    }
    // The eye 10 above the map's centre: every cell within the pen-umbra.
    Vesk::CGrassDraw xDraw;
    Vesk::SGrassFrameInput xIn;
    xIn.m_vEye = Vec3(128.0f, 128.0f, 30.0f);
    xIn.m_vLookAt = Vec3(128.0f, 200.0f, 20.0f);
    xIn.m_fTime = 12.5;

    auto* pxBackend = new CGrassBenchBackend();
    // Ownership of the backend passes to the stream. pxBackend remains a plain pointer for reading
    // the counters and must not be deleted or used after the stream has gone.
    YRefPtr<Vesk::CDXGVStream> xStream(new Vesk::CDXGVStream(std::unique_ptr<Vesk::IVStreamBackend>(pxBackend),
                                                             Vesk::kVF_PNDUV1, 4, kiGrassVertices, kiGrassIndices, 1,
                                                             "Bench", "Grass (Init)"));
    Vesk::CVStreamWriter xWriter;
    xWriter.SetStream(xStream.Get());
    const auto xPass = [&] {
        // The order matters: the frame's input is set first, the cells are then chosen for it, and
        // both render calls draw from those cells.
        xDraw.BeginFrame(xTerrain, xIn);
        xDraw.BuildVisibleCells(xTerrain, vxBlocks, nullptr);
        xDraw.RenderBlades(xTerrain, xForest, xWriter);
        // Empties the stream between the two kinds, so blades and flowers do not share a draw, and
        // the second flush brings the last flowers into the counts.
        xWriter.UnlockAndFlush();
        xDraw.RenderFlowers(xTerrain, xForest, xWriter);
        xWriter.UnlockAndFlush();
    };
    xPass();
    // Read after exactly one pass. The counters are never set back, so reading them after the
    // timed runs would give the sum of many frames.
    const size_t iVertexBytes = static_cast<size_t>(pxBackend->m_iVertices) * sizeof(Vesk::SGrassVertex);
    const size_t iIndexBytes = static_cast<size_t>(pxBackend->m_iIndices) * sizeof(uint16_t);
    std::printf("%zu cells, %llu vertices a frame\n", xDraw.GetCells().size(),
                static_cast<unsigned long long>(pxBackend->m_iVertices));
    std::vector<uint8_t> vcSource(iVertexBytes + iIndexBytes, 1);
    // As large as the stream's vertex and index buffers together, so one full piece of the copy
    // equals one full stream.
    std::vector<uint8_t> vcTarget(sizeof(Vesk::SGrassVertex) * kiGrassVertices + 2 * kiGrassIndices);

    bench::Report(
        "grass pass 64 blocks", "memcpy", 20,
        [&] {
            for (int i = 0; i < 10; ++i) {
                xPass();
            }
            bench::Keep(static_cast<long long>(pxBackend->m_iVertices));
        },
        [&] {
            for (int i = 0; i < 10; ++i) {
                // Stream-sized pieces, as the stream takes them.
                for (size_t iDone = 0; iDone < vcSource.size(); iDone += vcTarget.size()) {
                    // Shortened for the last piece so the copy does not read past vcSource. With a
                    // target of 100 bytes and a source of 250, the pieces would be 100, 100 and
                    // 50.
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
