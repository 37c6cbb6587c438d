// Scripts' camera modules and camera animations. A script class derived
// from the module makes the native object; the controller then calls the
// script's own event methods.
#include "bndCameraNatives.h"
#include "bndClient.zslbind.h"

#include "clnApp/clnClientWrap.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslInstNativPtr.h"
#include "zsl/zslPtrMember.h"
#include "zsl/zslStringMethods.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslProcess.h"

namespace {

// The script's camera for one call of a native event: changes go back.
template <class F>
void OnCameraCopy(Vesk::CCameraParams* p_pxParams, F p_fnDo)
{
    // A null camera is handed on as null, so the event still runs; there is nothing to write back.
    if (p_pxParams == nullptr) {
        p_fnDo(nullptr);
        return;
    }
    // The native events take a cln::CCamera, so they work on a local copy. It ends with this
    // function, and whatever p_fnDo calls must not keep its address.
    cln::CCamera xCamera = bnd::CameraFromParams(*p_pxParams);
    p_fnDo(&xCamera);
    // Runs whatever the event did, and replaces eye, look-at, up and field of view together. A
    // change made directly to the script's set while the event ran is overwritten here.
    bnd::CameraToParams(xCamera, *p_pxParams);
}

}  // namespace

// ---- CCameraControllerModule ----

CClassInstance* ZslMemberHolder_CCameraControllerModule(CZSLProcess* p_pxProcess,
                                                        cln::CCameraControllerModule* p_pxSelf, int32_t p_iIndex)
{
    // A null module gives a null holder before any member address is formed.
    if (p_pxSelf == nullptr) {
        return nullptr;
    }
    // Positions in this table are member indices less 6: index 6 is m_vDirX, index 9 gives 9 - 6 =
    // 3 and so m_vEye, and index 12 is m_vUp. Reordering the entries changes which member a script
    // gets. The length must also agree with the range test below, which admits seven indices, 6 to
    // 12.
    Vec3* const apvVectors[] = {&p_pxSelf->m_vDirX,   &p_pxSelf->m_vDirY, &p_pxSelf->m_vDirZ, &p_pxSelf->m_vEye,
                                &p_pxSelf->m_vLookAt, &p_pxSelf->m_vPOI,  &p_pxSelf->m_vUp};
    // Indexed directly by the member index, 0 to 3; index 2, for example, is m_fElevation.
    float* const apfReals[] = {&p_pxSelf->m_fAngle, &p_pxSelf->m_fDistance, &p_pxSelf->m_fElevation, &p_pxSelf->m_fFOV};
    CClassInstance* pxHolder = nullptr;
    if (p_iIndex >= 0 && p_iIndex < 4) {
        // The holder points at the module's own float rather than a copy, so it depends on the
        // module staying alive; the tie at the end covers that.
        pxHolder = CInstNativPtr::NewBorrowed(p_pxProcess, apfReals[p_iIndex], kiTypeReal);
    } else if (p_iIndex == 4) {
        cln::CCameraControllerBase* pxParent = p_pxSelf->GetParent();
        // A script-made parent is handed out as a reference to its own script object, so the
        // script gets the object it made and not a second wrapper around the native part.
        if (CClassInstance* pxScript = pxParent != nullptr ? pxParent->GetScriptObject() : nullptr) {
            return CClassInstance::CreateReference(pxScript);
        }
        // A native parent has no script object and gets a borrowing wrapper. With no parent at all
        // the wrapper is still requested, around null, and is then tied to nothing.
        pxHolder = ZslNewBorrowingWrapper(p_pxProcess, ZslTypeOfGlobalId(p_pxProcess, ZslGwid_CCameraControllerBase),
                                          pxParent);
        if (pxHolder != nullptr && pxParent != nullptr) {
            // The wrapper shows the controller, so it is tied to the controller's life and not to
            // the module's. That is why this branch returns before the common tie below.
            pxHolder->TieDataLife(pxParent->m_xScriptLife.Get());
        }
        return pxHolder;
    } else if (p_iIndex == 5) {
        // Built on the address of the name field, so it shows the module's own string.
        // GetModuleName differs in returning the name by value.
        pxHolder = new CInstString(p_pxProcess, &p_pxSelf->ModuleNameField());
    } else if (p_iIndex >= 6 && p_iIndex < 13) {
        pxHolder = new CInstVec3(p_pxProcess, apvVectors[p_iIndex - 6]);
    }
    // Holders for indices 0 to 3 and 5 to 12 point into the module and must end with it. An index
    // outside 0 to 12 matches no branch above and returns null.
    if (pxHolder != nullptr) {
        pxHolder->TieDataLife(p_pxSelf->m_xScriptLife.Get());
    }
    return pxHolder;
}

