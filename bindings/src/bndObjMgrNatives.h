#pragma once
// The object manager's script classes: their native types and the lives
// their wrappers are tied to.
#include "clnObjects/clnGhost.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjOverlays.h"
#include "clnObjects/clnObjPlaceCheckerCln.h"
#include "clnObjects/clnObjRenderIf.h"
#include "zem/zemScriptLives.h"
#include "zsl/zslBindCall.h"

#include <vector>

namespace bnd {

// The hit-test list: the pick records a script sorts, or a script's own
// list. References to entries die with every change of the entries; the
// event's list dies when the event ends.
struct CHitTestList
{
    std::vector<cln::TObjPickRecord> m_vxEntries;
    ZEM::CEntryLife m_xEntryLife;
    ZEM::CRecordLife m_xScriptLife;
};

}  // namespace bnd

// Wrappers of the manager and of its overlay items report VM error 4 once
// the item is deleted.
template <>
struct CZslNativeLife<CObjMgr>
{
    static CClassInstance::CLifePtr Of(const CObjMgr* p_pkMgr) { return p_pkMgr->GetScriptLife(); }
};
template <>
struct CZslNativeLife<cln::CInfoIcon>
{
    static CClassInstance::CLifePtr Of(const cln::CInfoIcon* p_pkIcon) { return p_pkIcon->GetScriptLife(); }
};
template <>
struct CZslNativeLife<cln::CInfoText>
{
    static CClassInstance::CLifePtr Of(const cln::CInfoText* p_pkText) { return p_pkText->m_xScriptLife.Get(); }
};
template <>
struct CZslNativeLife<cln::CObjLineConnection>
{
    static CClassInstance::CLifePtr Of(const cln::CObjLineConnection* p_pkLine)
    {
        return p_pkLine->m_xScriptLife.Get();
    }
};
template <>
struct CZslNativeLife<cln::CWaypoint>
{
    static CClassInstance::CLifePtr Of(const cln::CWaypoint* p_pkPoint) { return p_pkPoint->m_xScriptLife.Get(); }
};
template <>
struct CZslNativeLife<bnd::CHitTestList>
{
    static CClassInstance::CLifePtr Of(const bnd::CHitTestList* p_pkList) { return p_pkList->m_xScriptLife.Get(); }
};
