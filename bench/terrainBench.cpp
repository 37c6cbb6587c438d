// The terrain's height query against plain bilinear sampling of a row-major
// float array, and its normal update against a central-difference loop, on
// the same 64 x 64-block heights, same run.
#include "benchHarness.h"
#include "veskGfx/veskTerrain.h"

#include <cmath>
#include <random>
#include <vector>

namespace {

// Fills a terrain and a flat float grid with the same smooth wave of heights, then runs two
// comparisons on them. First both answer one shared list of random points, then both compute
// normals for the whole map. Samples lie 2 world units apart, 16 to a block side, so 64 blocks
// give 1024 samples and 2048 units per side.
constexpr int kiTerrainBlocks = 64;
constexpr int kiTerrainSide = kiTerrainBlocks * 16;  // samples per side
constexpr int kiTerrainPoints = 1000000;

float TerrainBenchSample(int p_iX, int p_iY)
{
    return 20.0f + 8.0f * std::sin(0.05f * static_cast<float>(p_iX)) * std::cos(0.07f * static_cast<float>(p_iY));
}

}  // namespace

int main()
{
    Vesk::CTerrain xTerrain;
    xTerrain.InitMap(kiTerrainBlocks * 32, kiTerrainBlocks * 32, 0.0f);
    std::vector<float> vfGrid(static_cast<size_t>(kiTerrainSide) * kiTerrainSide);
    for (int iY = 0; iY < kiTerrainSide; ++iY) {
        for (int iX = 0; iX < kiTerrainSide; ++iX) {
            const float fH = TerrainBenchSample(iX, iY);
            // Block index, then sample within the block: column 37 is sample 5 of block 2. The
            // height is read back from the terrain, so the grid holds what was stored, including
            // any rounding.
            xTerrain.SetSampleHeight(iX / 16, iY / 16, iX % 16, iY % 16, fH);
            vfGrid[static_cast<size_t>(iY) * kiTerrainSide + iX] =
                xTerrain.GetSampleHeight(iX / 16, iY / 16, iX % 16, iY % 16);
        }
    }
    // The fixed seed gives the same points on every run.
    std::mt19937 xGen(11);
    // The margin of 4 units keeps the plain loop inside the grid: 2044 * 0.5 = 1022, whose right
    // neighbour 1023 is the last sample.
    std::uniform_real_distribution<float> xCoord(0.0f, static_cast<float>(kiTerrainBlocks * 32 - 4));
    std::vector<float> vfPoints(2 * kiTerrainPoints);
    for (float& rfValue : vfPoints) {
        rfValue = xCoord(xGen);
    }

    bench::Report(
        "GetHeight 1e6 points", "bilinear", 5,
        [&] {
            double fSum = 0.0;
            for (int i = 0; i < kiTerrainPoints; ++i) {
                fSum += xTerrain.GetHeight(vfPoints[2 * i], vfPoints[2 * i + 1], false);
            }
            bench::Keep(static_cast<long long>(fSum));
        },
        [&] {
            double fSum = 0.0;
            for (int i = 0; i < kiTerrainPoints; ++i) {
                // World units to samples: x = 101 becomes 50.5, so column 50 and a fraction of
                // 0.5.
                const float fX = vfPoints[2 * i] * 0.5f;
                const float fY = vfPoints[2 * i + 1] * 0.5f;
                const int iX = static_cast<int>(fX);
                const int iY = static_cast<int>(fY);
                const float fFX = fX - static_cast<float>(iX);
                const float fFY = fY - static_cast<float>(iY);
                const float* pkfRow = vfGrid.data() + static_cast<size_t>(iY) * kiTerrainSide + iX;
                const float fTop = pkfRow[0] + fFX * (pkfRow[1] - pkfRow[0]);
                const float fBottom = pkfRow[kiTerrainSide] + fFX * (pkfRow[kiTerrainSide + 1] - pkfRow[kiTerrainSide]);
                fSum += fTop + fFY * (fBottom - fTop);
            }
            bench::Keep(static_cast<long long>(fSum));
        });

    std::vector<Vec3> vvNormals(vfGrid.size());
    bench::Report(
        "UpdateNormalsRect 64x64", "central diff", 3,
        [&] { xTerrain.UpdateNormalsRect(0, 0, kiTerrainBlocks * 32, kiTerrainBlocks * 32); },
        [&] {
            for (int iY = 0; iY < kiTerrainSide; ++iY) {
                // At the borders the sample itself takes the place of the missing neighbour.
                const int iYU = iY > 0 ? iY - 1 : 0;
                const int iYD = iY < kiTerrainSide - 1 ? iY + 1 : iY;
                for (int iX = 0; iX < kiTerrainSide; ++iX) {
                    const int iXL = iX > 0 ? iX - 1 : 0;
                    const int iXR = iX < kiTerrainSide - 1 ? iX + 1 : iX;
                    const float fDX = vfGrid[static_cast<size_t>(iY) * kiTerrainSide + iXR] -
                                      vfGrid[static_cast<size_t>(iY) * kiTerrainSide + iXL];
                    const float fDY = vfGrid[static_cast<size_t>(iYD) * kiTerrainSide + iX] -
                                      vfGrid[static_cast<size_t>(iYU) * kiTerrainSide + iX];
                    // Neighbours two samples apart are 4 units apart, so the slope is fDX / 4;
                    // scaling (-fDX / 4, -fDY / 4, 1) by 4 gives this vector without a division.
                    Vec3 vN(-fDX, -fDY, 4.0f);
                    vvNormals[static_cast<size_t>(iY) * kiTerrainSide + iX] = vN.Normalize();
                }
            }
            // Using one of the results gives the loop a visible effect, so it can't simply be
            // dropped.
            bench::Keep(static_cast<long long>(vvNormals[12345].z * 1000.0f));
        });
    return 0;
}
