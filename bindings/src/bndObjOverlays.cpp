// The overlay items the object manager owns, as scripts hold them: info
// icons, info texts, line connections and the waypoint path. Their wrappers
// report VM error 4 once the manager deleted the item.
#include "bndClient.zslbind.h"
#include "clnObjects/clnObj.h"
#include "zsl/zslVMError.h"

namespace {

// The same unchecked downcast as BndMgrObj, so the object has to be a CObj. Null stays null, which
// means a setter called with a null object passes null on to the overlay item.
const CObj* BndOverlayObj(const ZEM::CObjBase* p_pkObj)
{
    return static_cast<const CObj*>(p_pkObj);
}

// Turns the script's colour into the packed ARGB value the overlay setters take. It reads the
// YColor in place, so the pointer must be non-null and properly aligned, whereas CGhost_SetColor
// copies the bytes first.
uint32_t BndOverlayColor(const void* p_pkColor)
{
    return static_cast<const YColor*>(p_pkColor)->GetARGB();
}

}  // namespace

// The client object is returned as its shared part, the type script wrappers are built on.
// BndOverlayObj makes the opposite conversion in the setters.
ZEM::CObjBase* ZslNative_CObjMgr_CObjLineConnection_GetObject1(cln::CObjLineConnection* p_pxSelf)
{
    return p_pxSelf->GetObject1();
}

ZEM::CObjBase* ZslNative_CObjMgr_CObjLineConnection_GetObject2(cln::CObjLineConnection* p_pxSelf)
{
    return p_pxSelf->GetObject2();
}

void ZslNative_CObjMgr_CObjLineConnection_SetObject1(cln::CObjLineConnection* p_pxSelf, ZEM::CObjBase* p_pxObj)
{
    p_pxSelf->SetObject1(BndOverlayObj(p_pxObj));
}

void ZslNative_CObjMgr_CObjLineConnection_SetObject2(cln::CObjLineConnection* p_pxSelf, ZEM::CObjBase* p_pxObj)
{
    p_pxSelf->SetObject2(BndOverlayObj(p_pxObj));
}

void ZslNative_CObjMgr_CInfoIcon_AddIcon(cln::CInfoIcon* p_pxSelf, int32_t p_iIconIndex)
{
    p_pxSelf->AddIcon(p_iIconIndex);
}

void ZslNative_CObjMgr_CInfoIcon_Clear(cln::CInfoIcon* p_pxSelf)
{
    p_pxSelf->Clear();
}

int32_t ZslNative_CObjMgr_CInfoIcon_GetNumIcons(cln::CInfoIcon* p_pxSelf)
{
    return p_pxSelf->GetNumIcons();
}

// Two plain integers in a fixed order: first the entry to replace, then the icon that takes its
// place. Swapping them would still compile.
void ZslNative_CObjMgr_CInfoIcon_ReplaceIcon(cln::CInfoIcon* p_pxSelf, int32_t p_iIndex, int32_t p_iIconIndex)
{
    p_pxSelf->ReplaceIcon(p_iIndex, p_iIconIndex);
}

void ZslNative_CObjMgr_CInfoIcon_SetAdditive(cln::CInfoIcon* p_pxSelf, bool p_bAdditive)
{
    p_pxSelf->SetAdditive(p_bAdditive);
}

// An icon has three colours, each with its own setter; all of them go through BndOverlayColor.
void ZslNative_CObjMgr_CInfoIcon_SetColor1(cln::CInfoIcon* p_pxSelf, const void* p_xColor1)
{
    p_pxSelf->SetColor1(BndOverlayColor(p_xColor1));
}

void ZslNative_CObjMgr_CInfoIcon_SetColor2(cln::CInfoIcon* p_pxSelf, const void* p_xColor2)
{
    p_pxSelf->SetColor2(BndOverlayColor(p_xColor2));
}

void ZslNative_CObjMgr_CInfoIcon_SetColor3(cln::CInfoIcon* p_pxSelf, const void* p_xColor3)
{
    p_pxSelf->SetColor3(BndOverlayColor(p_xColor3));
}

void ZslNative_CObjMgr_CInfoIcon_SetDrift(cln::CInfoIcon* p_pxSelf, const Vec3& p_kvrDrift)
{
    p_pxSelf->SetDrift(p_kvrDrift);
}

void ZslNative_CObjMgr_CInfoIcon_SetHSpacing(cln::CInfoIcon* p_pxSelf, float p_fSpacing)
{
    p_pxSelf->SetHSpacing(p_fSpacing);
}

void ZslNative_CObjMgr_CInfoIcon_SetObject(cln::CInfoIcon* p_pxSelf, ZEM::CObjBase* p_pxObj)
{
    p_pxSelf->SetObject(BndOverlayObj(p_pxObj));
}

