#pragma once
// Draws the weather manager's cells as point sprites: one static buffer of
// flakes in a unit cube, sizes growing with the index; each live cell draws
// a run of it scaled to the cell and moved to its place, through a
// depth-sorted job list, farthest first.
#include "veskCore/veskModule.h"
#include "veskCore/veskSortedJobList.h"
#include "veskGfx/effects/veskWeatherMgr.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vesk {

// Position, point size, colour.
struct SWeatherFlake
{
    float m_fX;
    float m_fY;
    float m_fZ;
    float m_fSize;
    uint32_t m_iColour;
};

static_assert(sizeof(SWeatherFlake) == 20, "the point-sprite vertex format is 20 bytes");

// The renderer's side on the device.
class CWeatherRendererDevice
{
public:
    static constexpr const char* kpkNeedsDevice = "Vesk::CWeatherRenderer needs Vesk::CDirectGraphics";
    static constexpr const char* kpkNeedsRenderMgr = "Vesk::CWeatherRenderer needs Vesk::CRenderMgr";
    static constexpr const char* kpkNeedsMaterialRenderer = "Vesk::CWeatherRenderer needs Vesk::CMaterialRenderer";

    static std::unique_ptr<CWeatherRendererDevice> Create();
    virtual ~CWeatherRendererDevice() = default;
    virtual void Bind(CModule* p_pxOwner, int32_t p_iRow) = 0;
    virtual void Unbind() = 0;
    virtual bool IsLost() const = 0;
    // The camera's eye; false without a device.
    virtual bool GetEye(Vec3& po_rvEye) const = 0;
    // A new sorted list of the render manager, -1 when none is started.
    virtual int32_t RegisterSortedList(void* p_pOwner, SortedJobCallback p_pfCallback, int32_t p_iCapacity) = 0;
    virtual CSortedJobList* GetSortedList(int32_t p_iIndex) = 0;
    virtual void Flush() = 0;
    virtual bool CreateFlakes(const SWeatherFlake* p_pkFlakes, int32_t p_iCount) = 0;
    virtual void ReleaseFlakes() = 0;
    // Vertices of the buffer, 0 without one.
    virtual int32_t GetFlakeCount() const = 0;
    // One cell in the render section "Weather": material (-1 the default),
    // world scale and place, clip plane 0, the points first..first + count.
    virtual void DrawCell(int32_t p_iMaterial, float p_fScale, const Vec3& p_krvPos, const float (&p_krafPlane)[4],
                          int32_t p_iFirst, int32_t p_iCount) = 0;
};

class CWeatherRenderer : public CModule
{
    VESK_MODULE_ID("Vesk::CWeatherRenderer", "WTHRND")

public:
    static constexpr const char* kpkChannel = "VeskGfx.WeatherRenderer";
    static constexpr int32_t kiJobTable = 256;
    static constexpr int32_t kiMinJobs = 64;
    static constexpr int32_t kiDefaultFlakes = 8000;
    static constexpr int32_t kiMinFlakes = 400;
    static constexpr int32_t kiMaxFlakes = 65536;

    struct SJob
    {
        const SWeatherCell* m_pkCell = nullptr;
        int32_t m_iTexture = -1;
        float m_fSize = 0.0f;
    };

    explicit CWeatherRenderer(std::unique_ptr<CWeatherRendererDevice> p_pxDevice = nullptr);
    ~CWeatherRenderer() override;

    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "WeatherRenderer"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    bool WriteConfig(CPropDB::CNode* p_pxNode) override;
    void ReadConfig(CPropDB::CNode* p_pxNode) override;
    void PresentPass(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx) override;
    void OnResetReleaseRessources() override;
    void OnResetRecreateRessources() override;

    // A count above 0 replaces the flake count; false when the buffer could
    // not be made.
    bool SetupFlakeBuffer(int32_t p_iCount, float p_fMin, float p_fMax, float p_fJitter);
    static void DoRenderSortedBlk(void* p_pOwner, int32_t p_iJob, CRenderJobStream* p_pxStream);

    int32_t GetFlakeCount() const { return m_iFlakeCount; }
    int32_t GetJobLimit() const { return m_iJobLimit; }
    int32_t GetSortedList() const { return m_iSortedList; }
    const float* GetClipPlane() const { return m_afClipPlane; }
    const SJob& GetJob(int32_t p_iIndex) const { return m_axJobs[p_iIndex & (kiJobTable - 1)]; }
    // The flakes of the last build.
    const std::vector<SWeatherFlake>& GetFlakes() const { return m_vxFlakes; }

private:
    void RenderJob(int32_t p_iJob);

    std::unique_ptr<CWeatherRendererDevice> m_pxDevice;
    CModuleRef<CWeatherManager> m_xWeather;
    int32_t m_iFlakeCount = 0;
    float m_afClipPlane[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    int32_t m_iSortedList = -1;
    int32_t m_iJobLimit = CWeatherRenderer::kiJobTable;
    SJob m_axJobs[kiJobTable];
    std::vector<SWeatherFlake> m_vxFlakes;
    float m_afSizes[2] = {0.1f, 1.0f};
};

}  // namespace Vesk
