#pragma once
// CRenderMgr: the module through which effect, object, particle, sky and
// debris renderers hand small pieces of geometry to the device: a pool of
// keyed dynamic streams, one shared job stream, and depth-sorted job lists
// drawn far to near at flush time. One instance per pass group; the one of
// pass row 1 has no pool and serves only sorted lists and flushes.
#include "veskCore/veskModule.h"
#include "veskCore/veskRenderJobStream.h"
#include "veskCore/veskRenderStreamPool.h"
#include "veskCore/veskSortedJobList.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vesk {

class CDirectGraphics;
class CDXGDevice;
class CLightRenderer;
class CMaterialMgr;
class CMaterialRenderer;
class CRenderSection;

class CRenderMgr : public CModule, private IRenderMaterials
{
    VESK_MODULE_ID("Vesk::CRenderMgr", "RENDRMGR")

public:
    static constexpr const char* kpkLogChannel = "VeskGfx.RenderMgr";

    CRenderMgr();
    ~CRenderMgr() override;

    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "RenderMgr"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    void ReadConfig(CPropDB::CNode* p_pxNode) override;
    bool WriteConfig(CPropDB::CNode* p_pxNode) override;
    // Zeroes the skeleton evaluation's counters.
    void OnBeginFrame(CUpdateContext& p_rxCtx) override;
    void OnPreRender(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx) override;
    void PresentPass(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx) override;
    void OnResetReleaseRessources() override;
    void OnResetRecreateRessources() override;
    bool TestCooperativeLevel() override { return true; }

    void Init();
    void ReleaseStreams();

    CDXGVStream* FindStream(int32_t p_iFormat, int32_t p_iType, uint32_t p_iVerts, uint32_t p_iIndices,
                            int32_t p_iMaterial, uint32_t p_iFlagsLo, uint32_t p_iFlagsHi);
    CVStreamWriter* GetObjectStream(int32_t p_iFormat, int32_t p_iType, uint32_t p_iVerts, uint32_t p_iIndices,
                                    int32_t p_iMaterial, uint32_t p_iFlagsLo, uint32_t p_iFlagsHi);
    void FlushStream(int32_t p_iSlot) { m_xPool.FlushStream(p_iSlot); }
    void Flush(bool p_bStreamsOnly);

    int32_t RegisterSortedList(void* p_pOwner, SortedJobCallback p_pfCallback, int32_t p_iCapacity);
    int32_t AddSortedList(void* p_pOwner, SortedJobCallback p_pfCallback, int32_t p_iCapacity);
    // Null for an index that is not registered; the pointer is valid until
    // the next list is added.
    CSortedJobList* GetSortedList(int32_t p_iIndex);
    void FlushSortedJobs();

    CRenderJobStream* GetJobStream() { return m_pxJobStream.get(); }
    // For job streams of other modules that draw through this pool.
    IRenderMaterials* GetMaterialFace() { return this; }
    CRenderStreamPool& GetPool() { return m_xPool; }
    const CRenderPoolConfig& GetConfig() const { return m_xConfig; }
    int32_t GetPassRow() const { return m_iPassRow; }

private:
    void SetMaterialByID(int32_t p_iID, uint32_t p_iFlagsLo, uint32_t p_iFlagsHi) override;
    uint64_t GetMaterialKey(int32_t p_iID) const override;
    int32_t GetTextureKey(int32_t p_iID) const override;
    CDXGDevice* Device() const;

    CModuleRef<CDirectGraphics> m_xGraphics;
    CModuleRef<CMaterialRenderer> m_xMaterialRenderer;
    CModuleRef<CMaterialMgr> m_xMaterials;
    CModuleRef<CLightRenderer> m_xLights;
    CRenderPoolConfig m_xConfig;
    std::unique_ptr<CRenderJobStream> m_pxJobStream;
    int32_t m_iPassRow = -1;
    CRenderStreamPool m_xPool;
    std::vector<CSortedJobList> m_vxLists;
    std::unique_ptr<CRenderSection> m_pxSection;
};

}  // namespace Vesk
