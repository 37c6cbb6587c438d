/*
 * Turns the weather manager's live cells into draw jobs and draws each one as a run of points from
 * a shared flake buffer. ReadConfig fixes the two limits, registers the sorted list and fills the
 * buffer, so it runs in OnInit after the device is bound. Each frame PresentPass asks the list for
 * a slot per cell and stores what to draw in m_axJobs under the same index. The callback
 * DoRenderSortedBlk later gets that index back and RenderJob looks the job up. A device reset
 * drops the buffer and builds it again from the remembered flake count.
 */
#include "veskGfx/effects/veskWeatherRenderer.h"

#include "veskGfx/effects/veskColorTable.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPropDB.h"

#include <algorithm>

namespace Vesk {

// The other methods use m_pxDevice without a null test, so a caller that passes nothing gets the
// platform's device from Create().
CWeatherRenderer::CWeatherRenderer(std::unique_ptr<CWeatherRendererDevice> p_pxDevice)
    : m_pxDevice(p_pxDevice != nullptr ? std::move(p_pxDevice) : CWeatherRendererDevice::Create())
{
}

CWeatherRenderer::~CWeatherRenderer()
{
    m_pxDevice->ReleaseFlakes();
}

void CWeatherRenderer::OnInit(CModuleParam* p_pxParam)
{
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    m_xWeather.BindRequired(iRow, this, ClassName());
    // The device must be bound before ReadConfig, which registers the sorted list and creates the
    // flakes through it.
    m_pxDevice->Bind(this, iRow);
    ReadConfig(nullptr);
    SetState(kiStarted);
}

void CWeatherRenderer::OnDone()
{
    SetState(0);
    WriteConfig(nullptr);
    m_pxDevice->ReleaseFlakes();
    m_pxDevice->Unbind();
    m_xWeather = CModuleRef<CWeatherManager>();
    m_iSortedList = -1;
}

bool CWeatherRenderer::WriteConfig(CPropDB::CNode* p_pxNode)
{
    if (!CModule::WriteConfig(p_pxNode)) {
        return false;
    }
    CPropDB::CNode* pxNode = ConfigNodeOf(p_pxNode);
    // Without a config node the two values are skipped and the call still succeeds; only the base
    // class can make it fail.
    if (pxNode != nullptr) {
        pxNode->SetValueI("WeatherBlocksPerFrameLimit", m_iJobLimit);
        pxNode->SetValueI("NumWeatherFlakes", m_iFlakeCount);
    }
    return true;
}

void CWeatherRenderer::ReadConfig(CPropDB::CNode* p_pxNode)
{
    CModule::ReadConfig(p_pxNode);
    CPropDB::CNode* pxNode = ConfigNodeOf(p_pxNode);
    const int32_t iLimit = pxNode != nullptr ? pxNode->GetValueI("WeatherBlocksPerFrameLimit", kiJobTable) : kiJobTable;
    // The job table holds 256 entries: a larger list would hand out indices
    // beyond it.
    m_iJobLimit = std::clamp(iLimit, kiMinJobs, kiJobTable);
    // Only values above the table size are logged. 1000 becomes 256 with a warning, while 10 is
    // raised to 64 silently.
    if (iLimit > kiJobTable) {
        YLogHook::Log(kpkChannel, kiLogWarn, "WeatherBlocksPerFrameLimit %d read as %d", iLimit, m_iJobLimit);
    }
    // The list gets the clamped limit as its capacity, so its indices match the range that
    // PresentPass and RenderJob accept.
    m_iSortedList = m_pxDevice->RegisterSortedList(this, &CWeatherRenderer::DoRenderSortedBlk, m_iJobLimit);
    const int32_t iFlakes =
        pxNode != nullptr ? pxNode->GetValueI("NumWeatherFlakes", kiDefaultFlakes) : kiDefaultFlakes;
    m_iFlakeCount = std::clamp(iFlakes, kiMinFlakes, kiMaxFlakes);
    if (iFlakes > kiMaxFlakes) {
        YLogHook::Log(kpkChannel, kiLogWarn, "NumWeatherFlakes %d read as %d", iFlakes, m_iFlakeCount);
    }
    // A count of -1 keeps the m_iFlakeCount just read and can never match a live buffer's count,
    // so the buffer is always rebuilt here.
    SetupFlakeBuffer(-1, 0.1f, 1.0f, 0.0f);
}

bool CWeatherRenderer::SetupFlakeBuffer(int32_t p_iCount, float p_fMin, float p_fMax, float p_fJitter)
{
    if (p_iCount > 0) {
        m_iFlakeCount = std::min(p_iCount, kiMaxFlakes);
    }
    // A positive count equal to the live buffer's keeps that buffer as it is, including its sizes;
    // the size and jitter arguments then have no effect.
    if (m_pxDevice->GetFlakeCount() > 0 && m_pxDevice->GetFlakeCount() == p_iCount) {
        return true;
    }
    m_pxDevice->ReleaseFlakes();
    m_afSizes[0] = p_fMin;
    m_afSizes[1] = p_fMax;
    const int32_t n = m_iFlakeCount;
    m_vxFlakes.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        SWeatherFlake& rxFlake = m_vxFlakes[static_cast<size_t>(i)];
        // Subtracting 0.5 centres the cube on the origin, so a cell's position is the middle of
        // its flakes.
        rxFlake.m_fZ = UnitRandom() - 0.5f;
        rxFlake.m_fY = UnitRandom() - 0.5f;
        rxFlake.m_fX = UnitRandom() - 0.5f;
        // Sizes rise in a straight line with the index, so where a run starts decides how large
        // its flakes are. With 8000 flakes from 0.1 to 1.0, index 0 gets 0.1, index 4000 gets 0.55
        // and the last stays just below 1.0.
        rxFlake.m_fSize = p_fMin + static_cast<float>(i) * (p_fMax - p_fMin) / static_cast<float>(n);
        if (p_fJitter != 0.0f) {
            rxFlake.m_fSize += p_fJitter * (UnitRandom() - 0.5f);
        }
        rxFlake.m_iColour = 0xFFFFFFFFu;
    }
    return m_pxDevice->CreateFlakes(m_vxFlakes.data(), n);
}

