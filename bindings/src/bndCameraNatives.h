#pragma once
// The native objects behind scripts' input controllers, camera controllers
// and camera modules. A script-made one keeps its script object (the
// window rule hands that object out), and its wrappers end with it.
#include "clnWorld/clnCameraAnim.h"
#include "clnWorld/clnCameraController.h"
#include "clnWorld/clnCameraHost.h"
#include "clnWorld/clnCameraModule.h"
#include "clnWorld/clnInputController.h"
#include "veskCore/veskCamParams.h"
#include "zsl/zslBindCall.h"

#include <memory>

class CZSLProcess;

namespace ZEM {
class CDesktop;
class CDesktopInputController;
}  // namespace ZEM

namespace bnd {

// The desktop's input controller of a script-made receiver: the script
// object's methods where it has one. It leaves the desktop when the
// receiver goes.
class CDesktopInputLink
{
public:
    explicit CDesktopInputLink(CClassInstance* p_pxScript) : m_pxScript(p_pxScript) {}
    virtual ~CDesktopInputLink();
    CDesktopInputLink(const CDesktopInputLink&) = delete;
    CDesktopInputLink& operator=(const CDesktopInputLink&) = delete;

    void Install(ZEM::CDesktop& p_rxDesktop, cln::CInputController& p_rxReceiver);

private:
    CClassInstance* m_pxScript;
    std::unique_ptr<ZEM::CDesktopInputController> m_pxInput;
    ZEM::CDesktop* m_pxDesktop = nullptr;
    CClassInstance::CLifePtr m_pxDesktopLife;
};

// A script-made plain input controller: it answers no message and draws
// nothing; a script class derived from it brings its own.
class CScriptInputController final : public cln::CInputController, public CDesktopInputLink
{
public:
    explicit CScriptInputController(CClassInstance* p_pxScript) : CDesktopInputLink(p_pxScript) {}
    bool HandleMsg(int32_t, uint32_t, int32_t, int32_t, int32_t) override { return false; }
};

// What a script-made controller reaches: the application's camera host
// where the application gives one, the script process's context for the
// modules' events and the process to delete script modules.
class CScriptCameraHost final : public cln::ICameraHost
{
public:
    explicit CScriptCameraHost(CZSLProcess* p_pxProcess) : m_pxProcess(p_pxProcess) {}

    void GetDesktopSize(int32_t& po_riWidth, int32_t& po_riHeight) override;
    bool IsFullScreen() override;
    bool IsDesktopHovered() override;
    void StartMouseWrap() override;
    bool GetAppCamera(cln::CCamera& po_rxCamera) override;
    CVMContext* GetScriptContext() override;
    // Modules get no camera object.
    CScriptValue WrapCamera(cln::CCamera*) override { return CScriptValue(); }
    void DeleteScriptObject(CClassInstance* p_pxScript) override;

private:
    CZSLProcess* m_pxProcess;
};

// A script-made camera controller. It drives a copy of the script's camera
// parameter set: the copy is refreshed from the set before each operation
// and written back after it. The set belongs to the script, which may
// delete it at any time: the controller holds a reference to it that dies
// with it, and then lets go of the camera.
class CScriptCameraController final : public cln::CCameraControllerBase, public CDesktopInputLink
{
public:
    CScriptCameraController(CZSLProcess* p_pxProcess, CClassInstance* p_pxScript);
    // The modules go while the host they are deleted through still lives.
    ~CScriptCameraController() override { ReleaseAllModules(); }

    bool HandleMsg(int32_t p_iType, uint32_t p_dwFlags, int32_t p_iKey, int32_t p_iX, int32_t p_iY) override;
    // The holder of the script's camera (null: none).
    void SetScriptCamera(CClassInstance* p_pxCamera);
    // Null once the script's camera is gone.
    Vesk::CCameraParams* GetScriptCamera();
    void PullCamera();
    void PushCamera();

private:
    CScriptCameraHost m_xHost;
    cln::CCamera m_xCamera;
    std::unique_ptr<CClassInstance> m_pxCameraRef;
};

// Refreshes the controller's camera copy for one operation (other
// controllers have none).
class CCameraSync
{
public:
    explicit CCameraSync(cln::CCameraControllerBase* p_pxController);
    ~CCameraSync();
    CCameraSync(const CCameraSync&) = delete;
    CCameraSync& operator=(const CCameraSync&) = delete;

private:
    CScriptCameraController* m_pxController;
};

cln::CCamera CameraFromParams(const Vesk::CCameraParams& p_krParams);
void CameraToParams(const cln::CCamera& p_krCamera, Vesk::CCameraParams& po_rxParams);

}  // namespace bnd

void ZslNative_CDesktop_SetInputController(ZEM::CDesktop* p_pxSelf, cln::CInputController* p_pxInputController);

template <>
struct CZslNativeLife<cln::CInputController>
{
    static CClassInstance::CLifePtr Of(const cln::CInputController* p_pk) { return p_pk->m_xScriptLife.Get(); }
};

template <>
struct CZslNativeLife<cln::CCameraControllerBase>
{
    static CClassInstance::CLifePtr Of(const cln::CCameraControllerBase* p_pk) { return p_pk->m_xScriptLife.Get(); }
};

template <>
struct CZslNativeLife<cln::CCameraControllerModule>
{
    static CClassInstance::CLifePtr Of(const cln::CCameraControllerModule* p_pk) { return p_pk->m_xScriptLife.Get(); }
};

template <>
struct CZslScriptObjectOf<cln::CCameraControllerBase>
{
    static CClassInstance* Of(const cln::CCameraControllerBase* p_pk) { return p_pk->GetScriptObject(); }
};

template <>
struct CZslScriptObjectOf<cln::CCameraControllerModule>
{
    static CClassInstance* Of(const cln::CCameraControllerModule* p_pk) { return p_pk->GetScriptObject(); }
};
