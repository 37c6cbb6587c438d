// The water renderer module: references, resources and their lifecycle.
#include "veskGfx/landscape/win/veskScapeSeaRenderer.h"

#include "veskCore/veskClock.h"
#include "veskCore/veskLightRenderer.h"
#include "veskCore/veskRenderSection.h"
#include "veskCore/veskSkyModules.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskCulling.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskDXGTexture.h"
#include "veskCore/win/veskDebugHelper.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskShader.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/effects/veskSkyMgr.h"
#include "veskGfx/landscape/win/veskScapeRenderer.h"
#include "veskGfx/veskTerrain.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <d3d9.h>

namespace Vesk {

namespace {

// Binds the modules the water needs and keeps its streams, shaders and textures in step with
// settings, climate, device resets and map changes. OnInit binds and subscribes first, then
// ReadConfig reads the settings and rebuilds the resources through ReleaseResources and Init. The
// same release and rebuild pair serves a device reset. m_xSettings.m_bNewWater decides whether
// Init makes shader water or only the fixed-function stream. Terrain events arrive through the
// sink and clear the shore state. OnDone undoes the start and drops the module references last.
constexpr const char* kpkSeaClass = "Vesk::CScapeSeaRenderer";
constexpr const char* kpkSeaInitOwner = "Vesk::CScapeSeaRenderer::Init";
constexpr int32_t kiSeaWaterAnimFrames = 32;

bool g_bSeaSwitchesRegistered = false;

}  // namespace

// After the owner pointer has been cleared, events are refused instead of reaching a dying
// renderer.
bool CScapeSeaRenderer::CSink::OnPush(const CEvtPointer& p_krEvent)
{
    return m_pxOwner != nullptr && m_pxOwner->OnTerrainEvent(p_krEvent);
}

// Nothing is held yet and m_bReflectHeld is false, so this release only brings the members to
// their empty state without asking for the screen filters.
CScapeSeaRenderer::CScapeSeaRenderer() : m_xSink(this)
{
    ReleaseResources();
}

CScapeSeaRenderer::~CScapeSeaRenderer()
{
    // Cut first, so an event that arrives during the teardown finds no owner.
    m_xSink.m_pxOwner = nullptr;
    // Covers an instance that is destroyed without OnDone, while the terrain still knows the sink.
    if (m_bSubscribed && m_xTerrain.Get() != nullptr) {
        m_xTerrain->GetEventSource().Unsubscribe(&m_xSink);
    }
    ReleaseResources();
    m_xPresets.Clear();
}

// Keeps going after a failure, so one start reports every missing required module. Culling, debug
// helper, screen effects and lights are optional: they are bound without touching the result.
bool CScapeSeaRenderer::BindModules(int32_t p_iRow)
{
    bool bOk = true;
    // The texts name the classes as the start-up report has always shown them.
    const auto xRequire = [&bOk](bool p_bBound, const char* p_pkNeeded) {
        if (!p_bBound) {
            CModuleMgr::ReportMissingModule(kpkSeaClass, p_pkNeeded);
            bOk = false;
        }
    };
    xRequire(m_xDevice.Bind(p_iRow, this), "Vesk::CDirectGraphics");
    xRequire(m_xTerrain.Bind(p_iRow, this), "Vesk::CTerrain");
    xRequire(m_xScape.Bind(p_iRow, this), "Vesk::CScapeScapeRenderer");
    xRequire(m_xMaterials.Bind(p_iRow, this), "Vesk::CMaterialMgr");
    xRequire(m_xMaterialRenderer.Bind(p_iRow, this), "Vesk::CMaterialRender");
    xRequire(m_xSky.Bind(p_iRow, this), "Vesk::CSkyMgr");
    xRequire(m_xTextures.Bind(p_iRow, this), "Vesk::CTextureMgr");
    m_xCulling.Bind(p_iRow, this);
    m_xDebug.Bind(p_iRow, this);
    // Found by ID and kept as a plain module pointer; GetScreenFilters checks its state and casts
    // it at each use.
    m_pxScreenEffects =
        GetMgr() != nullptr ? GetMgr()->FindModuleByID(IWaterScreenFilters::ModuleID(), p_iRow) : nullptr;
    m_xLights.Bind(p_iRow, this);
    return bOk;
}

void CScapeSeaRenderer::OnInit(CModuleParam* p_pxParam)
{
    if (!g_bSeaSwitchesRegistered) {
        g_bSeaSwitchesRegistered = true;
        m_apxSwitches[0] = std::make_unique<YTweakBool>("Water", "Reflection: Scape", &m_xSettings.m_bScapeReflect);
        m_apxSwitches[1] = std::make_unique<YTweakBool>("Water", "Reflection: Object", &m_xSettings.m_bObjReflect);
    }
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    const bool bBound = BindModules(iRow);
    if (m_xTerrain.Get() != nullptr && !m_bSubscribed) {
        m_bSubscribed = m_xTerrain->GetEventSource().Subscribe(&m_xSink);
    }
    SetClimate(YStr());
    // Also creates the stream and shaders, since ReadConfig ends with Init. It has to follow
    // BindModules because both need the device.
    ReadConfig(nullptr);
    // Without a required module the passes draw nothing.
    SetState(bBound ? kiStarted : 0);
}

void CScapeSeaRenderer::OnDone()
{
    // Comes before ClearReferences, because giving back the reflection filter needs
    // m_pxScreenEffects.
    ReleaseResources();
    if (m_bSubscribed && m_xTerrain.IsStarted()) {
        m_xTerrain->GetEventSource().Unsubscribe(&m_xSink);
        m_bSubscribed = false;
    }
    WriteConfig(nullptr);
    ClearReferences();
    SetState(0);
}

void CScapeSeaRenderer::ClearReferences()
{
    m_xDevice = CModuleRef<CDirectGraphics>();
    m_xTerrain = CModuleRef<CTerrain>();
    m_xScape = CModuleRef<CScapeRenderer>();
    m_xCulling = CModuleRef<CCulling>();
    m_xMaterials = CModuleRef<CMaterialMgr>();
    m_xMaterialRenderer = CModuleRef<CMaterialRenderer>();
    m_xDebug = CModuleRef<CDebugHelper>();
    m_xSky = CModuleRef<CSkyMgr>();
    m_xLights = CModuleRef<CLightRenderer>();
    m_pxScreenEffects = nullptr;
    m_xTextures = CModuleRef<CTextureMgr>();
}

CDXGDevice* CScapeSeaRenderer::Device() const
{
    return m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
}

CScapeRenderer* CScapeSeaRenderer::GetScapeRenderer() const
{
    return m_xScape.Get();
}

// Null unless the module is present, started and implements the interface, so callers must test
// the result on each use.
IWaterScreenFilters* CScapeSeaRenderer::GetScreenFilters() const
{
    if (m_pxScreenEffects == nullptr || m_pxScreenEffects->GetState() != kiStarted) {
        return nullptr;
    }
    return dynamic_cast<IWaterScreenFilters*>(m_pxScreenEffects);
}

CDXGBaseTexture* CScapeSeaRenderer::GetSlot(int32_t p_iSlot) const
{
    return p_iSlot >= 0 && p_iSlot < kiTextureSlots ? m_axSlots[p_iSlot].Get() : nullptr;
}

double CScapeSeaRenderer::GameSeconds() const
{
    // The clock counts in millionths of a second: 2,500,000 gives 2.5.
    return static_cast<double>(GetGameClock().GetTime()) / 1e6;
}

// Makes the resources of one kind of water and does not drop those of the other. ReadConfig and
// the device reset therefore run ReleaseResources first. Returns 0 without a device.
int32_t CScapeSeaRenderer::Init()
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr) {
        return 0;
    }
    if (m_xSettings.m_bNewWater) {
        return InitShaderWater(*pxDevice);
    }
    YRefPtr<CDXGVStream> xStream(pxDevice->CreateVStream(kVF_PNDUVW2, D3DPrimitive::kiTriangleList, 2048, 3072,
                                                         kpkSeaInitOwner, "WaterStream", kiBufferDynamic));
    // Set even when creation failed, so the writer then holds no stream instead of an older one.
    m_xWaterWriter.SetStream(xStream.Get());
    return xStream.Get() != nullptr ? 1 : 0;
}

