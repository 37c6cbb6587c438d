#pragma once
// What the camera controller needs of the application and the client mode:
// the desktop's size and hovered window, the full-screen switch, the cursor
// wrap, the application camera and the script system that runs script
// modules. clnApp implements it; each member has a neutral answer.
#include "yem/yVec.h"

#include <cstdint>

class CClassInstance;
class CScriptValue;
class CVMContext;

namespace cln {

class CCamera;

class ICameraHost
{
public:
    virtual ~ICameraHost() = default;

    virtual void GetDesktopSize(int32_t& po_riWidth, int32_t& po_riHeight) = 0;
    // "ScreenMode/FullScreen".
    virtual bool IsFullScreen() = 0;
    // True when the mouse is over the desktop itself or a window that takes
    // no hit tests.
    virtual bool IsDesktopHovered() = 0;
    // Game mode only: wraps the cursor during the current drag.
    virtual void StartMouseWrap() = 0;
    // Game mode only: the application camera; false elsewhere.
    virtual bool GetAppCamera(CCamera& po_rxCamera) = 0;

    // The context that script modules' events run on; null without one.
    virtual CVMContext* GetScriptContext() = 0;
    // A script value that borrows the camera for one call.
    virtual CScriptValue WrapCamera(CCamera* p_pxCamera) = 0;
    // Deletes a script-derived object through the script system.
    virtual void DeleteScriptObject(CClassInstance* p_pxScript) = 0;
};

// The application's override camera (a sequence camera or the benchmark
// flight): while it supplies one, ground snapping takes it instead.
class ICameraOverride
{
public:
    virtual ~ICameraOverride() = default;
    virtual bool GetOverrideCamera(Vec3& po_rvEye, Vec3& po_rvLookAt) = 0;
};

}  // namespace cln
