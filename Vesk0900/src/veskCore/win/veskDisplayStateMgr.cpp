/*
 * Collects mesh instances and draw requests during a render pass and draws them in sorted order
 * when the pass ends. An instance in m_xInstances borrows buffer space from one of the heaps,
 * chosen by its format and material. Once it has a buffer, callers either put it on its heap's
 * queue with SubmitInstance or record a draw with QueueDraw. BeginPass opens the pass, and EndPass
 * sorts and flushes the records, then the heaps that belong to the pass. OnEndFrame drops
 * untouched instances and advances the frame counter. Around a device reset, FreeAll gives the
 * buffers up and InitHeaps sets the heaps up again.
 */
#include "veskCore/win/veskDisplayStateMgr.h"

#include "veskCore/veskConfig.h"
#include "veskCore/veskFrameStats.h"
#include "veskCore/veskGfxObjRenderer.h"
#include "veskCore/veskScratchBufferPool.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskHeapAllocWin.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"

#include "yem/yLogHook.h"
#include "yem/yTweakHub.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace Vesk {

namespace {

// clang-format off
struct SDsmHeapSpec { int32_t m_iFormat; int32_t m_iVertices; int32_t m_iMode; };
// Row i sets up m_axHeaps[i], and the index from DrawKeys::HeapForFormat is used on that array
// directly, so the order of the rows matters. Rows 2 and 4 share a format and differ in size, so
// the format alone does not tell which heap is meant.
constexpr SDsmHeapSpec kaxDsmHeaps[CDisplayStateMgr::kiHeaps] = {
    {kVF_PNUV1, 65534, 2}, {kVF_PNUV3, 65534, 2}, {kVF_PNDUV2, 32768, 2}, {kVF_PNM4DUV2, 65534, 3},
    {kVF_PNDUV2, 2048, 2},
};
// clang-format on
constexpr int32_t kiDsmWorldTransform = 256;

// The text is written as it is, not as a format string, so a percent sign in a texture name does
// no harm on stdout.
void DsmPrint(const char* p_pkText)
{
    YLogHook::LogText(YLogHook::kpkDebugger, kiLogInfo, p_pkText);
    std::fputs(p_pkText, stdout);
}

}  // namespace

CDisplayStateMgr::CDisplayStateMgr() = default;

CDisplayStateMgr::~CDisplayStateMgr()
{
    m_xVideoMemSink.Release();
    FreeAll();
    for (CMaterialHeap& rxHeap : m_axHeaps) {
        rxHeap.FreePages();
    }
}

// The result is null when no graphics module is bound, and also when that module has no device, so
// callers have to test it.
CDXGDevice* CDisplayStateMgr::Device() const
{
    return m_xGraphics.Get() != nullptr ? m_xGraphics->GetDevice() : nullptr;
}

void CDisplayStateMgr::OnInit(CModuleParam* p_pxParam)
{
    // Without parameters the row is -1, and the modules are still bound with it.
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    m_xGraphics.BindRequired(iRow, this, ClassName());
    m_xMaterials.BindRequired(iRow, this, ClassName());
    m_xObjects.BindRequired(iRow, this, ClassName());
    m_xMaterialMgr.Bind(iRow, this);
    // The heaps need Device, so m_xGraphics has to be bound before this.
    InitHeaps();
    m_bAdditiveBillcloudPass = CVeskConfig::GetBool("DisplayStateMgr", "bEnableAdditiveBillcloudPass", true);
    m_bDynamicMeshShader = CVeskConfig::GetBool("DisplayStateMgr", "bHardwareSkinningVS20", true);
    RegisterSwitches();
    SetState(kiStarted);
}