// Only a missing stream counts as failure. Missing shaders or textures still return 1 and show up
// as null members.
int32_t CScapeSeaRenderer::InitShaderWater(CDXGDevice& p_rxDevice)
{
    YRefPtr<CDXGVStream> xStream(p_rxDevice.CreateVStream(kVF_PDUVWQ1, D3DPrimitive::kiTriangleList, 512, 768,
                                                          kpkSeaInitOwner, "NewWaterStream", kiBufferDynamic));
    m_xShaderWriter.SetStream(xStream.Get());
    if (xStream.Get() == nullptr) {
        return 0;
    }
    m_xVertexProgram = p_rxDevice.CreateVertexShaderObject();
    // A program that cannot be built is dropped, so a null pointer is the one sign of failure;
    // HasShaders relies on this for the vertex and water programs.
    if (m_xVertexProgram.Get() != nullptr && !m_xVertexProgram->CreateBuiltIn(7)) {
        m_xVertexProgram = nullptr;
    }
    m_xWaterProgram = p_rxDevice.CreatePixelShaderObject();
    if (m_xWaterProgram.Get() != nullptr && !m_xWaterProgram->CreateBuiltIn(7)) {
        m_xWaterProgram = nullptr;
    }
    m_xShoreProgram = p_rxDevice.CreatePixelShaderObject();
    if (m_xShoreProgram.Get() != nullptr && !m_xShoreProgram->CreateBuiltIn(8)) {
        m_xShoreProgram = nullptr;
    }
    for (int32_t i = 0; i < kiWaterLookupTextures; ++i) {
        const uint32_t iWidth = static_cast<uint32_t>(WaterLookupWidth(i));
        // Dynamic, because FillLookupTexture locks with D3DLOCK_DISCARD, which Direct3D 9 accepts
        // only for dynamic textures. One texel row each, in slots 0 to 4.
        m_axSlots[i] = p_rxDevice.CreateDynamicTexture(iWidth, 1, kFK_A8R8G8B8);
    }
    FillLookupTextures();
    LoadWaterTextures(false);
    // Shore waves start afresh with the new resources: no shores are known and every wave string
    // restarts.
    m_bShoresPresent = false;
    for (CShoreWaveString& rxString : m_axStrings) {
        rxString.Restart();
    }
    return 1;
}

