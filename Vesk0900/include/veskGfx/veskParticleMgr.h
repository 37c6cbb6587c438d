#pragma once
// The particle manager: owns every particle source in the world behind
// handles (slot index in the low 16 bits, epoch in the high 16 bits), runs
// their simulation once per frame under a global live-particle budget and
// tells them where the camera and the water surface are.
#include "veskCore/veskModule.h"

#include "yem/yMat.h"
#include "yem/yQuat.h"
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

namespace Vesk {

class CGFXObjMgr;
class CParticleSource;

// Values one frame shares between the manager, the sources and the
// renderer; one set for the whole program.
struct SParticleFrame
{
    int32_t m_iLimit = 1000;
    float m_fSourceDist = 100.0f;
    float m_fSourceOffset = 120.0f;
    float m_fEmitScale = 1.0f;
    int32_t m_iLive = 0;
    int32_t m_iPrevLive = 0;
    Vec3 m_vCamera;
    Mat4 m_xScreen;
    float m_fObjVelFactor = 0.5f;
    float m_fObjVelDrag = 0.5f;
    int32_t m_iSourcesDrawn = 0;
    int32_t m_iParticlesDrawn = 0;
    // The renderer's "ParticleSourcesPerFrameLimit".
    int32_t m_iSourceLimit = 512;
};

SParticleFrame& ParticleFrame();

// Emission count of a source at a world position: full within the source
// offset of the camera, fading out over the source distance.
int32_t GetParticleEmitCount(const Vec3& p_krvWorld, int32_t p_iMaxCount);

// The camera of the frame: the device's eye and its combined
// view-projection-viewport matrix; false while there is no started device.
class IParticleView
{
public:
    // Binds the device with the owner's pass row; false when there is none.
    virtual bool BindView(int32_t p_iRow, CModule* p_pxOwner) = 0;
    virtual bool GetParticleView(Vec3& po_rvEye, Mat4& po_rxScreen) const = 0;

protected:
    ~IParticleView() = default;
};

class CParticleMgr : public CModule
{
    VESK_MODULE_ID("Vesk::CParticleMgr", "PARTMGR")

public:
    static constexpr const char* kpkChannel = "VeskGfx.Particle";
    static constexpr int32_t kiMaxSlots = 0xFFFF;
    static constexpr int32_t kiMaxParticles = 65536;
    using ClockUs = int64_t (*)();

    CParticleMgr();
    ~CParticleMgr() override;

    int32_t GetKind() const override { return MK_Manager; }
    const char* GetName() const override { return "ParticleMgr"; }
    void OnInit(CModuleParam* p_pxParam) override;
    bool WriteConfig(CPropDB::CNode*) override { return true; }
    void ReadConfig(CPropDB::CNode*) override {}
    void OnBeginFrame(CUpdateContext& p_rxCtx) override;
    void OnPreRender(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx) override;
    bool TestCooperativeLevel() override { return true; }

    // Before OnInit: the device's camera; without it the camera values stay.
    void SetView(IParticleView* p_pxView) { m_pxView = p_pxView; }
    // The game clock in microseconds (tests drive their own).
    void SetClock(ClockUs p_pfClock) { m_pfClock = p_pfClock; }

    // -1 with a log line when every slot is taken.
    int32_t AllocHandle();
    bool AllocComponentSource(int32_t p_iHandle, const uint8_t* p_pkComponent, int32_t p_iVariant,
                              const Mat4& p_krxWorld);
    bool AllocSource(int32_t p_iHandle, int32_t p_iKind, const uint8_t* p_pkComponent, const Vec3& p_krvPos,
                     const Vec3& p_krvShape, const Quat& p_krxOrientation, int32_t p_iCount, int32_t p_iVariant,
                     const Mat4& p_krxWorld);
    void FreeSource(int32_t p_iHandle);
    CParticleSource* GetSource(int32_t p_iHandle) const;
    void SetSourceTransform(int32_t p_iHandle, const Vec3& p_krvLocalPos, const Mat4& p_krxWorld);
    void RemoveAllSources();
    bool UpdateSources();

    bool IsValidHandle(int32_t p_iHandle) const;
    int32_t GetEpoch() const { return m_iEpoch; }
    float GetWaterLevel() const { return m_fWaterLevel; }
    void SetWaterLevel(float p_fLevel) { m_fWaterLevel = p_fLevel; }
    float GetTimeScale() const { return m_fTimeScale; }
    int32_t NumSlots() const { return static_cast<int32_t>(m_vpxSources.size()); }
    CGFXObjMgr* GetObjMgr() const { return m_pxObjMgr; }

private:
    bool CheckComponent(const uint8_t* p_pkComponent, int32_t p_iCount, int32_t p_iVariant) const;
    CParticleSource* CreateKind(int32_t p_iKind) const;
    void ReadSettings();

    int32_t m_iEpoch = 0;
    CGFXObjMgr* m_pxObjMgr = nullptr;
    IParticleView* m_pxView = nullptr;
    float m_fWaterLevel;
    std::vector<CParticleSource*> m_vpxSources;
    // Whether a slot sits in the free list, so that it never enters twice.
    std::vector<bool> m_vbFree;
    std::vector<int32_t> m_viFree;
    float m_fTimeScale = 1.0f;
    ClockUs m_pfClock;
    int64_t m_iLastUs = -1;
};

}  // namespace Vesk