void CDisplayStateMgr::RegisterSwitches()
{
    // The switches are registered once. A second OnInit would otherwise add each of them again.
    if (!m_vpxTweaks.empty()) {
        return;
    }
    static const char* const s_apkDump[kiDumpSwitches] = {"DumpMeshStats RenderPass 0",  "DumpMeshStats RenderPass 1",
                                                          "DumpMeshStats RenderPass 2",  "DumpMeshStats RenderPass 3",
                                                          "DumpMeshStats RenderPass 4",  "DumpMeshStats ShadowPass",
                                                          "DumpMeshStats ReflectionPass"};
    // The switches are given the addresses of members, so changing one acts on this object
    // directly, and they must not be used after it is gone.
    m_vpxTweaks.push_back(std::make_unique<YTweakBool>("Shader", "Reset", &m_bReset));
    m_vpxTweaks.push_back(std::make_unique<YTweakBool>("Shader", "Render Skeleton", &m_bRenderSkeleton));
    m_vpxTweaks.push_back(std::make_unique<YTweakBool>("Shader", "Render No Skeleton", &m_bRenderNoSkeleton));
    m_vpxTweaks.push_back(std::make_unique<YTweakBool>("Shader", "DynamicMeshShader", &m_bDynamicMeshShader));
    for (int32_t i = 0; i < kiDumpSwitches; ++i) {
        m_vpxTweaks.push_back(std::make_unique<YTweakBool>("Shader", s_apkDump[i], &m_abDumpMeshStats[i]));
    }
    const int32_t iMax = CVideoMemSink::kiMaxMegabytes;
    m_vpxTweaks.push_back(std::make_unique<YTweakInt>("VideoMemSink", "AllocVideoMem (MB)",
                                                      &m_xVideoMemSink.m_iWantedTextures, 0, iMax, 1));
    m_vpxTweaks.push_back(
        std::make_unique<YTweakInt>("VideoMemSink", "AllocAGP (MB)", &m_xVideoMemSink.m_iWantedBuffers, 0, iMax, 1));
}

// Runs at start, after a device reset and after a requested reset in OnEndFrame. It only tells
// each heap how to make pages; the buffers are created when the heap calls the function it is
// given.
void CDisplayStateMgr::InitHeaps()
{
    CDXGDevice* pxDevice = Device();
    for (int32_t i = 0; i < kiHeaps; ++i) {
        const SDsmHeapSpec& rkSpec = kaxDsmHeaps[i];
        // The function keeps the device pointer as it is now, so the heaps have to be initialised
        // again if the device object changes. Without a device, or when the buffer cannot be
        // created, it returns null and the heap gets no page.
        m_axHeaps[i].Init(
            rkSpec.m_iFormat, rkSpec.m_iVertices,
            [pxDevice](int32_t p_iFormat, int32_t p_iVertices, int32_t p_iIndices) -> std::unique_ptr<IHeapPageBuffer> {
                CDXGVBuffer* pxBuffer =
                    pxDevice != nullptr
                        ? pxDevice->CreateVBuffer(p_iFormat, 4, uint32_t(p_iVertices), uint32_t(p_iIndices),
                                                  "Vesk::CDisplayStateMgr", "VertexMaterialHeap", 0)
                        : nullptr;
                if (pxBuffer == nullptr) {
                    return nullptr;
                }
                return std::make_unique<CDXGHeapPageBuffer>(pxBuffer);
            });
        m_axHeaps[i].Heap().SetIndexMode(rkSpec.m_iMode);
    }
    // The chunk buffer is created only if there is none, so a repeated call does not leak the old
    // one. FreeAll sets the pointer to null so that it is made anew.
    if (m_pxChunkBuffer == nullptr && pxDevice != nullptr) {
        m_pxChunkBuffer = pxDevice->CreateIndexBuffer(uint32_t(DrawKeys::kiChunkIndices), kiBufferDynamic);
    }
}

// The order matters: instance buffers go back while their heap pages still exist, then the pages
// go, then the table. The queue is emptied too, because its records hold page pointers and
// instance indices that are no longer valid.
void CDisplayStateMgr::FreeAll()
{
    for (int32_t i = 0; i < m_xInstances.NumSlots(); ++i) {
        CMeshInstance* pxInst = m_xInstances.Get(i);
        if (pxInst != nullptr) {
            ReleaseInstanceBuffer(i);
        }
    }
    for (CMaterialHeap& rxHeap : m_axHeaps) {
        rxHeap.FreePages();
    }
    m_xInstances.Clear();
    m_vxQueue.clear();
    if (m_pxChunkBuffer != nullptr) {
        m_pxChunkBuffer->Release();
        m_pxChunkBuffer = nullptr;
    }
}

