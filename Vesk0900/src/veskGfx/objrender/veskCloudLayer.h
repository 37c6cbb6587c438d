#pragma once
// The sky manager's cloud layer: its settings and its clock. The simulation
// step belongs to the object render back end and does nothing yet.
#include "yem/yPropDB.h"
#include "yem/yStr.h"

#include <cstdint>
#include <vector>

namespace Vesk {

class CSkyMgr;

class CCloudLayer
{
public:
    static constexpr int32_t kiTextureSlots = 10;
    static constexpr int32_t kiMaxStepsPerUpdate = 10;

    // Zeroes the layer: times -1, disabled.
    void Init(CSkyMgr* p_pxSky);
    // The first call also sets the previous time.
    void SetTime(float p_fTime);
    // Steps trunc((current - previous) x 0.2), 0..10 of them; returns the count.
    int32_t Update();
    void ReadConfig(CPropDB::CNode* p_pxNode);
    void WriteConfig(CPropDB::CNode* p_pxNode) const;
    void Release();
    void Reset();

    bool IsEnabled() const { return m_bEnabled; }
    float GetCloudHeight() const { return m_fCloudHeight; }
    int32_t GetCloudCount() const { return m_iCloudCount; }
    const std::vector<YStr>& GetTextureNames() const { return m_vsTextures; }
    const std::vector<YStr>& GetMaskNames() const { return m_vsMasks; }

private:
    void Step() {}

    CSkyMgr* m_pxSky = nullptr;
    float m_fPrevTime = -1.0f;
    float m_fTime = -1.0f;
    bool m_bEnabled = false;
    float m_fCloudHeight = 100.0f;
    int32_t m_iCloudCount = 60;
    std::vector<YStr> m_vsTextures;
    std::vector<YStr> m_vsMasks;
};

}  // namespace Vesk
