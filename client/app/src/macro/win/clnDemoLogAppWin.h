#pragma once
// The application's benchmark flight and demo log over its host: the mode's
// terrain, the device's frame rate and the macro player's camera hook.
#include "clnWorld/clnCameraHost.h"
#include "yem/yVec.h"

class CClientApp;

namespace cln {

// Start-up: the demo is not running; every camera controller asks the
// application's scripted camera from now on.
void InitAppDemoLog(CClientApp& p_rxApp);
void StartAppDemoLog();
// Shutdown: the controllers no longer ask, and a running log is stopped, so
// its last lines are written.
void StopAppDemoLog();
void ClearAppDemoFrames();
// The scripted camera of this frame: the macro's, else the flight's.
bool GetAppDemoCamera(Vec3& po_rvEye, Vec3& po_rvLookAt);

// The camera controllers' override seam over GetAppDemoCamera.
class CAppCameraOverride final : public ICameraOverride
{
public:
    bool GetOverrideCamera(Vec3& po_rvEye, Vec3& po_rvLookAt) override
    {
        return GetAppDemoCamera(po_rvEye, po_rvLookAt);
    }
};

}  // namespace cln
