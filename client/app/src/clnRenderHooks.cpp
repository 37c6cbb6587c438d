/*
 * Lets the client mode draw at fixed points of the render sequence. Each hook is a render module
 * that carries one ERenderHook value, which selects its name, its ID and the method it calls on
 * the mode. CRenderHooks owns the modules and gives them their target, and RenderOrderHook ties
 * two of them to slots of the render order. A separate helper creates the device parameters for
 * the module manager.
 */
#include "clnApp/clnRenderHooks.h"

namespace cln {

namespace {

struct CRenderHookRow
{
    const char* m_pkName;
    const char* m_pkId;
};

// Indexed by the ERenderHook value, so the rows must keep the order of the enum.
const CRenderHookRow kvxRenderHookRows[kiRenderHookCount] = {
    {"ZEM After Scape Renderer", "Z_SCPRND"}, {"ZEM Before FX Renderer", "Z_BFXRND"},
    {"ZEM Render Job Renderer", "Z_RJBRND"},  {"ZEM Before UI Renderer", "Z_BUIRND"},
    {"ZEM After UI Renderer", "Z_AUIRND"},
};

const CEvtClass& RenderHookId(ERenderHook p_eHook)
{
    // Built once on the first call and kept, so the returned reference stays valid between calls.
    static const CEvtClass s_vxIds[kiRenderHookCount] = {
        CEvtClass(kvxRenderHookRows[0].m_pkId), CEvtClass(kvxRenderHookRows[1].m_pkId),
        CEvtClass(kvxRenderHookRows[2].m_pkId), CEvtClass(kvxRenderHookRows[3].m_pkId),
        CEvtClass(kvxRenderHookRows[4].m_pkId),
    };
    return s_vxIds[static_cast<int32_t>(p_eHook)];
}

}  // namespace

const char* CRenderHookModule::GetName() const
{
    return kvxRenderHookRows[static_cast<int32_t>(m_eHook)].m_pkName;
}

const CEvtClass& CRenderHookModule::GetID() const
{
    return RenderHookId(m_eHook);
}

void CRenderHookModule::PresentPass(Vesk::CUpdateContext& p_rxCtx, Vesk::CRenderContext& p_rxRCtx)
{
    // The base class's pass runs even when no target is set; only the client's drawing is skipped.
    CModule::PresentPass(p_rxCtx, p_rxRCtx);
    if (m_pxTarget == nullptr) {
        return;
    }
    switch (m_eHook) {
    case ERenderHook::AfterScape:
        m_pxTarget->RenderSceneOverlay();
        break;
    case ERenderHook::BeforeFX:
        m_pxTarget->RenderObjects();
        break;
    case ERenderHook::RenderJobs:
        m_pxTarget->RenderJobs();
        break;
    case ERenderHook::BeforeUI:
        m_pxTarget->RenderFormPreview();
        break;
    case ERenderHook::AfterUI:
        m_pxTarget->RenderDragBox();
        break;
    }
}

CRenderHooks::CRenderHooks()
    : m_vxHooks{CRenderHookModule(ERenderHook::AfterScape), CRenderHookModule(ERenderHook::BeforeFX),
                CRenderHookModule(ERenderHook::RenderJobs), CRenderHookModule(ERenderHook::BeforeUI),
                CRenderHookModule(ERenderHook::AfterUI)}
{
}

// Null detaches the mode: PresentPass then draws nothing of it. Do this before the mode goes away,
// as the hooks keep a plain pointer.
void CRenderHooks::SetTarget(CClient* p_pxMode)
{
    for (CRenderHookModule& rxHook : m_vxHooks) {
        rxHook.SetTarget(p_pxMode);
    }
}

// Only two slots of the render order have a hook here. The others give null, which the caller must
// expect.
CRenderHookModule* RenderOrderHook(CRenderHooks& p_rxHooks, ERenderSlot p_eSlot)
{
    if (p_eSlot == ERenderSlot::ClientBeforeFX) {
        return &p_rxHooks.Get(ERenderHook::BeforeFX);
    }
    return p_eSlot == ERenderSlot::RenderJb ? &p_rxHooks.Get(ERenderHook::RenderJobs) : nullptr;
}

Vesk::CDeviceModuleParam* CreateDeviceParam(Vesk::CModuleMgr& p_rxMgr, int32_t p_iAdapter,
                                            const Vesk::CDisplayMode& p_krMode, uint32_t p_iFlags, void* p_pWindow,
                                            int32_t p_iWidth, int32_t p_iHeight)
{
    auto* pxParam = new Vesk::CDeviceModuleParam(&p_rxMgr);
    pxParam->m_iAdapter = p_iAdapter;
    pxParam->m_xMode = p_krMode;
    pxParam->m_iFlags = p_iFlags;
    pxParam->m_pWindow = p_pWindow;
    // The sizes are stored unsigned, so a negative width or height would turn into a huge one.
    pxParam->m_iFullScreenWidth = static_cast<uint32_t>(p_iWidth);
    pxParam->m_iFullScreenHeight = static_cast<uint32_t>(p_iHeight);
    p_rxMgr.AddParam(pxParam);
    return pxParam;
}

}  // namespace cln
