// The tab control's tabs, pages and selection; its headers' look and
// input are in wefaTabCtrlView.cpp.
#include "wefa/wefaTabCtrl.h"

#include "wefa/wefaWindowMgr.h"

#include <algorithm>

namespace Weve {

// Keeps the tabs in order, tracks the current one and swaps their pages in and out as child
// windows. A tab stores its page as a handle that is looked up at each use, so a page that is gone
// is simply skipped. SelectTab drives the change: ShowPage attaches the new page and fires
// OnChangeTab, HidePage detaches the others. As that handler may delete the control, code that
// runs after it checks the control's own handle before touching a member.
CTabCtrl::CTabCtrl(bool p_bMultiRow) : m_bMultiRow(p_bMultiRow)
{
    SetFrame(true);
}

// Owned pages go with the control at once: no later round of the manager
// would delete them.
CTabCtrl::~CTabCtrl()
{
    while (!m_axTabs.empty()) {
        RemoveTabAt(0, true);
    }
}

void CTabCtrl::AttachScriptObject(CWindowScriptObject* p_pxObject)
{
    CWindow::AttachScriptObject(p_pxObject);
    m_xOnChangeTab.BindSlot(p_pxObject, kiSlotOnChangeTab);
}

// The script's handler comes first. The native OnChangeTab runs only when the script has no such
// method, and a failed call shows the script error instead of falling back to it.
void CTabCtrl::FireOnChangeTab(int32_t p_iTab)
{
    SScriptArgs xArgs;
    xArgs.m_iValue = p_iTab;
    const int32_t iAnswer = m_xOnChangeTab.Call(xArgs);
    if (iAnswer == kiScriptFailed) {
        CWindowMgr::Get().ShowScriptError();
    } else if (iAnswer == kiScriptNoMethod) {
        OnChangeTab(p_iTab);
    }
}

// Gives null for an index out of range, which lets callers pass one on unchecked. The pointer is
// good only until that tab is removed.
const CTabCtrl::STab* CTabCtrl::GetTab(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < NumTabs() ? m_axTabs[static_cast<size_t>(p_iIndex)].get() : nullptr;
}

// Null has three causes: a bad index, a tab without a page, or a page whose window no longer
// exists.
CWindow* CTabCtrl::GetTabPage(int32_t p_iIndex) const
{
    const STab* pkTab = GetTab(p_iIndex);
    return pkTab != nullptr && pkTab->m_iPage != 0 ? CWindowMgr::Get().GetWindow(pkTab->m_iPage) : nullptr;
}

int32_t CTabCtrl::AddTab(const YStr& p_krLabel, CWindow* p_pxPage, bool p_bOwnPage, const YStr& p_krToolTip)
{
    auto pxTab = std::make_unique<STab>();
    pxTab->m_sLabel = p_krLabel;
    pxTab->m_iPage = p_pxPage != nullptr ? p_pxPage->GetHandle() : 0;
    // Ownership without a page means nothing, so the flag is dropped then.
    pxTab->m_bOwnPage = p_bOwnPage && p_pxPage != nullptr;
    pxTab->m_sToolTip = p_krToolTip;
    MeasureHeader(*pxTab);
    const int32_t iIndex = NumTabs();
    m_axTabs.push_back(std::move(pxTab));
    // Taken before SelectTab, because afterwards the object may be gone and GetHandle could not be
    // called.
    const CWindowHandle iSelf = GetHandle();
    // True for the first tab, and also for one added after the current tab was removed.
    if (m_iCurrent == -1) {
        SelectTab(iIndex);
        // The handler may have deleted the control.
        if (CWindowMgr::Get().GetWindow(iSelf) == nullptr) {
            return iIndex;
        }
    }
    UpdateVisualization();
    return iIndex;
}

int32_t CTabCtrl::AddTab(const YStr& p_krLabel)
{
    return AddTab(p_krLabel, new CWindow(), true, YStr());
}

// Marks the tab as current before the handler runs, so the handler already sees the new selection.
// False means the control was deleted in the handler and the caller must not touch it again.
bool CTabCtrl::ShowPage(int32_t p_iIndex)
{
    STab& rxTab = *m_axTabs[static_cast<size_t>(p_iIndex)];
    rxTab.m_bSelected = true;
    m_iCurrent = p_iIndex;
    if (CWindow* pxPage = GetTabPage(p_iIndex)) {
        AddChild(pxPage);
        pxPage->SetPos(0, 0);
    }
    const CWindowHandle iSelf = GetHandle();
    FireOnChangeTab(p_iIndex);
    if (CWindowMgr::Get().GetWindow(iSelf) == nullptr) {
        return false;
    }
    InvalidateWindow();
    return true;
}

// A page is detached only from this control: a page the caller placed
// elsewhere stays there.
void CTabCtrl::HidePage(const STab& p_krTab)
{
    CWindow* pxPage = p_krTab.m_iPage != 0 ? CWindowMgr::Get().GetWindow(p_krTab.m_iPage) : nullptr;
    if (pxPage != nullptr && pxPage->GetParentHandle() == GetHandle()) {
        RemoveChild(pxPage->GetHandle());
    }
}

// In index order, so a former current tab after the new one is detached
// only after OnChangeTab ran. The handler may change the tabs: the walk
// re-reads the count and stops when the control is gone.
bool CTabCtrl::SelectTab(int32_t p_iIndex)
{
    if (m_axTabs.empty()) {
        m_iCurrent = -1;
        return false;
    }
    // An index out of range goes to the nearest end: with three tabs, 7 selects tab 2 and -5
    // selects tab 0. The empty list is dealt with before, as the upper bound would be -1 and clamp
    // needs ordered bounds.
    const int32_t iTarget = std::clamp(p_iIndex, 0, NumTabs() - 1);
    if (iTarget == m_iCurrent || m_axTabs[static_cast<size_t>(iTarget)]->m_bDisabled) {
        return false;
    }
    for (int32_t i = 0; i < NumTabs(); ++i) {
        if (i == iTarget) {
            if (!ShowPage(i)) {
                // The selection did take place, so the answer is true, but no member may be read
                // from here on.
                return true;
            }
            continue;
        }
        STab& rxTab = *m_axTabs[static_cast<size_t>(i)];
        rxTab.m_bSelected = false;
        HidePage(rxTab);
    }
    // Selected and unselected headers have different frames, so their widths can change with the
    // selection.
    MeasureHeaders();
    return true;
}

bool CTabCtrl::RemoveTab(int32_t p_iIndex)
{
    return RemoveTabAt(p_iIndex, false);
}

bool CTabCtrl::RemoveTabAt(int32_t p_iIndex, bool p_bDeleteNow)
{
    if (p_iIndex < 0 || p_iIndex >= NumTabs()) {
        return false;
    }
    // The record is moved out before the erase because its page handle and ownership flag are
    // still needed below.
    std::unique_ptr<STab> pxTab = std::move(m_axTabs[static_cast<size_t>(p_iIndex)]);
    m_axTabs.erase(m_axTabs.begin() + p_iIndex);
    // Removing the current tab leaves none selected. Removing one before it shifts the index: with
    // tab 3 current, removing tab 1 makes it 2.
    if (p_iIndex == m_iCurrent) {
        HidePage(*pxTab);
        m_iCurrent = -1;
    } else if (p_iIndex < m_iCurrent) {
        --m_iCurrent;
    }
    CWindow* pxPage = pxTab->m_iPage != 0 ? CWindowMgr::Get().GetWindow(pxTab->m_iPage) : nullptr;
    // A page that is not owned survives its tab; it is detached if the tab was current and
    // otherwise left alone.
    if (pxTab->m_bOwnPage && pxPage != nullptr) {
        if (p_bDeleteNow) {
            pxPage->Delete();
        } else {
            pxPage->Destroy();
        }
    }
    // The destructor asks for immediate deletion and has no use for a new layout.
    if (!p_bDeleteNow) {
        OnResize();
    }
    return true;
}

void CTabCtrl::RemoveAllTabs()
{
    // Removing from the front lets the current index count down: with tab 2 of three current it
    // becomes 1, then 0, and the last removal detaches the page.
    while (!m_axTabs.empty()) {
        RemoveTab(0);
    }
}

// Disabling the current tab does not deselect it; the flag only makes SelectTab refuse the tab
// later.
void CTabCtrl::SetTabDisabled(int32_t p_iIndex, bool p_bDisabled)
{
    if (p_iIndex >= 0 && p_iIndex < NumTabs()) {
        m_axTabs[static_cast<size_t>(p_iIndex)]->m_bDisabled = p_bDisabled;
        InvalidateWindow();
    }
}

bool CTabCtrl::GetTabDisabled(int32_t p_iIndex) const
{
    const STab* pkTab = GetTab(p_iIndex);
    return pkTab != nullptr && pkTab->m_bDisabled;
}

// Sizes the pages of all tabs, not just the visible one, so a page already fits when ShowPage
// attaches it.
bool CTabCtrl::OnResize()
{
    const YRct xInsets = GetFrameSize();
    const int32_t iWidth = GetWidth() - xInsets.left - xInsets.right;
    const int32_t iHeight = GetHeight() - xInsets.top - xInsets.bottom;
    for (int32_t i = 0; i < NumTabs(); ++i) {
        if (CWindow* pxPage = GetTabPage(i)) {
            pxPage->SetSize(iWidth, iHeight);
        }
    }
    InvalidateWindow();
    return true;
}

}  // namespace Weve