void ZslNative_CObjMgr_CInfoIcon_SetPos(cln::CInfoIcon* p_pxSelf, const Vec3& p_kvrPos)
{
    p_pxSelf->SetPos(p_kvrPos);
}

void ZslNative_CObjMgr_CInfoIcon_SetScaleMode(cln::CInfoIcon* p_pxSelf, int32_t p_iMode)
{
    p_pxSelf->SetScaleMode(p_iMode);
}

// The icon takes width and height as separate floats, so the script's Vec2 is split into x and y.
void ZslNative_CObjMgr_CInfoIcon_SetSize(cln::CInfoIcon* p_pxSelf, const Vec2& p_kvrSize)
{
    p_pxSelf->SetSize(p_kvrSize.x, p_kvrSize.y);
}

void ZslNative_CObjMgr_CInfoIcon_SetTimeToLive(cln::CInfoIcon* p_pxSelf, float p_fSeconds)
{
    p_pxSelf->SetTimeToLive(p_fSeconds);
}

void ZslNative_CObjMgr_CInfoText_SetColor(cln::CInfoText* p_pxSelf, const void* p_xColor)
{
    p_pxSelf->SetColor(BndOverlayColor(p_xColor));
}

void ZslNative_CObjMgr_CInfoText_SetObject(cln::CInfoText* p_pxSelf, ZEM::CObjBase* p_pxObj)
{
    p_pxSelf->SetObject(BndOverlayObj(p_pxObj));
}

void ZslNative_CObjMgr_CInfoText_SetPos(cln::CInfoText* p_pxSelf, const Vec3& p_kvrPos)
{
    p_pxSelf->SetPos(p_kvrPos);
}

void ZslNative_CObjMgr_CInfoText_SetText(cln::CInfoText* p_pxSelf, const YStr& p_ksrText)
{
    p_pxSelf->SetText(p_ksrText);
}

void ZslNative_CObjMgr_CWaypointPath_AddWaypoint(cln::CWaypointPath* p_pxSelf, const Vec3& p_vP)
{
    p_pxSelf->AddWaypoint(p_vP);
}

// Position references handed out by GetWaypoint hang on the single waypoint's life, not on the
// path's. They can therefore end here while the script's wrapper of the path stays usable.
void ZslNative_CObjMgr_CWaypointPath_Clear(cln::CWaypointPath* p_pxSelf)
{
    p_pxSelf->Clear();
}

bool ZslNative_CObjMgr_CWaypointPath_GetDraw(cln::CWaypointPath* p_pxSelf)
{
    return p_pxSelf->GetDraw();
}

// The waypoint's own position: writing through it moves the waypoint, and
// the reference dies with the waypoint.
CInstVec3::ValueType* ZslNative_CObjMgr_CWaypointPath_GetWaypoint(cln::CWaypointPath* p_pxSelf, CBindCall& p_rxCall,
                                                                  int32_t p_iIdx)
{
    // The path's lookup doubles as the range test: it gives null for an index that has no
    // waypoint, so no separate comparison with NumWaypoints is needed.
    cln::CWaypoint* pxPoint = p_pxSelf->GetWaypoint(p_iIdx);
    if (pxPoint == nullptr) {
        p_rxCall.Raise(kiVMErrArrayBounds);
        // Leaving right after Raise matters, since the lines below would dereference the null
        // waypoint.
        return nullptr;
    }
    // Tied to the waypoint's life and not the manager's, because RemWaypoint can delete the point
    // while manager and path live on. With the manager's life a script could write into a deleted
    // waypoint.
    p_rxCall.TieResult(pxPoint->m_xScriptLife.Get());
    // The address of the member itself rather than a copy, which is what lets a script's write
    // move the waypoint.
    return &pxPoint->m_vPos;
}

int32_t ZslNative_CObjMgr_CWaypointPath_NumWaypoints(cln::CWaypointPath* p_pxSelf)
{
    return p_pxSelf->NumWaypoints();
}

void ZslNative_CObjMgr_CWaypointPath_RemWaypoint(cln::CWaypointPath* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx)
{
    // The lookup serves only as an index test here; its result is not kept. RemWaypoint is thus
    // reached only with an index that has a waypoint, and a bad index raises the same error as in
    // GetWaypoint.
    if (p_pxSelf->GetWaypoint(p_iIdx) == nullptr) {
        p_rxCall.Raise(kiVMErrArrayBounds);
        return;
    }
    p_pxSelf->RemWaypoint(p_iIdx);
}

void ZslNative_CObjMgr_CWaypointPath_SetDraw(cln::CWaypointPath* p_pxSelf, bool p_bDraw)
{
    p_pxSelf->SetDraw(p_bDraw);
}