cln::CCameraControllerModule* ZslNative_CCameraControllerModule_constructor(CClassInstance* p_pxSelf)
{
    auto* pxModule = new cln::CCameraControllerModule();
    // Where the instance has a root holder, that one is attached instead of p_pxSelf. Destroy
    // later takes the module's script object and deletes that, so the choice made here decides
    // which instance goes.
    pxModule->AttachScriptObject(p_pxSelf->m_pxRootHolder != nullptr ? p_pxSelf->m_pxRootHolder : p_pxSelf);
    return pxModule;
}

bool ZslNative_CCameraControllerModule_ClearCurve(cln::CCameraControllerModule* p_pxSelf, int32_t p_iIdx,
                                                  float p_fRange)
{
    return p_pxSelf->ClearCurve(p_iIdx, p_fRange);
}

// The module goes with its script object. It may be inside one of its own
// events (the controller's dispatch) or this very call: the native part
// is freed once those have ended.
void ZslNative_CCameraControllerModule_Destroy(cln::CCameraControllerModule* p_pxSelf, CBindCall& p_rxCall)
{
    // Must come first: it marks the module as in use until this function returns. Deleting the
    // script object also ends the module, and the warnings below still read the module's name.
    cln::CCameraControllerModule::CInUse xInUse(*p_pxSelf);
    if (CClassInstance* pxScript = p_pxSelf->GetScriptObject()) {
        // The native part is not deleted here; it follows its script object. If the process
        // refuses, the module stays and the call ends with a warning, without trying the parent.
        if (!p_rxCall.GetProcess()->DeleteInstance(pxScript)) {
            YLogHook::Log(cln::kpkCameraControllerChannel, kiLogWarn, "Destroy: module '%s' could not be deleted",
                          p_pxSelf->GetModuleName().c_str());
        }
        return;
    }
    // A native module is its controller's.
    cln::CCameraControllerBase* pxParent = p_pxSelf->GetParent();
    // DestroyModule is reached only with a parent set. A missing parent and a parent that returns
    // false end in the same warning, with the module left in place.
    if (pxParent == nullptr || !pxParent->DestroyModule(p_pxSelf)) {
        YLogHook::Log(cln::kpkCameraControllerChannel, kiLogWarn, "Destroy: module '%s' has no controller to free it",
                      p_pxSelf->GetModuleName().c_str());
    }
}

// Returns the address of the module's field, so a script changes the vector in place without a
// setter. It is the same storage as member index 9, and the pointer is good only while the module
// lives.
Vec3* ZslNative_CCameraControllerModule_Eye(cln::CCameraControllerModule* p_pxSelf)
{
    return &p_pxSelf->m_vEye;
}

void ZslNative_CCameraControllerModule_EyeFromAngles(cln::CCameraControllerModule* p_pxSelf)
{
    p_pxSelf->EyeFromAngles();
}

void ZslNative_CCameraControllerModule_EyeFromPOI(cln::CCameraControllerModule* p_pxSelf)
{
    p_pxSelf->EyeFromPOI();
}

// Gives the same float as member index 3, so a write through either is seen by both.
float* ZslNative_CCameraControllerModule_FOV(cln::CCameraControllerModule* p_pxSelf)
{
    return &p_pxSelf->m_fFOV;
}

