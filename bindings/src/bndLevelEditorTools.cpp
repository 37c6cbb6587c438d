// The level editor's tools for its scripts: level templates, the transform
// controllers and the level picture.
#include "bndLevelEditor.zslbind.h"
#include "bndLevelEditorNatives.h"
#include "bndLevelEditorTools.h"

#include "clnApp/clnClientMode.h"
#include "clnApp/clnClientWrap.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslPtrMember.h"
#include "zsl/zslProcess.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslValue.h"

// The base library's Quat class, for the turn handed to a script.
extern int32_t ZslGwid_Quat;

namespace {

constexpr const char* kpkToolsChannel = "Zem.Client.Leveleditor.Tools";

// Sends through the running editor's link; nothing without an editor.
class CEditorTemplateSender final : public cln::IScapeCmdSender
{
public:
    // The editor is looked up on each send, so the sender keeps no pointer to an editor that may
    // have gone since. The result is false both when no editor runs and when the editor's own send
    // reports false; a caller cannot tell the two apart.
    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        CLevelEditorInst* pxEditor = bnd::CurrentLevelEditor();
        return pxEditor != nullptr && pxEditor->SendToServer(p_krMsg);
    }
};

// The one sender is a function-local static because ScriptTemplateEnv hands out its address: the
// pointer has to stay good for as long as a template may still send.
CEditorTemplateSender& TemplateSender()
{
    static CEditorTemplateSender s_xSender;
    return s_xSender;
}

// The result word of a finished call holds a value instance the caller owns.
template <class T>
bool TakeResultValue(CVMContext& p_rxContext, const CScriptValue& p_krResult, T& po_rxValue)
{
    // The payload is read as a pointer to the returned script instance, and that instance's native
    // pointer as a T. The cast is unchecked, so T must match what the called method returns: Vec3
    // for the position slot, Quat for the rotation slot.
    auto* pxResult = PointerFromCell<CClassInstance>(p_krResult.GetPayload());
    const T* pkValue = pxResult != nullptr ? static_cast<const T*>(pxResult->GetNativePtr()) : nullptr;
    if (pkValue != nullptr) {
        // The value is copied out before the instance is deleted below, because pkValue points at
        // data reached through that instance.
        po_rxValue = *pkValue;
    }
    // This runs even when the instance had no native value, so a failed read still releases the
    // result. The instance is first taken from the context's temporaries and only then deleted, so
    // that the context no longer lists it when it goes.
    if (pxResult != nullptr) {
        p_rxContext.TakeTemporary(pxResult);
        p_rxContext.DeleteInstance(pxResult);
    }
    // By now the instance is gone, so pkValue may only be compared with null here, not read.
    return pkValue != nullptr;
}

// All script calls of this file pass through here. A null script object or one without a process
// gives false before anything is called; otherwise the result is that of CallWithArgs. A null
// argument list or result is what the callers pass for a method that takes nothing or whose result
// they drop.
bool RunScript(CClassInstance* p_pxScript, int32_t p_iSlot, const DynArray<CScriptValue>* p_pkArgs,
               CScriptValue* p_pxResult)
{
    CZSLProcess* pxProcess = p_pxScript != nullptr ? p_pxScript->m_pxProcess : nullptr;
    return pxProcess != nullptr && p_pxScript->CallWithArgs(p_iSlot, p_pkArgs, p_pxResult, pxProcess->GetDefCtx());
}

// ITransformNativeSide is no base of CTransformController, so only a dynamic_cast on the actual
// object can get from one to the other. It succeeds for a CScriptTransform, which derives from
// both, and gives null for a controller without the native side; callers then use the plain
// method.
bnd::ITransformNativeSide* NativeSide(cln::CTransformController* p_pxSelf)
{
    return dynamic_cast<bnd::ITransformNativeSide*>(p_pxSelf);
}

}  // namespace

