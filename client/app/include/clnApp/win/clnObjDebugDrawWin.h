#pragma once
// The overlays' debug drawing: the engine's debug drawing module, looked up
// at each call (it exists only while the modules run), and the device's
// camera for the sphere test and projection.
#include "clnObjects/clnObjDebris.h"
#include "yem/yMat.h"

class CClientApp;

namespace Vesk {
class CDebugHelper;
}

namespace cln {

// The frame of a circle about the normal: rows 0 and 1 span its plane,
// row 3 is the centre. A zero or non-finite normal gives the ground plane.
Mat4 OrientedCircleFrame(const Vec3& p_krvCentre, const Vec3& p_krvNormal);

class CObjDebugDrawWin : public IObjDebugDraw
{
public:
    explicit CObjDebugDrawWin(CClientApp& p_rxApp) : m_rxApp(p_rxApp) {}

    // Without the module nothing is drawn (one Info line).
    void DrawGradientLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_dwFrom, uint32_t p_dwTo) override;
    void DrawOrientedCircle(const Vec3& p_krvCentre, const Vec3& p_krvNormal, float p_fRadius,
                            uint32_t p_dwColor) override;
    void DrawQuad(const Vec3& p_krvA, const Vec3& p_krvB, const Vec3& p_krvC, const Vec3& p_krvD,
                  uint32_t p_dwColor) override;
    void DrawText3D(const char* p_pkText, const Vec3& p_krvPos, uint32_t p_dwColor) override;
    void DrawText2D(const char* p_pkText, int32_t p_iX, int32_t p_iY, uint32_t p_dwColor) override;
    void FlushLines() override;
    // 0 (not visible) and false without a device.
    float TestSphereVisible(const Vec3& p_krvCentre, float p_fRadius, float p_fMaxDist) override;
    bool Project(const Vec3& p_krvPos, float& po_rfX, float& po_rfY) override;

private:
    Vesk::CDebugHelper* Helper();

    CClientApp& m_rxApp;
    bool m_bAbsentLogged = false;
};

}  // namespace cln
