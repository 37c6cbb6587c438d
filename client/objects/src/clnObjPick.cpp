// The hover test and the drag-box marking of the frame render: which
// listed objects lie under the cursor or inside the player's drag box.
#include "clnObjects/clnEvtInterface.h"
#include "clnObjects/clnModeView.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjPick.h"
#include "veskCore/veskCamera.h"
#include "veskCore/veskGeometryIntersect.h"
#include "veskCore/veskSelection.h"
#include "wefa/wefaWindowMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

using Vesk::operator-;

namespace {

// Children of children: a damaged link table must not loop.
constexpr int32_t kiObjPickMaxDepth = 8;

// The squared distance is enough because the results are only ordered and stored, never used as a
// length. A NaN in either point carries through to the result, which PickObj relies on to
// recognise a miss.
float ObjPickDistSq(const Vec3& p_krvA, const Vec3& p_krvB)
{
    const Vec3 vDelta = p_krvA - p_krvB;
    return vDelta.x * vDelta.x + vDelta.y * vDelta.y + vDelta.z * vDelta.z;
}

// The window manager's answer for the cursor; no manager, no interface.
bool ObjPickOverInterface(cln::IObjRenderEnv& p_rxEnv)
{
    if (!Weve::CWindowMgr::Exists()) {
        return false;
    }
    const Weve::CWindowMgr& krWindows = Weve::CWindowMgr::Get();
    const YPnt xMouse = krWindows.GetMousePos();
    const Weve::CWindow* pkWindow = krWindows.GetWindowFromPoint(xMouse);
    const Weve::CWindow* pkDesktop = krWindows.GetHoveredDesktop();
    // With no desktop hovered, the window offset is measured against desktop 0 instead.
    if (pkDesktop == nullptr) {
        pkDesktop = krWindows.GetDesktop(0);
    }
    if (pkWindow == nullptr || pkDesktop == nullptr) {
        return false;
    }
    return cln::CursorOverInterface(pkWindow->GetAbsPos(), pkDesktop->GetAbsPos(), p_rxEnv.GetInterfaceAlpha(xMouse));
}

}  // namespace

namespace cln {

// The differences are taken in 64 bits, so positions far apart cannot overflow. With the desktop
// at (0, 0), a window at (60, 30) has offset 90 and counts as world view at any alpha; one at (60,
// 40) reaches 100 and blocks picking once the alpha is 20 or more.
bool CursorOverInterface(const YPnt& p_krWindowPos, const YPnt& p_krDesktopPos, uint8_t p_byAlpha)
{
    // The desktop itself and windows lying on its corner are the world view.
    const int64_t iOffset = std::llabs(int64_t{p_krWindowPos.x} - p_krDesktopPos.x) +
                            std::llabs(int64_t{p_krWindowPos.y} - p_krDesktopPos.y);
    return iOffset >= kiPickInterfaceOffset && p_byAlpha >= kbyPickInterfaceAlpha;
}

}  // namespace cln

Vesk::COBox CObjMgr::PickBox(const CObj& p_krObj, double p_fTime) const
{
    Vesk::COBox xBox = p_krObj.GetOBox();
    const uint32_t dwFlags = p_krObj.GetFlags();
    if ((dwFlags & ZEM::CObjBase::kdwSwimming) != 0 && (dwFlags & ZEM::CObjBase::kdwCanWalk) == 0) {
        const Vec3 vPos = p_krObj.GetPos();
        xBox.m_vOrigin.z += cln::ObjRenderEnv().GetWaveSeaLevel(vPos.x, vPos.y, p_fTime) - vPos.z;
    }
    return xBox;
}