namespace bnd {

// The order of the two operands matters: once RunScript has returned true, the script object and
// its process are known to be non-null, so the second operand may follow both pointers. When
// either step fails the output is left as it was, and CScriptTransform::GetPos answers NoPivot
// instead.
bool CTransformScriptCalls::GetPos(Vec3& po_rvPos) const
{
    CScriptValue xResult;
    return RunScript(m_pxScript, keXformGetPos, nullptr, &xResult) &&
           TakeResultValue(m_pxScript->m_pxProcess->GetDefCtx(), xResult, po_rvPos);
}

// Works as GetPos does, with a Quat as the result type. On false the output is untouched and
// CScriptTransform::GetRot falls back to a default Quat.
bool CTransformScriptCalls::GetRot(Quat& po_rxRot) const
{
    CScriptValue xResult;
    return RunScript(m_pxScript, keXformGetRot, nullptr, &xResult) &&
           TakeResultValue(m_pxScript->m_pxProcess->GetDefCtx(), xResult, po_rxRot);
}

// For the methods without arguments, begin and end of a drag (slots 13 and 14); whatever the
// script returns is dropped.
bool CTransformScriptCalls::Event(int32_t p_iSlot) const
{
    return RunScript(m_pxScript, p_iSlot, nullptr, nullptr);
}

bool CTransformScriptCalls::Rotate(const Quat& p_krxDiff) const
{
    // The process is needed here already, before RunScript makes its own check, because the
    // argument wrapper is created in it.
    CZSLProcess* pxProcess = m_pxScript != nullptr ? m_pxScript->m_pxProcess : nullptr;
    if (pxProcess == nullptr) {
        return false;
    }
    // The script sees a copy for the call.
    Quat xDiff = p_krxDiff;
    // The wrapper borrows the address of xDiff instead of owning a Quat. A script that changes its
    // argument changes this local only, not the caller's rotation, and the wrapper must not be
    // used after this function returns.
    CClassInstance* pxArg = ZslNewBorrowingWrapper(pxProcess, ZslTypeOfGlobalId(pxProcess, ZslGwid_Quat), &xDiff);
    if (pxArg == nullptr) {
        YLogHook::Log(cln::kpkTransformChannel, kiLogWarn, "no Quat class: the script's OnRotate is not called");
        return false;
    }
    DynArray<CScriptValue> vxArgs;
    vxArgs.AddEntry(CScriptValue(pxArg));
    const bool bRan = RunScript(m_pxScript, keXformOnRotate, &vxArgs, nullptr);
    // The wrapper goes only after the call has finished and while xDiff is still in scope, whether
    // or not the script ran.
    delete pxArg;
    return bRan;
}

// Unlike a rotation, the offset needs no wrapper instance: its three components travel inside a
// single script value, so there is one argument and nothing to delete afterwards.
bool CTransformScriptCalls::Translate(const Vec3& p_krvDiff) const
{
    DynArray<CScriptValue> vxArgs;
    vxArgs.AddEntry(CScriptValue(p_krvDiff.x, p_krvDiff.y, p_krvDiff.z));
    return RunScript(m_pxScript, keXformOnTranslate, &vxArgs, nullptr);
}

// Called once for each template a script makes. Without an editor the default environment is
// returned after a warning, so the template object still exists for the script.
cln::SLevelTemplateEnv ScriptTemplateEnv()
{
    cln::SLevelTemplateEnv xEnv;
    CLevelEditorInst* pxEditor = CurrentLevelEditor();
    if (pxEditor == nullptr) {
        YLogHook::Log(kpkToolsChannel, kiLogWarn, "a level template outside the level editor works on nothing");
        return xEnv;
    }
    cln::CScapeMgrLE* pxScape = pxEditor->GetScapeMgrLE();
    // The terrain is looked up once, here, and may be null while the sender and data root are
    // still set. The sender, by contrast, finds its editor anew for each message.
    xEnv.m_pxTerrain = pxScape != nullptr ? &pxScape->GetTerrain() : nullptr;
    xEnv.m_pxSender = &TemplateSender();
    xEnv.m_sDataRoot = pxEditor->GetDataRoot();
    return xEnv;
}

}  // namespace bnd

// ---- CLevelTemplate ----

cln::CLevelTemplate* ZslNative_CLevelTemplate_constructor(CClassInstance*)
{
    return new cln::CLevelTemplate(bnd::ScriptTemplateEnv());
}

void ZslNative_CLevelTemplate_Apply(cln::CLevelTemplate* p_pxSelf, int32_t p_iBlockX, int32_t p_iBlockY)
{
    p_pxSelf->Apply(p_iBlockX, p_iBlockY);
}

void ZslNative_CLevelTemplate_Clear(cln::CLevelTemplate* p_pxSelf)
{
    p_pxSelf->Clear();
}

int32_t ZslNative_CLevelTemplate_GetHeight(cln::CLevelTemplate* p_pxSelf)
{
    return p_pxSelf->GetHeight();
}

int32_t ZslNative_CLevelTemplate_GetNumObjects(cln::CLevelTemplate* p_pxSelf)
{
    return p_pxSelf->GetNumObjects();
}

// The template writes both coordinates through references, so they go to locals first; this lets a
// script call leave out either output by passing null.
void ZslNative_CLevelTemplate_GetShowPos(cln::CLevelTemplate* p_pxSelf, int32_t* po_irBlockX, int32_t* po_irBlockY)
{
    int32_t iX = 0;
    int32_t iY = 0;
    p_pxSelf->GetShowPos(iX, iY);
    if (po_irBlockX != nullptr) {
        *po_irBlockX = iX;
    }
    if (po_irBlockY != nullptr) {
        *po_irBlockY = iY;
    }
}