// May run repeatedly and on a half-built object, since each step accepts members that are already
// empty. The constructor, the destructor, OnDone, ReadConfig and the device reset all use it.
void CScapeSeaRenderer::ReleaseResources()
{
    m_xWaterWriter.SetStream(nullptr);
    m_xReflectWriter.SetStream(nullptr);
    if (m_bReflectHeld) {
        IWaterScreenFilters* pxFilters = GetScreenFilters();
        if (pxFilters != nullptr) {
            pxFilters->ReleaseReflectionFilter();
        }
        // Cleared even when the filters are gone, so a later call does not give the filter back a
        // second time.
        m_bReflectHeld = false;
    }
    m_xVertexProgram = nullptr;
    m_xWaterProgram = nullptr;
    m_xShoreProgram = nullptr;
    m_xShaderWriter.SetStream(nullptr);
    for (YRefPtr<CDXGBaseTexture>& rxSlot : m_axSlots) {
        rxSlot = nullptr;
    }
    // The slots are empty now, so no texture holds a density; -1 is outside the range of a
    // percentage.
    m_iDensityInTexture = -1;
}

// Does nothing until the texture manager has started. Without a normal map it stops early, and the
// animation and shore slots keep what they held.
void CScapeSeaRenderer::LoadWaterTextures(bool p_bReload)
{
    if (!m_xTextures.IsStarted()) {
        return;
    }
    CTextureMgr& rxTextures = *m_xTextures.Get();
    m_axSlots[kiSlotNormalMap] =
        rxTextures.GetTexture(rxTextures.LoadTexture("Scape/WaterNormalMap.tga", 5, p_bReload, 1, 1));
    if (m_axSlots[kiSlotNormalMap].Get() == nullptr) {
        return;
    }
    const int32_t iAnim = rxTextures.DefineAnimatedTexture("water_anim");
    // Frames are added only to an animation that has none. A reload for a new climate would
    // otherwise append another 32 to the same animation.
    if (rxTextures.GetAnimatedFrames(iAnim) < 1) {
        for (int32_t i = 0; i < kiSeaWaterAnimFrames; ++i) {
            YStr sFrame;
            // Two digits with a leading zero: water_anim00.tga to water_anim31.tga.
            sFrame.Format("Scape/water_anim%02d.tga", i);
            rxTextures.LoadTextureAs(iAnim, sFrame.c_str(), 5);
        }
    }
    m_axSlots[kiSlotWaterAnim] = rxTextures.GetTexture(iAnim);
    m_axSlots[kiSlotShoreWaves] =
        rxTextures.GetTexture(rxTextures.LoadTexture("Scape/shore_waves.dds", 5, p_bReload, 0, 1));
}