// Tests one object, then its children depth first. Outside the editor an object that is not
// hitable takes its whole subtree out of the test, whereas one the ray merely misses still has its
// children tested.
void CObjMgr::PickObj(CObj& p_rxObj, const Vesk::CRay& p_krRay, const Vec3& p_krvEye, bool p_bEditor, double p_fTime,
                      int32_t p_iDepth)
{
    if (!p_bEditor && !p_rxObj.IsHitable()) {
        return;
    }
    // NaN marks a point that was never written: if the intersection leaves vFirst alone, both
    // distances become NaN and the finite check below drops the object.
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    Vec3 vFirst(fNaN, fNaN, fNaN);
    Vec3 vSecond;
    const bool bBoth = Vesk::IntersectRayOBox(p_krRay, PickBox(p_rxObj, p_fTime), vFirst, vSecond);
    // A single face hit (the eye inside the box) leaves the second point.
    if (!bBoth) {
        vSecond = vFirst;
    }
    const float fD1 = ObjPickDistSq(vFirst, p_krvEye);
    const float fD2 = ObjPickDistSq(vSecond, p_krvEye);
    if (std::isfinite(fD1) && std::isfinite(fD2)) {
        p_rxObj.SetState(CObj::kdwStatePickTest, true);
        // The nearer distance goes first, whichever of the two points the intersection reported
        // first.
        m_vxPickRecords.push_back({&p_rxObj, std::min(fD1, fD2), std::max(fD1, fD2), false});
    }
    // The listed objects are depth 0, so an object at depth 8 is still tested itself but its
    // children are not.
    if (p_iDepth >= kiObjPickMaxDepth) {
        return;
    }
    for (const CClntHndl xChild : p_rxObj.GetChildren()) {
        if (CObj* pxChild = xChild.GetObj()) {
            PickObj(*pxChild, p_krRay, p_krvEye, p_bEditor, p_fTime, p_iDepth + 1);
        }
    }
}

// The records are cleared before the first check, so a loaded cut scene, a cursor over the
// interface or a missing cursor ray leaves an empty list rather than that of the frame before.
// Those exits also skip the sort event.
void CObjMgr::CollectHitList(const std::vector<TRenderEntry>& p_krvCandidates)
{
    m_vxPickRecords.clear();
    cln::IObjRenderEnv& rxEnv = cln::ObjRenderEnv();
    const cln::IModeView* pkMode = GetMode();
    const int32_t iKind = pkMode != nullptr ? pkMode->GetModeKind() : -1;
    if (iKind == cln::IModeView::kiKindGame && rxEnv.IsCutSceneLoaded()) {
        return;
    }
    if (ObjPickOverInterface(rxEnv)) {
        return;
    }
    Vesk::CRay xRay;
    if (!rxEnv.GetCursorRay(xRay)) {
        return;
    }
    const bool bEditor = iKind == cln::IModeView::kiKindLevelEditor;
    const Vec3 vEye = rxEnv.GetCameraEye();
    const double fTime = m_rxServices.GetGameTime();
    for (const TRenderEntry& krEntry : p_krvCandidates) {
        PickObj(*krEntry.m_pxObj, xRay, vEye, bEditor, fTime, 0);
    }
    if (IEvtInterface* pxEvents = Events()) {
        pxEvents->Evt_OnSortHitTestList(m_vxPickRecords);
    }
}

// Works in two passes: handles are gathered first, then each is resolved again and its box tested.
// The result is the pick-test state on the objects, which CObj::PrepareRender reads and clears. In
// the editor, objects that are not selectable are taken as well.
void CObjMgr::MarkDragBoxObjs(const std::vector<TRenderEntry>& p_krvCandidates)
{
    m_xDragbox.Clear();
    cln::IObjRenderEnv& rxEnv = cln::ObjRenderEnv();
    const Vesk::CDragBox* pkBox = rxEnv.GetDragBox();
    if (pkBox == nullptr || !pkBox->IsActive()) {
        return;
    }
    const Vesk::CCameraView* pkView = rxEnv.GetCameraView();
    if (pkView == nullptr) {
        return;
    }
    const cln::IModeView* pkMode = GetMode();
    const bool bEditor = pkMode != nullptr && pkMode->GetModeKind() == cln::IModeView::kiKindLevelEditor;
    CObjList xMarked;
    for (const TRenderEntry& krEntry : p_krvCandidates) {
        if (bEditor || krEntry.m_pxObj->IsSelectable()) {
            xMarked.Include(krEntry.m_pxObj->GetHandle());
        }
    }
    const double fTime = m_rxServices.GetGameTime();
    for (int32_t i = 0; i < xMarked.NumEntries(); ++i) {
        CObj* pxObj = xMarked[i].GetObj();
        if (pxObj != nullptr && !pkBox->IsOutside(*pkView, PickBox(*pxObj, fTime))) {
            pxObj->SetState(CObj::kdwStatePickTest, true);
        }
    }
}
