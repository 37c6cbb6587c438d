// The application camera record: start-up's camera and the level camera go
// to the device through it.
#include "clnApp/win/clnCameraHostWin.h"
#include "clnApp/win/clnClientApp.h"
#include "clnApp/win/clnGameUIAppHost.h"
#include "clnWorld/clnCamera.h"
#include "clnWorld/clnCameraController.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"

#include <gtest/gtest.h>

// Follows a camera from the application's own record to the graphics device and to the hosts that
// read it. SetLevelCamera and SetCamera change only the record; ApplyCamera then copies it to the
// device. The other tests ask the camera host and the game window's host for answers while no game
// mode is running.
TEST(AppCamera, TheLevelCameraReachesTheDeviceThroughTheRecord)
{
    CClientApp xApp(false);
    // GetDevice is only usable once the device object has been made.
    xApp.GetGraphics().CreateDeviceObject(0);
    ASSERT_NE(xApp.GetDevice(), nullptr);
    xApp.SetLevelCamera(Vec3(10.0f, 20.0f, 30.0f), Vec3(40.0f, 50.0f, 0.0f));
    EXPECT_EQ(xApp.GetCamera().m_vLookAt.y, 50.0f);
    EXPECT_NE(xApp.GetDevice()->GetCamera().m_vLookAt.y, 50.0f) << "the device waits for the frame's camera step";
    xApp.ApplyCamera();
    const Vesk::CCameraParams& rkDevice = xApp.GetDevice()->GetCamera();
    EXPECT_EQ(rkDevice.m_vLookAt.x, 40.0f);
    EXPECT_EQ(rkDevice.m_vLookAt.y, 50.0f);
    EXPECT_EQ(rkDevice.m_vEye.z, 30.0f);

    // A script's camera replaces more than the look: its up vector and field of view must reach
    // the device too.
    Vesk::CCameraParams xScript;
    xScript.SetLookAt(Vec3(1.0f, 2.0f, 3.0f), Vec3(4.0f, 5.0f, 6.0f), Vec3(0.0f, 1.0f, 0.0f));
    xScript.m_fFov = 0.5f;
    xApp.SetCamera(xScript);
    xApp.ApplyCamera();
    EXPECT_EQ(xApp.GetDevice()->GetCamera().m_vUp.y, 1.0f);
    EXPECT_EQ(xApp.GetDevice()->GetCamera().m_fFov, 0.5f);
}

TEST(AppCamera, TheCameraHostOutsideTheGameModeGivesNeutralAnswers)
{
    CClientApp xApp(false);
    cln::CCameraHostWin xHost(xApp);
    cln::CCamera xCamera;
    // A marker value: if it is still 0.25 after a refused call, the call wrote nothing.
    xCamera.m_fFOV = 0.25f;
    EXPECT_FALSE(xHost.GetAppCamera(xCamera)) << "game mode only";
    EXPECT_EQ(xCamera.m_fFOV, 0.25f);
    EXPECT_EQ(xHost.GetScriptContext(), nullptr);
    EXPECT_FALSE(xHost.IsDesktopHovered());
    // Starts at -1, so the zeros below prove that the host wrote an answer.
    int32_t iWidth = -1;
    int32_t iHeight = -1;
    xHost.GetDesktopSize(iWidth, iHeight);
    EXPECT_EQ(iWidth, 0);
    EXPECT_EQ(iHeight, 0);

    // The controller reads the application camera only in the game mode.
    cln::CCameraControllerBase xCtrl(nullptr, &xHost);
    xCtrl.SetCamera(&xCamera);
    // Outside the game mode the host refuses, so the controller has to keep the camera it was
    // given.
    xCtrl.UpdateCameraFromDevice();
    EXPECT_EQ(xCamera.m_fFOV, 0.25f);
}

TEST(AppCamera, TheGameWindowsHostReadsAndMovesTheApplicationCamera)
{
    CClientApp xApp(false);
    cln::CGameUIAppHost xHost(xApp);
    xApp.SetLevelCamera(Vec3(10.0f, 20.0f, 30.0f), Vec3(40.0f, 50.0f, 0.0f));
    Vec3 vEye;
    Vec3 vLookAt;
    // No ApplyCamera comes before this, so the look read here is the one stored in the record.
    ASSERT_TRUE(xHost.GetCameraLook(vEye, vLookAt));
    EXPECT_EQ(vEye.z, 30.0f);
    EXPECT_EQ(vLookAt.x, 40.0f);
    xHost.SetCameraLook(Vec3(1.0f, 2.0f, 3.0f), Vec3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(xApp.GetCamera().m_vEye.y, 2.0f);
    EXPECT_EQ(xApp.GetCamera().m_vLookAt.z, 6.0f);
    // A refused selection must leave the caller's vector as it was.
    Vec3 vSelection(7.0f, 7.0f, 7.0f);
    EXPECT_FALSE(xHost.GetSelectionPos(vSelection)) << "no mode, no selection";
    EXPECT_EQ(vSelection.x, 7.0f);
}
