// The window manager's singleton, handle table, settings, script errors and dump.
#include "wefa/wefaWindowMgr.h"

#include "wefa/wefaMenuState.h"
#include "wefa/wefaWindow.h"
#include "yem/yFileOpen.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cstdio>

namespace Weve {

CWindowMgr* CWindowMgr::ms_pxInstance = nullptr;
// Read only at the moment Get creates an instance, so a platform set while a manager exists takes
// effect only after ShutStatic and the next Get.
CUIPlatform* CWindowMgr::ms_pxNextPlatform = nullptr;

// Creates the manager on first use, and again on the first call after ShutStatic. Code that only
// wants to know whether there is one must ask Exists, which creates nothing.
CWindowMgr& CWindowMgr::Get()
{
    if (ms_pxInstance == nullptr) {
        ms_pxInstance = new CWindowMgr(ms_pxNextPlatform);
    }
    return *ms_pxInstance;
}

void CWindowMgr::ShutStatic()
{
    // The pointer is cleared after the delete, so code reached from the destructor that calls Get
    // still finds this manager and does not create a second one.
    delete ms_pxInstance;
    ms_pxInstance = nullptr;
}

bool CWindowMgr::Exists()
{
    return ms_pxInstance != nullptr;
}

void CWindowMgr::SetNextPlatform(CUIPlatform* p_pxPlatform)
{
    ms_pxNextPlatform = p_pxPlatform;
}

CWindowMgr::CWindowMgr(CUIPlatform* p_pxPlatform)
{
    // A null platform means the host's own, which the manager then owns through m_pxOwnedPlatform.
    // A platform passed in is kept only as a raw pointer, so it must stay alive as long as the
    // manager uses it.
    if (p_pxPlatform == nullptr) {
        m_pxOwnedPlatform.reset(WefaMakeHostPlatform());
        p_pxPlatform = m_pxOwnedPlatform.get();
    }
    m_pxPlatform = p_pxPlatform;
    m_iLastLeftClick = m_pxPlatform->GetTimeMs();
    m_fnScriptError = [](const YStr& p_krText) {
        YLogHook::Log(CWindow::kpkLogChannel, kiLogError, "ZSL Error: %s", p_krText.c_str());
    };
    LoadSettings();
}

CWindowMgr::~CWindowMgr()
{
    // Only desktops that AddDevice made itself are deleted here; a desktop handed in by a caller
    // stays with that caller. The record's handle is zeroed before Delete, so the device no longer
    // leads to a window that is being destroyed.
    for (SDeviceRecord& rxDevice : m_axDevices) {
        CWindow* pxDesktop = GetWindow(rxDevice.m_iDesktop);
        if (rxDevice.m_bOwnsDesktop && pxDesktop != nullptr) {
            rxDevice.m_iDesktop = 0;
            pxDesktop->Delete();
        }
    }
    // Saved after the desktops are gone, so settings changed while they are deleted still reach
    // the file.
    SaveSettings();
}

void CWindowMgr::LoadSettings()
{
    const YStr sFolder = m_pxPlatform->GetSettingsFolder();
    // Without a folder m_sSettingsPath stays empty, and SaveSettings takes that to mean there is
    // nowhere to write.
    if (sFolder.IsEmpty()) {
        return;
    }
    m_sSettingsPath = sFolder;
    m_sSettingsPath.Append(kpkSettingsFile);
    m_xSettings.Load(m_sSettingsPath.c_str());
}

// False means either that there is no settings path or that the write failed; the caller cannot
// tell which.
bool CWindowMgr::SaveSettings()
{
    if (m_sSettingsPath.IsEmpty()) {
        return false;
    }
    return m_xSettings.Save(m_sSettingsPath.c_str()).IsOk();
}

// Finds a window's node below "Windows/", so the name "Main" leads to "Windows/Main". An unnamed
// window has no settings and gets null, even with p_bCreate set.
CPropDB::CNode* CWindowMgr::GetWindowSettings(const YStr& p_krName, bool p_bCreate)
{
    if (p_krName.IsEmpty()) {
        return nullptr;
    }
    const YStr sPath = YStr::Create("Windows/%s", p_krName.c_str());
    return m_xSettings.GetRoot()->FindPath(sPath.c_str(), p_bCreate);
}

// Turns backslashes into slashes and makes sure that the path ends in one, so a file name can be
// appended directly: "ui\data" becomes "ui/data/". An empty path becomes "/".
YStr CWindowMgr::NormaliseFolder(const YStr& p_krPath)
{
    YStr sPath = p_krPath;
    for (int32_t i = 0; i < sPath.GetLength(); ++i) {
        if (sPath.GetAt(i) == '\\') {
            sPath.SetAt(i, '/');
        }
    }
    if (sPath.IsEmpty() || sPath.GetAt(sPath.GetLength() - 1) != '/') {
        sPath += '/';
    }
    return sPath;
}

// Makes a handle from the slot in the low 16 bits and the slot's generation in the high 16. Slot 3
// starts at generation 0, so its first handle is 0x00010003; Free moves the generation to 2 and
// the next Issue to 3, giving 0x00030003.
uint32_t CWindowMgr::CHandleSlots::Issue(int32_t p_iSlot)
{
    const size_t iSlot = static_cast<size_t>(p_iSlot);
    if (iSlot >= m_aiGenerations.size()) {
        // Grows to the next multiple of 16 above the slot: slot 16 gives (16 / 16 + 1) * 16 = 32
        // entries.
        m_aiGenerations.resize((iSlot / 16 + 1) * 16, 0);
        m_abLive.resize(m_aiGenerations.size(), 0);
    }
    // 0xFFFE wraps to 0; slot 0 skips the generation that would make handle 0.
    do {
        // The remainder keeps the generation at 0xFFFE or below, so the handle 0xFFFFFFFF, which
        // Resolves rejects, is never issued.
        m_aiGenerations[iSlot] = static_cast<uint16_t>((m_aiGenerations[iSlot] + 1u) % 0xFFFFu);
    } while (p_iSlot == 0 && m_aiGenerations[iSlot] == 0);
    m_abLive[iSlot] = 1;
    return static_cast<uint32_t>(m_aiGenerations[iSlot]) << 16 | static_cast<uint32_t>(p_iSlot);
}

// Changing the generation makes the handles already given out stale, and the cleared live flag
// rejects the new generation too until Issue runs again. The slot must have been issued before, as
// the index is not checked.
void CWindowMgr::CHandleSlots::Free(int32_t p_iSlot)
{
    const size_t iSlot = static_cast<size_t>(p_iSlot);
    m_aiGenerations[iSlot] = static_cast<uint16_t>((m_aiGenerations[iSlot] + 1u) % 0xFFFFu);
    m_abLive[iSlot] = 0;
}

bool CWindowMgr::CHandleSlots::Resolves(uint32_t p_iHandle) const
{
    const size_t iSlot = static_cast<size_t>(SlotOf(p_iHandle));
    // The range test has to come before the two table reads, because a handle may carry any slot
    // number.
    return p_iHandle != 0 && p_iHandle != 0xFFFFFFFFu && iSlot < m_aiGenerations.size() && m_abLive[iSlot] != 0 &&
           m_aiGenerations[iSlot] == (p_iHandle >> 16);
}

// Takes a free slot, or the one just past the end when none is free, and returns the new handle.
// When the limit is reached it returns 0, which never resolves to a window.
CWindowHandle CWindowMgr::RegisterWindow(CWindow* p_pxWindow)
{
    size_t iSlot = m_axRecords.size();
    if (!m_aiFreeRecords.empty()) {
        iSlot = static_cast<size_t>(m_aiFreeRecords.top());
        m_aiFreeRecords.pop();
    }
    if (iSlot >= static_cast<size_t>(kiMaxWindows)) {
        YLogHook::Log(CWindow::kpkLogChannel, kiLogError, "RegisterWindow: more than %d live windows; refused.",
                      kiMaxWindows);
        return 0;
    }
    if (iSlot >= m_axRecords.size()) {
        const size_t iOld = m_axRecords.size();
        m_axRecords.resize((iSlot / 16 + 1) * 16);
        // The slot at iOld goes to the window being registered, so only those after it become
        // free. The first window takes slot 0 and frees 1 to 15; growing from 16 takes slot 16 and
        // frees 17 to 31.
        for (size_t i = iOld + 1; i < m_axRecords.size(); ++i) {
            m_aiFreeRecords.push(static_cast<int32_t>(i));
        }
    }
    m_axRecords[iSlot] = SWindowRecord{p_pxWindow, nullptr, 0};
    ++m_iLiveWindows;
    return m_xWindowSlots.Issue(static_cast<int32_t>(iSlot));
}

// The central check for handles: code here keeps handles across calls and resolves them again
// through this method, which gives null once the window has been unregistered.
CWindow* CWindowMgr::GetWindow(CWindowHandle p_iHandle) const
{
    if (!m_xWindowSlots.Resolves(p_iHandle)) {
        return nullptr;
    }
    return m_axRecords[static_cast<size_t>(CHandleSlots::SlotOf(p_iHandle))].m_pxWindow;
}

void CWindowMgr::SetWindowFlags(CWindowHandle p_iHandle, uint32_t p_iBits, bool p_bOn)
{
    if (GetWindow(p_iHandle) != nullptr) {
        uint32_t& riFlags = m_axRecords[static_cast<size_t>(CHandleSlots::SlotOf(p_iHandle))].m_iFlags;
        riFlags = p_bOn ? (riFlags | p_iBits) : (riFlags & ~p_iBits);
    }
}

// A dead handle gives 0, the same answer as a live window with no flags set.
uint32_t CWindowMgr::GetWindowFlags(CWindowHandle p_iHandle) const
{
    return GetWindow(p_iHandle) != nullptr ? m_axRecords[static_cast<size_t>(CHandleSlots::SlotOf(p_iHandle))].m_iFlags
                                           : 0;
}

CDevAbstraction* CWindowMgr::GetWindowDevice(CWindowHandle p_iHandle) const
{
    return GetWindow(p_iHandle) != nullptr
               ? m_axRecords[static_cast<size_t>(CHandleSlots::SlotOf(p_iHandle))].m_pxDevice
               : nullptr;
}

void CWindowMgr::SetWindowDevice(CWindowHandle p_iHandle, CDevAbstraction* p_pxDevice)
{
    if (GetWindow(p_iHandle) != nullptr) {
        m_axRecords[static_cast<size_t>(CHandleSlots::SlotOf(p_iHandle))].m_pxDevice = p_pxDevice;
    }
}

// Removes the window from the manager's bookkeeping. The object must still be alive, since its
// handle and its parent's handle are read from it.
void CWindowMgr::UnregisterWindow(CWindow* p_pxWindow)
{
    const CWindowHandle iHandle = p_pxWindow->GetHandle();
    // Comparing pointers makes a second call, or a call for a window that was refused a slot, do
    // nothing.
    if (GetWindow(iHandle) != p_pxWindow) {
        return;
    }
    ReleaseCapture(p_pxWindow);
    RemoveFromModalStack(iHandle);
    // The ids are collected first, so the walk over the heap does not depend on how UnsetTimer
    // rearranges it. Timers start at index 1.
    std::vector<int32_t> aiTimers;
    for (size_t i = 1; i < m_apxHeap.size(); ++i) {
        if (m_apxHeap[i]->m_iWindow == iHandle) {
            aiTimers.push_back(m_apxHeap[i]->m_iId);
        }
    }
    for (int32_t iTimer : aiTimers) {
        UnsetTimer(iTimer);
    }
    const int32_t iSlot = CHandleSlots::SlotOf(iHandle);
    m_axRecords[static_cast<size_t>(iSlot)] = SWindowRecord();
    m_xWindowSlots.Free(iSlot);
    m_aiFreeRecords.push(iSlot);
    --m_iLiveWindows;
    // Done after the slot is freed and the modal entry removed, so the search for a new focus
    // cannot end at this window again.
    if (m_iFocus == iHandle) {
        PassFocusFrom(p_pxWindow);
    }
    if (m_iHovered == iHandle) {
        m_iHovered = 0;
    }
}

// Picks the new focus in order of preference: the current modal window, then the live parent, then
// the first device's desktop, otherwise 0. It sets the focus directly and posts no activation
// messages.
void CWindowMgr::PassFocusFrom(CWindow* p_pxWindow)
{
    m_iFocus = GetWindow(p_pxWindow->GetParentHandle()) != nullptr ? p_pxWindow->GetParentHandle() : 0;
    if (CWindow* pxModal = GetModalWindow(); pxModal != nullptr) {
        m_iFocus = pxModal->GetHandle();
    }
    if (m_iFocus == 0 && !m_axDevices.empty()) {
        m_iFocus = m_axDevices.front().m_iDesktop;
    }
}

void CWindowMgr::ShowScriptError()
{
    // With no script system the handler still runs and receives an empty text.
    const YStr sText = m_pxScriptSystem != nullptr ? m_pxScriptSystem->GetLastError() : YStr();
    if (m_fnScriptError) {
        m_fnScriptError(sText);
    }
}

void CWindowMgr::InstallScriptErrorBox()
{
    // Replaces the logging handler set by the constructor. The lambda captures the manager itself,
    // so a copy of it must not be used after the manager is gone.
    m_fnScriptError = [this](const YStr& p_krText) { m_pxPlatform->ShowMessageBox("ZSL Error", p_krText); };
}

// Writes one line per window and then its children four columns further in: a desktop at 2, its
// children at 6, theirs at 10. Child entries without a window are skipped.
void CWindowMgr::DumpTree(YStr& po_rsOut, const CWindow* p_pkWindow, int32_t p_iIndent) const
{
    for (int32_t i = 0; i < p_iIndent; ++i) {
        po_rsOut += ' ';
    }
    po_rsOut += p_pkWindow->GetClassDescription();
    // clang-format off
    if (p_pkWindow->HasFlag(WF_Desktop))  { po_rsOut.Append(" DESKTOP"); }
    if (p_pkWindow->GetAlwaysOnTop())     { po_rsOut.Append(" ALWAYSONTOP"); }
    if (!p_pkWindow->IsEnabled())         { po_rsOut.Append(" DISABLED"); }
    if (p_pkWindow->IsSeeThrough())       { po_rsOut.Append(" TRANSPARENT"); }
    if (!p_pkWindow->IsShown())           { po_rsOut.Append(" INVISIBLE"); }
    // clang-format on
    po_rsOut += '\n';
    for (int32_t i = 0; i < p_pkWindow->NumOwnChildren(); ++i) {
        if (const CWindow* pxChild = p_pkWindow->GetOwnChild(i); pxChild != nullptr) {
            DumpTree(po_rsOut, pxChild, p_iIndent + 4);
        }
    }
}

YStr CWindowMgr::DumpText() const
{
    YStr sOut("Wefa Dump\n\n");
    for (size_t i = 0; i < m_axDevices.size(); ++i) {
        sOut += YStr::Create("Device %i: \n\n", static_cast<int>(i));
        if (const CWindow* pxDesktop = GetWindow(m_axDevices[i].m_iDesktop); pxDesktop != nullptr) {
            DumpTree(sOut, pxDesktop, 2);
        }
    }
    sOut.Append("\n\nOrphaned Windows: \n\n");
    for (const SWindowRecord& rxRecord : m_axRecords) {
        const CWindow* pxWindow = rxRecord.m_pxWindow;
        // Only the roots of orphaned trees are picked here; a window with a parent is printed by
        // DumpTree below that parent. Desktops are left out by their flag.
        if (pxWindow == nullptr || pxWindow->GetParentHandle() != 0 || pxWindow->HasFlag(WF_Desktop)) {
            continue;
        }
        DumpTree(sOut, pxWindow, 2);
        sOut.Append("\n\n");
    }
    sOut += YStr::Create("\n\nTotal Number of Windows: %d \n\n", m_iLiveWindows);
    return sOut;
}

bool CWindowMgr::Dump(const YStr& p_krPath) const
{
    // Binary mode writes the line ends exactly as DumpText made them on every platform.
    FILE* pxFile = yfopen(p_krPath.c_str(), "wb");
    if (pxFile == nullptr) {
        return false;
    }
    const YStr sText = DumpText();
    const bool bOk = std::fwrite(sText.c_str(), 1, static_cast<size_t>(sText.GetLength()), pxFile) ==
                     static_cast<size_t>(sText.GetLength());
    yfclose(pxFile);
    return bOk;
}

// Forgets all window records and the work queued for them without deleting the window objects.
void CWindowMgr::Reset()
{
    m_axRecords.clear();
    m_aiFreeRecords = {};
    m_xWindowSlots.Clear();
    m_iLiveWindows = 0;
    m_aiContentUpdates.clear();
    m_aiDeletions.clear();
    m_iFocus = 0;
    m_iHovered = 0;
    m_pxMenuState.reset();
}

}  // namespace Weve
