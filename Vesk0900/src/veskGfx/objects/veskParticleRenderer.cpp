/*
 * Collects the particle sources wanted in a frame, has the device sort them by depth and draws
 * each one when the sorted list calls back. RenderSource fills a queue, PresentPass copies its
 * entries into the slots the device hands out, and DoRenderSortedSrc leads through DrawSorted and
 * DrawEntry to RenderParticleSource. Nothing is queued until ReadConfig has registered the sorted
 * list, which needs a started render manager. Entries hold plain pointers to the source, its
 * materials and the object name, so these must stay valid until the draw.
 */
#include "veskGfx/veskParticleRenderer.h"

#include "veskCore/veskObjRendererIf.h"
#include "veskCore/veskRenderJobStream.h"
#include "veskCore/veskRenderSwitches.h"
#include "veskGfx/objects/veskParticleSource.h"
#include "veskGfx/veskGFXObjMgr.h"
#include "veskGfx/veskObjRecords.h"
#include "veskGfx/veskParticleMgr.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yTweakHub.h"

#include <algorithm>

namespace Vesk {

namespace {

constexpr int32_t kiPartVertexFormat = 20;
constexpr int32_t kiPartJobType = 4;
constexpr uint32_t kiPartJobKeyLo = 0x700400u;
constexpr int32_t kiPartSingleMaterial = 36;
// Material flag that makes a source take its owner's party colours.
constexpr uint32_t kiPartPartyFlag = 0x1000u;

// The render manager's job stream as the quads' target.
class CPartJobStream : public IParticleJobs
{
public:
    explicit CPartJobStream(CRenderJobStream& p_rxStream) : m_rxStream(p_rxStream) {}
    bool BeginJob(int32_t p_iMaterial, uint32_t p_iVerts, uint32_t p_iIndices, SParticleVertex*& po_rpVertices,
                  uint16_t*& po_rpiIndices, int32_t& po_riBase) override
    {
        void* pVertices = nullptr;
        const bool bOk = m_rxStream.BeginJob(kiPartVertexFormat, kiPartJobType, p_iMaterial, kiPartJobKeyLo, 0,
                                             p_iVerts, p_iIndices, pVertices, po_rpiIndices, po_riBase);
        po_rpVertices = static_cast<SParticleVertex*>(pVertices);
        // Both buffers must be there for success, so the quad writer can use them without testing
        // for null.
        return bOk && pVertices != nullptr && po_rpiIndices != nullptr;
    }
    void Commit(uint32_t p_iUnusedVerts, uint32_t p_iUnusedIndices) override
    {
        m_rxStream.Commit(p_iUnusedVerts, p_iUnusedIndices);
    }

private:
    CRenderJobStream& m_rxStream;
};

}  // namespace

// The tweak registers itself when the local static is built, on the first call, and from then on
// edits the same bool that is returned.
bool& CParticleRenderer::DoWaterClip()
{
    static bool s_bClip = true;
    static YTweakBool s_xTweak("Particles", "DoWaterClip", &s_bClip);
    return s_bClip;
}

void CParticleRenderer::OnInit(CModuleParam* p_pxParam)
{
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    // Bind reports by bit which render modules were found. Without a device no bit is set, so all
    // four count as missing.
    const uint32_t iBound = m_pxDevice != nullptr ? m_pxDevice->Bind(iRow, this) : 0u;
    CModuleRef<CGFXObjMgr> xObjMgr;
    m_pxObjMgr = xObjMgr.Bind(iRow, this) ? xObjMgr.Get() : nullptr;
    CModuleRef<CParticleMgr> xParticles;
    m_pxParticleMgr = xParticles.Bind(iRow, this) ? xParticles.Get() : nullptr;
    struct SNeed
    {
        bool m_bBound;
        const char* m_pkClass;
    };
    const SNeed axNeeds[] = {
        {(iBound & IParticleRenderDevice::kDevice) != 0, "Vesk::CDirectGraphics"},
        {(iBound & IParticleRenderDevice::kRenderMgr) != 0, "Vesk::CRenderMgr"},
        {(iBound & IParticleRenderDevice::kMaterialRenderer) != 0, "Vesk::CMaterialRenderer"},
        {(iBound & IParticleRenderDevice::kMaterialMgr) != 0, "Vesk::CMaterialMgr"},
        {m_pxObjMgr != nullptr, "Vesk::CGFXObjMgr"},
        {m_pxParticleMgr != nullptr, "Vesk::CParticleMgr"},
    };
    // Missing modules are only reported and the start goes on, which is why later methods test
    // their pointers for null.
    for (const SNeed& krNeed : axNeeds) {
        if (!krNeed.m_bBound) {
            CModuleMgr::ReportMissingModule(ClassName(), krNeed.m_pkClass);
        }
    }
    // Called for its side effect: the tweak then exists from the start and not only after the
    // first draw.
    DoWaterClip();
    m_iSortedList = -1;
    m_iQueued = 0;
    SetState(kiStarted);
}

void CParticleRenderer::OnPostInit(CModuleParam* /*p_pxParam*/)
{
    // Besides the limit, this read registers the sorted list if none exists yet.
    ReadConfig(nullptr);
    m_iQueued = 0;
}

// Writes the settings before the modules are let go. The device pointer itself is kept, because
// OnInit only binds it and never sets it.
void CParticleRenderer::OnDone()
{
    WriteConfig(nullptr);
    if (m_pxDevice != nullptr) {
        m_pxDevice->Unbind();
    }
    m_pxObjMgr = nullptr;
    m_pxParticleMgr = nullptr;
}

void CParticleRenderer::ReadConfig(CPropDB::CNode* p_pxNode)
{
    CPropDB::CNode* pxNode = ConfigNodeOf(p_pxNode);
    const int32_t iLimit =
        pxNode != nullptr ? pxNode->GetValueI("ParticleSourcesPerFrameLimit", kiMaxSources) : kiMaxSources;
    // The queue and the slots hold 512 entries.
    m_iLimit = std::clamp(iLimit, 0, kiMaxSources);
    ParticleFrame().m_iSourceLimit = m_iLimit;
    // Registers once: a later read can change m_iLimit, but the list keeps the size it was
    // registered with.
    if (m_iSortedList < 0 && m_pxDevice != nullptr && m_pxDevice->IsRenderMgrStarted()) {
        m_iSortedList = m_pxDevice->RegisterSortedList(this, &CParticleRenderer::DoRenderSortedSrc, m_iLimit);
    }
}

bool CParticleRenderer::WriteConfig(CPropDB::CNode* p_pxNode)
{
    // The base class writes first; if it fails, the limit is not written either.
    if (!CModule::WriteConfig(p_pxNode)) {
        return false;
    }
    if (CPropDB::CNode* pxNode = ConfigNodeOf(p_pxNode)) {
        pxNode->SetValueI("ParticleSourcesPerFrameLimit", m_iLimit);
    }
    return true;
}

// Returns true only if the source was queued. An owner of 0, an unknown handle, a source without
// live particles, a full queue or an unregistered list all refuse it.
bool CParticleRenderer::RenderSource(int32_t p_iHandle, const Mat4& p_krxWorld, const Vec3& p_krvCamera, float p_fLight,
                                     int32_t p_iOwner, const SMaterialList* p_pkMaterials, int32_t p_iColourA,
                                     int32_t p_iColourB)
{
    CParticleSource* pxSource = m_pxParticleMgr != nullptr ? m_pxParticleMgr->GetSource(p_iHandle) : nullptr;
    if (m_iSortedList < 0 || p_iOwner == 0 || pxSource == nullptr || pxSource->m_iAlive == 0) {
        return false;
    }
    const Vec3& krvE = pxSource->m_vEmitter;
    const float* m = p_krxWorld.m;
    // Brings the emitter into world space for the sort depth, dividing by w in case the matrix
    // carries one.
    const float fW = krvE.x * m[3] + krvE.y * m[7] + krvE.z * m[11] + m[15];
    const Vec3 vWorld((krvE.x * m[0] + krvE.y * m[4] + krvE.z * m[8] + m[12]) / fW,
                      (krvE.x * m[1] + krvE.y * m[5] + krvE.z * m[9] + m[13]) / fW,
                      (krvE.x * m[2] + krvE.y * m[6] + krvE.z * m[10] + m[14]) / fW);
    if (m_iQueued >= m_iLimit) {
        return false;
    }
    // Squared distance to the camera serves as depth, since it orders sources as the true distance
    // would and saves a root.
    CParticleRenderEntry& rxEntry = m_axQueue[m_iQueued++];
    rxEntry = {pxSource,
               p_fLight,
               p_iOwner,
               p_krxWorld,
               LengthSq(vWorld - p_krvCamera),
               p_pkMaterials,
               p_iColourA,
               p_iColourB,
               GetCurrentObjectName()};
    return true;
}

void CParticleRenderer::PresentPass(CUpdateContext& /*p_rxCtx*/, CRenderContext& /*p_rxRCtx*/)
{
    if (m_pxDevice == nullptr) {
        // Still empties the queue, or entries would pile up until the limit blocked new ones.
        m_iQueued = 0;
        return;
    }
    m_pxDevice->SetDefaultMaterial();
    for (int32_t i = 0; i < m_iQueued; ++i) {
        const int32_t iSlot = m_pxDevice->InsertSorted(m_iSortedList, m_axQueue[i].m_fDepth);
        // A negative slot means the list did not take the source, so it is left out of this frame.
        if (iSlot < 0) {
            continue;
        }
        if (iSlot >= m_iLimit) {
            YLogHook::Log(kpkChannel, kiLogError, "SourceRender: internal error!");
            continue;
        }
        // The callback receives only a slot number, so the entry has to be stored under it before
        // the flush.
        m_axSlots[iSlot] = m_axQueue[i];
    }
    m_iQueued = 0;
    m_pxDevice->Flush();
}

// Static because the list takes a plain function; the untyped pointer is the renderer given at
// registration.
void CParticleRenderer::DoRenderSortedSrc(void* p_pRenderer, int32_t p_iSlot, CRenderJobStream* p_pxStream)
{
    if (p_pRenderer == nullptr || p_pxStream == nullptr) {
        return;
    }
    CPartJobStream xJobs(*p_pxStream);
    static_cast<CParticleRenderer*>(p_pRenderer)->DrawSorted(p_iSlot, xJobs);
}

void CParticleRenderer::DrawSorted(int32_t p_iSlot, IParticleJobs& p_rxJobs)
{
    if (m_pxDevice == nullptr) {
        return;
    }
    // Every path from here on must reach EndSection, including the early return for a bad slot.
    m_pxDevice->BeginSection("Particles");
    SParticleDraw xDraw;
    uint32_t aiAmbient[2] = {};
    if (m_pxDevice->GetAmbient(aiAmbient[0], aiAmbient[1])) {
        xDraw.m_iAmbient = 0xFF000000u;
        for (int32_t iShift = 0; iShift < 24; iShift += 8) {
            // Takes the brighter of the two ambient colours channel by channel: 0x102030 and
            // 0x301020 give 0x302030. If there is no ambient, the default of the draw settings
            // stays.
            xDraw.m_iAmbient |= std::max((aiAmbient[0] >> iShift) & 0xFFu, (aiAmbient[1] >> iShift) & 0xFFu) << iShift;
        }
    }
    // A slot equal to the limit is drawn as the last one. With a limit of 0 this becomes -1, which
    // the next test refuses.
    const int32_t iSlot = p_iSlot == m_iLimit ? m_iLimit - 1 : p_iSlot;
    if (iSlot > m_iLimit || iSlot < 0) {
        YLogHook::Log(kpkChannel, kiLogError, "DoRenderSortedSrc: internal error!");
        m_pxDevice->EndSection();
        return;
    }
    const CParticleRenderEntry& krEntry = m_axSlots[iSlot];
    if (krEntry.m_pkMaterials != nullptr && krEntry.m_pxSource != nullptr) {
        SetCurrentObjectName(krEntry.m_pkObjectName);
        const int32_t iM = m_pxDevice->ResolveMaterial(*krEntry.m_pkMaterials,
                                                       static_cast<uint32_t>(krEntry.m_pxSource->GetMaterialIndex()));
        // A variant whose slot names no material has nothing to draw with.
        if (iM != -1) {
            DrawEntry(krEntry, iM, xDraw, p_rxJobs);
        }
    }
    m_pxDevice->EndSection();
}

void CParticleRenderer::DrawEntry(const CParticleRenderEntry& p_krEntry, int32_t p_iM, SParticleDraw& p_rxDraw,
                                  IParticleJobs& p_rxJobs)
{
    // The top bit of the resolved material marks it unlit and the low 31 bits are its number; all
    // 31 set means no material, so no flags are asked for.
    const bool bUnlit = (static_cast<uint32_t>(p_iM) & 0x80000000u) != 0;
    uint32_t iId = static_cast<uint32_t>(p_iM) & 0x7FFFFFFFu;
    const uint32_t iFlags = iId != 0x7FFFFFFFu ? m_pxDevice->GetMaterialFlags(static_cast<int32_t>(iId)) : 0u;
    const bool bParty = (iFlags & kiPartPartyFlag) != 0;
    if (iId != 0x7FFFFFFFu && bParty && p_krEntry.m_iColourA != -1) {
        // Packs colour A into bits 25 to 27, B into 28 to 30, and sets bit 24 to say they are
        // present. A = 3 and B = 2 add 0x27000000.
        iId |= (static_cast<uint32_t>((p_krEntry.m_iColourB & 7) * 8 + (p_krEntry.m_iColourA & 7)) << 25) | 0x1000000u;
    }
    if (RenderSwitches().m_bSingleMaterialParticle) {
        iId = kiPartSingleMaterial;
    }
    const uint32_t* pkParty = m_pxDevice->GetPartyColors();
    const uint32_t iC = iId | iFlags;
    if (bParty && (iC & 0x1000000u) != 0 && pkParty != nullptr) {
        // Unpacks the same bits into an index of A + 8 * B, so 3 and 2 read entry 19 of a table of
        // 64.
        p_rxDraw.m_iPartyColour = pkParty[((iC >> 25) & 7) + 8 * ((iC >> 28) & 7)] | 0xFF000000u;
    }
    float fStart = 0.0f;
    float fEnd = 0.0f;
    if (m_pxDevice->GetFog(fStart, fEnd)) {
        p_rxDraw.m_fFogStart = fStart;
        p_rxDraw.m_fFogEnd = fEnd;
    }
    p_rxDraw.m_iMaterial = static_cast<int32_t>(iId);
    // RenderParticleSource takes any negative light as unlit, so -1 carries the material's mark
    // across.
    p_rxDraw.m_fLight = bUnlit ? -1.0f : p_krEntry.m_fLight;
    // Without a transform for the material, the draw settings keep their default one.
    if (const float* pkfUV = m_pxDevice->GetUVTransform(static_cast<int32_t>(iId))) {
        std::copy(pkfUV, pkfUV + 4, p_rxDraw.m_afUV);
    }
    p_rxDraw.m_xWorld = p_krEntry.m_xWorld;
    m_pxDevice->GetViewport(p_rxDraw.m_fViewWidth, p_rxDraw.m_fViewHeight);
    m_pxDevice->GetCamera(p_rxDraw.m_vEye, p_rxDraw.m_xScreen);
    // With no manager the level is the lowest finite float, so no finite particle counts as under
    // water.
    p_rxDraw.m_fWaterLevel = m_pxParticleMgr != nullptr ? m_pxParticleMgr->GetWaterLevel() : -FLT_MAX;
    p_rxDraw.m_bWaterClip = DoWaterClip();
    RenderParticleSource(*p_krEntry.m_pxSource, p_rxDraw, p_rxJobs);
}

}  // namespace Vesk
