#include "veskGfx/objrender/veskCloudLayer.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

void CCloudLayer::Init(CSkyMgr* p_pxSky)
{
    *this = CCloudLayer();
    m_pxSky = p_pxSky;
}

void CCloudLayer::SetTime(float p_fTime)
{
    if (m_fPrevTime < 0.0f) {
        m_fPrevTime = p_fTime;
    }
    m_fTime = p_fTime;
}

int32_t CCloudLayer::Update()
{
    const float fSteps = std::trunc((m_fTime - m_fPrevTime) * 0.2f);
    const int32_t iSteps = fSteps > 0.0f ? static_cast<int32_t>(std::min(fSteps, 10.0f)) : 0;
    for (int32_t i = 0; i < iSteps; ++i) {
        Step();
    }
    m_fPrevTime = m_fTime;
    return iSteps;
}

void CCloudLayer::ReadConfig(CPropDB::CNode* p_pxNode)
{
    if (p_pxNode == nullptr) {
        return;
    }
    m_bEnabled = p_pxNode->GetValueI("Enable", 0) != 0;
    m_fCloudHeight = static_cast<float>(p_pxNode->GetValueR("CloudHeight", 100.0));
    m_iCloudCount = p_pxNode->GetValueI("CloudCount", 60);
    m_vsTextures.clear();
    m_vsMasks.clear();
    for (int32_t i = 0; i < kiTextureSlots; ++i) {
        m_vsTextures.push_back(p_pxNode->GetValueS(YStr::Create("CloudTexture_%02d", i), ""));
        m_vsMasks.push_back(p_pxNode->GetValueS(YStr::Create("CloudMask_%02d", i), ""));
    }
}

void CCloudLayer::WriteConfig(CPropDB::CNode* p_pxNode) const
{
    if (p_pxNode == nullptr) {
        return;
    }
    p_pxNode->SetValueI("Enable", m_bEnabled ? 1 : 0);
    if (m_bEnabled) {
        p_pxNode->SetValueR("CloudHeight", m_fCloudHeight);
        p_pxNode->SetValueI("CloudCount", m_iCloudCount);
    }
}

void CCloudLayer::Release()
{
    // Textures and masks are only named until the back end loads them.
    Reset();
}

void CCloudLayer::Reset()
{
    m_vsTextures.clear();
    m_vsMasks.clear();
}

}  // namespace Vesk