void ZslNative_CCameraControllerModule_FixUpVector(cln::CCameraControllerModule* p_pxSelf)
{
    p_pxSelf->FixUpVector();
}

float ZslNative_CCameraControllerModule_GetCurvePoint(cln::CCameraControllerModule* p_pxSelf, int32_t p_iIdx,
                                                      float p_fValue)
{
    return p_pxSelf->GetCurvePoint(p_iIdx, p_fValue);
}

float ZslNative_CCameraControllerModule_GetCurveValue(cln::CCameraControllerModule* p_pxSelf, int32_t p_iIdx,
                                                      float p_fPos)
{
    return p_pxSelf->GetCurveValue(p_iIdx, p_fPos);
}

int32_t ZslNative_CCameraControllerModule_GetDiffX(cln::CCameraControllerModule* p_pxSelf)
{
    return p_pxSelf->GetDiffX();
}

int32_t ZslNative_CCameraControllerModule_GetDiffY(cln::CCameraControllerModule* p_pxSelf)
{
    return p_pxSelf->GetDiffY();
}

bool ZslNative_CCameraControllerModule_GetLMB(cln::CCameraControllerModule* p_pxSelf)
{
    return p_pxSelf->GetLMB();
}

int32_t ZslNative_CCameraControllerModule_GetLastX(cln::CCameraControllerModule* p_pxSelf)
{
    return p_pxSelf->GetLastX();
}

int32_t ZslNative_CCameraControllerModule_GetLastY(cln::CCameraControllerModule* p_pxSelf)
{
    return p_pxSelf->GetLastY();
}

bool ZslNative_CCameraControllerModule_GetMMB(cln::CCameraControllerModule* p_pxSelf)
{
    return p_pxSelf->GetMMB();
}

// The name comes back as a separate string: changing the result leaves the module's name as it is,
// unlike a change through member index 5.
YStr ZslNative_CCameraControllerModule_GetModuleName(cln::CCameraControllerModule* p_pxSelf)
{
    return p_pxSelf->GetModuleName();
}

bool ZslNative_CCameraControllerModule_GetRMB(cln::CCameraControllerModule* p_pxSelf)
{
    return p_pxSelf->GetRMB();
}

bool ZslNative_CCameraControllerModule_Init(cln::CCameraControllerModule* p_pxSelf)
{
    return p_pxSelf->Init();
}

// The module's own vector, the same storage as member index 10; writes through it take effect
// without a further call.
Vec3* ZslNative_CCameraControllerModule_LookAt(cln::CCameraControllerModule* p_pxSelf)
{
    return &p_pxSelf->m_vLookAt;
}

void ZslNative_CCameraControllerModule_OnActivate(cln::CCameraControllerModule* p_pxSelf,
                                                  Vesk::CCameraParams* p_pxCamera)
{
    // The copy is written back before control returns to the script, so its camera already shows
    // what the native event changed. The other events that take a camera go through the same
    // helper.
    OnCameraCopy(p_pxCamera, [&](cln::CCamera* p_pxCopy) { p_pxSelf->OnActivate(p_pxCopy); });
}

bool ZslNative_CCameraControllerModule_OnBtnDoubleClick(cln::CCameraControllerModule* p_pxSelf, uint32_t p_dwFlags,
                                                        int32_t p_iBtn)
{
    return p_pxSelf->OnBtnDoubleClick(p_dwFlags, p_iBtn);
}

bool ZslNative_CCameraControllerModule_OnBtnDown(cln::CCameraControllerModule* p_pxSelf, uint32_t p_dwFlags,
                                                 int32_t p_iBtn)
{
    return p_pxSelf->OnBtnDown(p_dwFlags, p_iBtn);
}

bool ZslNative_CCameraControllerModule_OnBtnUp(cln::CCameraControllerModule* p_pxSelf, uint32_t p_dwFlags,
                                               int32_t p_iBtn)
{
    return p_pxSelf->OnBtnUp(p_dwFlags, p_iBtn);
}

