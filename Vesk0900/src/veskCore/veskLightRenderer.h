#pragma once
// The scene's lights and fog: clustered object lights, normal lights, the
// sun, and the fixed-function hardware lights built from them each frame.
#include "veskCore/veskLightDesc.h"
#include "veskCore/veskModule.h"
#include "veskCore/veskTextSlot.h"

#include "yem/yStr.h"

#include <memory>

namespace Vesk {

// What the light renderer needs of the device module.
class ILightDevice : public IFogTarget, public ILightVisibility
{
public:
    virtual int32_t GetMaxLights() const = 0;
    virtual void SetLight(int32_t p_iIndex, const CLightDesc& p_krLight) = 0;
    virtual void LightEnable(int32_t p_iIndex, bool p_bEnable) = 0;
    // Ambient, diffuse, specular, emissive colours and the power.
    virtual void SetMaterial(const uint32_t p_aiColors[4], float p_fPower) = 0;
    virtual float GetFarPlane() const = 0;
};

class CLightRenderer : public CModule
{
    VESK_MODULE_ID("Vesk::CLightRenderer", "LIGHTRND")

public:
    static constexpr int32_t kiMaxClustered = 256;
    static constexpr int32_t kiMaxNormal = 32;
    static constexpr int32_t kiMinHardware = 8;

    CLightRenderer();
    ~CLightRenderer() override;

    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "LightRenderer"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnPreRender(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx) override;
    void PresentPass(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx) override;

    // The device the module works on; the application sets it before start.
    void SetDevice(ILightDevice* p_pxDevice) { m_pxDevice = p_pxDevice; }

    void ClearLights();
    bool AddClusteredLight(const Vec3& p_krvPos, float p_fRange, uint32_t p_iAmbient, uint32_t p_iDiffuse,
                           uint32_t p_iSpecular, float p_fAtt0, float p_fAtt1, float p_fAtt2);
    bool AddDirectionalLight(const Vec3& p_krvDir, uint32_t p_iDiffuse, uint32_t p_iSpecular);
    bool AddSpotLight(const Vec3& p_krvPos, const Vec3& p_krvDir, float p_fRange, uint32_t p_iDiffuse,
                      uint32_t p_iSpecular, float p_fAtt0, float p_fAtt1, float p_fAtt2, float p_fInner,
                      float p_fOuter);
    // Ambient, diffuse, specular, emissive, then the power as float bits.
    void SetMaterialColors(const uint32_t p_aiWords[5]);
    void EnableHardwareLights(bool p_bEnable);
    uint32_t GetBrightColor() const;
    void ApplyFog();

    void ClusterLights();
    void SetHardwareLights(int32_t p_iCount);
    void DumpLights();
    // The report's text as DumpLights gives it to the slot.
    YStr BuildReport() const;

    ILightDevice* m_pxDevice = nullptr;
    CFogSettings m_xFog;
    // Set while another pass owns the device's fog: ApplyFog leaves it alone.
    bool m_bFogOverride = false;
    uint32_t m_iAmbientColor = 0xFF0F0F0Fu;
    uint32_t m_iSkyColor = 0xFF607090u;
    bool m_bLightingOn = true;
    bool m_bHardwareLightsOn = true;
    CLightDesc m_axClustered[kiMaxClustered];
    int32_t m_iNumClustered = 0;
    CLightDesc m_axNormal[kiMaxNormal];
    int32_t m_iNumNormal = 0;
    std::unique_ptr<CLightDesc[]> m_pxHardware;
    int32_t m_iHardwareAlloc = 0;
    int32_t m_iNumHardware = 0;
    int32_t m_iMaxHardware = 0;
    CLightDesc m_xSun;
    uint32_t m_aiMaterial[5];
    uint32_t m_aiLastMaterial[5];
    CTextSlot m_xReport;
};

}  // namespace Vesk
