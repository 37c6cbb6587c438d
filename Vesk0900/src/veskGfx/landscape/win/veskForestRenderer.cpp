// The forest renderer module: bindings, settings, the billboard stream and
// the frame's cell list.
#include "veskGfx/landscape/win/veskForestRenderer.h"

#include "veskCore/veskGfxObjRenderer.h"
#include "veskCore/veskRenderSwitches.h"
#include "veskCore/veskSkyModules.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskCulling.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/landscape/win/veskScapeRenderer.h"
#include "veskGfx/landscape/win/veskScapeShadowMaps.h"
#include "veskGfx/veskForestMgr.h"
#include "veskGfx/veskTerrain.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace Vesk {

namespace {

constexpr const char* kpkForestClass = "Vesk::CForestRenderer";
// Entry i names the key of m_afLOD[i] for both reading and writing, so reordering this list would
// move saved distances to other slots.
constexpr const char* kapkForestLODKeys[5] = {"TreeLOD0", "TreeLOD1", "TreeLOD2", "TreeLOD3", "TreeLOD4"};

}  // namespace

CForestRenderer::CForestRenderer()
{
    RegisterRenderSwitches();
}

CForestRenderer::~CForestRenderer()
{
    // Covers an instance that never went through OnDone; after OnDone the stream is already null
    // and this changes nothing.
    ReleaseStream();
}

// A missing module is reported but does not stop the start, so the methods test their references
// before use. Culling, shadow and terrain renderer are optional and bound without a report; the
// code asks IsStarted before using them.
void CForestRenderer::BindModules(int32_t p_iRow)
{
    const auto xRequire = [](bool p_bBound, const char* p_pkNeeded) {
        if (!p_bBound) {
            CModuleMgr::ReportMissingModule(kpkForestClass, p_pkNeeded);
        }
    };
    xRequire(m_xDevice.Bind(p_iRow, this), "Vesk::CDirectGraphics");
    xRequire(m_xTerrain.Bind(p_iRow, this), "Vesk::CTerrain");
    xRequire(m_xTextures.Bind(p_iRow, this), "Vesk::CTextureMgr");
    xRequire(m_xMaterials.Bind(p_iRow, this), "Vesk::CMaterialMgr");
    xRequire(m_xMatRenderer.Bind(p_iRow, this), "Vesk::CMaterialRender");
    // Without the object manager or renderer only the models are missing.
    xRequire(GetMgr() != nullptr && GetMgr()->FindModuleByID(CEvtClass("GFXOMGR"), p_iRow) != nullptr,
             "Vesk::CGFXObjMgr");
    xRequire(m_xObjRenderer.Bind(p_iRow, this), "Vesk::CGFXObjRenderer");
    xRequire(m_xForest.Bind(p_iRow, this), "Vesk::CForestMgr");
    m_xCulling.Bind(p_iRow, this);
    m_xShadow.Bind(p_iRow, this);
    m_xScape.Bind(p_iRow, this);
}

void CForestRenderer::OnInit(CModuleParam* p_pxParam)
{
    BindModules(p_pxParam != nullptr ? p_pxParam->m_iRow : -1);
    ReadConfig(nullptr);
    if (m_xTextures.Get() != nullptr) {
        // Without the texture manager m_iAtlas keeps its -1.
        m_iAtlas = m_xTextures->LoadTexture(kpkAtlas, 0, false, 0, 0);
    }
    CreateStream(" (Init)", "Vesk::CForestRenderer::OnInit");
    BuildStates();
    IScapeShadowMaps* pxShadows = ShadowMaps();
    if (pxShadows != nullptr) {
        // The slot keeps its initial -2 when no shadow maps are offered.
        m_iShadowSlot = pxShadows->GetShadowMapSlot(0, -1);
    }
    SetState(kiStarted);
}

// Settings are saved first, then the stream goes while the device is still referenced. The cell
// list is emptied before the forest reference is dropped, because its entries hold plain pointers
// to forest cells.
void CForestRenderer::OnDone()
{
    WriteConfig(nullptr);
    ReleaseStream();
    m_vxCells.clear();
    m_bHasCamera = false;
    m_xDevice = CModuleRef<CDirectGraphics>();
    m_xTerrain = CModuleRef<CTerrain>();
    m_xTextures = CModuleRef<CTextureMgr>();
    m_xMaterials = CModuleRef<CMaterialMgr>();
    m_xMatRenderer = CModuleRef<CMaterialRenderer>();
    m_xObjRenderer = CModuleRef<CGFXObjRendererBase>();
    m_xForest = CModuleRef<CForestMgr>();
    m_xCulling = CModuleRef<CCulling>();
    m_xShadow = CModuleRef<CShadowModule>();
    m_xScape = CModuleRef<CScapeRenderer>();
    SetState(0);
}

// Each current value is passed as the default, so an absent key leaves its setting as it was.
// Without a config node no setting is touched.
void CForestRenderer::ReadConfig(CPropDB::CNode* p_pxNode)
{
    CModule::ReadConfig(p_pxNode);
    CPropDB::CNode* pxNode = ConfigNodeOf(p_pxNode);
    if (pxNode == nullptr) {
        return;
    }
    SForestSettings& rxS = m_xDraw.m_xSettings;
    rxS.m_bEnable = pxNode->GetValueI(YStr("Enable"), rxS.m_bEnable ? 1 : 0) != 0;
    rxS.m_bFadeBillboards = pxNode->GetValueI(YStr("FadeBillboards"), rxS.m_bFadeBillboards ? 1 : 0) != 0;
    for (int32_t i = 0; i < 5; ++i) {
        rxS.m_afLOD[i] = static_cast<float>(pxNode->GetValueR(YStr(kapkForestLODKeys[i]), rxS.m_afLOD[i]));
    }
}

