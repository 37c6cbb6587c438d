// The shore wave build of a 32 x 32-block island map against one pass of the
// height query over every cell of its wave grid, and loading the same data
// from its cache file against building it, same run.
#include "benchHarness.h"
#include "veskGfx/veskTerrain.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr int kiShoreBlocks = 32;
constexpr int kiShoreUnits = kiShoreBlocks * 32;
constexpr float kfShoreRadius = 6.0f;

// A dome with a wavy coast around the map's centre.
float ShoreBenchHeight(float p_fX, float p_fY)
{
    const float fCentre = 0.5f * static_cast<float>(kiShoreUnits);
    const float fAngle = std::atan2(p_fY - fCentre, p_fX - fCentre);
    const float fReach = 300.0f + 40.0f * std::sin(5.0f * fAngle);
    const float fDistance = std::hypot(p_fX - fCentre, p_fY - fCentre);
    return std::clamp(16.0f + 0.2f * (fReach - fDistance), 4.0f, 40.0f);
}

}  // namespace

int main()
{
    Vesk::CTerrain xTerrain;
    xTerrain.InitMap(kiShoreUnits, kiShoreUnits, 0.0f);
    for (int iY = 0; iY < kiShoreUnits / 2; ++iY) {
        for (int iX = 0; iX < kiShoreUnits / 2; ++iX) {
            xTerrain.SetSampleHeight(iX / 16, iY / 16, iX % 16, iY % 16,
                                     ShoreBenchHeight(2.0f * static_cast<float>(iX), 2.0f * static_cast<float>(iY)));
        }
    }
    xTerrain.ResetBlockHeightCaches();
    Vesk::CScapeShoreMap& rxMap = xTerrain.GetShoreMap();
    rxMap.Build(xTerrain);
    std::error_code xError;
    const std::filesystem::path xFolder = std::filesystem::temp_directory_path(xError) / "tl_shore_bench";
    std::filesystem::create_directories(xFolder, xError);
    rxMap.SetCacheFolder(YStr(xFolder.string().c_str()));
    const std::string sCache = rxMap.GetCachePath().c_str();

    const auto xBuild = [&] {
        std::filesystem::remove(sCache, xError);
        rxMap.ClearWaveData();
        rxMap.BuildWaveData(kfShoreRadius, 1.0f);
        bench::Keep(static_cast<long long>(rxMap.GetShoreLines().size()));
    };
    bench::Report("BuildWaveData 32x32", "GetHeight grid", 3, xBuild, [&] {
        double fSum = 0.0;
        for (int iY = 0; iY < kiShoreUnits; ++iY) {
            for (int iX = 0; iX < kiShoreUnits; ++iX) {
                fSum += xTerrain.GetHeight(static_cast<float>(iX), static_cast<float>(iY), false);
            }
        }
        bench::Keep(static_cast<long long>(fSum));
    });
    bench::Report(
        "wave data from cache", "BuildWaveData", 3,
        [&] {
            rxMap.ClearWaveData();
            rxMap.BuildWaveData(kfShoreRadius, 1.0f);
            bench::Keep(rxMap.WaveDataFromCache() ? 1 : 0);
        },
        xBuild);
    std::filesystem::remove_all(xFolder, xError);
    return 0;
}