void ZslNative_CCameraControllerModule_OnDeactivate(cln::CCameraControllerModule* p_pxSelf,
                                                    Vesk::CCameraParams* p_pxCamera)
{
    // The module may still adjust the camera while it is being deactivated; such changes reach the
    // script's set as in OnActivate.
    OnCameraCopy(p_pxCamera, [&](cln::CCamera* p_pxCopy) { p_pxSelf->OnDeactivate(p_pxCopy); });
}

bool ZslNative_CCameraControllerModule_OnKeyDown(cln::CCameraControllerModule* p_pxSelf, uint32_t p_dwFlags,
                                                 int32_t p_iKey)
{
    return p_pxSelf->OnKeyDown(p_dwFlags, p_iKey);
}

bool ZslNative_CCameraControllerModule_OnKeyUp(cln::CCameraControllerModule* p_pxSelf, uint32_t p_dwFlags,
                                               int32_t p_iKey)
{
    return p_pxSelf->OnKeyUp(p_dwFlags, p_iKey);
}

bool ZslNative_CCameraControllerModule_OnMouseMove(cln::CCameraControllerModule* p_pxSelf, uint32_t p_dwFlags,
                                                   int32_t p_iX, int32_t p_iY)
{
    return p_pxSelf->OnMouseMove(p_dwFlags, p_iX, p_iY);
}

bool ZslNative_CCameraControllerModule_OnMouseWheel(cln::CCameraControllerModule* p_pxSelf, uint32_t p_dwFlags,
                                                    int32_t p_iDelta)
{
    return p_pxSelf->OnMouseWheel(p_dwFlags, p_iDelta);
}

bool ZslNative_CCameraControllerModule_OnOtherMsg(cln::CCameraControllerModule* p_pxSelf, uint32_t p_dwType,
                                                  uint32_t p_dwFlags, int32_t p_iKey, int32_t p_iX, int32_t p_iY)
{
    // Scripts pass the type unsigned while the native event takes it signed. The bits are kept, so
    // 0xFFFFFFFF arrives as -1, and values up to 0x7FFFFFFF are unchanged.
    return p_pxSelf->OnOtherMsg(static_cast<int32_t>(p_dwType), p_dwFlags, p_iKey, p_iX, p_iY);
}

void ZslNative_CCameraControllerModule_OnSetCamera(cln::CCameraControllerModule* p_pxSelf,
                                                   Vesk::CCameraParams* p_pxCamera)
{
    OnCameraCopy(p_pxCamera, [&](cln::CCamera* p_pxCopy) { p_pxSelf->OnSetCamera(p_pxCopy); });
}

// The controller argument is unnamed and dropped, because the native event takes none. Passing a
// controller here does not hand it to the module; SetParent is the call that does.
void ZslNative_CCameraControllerModule_OnSetParent(cln::CCameraControllerModule* p_pxSelf, cln::CCameraControllerBase*)
{
    p_pxSelf->OnSetParent();
}

bool ZslNative_CCameraControllerModule_OnTick(cln::CCameraControllerModule* p_pxSelf)
{
    return p_pxSelf->OnTick();
}

void ZslNative_CCameraControllerModule_PreActivate(cln::CCameraControllerModule* p_pxSelf,
                                                   Vesk::CCameraParams* p_pxCamera)
{
    OnCameraCopy(p_pxCamera, [&](cln::CCamera* p_pxCopy) { p_pxSelf->PreActivate(p_pxCopy); });
}

bool ZslNative_CCameraControllerModule_SetCurvePoint(cln::CCameraControllerModule* p_pxSelf, int32_t p_iIdx,
                                                     float p_fPos, float p_fValue)
{
    return p_pxSelf->SetCurvePoint(p_iIdx, p_fPos, p_fValue);
}

void ZslNative_CCameraControllerModule_SetParent(cln::CCameraControllerModule* p_pxSelf,
                                                 cln::CCameraControllerBase* p_pxParent)
{
    p_pxSelf->SetParent(p_pxParent);
}

