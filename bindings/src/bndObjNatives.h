#pragma once
// The native types behind the client object classes: the client object as
// its shared part, the ghost and the client's placement checker.
#include "clnObjects/clnGhost.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjPlaceCheckerCln.h"
#include "clnWorld/clnEffectObj.h"
#include "zem/zemObjBase.h"
#include "zsl/zslBindCall.h"

// A ghost dies with the manager's DeleteGhost; its wrappers then report
// error 4.
template <>
struct CZslNativeLife<CGhost>
{
    static CClassInstance::CLifePtr Of(const CGhost* p_pkGhost) { return p_pkGhost->GetScriptLife(); }
};

// An effect dies with the object manager's deletion; one that carries a
// script object is handed out as that object.
template <>
struct CZslNativeLife<CEffectObj>
{
    static CClassInstance::CLifePtr Of(const CEffectObj* p_pkEffect) { return p_pkEffect->GetScriptLife(); }
};

template <>
struct CZslScriptObjectOf<CEffectObj>
{
    static CClassInstance* Of(const CEffectObj* p_pkEffect) { return p_pkEffect->GetScriptInstance(); }
};

namespace bnd {

// The client object behind a CObj wrapper's shared part; null for another
// kind of shared object.
inline CObj* ClientObj(ZEM::CObjBase* p_pxObj)
{
    return dynamic_cast<CObj*>(p_pxObj);
}

}  // namespace bnd
