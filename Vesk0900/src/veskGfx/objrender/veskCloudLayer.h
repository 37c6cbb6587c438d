#pragma once
// The sky manager's cloud layer: banks of up to 75 clouds that live on the
// positive cells of grey-scale masks, drift with a wind, are drawn toward
// denser cells, push close neighbours away, fade in, age, fade out and are
// replaced. One step per 5 seconds of the time of day.
#include "yem/yPropDB.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

namespace Vesk {

// What the layer needs of its owner, the sky manager: its texture and
// material managers.
class ICloudLayerHost
{
public:
    // Whether the texture manager exists and is started.
    virtual bool CloudTexturesStarted() const = 0;
    // The texture manager's path for a file name; empty when the name would
    // leave the data folder.
    virtual YStr ResolveCloudPath(const char* p_pkName) const = 0;
    // The material of a cloud texture; negative when there is none.
    virtual int32_t GetCloudMaterial(const YStr& p_krName) = 0;

protected:
    ~ICloudLayerHost() = default;
};

struct SCloudMask
{
    std::vector<float> m_vfGrid;  // row-major, 0..1
    int32_t m_iCells = 0;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;

    bool Inside(int32_t p_iX, int32_t p_iY) const
    {
        return p_iX >= 0 && p_iY >= 0 && p_iX < m_iWidth && p_iY < m_iHeight;
    }
    // 0 outside the grid.
    float At(int32_t p_iX, int32_t p_iY) const
    {
        return Inside(p_iX, p_iY) ? m_vfGrid[static_cast<size_t>(p_iY * m_iWidth + p_iX)] : 0.0f;
    }
};

struct SCloud
{
    static constexpr int32_t kiAlive = 0;
    static constexpr int32_t kiFadedOut = 1;

    float m_fX = 0.0f;  // mask cells from the mask's centre
    float m_fY = 0.0f;
    float m_fZ = 0.0f;
    Vec3 m_vVelocity;
    float m_fRotation = 0.0f;
    float m_fRotationSpeed = 0.0f;
    float m_fSize = 0.0f;
    float m_fAlpha = 0.0f;
    int32_t m_iState = kiAlive;
    int32_t m_iAge = 0;
    int32_t m_iMaterial = -1;
};

struct SCloudBank
{
    float m_fX = 0.0f;  // world offset from the camera eye
    float m_fY = 0.0f;
    float m_fHeight = 0.0f;  // world z
    Vec3 m_vVelocity;
    Vec3 m_vWind;  // (x, 0, vertical)
    std::vector<SCloud> m_vxClouds;
    int32_t m_iMask = -1;
};

class CCloudLayer
{
public:
    static constexpr const char* kpkChannel = "VeskGfx.Clouds";
    static constexpr int32_t kiSlots = 10;
    static constexpr int32_t kiMaxStepsPerUpdate = 10;
    static constexpr int32_t kiWarmUpSteps = 500;
    static constexpr int32_t kiMaxCloudsPerBank = 75;
    // Each bank costs memory and 500 warm-up steps.
    static constexpr int32_t kiMaxBanks = 1024;
    // World units per mask cell.
    static constexpr float kfCellSize = 2.5f;

    // Everything empty, disabled, to be loaded.
    void Init(ICloudLayerHost* p_pxHost);
    // The settings of the "CloudSim" node; names are read only when enabled.
    void ReadConfig(CPropDB::CNode* p_pxNode);
    bool WriteConfig(CPropDB::CNode* p_pxNode) const;
    // The first call also sets the last simulated time.
    void SetTime(float p_fSeconds);
    // Loads when due and steps trunc(elapsed x 0.2), 0..10 times; returns
    // the steps run.
    int32_t Update();
    void Clear();
    void Release();

    // Rebuilds masks, materials and banks and runs the warm-up steps.
    bool Load();
    void Step();
    void NewWind(int32_t p_iBank);
    void SimulateBank(SCloudBank& p_rxBank);

    bool IsEnabled() const { return m_bEnabled; }
    bool NeedsLoad() const { return m_bNeedsLoad; }
    float GetCloudHeight() const { return m_fCloudHeight; }
    int32_t GetCloudCount() const { return m_iCloudCount; }
    const YStr& GetMaskName(int32_t p_iSlot) const { return m_asMasks[p_iSlot]; }
    const YStr& GetTextureName(int32_t p_iSlot) const { return m_asTextures[p_iSlot]; }
    std::vector<SCloudMask>& Masks() { return m_vxMasks; }
    std::vector<int32_t>& Materials() { return m_viMaterials; }
    std::vector<SCloudBank>& Banks() { return m_vxBanks; }
    const std::vector<SCloudBank>& Banks() const { return m_vxBanks; }

private:
    void ReadNames(CPropDB::CNode* p_pxNode);
    void LoadMasks();
    void LoadMaterials();
    void AddBanks();
    // Slot name to file; false with a log line when the name is refused.
    bool ResolveSlot(const YStr& p_krName, YStr& po_rsPath) const;
    void MoveClouds(SCloudBank& p_rxBank, const SCloudMask& p_krMask);
    void AgeClouds(SCloudBank& p_rxBank);
    void SpawnCloud(SCloudBank& p_rxBank, const SCloudMask& p_krMask);

    std::vector<SCloudMask> m_vxMasks;
    std::vector<int32_t> m_viMaterials;
    float m_fLastTime = -1.0f;
    float m_fTime = -1.0f;
    std::vector<SCloudBank> m_vxBanks;
    ICloudLayerHost* m_pxHost = nullptr;
    bool m_bEnabled = false;
    bool m_bNeedsLoad = true;
    float m_fCloudHeight = 0.0f;
    int32_t m_iCloudCount = 0;
    YStr m_asMasks[kiSlots];
    YStr m_asTextures[kiSlots];
};

}  // namespace Vesk