bool ZslNative_CCameraControllerModule_Shut(cln::CCameraControllerModule* p_pxSelf)
{
    return p_pxSelf->Shut();
}

// The module's own vector, the same storage as member index 12. Nothing is normalised or
// recomputed here when a script writes to it.
Vec3* ZslNative_CCameraControllerModule_Up(cln::CCameraControllerModule* p_pxSelf)
{
    return &p_pxSelf->m_vUp;
}

void ZslNative_CCameraControllerModule_UpdateDirections(cln::CCameraControllerModule* p_pxSelf)
{
    p_pxSelf->UpdateDirections();
}

void ZslNative_CCameraControllerModule_UpdateFromCamera(cln::CCameraControllerModule* p_pxSelf,
                                                        Vesk::CCameraParams* p_pxCamera)
{
    // Although the call reads as one-way, the camera passes through the copy helper too, so its
    // four fields are written back afterwards even if the module left them alone.
    OnCameraCopy(p_pxCamera, [&](cln::CCamera* p_pxCopy) { p_pxSelf->UpdateFromCamera(p_pxCopy); });
}

// ---- CCameraAnim ----

cln::CCameraAnim* ZslNative_CCameraAnim_constructor(CClassInstance*)
{
    // Without a client host both sources are null and the animation object is still made. The
    // script instance is not attached, unlike in the module's constructor.
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    return new cln::CCameraAnim(pxHost != nullptr ? pxHost->GetCameraAnimGfx() : nullptr,
                                pxHost != nullptr ? pxHost->GetCameraAnimData() : nullptr);
}

void ZslNative_CCameraAnim_Clear(cln::CCameraAnim* p_pxSelf)
{
    p_pxSelf->Clear();
}

bool ZslNative_CCameraAnim_Init(cln::CCameraAnim* p_pxSelf, const YStr& p_krsName, const YStr& p_krsAnim)
{
    return p_pxSelf->Init(p_krsName, p_krsAnim);
}

bool ZslNative_CCameraAnim_Initialized(cln::CCameraAnim* p_pxSelf)
{
    // An entry id of -1 stands for no entry; any other id, 0 included, counts as initialised.
    return p_pxSelf->GetEntryId() != -1;
}

bool ZslNative_CCameraAnim_SetUpCamera(cln::CCameraAnim* p_pxSelf, Vesk::CCameraParams& p_rxCam, float p_fTime,
                                       const Vec3& p_krvOffset)
{
    // Checked before the camera is copied, so a NaN or infinite time or offset leaves the script's
    // camera untouched. The false returned here looks the same as a failure of the animation
    // itself; the log line tells them apart.
    if (!cln::CameraFinite(p_fTime) || !cln::CameraFinite(p_krvOffset)) {
        YLogHook::Log(cln::kpkCameraControllerChannel, kiLogWarn, "SetUpCamera: time or offset is not finite: refused");
        return false;
    }
    // The helper returns nothing, so the lambda carries the result out through this variable.
    // p_rxCam is a reference, hence the helper always passes a copy and the lambda can dereference
    // it. The copy is written back on false as well, with whatever the animation left in it.
    bool bDone = false;
    OnCameraCopy(&p_rxCam,
                 [&](cln::CCamera* p_pxCopy) { bDone = p_pxSelf->SetUpCamera(*p_pxCopy, p_fTime, p_krvOffset); });
    return bDone;
}

bool ZslNative_CCameraAnim_SetUpCamera_2(cln::CCameraAnim* p_pxSelf, Vesk::CCameraParams& p_rxCam, float p_fTime)
{
    // A zero offset passes the finite check, so here only the time can cause a refusal. Going
    // through the full version keeps the check and the write-back in one place.
    return ZslNative_CCameraAnim_SetUpCamera(p_pxSelf, p_rxCam, p_fTime, Vec3(0.0F, 0.0F, 0.0F));
}