// Everything the instances held is gone after this, so instance indices from before the reset must
// not be used again.
void CDisplayStateMgr::OnResetReleaseRessources()
{
    // Made again at the next frame start.
    m_xVideoMemSink.Release();
    FreeAll();
}

void CDisplayStateMgr::OnResetRecreateRessources()
{
    InitHeaps();
}

// The four key values and the format together identify an instance. The pass stamp goes along with
// the search and changes at each EndPass that closes a pass.
int32_t CDisplayStateMgr::LookupInstance(int32_t p_iFormat, uintptr_t p_iKey0, uintptr_t p_iKey1, uintptr_t p_iKey2,
                                         uint32_t p_iKey3)
{
    CMeshInstanceDesc xKey;
    xKey.m_aiKey[0] = p_iKey0;
    xKey.m_aiKey[1] = p_iKey1;
    xKey.m_aiKey[2] = p_iKey2;
    xKey.m_iKey3 = p_iKey3;
    xKey.m_iFormat = p_iFormat;
    return m_xInstances.Lookup(xKey, m_iPassStamp);
}

int32_t CDisplayStateMgr::AddMeshInstance(const CMeshInstanceDesc& p_krDesc)
{
    return m_xInstances.Add(p_krDesc, m_iFrameCounter);
}

bool CDisplayStateMgr::IsInstanceMatrixChanged(int32_t p_iIndex, const float p_afMatrix[16])
{
    const CMeshInstance* pkInst = m_xInstances.Get(p_iIndex);
    // An unknown index counts as unchanged, so the result alone does not tell whether the instance
    // exists.
    return pkInst != nullptr && CMeshInstanceTable::IsMatrixChanged(pkInst->m_xDesc.m_afMatrix, p_afMatrix);
}

void CDisplayStateMgr::SetInstanceMatrix(int32_t p_iIndex, const float p_afMatrix[16])
{
    CMeshInstance* pxInst = m_xInstances.Get(p_iIndex);
    if (pxInst == nullptr) {
        return;
    }
    std::memcpy(pxInst->m_xDesc.m_afMatrix, p_afMatrix, sizeof(pxInst->m_xDesc.m_afMatrix));
    if (pxInst->m_pxBuffer != nullptr) {
        // The buffer points at the instance's own copy of the matrix, so the caller's array is not
        // needed after the call.
        pxInst->m_pxBuffer->m_pkInstanceMatrix = pxInst->m_xDesc.m_afMatrix;
    }
}

bool CDisplayStateMgr::HasInstanceBuffer(int32_t p_iIndex)
{
    const CMeshInstance* pkInst = m_xInstances.Get(p_iIndex);
    return pkInst != nullptr && pkInst->m_pxBuffer != nullptr;
}

bool CDisplayStateMgr::IsInstanceStale(int32_t p_iIndex)
{
    const CMeshInstance* pkInst = m_xInstances.Get(p_iIndex);
    // Counts frames since ReleaseInstanceBuffer last ran for the instance: released at frame 10,
    // it is not stale at frame 15 but is at frame 16. An unknown index is not stale.
    return pkInst != nullptr && m_iFrameCounter - pkInst->m_iReleaseFrame > 5;
}

void CDisplayStateMgr::ReleaseInstanceBuffer(int32_t p_iIndex)
{
    CMeshInstance* pxInst = m_xInstances.Get(p_iIndex);
    if (pxInst == nullptr) {
        return;
    }
    if (pxInst->m_pxBuffer != nullptr) {
        // The buffer has to go back to the heap it came from, which is found by comparing the
        // address of its page's heap with each entry of m_axHeaps.
        CVertexHeapPage* pxPage = pxInst->m_pxBuffer->m_pxPage;
        CVertexHeap* pxHeap = pxPage != nullptr ? pxPage->GetHeap() : nullptr;
        for (CMaterialHeap& rxHeap : m_axHeaps) {
            if (&rxHeap.Heap() == pxHeap || pxHeap == nullptr) {
                rxHeap.FreeAlloc(pxInst->m_pxBuffer);
                break;
            }
        }
        // With the pointer cleared, HasInstanceBuffer answers false and the next GetInstanceBuffer
        // allocates again.
        pxInst->m_pxBuffer = nullptr;
    }
    // The frame is noted even if there was no buffer to release, and IsInstanceStale measures from
    // it.
    pxInst->m_iReleaseFrame = m_iFrameCounter;
}

