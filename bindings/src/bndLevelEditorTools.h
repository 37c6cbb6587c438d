#pragma once
// The level editor's tools as its scripts make them: level templates over
// the running editor's terrain and link, and transform controllers whose
// script class may bring its own pivot and drag events.
#include "bndCameraNatives.h"
#include "clnApp/clnObjTransformController.h"
#include "clnApp/clnTransformController.h"
#include "editor/clnLevelTemplate.h"
#include "yem/yQuat.h"
#include "yem/yVec.h"

class CClassInstance;

namespace bnd {

// Script method indices of the controller's overridable operations.
// clang-format off
enum ETransformSlot : int32_t
{
    keXformGetPos      = 8,
    keXformGetRot      = 9,
    keXformOnBeginDrag = 13,
    keXformOnEndDrag   = 14,
    keXformOnRotate    = 15,
    keXformOnTranslate = 16,
};
// clang-format on

// What a script's base call reaches: the native operations of the actual
// controller class, never the script's own again.
class ITransformNativeSide
{
public:
    virtual ~ITransformNativeSide() = default;
    virtual Vec3 NativeGetPos() = 0;
    virtual Quat NativeGetRot() = 0;
    virtual void NativeOnBeginDrag() = 0;
    virtual void NativeOnEndDrag() = 0;
    virtual void NativeOnRotate(const Quat& p_krxDiff) = 0;
    virtual void NativeOnTranslate(const Vec3& p_krvDiff) = 0;
};

// Calls of one script object's methods on its process's default context.
class CTransformScriptCalls
{
public:
    explicit CTransformScriptCalls(CClassInstance* p_pxScript) : m_pxScript(p_pxScript) {}

    // False when the call did not run.
    bool GetPos(Vec3& po_rvPos) const;
    bool GetRot(Quat& po_rxRot) const;
    bool Event(int32_t p_iSlot) const;
    bool Rotate(const Quat& p_krxDiff) const;
    bool Translate(const Vec3& p_krvDiff) const;

private:
    CClassInstance* m_pxScript;
};

// A script-made controller: the drag asks the script object, whose
// methods end in the native ones unless the script class overrides them.
template <class TBase>
class CScriptTransform final : public TBase, public ITransformNativeSide, public CDesktopInputLink
{
public:
    template <class... TArgs>
    explicit CScriptTransform(CClassInstance* p_pxScript, TArgs... p_xArgs)
        : TBase(p_xArgs...), CDesktopInputLink(p_pxScript), m_xCalls(p_pxScript)
    {
        TBase::AttachScriptObject(p_pxScript);
    }

    Vec3 GetPos() override
    {
        Vec3 vPos = cln::CTransformController::NoPivot();
        return m_xCalls.GetPos(vPos) ? vPos : cln::CTransformController::NoPivot();
    }
    Quat GetRot() override
    {
        Quat xRot;
        return m_xCalls.GetRot(xRot) ? xRot : Quat();
    }
    void OnBeginDrag() override { m_xCalls.Event(keXformOnBeginDrag); }
    void OnEndDrag() override { m_xCalls.Event(keXformOnEndDrag); }
    void OnRotate(const Quat& p_krxDiff) override { m_xCalls.Rotate(p_krxDiff); }
    void OnTranslate(const Vec3& p_krvDiff) override { m_xCalls.Translate(p_krvDiff); }

    Vec3 NativeGetPos() override { return TBase::GetPos(); }
    Quat NativeGetRot() override { return TBase::GetRot(); }
    void NativeOnBeginDrag() override { TBase::OnBeginDrag(); }
    void NativeOnEndDrag() override { TBase::OnEndDrag(); }
    void NativeOnRotate(const Quat& p_krxDiff) override { TBase::OnRotate(p_krxDiff); }
    void NativeOnTranslate(const Vec3& p_krvDiff) override { TBase::OnTranslate(p_krvDiff); }

private:
    CTransformScriptCalls m_xCalls;
};

// A template the editor's scripts make works on the running editor's
// terrain and data folder and sends through the editor's link.
cln::SLevelTemplateEnv ScriptTemplateEnv();

}  // namespace bnd

template <>
struct CZslNativeLife<cln::CTransformController>
{
    static CClassInstance::CLifePtr Of(const cln::CTransformController* p_pk) { return p_pk->m_xScriptLife.Get(); }
};

template <>
struct CZslNativeLife<cln::CObjTransformController>
{
    static CClassInstance::CLifePtr Of(const cln::CObjTransformController* p_pk) { return p_pk->m_xScriptLife.Get(); }
};
