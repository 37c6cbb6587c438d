#pragma once
// CRenderHooks: five renderer modules whose only work is to forward their
// PresentPass to the current client mode at fixed points of the render
// order. They forward nothing while no mode has started.
#include "clnApp/clnClientMode.h"
#include "clnApp/clnRenderOrder.h"
#include "veskCore/veskDeviceModule.h"
#include "veskCore/veskModule.h"

#include <array>
#include <cstdint>

namespace cln {

enum class ERenderHook : int32_t
{
    AfterScape,  // pass 0, after the terrain
    BeforeFX,    // pass 0, "ClientBeforeFX"
    RenderJobs,  // pass 0, "RenderJb"
    BeforeUI,    // pass 1
    AfterUI,     // pass 2
};

constexpr int32_t kiRenderHookCount = 5;

class CRenderHookModule : public Vesk::CModule
{
public:
    explicit CRenderHookModule(ERenderHook p_eHook) : m_eHook(p_eHook) {}

    int32_t GetKind() const override { return Vesk::MK_Renderer; }
    const char* GetName() const override;
    const CEvtClass& GetID() const override;
    void PresentPass(Vesk::CUpdateContext& p_rxCtx, Vesk::CRenderContext& p_rxRCtx) override;

    void SetTarget(CClient* p_pxMode) { m_pxTarget = p_pxMode; }
    CClient* GetTarget() const { return m_pxTarget; }

private:
    ERenderHook m_eHook;
    CClient* m_pxTarget = nullptr;
};

class CRenderHooks
{
public:
    CRenderHooks();

    // All five forward to the mode; null forwards nothing.
    void SetTarget(CClient* p_pxMode);
    CRenderHookModule& Get(ERenderHook p_eHook) { return m_vxHooks[static_cast<size_t>(p_eHook)]; }

private:
    std::array<CRenderHookModule, kiRenderHookCount> m_vxHooks;
};

// The hook that a render-order slot places in the scene pass
// ("ClientBeforeFX", "RenderJb"); null for the other slots.
CRenderHookModule* RenderOrderHook(CRenderHooks& p_rxHooks, ERenderSlot p_eSlot);

// Appends the device module's start parameter to the manager's list; the
// manager hands it to the module "DEVICE" when it starts the modules.
Vesk::CDeviceModuleParam* CreateDeviceParam(Vesk::CModuleMgr& p_rxMgr, int32_t p_iAdapter,
                                            const Vesk::CDisplayMode& p_krMode, uint32_t p_iFlags, void* p_pWindow,
                                            int32_t p_iWidth, int32_t p_iHeight);

}  // namespace cln