// Without a material module the key is 0 and the choice rests on the other arguments. A negative
// result means that no heap takes this instance.
int32_t CDisplayStateMgr::HeapOf(const CMeshInstance& p_krInstance, int32_t p_iMaterial) const
{
    const uint64_t iKey = m_xMaterials.Get() != nullptr ? m_xMaterials->GetMaterialKey(p_iMaterial) : 0;
    return DrawKeys::HeapForFormat(p_krInstance.m_xDesc.m_iFormat, p_iMaterial, iKey, m_bAdditiveBillcloudPass);
}

CVertexHeapAlloc* CDisplayStateMgr::GetInstanceBuffer(int32_t p_iIndex, int32_t p_iVertices, int32_t p_iIndices,
                                                      int32_t p_iMaterial)
{
    CMeshInstance* pxInst = m_xInstances.Get(p_iIndex);
    if (pxInst == nullptr) {
        return nullptr;
    }
    // A buffer that already exists is returned whatever size is asked for. A mesh that needs a
    // different size has to go through ReleaseInstanceBuffer first.
    if (pxInst->m_pxBuffer == nullptr) {
        const int32_t iHeap = HeapOf(*pxInst, p_iMaterial);
        if (iHeap < 0) {
            return nullptr;
        }
        pxInst->m_pxBuffer = m_axHeaps[iHeap].Allocate(p_iVertices, p_iIndices);
        // A failed allocation is logged and leaves the pointer null, so the next call tries again.
        if (pxInst->m_pxBuffer == nullptr) {
            YLogHook::Log(kpkLogChannel, kiLogWarn, "no heap room for %d vertices, %d indices in heap %d",
                          int(p_iVertices), int(p_iIndices), int(iHeap));
        }
    }
    return pxInst->m_pxBuffer;
}

// Marks the instance as used in this frame. OnEndFrame passes the same counter to RemoveUntouched,
// so an instance that is still needed has to be touched.
void CDisplayStateMgr::TouchInstance(int32_t p_iIndex)
{
    if (CMeshInstance* pxInst = m_xInstances.Get(p_iIndex)) {
        pxInst->m_iTouchFrame = m_iFrameCounter;
    }
}

// Puts the instance's buffer on the queue of its own heap, to be drawn when that heap is flushed.
// An instance without a buffer or page is skipped silently.
void CDisplayStateMgr::SubmitInstance(int32_t p_iIndex, int32_t p_iMaterial, uint32_t p_iFlagsLo, uint32_t p_iFlagsHi,
                                      const uint32_t* p_pkExtra)
{
    CMeshInstance* pxInst = m_xInstances.Get(p_iIndex);
    if (pxInst == nullptr || pxInst->m_pxBuffer == nullptr || pxInst->m_pxBuffer->m_pxPage == nullptr) {
        return;
    }
    // While a collector is set the draw is only noted there. Nothing reaches the heap, and
    // p_pkExtra is not used.
    if (m_pxCollect != nullptr) {
        m_pxCollect->m_vxStatic.push_back({p_iIndex, p_iMaterial, -1, p_iFlagsLo, p_iFlagsHi});
        return;
    }
    CVertexHeapAlloc* pxAlloc = pxInst->m_pxBuffer;
    // The two flag words are joined with the high one on top: high 1 and low 2 give 0x100000002.
    pxAlloc->m_pxPage->GetHeap()->Queue(pxAlloc, p_iMaterial, (uint64_t(p_iFlagsHi) << 32) | p_iFlagsLo);
    // Without extra words the allocation keeps those it had. With them, three are copied and the
    // fourth is set to zero.
    if (p_pkExtra != nullptr) {
        std::memcpy(pxAlloc->m_viInstanceWords, p_pkExtra, 3 * sizeof(uint32_t));
        pxAlloc->m_viInstanceWords[3] = 0;
    }
}