void CScapeSeaRenderer::FillLookupTextures()
{
    for (int32_t i = 0; i < kiWaterLookupTextures; ++i) {
        FillLookupTexture(i);
    }
}

void CScapeSeaRenderer::FillLookupTexture(int32_t p_iIndex)
{
    CDXGBaseTexture* pxSlot = m_axSlots[p_iIndex].Get();
    IDirect3DTexture9* pxTexture = nullptr;
    // An empty slot ends here as well, with the same log line, and the remaining lookup textures
    // are still filled.
    if (pxSlot == nullptr || pxSlot->GetBaseTexture() == nullptr ||
        FAILED(pxSlot->GetBaseTexture()->QueryInterface(__uuidof(IDirect3DTexture9),
                                                        reinterpret_cast<void**>(&pxTexture)))) {
        YLogHook::Log(kpkLogChannel, kiLogError,
                      "Failed to get IDirect3DTexture9 interface on water helper texture %d!", p_iIndex);
        return;
    }
    D3DLOCKED_RECT xLocked = {};
    // The discard drops the old contents, so the whole row has to be written again. With a height
    // of 1 the row pitch plays no part.
    if (FAILED(pxTexture->LockRect(0, &xLocked, nullptr, D3DLOCK_DISCARD))) {
        YLogHook::Log(kpkLogChannel, kiLogError, "Failed to lock helper texture %d!", p_iIndex);
        // QueryInterface added a reference, which every way out from here on must give back, this
        // one included.
        pxTexture->Release();
        return;
    }
    WaterLookupTexels(p_iIndex, m_xPresets.Current(), static_cast<uint32_t*>(xLocked.pBits));
    if (FAILED(pxTexture->UnlockRect(0))) {
        YLogHook::Log(kpkLogChannel, kiLogError, "Failed to unlock helper texture %d!", p_iIndex);
    }
    pxTexture->Release();
}

// A named climate reloads the water textures, and the lookup textures are refilled only if Select
// returns true. For fixed-function water just the preset is selected, as it has no lookup
// textures.
void CScapeSeaRenderer::SetClimate(const YStr& p_krName)
{
    if (!p_krName.IsEmpty() && m_xSettings.m_bNewWater) {
        LoadWaterTextures(true);
    }
    if (m_xPresets.Select(p_krName) && m_xSettings.m_bNewWater) {
        FillLookupTextures();
    }
}

