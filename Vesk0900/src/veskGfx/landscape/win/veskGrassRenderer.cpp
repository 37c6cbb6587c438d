// The grass renderer module: references, settings, materials and stream.
#include "veskGfx/landscape/win/veskGrassRenderer.h"

#include "veskCore/veskRenderSection.h"
#include "veskCore/veskSkyModules.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskCulling.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskDebugHelper.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/landscape/win/veskScapeRenderer.h"
#include "veskGfx/landscape/win/veskScapeShadowMaps.h"
#include "veskGfx/veskForestMgr.h"
#include "veskGfx/veskTerrain.h"

namespace Vesk {

namespace {

constexpr const char* kpkGrassClass = "Vesk::CGrassRenderer";

// Material state words of materials 0-3 (low, high).
constexpr uint32_t kaiGrassMaterialWords[CGrassRenderer::kiMaterials][2] = {
    {0x401u, 0u}, {0x502u, 0x2000u}, {0x8502u, 0u}, {0x20502u, 0u}};

// One flag for the process, not per renderer: the first RegisterSwitches call sets it, and later
// calls from this or another instance return at once.
bool g_bGrassSwitchesRegistered = false;

}  // namespace

CGrassRenderer::CGrassRenderer() = default;

// Covers a renderer destroyed without OnDone; after OnDone the writer has already been detached
// and this is a repeat.
CGrassRenderer::~CGrassRenderer()
{
    ReleaseStream();
}

bool CGrassRenderer::OnTerrainEvent(const CEvtPointer& p_krEvent)
{
    const auto* pkBlock = p_krEvent.Get();
    return pkBlock != nullptr &&
           (pkBlock->HasTag(CTerrain::EvtMapLoaded()) || pkBlock->HasTag(CTerrain::EvtMapClosed()) ||
            pkBlock->HasTag(CTerrain::EvtRectChanged()));
}

// Fills the module references from the given row. A missing module is reported but does not stop
// start-up, so PresentPass checks the pointers again before it draws.
void CGrassRenderer::BindModules(int32_t p_iRow)
{
    // The texts name the classes as the start-up report has always shown them.
    const auto xRequire = [](bool p_bBound, const char* p_pkNeeded) {
        if (!p_bBound) {
            CModuleMgr::ReportMissingModule(kpkGrassClass, p_pkNeeded);
        }
    };
    xRequire(m_xDevice.Bind(p_iRow, this), "Vesk::CDirectGraphics");
    xRequire(m_xTerrain.Bind(p_iRow, this), "Vesk::CTerrain");
    xRequire(m_xScape.Bind(p_iRow, this), "Vesk::CScapeRenderer");
    // Required as well, but the start-up report has no text for it.
    m_xTextures.Bind(p_iRow, this);
    xRequire(m_xMaterials.Bind(p_iRow, this), "Vesk::CMaterialMgr");
    xRequire(m_xMatRenderer.Bind(p_iRow, this), "Vesk::CMaterialRender");
    xRequire(m_xCulling.Bind(p_iRow, this), "Vesk::CCulling");
    // A failed bind goes unreported for these three. OnInit turns drawing off without a started
    // forest manager, while shadow and debug are tested with IsStarted when a frame wants them.
    m_xForest.Bind(p_iRow, this);
    m_xShadow.Bind(p_iRow, this);
    m_xDebug.Bind(p_iRow, this);
}

// Order matters here: the stream needs the bound device, and the forest check has to follow
// ReadConfig, which would otherwise set the draw switch again.
void CGrassRenderer::OnInit(CModuleParam* p_pxParam)
{
    BindModules(p_pxParam != nullptr ? p_pxParam->m_iRow : -1);
    ReadConfig(nullptr);
    CreateStream(" (Init)", "Vesk::CGrassRenderer::OnInit");
    IScapeShadowMaps* pxShadows = ShadowMaps();
    if (pxShadows != nullptr) {
        m_iShadowSlot = pxShadows->GetShadowMapSlot(0, -1);
    }
    if (!m_xForest.IsStarted()) {
        m_xDraw.m_xSettings.m_bDraw = false;
    }
    // Set last, since PresentPass draws in the started state alone.
    SetState(kiStarted);
}

// The state goes to 0 first so that PresentPass refuses to draw. The references go last, because
// unsubscribing still needs the terrain.
void CGrassRenderer::OnDone()
{
    SetState(0);
    if (m_xTerrain.IsStarted()) {
        m_xTerrain->GetEventSource().Unsubscribe(&m_xSink);
    }
    WriteConfig(nullptr);
    ReleaseStream();
    ClearReferences();
}

void CGrassRenderer::ClearReferences()
{
    m_xDevice = CModuleRef<CDirectGraphics>();
    m_xTerrain = CModuleRef<CTerrain>();
    m_xScape = CModuleRef<CScapeRenderer>();
    m_xCulling = CModuleRef<CCulling>();
    m_xMaterials = CModuleRef<CMaterialMgr>();
    m_xMatRenderer = CModuleRef<CMaterialRenderer>();
    m_xTextures = CModuleRef<CTextureMgr>();
    m_xShadow = CModuleRef<CShadowModule>();
    m_xDebug = CModuleRef<CDebugHelper>();
    m_xForest = CModuleRef<CForestMgr>();
}

// Loads the settings; the second argument of each read is the value for an absent key. If no node
// is found, the current settings stay as they are. The two grass scales go into the switches
// shared through GrassSwitches, so they reach beyond this instance.
void CGrassRenderer::ReadConfig(CPropDB::CNode* p_pxNode)
{
    CModule::ReadConfig(p_pxNode);
    CPropDB::CNode* pxNode = ConfigNodeOf(p_pxNode);
    if (pxNode == nullptr) {
        return;
    }
    SGrassSettings& rxS = m_xDraw.m_xSettings;
    SGrassSwitches& rxShared = GrassSwitches();
    const auto xReal = [pxNode](const char* p_pkKey, float p_fDefault) {
        return static_cast<float>(pxNode->GetValueR(YStr(p_pkKey), p_fDefault));
    };
    rxS.m_bDraw = pxNode->GetValueI(YStr("Draw"), 1) != 0;
    rxS.m_fUmbraDistance = xReal("UmbraDistance", 90.0f);
    rxS.m_fPenUmbraDistance = xReal("PenUmbraDistance", 120.0f);
    rxS.m_fUmbraHeight = xReal("UmbraHeight", 20.0f);
    rxS.m_fPenUmbraHeight = xReal("PenUmbraHeight", 60.0f);
    rxShared.m_fVScale = xReal("GrassVScale", 2.0f);
    rxShared.m_fHScale = xReal("GrassHScale", 4.0f);
    rxS.m_fDirtScale = xReal("DirtScale", 2.0f);
    rxS.m_fFlowerScale = xReal("FlowerScale", 8.0f);
    // The skip is held at 1 or more: a stored 0 or -3 becomes 1, an absent key gives 2.
    rxS.m_iBladeSkip = std::max(pxNode->GetValueI(YStr("BladeSkip"), 2), 1);
}

// Writes the keys that ReadConfig reads; a key renamed on one side alone would fall back to its
// default on the next load. A base class failure ends the write with false, whereas an absent node
// still counts as success.
bool CGrassRenderer::WriteConfig(CPropDB::CNode* p_pxNode)
{
    if (!CModule::WriteConfig(p_pxNode)) {
        return false;
    }
    CPropDB::CNode* pxNode = ConfigNodeOf(p_pxNode);
    if (pxNode != nullptr) {
        const SGrassSettings& krS = m_xDraw.m_xSettings;
        const SGrassSwitches& krShared = GrassSwitches();
        pxNode->SetValueI(YStr("Draw"), krS.m_bDraw ? 1 : 0);
        pxNode->SetValueR(YStr("UmbraDistance"), krS.m_fUmbraDistance);
        pxNode->SetValueR(YStr("PenUmbraDistance"), krS.m_fPenUmbraDistance);
        pxNode->SetValueR(YStr("UmbraHeight"), krS.m_fUmbraHeight);
        pxNode->SetValueR(YStr("PenUmbraHeight"), krS.m_fPenUmbraHeight);
        pxNode->SetValueR(YStr("GrassVScale"), krShared.m_fVScale);
        pxNode->SetValueR(YStr("GrassHScale"), krShared.m_fHScale);
        pxNode->SetValueR(YStr("DirtScale"), krS.m_fDirtScale);
        pxNode->SetValueR(YStr("FlowerScale"), krS.m_fFlowerScale);
        pxNode->SetValueI(YStr("BladeSkip"), krS.m_iBladeSkip);
    }
    return true;
}

// Makes the dynamic stream and hands it to the writer. The suffix tells the buffers apart by name,
// "Grass (Init)" against "Grass (Reset)". Without a device it returns and leaves the writer alone.
void CGrassRenderer::CreateStream(const char* p_pkSuffix, const char* p_pkOwner)
{
    CDXGDevice* pxDevice = m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
    if (pxDevice == nullptr) {
        return;
    }
    const YStr sName = YStr("Grass") + p_pkSuffix;
    // A triangle takes three indices, so 12288 indices hold 4096 triangles.
    YRefPtr<CDXGVStream> xStream(pxDevice->CreateVStream(kVF_PNDUV1, D3DPrimitive::kiTriangleList, kiStreamVertices,
                                                         kiStreamIndices, p_pkOwner, sName.c_str(), kiBufferDynamic));
    m_xWriter.SetStream(xStream.Get());
}

// Unlocks before detaching, because the lock belongs to the stream the writer is about to lose.
void CGrassRenderer::ReleaseStream()
{
    m_xWriter.Unlock();
    m_xWriter.SetStream(nullptr);
}

// Pairs with OnResetRecreateRessources: the stream is given up for the device reset and made anew
// after it, while materials and settings are left untouched.
void CGrassRenderer::OnResetReleaseRessources()
{
    ReleaseStream();
}

void CGrassRenderer::OnResetRecreateRessources()
{
    CreateStream(" (Reset)", "Vesk::CGrassRenderer::OnResetRecreateRessources");
}

// Makes four variants of one texture that differ in their state words. PresentPass picks among
// them by index: 0 or 1 for the single pass, 2 and 3 for the two depth passes. Without a material
// manager the ids keep their old values, -1 at first.
void CGrassRenderer::MakeMaterials(const YStr& p_krPath, int32_t (&po_raiIds)[kiMaterials])
{
    if (m_xMaterials.Get() == nullptr) {
        return;
    }
    for (int32_t i = 0; i < kiMaterials; ++i) {
        po_raiIds[i] =
            m_xMaterials->GetMaterial(p_krPath, kaiGrassMaterialWords[i][0], kaiGrassMaterialWords[i][1], true, 0);
    }
}

void CGrassRenderer::SetBladeTexture(const YStr& p_krPath)
{
    MakeMaterials(p_krPath, m_aiBlade);
}

// These ids serve the stones and the flowers alike, as DrawPass sets them for both.
void CGrassRenderer::SetDirtTexture(const YStr& p_krPath)
{
    MakeMaterials(p_krPath, m_aiDirt);
}

bool CGrassRenderer::SwitchesRegistered()
{
    return g_bGrassSwitchesRegistered;
}

void CGrassRenderer::RegisterSwitches()
{
    if (g_bGrassSwitchesRegistered) {
        return;
    }
    g_bGrassSwitchesRegistered = true;
    SGrassSwitches& rxS = GrassSwitches();
    // The addresses lead straight into the shared switches, so a changed value needs no copy step
    // to be seen.
    const std::pair<const char*, bool*> axBools[] = {
        {"bRenderGrass", &rxS.m_bRenderGrass},     {"bRenderFlower", &rxS.m_bRenderFlower},
        {"bRenderStone", &rxS.m_bRenderStone},     {"bRenderDebugVolumes", &rxS.m_bRenderDebugVolumes},
        {"bRenderNormals", &rxS.m_bRenderNormals}, {"bCulling", &rxS.m_bCulling},
        {"bDepthPass", &rxS.m_bDepthPass},         {"bSelfShadowing", &rxS.m_bSelfShadowing},
        {"bAlphaSoft", &rxS.m_bAlphaSoft},         {"bDistanceScale", &rxS.m_bDistanceScale},
        {"bDistanceAlpha", &rxS.m_bDistanceAlpha}};
    for (const auto& krBool : axBools) {
        m_vpxSwitches.push_back(std::make_unique<YTweakBool>("Grass", krBool.first, krBool.second));
    }
    m_vpxSwitches.push_back(std::make_unique<YTweakInt>("Grass", "iStoneCnt", &rxS.m_iStoneCnt, 0, 128, 4));
}

// Null covers both a shadow module that is not started and one without this interface; PresentPass
// then draws without shadows.
IScapeShadowMaps* CGrassRenderer::ShadowMaps() const
{
    return m_xShadow.IsStarted() ? dynamic_cast<IScapeShadowMaps*>(m_xShadow.Get()) : nullptr;
}

}  // namespace Vesk