int32_t ZslNative_CLevelTemplate_GetWidth(cln::CLevelTemplate* p_pxSelf)
{
    return p_pxSelf->GetWidth();
}

void ZslNative_CLevelTemplate_Hide(cln::CLevelTemplate* p_pxSelf)
{
    p_pxSelf->Hide();
}

void ZslNative_CLevelTemplate_Init(cln::CLevelTemplate* p_pxSelf, int32_t p_iBlockX, int32_t p_iBlockY,
                                   int32_t p_iWidthInBlocks, int32_t p_iHeightInBlocks)
{
    p_pxSelf->Init(p_iBlockX, p_iBlockY, p_iWidthInBlocks, p_iHeightInBlocks);
}

bool ZslNative_CLevelTemplate_Load(cln::CLevelTemplate* p_pxSelf, const YStr& p_ksrFile)
{
    return p_pxSelf->Load(p_ksrFile);
}

void ZslNative_CLevelTemplate_Mirror(cln::CLevelTemplate* p_pxSelf, bool p_bHorizontal)
{
    p_pxSelf->Mirror(p_bHorizontal);
}

void ZslNative_CLevelTemplate_Rotate90(cln::CLevelTemplate* p_pxSelf)
{
    p_pxSelf->Rotate90();
}

bool ZslNative_CLevelTemplate_Save(cln::CLevelTemplate* p_pxSelf, const YStr& p_ksrFile)
{
    return p_pxSelf->Save(p_ksrFile);
}

void ZslNative_CLevelTemplate_SetShowPos(cln::CLevelTemplate* p_pxSelf, int32_t p_iBlockX, int32_t p_iBlockY)
{
    p_pxSelf->SetShowPos(p_iBlockX, p_iBlockY);
}

void ZslNative_CLevelTemplate_Show(cln::CLevelTemplate* p_pxSelf)
{
    p_pxSelf->Show();
}

// ---- CLevelEditorWrap.GenerateLevelPic ----

void ZslNative_CLevelEditorWrap_GenerateLevelPic(int32_t p_iSize, const YStr& p_ksrFilename)
{
    // The picture belongs to the editor and not to a script object, so there is no self argument;
    // without an editor the call ends in a warning and no file is asked for.
    CLevelEditorInst* pxEditor = bnd::CurrentLevelEditor();
    if (pxEditor == nullptr) {
        YLogHook::Log(kpkToolsChannel, kiLogWarn, "GenerateLevelPic outside the level editor: no picture");
        return;
    }
    pxEditor->GenerateLevelPic(p_iSize, p_ksrFilename);
}

// ---- CTransformController ----

cln::CTransformController* ZslNative_CTransformController_constructor(CClassInstance* p_pxSelf)
{
    // The script calls must go to the root holder where the instance has one, and to the instance
    // itself otherwise. The chosen object is the one CScriptTransform asks for the pivot and drag
    // methods, so passing the wrong one would miss a script class's overrides.
    CClassInstance* pxScript = p_pxSelf->m_pxRootHolder != nullptr ? p_pxSelf->m_pxRootHolder : p_pxSelf;
    return new bnd::CScriptTransform<cln::CTransformController>(pxScript);
}

// This call and the axis, state and local-transform accessors below go straight to the controller.
// CScriptTransform does not override them, so they cannot lead back into the script as the pivot
// and drag methods can.
void ZslNative_CTransformController_Activate(cln::CTransformController* p_pxSelf, bool p_bActivate)
{
    p_pxSelf->Activate(p_bActivate);
}

uint32_t ZslNative_CTransformController_GetDisabledAxis(cln::CTransformController* p_pxSelf)
{
    return p_pxSelf->GetDisabledAxis();
}

bool ZslNative_CTransformController_GetLocalTransform(cln::CTransformController* p_pxSelf)
{
    return p_pxSelf->GetLocalTransform();
}

// The script's base call lands here. Calling the virtual GetPos on a CScriptTransform would run
// script slot 8 again and recurse without end, so the native side is asked instead. A drag thus
// goes from GetPos to slot 8, to this function if the script class has no override, then to
// NativeGetPos and TBase::GetPos.
Vec3 ZslNative_CTransformController_GetPos(cln::CTransformController* p_pxSelf)
{
    bnd::ITransformNativeSide* pxNative = NativeSide(p_pxSelf);
    return pxNative != nullptr ? pxNative->NativeGetPos() : p_pxSelf->GetPos();
}