void CWeatherRenderer::PresentPass(CUpdateContext& /*p_rxCtx*/, CRenderContext& p_rxRCtx)
{
    CWeatherManager* pxWeather = m_xWeather.Get();
    CSortedJobList* pxList = m_pxDevice->GetSortedList(m_iSortedList);
    Vec3 vEye;
    if (pxWeather == nullptr || !pxWeather->IsEnabled() || m_pxDevice->IsLost() || pxList == nullptr ||
        !m_pxDevice->GetEye(vEye)) {
        return;
    }
    // With the normal (0, 0, 1) this keeps points whose z is at or above sea level. At sea level
    // 5, z = 7 gives 2 and stays, z = 3 gives -2 and is clipped.
    m_afClipPlane[3] = -p_rxRCtx.m_fSeaLevel;
    for (const SWeatherBlock& krBlock : pxWeather->GetBlocks()) {
        for (const SWeatherCell& krCell : krBlock.m_vxCells) {
            if (krCell.m_bFree || krCell.m_iFlakes < 1) {
                continue;
            }
            const Vec3 vD(krCell.m_vPos.x - vEye.x, krCell.m_vPos.y - vEye.y, krCell.m_vPos.z - vEye.z);
            // The squared distance sorts in the same order as the distance itself, so no square
            // root is needed; an offset of (3, 4, 0) gives 25.
            const int32_t iJob = pxList->Insert(vD.x * vD.x + vD.y * vD.y + vD.z * vD.z);
            // The list gave no slot for this cell; it is left out this frame and the remaining
            // cells are still offered.
            if (iJob == -1) {
                continue;
            }
            if (iJob < 0 || iJob >= m_iJobLimit) {
                YLogHook::Log(kpkChannel, kiLogError, "PresentPass: internal error!");
                return;
            }
            // The job holds a pointer to the cell, not a copy, so the cell must stay in place
            // until the job has been drawn. The block's x size serves as the one scale for all
            // axes.
            m_axJobs[iJob] = {&krCell, krBlock.m_iTexture, krBlock.m_vSize.x};
        }
    }
    m_pxDevice->Flush();
}

