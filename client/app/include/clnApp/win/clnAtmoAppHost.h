#pragma once
// The atmosphere sound manager's world and sounds in the program: the current
// mode's terrain, the forest grid, the tick count, and the client sound
// manager (ambient sounds on the atmosphere track, emitters on category 4).
#include "clnApp/clnClientWrap.h"
#include "clnWorld/clnAtmoWorld.h"
#include "yem/yFileWatch.h"

class CClientApp;

namespace cln {

class CAtmoAppHost : public IAtmoWorld, public IAtmoSound
{
public:
    explicit CAtmoAppHost(CClientApp& p_rxApp) : m_rxApp(p_rxApp) {}

    // IAtmoWorld.
    int64_t GetTickMs() override;
    // The application's game-running byte.
    bool IsGameStarted() override { return CClientWrap::IsGameRunning(); }
    bool GetMapSize(int32_t& po_riWidth, int32_t& po_riHeight, int32_t& po_riBlocksX, int32_t& po_riBlocksY) override;
    int32_t GetPredominantMaterial(int32_t p_iBlockX, int32_t p_iBlockY) override;
    float GetForestDensity(int32_t p_iBlockX, int32_t p_iBlockY) override;
    float GetGroundHeight(float p_fX, float p_fY) override;
    float GetSeaLevel() override;
    // The terrain under the ray from the camera's eye through its look-at.
    bool PickScreenCentre(Vec3& po_rvPoint) override;
    // The time manager's virtual day.
    bool IsTimeOfDayWindow() override;
    // Its write time against the one remembered, which it then remembers.
    bool HasFileChanged(const YStr& p_krPath) override;

    // IAtmoSound; nothing plays before the client sound manager exists.
    Vec3 GetListenerPos() override;
    int32_t PlayPlain(const YStr& p_krWave, int32_t p_iVolume, float p_fPitch, bool p_bLoop) override;
    // A cone emitter as a cone sample.
    int32_t Play3D(const SAtmo3DSound& p_krSound) override;
    void SetVolume(int32_t p_iHandle, int32_t p_iVolume) override;
    void Stop(int32_t p_iHandle) override;
    bool IsPlaying(int32_t p_iHandle) override;

private:
    CClientApp& m_rxApp;
    YFileWatch m_xFileWatch;
};

}  // namespace cln
