/*
 * Keeps the tree of windows and the state that runs down it. A parent holds an ordered list of
 * child handles, the last one on top, and each child holds its parent's handle; AddChild and
 * RemoveChild keep the two sides in step. Handles are resolved through CWindowMgr at each use, so
 * an entry whose window is gone shows up as null and is skipped or dropped. Visibility and
 * disabling are copied into flags on the children and pushed down only where they change. Tab
 * order, focus moves, lookup by path and hit testing all walk these same lists.
 */
#include "wefa/wefaWindow.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>

namespace Weve {

// Returns null for an index out of range. The pointer leads into the vector, so it must not be
// kept across adding, removing or reordering children.
const SChildEntry* CWindow::GetChildEntry(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= NumOwnChildren()) {
        return nullptr;
    }
    return &m_axChildren[static_cast<size_t>(p_iIndex)];
}

int32_t CWindow::GetChildIndex(CWindowHandle p_iChild) const
{
    for (size_t i = 0; i < m_axChildren.size(); ++i) {
        if (m_axChildren[i].m_iHandle == p_iChild) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// A handle of 0 means no parent. A parent that no longer resolves also gives null, so the upward
// walks in this class end there.
CWindow* CWindow::GetParentWindow() const
{
    return m_iParent != 0 ? CWindowMgr::Get().GetWindow(m_iParent) : nullptr;
}

CWindow* CWindow::GetChildWindow(int32_t p_iIndex) const
{
    const SChildEntry* pxEntry = GetChildEntry(p_iIndex);
    return pxEntry != nullptr ? CWindowMgr::Get().GetWindow(pxEntry->m_iHandle) : nullptr;
}

CWindowHandle CWindow::GetOwnChildHandle(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < NumOwnChildren() ? m_axChildren[static_cast<size_t>(p_iIndex)].m_iHandle : 0;
}

CWindow* CWindow::GetOwnChild(int32_t p_iIndex) const
{
    const CWindowHandle iHandle = GetOwnChildHandle(p_iIndex);
    return iHandle != 0 ? CWindowMgr::Get().GetWindow(iHandle) : nullptr;
}

// A top-level window sits directly below the desktop; the desktop itself and windows without a
// parent do not count.
bool CWindow::GetIsTopLevelWindow() const
{
    const CWindow* pxParent = GetParentWindow();
    return pxParent != nullptr && pxParent->HasFlag(WF_Desktop);
}

// Returns the window itself when it has no parent.
CWindow* CWindow::GetRootWindow()
{
    CWindow* pxRoot = this;
    for (CWindow* pxUp = GetParentWindow(); pxUp != nullptr; pxUp = pxUp->GetParentWindow()) {
        pxRoot = pxUp;
    }
    return pxRoot;
}

// The window is not its own descendant: the walk starts at the parent.
bool CWindow::IsDescendantOf(CWindowHandle p_iAncestor) const
{
    for (const CWindow* pxUp = GetParentWindow(); pxUp != nullptr; pxUp = pxUp->GetParentWindow()) {
        if (pxUp->m_iHandle == p_iAncestor) {
            return true;
        }
    }
    return false;
}

int32_t CWindow::GetDepth() const
{
    int32_t iDepth = 0;
    for (const CWindow* pxUp = GetParentWindow(); pxUp != nullptr; pxUp = pxUp->GetParentWindow()) {
        ++iDepth;
    }
    return iDepth;
}

// Counts the levels below this window: 0 without live children, 2 with a child that has a child of
// its own. CanAdopt adds this to the depth to find how deep a moved subtree would reach.
int32_t CWindow::GetSubtreeHeight() const
{
    int32_t iHeight = 0;
    for (int32_t i = 0; i < NumOwnChildren(); ++i) {
        const CWindow* pxChild = GetOwnChild(i);
        if (pxChild != nullptr) {
            iHeight = std::max(iHeight, 1 + pxChild->GetSubtreeHeight());
        }
    }
    return iHeight;
}

bool CWindow::HasFocus() const
{
    return CWindowMgr::Get().GetFocusWindow() == this;
}

// A window is active when it or one of its descendants holds the focus, whereas HasFocus accepts
// only the window itself.
bool CWindow::GetActive() const
{
    const CWindow* pxFocus = CWindowMgr::Get().GetFocusWindow();
    return pxFocus != nullptr && (pxFocus == this || pxFocus->IsDescendantOf(m_iHandle));
}

bool CWindow::AddChild(CWindow* p_pxChild)
{
    return p_pxChild != nullptr && AddChild(p_pxChild->GetHandle(), YStr());
}

// Refuses an adoption that would close a loop, which would keep the parent walks and the recursive
// passes from ending.
bool CWindow::CanAdopt(CWindow* p_pxChild) const
{
    if (p_pxChild == this || IsDescendantOf(p_pxChild->m_iHandle)) {
        YLogHook::Log(kpkLogChannel, kiLogError, "AddChild: %s would become its own ancestor.",
                      p_pxChild->GetWindowInfoString().c_str());
        return false;
    }
    // The sum is the depth of the deepest window after the move: a parent at depth 3 taking a
    // child of height 2 reaches 3 + 1 + 2 = 6. It has to stay below kiMaxTreeDepth.
    if (GetDepth() + 1 + p_pxChild->GetSubtreeHeight() >= kiMaxTreeDepth) {
        YLogHook::Log(kpkLogChannel, kiLogError, "AddChild: the tree would be deeper than %d levels.", kiMaxTreeDepth);
        return false;
    }
    return true;
}

// Links a child by handle and brings its inherited state in line with this window. The checks come
// before the old parent lets go, so a refused child stays where it was; a window that is already a
// child here is refused too.
bool CWindow::AddChild(CWindowHandle p_iChild, const YStr& p_krName)
{
    CWindow* pxChild = CWindowMgr::Get().GetWindow(p_iChild);
    if (pxChild == nullptr || GetChildIndex(p_iChild) >= 0 || !CanAdopt(pxChild)) {
        return false;
    }
    if (CWindow* pxOld = pxChild->GetParentWindow(); pxOld != nullptr) {
        pxOld->RemoveChild(p_iChild);
    }
    // A tab stop without an index goes to the end of the tab order: siblings with 0 and 2 give it
    // 3. An index of 0 or more is kept, even if a sibling has the same one.
    if (pxChild->HasFlag(WF_TabStop) && pxChild->m_iTabIndex < 0) {
        int32_t iNext = 0;
        for (int32_t i = 0; i < NumOwnChildren(); ++i) {
            const CWindow* pxSibling = GetOwnChild(i);
            if (pxSibling != nullptr && pxSibling->HasFlag(WF_TabStop)) {
                iNext = std::max(iNext, pxSibling->m_iTabIndex + 1);
            }
        }
        pxChild->m_iTabIndex = iNext;
    }
    InsertChildEntry({p_iChild, p_krName});
    // The inherited flags are compared first, and the child's subtree is walked only if its state
    // really differs from this parent's.
    if (pxChild->HasFlag(WF_ParentDisabled) != !IsEnabled()) {
        pxChild->SetFlag(WF_ParentDisabled, !IsEnabled());
        pxChild->PropagateDisabled();
    }
    if (pxChild->HasFlag(WF_ParentVisible) != IsShown()) {
        pxChild->SetFlag(WF_ParentVisible, IsShown());
        pxChild->PropagateVisible();
    }
    // The flag is only handed on, never cleared here: a child that ignores modals keeps doing so
    // under a parent that does not.
    if (GetIgnoreModals()) {
        pxChild->SetIgnoreModals(true);
    }
    // The parent is set once the list entry and the flags are in place, because SetParent sends a
    // message and its handler should find the child fully linked.
    pxChild->SetParent(m_iHandle);
    pxChild->InvalidateWindow();
    return true;
}

// Inserts the entry just above the last live child that is not always-on-top. With A, B and an
// always-on-top T, the search from the end skips T and stops at B, giving A, B, new, T. If there
// is no such child, the entry goes to the front.
void CWindow::InsertChildEntry(const SChildEntry& p_krEntry)
{
    size_t iAt = 0;
    for (size_t i = m_axChildren.size(); i > 0; --i) {
        const CWindow* pxSibling = CWindowMgr::Get().GetWindow(m_axChildren[i - 1].m_iHandle);
        if (pxSibling != nullptr && !pxSibling->GetAlwaysOnTop()) {
            iAt = i;
            break;
        }
    }
    m_axChildren.insert(m_axChildren.begin() + static_cast<std::ptrdiff_t>(iAt), p_krEntry);
}

// Without a layout this is a plain AddChild and the constraint is ignored. When the layout refuses
// the window the result is false although the child is already in the tree, so the caller has to
// decide what becomes of it.
bool CWindow::AddChildWithLayout(CWindowHandle p_iChild, const YStr& p_krConstraint, const YStr& p_krName)
{
    if (!AddChild(p_iChild, p_krName)) {
        return false;
    }
    if (m_pxLayout == nullptr) {
        return true;
    }
    if (!m_pxLayout->AttachWindow(CWindowMgr::Get().GetWindow(p_iChild), p_krConstraint)) {
        return false;
    }
    Relayout();
    return true;
}

// Unlinks a child without deleting it. An entry whose window no longer exists is still erased and
// counts as removed.
bool CWindow::RemoveChild(CWindowHandle p_iChild)
{
    const int32_t iIndex = GetChildIndex(p_iChild);
    if (iIndex < 0) {
        return false;
    }
    CWindow* pxChild = CWindowMgr::Get().GetWindow(p_iChild);
    if (pxChild != nullptr) {
        if (m_pxLayout != nullptr) {
            m_pxLayout->DetachWindow(pxChild);
        }
        // The area is invalidated while the child still has its parent.
        pxChild->InvalidateWindow();
    }
    m_axChildren.erase(m_axChildren.begin() + iIndex);
    if (pxChild != nullptr) {
        // The parent is cleared after the entry is gone, so a handler of the message from
        // SetParent sees both sides unlinked.
        pxChild->SetParent(0);
    }
    return true;
}

void CWindow::RemoveAllChildren()
{
    while (!m_axChildren.empty()) {
        // The own list, also where a derived window hands single children on.
        const CWindowHandle iChild = m_axChildren.front().m_iHandle;
        // The direct erase makes sure each round shortens the list, without which the loop would
        // not end.
        if (!CWindow::RemoveChild(iChild)) {
            m_axChildren.erase(m_axChildren.begin());
        }
    }
}

// A handle that is not a child here is ignored. An entry without a live window is just erased, and
// a window kept by its owner is only unlinked, since deleting it is the owner's business.
void CWindow::DeleteChild(CWindowHandle p_iChild)
{
    if (GetChildIndex(p_iChild) < 0) {
        return;
    }
    CWindow* pxChild = CWindowMgr::Get().GetWindow(p_iChild);
    if (pxChild == nullptr) {
        m_axChildren.erase(m_axChildren.begin() + GetChildIndex(p_iChild));
        return;
    }
    if (pxChild->IsKeptByOwner()) {
        CWindow::RemoveChild(p_iChild);
        return;
    }
    // A script window goes with its script object.
    pxChild->Delete();
}

// The loop counts on each DeleteChild taking the front entry out of the list. For a window that is
// really deleted, Delete has to see to that.
void CWindow::DeleteAllChildren()
{
    while (!m_axChildren.empty()) {
        CWindow::DeleteChild(m_axChildren.front().m_iHandle);
    }
}

void CWindow::RemoveFromParent()
{
    if (CWindow* pxParent = GetParentWindow(); pxParent != nullptr) {
        pxParent->RemoveChild(m_iHandle);
    }
}

// Sets only the child's side of the link; the lists are the business of AddChild and RemoveChild.
// The whole subtree moves to the new parent's device, or to none without a parent.
void CWindow::SetParent(CWindowHandle p_iParent)
{
    const bool bChanged = p_iParent != m_iParent;
    m_iParent = p_iParent;
    CWindowMgr& rxMgr = CWindowMgr::Get();
    rxMgr.MoveSubtreeToDevice(this, p_iParent != 0 ? rxMgr.GetWindowDevice(p_iParent) : nullptr);
    // The message goes out only on a real change and after m_iParent is set, so a handler reads
    // the new parent.
    if (bChanged) {
        rxMgr.SendMessage(WefaMakeMessage(UIMsg::sWChPrnt, 0, 0), m_iHandle);
    }
}

void CWindow::SetVisible(bool p_bVisible)
{
    if (HasFlag(WF_Visible) == p_bVisible) {
        return;
    }
    SetFlag(WF_Visible, p_bVisible);
    // Hiding the modal window is logged but not prevented.
    if (!p_bVisible && CWindowMgr::Get().GetModalWindow() == this) {
        YLogHook::Log(kpkLogChannel, kiLogError, "Modal window gets hidden: %s", GetWindowInfoString().c_str());
    }
    PropagateVisible();
}

// Repaints this window and hands its shown state to the children. A child whose flag already
// matches is not entered, so branches that see no change cost nothing.
void CWindow::PropagateVisible()
{
    if (IsShown()) {
        InvalidateWindow();
    } else {
        CWindowMgr::Get().InvalidateWindow(m_iHandle);
    }
    for (int32_t i = 0; i < NumOwnChildren(); ++i) {
        CWindow* pxChild = GetOwnChild(i);
        if (pxChild != nullptr && pxChild->HasFlag(WF_ParentVisible) != IsShown()) {
            pxChild->SetFlag(WF_ParentVisible, IsShown());
            pxChild->PropagateVisible();
        }
    }
}

void CWindow::SetDisabled(bool p_bDisabled)
{
    if (HasFlag(WF_Disabled) == p_bDisabled) {
        return;
    }
    SetFlag(WF_Disabled, p_bDisabled);
    PropagateDisabled();
    // Disabling the focus window passes the focus on to the nearest enabled ancestor. If none is
    // enabled, nothing is brought to the top.
    if (p_bDisabled && HasFocus()) {
        for (CWindow* pxUp = GetParentWindow(); pxUp != nullptr; pxUp = pxUp->GetParentWindow()) {
            if (pxUp->IsEnabled()) {
                CWindowMgr::Get().BringWindowToTop(pxUp->m_iHandle, true);
                break;
            }
        }
    }
}

// Works like PropagateVisible for the disabled state: only children whose flag differs from this
// window's state are updated and entered.
void CWindow::PropagateDisabled()
{
    InvalidateWindow();
    for (int32_t i = 0; i < NumOwnChildren(); ++i) {
        CWindow* pxChild = GetOwnChild(i);
        if (pxChild != nullptr && pxChild->HasFlag(WF_ParentDisabled) != !IsEnabled()) {
            pxChild->SetFlag(WF_ParentDisabled, !IsEnabled());
            pxChild->PropagateDisabled();
        }
    }
}

void CWindow::SetTransparent(bool p_bTransparent)
{
    SetFlag(WF_Transparent, p_bTransparent);
    InvalidateWindow();
}

// Overwrites the flag in the whole subtree, with no test for a change. A value set on a single
// descendant before is lost.
void CWindow::SetIgnoreModals(bool p_bIgnore)
{
    SetFlag(WF_IgnoreModals, p_bIgnore);
    for (int32_t i = 0; i < NumOwnChildren(); ++i) {
        if (CWindow* pxChild = GetOwnChild(i); pxChild != nullptr) {
            pxChild->SetIgnoreModals(p_bIgnore);
        }
    }
}

// Switching on brings the window to the top. Switching off has to put it below the siblings that
// remain on top: with A, T1, this, T2 the order becomes A, this, T1, T2.
void CWindow::SetAlwaysOnTop(bool p_bOn)
{
    if (GetAlwaysOnTop() == p_bOn) {
        return;
    }
    SetFlag(WF_AlwaysOnTop, p_bOn);
    CWindowMgr& rxMgr = CWindowMgr::Get();
    if (p_bOn) {
        rxMgr.BringWindowToTop(m_iHandle, false);
        return;
    }
    CWindow* pxParent = GetParentWindow();
    if (pxParent == nullptr) {
        return;
    }
    // The handles are collected first because MoveChildToTop reorders the list being walked.
    // Moving them in their old order keeps their order among each other.
    std::vector<CWindowHandle> aiOnTop;
    for (int32_t i = 0; i < pxParent->NumOwnChildren(); ++i) {
        const CWindow* pxSibling = pxParent->GetOwnChild(i);
        if (pxSibling != nullptr && pxSibling != this && pxSibling->GetAlwaysOnTop()) {
            aiOnTop.push_back(pxSibling->m_iHandle);
        }
    }
    for (CWindowHandle iSibling : aiOnTop) {
        pxParent->MoveChildToTop(iSibling);
    }
}

// The end of the list is the top. The entry is copied before the erase, which would invalidate a
// reference to it.
void CWindow::MoveChildToTop(CWindowHandle p_iChild)
{
    const int32_t iIndex = GetChildIndex(p_iChild);
    if (iIndex < 0) {
        return;
    }
    const SChildEntry xEntry = m_axChildren[static_cast<size_t>(iIndex)];
    m_axChildren.erase(m_axChildren.begin() + iIndex);
    m_axChildren.push_back(xEntry);
    CWindowMgr::Get().InvalidateWindow(p_iChild);
}

// Both indices must be valid, as nothing is checked here. The target counts in the list after the
// removal: moving 0 to 2 in A, B, C first leaves B, C and then gives B, C, A.
void CWindow::MoveChildEntry(int32_t p_iFrom, int32_t p_iTo)
{
    const SChildEntry xEntry = m_axChildren[static_cast<size_t>(p_iFrom)];
    m_axChildren.erase(m_axChildren.begin() + p_iFrom);
    m_axChildren.insert(m_axChildren.begin() + p_iTo, xEntry);
}

// Through the child operations, so a composite window's path reaches the
// children of its client.
CWindow* CWindow::GetControl(const YStr& p_krPath) const
{
    // A path names one child per level: for "panel/ok" this window looks for "panel", and that
    // child then looks for "ok".
    const int32_t iSlash = p_krPath.Find('/');
    const YStr sFirst = iSlash < 0 ? p_krPath : p_krPath.Left(iSlash);
    for (int32_t i = 0; i < NumChildWindows(); ++i) {
        const SChildEntry* pkEntry = GetChildEntry(i);
        if (pkEntry == nullptr || pkEntry->m_sName != sFirst) {
            continue;
        }
        CWindow* pxChild = CWindowMgr::Get().GetWindow(pkEntry->m_iHandle);
        // The first entry with the name decides. If its window is gone or the rest of the path
        // fails, a later child of the same name is not tried.
        if (iSlash < 0 || pxChild == nullptr) {
            return pxChild;
        }
        return pxChild->GetControl(p_krPath.Mid(iSlash + 1));
    }
    return nullptr;
}

// One pass finds two candidates: the closest index beyond the current one, and the outermost index
// to wrap to. With indices 0, 1 and 2, forwards from 1 gives 2, and from 2 nothing lies beyond, so
// it wraps to 0. If the current window is not a child here, the wrap candidate is used directly.
// Among equal indices the earlier child wins, and 0 means there is no enabled tab stop.
CWindowHandle CWindow::FindNextTabStop(CWindowHandle p_iCurrent, bool p_bBackwards) const
{
    const CWindow* pxCurrent = CWindowMgr::Get().GetWindow(p_iCurrent);
    const bool bHasRef = pxCurrent != nullptr && GetChildIndex(p_iCurrent) >= 0;
    const int32_t iRef = bHasRef ? pxCurrent->m_iTabIndex : 0;
    const CWindow* pxBest = nullptr;
    const CWindow* pxWrap = nullptr;
    for (int32_t i = 0; i < NumOwnChildren(); ++i) {
        const CWindow* pxChild = GetOwnChild(i);
        if (pxChild == nullptr || !pxChild->HasFlag(WF_TabStop) || !pxChild->IsEnabled()) {
            continue;
        }
        const int32_t iIndex = pxChild->m_iTabIndex;
        const bool bBeyond = bHasRef && (p_bBackwards ? iIndex < iRef : iIndex > iRef);
        if (bBeyond &&
            (pxBest == nullptr || (p_bBackwards ? iIndex > pxBest->m_iTabIndex : iIndex < pxBest->m_iTabIndex))) {
            pxBest = pxChild;
        }
        if (pxWrap == nullptr || (p_bBackwards ? iIndex > pxWrap->m_iTabIndex : iIndex < pxWrap->m_iTabIndex)) {
            pxWrap = pxChild;
        }
    }
    const CWindow* pxResult = pxBest != nullptr ? pxBest : pxWrap;
    return pxResult != nullptr ? pxResult->m_iHandle : 0;
}

// Looks for the next tab stop among the siblings and climbs one level when there is none. As
// FindNextTabStop wraps, a lone tab stop can get the focus back itself.
void CWindow::FocusNextPrev(bool p_bBackwards)
{
    CWindow* pxWindow = this;
    // The guard bounds the climb by the greatest depth CanAdopt allows.
    for (int32_t iGuard = 0; iGuard <= kiMaxTreeDepth; ++iGuard) {
        CWindow* pxParent = pxWindow->GetParentWindow();
        if (pxParent == nullptr) {
            return;
        }
        const CWindowHandle iNext = pxParent->FindNextTabStop(pxWindow->m_iHandle, p_bBackwards);
        if (iNext != 0) {
            CWindowMgr::Get().BringWindowToTop(iNext, true);
            return;
        }
        // The climb ends below the root, so the root is never treated as a sibling looking for its
        // neighbour.
        if (pxParent->GetParentWindow() == nullptr) {
            return;
        }
        pxWindow = pxParent;
    }
}

// Finds the topmost window under an absolute point. A window that is not shown or lacks
// WF_MsgHitTest takes its whole subtree out of the search, and a child is reached only within its
// parent's rectangle.
CWindow* CWindow::HitTest(const YPnt& p_krAbs)
{
    if (!IsShown() || !HasFlag(WF_MsgHitTest)) {
        return nullptr;
    }
    const YRct xAbs = GetAbsRect();
    // The right and bottom edges lie outside: from 10 to 20, x = 10 hits and x = 20 does not.
    if (p_krAbs.x < xAbs.left || p_krAbs.y < xAbs.top || p_krAbs.x >= xAbs.right || p_krAbs.y >= xAbs.bottom) {
        return nullptr;
    }
    // Later entries lie on top, so the children are tried from the end. The window itself is the
    // answer only if none of them is hit.
    for (int32_t i = NumOwnChildren() - 1; i >= 0; --i) {
        CWindow* pxChild = GetOwnChild(i);
        CWindow* pxHit = pxChild != nullptr ? pxChild->HitTest(p_krAbs) : nullptr;
        if (pxHit != nullptr) {
            return pxHit;
        }
    }
    return this;
}

}  // namespace Weve