void CWeatherRenderer::DoRenderSortedBlk(void* p_pOwner, int32_t p_iJob, CRenderJobStream* /*p_pxStream*/)
{
    // The owner is the this pointer that ReadConfig passed to RegisterSortedList.
    if (p_pOwner != nullptr) {
        static_cast<CWeatherRenderer*>(p_pOwner)->RenderJob(p_iJob);
    }
}

void CWeatherRenderer::RenderJob(int32_t p_iJob)
{
    if (p_iJob < 0 || p_iJob >= m_iJobLimit) {
        YLogHook::Log(kpkChannel, kiLogError, "DoRenderSortedBlk: internal error!");
        return;
    }
    const SJob& krJob = m_axJobs[p_iJob];
    // The count comes from the device, not from m_iFlakeCount, because the buffer may be released
    // while the wanted count stays set.
    const int32_t iBuffer = m_pxDevice->GetFlakeCount();
    if (krJob.m_pkCell == nullptr || krJob.m_pkCell->m_iFlakes < 1 || iBuffer < 1) {
        return;
    }
    // The manager picks runs for an 8000-flake buffer: keep them inside ours.
    const int32_t iFirst = std::clamp(krJob.m_pkCell->m_iFirstFlake, 0, iBuffer - 1);
    // The run is cut at the buffer's end. With 400 flakes, a run of 200 from 300 draws 100, and a
    // run of 50 from 500 starts at 399 and draws 1.
    const int32_t iCount = std::min(krJob.m_pkCell->m_iFlakes, iBuffer - iFirst);
    m_pxDevice->DrawCell(krJob.m_iTexture, krJob.m_fSize, krJob.m_pkCell->m_vPos, m_afClipPlane, iFirst, iCount);
}

void CWeatherRenderer::OnResetReleaseRessources()
{
    m_pxDevice->ReleaseFlakes();
}

void CWeatherRenderer::OnResetRecreateRessources()
{
    // m_iFlakeCount survives the release, so the new buffer has the same size, though its flakes
    // get new random places.
    SetupFlakeBuffer(-1, 0.1f, 1.0f, 0.0f);
}

#if !defined(_WIN32)
namespace {

// Without a device: the links are reported missing and nothing is drawn.
class CWeatherRendererNoDevice : public CWeatherRendererDevice
{
public:
    void Bind(CModule* /*p_pxOwner*/, int32_t /*p_iRow*/) override
    {
        for (const char* pkText : {kpkNeedsDevice, kpkNeedsRenderMgr, kpkNeedsMaterialRenderer}) {
            CModuleMgr::ReportStartupText(pkText);
        }
    }
    void Unbind() override {}
    // Reporting a lost device makes PresentPass return before it touches the list or the job
    // table.
    bool IsLost() const override { return true; }
    bool GetEye(Vec3& /*po_rvEye*/) const override { return false; }
    int32_t RegisterSortedList(void*, SortedJobCallback, int32_t) override { return -1; }
    CSortedJobList* GetSortedList(int32_t) override { return nullptr; }
    void Flush() override {}
    bool CreateFlakes(const SWeatherFlake*, int32_t) override { return false; }
    void ReleaseFlakes() override {}
    int32_t GetFlakeCount() const override { return 0; }
    void DrawCell(int32_t, float, const Vec3&, const float (&)[4], int32_t, int32_t) override {}
};

}  // namespace

std::unique_ptr<CWeatherRendererDevice> CWeatherRendererDevice::Create()
{
    return std::make_unique<CWeatherRendererNoDevice>();
}
#endif

}  // namespace Vesk
