/*
 * Collects small pieces of geometry in pooled streams and draws them, with an optional second step
 * for depth-sorted jobs. OnInit binds the other modules, reads the pool sizes and then has Init
 * build the streams from them. Callers fill streams obtained from the pool or queue jobs in
 * registered lists; Flush draws the pool, and on request merges the lists into the job stream and
 * draws again. The pool and the job stream reach materials through this object's private
 * IRenderMaterials side. A device reset releases the streams and runs Init again, while the
 * registered lists stay.
 */
#include "veskCore/win/veskRenderMgr.h"

#include "veskCore/veskBoneStats.h"
#include "veskCore/veskFrameStats.h"
#include "veskCore/veskLightRenderer.h"
#include "veskCore/veskRenderSection.h"
#include "veskCore/veskRenderSwitches.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace Vesk {

CRenderMgr::CRenderMgr()
    : m_pxJobStream(std::make_unique<CRenderJobStream>(&m_xPool, static_cast<IRenderMaterials*>(this)))
{
    m_xPool.SetMaterials(this);
}

CRenderMgr::~CRenderMgr()
{
    // Members die in reverse order of declaration, which would destroy the pool before the job
    // stream that points to it. The explicit reset turns that order round.
    m_pxJobStream.reset();
    m_xPool.Release();
    m_xPool.Clear();
}

CDXGDevice* CRenderMgr::Device() const
{
    return m_xGraphics.Get() != nullptr ? m_xGraphics->GetDevice() : nullptr;
}

void CRenderMgr::OnInit(CModuleParam* p_pxParam)
{
    m_iPassRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    m_xGraphics.BindRequired(m_iPassRow, this, ClassName());
    m_xMaterialRenderer.BindRequired(m_iPassRow, this, ClassName());
    // Materials and lights are optional, so their users test them first.
    m_xMaterials.Bind(m_iPassRow, this);
    m_xLights.Bind(m_iPassRow, this);
    // Must come after the binding, because it asks the device for its shader versions, and before
    // Init, which builds the pool from the sizes read here.
    ReadConfig(nullptr);
    Init();
}

void CRenderMgr::OnDone()
{
    ReleaseStreams();
    m_xGraphics = CModuleRef<CDirectGraphics>();
    m_xMaterialRenderer = CModuleRef<CMaterialRenderer>();
}

void CRenderMgr::ReadConfig(CPropDB::CNode* p_pxNode)
{
    CPropDB::CNode* pxNode = ConfigNodeOf(p_pxNode);
    // Starts from the built-in defaults; a missing node or value leaves them in place.
    CRenderPoolConfig xConfig;
    if (pxNode != nullptr) {
        xConfig.m_iNumStreams = pxNode->GetValueI("NumStreams", xConfig.m_iNumStreams);
        xConfig.m_iNumVertsPerStream = pxNode->GetValueI("NumVertsPerStream", xConfig.m_iNumVertsPerStream);
    }
    // The log line comes after clamping and so shows the values really used.
    if (!xConfig.Clamp()) {
        YLogHook::Log(kpkLogChannel, kiLogWarn, "NumStreams/NumVertsPerStream out of range, using %d/%d",
                      int(xConfig.m_iNumStreams), int(xConfig.m_iNumVertsPerStream));
    }
    // Only stored here: a changed size reaches the streams at the next Init.
    m_xConfig = xConfig;
    CDXGDevice* pxDevice = Device();
    if (m_xMaterialRenderer.Get() != nullptr) {
        const int32_t iNormal = pxNode != nullptr ? pxNode->GetValueI("NormalMapping", 1) : 1;
        bool bNormal = iNormal != 0;
        // Normal mapping needs both shader versions at 20 or more; pixel 20 with vertex 11 turns
        // it off. Without a device the configured value stands.
        if (pxDevice != nullptr &&
            (pxDevice->GetPixelShaderVersion() < 20 || pxDevice->GetVertexShaderVersion() < 20)) {
            bNormal = false;
        }
        m_xMaterialRenderer->m_bNormalMappingAllowed = bNormal;
    }
    CRenderSwitches& rxSwitches = RenderSwitches();
    // This can only turn the switch off; it is not turned back on here when a later device would
    // support it.
    if (rxSwitches.m_bBillCloudShader && pxDevice != nullptr &&
        (pxDevice->GetVertexShaderVersion() < 11 || pxDevice->GetChoice().m_bSoftwareVertexShaders)) {
        rxSwitches.m_bBillCloudShader = false;
    }
}

