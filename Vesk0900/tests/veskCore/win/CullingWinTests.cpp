#include "VeskDeviceRig.h"
#include "veskCore/win/veskCulling.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Vesk;

namespace {

// The culling module in pass group 0 over a started device.
class CullingWinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pxDevice = m_xRig.Start();
        if (m_pxDevice == nullptr) {
            return;
        }
        CModuleMgr& rxMgr = m_xRig.Mgr();
        rxMgr.SetPassCount(1);
        rxMgr.AddModuleToPass(0, &m_xCulling, true);
        CDefaultModuleParam xParam(&rxMgr, 0);
        m_xCulling.OnInit(&xParam);
    }

    void Look(const Vec3& p_krvEye, const Vec3& p_krvAt, const Vec3& p_krvUp)
    {
        CCameraParams xCamera;
        xCamera.SetLookAt(p_krvEye, p_krvAt, p_krvUp);
        m_pxDevice->ApplyCamera(xCamera);
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        m_xCulling.OnPreRender(xCtx, xRCtx);
    }

    // The ground points between heights -25 and 200 on the device's four
    // corner rays, a cell wider on each side, clipped to 160 x 160 cells.
    YRct GroundRect(const Vec3& p_krvEye) const
    {
        double dMinX = 1e30, dMinY = 1e30, dMaxX = -1e30, dMaxY = -1e30;
        for (int32_t i = 0; i < 4; ++i) {
            const Vec3& krvDir = m_pxDevice->GetFrustumPoint(i);
            for (const double dHeight : {-25.0, 200.0}) {
                const double dT = (dHeight - p_krvEye.z) / krvDir.z;
                dMinX = std::min(dMinX, p_krvEye.x + dT * krvDir.x);
                dMaxX = std::max(dMaxX, p_krvEye.x + dT * krvDir.x);
                dMinY = std::min(dMinY, p_krvEye.y + dT * krvDir.y);
                dMaxY = std::max(dMaxY, p_krvEye.y + dT * krvDir.y);
            }
        }
        const auto xCell = [](double p_dValue, int32_t p_iWiden) {
            return std::clamp(static_cast<int32_t>(std::trunc(p_dValue / 32.0 + p_iWiden)), 0, 160);
        };
        return YRct(xCell(dMinX, -1), xCell(dMinY, -1), xCell(dMaxX, 1), xCell(dMaxY, 1));
    }

    CCulling m_xCulling;
    vesktest::CDeviceRig m_xRig{"vesk_culling_", 64, 64};
    CDXGDevice* m_pxDevice = nullptr;
};

}  // namespace

TEST_F(CullingWinTest, CameraLookingDownSeesTheGroundUnderItsCorners)
{
    ASSERT_NE(m_pxDevice, nullptr);
    EXPECT_EQ(m_xCulling.GetState(), CModule::kiStarted);
    const Vec3 vEye(2000, 2500, 300);
    Look(vEye, Vec3(2000, 2500, 0), Vec3(0, 1, 0));
    for (int32_t i = 0; i < 4; ++i) {
        ASSERT_LT(m_pxDevice->GetFrustumPoint(i).z, -0.5f) << i;
    }
    const YRct& krRect = m_xCulling.GetVisibleRect();
    EXPECT_EQ(krRect, GroundRect(vEye)) << krRect.left << "," << krRect.top << "," << krRect.right << ","
                                        << krRect.bottom;
    // The cell under the eye is inside, and the view is a few cells across.
    EXPECT_LT(krRect.left, 62);
    EXPECT_GT(krRect.right, 63);
    EXPECT_LT(krRect.top, 78);
    EXPECT_GT(krRect.bottom, 79);
    EXPECT_LT(krRect.right - krRect.left, 40);

    // A camera moved to another place follows on the next frame.
    const Vec3 vMoved(600, 900, 250);
    Look(vMoved, Vec3(600, 900, 0), Vec3(0, 1, 0));
    EXPECT_EQ(m_xCulling.GetVisibleRect(), GroundRect(vMoved));
}

TEST_F(CullingWinTest, CameraLookingUpSeesNothing)
{
    ASSERT_NE(m_pxDevice, nullptr);
    // From above every sampled height: no ray comes down to one.
    Look(Vec3(2000, 2500, 250), Vec3(2000, 2500, 600), Vec3(0, 1, 0));
    EXPECT_EQ(m_xCulling.GetVisibleRect(), YRct(0, 0, 0, 0));
}
