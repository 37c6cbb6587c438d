// The debris renderer module: bindings, materials, streams, state lists and
// the frame hooks.
#include "veskGfx/objects/win/veskDebrisRenderer.h"

#include "veskCore/veskRenderJobStream.h"
#include "veskCore/veskRenderSection.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskRenderMgr.h"
#include "veskGfx/landscape/win/veskScapeTextureMgr.h"
#include "veskGfx/veskTerrain.h"

#include <algorithm>
#include <initializer_list>

namespace Vesk {

namespace {

// Sets up and tears down what the debris renderer draws with: module bindings, materials, three
// vertex streams with their writers, and four render state lists. OnInit binds the modules and
// creates the resources; OnPreRender prepares a frame and PresentPass draws what the writers still
// hold. A device reset releases and recreates just the streams, while OnDone also drops module
// bindings. Bindings and streams may be null at run time, so the small accessors at the end test
// for that, except GroundZ, which needs a terrain.
constexpr const char* kpkDebrisClass = "Vesk::CDebrisRenderer";
constexpr const char* kpkDebrisOwner = "Vesk::CDebrisRenderer::InitVMResources";

// One row of the material table, whose index is the material's id in m_aiMaterials. Rows must keep
// the order of those ids; the same texture appears twice where two flag sets are needed.
struct SDebrisMaterialDef
{
    const char* m_pkTexture;
    uint32_t m_iFlags;
};

// clang-format off
constexpr SDebrisMaterialDef kaxDebrisMaterials[CDebrisRenderer::kiMaterialCount] = {
    {"Effects/Selection.tga", 0x702}, {"Effects/Selection.tga", 0x704}, {"Effects/UnitDecals.tga", 0x702},
    {"Effects/ColorGrid.tga", 0x702}, {"Effects/fx_icons.tga", 0x704},  {"Effects/fx_icons.tga", 0x702},
};
// clang-format on

void DebrisMerge(CRenderStateList& p_rxList, std::initializer_list<const CRenderStateList*> p_xBlocks)
{
    for (const CRenderStateList* pkBlock : p_xBlocks) {
        p_rxList.Merge(*pkBlock);
    }
}

}  // namespace

// Puts a new object into the same stopped, streamless state that ReleaseStreams leaves later.
CDebrisRenderer::CDebrisRenderer()
{
    ReleaseStreams();
}

// The job stream was built on the render manager's pool, and goes after the streams.
CDebrisRenderer::~CDebrisRenderer()
{
    ReleaseStreams();
    m_pxJobStream.reset();
}

// A missing device, material manager or material renderer is reported; the other three modules are
// bound without a report. Set-up continues in either case, so later code must test each reference.
// Without a parameter the row is -1.
void CDebrisRenderer::OnInit(CModuleParam* p_pxParam)
{
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    if (!m_xDevice.Bind(iRow, this)) {
        CModuleMgr::ReportMissingModule(kpkDebrisClass, "Vesk::CDirectGraphics");
    }
    if (!m_xMaterials.Bind(iRow, this)) {
        CModuleMgr::ReportMissingModule(kpkDebrisClass, "Vesk::CMaterialMgr");
    }
    if (!m_xMatRenderer.Bind(iRow, this)) {
        CModuleMgr::ReportMissingModule(kpkDebrisClass, "Vesk::CMaterialRenderer");
    }
    m_xTerrain.Bind(iRow, this);
    m_xScapeTextures.Bind(iRow, this);
    m_xRenderMgr.Bind(iRow, this);
    CreateResources();
}

// Marks the module started even if streams or materials could not be made, so kiStarted doesn't
// promise that they exist.
void CDebrisRenderer::CreateResources()
{
    InitVMResources();
    if (m_xMaterials.Get() != nullptr) {
        for (int32_t i = 0; i < kiMaterialCount; ++i) {
            m_aiMaterials[i] = m_xMaterials->GetMaterial(YStr(kaxDebrisMaterials[i].m_pkTexture),
                                                         kaxDebrisMaterials[i].m_iFlags, 0, true, 1);
        }
    }
    BuildStateLists();
    SetState(kiStarted);
}

// Without a device both stream and writer are left as they were. Otherwise the writer is pointed
// at the result even when it is null, so it can't keep an old stream.
bool CDebrisRenderer::CreateStream(YRefPtr<CDXGVStream>& p_rxStream, CVStreamWriter& p_rxWriter, int32_t p_iFormat,
                                   int32_t p_iType, uint32_t p_iVertices, uint32_t p_iIndices, const char* p_pkName)
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr) {
        return false;
    }
    p_rxStream =
        pxDevice->CreateVStream(p_iFormat, p_iType, p_iVertices, p_iIndices, kpkDebrisOwner, p_pkName, kiBufferDynamic);
    p_rxWriter.SetStream(p_rxStream.Get());
    return p_rxStream.Get() != nullptr;
}

