#pragma once
// The native types behind the client batch's queries, walls, range markers,
// terrain, regions and statistics.
#include "clnApp/clnStatisticMgr.h"
#include "clnObjects/clnGhost.h"
#include "clnObjects/clnObjOverlays.h"
#include "clnObjects/clnRegionMgr.h"
#include "clnObjects/clnScapeMgrCln.h"
// Private to the object library.
#include "clnObjQuery.h"
#include "clnWallMapCln.h"

#include "zsl/zslBindCall.h"

// Wrappers of a range marker report VM error 4 once its manager deleted it.
template <>
struct CZslNativeLife<cln::CRangeMarker>
{
    static CClassInstance::CLifePtr Of(const cln::CRangeMarker* p_pkMarker) { return p_pkMarker->m_xScriptLife.Get(); }
};
