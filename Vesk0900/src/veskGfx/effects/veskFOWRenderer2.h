#pragma once
// The default fog-of-war renderer: draws the fog as drifting puffs standing
// on the landscape wherever the fog-of-war map's fade grid is not clear.
#include "veskCore/veskModule.h"
#include "veskGfx/veskFOWLandscape.h"
#include "veskGfx/effects/veskFOWPuffs.h"

#include "yem/yEvtQueue.h"

#include <memory>

namespace Vesk {

class CFOWMap;
class CSkyMgr;
class CFOWRenderer2Device;

class CFOWRenderer2 : public CModule
{
    VESK_MODULE_ID("Vesk::CFOWRenderer2", "FOWRND2")

public:
    static constexpr const char* kpkChannel = "VeskGfx.FOWRenderer2";

    CFOWRenderer2();
    ~CFOWRenderer2() override;

    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "FogOfWarRenderer2"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    bool WriteConfig(CPropDB::CNode* p_pxNode) override;
    void PresentPass(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx) override;
    void OnResetReleaseRessources() override;
    void OnResetRecreateRessources() override;

    void SetEnabled(bool p_bOn) { m_bEnabled = p_bOn; }
    bool IsEnabled() const { return m_bEnabled; }
    float GetViewRange() const { return m_fViewRange; }
    const CFOWPuffField& GetField() const { return m_xField; }
    int32_t GetFogMaterial() const { return m_iFogMaterial; }

    // "TRMapLoa": the ground samples; "STChTxtD": the fog material.
    void OnTerrainEvent(const CEvtPointer& p_krEvent);
    void OnTextureEvent(const CEvtPointer& p_krEvent);

private:
    class CSink : public CEvtSink
    {
    public:
        CSink(CFOWRenderer2* p_pxOwner, bool p_bTerrain, const char* p_pkName)
            : m_pxOwner(p_pxOwner), m_bTerrain(p_bTerrain), m_pkName(p_pkName)
        {
        }
        bool OnPush(const CEvtPointer& p_krEvent) override;
        const char* GetName() const override { return m_pkName; }

    private:
        CFOWRenderer2* m_pxOwner;
        bool m_bTerrain;
        const char* m_pkName;
    };

    // The module of that id behind the interface, or null (reported).
    template <class T>
    T* BindLandscape(int32_t p_iRow, const char* p_pkId, const char* p_pkClass);
    void Unsubscribe();

    bool m_bEnabled = true;
    float m_fViewRange = 500.0f;
    CSink m_xTerrainSink;
    CSink m_xTextureSink;
    CModuleRef<CFOWMap> m_xMap;
    CModuleRef<CSkyMgr> m_xSky;
    IFOWTerrain* m_pxTerrain = nullptr;
    CModule* m_pxTerrainModule = nullptr;
    IFOWDrawnTiles* m_pxTiles = nullptr;
    IFOWFogTexture* m_pxFogTexture = nullptr;
    CModule* m_pxFogTextureModule = nullptr;
    int32_t m_iFogMaterial = -1;
    CFOWPuffField m_xField;
    // Device, material manager and renderer, stream and writer.
    std::unique_ptr<CFOWRenderer2Device> m_pxDevice;
};

}  // namespace Vesk