// Copies all it needs into a record, so the caller's matrix and position may change after the
// call. The record waits in m_vxQueue until EndPass sorts it by the keys made here. The instance
// must already have a buffer with a page.
void CDisplayStateMgr::QueueDraw(int32_t p_iIndex, const float* p_pkMatrix, int32_t p_iMaterial, uint32_t p_iFlagsLo,
                                 uint32_t p_iFlagsHi, int32_t p_iSkeleton, const float* p_pkPosition)
{
    const CMeshInstance* pkInst = m_xInstances.Get(p_iIndex);
    if (pkInst == nullptr || pkInst->m_pxBuffer == nullptr || pkInst->m_pxBuffer->m_pxPage == nullptr) {
        return;
    }
    CDrawRecord xRecord;
    xRecord.m_iInstance = p_iIndex;
    if (p_pkMatrix != nullptr) {
        std::memcpy(xRecord.m_afMatrix, p_pkMatrix, sizeof(xRecord.m_afMatrix));
    }
    xRecord.m_iMaterial = p_iMaterial;
    xRecord.m_aiFlags[0] = p_iFlagsLo;
    xRecord.m_aiFlags[1] = p_iFlagsHi;
    xRecord.m_iSkeleton = p_iSkeleton;
    if (p_pkPosition != nullptr) {
        std::memcpy(xRecord.m_afPosition, p_pkPosition, 3 * sizeof(float));
        xRecord.m_afPosition[3] = 1.0f;
    }
    xRecord.m_pkPage = pkInst->m_pxBuffer->m_pxPage;
    // Minus one stands for no texture, and all three stay so when the material has no record.
    int32_t aiTextures[3] = {-1, -1, -1};
    uint64_t iMaterialKey = 0;
    if (m_xMaterials.Get() != nullptr) {
        iMaterialKey = m_xMaterials->GetMaterialKey(p_iMaterial);
    }
    if (m_xMaterialMgr.Get() != nullptr) {
        if (const CMaterial* pkMat = m_xMaterialMgr->GetMaterialRecord(p_iMaterial)) {
            std::memcpy(aiTextures, pkMat->m_aiTextures, sizeof(aiTextures));
        }
    }
    // Uses m_iPass, so a draw has to be queued after BeginPass has set the pass it belongs to.
    DrawKeys::Make(p_iMaterial, iMaterialKey, aiTextures, p_iFlagsLo, p_iFlagsHi, m_iPass, xRecord.m_iStateKey,
                   xRecord.m_iTextureKey);
    m_vxQueue.push_back(xRecord);
}

void CDisplayStateMgr::BeginPass(int32_t p_iPass, const char* p_pkName)
{
    // A pass that is still open wins and the new request is ignored, name and number included, so
    // EndPass has to come between two passes.
    if (m_bPassOpen) {
        return;
    }
    m_bPassOpen = true;
    m_iPass = p_iPass;
    m_sPassName = p_pkName;
    for (int32_t i = 0; i < kiHeaps; ++i) {
        // Only the heaps that DrawKeys names for this pass start afresh; the others keep what they
        // have queued.
        if (DrawKeys::BeginPassResetsHeap(p_iPass, i)) {
            m_axHeaps[i].Heap().NewFrame();
        }
    }
}

void CDisplayStateMgr::OnBeginFrame(CUpdateContext&)
{
    if (CDXGDevice* pxDevice = Device()) {
        // Dynamic mesh shaders need version 20 or higher for both shader kinds. The test runs each
        // frame, so turning the switch on by hand has no effect on a lesser device.
        if (pxDevice->GetVertexShaderVersion() < 20 || pxDevice->GetPixelShaderVersion() < 20) {
            m_bDynamicMeshShader = false;
        }
    }
    if (m_xObjects.Get() != nullptr) {
        m_xObjects->SetDynamicMeshShader(m_bDynamicMeshShader);
    }
    m_xVideoMemSink.Update(Device());
    // Sets the same modes as the table gives for these heaps, so a mode changed during the last
    // frame does not carry over.
    m_axHeaps[3].Heap().SetIndexMode(3);
    m_axHeaps[0].Heap().SetIndexMode(2);
    m_axHeaps[1].Heap().SetIndexMode(2);
    // Pass 0 stays open from here until EndPass, so it has to be ended before another pass can
    // begin.
    BeginPass(0, "OnBeginFrame");
}

