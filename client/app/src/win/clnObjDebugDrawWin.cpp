// Overlay debug drawing to the engine's debug drawing module.
#include "clnApp/win/clnObjDebugDrawWin.h"

#include "clnObjects/clnObjLog.h"
#include "veskCore/win/veskDebugHelper.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "clnApp/win/clnClientApp.h"
#include "zem/zemLog.h"

#include <cmath>

namespace cln {

namespace {

// The order of the arguments matters: x cross y gives (0, 0, 1), and swapping them flips the sign.
Vec3 Cross(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return Vec3(p_krvA.y * p_krvB.z - p_krvA.z * p_krvB.y, p_krvA.z * p_krvB.x - p_krvA.x * p_krvB.z,
                p_krvA.x * p_krvB.y - p_krvA.y * p_krvB.x);
}

// Writes three columns and leaves the fourth alone, which is why the caller sets element (3, 3)
// itself.
void SetRow(Mat4& p_rxFrame, int32_t p_iRow, const Vec3& p_krv)
{
    p_rxFrame.At(p_iRow, 0) = p_krv.x;
    p_rxFrame.At(p_iRow, 1) = p_krv.y;
    p_rxFrame.At(p_iRow, 2) = p_krv.z;
}

}  // namespace

// Builds a frame whose rows 0 and 1 span the circle's plane, with the unit normal in row 2 and the
// centre in row 3. For the normal (0, 0, 1) the seed is (1, 0, 0), which gives (0, -1, 0) for row
// 0 and (1, 0, 0) for row 1.
Mat4 OrientedCircleFrame(const Vec3& p_krvCentre, const Vec3& p_krvNormal)
{
    Vec3 vN = p_krvNormal;
    vN.Normalize();
    // A zero normal has no direction, so the circle is laid flat with z as its normal.
    if (vN.x == 0.0f && vN.y == 0.0f && vN.z == 0.0f) {
        vN = Vec3(0.0f, 0.0f, 1.0f);
    }
    // Any axis not along the normal starts the plane's base.
    const Vec3 vSeed = std::fabs(vN.z) < 0.9f ? Vec3(0.0f, 0.0f, 1.0f) : Vec3(1.0f, 0.0f, 0.0f);
    // With a seed nearly parallel to the normal this product would shrink toward zero and lose its
    // direction, hence the switch of seed at 0.9.
    Vec3 vU = Cross(vSeed, vN);
    vU.Normalize();
    // Needs no normalizing, as both factors have length 1 and are perpendicular.
    const Vec3 vV = Cross(vN, vU);
    Mat4 xFrame;
    SetRow(xFrame, 0, vU);
    SetRow(xFrame, 1, vV);
    SetRow(xFrame, 2, vN);
    SetRow(xFrame, 3, p_krvCentre);
    xFrame.At(3, 3) = 1.0f;
    return xFrame;
}

// The drawing methods fetch the module through here, so they share one log flag and its absence is
// logged once, whichever of them runs first. The result may be null and has to be tested.
Vesk::CDebugHelper* CObjDebugDrawWin::Helper()
{
    Vesk::CDebugHelper* pxHelper = m_rxApp.FindDebugHelper();
    if (pxHelper == nullptr && !m_bAbsentLogged) {
        m_bAbsentLogged = true;
        ZEM::LogPrint(kpkObjMgrChannel, kiLogInfo,
                      "No debug drawing module: the overlay lines and texts are not drawn");
    }
    return pxHelper;
}

void CObjDebugDrawWin::DrawGradientLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_dwFrom, uint32_t p_dwTo)
{
    if (Vesk::CDebugHelper* pxHelper = Helper()) {
        pxHelper->DrawGradientLine(p_krvFrom, p_krvTo, p_dwFrom, p_dwTo);
    }
}

void CObjDebugDrawWin::DrawOrientedCircle(const Vec3& p_krvCentre, const Vec3& p_krvNormal, float p_fRadius,
                                          uint32_t p_dwColor)
{
    if (Vesk::CDebugHelper* pxHelper = Helper()) {
        pxHelper->DrawOrientedCircle(OrientedCircleFrame(p_krvCentre, p_krvNormal), p_fRadius, p_dwColor, 1.0f);
    }
}

void CObjDebugDrawWin::DrawQuad(const Vec3& p_krvA, const Vec3& p_krvB, const Vec3& p_krvC, const Vec3& p_krvD,
                                uint32_t p_dwColor)
{
    if (Vesk::CDebugHelper* pxHelper = Helper()) {
        pxHelper->DrawQuad(p_krvA, p_krvB, p_krvC, p_krvD, p_dwColor);
    }
}

void CObjDebugDrawWin::DrawText3D(const char* p_pkText, const Vec3& p_krvPos, uint32_t p_dwColor)
{
    if (Vesk::CDebugHelper* pxHelper = Helper()) {
        pxHelper->DrawText3D(p_pkText, p_krvPos, p_dwColor, false);
    }
}

void CObjDebugDrawWin::DrawText2D(const char* p_pkText, int32_t p_iX, int32_t p_iY, uint32_t p_dwColor)
{
    if (Vesk::CDebugHelper* pxHelper = Helper()) {
        pxHelper->DrawText2D(p_pkText, p_iX, p_iY, p_dwColor);
    }
}

// None of the drawing methods here flushes, so the caller chooses when this happens.
void CObjDebugDrawWin::FlushLines()
{
    if (Vesk::CDebugHelper* pxHelper = Helper()) {
        pxHelper->FlushLines();
    }
}

float CObjDebugDrawWin::TestSphereVisible(const Vec3& p_krvCentre, float p_fRadius, float p_fMaxDist)
{
    const Vesk::CDXGDevice* pkDevice = m_rxApp.GetDevice();
    // Without a device the result is 0, the same value the info overlay's host gives.
    return pkDevice != nullptr ? pkDevice->TestSphereVisible(p_krvCentre, p_fRadius, p_fMaxDist) : 0.0f;
}

bool CObjDebugDrawWin::Project(const Vec3& p_krvPos, float& po_rfX, float& po_rfY)
{
    const Vesk::CDXGDevice* pkDevice = m_rxApp.GetDevice();
    if (pkDevice == nullptr) {
        return false;
    }
    // The depth test below is written as a negated range so that NaN is rejected too, since
    // comparisons with NaN are false. Depths of exactly 0 and 1 pass. On failure the outputs stay
    // unchanged.
    const Vec3 vScreen = pkDevice->ProjectPoint(p_krvPos);
    // Behind the eye or past the far plane the point has no screen place.
    if (!std::isfinite(vScreen.x) || !std::isfinite(vScreen.y) || !(vScreen.z >= 0.0f && vScreen.z <= 1.0f)) {
        return false;
    }
    po_rfX = vScreen.x;
    po_rfY = vScreen.y;
    return true;
}

}  // namespace cln
