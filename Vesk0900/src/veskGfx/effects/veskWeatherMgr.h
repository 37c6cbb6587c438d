#pragma once
// Precipitation, snow or rain, as cubes of flakes (cells) drifting with
// wind and gravity around the camera. Draws nothing: the weather renderer
// reads the blocks and their cells every frame.
#include "veskCore/veskModule.h"

#include "yem/yVec.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vesk {

enum EWeatherKind : int32_t
{
    WK_None = 0,
    WK_Snow = 1,
    WK_Rain = 2,
};

// What the placement needs of the camera: the eye, the near distance, the
// four corner rays and the outward normals of the four side planes.
struct SWeatherView
{
    Vec3 m_vEye;
    float m_fNear = 1.0f;
    Vec3 m_avRays[4];
    Vec3 m_avSideNormals[4];
};

// The manager's side on the device: the camera and the flake materials.
class CWeatherMgrDevice
{
public:
    static constexpr const char* kpkNeedsMaterials = "Vesk::CWeatherManager needs Vesk::CMaterialMgr";

    static std::unique_ptr<CWeatherMgrDevice> Create();
    virtual ~CWeatherMgrDevice() = default;
    virtual void Bind(CModule* p_pxOwner, int32_t p_iRow) = 0;
    virtual void Unbind() = 0;
    // False without a device.
    virtual bool GetView(SWeatherView& po_rxView) const = 0;
    // The material for a flake texture file (flags 0x304), -1 without one.
    virtual int32_t FlakeMaterial(const char* p_pkFile) = 0;
};

struct SWeatherCell
{
    int32_t m_iFirstFlake = 0;
    int32_t m_iFlakes = 0;
    Vec3 m_vPos;
    Vec3 m_vEyeOffset;
    bool m_bFree = true;
};

struct SWeatherCandidate
{
    Vec3 m_vPos;
    float m_fDist2;
};

struct SWeatherBlock
{
    Vec3 m_vSize = Vec3(64.0f, 64.0f, 64.0f);
    float m_fFactor = 0.0f;
    Vec3 m_vOffset;
    Vec3 m_vVelocity;
    int32_t m_iSwayX = 0;
    int32_t m_iSwayY = 0;
    float m_fSwayAmplitude = 0.0f;
    Vec3 m_vSway;
    int32_t m_iTexture = -1;
    int32_t m_iFlakesPerCell = 0;
    std::vector<SWeatherCell> m_vxCells;
    std::vector<SWeatherCandidate> m_vxCandidates;
    int32_t m_iStored = 0;
    int32_t m_iFound = 0;
};

class CWeatherManager : public CModule
{
    VESK_MODULE_ID("Vesk::CWeatherManager", "WTHMGR")

public:
    static constexpr const char* kpkChannel = "VeskGfx.WeatherManager";
    static constexpr int32_t kiBlocks = 16;
    static constexpr int32_t kiCellsPerBlock = 48;
    static constexpr int32_t kiTurbulence = 32;
    static constexpr float kfRange = 256.0f;

    explicit CWeatherManager(std::unique_ptr<CWeatherMgrDevice> p_pxDevice = nullptr);
    ~CWeatherManager() override;

    int32_t GetKind() const override { return MK_Manager; }
    const char* GetName() const override { return "WeatherManager"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    bool WriteConfig(CPropDB::CNode* p_pxNode) override;
    void ReadConfig(CPropDB::CNode* p_pxNode) override;
    void OnBeginFrame(CUpdateContext& p_rxCtx) override;

    // The script's operations. Intensities that are not finite count as 0,
    // all are used within 0..1; a wind with a non-finite part is ignored.
    void Enable(bool p_bOn);
    void SetType(int32_t p_iKind);
    void SetIntensity(float p_fIntensity);
    void SetWind(const Vec3& p_krvWind);
    const Vec3& GetWind() const { return m_vWind; }
    void SetFlakeTexture(int32_t p_iKind, int32_t p_iIndex, const char* p_pkFile);

    bool IsEnabled() const { return m_bEnabled; }
    int32_t GetType() const { return m_iKind; }
    float GetIntensity() const { return m_fIntensity; }
    const std::vector<SWeatherBlock>& GetBlocks() const { return m_vxBlocks; }
    std::vector<SWeatherBlock>& Blocks() { return m_vxBlocks; }
    int32_t GetFlakeTexture(int32_t p_iSlot) const { return m_aiTextures[p_iSlot & 7]; }
    float GetTurbulence(int32_t p_iIndex) const { return m_afTurbulence[p_iIndex & (kiTurbulence - 1)]; }

    // One frame of dt seconds: turbulence, placement, culling, refill and
    // motion.
    void Simulate(float p_fSeconds);

private:
    void Apply(bool p_bRandomise);
    void Velocities(bool p_bRandomise);
    void StartTurbulence();
    void StepTurbulence(float p_fSeconds);
    void Place(const SWeatherView& p_krView);
    void PlaceBlock(SWeatherBlock& p_rxBlock, const Vec3& p_krvMin, const Vec3& p_krvMax);
    bool IsVisible(const Vec3& p_krvPoint, float p_fRadius) const;
    void Cull();
    void Refill();
    void Move(float p_fSeconds);

    std::unique_ptr<CWeatherMgrDevice> m_pxDevice;
    int32_t m_iKind = WK_None;
    Vec3 m_vWind;
    Vec3 m_vGravity;
    float m_fIntensity = 0.0f;
    Vec3 m_vEye;
    Vec3 m_avSideNormals[4];
    int32_t m_aiTextures[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::vector<SWeatherBlock> m_vxBlocks;
    float m_fTurbulenceTime = 0.0f;
    float m_afTurbulence[kiTurbulence] = {};
    float m_aafFrequencies[kiTurbulence][3] = {};
    bool m_bEnabled = false;
    int32_t m_iTextureCycle = 0;
    int64_t m_iPrevTimeUs = -1;
};

}  // namespace Vesk
