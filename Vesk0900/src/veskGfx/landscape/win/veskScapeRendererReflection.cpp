// CScapeRenderer's reflection pass: the above-water meshes of the visible
// blocks as display-state instances, one per block, refilled only when the
// display-state manager dropped their buffers or the mesh was built anew.
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDisplayStateMgr.h"
#include "veskGfx/veskTerrain.h"
#include "veskGfx/landscape/win/veskScapeRenderer.h"

#include "yem/yLogHook.h"

#include <algorithm>

namespace Vesk {

namespace {

constexpr float kafReflIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Writes the mesh into a new buffer of the instance; a buffer that could
// not be written is given back, so the next frame tries again.
bool ReflFillInstance(CDisplayStateMgr& p_rxPass, int32_t p_iIndex, const CAboveWaterMesh& p_krMesh)
{
    CVertexHeapAlloc* pxBuffer =
        p_rxPass.GetInstanceBuffer(p_iIndex, p_krMesh.NumVertices(), p_krMesh.NumIndices(), -1);
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    if (pxBuffer == nullptr || !pxBuffer->Lock(pVertices, piIndices)) {
        return false;
    }
    const bool bWritten =
        pVertices != nullptr && piIndices != nullptr &&
        WriteAboveWaterMesh(p_krMesh, static_cast<float*>(pVertices), piIndices, pxBuffer->m_iFirstVertex);
    pxBuffer->Unlock();
    if (!bWritten) {
        p_rxPass.ReleaseInstanceBuffer(p_iIndex);
    }
    return bWritten;
}

}  // namespace

void CScapeRenderer::RenderReflectionPass(CDisplayStateMgr* p_pxPass)
{
    if (p_pxPass == nullptr || m_xTerrain.Get() == nullptr ||
        !ScapeReflectionRectLargeEnough(m_xWalk.GetVisibleRect())) {
        return;
    }
    if (m_xAboveWater.IsEmpty()) {
        m_xAboveWater.Build(*m_xTerrain.Get());
    }
    for (const CVisibleBlock& krBlock : m_xWalk.GetInMap()) {
        CAboveWaterMesh* pxMesh = m_xAboveWater.Get(krBlock.m_iX, krBlock.m_iY);
        if (pxMesh != nullptr && pxMesh->m_bPresent) {
            SubmitReflectionMesh(*p_pxPass, *pxMesh, ScapeReflectionKey(krBlock.m_iX, krBlock.m_iY));
        }
    }
}

void CScapeRenderer::SubmitReflectionMesh(CDisplayStateMgr& p_rxPass, CAboveWaterMesh& p_rxMesh, uint32_t p_iKey)
{
    int32_t iIndex = p_rxPass.LookupInstance(kVF_PNUV1, 0, 0, 0, p_iKey);
    if (iIndex < 0) {
        CMeshInstanceDesc xDesc;
        xDesc.m_iKey3 = p_iKey;
        xDesc.m_iFormat = kVF_PNUV1;
        std::copy(kafReflIdentity, kafReflIdentity + 16, xDesc.m_afMatrix);
        iIndex = p_rxPass.AddMeshInstance(xDesc);
    }
    p_rxPass.TouchInstance(iIndex);
    if (p_rxPass.HasInstanceBuffer(iIndex) && !p_rxMesh.m_bRefill) {
        p_rxPass.SubmitInstance(iIndex, -1, 0, 0, nullptr);
        return;
    }
    // Refused by the heap every frame otherwise: dropped once.
    CMaterialHeap& rxHeap = p_rxPass.GetHeap(DrawKeys::HeapForFormat(kVF_PNUV1, -1, 0, false));
    if (p_rxMesh.NumVertices() > rxHeap.GetPageVertices() || p_rxMesh.NumIndices() > rxHeap.GetPageIndices()) {
        YLogHook::Log("VeskGfx.Terrain", kiLogWarn,
                      "reflection mesh of %d points, %d indices exceeds a heap page: dropped", p_rxMesh.NumVertices(),
                      p_rxMesh.NumIndices());
        p_rxMesh = CAboveWaterMesh();
        return;
    }
    // A buffer holding an older build of the mesh is given back first.
    p_rxPass.ReleaseInstanceBuffer(iIndex);
    p_rxPass.SetInstanceMatrix(iIndex, kafReflIdentity);
    if (!ReflFillInstance(p_rxPass, iIndex, p_rxMesh)) {
        return;
    }
    p_rxMesh.m_bRefill = false;
    p_rxPass.SubmitInstance(iIndex, -1, 0, 0, nullptr);
}

}  // namespace Vesk