bool CRenderMgr::WriteConfig(CPropDB::CNode* p_pxNode)
{
    if (!CModule::WriteConfig(p_pxNode)) {
        return false;
    }
    CPropDB::CNode* pxNode = ConfigNodeOf(p_pxNode);
    if (pxNode != nullptr) {
        // These are the sizes after clamping, so an out-of-range entry is replaced by the one in
        // use.
        pxNode->SetValueI("NumStreams", m_xConfig.m_iNumStreams);
        pxNode->SetValueI("NumVertsPerStream", m_xConfig.m_iNumVertsPerStream);
        const bool bNormal = m_xMaterialRenderer.Get() != nullptr && m_xMaterialRenderer->m_bNormalMappingAllowed;
        pxNode->SetValueI("NormalMapping", bNormal ? 1 : 0);
    }
    return true;
}

void CRenderMgr::Init()
{
    // Pass row 1 owns no streams and counts as started without a device.
    if (m_iPassRow == 1) {
        SetState(kiStarted);
        return;
    }
    // Stays at 0 on every early return below, so a failed build does not pass for a started
    // module.
    SetState(0);
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr) {
        m_xPool.Release();
        m_xPool.Clear();
        return;
    }
    // The pool asks for its streams through this callback and so needs no knowledge of the device.
    const bool bBuilt = m_xPool.Build(
        m_xConfig, [pxDevice](int32_t p_iFormat, uint32_t p_iVerts, uint32_t p_iIndices, const char* p_pkName) {
            return pxDevice->CreateVStream(p_iFormat, CRenderStreamPool::kiTriangleList, p_iVerts, p_iIndices,
                                           "Vesk::CRenderMgr::Init", p_pkName, 0);
        });
    if (!bBuilt) {
        return;
    }
    // Init runs again after each device reset, but the section is made once and kept. Pass row 1
    // never gets here, which is why Flush tests for null.
    if (m_pxSection == nullptr) {
        m_pxSection = std::make_unique<CRenderSection>("RenderMgr.Flush", pxDevice);
    }
    SetState(kiStarted);
    RegisterRenderSwitches();
}

void CRenderMgr::ReleaseStreams()
{
    SetState(0);
    // The job stream works on the pool, so it is reset before the pool lets its streams go.
    m_pxJobStream->Reset();
    m_xPool.Release();
}

void CRenderMgr::OnResetReleaseRessources()
{
    ReleaseStreams();
}

void CRenderMgr::OnResetRecreateRessources()
{
    Init();
}

CDXGVStream* CRenderMgr::FindStream(int32_t p_iFormat, int32_t p_iType, uint32_t p_iVerts, uint32_t p_iIndices,
                                    int32_t p_iMaterial, uint32_t p_iFlagsLo, uint32_t p_iFlagsHi)
{
    return m_xPool.FindStream(p_iFormat, p_iType, p_iVerts, p_iIndices, p_iMaterial, p_iFlagsLo, p_iFlagsHi);
}

CVStreamWriter* CRenderMgr::GetObjectStream(int32_t p_iFormat, int32_t p_iType, uint32_t p_iVerts, uint32_t p_iIndices,
                                            int32_t p_iMaterial, uint32_t p_iFlagsLo, uint32_t p_iFlagsHi)
{
    return m_xPool.GetObjectStream(p_iFormat, p_iType, p_iVerts, p_iIndices, p_iMaterial, p_iFlagsLo, p_iFlagsHi);
}

void CRenderMgr::OnBeginFrame(CUpdateContext&)
{
    BoneStats().Reset();
}

void CRenderMgr::OnPreRender(CUpdateContext&, CRenderContext&)
{
    int32_t aiStats[3] = {0, 0, 0};
    // Taken before the device test, so the counters are collected even when there is no device to
    // report to.
    m_xPool.TakeStats(aiStats);
    if (CDXGDevice* pxDevice = Device()) {
        for (int32_t i = 0; i < 3; ++i) {
            // The three counters go to consecutive words, from kiRenderMgrStats to
            // kiRenderMgrStats + 2.
            pxDevice->GetFrameStats().SetWord(CFrameStats::kiRenderMgrStats + i, uint32_t(aiStats[i]));
        }
    }
    m_xPool.ForgetKeys();
}

