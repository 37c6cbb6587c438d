// The application's object render environment on a real Direct3D 9
// device: the device camera's eye, the box test and the cursor ray.
#include "clnApp/win/clnClientApp.h"
#include "clnApp/win/clnObjRenderEnvWin.h"
#include "testing/win/tlTestWindow.h"
#include "veskCore/veskDeviceModule.h"
#include "veskCore/veskGeometryIntersect.h"
#include "veskCore/veskModule.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"

#include <gtest/gtest.h>

#include <windows.h>

TEST(ObjRenderEnvWin, EyeBoxDistanceAndTheCursorRayComeFromTheDevice)
{
    CClientApp xApp(false);
    tltest::CTestWindow xWindow(200, 100);
    Vesk::CModuleMgr xMgr;
    auto* pxParam = new Vesk::CDeviceModuleParam(&xMgr);
    pxParam->m_iAdapter = -1;
    pxParam->m_pWindow = xWindow.Get();
    xMgr.AddModule(&xApp.GetGraphics(), true);
    xMgr.AddParam(pxParam);
    xMgr.StartModules();
    ASSERT_NE(xApp.GetDevice(), nullptr);

    cln::CObjRenderEnvWin xEnv(xApp.GetEngineModules());
    xEnv.SetApp(&xApp);
    Vesk::CCameraParams xCamera;
    xCamera.SetLookAt(Vec3(0.0f, -50.0f, 20.0f), Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 1.0f));
    xApp.SetCamera(xCamera);
    xApp.ApplyCamera();

    const Vec3 vEye = xEnv.GetCameraEye();
    EXPECT_FLOAT_EQ(vEye.x, 0.0f);
    EXPECT_FLOAT_EQ(vEye.y, -50.0f);
    EXPECT_FLOAT_EQ(vEye.z, 20.0f);
    const cln::TObjCameraFrame xFrame = xEnv.GetCameraFrame();
    EXPECT_FLOAT_EQ(xFrame.m_vLookAt.y, 0.0f);
    EXPECT_FLOAT_EQ(xFrame.m_vUp.z, 1.0f);

    // A 2-unit box around the point looked at, and one behind the camera.
    const Vesk::COBox xAhead(-1.0f, -1.0f, -1.0f, 2.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 0.0f, 2.0f);
    const Vesk::COBox xBehind(-1.0f, -101.0f, 39.0f, 2.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 0.0f, 2.0f);
    EXPECT_GT(xEnv.GetOBoxDistance(xAhead), 0.0f);
    EXPECT_EQ(xEnv.GetOBoxDistance(xBehind), -1.0f);

    // The cursor on the window's centre pixel.
    POINT xCentre = {100, 50};
    ASSERT_TRUE(ClientToScreen(xWindow.Get(), &xCentre));
    ASSERT_TRUE(SetCursorPos(xCentre.x, xCentre.y));
    Vesk::CRay xRay;
    ASSERT_TRUE(xEnv.GetCursorRay(xRay));
    Vec3 vFirst;
    Vec3 vSecond;
    EXPECT_TRUE(Vesk::IntersectRayOBox(xRay, xAhead, vFirst, vSecond));
    const Vesk::COBox xAside(29.0f, -1.0f, -1.0f, 2.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 0.0f, 2.0f);
    EXPECT_FALSE(Vesk::IntersectRayOBox(xRay, xAside, vFirst, vSecond));
}