void CDebrisRenderer::InitVMResources()
{
    // The && chain stops at the first failure, leaving the streams after it uncreated.
    CreateStream(m_xScreenLines, m_xScreenLineWriter, kVF_TPRD, D3DPrimitive::kiLineList, kiScreenVertices,
                 kiScreenIndices, "ScreenLineStream") &&
        CreateStream(m_xScreenTex, m_xScreenTexWriter, kVF_TPRUV1, D3DPrimitive::kiTriangleList, kiScreenVertices,
                     kiScreenIndices, "ScreenTxStream") &&
        CreateStream(m_xWorld, m_xWorldWriter, kVF_PDUV1, D3DPrimitive::kiTriangleList, kiWorldVertices, kiWorldIndices,
                     "WorldLineStream");
}

// The lists are cleared first, so a rebuild doesn't add to old contents; without a material
// manager they stay empty.
void CDebrisRenderer::BuildStateLists()
{
    for (CRenderStateList* pxList : {&m_xBaseStates, &m_xBlendedStates, &m_xTexturedStates, &m_xMarkStates}) {
        pxList->Clear();
    }
    if (m_xMaterials.Get() == nullptr) {
        return;
    }
    const CMaterialPresets& krP = *m_xMaterials.Get();
    DebrisMerge(m_xBaseStates,
                {&krP.m_xBlendOff, &krP.m_xAlphaTestOff, &krP.m_xCullNone, &krP.m_xFillSolid, &krP.m_xLightingOff,
                 &krP.m_xZAlways, &krP.m_xZWriteOff, &krP.m_xSpecularOff, &krP.m_xColorDiffuse0, &krP.m_xAlphaDiffuse0,
                 &krP.m_xStage1Off, &krP.m_xStage2Off, &krP.m_xStage3Off, &krP.m_xStage4Off, &krP.m_xFogOff});
    // Blocks common to the blended and textured lists, which then differ in their colour, alpha
    // and texture stages.
    const std::initializer_list<const CRenderStateList*> xField = {
        &krP.m_xBlendAlpha, &krP.m_xAlphaTestOff, &krP.m_xZAlways,  &krP.m_xZWriteOff,
        &krP.m_xFillSolid,  &krP.m_xLightingOff,  &krP.m_xCullNone, &krP.m_xSpecularOff};
    DebrisMerge(m_xBlendedStates, xField);
    DebrisMerge(m_xBlendedStates, {&krP.m_xColorDiffuse0, &krP.m_xAlphaDiffuse0, &krP.m_xStage1Off, &krP.m_xStage2Off,
                                   &krP.m_xStage3Off, &krP.m_xStage4Off});
    DebrisMerge(m_xTexturedStates, xField);
    DebrisMerge(m_xTexturedStates, {&krP.m_xFilterLinear0, &krP.m_xAddressWrap0, &krP.m_xColorTexture0,
                                    &krP.m_xAlphaDiffuse0, &krP.m_xStage1Off});
    // Unlike the other three lists, this one has no block for depth writes, fill mode, lighting or
    // specular.
    DebrisMerge(m_xMarkStates, {&krP.m_xColorDiffuse0, &krP.m_xAlphaDiffuse0, &krP.m_xStage1Off, &krP.m_xStage2Off,
                                &krP.m_xStage3Off, &krP.m_xStage4Off, &krP.m_xAlphaTestOff, &krP.m_xZAlways,
                                &krP.m_xCullNone, &krP.m_xBlendColorAdd, &krP.m_xAlphaTestOff});
}

// The job stream is created on the first frame that has a render manager, then kept. The speed
// line list holds pointers for one frame and is emptied here, so lines must be listed again after
// this call. The sea level becomes the floor height that Ground() hands out.
void CDebrisRenderer::OnPreRender(CUpdateContext&, CRenderContext& p_rxRCtx)
{
    if (m_pxJobStream == nullptr && m_xRenderMgr.Get() != nullptr) {
        CRenderMgr* pxMgr = m_xRenderMgr.Get();
        m_pxJobStream = std::make_unique<CRenderJobStream>(&pxMgr->GetPool(), pxMgr->GetMaterialFace());
    }
    m_vpxSpeedLines.clear();
    m_fFloorHeight = p_rxRCtx.m_fSeaLevel;
}

