#pragma once
// CGfxMgr: the client graphics manager as far as the application's services
// need it: its registration with the module manager and the script methods
// over the adapter list and the texture detail switches, which reach the
// texture manager through IGfxTextures; without it they log and do nothing.
#include "clnApp/clnGfxServices.h"
#include "veskCore/veskModule.h"

#include <cstdint>

class CClientApp;

namespace cln {

// The texture manager, the terrain renderer and the terrain manager as the
// texture switches reach them.
class IGfxTextures
{
public:
    virtual ~IGfxTextures() = default;
    virtual void SetDetailTable(bool p_bOn) = 0;
    virtual float GetDetailLevel() const = 0;
    // Every texture released (they load again when used), the terrain's
    // texture set applied again.
    virtual void ResetTextures() = 0;
};

class CGfxMgr : public Vesk::CModule
{
    VESK_MODULE_ID("cln::CGfxMgr", "GFXMGR")

public:
    static constexpr int32_t kiParamValue = 4096;

    int32_t GetKind() const override { return Vesk::MK_Manager; }
    const char* GetName() const override { return "GfxMgr"; }
    void OnInit(Vesk::CModuleParam* p_pxParam) override;
    // The value its parameter carried at the start; 0 before.
    int32_t GetParamValue() const { return m_iParamValue; }

    // Stores the application, joins the global list and appends the
    // manager's parameter (4096). True.
    bool Register(CClientApp* p_pxApp, Vesk::CModuleMgr& p_rxMgr);
    CClientApp* GetApp() const { return m_pxApp; }

    CGfxAdapterList& GetAdapters() { return m_xAdapters; }
    void SetCurrentAdapterIndex(int32_t p_iIndex) { m_iCurrentAdapter = p_iIndex; }

    // The script methods, in their binding order.
    void DisableTextureDetailTable();
    void EnableTextureDetailTable();
    int32_t GetCurrentAdapterIndex() const { return m_iCurrentAdapter; }
    int32_t GetGfxAdapterCount() const { return m_xAdapters.GetGfxAdapterCount(); }
    bool GetGfxAdapterInfo(int32_t p_iAdapter, bool& po_rbPrimary, YStr& po_rsDesc) const
    {
        return m_xAdapters.GetGfxAdapterInfo(p_iAdapter, po_rbPrimary, po_rsDesc);
    }
    bool GetGfxAdapterMode(int32_t p_iAdapter, int32_t p_iModeIndex, int32_t& po_riWidth, int32_t& po_riHeight) const
    {
        return m_xAdapters.GetGfxAdapterMode(p_iAdapter, p_iModeIndex, po_riWidth, po_riHeight);
    }
    // 0 without the texture manager.
    float GetTextureDetailLevel() const;
    void ResetTextures();

    // Null: the switches log that the texture manager is absent.
    void SetTextures(IGfxTextures* p_pxTextures) { m_pxTextures = p_pxTextures; }

private:
    CClientApp* m_pxApp = nullptr;
    IGfxTextures* m_pxTextures = nullptr;
    CGfxAdapterList m_xAdapters;
    int32_t m_iCurrentAdapter = 0;
    int32_t m_iParamValue = 0;
};

// The manager's start parameter.
class CGfxMgrParam : public Vesk::CModuleParam
{
public:
    using Vesk::CModuleParam::CModuleParam;
    CEvtClass GetID() const override { return CGfxMgr::ModuleID(); }

    int32_t m_iValue = CGfxMgr::kiParamValue;
};

}  // namespace cln
