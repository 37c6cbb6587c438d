/*
 * Draws the atmosphere's debug spheres, cones and lines through the application's debug helper.
 * The helper is looked up on each call, and without one the shape is dropped silently.
 */
#include "win/clnAtmoDebugDrawWin.h"

#include "clnApp/win/clnClientApp.h"
#include "clnAtmoConeFrame.h"
#include "veskCore/win/veskDebugHelper.h"

namespace cln {

namespace {

// Detail value passed for every sphere drawn here, whatever its radius.
constexpr float kfAtmoSphereDetail = 1.0f;

}  // namespace

void CAtmoDebugDrawWin::DrawSphere(const Vec3& p_krvCentre, float p_fRadius, uint32_t p_dwColor)
{
    if (Vesk::CDebugHelper* pxHelper = m_rxApp.FindDebugHelper()) {
        pxHelper->DrawWireSphere(p_krvCentre, p_fRadius, p_dwColor, kfAtmoSphereDetail);
    }
}

void CAtmoDebugDrawWin::DrawCone(const Vec3& p_krvApex, const Vec3& p_krvDir, float p_fAngle, float p_fLength,
                                 uint32_t p_dwColor)
{
    // The helper wants an orientation and radians, so the direction and angle are converted here;
    // the length passes through unchanged.
    if (Vesk::CDebugHelper* pxHelper = m_rxApp.FindDebugHelper()) {
        pxHelper->DrawCone(p_krvApex, AtmoConeOrientation(p_krvDir), AtmoConeRadians(p_fAngle), p_fLength, p_dwColor);
    }
}

void CAtmoDebugDrawWin::DrawLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_dwColor)
{
    if (Vesk::CDebugHelper* pxHelper = m_rxApp.FindDebugHelper()) {
        pxHelper->DrawLine(p_krvFrom, p_krvTo, p_dwColor);
    }
}

}  // namespace cln