// Same detour as GetPos, for slot 9: the virtual GetRot would re-enter the script method that is
// calling.
Quat ZslNative_CTransformController_GetRot(cln::CTransformController* p_pxSelf)
{
    bnd::ITransformNativeSide* pxNative = NativeSide(p_pxSelf);
    return pxNative != nullptr ? pxNative->NativeGetRot() : p_pxSelf->GetRot();
}

uint32_t ZslNative_CTransformController_GetRotateAxis(cln::CTransformController* p_pxSelf)
{
    return p_pxSelf->GetRotateAxis();
}

int32_t ZslNative_CTransformController_GetTransformState(cln::CTransformController* p_pxSelf)
{
    return p_pxSelf->GetTransformState();
}

uint32_t ZslNative_CTransformController_GetTranslateAxis(cln::CTransformController* p_pxSelf)
{
    return p_pxSelf->GetTranslateAxis();
}

// The native side comes first and the return is essential: falling through to the virtual
// OnBeginDrag would call script slot 13 again.
void ZslNative_CTransformController_OnBeginDrag(cln::CTransformController* p_pxSelf)
{
    if (bnd::ITransformNativeSide* pxNative = NativeSide(p_pxSelf)) {
        pxNative->NativeOnBeginDrag();
        return;
    }
    p_pxSelf->OnBeginDrag();
}

void ZslNative_CTransformController_OnEndDrag(cln::CTransformController* p_pxSelf)
{
    if (bnd::ITransformNativeSide* pxNative = NativeSide(p_pxSelf)) {
        pxNative->NativeOnEndDrag();
        return;
    }
    p_pxSelf->OnEndDrag();
}

// The rotation reaches the base class directly; through the virtual OnRotate it would be wrapped
// by CTransformScriptCalls::Rotate and sent to the script once more.
void ZslNative_CTransformController_OnRotate(cln::CTransformController* p_pxSelf, const Quat& p_kqrRot)
{
    if (bnd::ITransformNativeSide* pxNative = NativeSide(p_pxSelf)) {
        pxNative->NativeOnRotate(p_kqrRot);
        return;
    }
    p_pxSelf->OnRotate(p_kqrRot);
}

// An OnTranslate override that calls its base ends here, and NativeOnTranslate then applies the
// base class's handling once, without another trip to slot 16.
void ZslNative_CTransformController_OnTranslate(cln::CTransformController* p_pxSelf, const Vec3& p_kvrDiff)
{
    if (bnd::ITransformNativeSide* pxNative = NativeSide(p_pxSelf)) {
        pxNative->NativeOnTranslate(p_kvrDiff);
        return;
    }
    p_pxSelf->OnTranslate(p_kvrDiff);
}

void ZslNative_CTransformController_SetDisabledAxis(cln::CTransformController* p_pxSelf, uint32_t p_dwAxis)
{
    p_pxSelf->SetDisabledAxis(p_dwAxis);
}

void ZslNative_CTransformController_SetLocalTransform(cln::CTransformController* p_pxSelf, bool p_bVal)
{
    p_pxSelf->SetLocalTransform(p_bVal);
}

void ZslNative_CTransformController_SetRotateAxis(cln::CTransformController* p_pxSelf, uint32_t p_dwAxis)
{
    p_pxSelf->SetRotateAxis(p_dwAxis);
}

void ZslNative_CTransformController_SetTransformState(cln::CTransformController* p_pxSelf, int32_t p_iState)
{
    p_pxSelf->SetTransformState(p_iState);
}

void ZslNative_CTransformController_SetTranslateAxis(cln::CTransformController* p_pxSelf, uint32_t p_dwAxis)
{
    p_pxSelf->SetTranslateAxis(p_dwAxis);
}

// ---- CObjTransformController ----

cln::CObjTransformController* ZslNative_CObjTransformController_constructor(CClassInstance* p_pxSelf)
{
    CClassInstance* pxScript = p_pxSelf->m_pxRootHolder != nullptr ? p_pxSelf->m_pxRootHolder : p_pxSelf;
    // The selection is a member of the current client and is passed by address; the configuration
    // comes from the application's host. The two are independent, so either can be null while the
    // other is set.
    CClient* pxMode = cln::CClientWrap::GetCurrentClient();
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    CObjSelection* pxSelection = pxMode != nullptr ? &pxMode->m_xSelection : nullptr;
    YConfig* pxConfig = pxHost != nullptr ? pxHost->GetConfig() : nullptr;
    // With CObjTransformController as TBase, the native side's calls resolve to that class's pivot
    // and drag methods, so the CTransformController functions above serve this class too.
    return new bnd::CScriptTransform<cln::CObjTransformController>(pxScript, pxSelection, pxConfig);
}