void CRenderMgr::PresentPass(CUpdateContext&, CRenderContext&)
{
    // Draws pooled streams only; sorted jobs wait for a caller of Flush(false) or FlushSortedJobs.
    Flush(true);
}

void CRenderMgr::Flush(bool p_bStreamsOnly)
{
    if (m_pxSection != nullptr) {
        m_pxSection->Begin();
    }
    m_xPool.DrawAll();
    if (!p_bStreamsOnly) {
        FlushSortedJobs();
        // The job stream shares the pool, so whatever the sorted jobs left there is drawn now and
        // not at some later flush.
        m_xPool.DrawAll();
    }
    if (m_pxSection != nullptr) {
        m_pxSection->End();
    }
}

int32_t CRenderMgr::RegisterSortedList(void* p_pOwner, SortedJobCallback p_pfCallback, int32_t p_iCapacity)
{
    // Owner and callback together identify a list. Registering the same pair twice gives index 0
    // both times and just sets the new capacity, where AddSortedList would give 0 and then 1.
    for (size_t i = 0; i < m_vxLists.size(); ++i) {
        if (m_vxLists[i].m_pOwner == p_pOwner && m_vxLists[i].m_pfCallback == p_pfCallback) {
            m_vxLists[i].SetCapacity(p_iCapacity);
            return int32_t(i);
        }
    }
    return AddSortedList(p_pOwner, p_pfCallback, p_iCapacity);
}

int32_t CRenderMgr::AddSortedList(void* p_pOwner, SortedJobCallback p_pfCallback, int32_t p_iCapacity)
{
    // Growing the vector may move the lists. No method here removes one, so the returned index is
    // the thing to keep.
    m_vxLists.emplace_back();
    CSortedJobList& rxList = m_vxLists.back();
    rxList.m_pOwner = p_pOwner;
    rxList.m_pfCallback = p_pfCallback;
    rxList.SetCapacity(p_iCapacity);
    return int32_t(m_vxLists.size()) - 1;
}

CSortedJobList* CRenderMgr::GetSortedList(int32_t p_iIndex)
{
    return p_iIndex >= 0 && size_t(p_iIndex) < m_vxLists.size() ? &m_vxLists[size_t(p_iIndex)] : nullptr;
}

void CRenderMgr::FlushSortedJobs()
{
    if (m_vxLists.empty()) {
        return;
    }
    // IsStarted comes first because the light renderer may be unbound. Fog is turned on for the
    // jobs and not turned off afterwards.
    if (m_xLights.IsStarted() && m_xLights->m_xFog.m_bEnabled && m_xMaterialRenderer.Get() != nullptr &&
        m_xMaterials.Get() != nullptr) {
        m_xMaterialRenderer->SetMaterial(m_xMaterials->m_xFogOn, true);
    }
    // Other modules can use this stream through GetJobStream, so it is reset before the merge
    // fills it; the flush then sends what it still holds.
    m_pxJobStream->Reset();
    MergeSortedJobs(m_vxLists, m_pxJobStream.get());
    m_pxJobStream->Flush();
}

void CRenderMgr::SetMaterialByID(int32_t p_iID, uint32_t p_iFlagsLo, uint32_t p_iFlagsHi)
{
    if (m_xMaterialRenderer.Get() != nullptr) {
        m_xMaterialRenderer->SetMaterialByID(p_iID, p_iFlagsLo, p_iFlagsHi);
    }
}

uint64_t CRenderMgr::GetMaterialKey(int32_t p_iID) const
{
    // Without a material renderer every material gets key 0.
    return m_xMaterialRenderer.Get() != nullptr ? m_xMaterialRenderer->GetMaterialKey(p_iID) : 0;
}

int32_t CRenderMgr::GetTextureKey(int32_t p_iID) const
{
    const CMaterial* pkMat = m_xMaterials.Get() != nullptr ? m_xMaterials->GetMaterialRecord(p_iID) : nullptr;
    // Only single-texture materials batch by texture: the key is that texture.
    if (pkMat == nullptr || pkMat->m_aiTextures[1] != -1 || pkMat->m_aiTextures[2] != -1) {
        // The result -1 means no texture key: textures {7, -1, -1} give 7, but {7, 3, -1} gives
        // -1, as does an unknown material.
        return -1;
    }
    return pkMat->m_aiTextures[0];
}

}  // namespace Vesk
