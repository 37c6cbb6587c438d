#pragma once
// The client's sky: the engine sky module with the client's additions. It
// makes and registers the sky renderer, drives the time of day from the
// game's virtual day and offers the script methods for colour sets, clouds
// and the view depth.
#include "veskGfx/effects/veskSkyMgr.h"
#include "veskGfx/effects/veskSkyRenderer.h"

#include "yem/yStr.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Vesk {
class CModuleMgr;
}  // namespace Vesk

namespace ZEM {
class CTimeMgrBase;
}  // namespace ZEM

namespace cln {

inline constexpr const char* kpkSkyChannel = "Zem.Client.SkyMgr";

// What the sky manager asks of the sky renderer ("SKYRND") for its clouds.
// A renderer that offers it is used by itself; the plain engine renderer
// does not, and the calls are then skipped with a log line.
class ISkyCloudTarget
{
public:
    virtual ~ISkyCloudTarget() = default;
    // Defines "SkyCloud" and "SkyCeilCloud" from the two files.
    virtual void DefineCloudTextures(const YStr& p_krCloudPath, const YStr& p_krCeilingPath) = 0;
    virtual void SetCloudHeightOffset(float p_fOffset) = 0;
};

// The engine's sky renderer with the cloud calls of the client's sky.
class CSkyRendererCln : public Vesk::CSkyRenderer, public ISkyCloudTarget
{
public:
    using Vesk::CSkyRenderer::CSkyRenderer;
    void DefineCloudTextures(const YStr& p_krCloudPath, const YStr& p_krCeilingPath) override;
    void SetCloudHeightOffset(float p_fOffset) override { SetCloudBaseHeight(p_fOffset); }
};

// The sky clock in seconds (6:00 = 21,600 s, day phase up to 18:00, night
// up to 30:00) for virtual time t, day length L and the day and night
// offsets. False, output untouched, for a length of 0 or less, any value
// that is not finite, or offsets that leave a phase without length.
bool SkyClockSeconds(double p_fTime, double p_fDayLength, float p_fDayOffset, float p_fNightOffset,
                     float& po_rfSeconds);

class CSkyMgr : public Vesk::CSkyMgr
{
public:
    static constexpr int32_t kiCloudLayers = 4;
    static constexpr const char* kpkCeilingClouds = "Scape/reflection_clouds.tga";
    static constexpr const char* kpkColourSet = "skygradient.tga";
    static constexpr const char* kpkCloudMask = "skymask01.tga";
    // Takes the screen width and height.
    using RendererMaker = std::function<std::unique_ptr<Vesk::CSkyRenderer>(float, float)>;

    CSkyMgr();
    ~CSkyMgr() override;
    CSkyMgr(const CSkyMgr&) = delete;
    CSkyMgr& operator=(const CSkyMgr&) = delete;

    // Before Init: what makes the sky renderer (CSkyRendererCln when unset).
    void SetRendererMaker(RendererMaker p_xMaker) { m_xMakeRenderer = std::move(p_xMaker); }
    // Makes the sky renderer for the screen size, registers both (the
    // renderer to pass group 0), adds the start parameter and sets the day
    // time to 0 at the game time.
    bool Init(Vesk::CModuleMgr& p_rxMgr, float p_fGameTime, float p_fWidth, float p_fHeight);
    Vesk::CSkyRenderer* GetRenderer() const { return m_pxRenderer.get(); }
    // The folder under which colour sets and cloud masks are looked up.
    void SetDataRoot(const YStr& p_krRoot) { m_sDataRoot = p_krRoot; }
    void SetCloudTarget(ISkyCloudTarget* p_pxTarget) { m_pxClouds = p_pxTarget; }
    // Every frame: the sky clock from the virtual day.
    void UpdateDayTime(const ZEM::CTimeMgrBase& p_krTime);
    // The terrain setting's sky: the colour set and the cloud mask of the
    // folder ("scape/<setting>/").
    void LoadSettingSky(const YStr& p_krFolder);
    // The start-up values of the cloud layers.
    void SetDefaultCloudLayers();
    // Three values per layer; false for an index outside 0..3.
    bool SetCloudLayer(int32_t p_iLayer, float p_fFirst, float p_fSecond, float p_fThird);
    bool GetCloudLayer(int32_t p_iLayer, float (&po_rafValues)[3]) const;

    // The script methods, in their binding order.
    void GetFogDistances(float& po_rfStart, float& po_rfEnd) const;
    float GetViewDepth() const { return *m_pfViewDepth; }
    void InitPostLevelLoaded();
    bool LoadSkyClouds(const char* p_pkPath);
    bool LoadSkyColors(const char* p_pkPath);
    bool SaveSkyColors(const char* p_pkPath);
    void SetCloudHeightOffset(float p_fHeightOffset);
    void SetCloudLifeTime(float p_fMinTime, float p_fMaxTime)
    {
        Vesk::CSkyMgr::SetCloudLifeTime(p_fMinTime, p_fMaxTime);
    }
    void SetCloudSize(float p_fMinSize, float p_fMaxSize) { Vesk::CSkyMgr::SetCloudSize(p_fMinSize, p_fMaxSize); }
    void SetCloudSpeed(float p_fMinSpeed, float p_fMaxSpeed);
    void SetCloudsEnabled(bool p_bEnable) { m_bSimpleClouds = p_bEnable; }
    void SetFogDistances(float p_fStart, float p_fEnd);
    void SetNrOfClouds(int32_t p_iSmallClouds, int32_t p_iBigClouds)
    {
        Vesk::CSkyMgr::SetNrOfClouds(p_iSmallClouds, p_iBigClouds);
    }
    void SetViewDepth(float p_fViewDepth) { *m_pfViewDepth = p_fViewDepth; }
    // The application's view depth that the two methods above read and
    // write; null: the manager's own value.
    void BindViewDepth(float* p_pfViewDepth)
    {
        m_pfViewDepth = p_pfViewDepth != nullptr ? p_pfViewDepth : &m_fViewDepth;
    }

private:
    // The data root + "/Data/Base/Texture/" + name; false for a name that
    // would leave that folder.
    bool TexturePath(const char* p_pkName, YStr& po_rsPath) const;

    RendererMaker m_xMakeRenderer;
    std::unique_ptr<Vesk::CSkyRenderer> m_pxRenderer;
    ISkyCloudTarget* m_pxClouds = nullptr;
    YStr m_sDataRoot;
    float m_fViewDepth = 500.0f;
    float* m_pfViewDepth = &m_fViewDepth;
    float m_aafCloudLayers[kiCloudLayers][3] = {};
};

}  // namespace cln
