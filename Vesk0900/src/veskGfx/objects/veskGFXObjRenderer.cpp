/*
 * Sets up the object renderer and keeps its state between frames. OnInit binds the modules of its
 * row, reports the required ones that are missing and reads the configuration; OnPostInit then
 * registers the list of sorted jobs with the device. A hook given to the object manager clears
 * cached meshes, instances and materials when records change. Missing modules don't stop the
 * start, so the code tests its module pointers before use.
 */
#include "veskGfx/veskGFXObjRenderer.h"
#include "veskGfx/veskParticleMgr.h"
#include "veskGfx/veskParticleRenderer.h"

#include "veskCore/veskConfig.h"
#include "veskCore/veskRenderSwitches.h"
#include "veskGfx/veskGFXObjMgr.h"
#include "veskGfx/veskObjEntry.h"

#include "veskGfx/objrender/veskClothSim.h"
#include "veskGfx/objrender/veskStaticMeshCache.h"

#include "yem/yTweakHub.h"

namespace Vesk {

CGFXObjRenderer::CGFXObjRenderer()
{
    m_xShading.m_iFade = 0xFF000000u;
    for (int32_t i = 0; i < 3; ++i) {
        m_xShading.m_aiCombined[i] = 255;
    }
}

// The life token dies with the members, which tells the hook registered in OnInit to leave the
// device alone.
CGFXObjRenderer::~CGFXObjRenderer() = default;

// Returns a reference, so callers can set the switch as well as read it; OnInit stores the
// configured value through it.
bool& CGFXObjRenderer::ShowHelperVolumes()
{
    // One switch for the process, so the tweak never outlives what it points at.
    static bool s_bShow = false;
    static YTweakBool s_xTweak("DebugHelper", "ShowHelperVolumes", &s_bShow);
    return s_bShow;
}

void CGFXObjRenderer::OnInit(CModuleParam* p_pxParam)
{
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    // A mask with one bit per module the device could bind; it feeds the table of needs below.
    m_iBound = m_pxDevice != nullptr ? m_pxDevice->Bind(iRow, this) : 0;
    CModuleRef<CGFXObjMgr> xObjMgr;
    if (xObjMgr.Bind(iRow, this)) {
        m_pxObjMgr = xObjMgr.Get();
    }
    // Optional: without them particle sources are not drawn.
    CModuleRef<CParticleMgr> xParticles;
    // A manager that is already set is kept.
    if (m_pxParticleMgr == nullptr && xParticles.Bind(iRow, this)) {
        m_pxParticleMgr = xParticles.Get();
    }
    CModuleRef<CParticleRenderer> xParticleRenderer;
    if (m_pxParticleRenderer == nullptr && xParticleRenderer.Bind(iRow, this)) {
        m_pxParticleRenderer = xParticleRenderer.Get();
    }
    // The first debris renderer of the row; it lives in the Windows build.
    CModuleMgr* pxMgr = GetMgr();
    if (m_pxSpeedLines == nullptr && pxMgr != nullptr) {
        static const CEvtClass s_xDebris("DEBRISRN");
        // The cast gives null if the module found doesn't offer the speed line interface.
        m_pxSpeedLines = dynamic_cast<IObjSpeedLines*>(pxMgr->FindModuleByID(s_xDebris, iRow));
    }
    struct SNeed
    {
        bool m_bBound;
        const char* m_pkClass;
    };
    const SNeed axNeeds[] = {
        {(m_iBound & IObjRenderDevice::kDevice) != 0, "Vesk::CDirectGraphics"},
        {(m_iBound & IObjRenderDevice::kDisplayState) != 0, "Vesk::CDisplayStateMgr"},
        {(m_iBound & IObjRenderDevice::kRenderMgr) != 0, "Vesk::CRenderMgr"},
        {m_pxObjMgr != nullptr, "Vesk::CGFXObjMgr"},
        {(m_iBound & IObjRenderDevice::kMaterialMgr) != 0, "Vesk::CMaterialMgr"},
        {(m_iBound & IObjRenderDevice::kMaterialRenderer) != 0, "Vesk::CMaterialRenderer"},
    };
    for (const SNeed& krNeed : axNeeds) {
        if (!krNeed.m_bBound) {
            CModuleMgr::ReportMissingModule(ClassName(), krNeed.m_pkClass);
        }
    }
    if (m_pxObjMgr != nullptr) {
        std::weak_ptr<int> xLife = m_pxLifeToken;
        // The hook can run after this renderer is gone, so m_pxDevice is read only while the token
        // lives. The mesh cache is not a member and is cleared either way. Materials go only on a
        // full reset; refilling a single object keeps them.
        m_pxObjMgr->AddReleaseHook([this, xLife](bool p_bReset) {
            StaticMeshVertexCache().Clear();
            IObjRenderDevice* pxDevice = xLife.expired() ? nullptr : m_pxDevice;
            if (pxDevice != nullptr) {
                pxDevice->ClearInstances();
                CObjMaterialCache* pxCache = pxDevice->ObjectMaterialCache();
                if (p_bReset && pxCache != nullptr) {
                    pxCache->Reset();
                }
            }
        });
    }
    // Stays -1 if OnPostInit finds no device.
    m_iSortedList = -1;
    ShowHelperVolumes() = CVeskConfig::GetBool("Rendering", "ShowHelperVolumes", false);
    RenderSwitches().m_bForceFlush = CVeskConfig::GetBool("Rendering", "ForceFlush", false);
    RenderSwitches().m_bBillCloudShader = CVeskConfig::GetBool("Rendering", "VSBillboards", true);
    CClothSim::ReadConfig(GetMgr());
    CPropDB::CNode* pxNode = CModuleMgr::GetModuleConfigNode("OcclusionRenderer");
    // The distance is 150 both without the node and without the value in it.
    m_fClipDistance = pxNode != nullptr ? static_cast<float>(pxNode->GetValueR("ClipDist", 150.0)) : 150.0f;
    SetState(kiStarted);
}

void CGFXObjRenderer::OnPostInit(CModuleParam* /*p_pxParam*/)
{
    if (m_pxDevice != nullptr) {
        m_iSortedList = m_pxDevice->AddSortedJobList(this, &CGFXObjRenderer::DoRenderSortedComp, kiSortedJobs);
    }
}

void CGFXObjRenderer::OnEndFrame(CUpdateContext& /*p_rxCtx*/)
{
    StaticMeshVertexCache().AgeEntries();
}

void CGFXObjRenderer::OnPreRender(CUpdateContext& /*p_rxCtx*/, CRenderContext& /*p_rxRCtx*/)
{
    m_bViewLighting = false;
}

// Selects one detail level by setting its bit among the lowest five and keeping the higher bits.
// With a mask of 0xE1, level 2 gives 0xE0 | 0x04 = 0xE4; level 7 is held to 4 and sets 0x10.
void CGFXObjRenderer::SetRenderMode(int32_t p_iLevel)
{
    // Levels outside 0..4 would shift past the five mask bits.
    const int32_t iLevel = p_iLevel < 0 ? 0 : (p_iLevel > 4 ? 4 : p_iLevel);
    m_iLodLevel = iLevel;
    m_iPartyColorLevel = -1;
    m_iLodMask = (m_iLodMask & ~0x1Fu) | (1u << iLevel);
}

void CGFXObjRenderer::EnableClothCollision(bool p_bOn)
{
    // Affects cloth as a whole, not just the cloth this renderer draws.
    CClothSim::EnableCollision(p_bOn);
}

}  // namespace Vesk
