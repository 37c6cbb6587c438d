// The controller's input side: the tick steps, the module events (script
// method by index or native operation) and the camera setters.
#include "clnWorld/clnCameraController.h"
#include "clnWorld/clnCameraHost.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslInstance.h"
#include "zsl/zslType.h"
#include "zsl/zslValue.h"

namespace cln {

namespace {

// The button number of a button message: 1 left, 2 right, 3 middle.
int32_t CameraInputButton(int32_t p_iType)
{
    switch (p_iType) {
    case MT_MouseLBtnDown:
    case MT_MouseLBtnUp:
    case MT_MouseLBtnDoubleClick:
        return 1;
    case MT_MouseRBtnDown:
    case MT_MouseRBtnUp:
    case MT_MouseRBtnDoubleClick:
        return 2;
    // Dispatch asks for the number before it looks at the type, so messages without a button land
    // here too; the button cases are the ones that use it.
    default:
        return 3;
    }
}

}  // namespace

bool CCameraControllerBase::HandleMsg(int32_t p_iType, uint32_t p_dwFlags, int32_t p_iKey, int32_t p_iX, int32_t p_iY)
{
    // The steps run even when no module receives messages. They come before the receiver is looked
    // up, because a blend that ends in them changes the current module.
    if (p_iType == MT_Tick) {
        TickSteps();
    }
    CCameraControllerModule* pxModule = Receiver();
    if (pxModule == nullptr) {
        return false;
    }
    // The module's script may free it; it stays until the dispatch ends.
    CCameraControllerModule::CInUse xInUse(*pxModule);
    const bool bResult = Dispatch(*pxModule, p_iType, p_dwFlags, p_iKey, p_iX, p_iY);
    // A handler that returns true gets its view carried into the camera at once; after false a
    // change waits for the next UpdateCamera.
    if (bResult) {
        UpdateCamera();
    }
    return bResult;
}

void CCameraControllerBase::TickSteps()
{
    // Without a host the desktop counts as hovered.
    m_bDesktopHovered = m_pxHost == nullptr || m_pxHost->IsDesktopHovered();
    if (m_bFollowGround && m_pxCamera != nullptr) {
        SnapOnGround(m_pxCamera->m_vEye, m_pxCamera->m_vLookAt);
        UpdateCamera();
    }
    // One UpdateCamera call takes the blend one step further, so a transition moves on even while
    // no input arrives.
    if (m_bTransition) {
        UpdateCamera();
    }
    if (m_pxCamera == nullptr || !m_bTargetMove) {
        return;
    }
    // The move to m_xTarget shares m_xBlend with the module blend. Nine tenths of the remaining
    // way go per tick: 50 units shrink to 5, 0.5 and 0.05, so that distance is done on the third
    // tick.
    constexpr float kfFactor = 0.9f;
    bool bMoving = CamInterpolateVec3(m_xBlend.m_vEye, m_xTarget.m_vEye, kfFactor);
    bMoving = CamInterpolateVec3(m_xBlend.m_vLookAt, m_xTarget.m_vLookAt, kfFactor) || bMoving;
    bMoving = CamInterpolateVec3(m_xBlend.m_vUp, m_xTarget.m_vUp, kfFactor) || bMoving;
    bMoving = CamInterpolateFloat(m_xBlend.m_fFOV, m_xTarget.m_fFOV, kfFactor) || bMoving;
    *m_pxCamera = m_xBlend;
    if (!bMoving) {
        m_bTargetMove = false;
        // The module is given the view reached, or UpdateCamera would copy its older one back.
        if (CCameraControllerModule* pxModule = Receiver()) {
            pxModule->UpdateFromCamera(m_pxCamera);
        }
    }
}

bool CCameraControllerBase::Dispatch(CCameraControllerModule& p_rxModule, int32_t p_iType, uint32_t p_dwFlags,
                                     int32_t p_iKey, int32_t p_iX, int32_t p_iY)
{
    using M = CCameraControllerModule;
    const auto iFlags = static_cast<int32_t>(p_dwFlags);
    const int32_t iButton = CameraInputButton(p_iType);
    switch (p_iType) {
    case MT_MouseMove: {
        // The difference is set before the handler and the last position after it, so the handler
        // runs with the new difference and the old position.
        p_rxModule.SetDiff(p_iX, p_iY);
        const bool bResult = SendInput(p_rxModule, M::keOnMouseMove, {iFlags, p_iX, p_iY}, 0,
                                       [&] { return p_rxModule.OnMouseMove(p_dwFlags, p_iX, p_iY); });
        p_rxModule.SetLastPos(p_iX, p_iY);
        return bResult;
    }
    case MT_MouseLBtnDown:
    case MT_MouseRBtnDown:
    case MT_MouseMBtnDown:
        // The button state changes before the event, so a handler that reads it sees the new
        // state.
        p_rxModule.SetButton(iButton, true);
        return SendInput(p_rxModule, M::keOnBtnDown, {iFlags, iButton}, 0,
                         [&] { return p_rxModule.OnBtnDown(p_dwFlags, iButton); });
    case MT_MouseLBtnUp:
    case MT_MouseRBtnUp:
    case MT_MouseMBtnUp:
        p_rxModule.SetButton(iButton, false);
        return SendInput(p_rxModule, M::keOnBtnUp, {iFlags, iButton}, 0,
                         [&] { return p_rxModule.OnBtnUp(p_dwFlags, iButton); });
    case MT_MouseLBtnDoubleClick:
    case MT_MouseRBtnDoubleClick:
    case MT_MouseMBtnDoubleClick:
        return SendInput(p_rxModule, M::keOnBtnDoubleClick, {iFlags, iButton}, 0,
                         [&] { return p_rxModule.OnBtnDoubleClick(p_dwFlags, iButton); });
    case MT_KeyDown:
        return SendInput(p_rxModule, M::keOnKeyDown, {iFlags, p_iKey}, 0,
                         [&] { return p_rxModule.OnKeyDown(p_dwFlags, p_iKey); });
    case MT_KeyUp:
        return SendInput(p_rxModule, M::keOnKeyUp, {iFlags, p_iKey}, 0,
                         [&] { return p_rxModule.OnKeyUp(p_dwFlags, p_iKey); });
    case MT_MouseWheel:
        // The wheel value arrives in p_iX.
        return SendInput(p_rxModule, M::keOnMouseWheel, {iFlags, p_iX}, 0,
                         [&] { return p_rxModule.OnMouseWheel(p_dwFlags, p_iX); });
    case MT_Tick:
        return SendInput(p_rxModule, M::keOnTick, {}, 0, [&] { return p_rxModule.OnTick(); });
    default:
        // The message type comes first in this list, which puts the flags at position 1 instead of
        // 0.
        return SendInput(p_rxModule, M::keOnOtherMsg, {p_iType, iFlags, p_iKey, p_iX, p_iY}, 1,
                         [&] { return p_rxModule.OnOtherMsg(p_iType, p_dwFlags, p_iKey, p_iX, p_iY); });
    }
}

// Tells whether the script ran; what it answered goes into po_rbResult, which stays untouched on
// false. The callers take false as the sign to run the native method.
bool CCameraControllerBase::CallScript(CCameraControllerModule& p_rxModule, int32_t p_iIndex,
                                       DynArray<CScriptValue>& p_rxArgs, bool& po_rbResult)
{
    CClassInstance* pxScript = p_rxModule.GetScriptObject();
    if (pxScript == nullptr) {
        return false;
    }
    CVMContext* pxContext = m_pxHost != nullptr ? m_pxHost->GetScriptContext() : nullptr;
    if (pxContext == nullptr) {
        YLogHook::Log(kpkCameraControllerChannel, kiLogWarn, "no script context: event %d of '%s' runs natively",
                      p_iIndex, p_rxModule.GetModuleName().c_str());
        return false;
    }
    CScriptValue xResult;
    // The result is typed as an integer before the call, and a payload other than 0 counts as
    // true.
    xResult.GetType().m_iTypeId = kiTypeInt;
    pxScript->CallWithArgs(p_iIndex, &p_rxArgs, &xResult, *pxContext);
    po_rbResult = xResult.GetPayload() != 0;
    return true;
}

bool CCameraControllerBase::SendInput(CCameraControllerModule& p_rxModule, int32_t p_iIndex,
                                      const std::vector<int32_t>& p_kviArgs, size_t p_iFlagsAt,
                                      const std::function<bool()>& p_krxNative)
{
    if (p_rxModule.GetScriptObject() != nullptr) {
        DynArray<CScriptValue> vxArgs;
        for (size_t i = 0; i < p_kviArgs.size(); ++i) {
            // The flags travel as an unsigned value and the other arguments as signed ones;
            // p_iFlagsAt tells them apart.
            vxArgs.AddEntry(i == p_iFlagsAt ? CScriptValue(static_cast<uint32_t>(p_kviArgs[i]))
                                            : CScriptValue(p_kviArgs[i]));
        }
        bool bResult = false;
        if (CallScript(p_rxModule, p_iIndex, vxArgs, bResult)) {
            return bResult;
        }
    }
    // Reached without a script object and also when CallScript found no context, so the event
    // still gets handled.
    return p_krxNative();
}

void CCameraControllerBase::SendCameraEvent(CCameraControllerModule& p_rxModule, int32_t p_iIndex)
{
    // UpdateCamera can send events outside HandleMsg, so the module is held here as well.
    CCameraControllerModule::CInUse xInUse(p_rxModule);
    // The wrapped camera comes from the host, so without one the native method runs straight away.
    if (p_rxModule.GetScriptObject() != nullptr && m_pxHost != nullptr) {
        DynArray<CScriptValue> vxArgs;
        vxArgs.AddEntry(m_pxHost->WrapCamera(m_pxCamera));
        bool bIgnored = false;
        if (CallScript(p_rxModule, p_iIndex, vxArgs, bIgnored)) {
            return;
        }
    }
    using M = CCameraControllerModule;
    switch (p_iIndex) {
    case M::kePreActivate:
        p_rxModule.PreActivate(m_pxCamera);
        break;
    case M::keOnActivate:
        p_rxModule.OnActivate(m_pxCamera);
        break;
    case M::keOnDeactivate:
        p_rxModule.OnDeactivate(m_pxCamera);
        break;
    // Codes other than the three above go to OnSetCamera.
    default:
        p_rxModule.OnSetCamera(m_pxCamera);
        break;
    }
}

void CCameraControllerBase::SendSetParent(CCameraControllerModule& p_rxModule)
{
    CCameraControllerModule::CInUse xInUse(p_rxModule);
    if (p_rxModule.GetScriptObject() != nullptr) {
        DynArray<CScriptValue> vxArgs;
        // The script gets the controller's m_pxScript as its argument, while the native
        // OnSetParent takes none.
        vxArgs.AddEntry(CScriptValue(m_pxScript));
        bool bIgnored = false;
        if (CallScript(p_rxModule, CCameraControllerModule::keOnSetParent, vxArgs, bIgnored)) {
            return;
        }
    }
    p_rxModule.OnSetParent();
}

}  // namespace cln
