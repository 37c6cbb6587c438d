// Translucent sub-meshes drawn by the render manager's depth-sorted pass.
#include "veskCore/veskObjRendererIf.h"
#include "veskGfx/veskGFXObjRenderer.h"
#include "veskGfx/veskObjRecords.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace Vesk {

// Queues translucent jobs by depth in the device's sorted list and draws one when called back with
// its index. The callback turns the stored job into a stream request and passes it to
// StreamSubMesh. Inserting needs a device and a valid list, and yields -1 otherwise.
int32_t CGFXObjRenderer::InsertSortedJob(float p_fDepth)
{
    if (m_pxDevice == nullptr || m_iSortedList < 0) {
        return -1;
    }
    return m_pxDevice->InsertSortedJob(m_iSortedList, p_fDepth);
}

namespace {

// The geometry the component's own reference names; null for none.
const SGeomBlock* SortedJobGeom(const SSortedJob& p_krJob)
{
    // Geometry stored in the job wins over the component. Otherwise the job kind and the
    // component's type must agree, as the type decides which record layout the cast may assume.
    if (p_krJob.m_pkGeom != nullptr || p_krJob.m_pkComponent == nullptr) {
        return p_krJob.m_pkGeom;
    }
    const auto* pkHead = reinterpret_cast<const SCompHead*>(p_krJob.m_pkComponent);
    if (p_krJob.m_iKind == 1 && pkHead->m_iType == ObjType::kMeshBoneAttached) {
        return reinterpret_cast<const SMeshBoneRec*>(p_krJob.m_pkComponent)->m_xGeom.As<SGeomBlock>();
    }
    if (p_krJob.m_iKind == 0 && pkHead->m_iType == ObjType::kMesh) {
        return reinterpret_cast<const SMeshRec*>(p_krJob.m_pkComponent)->m_xGeom.As<SGeomBlock>();
    }
    return nullptr;
}

}  // namespace

void CGFXObjRenderer::DoRenderSortedComp(void* p_pRenderer, int32_t p_iJob)
{
    if (p_iJob < 0 || p_iJob >= kiSortedJobs) {
        YLogHook::Log(kpkChannel, kiLogError, "DoRenderSortedComp: internal error!");
        return;
    }
    auto* pxThis = static_cast<CGFXObjRenderer*>(p_pRenderer);
    // StreamSubMesh puts the current object name in its log lines, so messages from here read as a
    // render job.
    SetCurrentObjectName("(RenderJob)");
    const SSortedJob& krJob = pxThis->m_axSortedJobs[p_iJob];
    const SGeomBlock* pkGeom = SortedJobGeom(krJob);
    if (pkGeom == nullptr || krJob.m_pkSub == nullptr) {
        return;
    }
    SStreamMeshRequest xReq;
    xReq.m_pkSub = krJob.m_pkSub;
    xReq.m_pkGeom = pkGeom;
    xReq.m_pkWorld = krJob.m_afMatrix;
    xReq.m_iMaterial = krJob.m_iMaterial;
    // Flushed straight away, so this job is submitted before the next sorted one is handled and
    // the depth order holds.
    xReq.m_bFlushNow = true;
    xReq.m_iKeyLo = krJob.m_iKeyLo;
    xReq.m_iKeyHi = krJob.m_iKeyHi;
    xReq.m_iFormat = krJob.m_iFormat;
    xReq.m_pkObjectKey = krJob.m_pkComponent;
    pxThis->StreamSubMesh(xReq, false);
}

}  // namespace Vesk