void CScapeSeaRenderer::ReadConfig(CPropDB::CNode* p_pxNode)
{
    CModule::ReadConfig(p_pxNode);
    CPropDB::CNode* pxNode = ConfigNodeOf(p_pxNode);
    if (pxNode != nullptr) {
        CDXGDevice* pxDevice = Device();
        // Without a device both versions are 0, so the settings are read as for hardware without
        // shaders.
        const int32_t iPS = pxDevice != nullptr ? pxDevice->GetPixelShaderVersion() : 0;
        const int32_t iVS = pxDevice != nullptr ? pxDevice->GetVertexShaderVersion() : 0;
        m_xSettings.Read(*pxNode, iPS, iVS);
        m_xPresets.Read(*pxNode);
    }
    // The settings may have switched the kind of water, so everything is dropped and made anew,
    // even when no node was found.
    ReleaseResources();
    Init();
}

// Stops if the base class cannot write; a missing node after that counts as success with nothing
// stored.
bool CScapeSeaRenderer::WriteConfig(CPropDB::CNode* p_pxNode)
{
    if (!CModule::WriteConfig(p_pxNode)) {
        return false;
    }
    CPropDB::CNode* pxNode = ConfigNodeOf(p_pxNode);
    if (pxNode == nullptr) {
        return true;
    }
    m_xSettings.Write(*pxNode);
    // The presets are stored only while shader water is on.
    if (m_xSettings.m_bNewWater) {
        m_xPresets.Write(*pxNode);
    }
    pxNode->SetValueR(YStr("WaterStrength"), WaterStrengthOf(m_xSettings.m_iWaterStrength));
    pxNode->SetValueR(YStr("WaterEnvMapStrength"), WaterStrengthOf(m_xSettings.m_iEnvStrength));
    return true;
}

// Returns true for the three terrain events it knows. A changed rectangle is acknowledged without
// further work.
bool CScapeSeaRenderer::OnTerrainEvent(const CEvtPointer& p_krEvent)
{
    const auto* pkBlock = p_krEvent.Get();
    if (pkBlock == nullptr) {
        return false;
    }
    if (pkBlock->HasTag(CTerrain::EvtMapLoaded())) {
        // Wave data that exists at this moment is discarded; without it there is nothing to reset.
        if (m_xTerrain.Get() != nullptr && m_xTerrain->GetShoreMap().IsWaveDataBuilt()) {
            ResetShoreState();
        }
        return true;
    }
    if (pkBlock->HasTag(CTerrain::EvtMapClosed())) {
        ResetShoreState();
        return true;
    }
    return pkBlock->HasTag(CTerrain::EvtRectChanged());
}

// Forgets the wave data as well as the buffers, because the coast may be a different one. A device
// reset releases the buffers only.
void CScapeSeaRenderer::ResetShoreState()
{
    m_iDensityInTexture = -1;
    if (m_xTerrain.Get() != nullptr) {
        m_xTerrain->GetShoreMap().ClearWaveData();
        m_xTerrain->GetShoreMap().ReleaseBuffers();
    }
}

// Direct3D 9 cannot reset a device while default-pool resources are alive, so the shore buffers
// held by the terrain go too, not just this module's own.
void CScapeSeaRenderer::OnResetReleaseRessources()
{
    if (m_xTerrain.Get() != nullptr) {
        m_xTerrain->GetShoreMap().ReleaseBuffers();
        if (m_xTerrain.IsStarted()) {
            m_bShoresPresent = false;
        }
    }
    ReleaseResources();
}

void CScapeSeaRenderer::OnResetRecreateRessources()
{
    // The result is not used: after a failure the writers have no stream until a later Init
    // succeeds.
    Init();
}

}  // namespace Vesk
