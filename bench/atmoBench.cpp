// The atmosphere manager's emitter step (spatial index, hearing test, the ten
// nearest) with 10,000 emitters over a 4096 x 4096 map and a listener moving
// across it, against computing every emitter's distance and a
// std::partial_sort of all of them, same run. Target: at most 0.25x.
#include "benchHarness.h"
#include "clnWorld/clnAtmoSoundMgrClient.h"
#include "veskGfx/veskTerrain.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kiEmitters = 10000;
constexpr int kiSteps = 400;
constexpr int kiBlocks = 128;

// Stands in for both the world and the sound output of the manager. The flat map, the missing
// forest and the constant answers keep the work outside the emitter step small.
class CAtmoBenchWorld : public cln::IAtmoWorld, public cln::IAtmoSound
{
public:
    // Each call moves the clock on by 16 ms, so the time the manager sees depends on its calls and
    // not on the speed of the machine.
    int64_t GetTickMs() override { return m_iNow += 16; }
    bool IsGameStarted() override { return true; }
    bool GetMapSize(int32_t& po_riW, int32_t& po_riH, int32_t& po_riBX, int32_t& po_riBY) override
    {
        // 128 blocks of 32 give the 4096 units over which the emitters are spread.
        po_riW = po_riH = kiBlocks * 32;
        po_riBX = po_riBY = kiBlocks;
        return true;
    }
    int32_t GetPredominantMaterial(int32_t, int32_t) override { return 2; }
    float GetForestDensity(int32_t, int32_t) override { return 0.0f; }
    float GetGroundHeight(float, float) override { return 0.0f; }
    float GetSeaLevel() override { return 0.0f; }
    bool PickScreenCentre(Vec3&) override { return false; }
    bool IsTimeOfDayWindow() override { return false; }

    Vec3 GetListenerPos() override { return m_vListener; }
    int32_t PlayPlain(const YStr&, int32_t, float, bool) override { return -1; }
    // Sounds end at once, so every step starts its ten again.
    int32_t Play3D(const cln::SAtmo3DSound&) override { return ++m_iStarted; }
    void SetVolume(int32_t, int32_t) override {}
    void Stop(int32_t) override {}
    bool IsPlaying(int32_t) override { return false; }

    int64_t m_iNow = 0;
    int32_t m_iStarted = 0;
    Vec3 m_vListener;
};

}  // namespace

int main()
{
    // The fixed seed gives the same emitter positions in every run.
    std::mt19937 xGen(11);
    std::uniform_real_distribution<float> xCoord(0.0f, kiBlocks * 32.0f);
    std::vector<Vec3> vEmitters(kiEmitters);
    CAtmoBenchWorld xWorld;
    cln::CAtmoSoundMgrClient xMgr;
    xMgr.SetWorld(&xWorld);
    xMgr.SetSound(&xWorld);
    // The world and the sound are set before the map is announced as loaded, and the emitters
    // follow after that.
    xMgr.OnTerrainEvent(Vesk::CTerrain::MakeMapLoadedEvent());
    for (int i = 0; i < kiEmitters; ++i) {
        vEmitters[i] = Vec3(xCoord(xGen), xCoord(xGen), 5.0f);
        // The callback answers property queries: a four-character key starting with "w" and ending
        // in "1" yields a sound file, and other keys are reported as absent.
        xMgr.OnObjAdded(i, vEmitters[i], Vec3(1.0f, 0.0f, 0.0f), [](const char* p_pkKey, YStr& po_rsValue) {
            if (p_pkKey[0] == 'w' && p_pkKey[3] == '1' && p_pkKey[4] == '\0') {
                po_rsValue = YStr("e.wav");
                return true;
            }
            return false;
        });
    }
    std::vector<Vec3> vPath(kiSteps);
    for (int i = 0; i < kiSteps; ++i) {
        // The last step, 399, is at (3691, 3392), so the whole path lies on the map.
        vPath[i] = Vec3(100.0f + 9.0f * static_cast<float>(i), 200.0f + 8.0f * static_cast<float>(i), 20.0f);
    }
    // The manager lives on between rounds: its clock and the start count run on, while the
    // listener jumps back to the beginning of the path.
    auto fnOurs = [&] {
        for (const Vec3& krvPos : vPath) {
            xWorld.m_vListener = krvPos;
            xMgr.Tick();
        }
        bench::Keep(xWorld.m_iStarted);
    };
    std::vector<std::pair<float, int>> vxAll(kiEmitters);
    auto fnSort = [&] {
        long long iSum = 0;
        for (const Vec3& krvPos : vPath) {
            for (int i = 0; i < kiEmitters; ++i) {
                const float fX = vEmitters[i].x - krvPos.x;
                const float fY = vEmitters[i].y - krvPos.y;
                const float fZ = vEmitters[i].z - krvPos.z;
                // Squared distances sort like the distances themselves and save the root; the
                // index decides between equal ones.
                vxAll[i] = {fX * fX + fY * fY + fZ * fZ, i};
            }
            // Only the first ten places end up sorted. The sort shuffles the array, which does no
            // harm because each step fills it anew.
            std::partial_sort(vxAll.begin(), vxAll.begin() + 10, vxAll.end());
            iSum += vxAll[0].second;
        }
        bench::Keep(iSum);
    };
    const double kfOurs = bench::BestSeconds(5, fnOurs);
    const double kfSort = bench::BestSeconds(5, fnSort);
    bench::PrintRatio("CAtmoSoundMgrClient::Tick", "partial_sort", kfOurs, kfSort);
    // The target is only printed for comparison; the exit code is 0 whatever the ratio.
    std::printf("target at most 0.25\n");
    return 0;
}
