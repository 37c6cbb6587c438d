#pragma once
// CDisplayStateMgr: keeps world-space copies of object meshes in five
// shared vertex heaps so that unmoved objects are drawn without rebuilding,
// and draws each render pass's submissions with few state changes: heap
// instances sorted by page and material, skinned draw records batched into
// chunks of one dynamic index buffer with their bones in vertex constants.
// Passes: 0 frame start, 1-5 object passes, 6 shadow, 7 reflection.
#include "veskCore/veskDrawRecord.h"
#include "veskCore/veskMaterialHeap.h"
#include "veskCore/veskMeshInstanceTable.h"
#include "veskCore/veskModule.h"
#include "veskCore/win/veskVideoMemSink.h"

#include "yem/yStr.h"

#include <d3d9.h>

#include <cstdint>
#include <memory>
#include <vector>

class YTweakVar;

namespace Vesk {

class CDirectGraphics;
class CDXGDevice;
class CGFXObjRendererBase;
class CMaterialMgr;
class CMaterialRenderer;
class CScratchBufferPool;

class CDisplayStateMgr : public CModule, private IDrawRecordSink
{
    VESK_MODULE_ID("Vesk::CDisplayStateMgr", "DSPLYSTT")

public:
    static constexpr const char* kpkLogChannel = "VeskGfx.DisplayStateMgr";
    static constexpr int32_t kiHeaps = DrawKeys::kiHeaps;
    static constexpr int32_t kiDumpSwitches = 7;

    CDisplayStateMgr();
    ~CDisplayStateMgr() override;

    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "DisplayStateMgr"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnBeginFrame(CUpdateContext& p_rxCtx) override;
    void OnEndFrame(CUpdateContext& p_rxCtx) override;
    void PresentPass(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx) override;
    void OnResetReleaseRessources() override;
    void OnResetRecreateRessources() override;
    bool WriteConfig(CPropDB::CNode*) override { return true; }
    bool TestCooperativeLevel() override { return true; }

    void InitHeaps();
    void FreeAll();

    int32_t LookupInstance(int32_t p_iFormat, uintptr_t p_iKey0, uintptr_t p_iKey1, uintptr_t p_iKey2,
                           uint32_t p_iKey3);
    int32_t AddMeshInstance(const CMeshInstanceDesc& p_krDesc);
    // False also for an index outside the instances.
    bool IsInstanceMatrixChanged(int32_t p_iIndex, const float p_afMatrix[16]);
    void SetInstanceMatrix(int32_t p_iIndex, const float p_afMatrix[16]);
    bool HasInstanceBuffer(int32_t p_iIndex);
    bool IsInstanceStale(int32_t p_iIndex);
    void ReleaseInstanceBuffer(int32_t p_iIndex);
    // Null for a bad index, a format without a heap or a failed allocation.
    CVertexHeapAlloc* GetInstanceBuffer(int32_t p_iIndex, int32_t p_iVertices, int32_t p_iIndices, int32_t p_iMaterial);
    void TouchInstance(int32_t p_iIndex);
    void SubmitInstance(int32_t p_iIndex, int32_t p_iMaterial, uint32_t p_iFlagsLo, uint32_t p_iFlagsHi,
                        const uint32_t* p_pkExtra);
    // Instances without a buffer and bad indices are refused.
    void QueueDraw(int32_t p_iIndex, const float* p_pkMatrix, int32_t p_iMaterial, uint32_t p_iFlagsLo,
                   uint32_t p_iFlagsHi, int32_t p_iSkeleton, const float* p_pkPosition);

    void BeginPass(int32_t p_iPass, const char* p_pkName);
    void EndPass();
    // While a pool is given, submitted instances become its static entries
    // (the water reflection draws them) instead of being drawn; the pass
    // state is left alone, so this may run inside an open pass.
    void BeginCollect(CScratchBufferPool* p_pxPool) { m_pxCollect = p_pxPool; }
    void EndCollect() { m_pxCollect = nullptr; }
    void FlushHeap(int32_t p_iHeap);

    // For tests and tools.
    CMeshInstanceTable& Instances() { return m_xInstances; }
    CMaterialHeap& GetHeap(int32_t p_iHeap) { return m_axHeaps[p_iHeap]; }
    int32_t GetFrameCounter() const { return m_iFrameCounter; }
    int32_t GetPass() const { return m_iPass; }
    bool IsPassOpen() const { return m_bPassOpen; }
    int32_t NumQueued() const { return int32_t(m_vxQueue.size()); }
    const CDrawRecordCounts& GetCounts() const { return m_xCounts; }
    bool m_bAdditiveBillcloudPass = true;

    // The switches ("Shader" group).
    bool m_bReset = false;
    bool m_bRenderSkeleton = true;
    bool m_bRenderNoSkeleton = true;
    bool m_bDynamicMeshShader = true;
    bool m_abDumpMeshStats[kiDumpSwitches] = {};
    // "VideoMemSink" switches, applied at the start of each frame.
    CVideoMemSink m_xVideoMemSink;

private:
    CDXGDevice* Device() const;
    int32_t HeapOf(const CMeshInstance& p_krInstance, int32_t p_iMaterial) const;
    void FlushInstances(CMaterialHeap& p_rxHeap);
    void DrawPageRuns(CVertexHeapPage* p_pxPage, bool p_bLocked);
    void DumpRecords(const char* p_pkTitle, const char* p_pkEnd, char p_cMark,
                     const std::vector<CDrawRecord*>& p_krvpxRecords);
    void RegisterSwitches();

    const CVertexHeapAlloc* BufferOf(const CDrawRecord& p_krRecord) override;
    void ApplyKeys(uint64_t p_iTextureKey, uint64_t p_iStateKey) override;
    void DrawStatic(const CDrawRecord& p_krRecord, const CVertexHeapAlloc& p_krBuffer) override;
    bool BeginChunk() override;
    void CopyIndices(const CVertexHeapAlloc& p_krBuffer, uint32_t p_iChunkOffset) override;
    void EndChunk() override;
    bool UploadBones(int32_t p_iSkeleton, const float p_afPosition[4]) override;
    void DrawRun(const CChunkRun& p_krRun, int32_t p_iRun, int32_t p_iRuns) override;

    struct SHeapRun
    {
        uint32_t m_iFirst;
        uint32_t m_iCount;
        int32_t m_iMaterial;
        uint64_t m_iFlags;
        YStr m_sLabel;
    };

    CMeshInstanceTable m_xInstances;
    int32_t m_iFrameCounter = 1;
    int32_t m_iPassStamp = 1;
    int32_t m_iPass = 0;
    bool m_bPassOpen = false;
    CScratchBufferPool* m_pxCollect = nullptr;
    YStr m_sPassName;
    IDirect3DIndexBuffer9* m_pxChunkBuffer = nullptr;
    uint16_t* m_piChunk = nullptr;
    std::vector<CDrawRecord> m_vxQueue;
    std::vector<CDrawRecord*> m_vpxSorted;
    std::vector<SHeapRun> m_vxHeapRuns;
    CMaterialHeap m_axHeaps[kiHeaps];
    CModuleRef<CDirectGraphics> m_xGraphics;
    CModuleRef<CMaterialRenderer> m_xMaterials;
    CModuleRef<CMaterialMgr> m_xMaterialMgr;
    CModuleRef<CGFXObjRendererBase> m_xObjects;
    CDrawRecordCounts m_xCounts;
    bool m_bDumping = false;
    std::vector<std::unique_ptr<YTweakVar>> m_vpxTweaks;
};

}  // namespace Vesk
