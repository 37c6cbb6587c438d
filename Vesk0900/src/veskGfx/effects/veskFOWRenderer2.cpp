/*
 * Draws the fog of war as puffs on the landscape, driven by two event sources and one call per
 * pass. OnInit links the map, terrain, drawn tiles, fog texture, sky and device, then subscribes
 * two sinks. A map-loaded event then fills the ground samples, and a textures-defined event picks
 * the fog material. PresentPass joins these with the camera to rebuild the puff field and hands it
 * to the device. OnDone undoes the links, and builds without Windows get a device that draws
 * nothing.
 */
#include "veskGfx/effects/veskFOWRenderer2.h"

#include "veskCore/veskClock.h"
#include "veskGfx/veskFOWMap.h"
#include "veskGfx/effects/veskFOWRenderer2Device.h"
#include "veskGfx/effects/veskSkyMgr.h"

namespace Vesk {

namespace {

const CEvtClass& FowRnd2MapLoaded()
{
    static const CEvtClass s_xId = CEvtClass::MakeChannelTag("TRMapLoa");
    return s_xId;
}

const CEvtClass& FowRnd2TexturesDefined()
{
    static const CEvtClass s_xId = CEvtClass::MakeChannelTag("STChTxtD");
    return s_xId;
}

}  // namespace

// One sink class serves both sources, and the flag given at construction picks the handler. The
// result is true even when the handler ignores the event's tag.
bool CFOWRenderer2::CSink::OnPush(const CEvtPointer& p_krEvent)
{
    if (m_bTerrain) {
        m_pxOwner->OnTerrainEvent(p_krEvent);
    } else {
        m_pxOwner->OnTextureEvent(p_krEvent);
    }
    return true;
}

CFOWRenderer2::CFOWRenderer2()
    : m_xTerrainSink(this, true, "EventSink_CFOWRenderer2_TerrainChanges"),
      m_xTextureSink(this, false, "EventSink_CFOWRenderer2_ScapeTextureChanges"),
      m_pxDevice(CFOWRenderer2Device::Create())
{
}

// The sinks are members of this object, so a source that kept them would push into freed memory.
// After OnDone the links are already null and this does nothing.
CFOWRenderer2::~CFOWRenderer2()
{
    Unsubscribe();
}

// The lookup yields a CModule, and the dynamic_cast crosses over to the interface. An absent
// module and one that lacks the interface both end as null and are reported alike.
template <class T>
T* CFOWRenderer2::BindLandscape(int32_t p_iRow, const char* p_pkId, const char* p_pkClass)
{
    CModule* pxModule = GetMgr() != nullptr ? GetMgr()->FindModuleByID(CEvtClass(p_pkId), p_iRow) : nullptr;
    T* pxPart = dynamic_cast<T*>(pxModule);
    if (pxPart == nullptr) {
        CModuleMgr::ReportMissingModule(ClassName(), p_pkClass);
    }
    return pxPart;
}

void CFOWRenderer2::OnInit(CModuleParam* p_pxParam)
{
    // The landscape renderer and the material renderer live in this
    // renderer's pass group, found only through its row.
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    m_xMap.BindRequired(iRow, this, ClassName());
    m_pxTerrain = BindLandscape<IFOWTerrain>(iRow, "TERRAIN", "Vesk::CTerrain");
    // The interface pointer is cast back to its module because the started state is read from
    // there. Both pointers are null or set together, which Unsubscribe relies on when it tests
    // only the interface.
    m_pxTerrainModule = dynamic_cast<CModule*>(m_pxTerrain);
    m_pxTiles = BindLandscape<IFOWDrawnTiles>(iRow, "SCAPERND", "Vesk::CScapeRenderer");
    m_pxFogTexture = BindLandscape<IFOWFogTexture>(iRow, "SCAPETXT", "Vesk::CScapeTextureMgr");
    m_pxFogTextureModule = dynamic_cast<CModule*>(m_pxFogTexture);
    m_pxDevice->Bind(this, iRow);
    m_xSky.BindRequired(iRow, this, ClassName());
    if (m_pxTerrain != nullptr) {
        m_pxTerrain->GetTerrainEvents().Subscribe(&m_xTerrainSink);
    }
    if (m_pxFogTexture != nullptr) {
        m_pxFogTexture->GetTextureEvents().Subscribe(&m_xTextureSink);
    }
    // Comes after the device's Bind, since creating the stream goes through the device.
    OnResetRecreateRessources();
    SetState(kiStarted);
}

void CFOWRenderer2::Unsubscribe()
{
    // Only modules still started keep their event sources.
    if (m_pxTerrain != nullptr && m_pxTerrainModule->GetState() == kiStarted) {
        m_pxTerrain->GetTerrainEvents().Unsubscribe(&m_xTerrainSink);
    }
    if (m_pxFogTexture != nullptr && m_pxFogTextureModule->GetState() == kiStarted) {
        m_pxFogTexture->GetTextureEvents().Unsubscribe(&m_xTextureSink);
    }
    m_pxTerrain = nullptr;
    m_pxTerrainModule = nullptr;
    m_pxFogTexture = nullptr;
    m_pxFogTextureModule = nullptr;
}

void CFOWRenderer2::OnDone()
{
    // The stream goes first, while the device is still bound; Unbind follows further down.
    OnResetReleaseRessources();
    m_xField.Clear();
    Unsubscribe();
    m_pxTiles = nullptr;
    m_xMap = CModuleRef<CFOWMap>();
    m_xSky = CModuleRef<CSkyMgr>();
    m_pxDevice->Unbind();
    SetState(0);
}

bool CFOWRenderer2::WriteConfig(CPropDB::CNode* /*p_pxNode*/)
{
    return true;
}

void CFOWRenderer2::OnResetReleaseRessources()
{
    m_pxDevice->ReleaseStream();
}

void CFOWRenderer2::OnResetRecreateRessources()
{
    m_pxDevice->CreateStream();
}

void CFOWRenderer2::OnTerrainEvent(const CEvtPointer& p_krEvent)
{
    if (p_krEvent.Get() == nullptr || !p_krEvent.Get()->HasTag(FowRnd2MapLoaded()) || m_pxTerrain == nullptr) {
        return;
    }
    // The lambda copies this local pointer, so the height lookup does not depend on the renderer's
    // own member.
    const IFOWTerrain* pkTerrain = m_pxTerrain;
    m_xField.BuildSamples(pkTerrain->GetBlocksX(), pkTerrain->GetBlocksY(),
                          [pkTerrain](float p_fX, float p_fY) { return pkTerrain->GetGroundHeight(p_fX, p_fY); });
}

// Until this event arrives the material stays at -1, and that value is what PresentPass hands to
// Draw.
void CFOWRenderer2::OnTextureEvent(const CEvtPointer& p_krEvent)
{
    if (p_krEvent.Get() != nullptr && p_krEvent.Get()->HasTag(FowRnd2TexturesDefined()) && m_pxFogTexture != nullptr) {
        m_iFogMaterial = m_pxDevice->FogMaterial(m_pxFogTexture->GetFogTexture());
    }
}

// Leaves early, without drawing, when the renderer is off, the terrain is not started, the map,
// tiles or camera are missing, or no puffs result.
void CFOWRenderer2::PresentPass(CUpdateContext& /*p_rxCtx*/, CRenderContext& p_rxRCtx)
{
    if (!m_bEnabled || m_pxTerrainModule == nullptr || m_pxTerrainModule->GetState() != kiStarted) {
        return;
    }
    // Stored before the remaining checks, so GetViewRange follows the latest pass even if nothing
    // is drawn in it.
    m_fViewRange = p_rxRCtx.m_fViewDepth;
    SFOWCamera xCamera;
    if (m_xMap.Get() == nullptr || m_pxTiles == nullptr || !m_pxDevice->GetCamera(xCamera)) {
        return;
    }
    // Rebuilt in each pass that gets here, because the drawn tiles, the eye and the fade grid can
    // all differ from the last one.
    m_xField.Build(*m_xMap.Get(), m_pxTiles->GetDrawnTiles(), m_pxTiles->NumDrawnTiles(), xCamera.m_vEye, m_fViewRange);
    if (m_xField.GetPuffs().empty()) {
        return;
    }
    const uint32_t iColor =
        m_xSky.Get() != nullptr ? m_xSky->GetRowColor(CSkyMgr::kiRowFogOfWar) : CSkyMgr::kiDefaultSkyColor;
    m_pxDevice->Draw(m_xField, xCamera, m_iFogMaterial, iColor);
}

#if !defined(_WIN32)
namespace {

// Without a device: the links are reported missing and nothing is drawn.
class CFOWRenderer2NoDevice : public CFOWRenderer2Device
{
public:
    void Bind(CModule* /*p_pxOwner*/, int32_t /*p_iRow*/) override
    {
        CModuleMgr::ReportMissingModule(CFOWRenderer2::ClassName(), "Vesk::CDirectGraphics");
        CModuleMgr::ReportStartupText(CFOWRenderer2Device::kpkNeedsMaterialRenderer);
        CModuleMgr::ReportStartupText(CFOWRenderer2Device::kpkNeedsMaterialMgr);
    }
    void Unbind() override {}
    void CreateStream() override {}
    void ReleaseStream() override {}
    int32_t FogMaterial(int32_t /*p_iTexture*/) override { return -1; }
    // False makes PresentPass return before it builds the field, so Draw is not reached from
    // there.
    bool GetCamera(SFOWCamera& /*po_rxCamera*/) const override { return false; }
    void Draw(const CFOWPuffField&, const SFOWCamera&, int32_t, uint32_t) override {}
};

}  // namespace

std::unique_ptr<CFOWRenderer2Device> CFOWRenderer2Device::Create()
{
    return std::make_unique<CFOWRenderer2NoDevice>();
}
#endif

}  // namespace Vesk