// A failure of the base class ends the write before any forest key is set. A missing node is not a
// failure: the result is still true.
bool CForestRenderer::WriteConfig(CPropDB::CNode* p_pxNode)
{
    if (!CModule::WriteConfig(p_pxNode)) {
        return false;
    }
    CPropDB::CNode* pxNode = ConfigNodeOf(p_pxNode);
    if (pxNode != nullptr) {
        const SForestSettings& krS = m_xDraw.m_xSettings;
        pxNode->SetValueI(YStr("Enable"), krS.m_bEnable ? 1 : 0);
        pxNode->SetValueI(YStr("FadeBillboards"), krS.m_bFadeBillboards ? 1 : 0);
        for (int32_t i = 0; i < 5; ++i) {
            pxNode->SetValueR(YStr(kapkForestLODKeys[i]), krS.m_afLOD[i]);
        }
    }
    return true;
}

// These are the same distances WriteConfig saves, so the last values set here replace the ones
// read from the config.
void CForestRenderer::SetLODDistances(const float (&p_krafDistances)[5])
{
    for (int32_t i = 0; i < 5; ++i) {
        m_xDraw.m_xSettings.m_afLOD[i] = p_krafDistances[i];
    }
}

// Draws nothing; it only takes over the view depth, which TestCell uses as the farthest distance
// for a cell. Until the first call the default view depth applies.
void CForestRenderer::PresentPass(CUpdateContext&, CRenderContext& p_rxRCtx)
{
    m_fFarDistance = p_rxRCtx.m_fViewDepth;
}

// Called at start and after a device reset, with the suffix telling the two apart in the stream's
// name. Without a device nothing is created. If the stream ends up null, Frame passes no writer
// on.
void CForestRenderer::CreateStream(const char* p_pkSuffix, const char* p_pkOwner)
{
    CDXGDevice* pxDevice = m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
    if (pxDevice == nullptr) {
        return;
    }
    const YStr sName = YStr("CrossHatch") + p_pkSuffix;
    m_xStream = pxDevice->CreateVStream(kVF_PNDUV1, D3DPrimitive::kiTriangleList, kiStreamVertices, kiStreamIndices,
                                        p_pkOwner, sName.c_str(), kiBufferDynamic);
    m_xWriter.SetStream(m_xStream.Get());
}

void CForestRenderer::ReleaseStream()
{
    // The writer lets go first, so it is never left pointing at a stream that the next line may
    // free.
    m_xWriter.SetStream(nullptr);
    m_xStream = nullptr;
}

// Between this and OnResetRecreateRessources there is no stream, and Frame hands out a null
// writer.
void CForestRenderer::OnResetReleaseRessources()
{
    ReleaseStream();
}

void CForestRenderer::OnResetRecreateRessources()
{
    CreateStream(" (Reset)", "Vesk::CForestRenderer::OnResetRecreateRessources");
}

// Billboards are cut out by their alpha and seen from both sides, unlit;
// the vertex alpha fades the views, so stage 0 modulates colour and alpha.
void CForestRenderer::BuildStates()
{
    // Starts from an empty list, so a repeated call does not pile states up. Without the material
    // manager the list stays empty.
    m_xStates.Clear();
    if (m_xMaterials.Get() == nullptr) {
        return;
    }
    const CMaterialPresets& krP = *m_xMaterials.Get();
    for (const CRenderStateList* pkBlock :
         {&krP.m_xCullNone, &krP.m_xZDefault, &krP.m_xAlphaTestOn, &krP.m_xLightingOff, &krP.m_xColorModulate0,
          &krP.m_xAlphaModulate0, &krP.m_xStage1Off, &krP.m_xBlendOff}) {
        m_xStates.Merge(*pkBlock);
    }
}

// Returns null when the shadow module is not started or does not implement the interface. Callers
// ask again each time instead of keeping the pointer, and the flag limits the log to one line per
// renderer.
IScapeShadowMaps* CForestRenderer::ShadowMaps()
{
    if (!m_xShadow.IsStarted()) {
        return nullptr;
    }
    auto* pxShadows = dynamic_cast<IScapeShadowMaps*>(m_xShadow.Get());
    if (pxShadows == nullptr && !m_bShadowFaceLogged) {
        m_bShadowFaceLogged = true;
        YLogHook::Log(kpkLogChannel, kiLogInfo, "shadow module offers no shadow maps: trees cast no shadows");
    }
    return pxShadows;
}

// A null object renderer also ends in the log line, since dynamic_cast of null gives null. The
// flag keeps it to one entry although Frame asks for every pass.
IForestModels* CForestRenderer::Models()
{
    auto* pxModels = dynamic_cast<IForestModels*>(m_xObjRenderer.Get());
    if (pxModels == nullptr && !m_bModelsLogged) {
        m_bModelsLogged = true;
        YLogHook::Log(kpkLogChannel, kiLogInfo, "object renderer offers no forest models: tree models skipped");
    }
    return pxModels;
}

// Three separate switches must agree: the global render switch, the configured Enable and the flag
// set through SetShow.
bool CForestRenderer::SwitchesOn() const
{
    return RenderSwitches().m_bRenderForest && m_xDraw.m_xSettings.m_bEnable && m_bShow;
}

// Decides both how CollectVisibleCells picks cells and whether RenderShadowTrees draws. It is not
// const because ShadowMaps may set its log flag.
bool CForestRenderer::ShadowMode()
{
    IScapeShadowMaps* pxShadows = ShadowMaps();
    return pxShadows != nullptr && pxShadows->IsShadowEnabled() && pxShadows->WantsObjectShadows();
}

}  // namespace Vesk
