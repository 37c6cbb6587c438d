// The sky dome's colour rebuild against the plain work it stands on, same
// run: 441 grid rays through the camera, their angles and sky colours
// against 441 ray normalisations and sky colour look-ups in a loop. On
// Windows also the weather renderer's frame (skyWeatherBenchWin.cpp).
#include "skyWeatherBench.h"

#include "benchHarness.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskCamera.h"
#include "veskCore/veskProjection.h"
#include "veskGfx/effects/veskSkyGeometry.h"
#include "veskGfx/effects/veskSkyMgr.h"

#include <vector>

using namespace Vesk;

namespace {

void BenchDomeRebuild()
{
    CCameraParams xCamera;
    xCamera.SetLookAt(Vec3(0.0f, 0.0f, 50.0f), Vec3(100.0f, 20.0f, 40.0f), Vec3(0.0f, 0.0f, 1.0f));
    Mat4 xView;
    Mat4 xProjection;
    xCamera.GetMatrices(xView, xProjection);
    CCameraView xCameraView;
    xCameraView.SetEye(xCamera.m_vEye, xCamera.m_vLookAt);
    xCameraView.Update(MatIdentity(), xView, xProjection, CViewportArea{0.0f, 0.0f, 1024.0f, 768.0f, 0.0f, 1.0f}, 0.0f);
    CSkyMgr xSky;
    std::vector<std::vector<uint32_t>>& rvvRows = xSky.ColorTable().Rows();
    for (uint32_t i = 0; i < 17; ++i) {
        rvvRows.push_back({0xFF000000u + i * 0x0A0B0Cu, 0xFF102030u + i * 0x010203u});
    }
    std::vector<SCloudVertex> vxDome(kiSkyDomeVertices);
    SkyDomeGrid(1024.0f, 768.0f, vxDome.data());
    std::vector<Vec3> vvRays(kiSkyDomeVertices, Vec3(0.3f, 0.4f, 0.5f));
    for (int32_t i = 0; i < kiSkyDomeVertices; ++i) {
        vvRays[static_cast<size_t>(i)].z = -0.5f + static_cast<float>(i) / kiSkyDomeVertices;
    }
    bench::Report(
        "sky dome rebuild", "441 rays + colours", 200,
        [&] {
            for (int32_t iRound = 0; iRound < 20; ++iRound) {
                bench::Keep(SkyDomeColour(xCameraView, 1024.0f, 768.0f, xSky, false, vxDome.data()));
            }
        },
        [&] {
            for (int32_t iRound = 0; iRound < 20; ++iRound) {
                uint32_t iSum = 0;
                for (const Vec3& krvRay : vvRays) {
                    Vec3 vRay = krvRay;
                    vRay.Normalize();
                    iSum += xSky.GetSkyColor(vRay.z);
                }
                bench::Keep(iSum);
            }
        });
}

}  // namespace

int main()
{
    BenchDomeRebuild();
#ifdef _WIN32
    return RunWeatherRendererBench();
#else
    return 0;
#endif
}
