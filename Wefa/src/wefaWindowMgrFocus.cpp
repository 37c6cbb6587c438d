// Devices and desktops, top-level windows, focus and activation, the modal stack and capture.
#include "wefa/wefaDevAbstraction.h"
#include "wefa/wefaPane.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "wefa/wefaSysColor.h"

#include <algorithm>

namespace Weve {

namespace {
// Colour index for the background of the desktops that AddDevice creates.
constexpr int32_t kiFocusColorAppWorkspace = 12;
}  // namespace

// Makes a window the desktop of a device and fits it to the device's area. WF_Desktop is off while
// position and size are set and on again before the subtree is told of its new device, so handlers
// of that message see a finished desktop.
void CWindowMgr::InstallDesktop(SDeviceRecord& p_rxRecord, CWindow* p_pxDesktop)
{
    p_rxRecord.m_iDesktop = p_pxDesktop->GetHandle();
    p_pxDesktop->SetFlag(WF_Desktop, false);
    p_pxDesktop->SetPos(p_rxRecord.m_xArea.left, p_rxRecord.m_xArea.top);
    p_pxDesktop->SetSize(p_rxRecord.m_xArea.right - p_rxRecord.m_xArea.left,
                         p_rxRecord.m_xArea.bottom - p_rxRecord.m_xArea.top);
    p_pxDesktop->SetFlag(WF_Desktop, true);
    MoveSubtreeToDevice(p_pxDesktop, p_rxRecord.m_pxDevice);
}

void CWindowMgr::AddDevice(CDevAbstraction* p_pxDevice, int32_t p_iLeft, int32_t p_iTop, int32_t p_iRight,
                           int32_t p_iBottom, CWindow* p_pxDesktop)
{
    SDeviceRecord xRecord;
    xRecord.m_pxDevice = p_pxDevice;
    xRecord.m_xArea = YRct(p_iLeft, p_iTop, p_iRight, p_iBottom);
    // A desktop made here belongs to the manager, which deletes it with the device or on shutdown;
    // one that was passed in remains the caller's.
    xRecord.m_bOwnsDesktop = p_pxDesktop == nullptr;
    if (p_pxDesktop == nullptr) {
        p_pxDesktop = new CPane(YPnt(p_iLeft, p_iTop), YPnt(p_iRight - p_iLeft, p_iBottom - p_iTop),
                                WefaSysColor(kiFocusColorAppWorkspace));
    }
    // Stored before the desktop is installed, so handlers that run during the installation can
    // already find the device by pointer or position.
    m_axDevices.push_back(xRecord);
    InstallDesktop(m_axDevices.back(), p_pxDesktop);
    // The first desktop gets the focus, as does a later one if the focus window has died; a live
    // focus is left alone.
    if (GetWindow(m_iFocus) == nullptr) {
        m_iFocus = p_pxDesktop->GetHandle();
    }
}

void CWindowMgr::RemoveDevice(CDevAbstraction* p_pxDevice)
{
    const int32_t iIndex = DeviceIndexOf(p_pxDevice);
    if (iIndex < 0) {
        return;
    }
    // The record is copied and erased first, so nothing that runs while the desktop is deleted or
    // detached finds the device. Devices after it move down by one index.
    const SDeviceRecord xRecord = m_axDevices[static_cast<size_t>(iIndex)];
    m_axDevices.erase(m_axDevices.begin() + iIndex);
    if (CWindow* pxDesktop = GetWindow(xRecord.m_iDesktop); pxDesktop != nullptr) {
        if (xRecord.m_bOwnsDesktop) {
            pxDesktop->Delete();
        } else {
            MoveSubtreeToDevice(pxDesktop, nullptr);
        }
    }
}

// Replaces a device's desktop; null leaves the device without one. The new desktop is never owned
// by the manager, not even when it is the same window the manager made before.
void CWindowMgr::SetDesktop(CWindow* p_pxDesktop, int32_t p_iDevice)
{
    if (p_iDevice < 0 || p_iDevice >= NumDevices()) {
        return;
    }
    SDeviceRecord& rxRecord = m_axDevices[static_cast<size_t>(p_iDevice)];
    // The old window and its ownership are noted now because the record is overwritten below. The
    // old desktop is dealt with last, when the new one is already in place.
    CWindow* pxOld = GetWindow(rxRecord.m_iDesktop);
    const bool bOwned = rxRecord.m_bOwnsDesktop;
    rxRecord.m_bOwnsDesktop = false;
    rxRecord.m_iDesktop = 0;
    if (p_pxDesktop != nullptr) {
        InstallDesktop(rxRecord, p_pxDesktop);
    }
    if (pxOld == nullptr || pxOld == p_pxDesktop) {
        return;
    }
    if (bOwned) {
        pxOld->Delete();
    } else {
        LeaveDesktop(pxOld);
    }
}

// The old desktop stays with its owner; nothing in its tree keeps the
// device, the focus, the hover or a capture.
void CWindowMgr::LeaveDesktop(CWindow* p_pxOld)
{
    const CWindowHandle iOld = p_pxOld->GetHandle();
    // True for the old desktop and everything below it. A handle that no longer resolves counts as
    // outside.
    const auto InTree = [this, iOld](CWindowHandle p_iHandle) {
        const CWindow* pkWindow = GetWindow(p_iHandle);
        return pkWindow != nullptr && (p_iHandle == iOld || pkWindow->IsDescendantOf(iOld));
    };
    p_pxOld->SetFlag(WF_Desktop, false);
    MoveSubtreeToDevice(p_pxOld, nullptr);
    // This cleanup follows the device change messages sent above, so a capture or focus that a
    // handler takes in response is removed as well.
    m_axCapture.erase(std::remove_if(m_axCapture.begin(), m_axCapture.end(),
                                     [&InTree](const SCaptureEntry& p_krEntry) { return InTree(p_krEntry.m_iWindow); }),
                      m_axCapture.end());
    if (InTree(m_iFocus)) {
        m_iFocus = 0;
    }
    if (InTree(m_iHovered)) {
        m_iHovered = 0;
    }
}

// An index out of range gives null, so the -1 from DeviceIndexAt can be passed straight in.
CWindow* CWindowMgr::GetDesktop(int32_t p_iDevice) const
{
    if (p_iDevice < 0 || p_iDevice >= NumDevices()) {
        return nullptr;
    }
    return GetWindow(m_axDevices[static_cast<size_t>(p_iDevice)].m_iDesktop);
}

// Goes by the device records and not by WF_Desktop, which is switched off for a moment during
// installation.
bool CWindowMgr::IsDesktop(const CWindow* p_pkWindow) const
{
    return p_pkWindow != nullptr &&
           std::any_of(m_axDevices.begin(), m_axDevices.end(), [p_pkWindow](const SDeviceRecord& p_krRecord) {
               return p_krRecord.m_iDesktop == p_pkWindow->GetHandle();
           });
}

CWindow* CWindowMgr::GetHoveredDesktop() const
{
    return GetDesktop(DeviceIndexAt(m_xMousePos));
}

// Right and bottom edges are outside the area. With devices at 0 to 1920 and 1920 to 3840, x 1920
// belongs to the second alone. Where areas overlap, the device added first wins.
int32_t CWindowMgr::DeviceIndexAt(const YPnt& p_krPos) const
{
    for (size_t i = 0; i < m_axDevices.size(); ++i) {
        const YRct& rxArea = m_axDevices[i].m_xArea;
        if (p_krPos.x >= rxArea.left && p_krPos.x < rxArea.right && p_krPos.y >= rxArea.top &&
            p_krPos.y < rxArea.bottom) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

int32_t CWindowMgr::DeviceIndexOf(CDevAbstraction* p_pxDevice) const
{
    for (size_t i = 0; i < m_axDevices.size(); ++i) {
        if (m_axDevices[i].m_pxDevice == p_pxDevice) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

CWindow* CWindowMgr::GetWindowFromPoint(const YPnt& p_krPos) const
{
    CWindow* pxDesktop = GetDesktop(DeviceIndexAt(p_krPos));
    return pxDesktop != nullptr ? pxDesktop->HitTest(p_krPos) : nullptr;
}

// Gives a window and everything below it a new device, or none for null. The device is set from
// the top down, but sWDevChg is sent from the bottom up, so children hear of the change before
// their parent.
void CWindowMgr::MoveSubtreeToDevice(CWindow* p_pxWindow, CDevAbstraction* p_pxDevice)
{
    SetWindowDevice(p_pxWindow->GetHandle(), p_pxDevice);
    // The child handles are copied and each is resolved again, because handlers in one child's
    // subtree may remove its siblings.
    std::vector<CWindowHandle> aiChildren;
    for (int32_t i = 0; i < p_pxWindow->NumOwnChildren(); ++i) {
        aiChildren.push_back(p_pxWindow->GetOwnChildHandle(i));
    }
    for (CWindowHandle iChild : aiChildren) {
        if (CWindow* pxChild = GetWindow(iChild); pxChild != nullptr) {
            MoveSubtreeToDevice(pxChild, p_pxDevice);
        }
    }
    SendMessage(WefaMakeMessage(UIMsg::sWDevChg, 0, 0), p_pxWindow->GetHandle());
}

// Puts a window on the desktop under its stored position, which is read as a screen position. If
// no device lies there, the window has already left its old parent and stays without one.
void CWindowMgr::AddTopLevelWindow(CWindowHandle p_iHandle)
{
    CWindow* pxWindow = GetWindow(p_iHandle);
    if (m_axDevices.empty() || pxWindow == nullptr) {
        return;
    }
    pxWindow->RemoveFromParent();
    const YPnt xPos = pxWindow->GetStoredPos();
    const int32_t iDevice = DeviceIndexAt(xPos);
    CWindow* pxDesktop = GetDesktop(iDevice);
    if (pxDesktop == nullptr || !pxDesktop->AddChild(p_iHandle, YStr())) {
        return;
    }
    const YRct& rxArea = m_axDevices[static_cast<size_t>(iDevice)].m_xArea;
    pxWindow->SetFlag(WF_Desktop, false);
    // Converts to coordinates relative to the desktop: a stored x of 2000 on a device that starts
    // at 1920 becomes 80.
    pxWindow->SetPosRaw(xPos.x - rxArea.left, xPos.y - rxArea.top);
    MoveSubtreeToDevice(pxWindow, m_axDevices[static_cast<size_t>(iDevice)].m_pxDevice);
    pxWindow->InvalidateWindow();
}

void CWindowMgr::RemoveTopLevelWindow(CWindowHandle p_iHandle)
{
    CWindow* pxWindow = GetWindow(p_iHandle);
    if (pxWindow == nullptr) {
        return;
    }
    // Has to happen while the window still has its place in the tree, from which the area to
    // repaint is worked out.
    InvalidateWindow(p_iHandle);
    pxWindow->RemoveFromParent();
}

void CWindowMgr::MoveTopLevelToDevice(CWindow* p_pxWindow, const YPnt& p_krAbs)
{
    const int32_t iDevice = DeviceIndexAt(p_krAbs);
    CWindow* pxDesktop = GetDesktop(iDevice);
    // Nothing happens off all devices or when the window already sits on that desktop, so repeated
    // calls during a move cost only the lookup.
    if (pxDesktop == nullptr || pxDesktop->GetHandle() == p_pxWindow->GetParentHandle()) {
        return;
    }
    pxDesktop->AddChild(p_pxWindow->GetHandle(), YStr());
}

// Raises a window and its parents and, if asked, gives it the focus. A window that cannot take the
// focus is still raised; the one that already has it is left as it is.
void CWindowMgr::BringWindowToTop(CWindowHandle p_iHandle, bool p_bActivate)
{
    CWindow* pxWindow = GetWindow(p_iHandle);
    if (pxWindow == nullptr || p_iHandle == m_iFocus) {
        return;
    }
    // While a modal window exists, only that window, its descendants and windows that ignore
    // modals may be raised.
    if (const CWindow* pxModal = GetModalWindow(); pxModal != nullptr && !pxWindow->GetIgnoreModals() &&
                                                   pxModal != pxWindow &&
                                                   !pxWindow->IsDescendantOf(pxModal->GetHandle())) {
        return;
    }
    RaiseInParent(pxWindow);
    if (!p_bActivate || !pxWindow->GetCanReceiveFocus()) {
        return;
    }
    const CWindowHandle iOld = m_iFocus;
    // The focus changes before the messages are posted. They are dispatched later from the queues,
    // so both windows find the new focus already in place.
    m_iFocus = p_iHandle;
    PostMessage(WefaMakeMessage(UIMsg::sWAct, 0, 0), p_iHandle);
    PostMessage(WefaMakeMessage(UIMsg::sWDeAct, 0, 0), iOld);
    PostActivation(iOld, p_iHandle);
}

void CWindowMgr::RaiseInParent(CWindow* p_pxWindow)
{
    CWindow* pxParent = p_pxWindow->GetParentWindow();
    if (pxParent == nullptr) {
        return;
    }
    // Parents are raised first and without activation, so the whole branch comes forward while the
    // focus stays where it is.
    if (pxParent->GetHandle() != m_iFocus) {
        BringWindowToTop(pxParent->GetHandle(), false);
    }
    const int32_t iOwn = pxParent->GetChildIndex(p_pxWindow->GetHandle());
    int32_t iTarget = -1;
    // Finds the last sibling that is not always on top; later entries lie higher. Raising A in A,
    // B, C, T, with T always on top, gives index 2 and the order B, C, A, T.
    for (int32_t i = pxParent->NumOwnChildren() - 1; i > iOwn; --i) {
        const CWindow* pxSibling = pxParent->GetOwnChild(i);
        if (pxSibling != nullptr && !pxSibling->GetAlwaysOnTop()) {
            iTarget = i;
            break;
        }
    }
    // Returns if the window is not in its parent's list or has no ordinary sibling above it.
    if (iOwn < 0 || iTarget <= iOwn) {
        return;
    }
    const YRct xOwn = p_pxWindow->GetAbsRect();
    // Only the parts covered by the siblings being passed become newly visible, so only these
    // overlaps are repainted.
    for (int32_t i = iOwn + 1; i <= iTarget; ++i) {
        if (const CWindow* pxSibling = pxParent->GetOwnChild(i); pxSibling != nullptr) {
            YRct xOverlap;
            pxSibling->GetAbsRect().Intersect(xOverlap, xOwn);
            if (!xOverlap.IsEmpty() && p_pxWindow->GetDevice() != nullptr) {
                p_pxWindow->GetDevice()->Invalidate(xOverlap);
            }
        }
    }
    pxParent->MoveChildEntry(iOwn, iTarget);
}

// Tells marked ancestors when the focus enters or leaves their subtree. If it moves between two
// children of the same panel, the panel hears nothing, because both windows are its descendants.
void CWindowMgr::PostActivation(CWindowHandle p_iOld, CWindowHandle p_iNew)
{
    const CWindow* pxNew = GetWindow(p_iNew);
    const CWindow* pxOld = GetWindow(p_iOld);
    for (const CWindow* pxUp = pxNew != nullptr ? pxNew->GetParentWindow() : nullptr; pxUp != nullptr;
         pxUp = pxUp->GetParentWindow()) {
        if ((GetWindowFlags(pxUp->GetHandle()) & kiRecordIndirectActivation) != 0 &&
            (pxOld == nullptr || !pxOld->IsDescendantOf(pxUp->GetHandle()))) {
            PostMessage(WefaMakeMessage(UIMsg::sWActI, 0, 0), pxUp->GetHandle());
        }
    }
    for (const CWindow* pxUp = pxOld != nullptr ? pxOld->GetParentWindow() : nullptr; pxUp != nullptr;
         pxUp = pxUp->GetParentWindow()) {
        if ((GetWindowFlags(pxUp->GetHandle()) & kiRecordIndirectActivation) != 0 &&
            (pxNew == nullptr || !pxNew->IsDescendantOf(pxUp->GetHandle()))) {
            PostMessage(WefaMakeMessage(UIMsg::sWDeActI, 0, 0), pxUp->GetHandle());
        }
    }
}

void CWindowMgr::SetModal(CWindow* p_pxWindow)
{
    if (p_pxWindow == nullptr) {
        return;
    }
    // Removed first so that a repeated call moves the window up instead of listing it twice.
    RemoveFromModalStack(p_pxWindow->GetHandle());
    m_aiModal.push_back(p_pxWindow->GetHandle());
    // System modals are moved to the end, which is the top, with the order otherwise kept. Adding
    // A above the system modal S gives A, S, so S stays the active modal and A can be refused by
    // the BringWindowToTop below.
    std::stable_partition(m_aiModal.begin(), m_aiModal.end(), [this](CWindowHandle p_iHandle) {
        const CWindow* pxModal = GetWindow(p_iHandle);
        return pxModal == nullptr || !pxModal->IsSystemModal();
    });
    BringWindowToTop(p_pxWindow->GetHandle(), true);
}

// Takes the window out wherever it stands in the stack; the new last entry then becomes the modal
// window. The focus is not changed.
void CWindowMgr::ReleaseModal(CWindow* p_pxWindow)
{
    if (p_pxWindow == nullptr) {
        return;
    }
    auto itFound = std::find(m_aiModal.begin(), m_aiModal.end(), p_pxWindow->GetHandle());
    if (itFound != m_aiModal.end()) {
        m_aiModal.erase(itFound);
    }
}

void CWindowMgr::RemoveFromModalStack(CWindowHandle p_iHandle)
{
    m_aiModal.erase(std::remove(m_aiModal.begin(), m_aiModal.end(), p_iHandle), m_aiModal.end());
}

CWindow* CWindowMgr::GetModalWindow() const
{
    // Only the last entry counts. UnregisterWindow takes dying windows out of the stack, which
    // keeps their handles from staying on top.
    return m_aiModal.empty() ? nullptr : GetWindow(m_aiModal.back());
}

void CWindowMgr::AddCapture(CWindow* p_pxWindow, bool p_bAutoRelease)
{
    if (p_pxWindow == nullptr) {
        return;
    }
    // A window has at most one capture: capturing again moves it to the top with the new
    // auto-release setting.
    ReleaseCapture(p_pxWindow);
    m_axCapture.push_back({p_pxWindow->GetHandle(), p_bAutoRelease});
}

// Removes the window's entry at any depth, so captures can be released in any order.
// UnregisterWindow relies on this to leave no capture behind for a dead window.
void CWindowMgr::ReleaseCapture(CWindow* p_pxWindow)
{
    if (p_pxWindow == nullptr) {
        return;
    }
    const CWindowHandle iHandle = p_pxWindow->GetHandle();
    m_axCapture.erase(
        std::remove_if(m_axCapture.begin(), m_axCapture.end(),
                       [iHandle](const SCaptureEntry& p_krEntry) { return p_krEntry.m_iWindow == iHandle; }),
        m_axCapture.end());
}

}  // namespace Weve