void CDisplayStateMgr::OnEndFrame(CUpdateContext&)
{
    // Removed instances give their buffer back to the owning heap here, since the table does not
    // know the heaps. The pointer is cleared afterwards so that it cannot be used again.
    m_xInstances.RemoveUntouched(m_iFrameCounter, [this](CMeshInstance& p_rxInst) {
        if (p_rxInst.m_pxBuffer != nullptr) {
            for (CMaterialHeap& rxHeap : m_axHeaps) {
                const CVertexHeapPage* pkPage = p_rxInst.m_pxBuffer->m_pxPage;
                if (pkPage == nullptr || pkPage->GetHeap() == &rxHeap.Heap()) {
                    rxHeap.FreeAlloc(p_rxInst.m_pxBuffer);
                    break;
                }
            }
            p_rxInst.m_pxBuffer = nullptr;
        }
    });
    // The reset waits for the end of the frame, because FreeAll drops all instances and any draws
    // still queued.
    if (m_bReset) {
        m_bReset = false;
        FreeAll();
        InitHeaps();
    }
    // Advanced last, so the removal above still compares with the frame in which the instances
    // were touched.
    ++m_iFrameCounter;
}

void CDisplayStateMgr::PresentPass(CUpdateContext&, CRenderContext&)
{
    EndPass();
}

// Prints one line for each record in the order given. EndPass calls it with the unsorted and then
// the sorted list, marked with '-' and '+', so the two can be compared.
void CDisplayStateMgr::DumpRecords(const char* p_pkTitle, const char* p_pkEnd, char p_cMark,
                                   const std::vector<CDrawRecord*>& p_krvpxRecords)
{
    DsmPrint(p_pkTitle);
    for (size_t i = 0; i < p_krvpxRecords.size(); ++i) {
        const CDrawRecord& rkRecord = *p_krvpxRecords[i];
        const CMeshInstance* pkInst = m_xInstances.Get(rkRecord.m_iInstance);
        // An instance or buffer that is missing prints zero counts instead of being left out, so
        // the line numbers still match the list positions.
        const CVertexHeapAlloc* pkBuffer = pkInst != nullptr ? pkInst->m_pxBuffer : nullptr;
        const YStr sNames =
            m_xMaterials.Get() != nullptr ? m_xMaterials->GetTextureNames(rkRecord.m_iMaterial) : YStr();
        // The material key and the draw's own flags are merged bit by bit: key 0x10 with flags 0x3
        // prints as 0x13.
        const uint64_t iKey = (m_xMaterials.Get() != nullptr ? m_xMaterials->GetMaterialKey(rkRecord.m_iMaterial) : 0) |
                              ((uint64_t(rkRecord.m_aiFlags[1]) << 32) | rkRecord.m_aiFlags[0]);
        char vcLine[512];
        // Triangles are counted as indices divided by three, so 36 indices print as 12. A long
        // list of texture names is cut off at the size of the line buffer.
        std::snprintf(vcLine, sizeof(vcLine),
                      "%c %4d: vert %4d, tri %4d, %3d %016" PRIx64 " %016" PRIx64 " %s %08x %016" PRIx64 " \n", p_cMark,
                      int(i), pkBuffer != nullptr ? int(pkBuffer->m_iVertexCount) : 0,
                      pkBuffer != nullptr ? int(pkBuffer->m_iIndexCount / 3) : 0, int(rkRecord.m_iSkeleton),
                      rkRecord.m_iStateKey, rkRecord.m_iTextureKey, sNames.c_str(), unsigned(rkRecord.m_iMaterial),
                      iKey);
        DsmPrint(vcLine);
    }
    DsmPrint(p_pkEnd);
}

