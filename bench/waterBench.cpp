// The shader-water block build for 256 blocks against copying the same
// vertex and index bytes with memcpy, same run.
#include "benchHarness.h"
#include "veskGfx/landscape/veskWaterTiles.h"
#include "veskGfx/veskTerrain.h"

#include <cstring>
#include <vector>

namespace {

// Builds the vertices and indices of a 16 x 16 square of water blocks into two large arrays, and
// compares that with copying the finished arrays block by block. Both sides use the same block
// offsets and byte counts, so the ratio shows what the computation costs over plain memory
// traffic. The arrays are allocated before the clock runs.
constexpr int kiWaterBenchBlocks = 16;

}  // namespace

int main()
{
    Vesk::CTerrain xTerrain;
    // 16 blocks of 32 make the map 512 x 512, so block numbers 0 to 15 each way cover it exactly.
    xTerrain.InitMap(kiWaterBenchBlocks * 32, kiWaterBenchBlocks * 32, 8.0f);
    Vesk::SWaterShaderTile xTile{16.0f, 0.375f, Mat4()};
    xTile.m_xViewProj.SetIdentity();
    const size_t iBlocks = kiWaterBenchBlocks * kiWaterBenchBlocks;
    std::vector<Vesk::SWaterShaderVertex> vxVertices(iBlocks * Vesk::kiWaterGridVertices);
    std::vector<uint16_t> viIndices(iBlocks * Vesk::kiWaterGridIndices);
    std::vector<Vesk::SWaterShaderVertex> vxCopy(vxVertices.size());
    std::vector<uint16_t> viCopy(viIndices.size());
    bench::Report(
        "BuildWaterTile x256", "memcpy of its bytes", 20,
        [&] {
            for (size_t i = 0; i < iBlocks; ++i) {
                // The block number splits into column and row: 35 gives column 3, row 2. Each
                // block writes its own slice of both arrays, starting at its number times the
                // per-block count, so no block overwrites another.
                Vesk::BuildWaterShaderTile(xTerrain, static_cast<int32_t>(i % kiWaterBenchBlocks),
                                           static_cast<int32_t>(i / kiWaterBenchBlocks), xTile, 0,
                                           &vxVertices[i * Vesk::kiWaterGridVertices],
                                           &viIndices[i * Vesk::kiWaterGridIndices]);
            }
            bench::Keep(static_cast<long long>(vxVertices.back().m_iColor));
        },
        [&] {
            for (size_t i = 0; i < iBlocks; ++i) {
                // Copied per block rather than in one large call, to match the access pattern of
                // the build.
                std::memcpy(&vxCopy[i * Vesk::kiWaterGridVertices], &vxVertices[i * Vesk::kiWaterGridVertices],
                            Vesk::kiWaterGridVertices * sizeof(Vesk::SWaterShaderVertex));
                std::memcpy(&viCopy[i * Vesk::kiWaterGridIndices], &viIndices[i * Vesk::kiWaterGridIndices],
                            Vesk::kiWaterGridIndices * sizeof(uint16_t));
            }
            bench::Keep(static_cast<long long>(viCopy.back()));
        });
    return 0;
}