// The base states are set before the flush, because geometry left in the writers is drawn with the
// current states.
void CDebrisRenderer::PresentPass(CUpdateContext&, CRenderContext&)
{
    if (m_xMatRenderer.Get() != nullptr) {
        m_xMatRenderer->SetMaterial(m_xBaseStates, true);
    }
    for (CVStreamWriter* pxWriter : {&m_xScreenLineWriter, &m_xScreenTexWriter, &m_xWorldWriter}) {
        pxWriter->UnlockAndFlush();
    }
}

// Writers are unlocked and detached before the references are dropped, so none is left pointing at
// a released stream. Running it with no streams is fine, as the constructor does.
void CDebrisRenderer::OnResetReleaseRessources()
{
    for (CVStreamWriter* pxWriter : {&m_xScreenLineWriter, &m_xScreenTexWriter, &m_xWorldWriter}) {
        pxWriter->Unlock();
        pxWriter->SetStream(nullptr);
    }
    m_xScreenLines = nullptr;
    m_xScreenTex = nullptr;
    m_xWorld = nullptr;
}

// Materials and state lists are kept over a reset, so the streams are enough.
void CDebrisRenderer::OnResetRecreateRessources()
{
    InitVMResources();
}

void CDebrisRenderer::ReleaseStreams()
{
    SetState(0);
    OnResetReleaseRessources();
}

// Streams are released before the reference to the device module that made them.
void CDebrisRenderer::OnDone()
{
    ReleaseStreams();
    m_xDevice = CModuleRef<CDirectGraphics>();
    m_xMaterials = CModuleRef<CMaterialMgr>();
    m_xMatRenderer = CModuleRef<CMaterialRenderer>();
    m_xTerrain = CModuleRef<CTerrain>();
    m_xScapeTextures = CModuleRef<CScapeTextureMgr>();
}

// Null both when the module is unbound and when it has no device yet, so one test covers both.
CDXGDevice* CDebrisRenderer::Device() const
{
    return m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
}

bool CDebrisRenderer::FollowsTerrain() const
{
    return m_xTerrain.IsStarted();
}

// Built anew on each call, so it carries the current floor height. A terrain that isn't started is
// passed as null.
CDebrisGround CDebrisRenderer::Ground() const
{
    return CDebrisGround(FollowsTerrain() ? m_xTerrain.Get() : nullptr, m_fFloorHeight);
}

// Uses the terrain unchecked: callers must have seen FollowsTerrain() return true.
float CDebrisRenderer::GroundZ(float p_fX, float p_fY, float p_fLift, float p_fFloor) const
{
    return std::max(m_xTerrain->GetHeight(p_fX, p_fY, false) + p_fLift, p_fFloor);
}

// Sections are made on first use and keep the device of that moment. The names must follow the
// order of ESection; two ids share the name "Selection" but have separate sections.
CRenderSection& CDebrisRenderer::Section(ESection p_eSection)
{
    // clang-format off
    static constexpr const char* kapkNames[kiSecCount] = {"Selection", "SelCircle", "GroundGlow", "GroundSplat",
                                                          "Debris", "DebrisBillBoards", "SpeedLines", "FloatIcons",
                                                          "Selection"};
    // clang-format on
    std::unique_ptr<CRenderSection>& rpxSection = m_apxSections[p_eSection];
    if (rpxSection == nullptr) {
        rpxSection = std::make_unique<CRenderSection>(kapkNames[p_eSection], Device());
    }
    return *rpxSection;
}

// Begins the section here and ends it in the destructor, so a method that returns early still
// closes its section.
CDebrisRenderer::CSectionScope::CSectionScope(CDebrisRenderer& p_rxOwner, ESection p_eSection)
    : m_rxSection(p_rxOwner.Section(p_eSection))
{
    m_rxSection.Begin();
}

CDebrisRenderer::CSectionScope::~CSectionScope()
{
    m_rxSection.End();
}

// An open lock has to be closed before drawing; without one, the stream may still hold vertices
// from an earlier unlock and is flushed directly. With no stream the call does nothing.
void CDebrisRenderer::DrawWorldStream()
{
    if (m_xWorldWriter.IsLocked()) {
        m_xWorldWriter.UnlockAndFlush();
    } else if (m_xWorld.Get() != nullptr) {
        m_xWorld->Flush();
    }
}

}  // namespace Vesk
