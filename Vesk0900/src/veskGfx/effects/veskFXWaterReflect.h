#pragma once
// The water reflection: the frame's reflection jobs (geometry in the band
// above the water, shore blocks and meshes) and, with the new water, the
// flipped sky, drawn into a square target the sea renderer shows.
#include "veskGfx/effects/veskFXTextureFilter.h"

namespace Vesk {

class CScratchBufferPool;

class CFXWaterReflect : public CFXTextureFilter
{
public:
    static constexpr int32_t kiDefaultSize = 512;
    static constexpr uint32_t kiWhite = 0xffffffffu;

    void Init() override { InitRsc(); }
    void Done() override;
    void OnResetRelease() override { ReleaseRsc(); }
    void OnResetRecreate() override { InitRsc(); }
    void Apply() override;

    void InitRsc();
    void ReleaseRsc();

    // The pool's enabled flag is the pool's own; null draws nothing.
    void SetPool(CScratchBufferPool* p_pxPool) { m_pxPool = p_pxPool; }
    void SetSkyReflect(bool p_bOn) { m_bSkyReflect = p_bOn; }
    void SetDebug(bool p_bOn) { m_bDebug = p_bOn; }
    void SetDrawGeometry(bool p_bOn) { m_bDrawGeometry = p_bOn; }
    void SetDrawJobs(bool p_bOn) { m_bDrawJobs = p_bOn; }
    bool IsSkyReflect() const { return m_bSkyReflect; }
    bool IsDebug() const { return m_bDebug; }
    bool IsCleared() const { return m_bCleared; }

private:
    bool HasWork(bool p_bNewWater) const;
    void Draw(CPostFxDevice& p_rxDevice, CPostFxTarget& p_rxTarget, bool p_bNewWater);
    void DrawFlippedSky(CPostFxDevice& p_rxDevice);
    void DrawGeometry(CPostFxDevice& p_rxDevice, uint32_t p_iC0, uint32_t p_iC1);

    CScratchBufferPool* m_pxPool = nullptr;
    bool m_bStream = false;
    bool m_bCleared = false;
    bool m_bSkyReflect = false;
    bool m_bDrawGeometry = true;
    bool m_bDrawJobs = true;
    bool m_bDebug = false;
};

}  // namespace Vesk
