#pragma once
// The atmosphere's level-editor drawing to the engine's debug drawing
// module, looked up at each call (it exists only while the modules run).
#include "clnWorld/clnAtmoWorld.h"

class CClientApp;

namespace cln {

class CAtmoDebugDrawWin : public IAtmoDebugDraw
{
public:
    explicit CAtmoDebugDrawWin(CClientApp& p_rxApp) : m_rxApp(p_rxApp) {}

    void DrawSphere(const Vec3& p_krvCentre, float p_fRadius, uint32_t p_dwColor) override;
    void DrawCone(const Vec3& p_krvApex, const Vec3& p_krvDir, float p_fAngle, float p_fLength,
                  uint32_t p_dwColor) override;
    void DrawLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_dwColor) override;

private:
    CClientApp& m_rxApp;
};

}  // namespace cln
