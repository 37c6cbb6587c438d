#pragma once
// The native types behind the client object classes: the client object as
// its shared part, the ghost and the client's placement checker.
#include "clnObjects/clnGhost.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjPlaceCheckerCln.h"
#include "zem/zemObjBase.h"
#include "zsl/zslBindCall.h"

// A ghost dies with the manager's DeleteGhost; its wrappers then report
// error 4.
template <>
struct CZslNativeLife<CGhost>
{
    static CClassInstance::CLifePtr Of(const CGhost* p_pkGhost) { return p_pkGhost->GetScriptLife(); }
};

namespace bnd {

// The client object behind a CObj wrapper's shared part; null for another
// kind of shared object.
inline CObj* ClientObj(ZEM::CObjBase* p_pxObj)
{
    return dynamic_cast<CObj*>(p_pxObj);
}

}  // namespace bnd
