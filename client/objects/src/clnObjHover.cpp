// The hover choice of the frame render: which objects the cursor hovers,
// kept for a few frames after the last pick so that small objects do not
// flicker, and the hit object.
#include "clnObjects/clnModeView.h"
#include "clnObjects/clnEvtInterface.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kiObjHoverMaxIdle = 7;
constexpr uint64_t kiObjHoverSelectionSettle = 300;

// Alive, unlinked and selectable.
bool ObjHoverUsable(const CObj* p_pkObj)
{
    return p_pkObj != nullptr && !p_pkObj->HasState(CObj::kdwStateDeleting) && p_pkObj->GetLinkRecord() == nullptr &&
           p_pkObj->IsSelectable();
}

}  // namespace

void CObjMgr::ExcludeHoveredObj(CClntHndl p_xHandle)
{
    m_xExtHovered.Exclude(p_xHandle);
    // Ends the persistence of the last hovered objects at once.
    m_iFramesWithoutPick = 1000;
}

void CObjMgr::ChooseHover()
{
    // The previous hover is copied before it is cleared, as the persistence step below draws on
    // it.
    const CObjList xLast = m_xHovered;
    m_xHovered.Clear();
    m_xHitObj = CClntHndl();
    CObjList xWork;
    CObjList xKept;
    // External hovers that are no longer usable drop out here. The others enter the work list
    // before the picks, so they come first when the hit object is taken from its front.
    for (int32_t i = 0; i < m_xExtHovered.NumEntries(); ++i) {
        const CClntHndl xHandle = m_xExtHovered[i];
        if (ObjHoverUsable(xHandle.GetObj())) {
            xWork.Include(xHandle);
            xKept.AddEntry(xHandle);
        }
    }
    m_xExtHovered = xKept;
    for (const TPickRecord& krRecord : m_vxPickRecords) {
        if (krRecord.m_bPicked && krRecord.m_pxObj != nullptr) {
            xWork.AddEntry(krRecord.m_pxObj->GetHandle());
        }
    }
    const CObj* pkFirstPick = m_vxPickRecords.empty() ? nullptr : m_vxPickRecords.front().m_pxObj;
    bool bKeep = false;
    // Only frames without any candidate count as idle. The counter rises before it is compared
    // below, so the first idle frame already counts as 1.
    if (xWork.NumEntries() == 0 && m_iFramesWithoutPick < kiObjHoverMaxIdle) {
        ++m_iFramesWithoutPick;
        bKeep = true;
        if (xLast.NumEntries() > 0) {
            // Small objects persist longer: radius 0.5 gives 9, cut to 7, radius 3.4 gives 6 and
            // radius 20 gives 2. As the counter must stay below the limit, 6 keeps the hover for
            // five idle frames.
            const int32_t iFrames = std::clamp(9 - static_cast<int32_t>(std::trunc(xLast.GetMaxRadius())), 2, 7);
            for (int32_t i = 0; m_iFramesWithoutPick < iFrames && i < xLast.NumEntries(); ++i) {
                const CObj* pkObj = xLast[i].GetObj();
                if (ObjHoverUsable(pkObj) && pkObj != pkFirstPick) {
                    xWork.Include(xLast[i]);
                }
            }
        }
    } else {
        // An empty list also gets here once the idle limit is reached, or after ExcludeHoveredObj
        // set the counter to 1000; the old hover is then not carried over.
        m_iFramesWithoutPick = 0;
    }
    cln::IObjRenderEnv& rxEnv = cln::ObjRenderEnv();
    const uint64_t iNow = rxEnv.GetTimeMs();
    const bool bSettled = iNow - rxEnv.GetSelectionChangeTime() > kiObjHoverSelectionSettle;
    // Among several candidates the last one outside the selection moves to the front and becomes
    // the hit object. With A selected and B and C not, C takes the place of A. Hovers that merely
    // persist are not reordered, nor is the list within 300 ms of a selection change.
    if (xWork.NumEntries() >= 2 && !bKeep && bSettled) {
        for (int32_t i = xWork.NumEntries() - 1; i >= 0; --i) {
            if (!rxEnv.IsInSelection(xWork[i])) {
                std::swap(xWork[0], xWork[i]);
                break;
            }
        }
    }
    const cln::IModeView* pkMode = GetMode();
    const bool bEditor = pkMode != nullptr && pkMode->GetModeKind() == cln::IModeView::kiKindLevelEditor;
    if (xWork.NumEntries() > 0) {
        m_xHitObj = xWork[0];
    }
    const CObj* pkHit = m_xHitObj.GetObj();
    // The level editor also accepts objects that cannot be selected, but not ones being deleted.
    if (pkHit != nullptr && !pkHit->HasState(CObj::kdwStateDeleting) && (pkHit->IsSelectable() || bEditor)) {
        m_xDragbox.Include(m_xHitObj);
    }
    if (IEvtInterface* pxEvents = Events()) {
        // The object manager knows no key modifiers.
        pxEvents->Evt_OnFilterHoveredObjects(m_xDragbox, 0);
    }
    // The copy is taken after the event call, so the hover reflects the list as the handler leaves
    // it.
    m_xHovered = m_xDragbox;
    CObjList xExt;
    // The external hovers are tested again, now also against the first pick record's object, and
    // join the hover after the event, so the handler does not get to see those added here.
    for (int32_t i = 0; i < m_xExtHovered.NumEntries(); ++i) {
        const CClntHndl xHandle = m_xExtHovered[i];
        const CObj* pkObj = xHandle.GetObj();
        if (ObjHoverUsable(pkObj) && pkObj != pkFirstPick) {
            m_xHovered.Include(xHandle);
            xExt.AddEntry(xHandle);
        }
    }
    m_xExtHovered = xExt;
}
