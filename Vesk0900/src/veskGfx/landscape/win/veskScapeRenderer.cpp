// The terrain renderer module: bindings, streams, frames and drawing.
#include "veskGfx/landscape/win/veskScapeRenderer.h"

#include "veskCore/veskDXGStream.h"
#include "veskCore/veskLightRenderer.h"
#include "veskCore/veskRenderSection.h"
#include "veskCore/veskSkyModules.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskCulling.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskShader.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/veskFOWMap.h"
#include "veskGfx/effects/veskSkyMgr.h"
#include "veskGfx/veskTerrain.h"
#include "veskGfx/landscape/win/veskScapeTextureMgr.h"
#include "veskGfx/objrender/veskClothSim.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <cstring>

namespace Vesk {

namespace {

constexpr const char* kpkScapeClass = "Vesk::CScapeRenderer";
constexpr const char* kpkScapeLogChannel = "VeskGfx.Terrain";

struct SScapeStreamSpec
{
    const char* m_pkName;
    int32_t m_iFormat;
    int32_t m_iPrimitive;
    uint32_t m_iVertices;
    uint32_t m_iIndices;
};

// Block, shore, water and grid streams.
constexpr SScapeStreamSpec kaxScapeStreams[4] = {
    {"BlockStream", kVF_PNDUV2, D3DPrimitive::kiTriangleList, 8450, 49152},
    {"ShoreStream", kVF_PDUV1, D3DPrimitive::kiTriangleList, 2048, 3072},
    {"WaterStream", kVF_PDUVW1, D3DPrimitive::kiTriangleList, 2048, 3072},
    {"GridStream", kVF_PD, 2, 4225, 32768},
};
constexpr SScapeStreamSpec kxScapeSeaFloor = {"SeafloorBuf", kVF_PND, D3DPrimitive::kiTriangleList, 100, 486};

}  // namespace

// Forwards to the owner; once the destructor has cleared the owner pointer, an event is refused
// with false.
bool CScapeRenderer::CSink::OnPush(const CEvtPointer& p_krEvent)
{
    if (m_pxOwner == nullptr) {
        return false;
    }
    m_pxOwner->OnTerrainEvent(p_krEvent);
    return true;
}

// ResetState runs here with nothing bound yet, so what it calls has to cope with empty references.
CScapeRenderer::CScapeRenderer() : m_xSink(this)
{
    ResetState();
}

CScapeRenderer::~CScapeRenderer()
{
    m_xSink.m_pxOwner = nullptr;
    ResetState();
}

// Tries each module even after a failure, so the start-up report names the missing ones together
// rather than just the first. OnInit goes on whatever the result, which is why later methods test
// their pointers.
bool CScapeRenderer::BindModules(int32_t p_iRow)
{
    bool bOk = true;
    // The texts name the classes as the start-up report has always shown them.
    const auto xRequire = [&bOk](bool p_bBound, const char* p_pkNeeded) {
        if (!p_bBound) {
            CModuleMgr::ReportMissingModule(kpkScapeClass, p_pkNeeded);
            bOk = false;
        }
    };
    xRequire(m_xDevice.Bind(p_iRow, this), "Vesk::CDirectGraphics");
    xRequire(m_xTerrain.Bind(p_iRow, this), "Vesk::CTerrain");
    xRequire(m_xPages.Bind(p_iRow, this), "Vesk::CScapeTextureMgr");
    xRequire(m_xMaterials.Bind(p_iRow, this), "Vesk::CMaterialMgr");
    xRequire(m_xMaterialRenderer.Bind(p_iRow, this), "Vesk::CMaterialRender");
    xRequire(m_xSky.Bind(p_iRow, this), "Vesk::CSkyMgr");
    xRequire(m_xLights.Bind(p_iRow, this), "Vesk::CLightRenderer");
    m_xCulling.Bind(p_iRow, this);
    m_xShadow.Bind(p_iRow, this);
    m_xTextures.Bind(p_iRow, this);
    // Fog of war becomes a requirement as soon as the manager has a module of that name.
    if (GetMgr() != nullptr && GetMgr()->FindModule("FogOfWarMap", -1) != nullptr) {
        xRequire(m_xFOWMap.Bind(p_iRow, this), "Vesk::CFOWMap");
    }
    return bOk;
}

// Settings are read before Init because the static buffer setting decides whether the block stream
// is created. The flag keeps a second call from subscribing the sink twice.
void CScapeRenderer::OnInit(CModuleParam* p_pxParam)
{
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    BindModules(iRow);
    if (m_xTerrain.Get() != nullptr && !m_bSubscribed) {
        m_bSubscribed = m_xTerrain->GetEventSource().Subscribe(&m_xSink);
    }
    ReadConfig(nullptr);
    Init();
}

// Creates the drawing resources and marks the module started. If the device or a stream is missing
// it returns before the started state is set, which keeps OnPreRender idle.
void CScapeRenderer::Init()
{
    m_xAboveWater.Clear();
    if (m_xDevice.Get() == nullptr || m_xDevice->GetDevice() == nullptr) {
        return;
    }
    if (!CreateStreams(" (Init)", "Vesk::CScapeRenderer::Init", !m_xSettings.m_bStaticVBs)) {
        return;
    }
    // Starts with no caches; OnPreRender sizes them when their count differs from the terrain's
    // blocks.
    m_xBlocks.Reset(0, 0);
    BuildStateLists();
    SetState(kiStarted);
    if (m_xMaterials.Get() != nullptr) {
        m_iShorelineMaterial = m_xMaterials->GetMaterial(YStr("Effects/Water_Shoreline.dds"), 0x702u, 0u, true, 0);
        m_iDustMaterial = m_xMaterials->GetMaterial(YStr("Effects/dust_03.DDS"), 0x702u, 0u, true, 0);
    }
    IScapeShadowMaps* pxShadows = ShadowMaps();
    if (pxShadows != nullptr) {
        m_iShadowSlot = pxShadows->GetShadowMapSlot(0, -1);
    }
}

// The landscape base, grid and sea-floor states from the material manager's
// blocks, all with fog on.
void CScapeRenderer::BuildStateLists()
{
    // Merge adds to what a list holds, so a repeated Init has to start from empty lists. Without a
    // material manager they stay empty.
    m_xBaseStates.Clear();
    m_xGridStates.Clear();
    m_xSeaFloorStates.Clear();
    if (m_xMaterials.Get() == nullptr) {
        return;
    }
    const CMaterialPresets& krP = *m_xMaterials.Get();
    for (const CRenderStateList* pkBlock :
         {&krP.m_xFillSolid, &krP.m_xShadeGouraud, &krP.m_xCullCCW, &krP.m_xZDefault, &krP.m_xAlphaTestOff,
          &krP.m_xBlendOff, &krP.m_xLightingOn, &krP.m_xSpecularOff, &krP.m_xFogOn}) {
        m_xBaseStates.Merge(*pkBlock);
    }
    // Grid and sea floor differ from the base in drawing unlit vertex colours; the grid also shows
    // both sides, with no culling.
    for (const CRenderStateList* pkBlock :
         {&krP.m_xFillSolid, &krP.m_xCullNone, &krP.m_xZDefault, &krP.m_xAlphaTestOff, &krP.m_xBlendOff,
          &krP.m_xLightingOff, &krP.m_xFogOn, &krP.m_xVertexColorOnly, &krP.m_xStage1Off}) {
        m_xGridStates.Merge(*pkBlock);
    }
    for (const CRenderStateList* pkBlock :
         {&krP.m_xFillSolid, &krP.m_xShadeGouraud, &krP.m_xCullCCW, &krP.m_xZDefault, &krP.m_xAlphaTestOff,
          &krP.m_xBlendOff, &krP.m_xLightingOff, &krP.m_xFogOn, &krP.m_xVertexColorOnly, &krP.m_xStage1Off}) {
        m_xSeaFloorStates.Merge(*pkBlock);
    }
}

// Looks the shadow module up anew on each call. A started module without this interface gives null
// and one log line, until OnDone rearms the message.
IScapeShadowMaps* CScapeRenderer::ShadowMaps()
{
    if (!m_xShadow.IsStarted()) {
        return nullptr;
    }
    auto* pxShadows = dynamic_cast<IScapeShadowMaps*>(m_xShadow.Get());
    if (pxShadows == nullptr && !m_bShadowFaceLogged) {
        m_bShadowFaceLogged = true;
        YLogHook::Log(kpkScapeLogChannel, kiLogInfo, "shadow module offers no landscape shadow maps: skipped");
    }
    return pxShadows;
}

// Creates the streams and the sea-floor buffer. A stream that fails ends the work with false
// before the writers are attached, while streams already made stay in the array until
// ReleaseStreams.
bool CScapeRenderer::CreateStreams(const char* p_pkSuffix, const char* p_pkOwner, bool p_bBlockStream)
{
    CDXGDevice* pxDevice = m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
    if (pxDevice == nullptr) {
        return false;
    }
    for (int32_t i = 0; i < 4; ++i) {
        const SScapeStreamSpec& krSpec = kaxScapeStreams[i];
        // Without "StaticVBs" the block stream is the only way to draw.
        if (i == 0 && !p_bBlockStream) {
            continue;
        }
        const YStr sName = YStr(krSpec.m_pkName) + p_pkSuffix;
        m_axStreams[i] = pxDevice->CreateVStream(krSpec.m_iFormat, krSpec.m_iPrimitive, krSpec.m_iVertices,
                                                 krSpec.m_iIndices, p_pkOwner, sName.c_str(), kiBufferDynamic);
        if (m_axStreams[i].Get() == nullptr) {
            return false;
        }
    }
    // This slot is null when the block stream was left out at Init; StreamPage then returns at
    // once.
    m_xBlockWriter.SetStream(m_axStreams[0].Get());
    m_xGridWriter.SetStream(m_axStreams[3].Get());
    const YStr sFloor = YStr(kxScapeSeaFloor.m_pkName) + p_pkSuffix;
    m_xSeaFloor =
        pxDevice->CreateVBuffer(kxScapeSeaFloor.m_iFormat, kxScapeSeaFloor.m_iPrimitive, kxScapeSeaFloor.m_iVertices,
                                kxScapeSeaFloor.m_iIndices, p_pkOwner, sFloor.c_str(), 0);
    return m_xSeaFloor.Get() != nullptr;
}

void CScapeRenderer::ReleaseStreams()
{
    m_xBlockWriter.SetStream(nullptr);
    m_xGridWriter.SetStream(nullptr);
    for (YRefPtr<CDXGVStream>& rxStream : m_axStreams) {
        rxStream = nullptr;
    }
    m_xSeaFloor = nullptr;
}

// Brings the object back to its initial values, for the constructor, the destructor and OnDone
// alike. It also writes the sea level of 16 to the global value and the cloth simulation, so
// creating or destroying a renderer changes them for others as well.
void CScapeRenderer::ResetState()
{
    SetState(0);
    m_xBlocks.DropAll();
    DestroyDrawBuffers();
    ReleaseStreams();
    m_fFarDistance = 10.0f;
    m_fSeaLevel = 16.0f;
    SetGlobalSeaLevel(m_fSeaLevel);
    CClothSim::SetWaterOffset(m_fSeaLevel);
    m_xWalk.SetCapacity(16, 16);
    m_bSeaFloorDirty = true;
    m_iGridColor = kiScapeGridColor;
    m_xAboveWater.Clear();
}

// Drops resources while the references are still bound, then unsubscribes, which needs the
// terrain, and saves the settings before the references are emptied.
void CScapeRenderer::OnDone()
{
    ResetState();
    if (m_bSubscribed && m_xTerrain.Get() != nullptr) {
        m_xTerrain->GetEventSource().Unsubscribe(&m_xSink);
    }
    m_bSubscribed = false;
    WriteConfig(nullptr);
    m_xDevice = CModuleRef<CDirectGraphics>();
    m_xTerrain = CModuleRef<CTerrain>();
    m_xPages = CModuleRef<CScapeTextureMgr>();
    m_xMaterials = CModuleRef<CMaterialMgr>();
    m_xMaterialRenderer = CModuleRef<CMaterialRenderer>();
    m_xSky = CModuleRef<CSkyMgr>();
    m_xLights = CModuleRef<CLightRenderer>();
    m_xCulling = CModuleRef<CCulling>();
    m_xShadow = CModuleRef<CShadowModule>();
    m_xFOWMap = CModuleRef<CFOWMap>();
    m_xTextures = CModuleRef<CTextureMgr>();
    m_bShadowFaceLogged = false;
}

// Empties the page lists but keeps the buffers for reuse; DestroyDrawBuffers frees them instead.
void CScapeRenderer::ReturnPageBuffers()
{
    m_xDrawBuffers.ReturnAll();
}

void CScapeRenderer::DestroyDrawBuffers()
{
    m_xDrawBuffers.DestroyAll();
}

int32_t CScapeRenderer::NumDrawBuffers() const
{
    return m_xDrawBuffers.NumBuffers();
}

// Throws away built blocks and page contents and sizes the caches to the map, 0 by 0 without a
// terrain. The walk gets the distance again because it is set together with the map size.
void CScapeRenderer::ResetBlockCaches()
{
    m_xBlocks.DropAll();
    ReturnPageBuffers();
    const int32_t iW = m_xTerrain.Get() != nullptr ? m_xTerrain->GetWidthBlocks() : 0;
    const int32_t iH = m_xTerrain.Get() != nullptr ? m_xTerrain->GetHeightBlocks() : 0;
    m_xBlocks.Reset(iW, iH);
    m_xWalk.SetFarDistance(m_fFarDistance, iW, iH);
}

void CScapeRenderer::ResetDrawData()
{
    DestroyDrawBuffers();
    ResetBlockCaches();
    m_xBlocks.m_bRebuildAll = true;
}

// Drops what was built from the old ground; BuildIfNeeded makes a block again when a draw meets it
// unbuilt. Loading and closing a map share one full reset.
void CScapeRenderer::OnTerrainEvent(const CEvtPointer& p_krEvent)
{
    const auto* pkBlock = p_krEvent.Get();
    if (pkBlock == nullptr) {
        return;
    }
    if (pkBlock->HasTag(CTerrain::EvtMapLoaded()) || pkBlock->HasTag(CTerrain::EvtMapClosed())) {
        m_xBlocks.SetPageCount(GetScapePageCount());
        DestroyDrawBuffers();
        ResetBlockCaches();
        m_bSeaFloorDirty = true;
        m_xBlocks.m_bRebuildAll = true;
        m_xWalk.Clear();
        m_xAboveWater.Clear();
        return;
    }
    if (pkBlock->HasTag(CTerrain::EvtRectChanged())) {
        YRectList xRects;
        const bool bRead = CTerrain::ReadRectChange(p_krEvent, xRects) >= 0;
        if (bRead && m_xTerrain.Get() != nullptr) {
            m_xAboveWater.RebuildChanged(*m_xTerrain.Get(), xRects);
        }
        // A static page buffer mixes many blocks, so one changed block cannot be taken out of it.
        // All blocks and pages go, and the pages are refilled on the next draw.
        if (m_xSettings.m_bStaticVBs) {
            m_xBlocks.DropAll();
            ReturnPageBuffers();
            return;
        }
        // When streaming, blocks are copied one by one, so dropping the changed ones is enough.
        if (bRead) {
            m_xBlocks.DropChanged(xRects);
        }
    }
}

int32_t CScapeRenderer::GetScapePageCount() const
{
    return m_xPages.Get() != nullptr ? m_xPages->GetPageCount() : 0;
}

int32_t CScapeRenderer::GetScapeTilePage(uint16_t p_iWord) const
{
    return m_xPages.Get() != nullptr ? m_xPages->GetTilePage(p_iWord) : -1;
}

void CScapeRenderer::GetScapeTileRect(uint16_t p_iWord, float (&po_rafRect)[4]) const
{
    if (m_xPages.Get() == nullptr) {
        return;
    }
    const CScapeTextureMgr::STileCoords xCoords = m_xPages->GetTileCoords(p_iWord);
    std::copy(xCoords.m_afRect, xCoords.m_afRect + 4, po_rafRect);
}

// Exposes the in-view list as raw bytes. The pointer can go stale when the walk changes its list,
// and NumDrawnTiles counts entries, not bytes.
const uint8_t* CScapeRenderer::GetDrawnTiles() const
{
    return reinterpret_cast<const uint8_t*>(m_xWalk.GetInMap().data());
}

int32_t CScapeRenderer::NumDrawnTiles() const
{
    return static_cast<int32_t>(m_xWalk.GetInMap().size());
}

// Compares the upper four bits of each byte with the last accepted colour. From 0xFF102030 to
// 0xFF1F2F3F the masked difference is 0 and nothing happens; 0xFF202030 differs by 0x00300000 and
// marks the floor for rebuilding. The stored colour stays put meanwhile, so slow drift still
// triggers once a byte enters another step of 16.
bool CScapeRenderer::SetSeaFloorColor(uint32_t p_iColor)
{
    // Small changes of the sky's colour do not rebuild the floor.
    const bool bRebuild = ((p_iColor ^ m_iSeaFloorColor) & 0xF0F0F0F0u) != 0;
    if (bRebuild) {
        m_iSeaFloorColor = p_iColor;
        m_bSeaFloorDirty = true;
    }
    return bRebuild;
}

CDXGVStream* CScapeRenderer::GetStream(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < 4 ? m_axStreams[p_iIndex].Get() : nullptr;
}

// Gives up the buffers tied to the device for a reset. The sea floor is marked dirty because its
// buffer goes too, and a new one comes back without contents.
void CScapeRenderer::OnResetReleaseRessources()
{
    DestroyDrawBuffers();
    m_xBlocks.DropAll();
    FlushOverlays(false);
    ReleaseStreams();
    m_bSeaFloorDirty = true;
    m_xAboveWater.Clear();
}

void CScapeRenderer::OnResetRecreateRessources()
{
    CreateStreams(" (Reset)", "Vesk::CScapeRenderer::OnResetRecreateRessources", true);
}

// Prepares the frame: settles pages, caches, view distance and sea level, then runs the walk that
// updates the in-view list read by FillPageBuffers and StreamPage. The caches have to match the
// map before the walk, which works with them.
void CScapeRenderer::OnPreRender(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx)
{
    (void)p_rxCtx;
    if (GetState() != kiStarted || m_xTerrain.Get() == nullptr || m_xPages.Get() == nullptr) {
        return;
    }
    // Blocks are built with pages and rectangles from the page manager, so a new load state makes
    // them outdated.
    if (m_xPages->GetLoadState() != m_iLoadState) {
        m_iLoadState = m_xPages->GetLoadState();
        ResetBlockCaches();
    }
    if (GetScapePageCount() != m_xBlocks.GetPageCount()) {
        m_xBlocks.SetPageCount(GetScapePageCount());
        DestroyDrawBuffers();
    }
    // A map of 16 by 16 blocks needs 256 caches; another number here means the caches do not
    // belong to the current map.
    if (m_xTerrain->GetWidthBlocks() * m_xTerrain->GetHeightBlocks() != m_xBlocks.NumCaches()) {
        ResetBlockCaches();
    }
    if (p_rxRCtx.m_fViewDepth != m_fFarDistance) {
        m_fFarDistance = p_rxRCtx.m_fViewDepth;
        m_xWalk.SetFarDistance(m_fFarDistance, m_xBlocks.GetWidth(), m_xBlocks.GetHeight());
    }
    if (p_rxRCtx.m_fSeaLevel != m_fSeaLevel) {
        m_fSeaLevel = p_rxRCtx.m_fSeaLevel;
        SetGlobalSeaLevel(m_fSeaLevel);
        CClothSim::SetWaterOffset(m_fSeaLevel);
    }
    CDXGDevice* pxDevice = m_xDevice->GetDevice();
    if (pxDevice == nullptr) {
        return;
    }
    SScapeWalkInput xIn;
    xIn.m_pkView = &pxDevice->GetCameraView();
    xIn.m_fFarDistance = m_fFarDistance;
    xIn.m_fSeaLevel = m_fSeaLevel;
    xIn.m_fFogEnd = m_xLights.Get() != nullptr ? m_xLights->m_xFog.m_fEnd : 0.0f;
    xIn.m_bNoCulling = m_xSettings.m_bNoScapeCulling;
    if (m_xCulling.IsStarted()) {
        const YRct& krRect = m_xCulling->GetVisibleRect();
        xIn.m_bHasCullRect = true;
        // One is taken off right and bottom, turning exclusive edges into inclusive ones: (2, 3,
        // 10, 12) becomes (2, 3, 9, 11).
        xIn.m_xCullRect = YRct(krRect.left, krRect.top, krRect.right - 1, krRect.bottom - 1);
    }
    // Set before Update, so that blocks built during the walk are already reported through
    // NotifyGrass.
    m_xBlocks.SetBuiltHook([this](int32_t p_iX, int32_t p_iY) { NotifyGrass(p_iX, p_iY); });
    // A true result with static buffers empties the pages, so that DrawPage refills them from the
    // updated list.
    if (m_xWalk.Update(*m_xTerrain.Get(), *this, m_xBlocks, xIn) && m_xSettings.m_bStaticVBs) {
        ReturnPageBuffers();
    }
    PrepareShadowMap();
}

void CScapeRenderer::NotifyGrass(int32_t p_iX, int32_t p_iY)
{
    m_xGrass.Notify(GetMgr(), p_iX, p_iY);
}

void CScapeRenderer::PresentPass(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx)
{
    (void)p_rxCtx;
    (void)p_rxRCtx;
    RenderTiles();
}

void CScapeRenderer::BuildIfNeeded(int32_t p_iX, int32_t p_iY)
{
    if (!m_xBlocks.IsBuilt(p_iX, p_iY) && m_xTerrain.Get() != nullptr) {
        m_xBlocks.BuildBlock(*m_xTerrain.Get(), *this, p_iX, p_iY);
    }
}

// Draws one page from static buffers. An empty page list means it needs filling, which is why
// ReturnPageBuffers is enough to force a refill. A page with no geometry stays empty and is tried
// again on each call.
void CScapeRenderer::DrawPage(int32_t p_iPage)
{
    if (m_xDrawBuffers.GetPageCount() != GetScapePageCount()) {
        m_xDrawBuffers.SetPageCount(GetScapePageCount());
    }
    if (m_xDrawBuffers.GetPage(p_iPage).empty()) {
        FillPageBuffers(p_iPage);
    }
    for (CDrawBuffer* pxBuffer : m_xDrawBuffers.GetPage(p_iPage)) {
        pxBuffer->Draw(m_xDevice->GetDevice());
        ++m_iDrawnBuffers;
    }
}

// Packs this page's part of the in-view blocks into buffers, one after another. Just the last
// buffer of the page is locked at a time; when a block does not fit, that buffer is unlocked and a
// new one is taken.
void CScapeRenderer::FillPageBuffers(int32_t p_iPage)
{
    std::vector<CDrawBuffer*>& rvpxPage = m_xDrawBuffers.GetPage(p_iPage);
    CDXGDevice* pxDevice = m_xDevice->GetDevice();
    const std::vector<CVisibleBlock>& krList = m_xWalk.GetInMap();
    for (auto it = krList.rbegin(); it != krList.rend(); ++it) {
        // Blocks are built during page 0 alone, so page 0 has to come before the others, which
        // pass over an unbuilt block.
        if (p_iPage == 0) {
            BuildIfNeeded(it->m_iX, it->m_iY);
        }
        const CScapeBlockCache* pkCache = m_xBlocks.GetCache(it->m_iX, it->m_iY);
        if (pkCache == nullptr || !pkCache->IsBuilt()) {
            continue;
        }
        const CScapeBlockSlot& krSlot = pkCache->GetSlot(p_iPage);
        if (krSlot.m_iVertices == 0) {
            continue;
        }
        const auto xAppend = [&krSlot](CDrawBuffer* p_pxBuffer) {
            return p_pxBuffer->Append(krSlot.m_pxVertices.get(), static_cast<uint32_t>(krSlot.m_iVertices),
                                      krSlot.m_piIndices.get(), static_cast<uint32_t>(krSlot.m_iIndices));
        };
        if (rvpxPage.empty() || !xAppend(rvpxPage.back())) {
            if (!rvpxPage.empty()) {
                rvpxPage.back()->Unlock();
            }
            CDrawBuffer* pxBuffer = m_xDrawBuffers.Take(pxDevice);
            if (pxBuffer == nullptr) {
                break;
            }
            rvpxPage.push_back(pxBuffer);
            xAppend(pxBuffer);
        }
    }
    // Draw skips a locked buffer, so the last one must be unlocked here. A second Unlock does
    // nothing.
    if (!rvpxPage.empty()) {
        rvpxPage.back()->Unlock();
    }
}

// Draws one page through the dynamic block stream, copying the in-range blocks anew on each call
// instead of keeping page buffers.
void CScapeRenderer::StreamPage(int32_t p_iPage)
{
    if (m_xBlockWriter.GetStream() == nullptr) {
        return;
    }
    const std::vector<CVisibleBlock>& krList = m_xWalk.GetInMap();
    for (auto it = krList.rbegin(); it != krList.rend(); ++it) {
        if (it->m_iWithinRange == 0) {
            continue;
        }
        if (p_iPage == 0) {
            BuildIfNeeded(it->m_iX, it->m_iY);
        }
        const CScapeBlockCache* pkCache = m_xBlocks.GetCache(it->m_iX, it->m_iY);
        if (pkCache == nullptr || !pkCache->IsBuilt() || pkCache->GetSlot(p_iPage).m_iVertices == 0) {
            continue;
        }
        const CScapeBlockSlot& krSlot = pkCache->GetSlot(p_iPage);
        void* pVertices = nullptr;
        uint16_t* piIndices = nullptr;
        int32_t iBase = 0;
        if (!m_xBlockWriter.Lock(static_cast<uint32_t>(krSlot.m_iVertices), static_cast<uint32_t>(krSlot.m_iIndices),
                                 pVertices, piIndices, iBase)) {
            continue;
        }
        std::memcpy(pVertices, krSlot.m_pxVertices.get(), sizeof(SScapeVertex) * krSlot.m_iVertices);
        // The lock returns where the block's vertices start in the stream: with base 300, index 7
        // becomes 307.
        for (int32_t i = 0; i < krSlot.m_iIndices; ++i) {
            piIndices[i] = static_cast<uint16_t>(krSlot.m_piIndices[i] + iBase);
        }
    }
    // Blocks still waiting in the writer are drawn here; without this the tail of the page would
    // be missing.
    if (m_xBlockWriter.IsLocked()) {
        m_xBlockWriter.UnlockAndFlush();
    }
}

}  // namespace Vesk