// Without a device the records are still sorted and then discarded, so the queue does not grow
// from pass to pass. Calling it with no pass open does nothing.
void CDisplayStateMgr::EndPass()
{
    if (!m_bPassOpen) {
        return;
    }
    // Switch i belongs to pass i + 1: the one named RenderPass 0 dumps pass 1, and ReflectionPass,
    // the seventh, dumps pass 7. Pass 0 has no switch.
    const int32_t iDumpSwitch = m_iPass >= 1 && m_iPass <= kiDumpSwitches ? m_iPass - 1 : -1;
    m_bDumping = iDumpSwitch >= 0 && m_abDumpMeshStats[iDumpSwitch];
    CDXGDevice* pxDevice = Device();
    D3DMATRIX xWorld = {};
    // The world transform is saved because drawing may change it. It is put back below only if
    // reading it succeeded.
    const bool bHaveWorld = pxDevice != nullptr && pxDevice->GetTransform(kiDsmWorldTransform, xWorld).Succeeded();
    ++m_iPassStamp;
    m_bPassOpen = false;
    m_vpxSorted.clear();
    // Pointers are sorted instead of the records themselves. They point into m_vxQueue, so nothing
    // may be added to the queue until the flush is done, since growing it could move the records.
    for (CDrawRecord& rxRecord : m_vxQueue) {
        m_vpxSorted.push_back(&rxRecord);
    }
    std::vector<CDrawRecord*> vpxUnsorted;
    if (m_bDumping) {
        // The queue order has to be copied before Sort changes it, and only a dump needs the copy.
        vpxUnsorted = m_vpxSorted;
    }
    DrawKeys::Sort(m_vpxSorted);
    if (m_bDumping) {
        const YStr sTitle =
            YStr::Create("\n\n---------- Unsorted MeshInstances %s (begin) ----------\n\n", m_sPassName.c_str());
        DumpRecords(sTitle.c_str(), "\n\n---------- Unsorted MeshInstances (end) ----------\n\n", '-', vpxUnsorted);
        const YStr sEnd =
            YStr::Create("\n\n---------- Sorted MeshInstances %s (end) ----------\n\n", m_sPassName.c_str());
        DumpRecords("\n\n---------- Sorted MeshInstances (begin) ----------\n\n", sEnd.c_str(), '+', m_vpxSorted);
    }
    if (pxDevice != nullptr) {
        FlushDrawRecords(m_vpxSorted, *this, m_bRenderSkeleton, m_bRenderNoSkeleton, m_xCounts);
        if (m_bDumping) {
            char vcLine[96];
            std::snprintf(vcLine, sizeof(vcLine), "StaticDrawCnt: %3d, SkeletonDrawCnt:%3d\n", int(m_xCounts.m_iStatic),
                          int(m_xCounts.m_iSkinned));
            DsmPrint(vcLine);
        }
        // The heaps come after the sorted records, and only those that DrawKeys assigns to this
        // pass are drawn. The others wait for their own pass or for FlushHeap.
        for (int32_t i = 0; i < kiHeaps; ++i) {
            if (DrawKeys::EndPassDrawsHeap(m_iPass, i)) {
                FlushInstances(m_axHeaps[i]);
            }
        }
    }
    m_vxQueue.clear();
    if (bHaveWorld) {
        pxDevice->SetTransform(kiDsmWorldTransform, xWorld);
    }
    if (m_bDumping) {
        // All switches are cleared, not just the one for this pass, so a request gives one dump
        // and not one every frame.
        std::fill(m_abDumpMeshStats, m_abDumpMeshStats + kiDumpSwitches, false);
        m_bDumping = false;
    }
    if (m_xMaterials.Get() != nullptr) {
        // Sets the stencil-disable material last, after all drawing of the pass.
        m_xMaterials->SetMaterial(m_xMaterials->m_xStencilDisable, true);
    }
}

// Draws one heap outside the choice EndPass makes. An index out of range or a missing device makes
// it do nothing.
void CDisplayStateMgr::FlushHeap(int32_t p_iHeap)
{
    if (p_iHeap >= 0 && p_iHeap < kiHeaps && Device() != nullptr) {
        FlushInstances(m_axHeaps[p_iHeap]);
    }
}

}  // namespace Vesk
