/*
 * Replaces the host system for window code under test. Its answers come from public fields that a
 * test sets beforehand, and what the code does to the host is kept in fields to be read
 * afterwards. Folder operations can instead be passed on to another platform through m_pxFolders.
 * The script system beside it reports a running state that a test can switch off.
 */
#pragma once
// A platform with a clock the test drives and a script system that runs,
// for the window manager in tests and benchmarks.
#include "wefa/wefaUIPlatform.h"
#include "wefa/wefaWindowScript.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace wefatest {

class CTestUIPlatform : public Weve::CUIPlatform
{
public:
    // Time stands still until the test changes m_iNow, so timers and double clicks depend on the
    // test alone.
    uint64_t GetTimeMs() override { return m_iNow; }
    uint8_t GetModifiers() override { return m_iModifiers; }
    bool SetClipboardText(const YStr& p_krText) override
    {
        m_sClipboard = p_krText;
        return true;
    }
    YStr GetClipboardText() override { return m_sClipboard; }
    // Nothing is shown and nothing waits for an answer; the boxes are counted.
    void ShowMessageBox(const YStr&, const YStr&) override { ++m_iMessageBoxes; }
    YPnt GetCursorPos() override { return m_xCursor; }
    void SetCursorPos(const YPnt& p_krPos) override { m_xCursor = p_krPos; }
    YStr GetSettingsFolder() override { return YStr(); }
    void CaptureHostPointer(uintptr_t) override { m_bHostCaptured = true; }
    void ReleaseHostPointer() override { m_bHostCaptured = false; }
    uint32_t GetDriveBits() override { return m_iDriveBits; }
    int32_t GetDriveKind(const YStr& p_krRoot) override
    {
        // find is used rather than the index operator, which would add an entry for an unknown
        // root. Kind and volume name come from the same entry; a root not listed has kind 0 and an
        // empty name.
        auto itDrive = m_xDrives.find(p_krRoot.c_str());
        return itDrive != m_xDrives.end() ? itDrive->second.first : 0;
    }
    YStr GetVolumeName(const YStr& p_krRoot) override
    {
        auto itDrive = m_xDrives.find(p_krRoot.c_str());
        return itDrive != m_xDrives.end() ? YStr(itDrive->second.second.c_str()) : YStr();
    }
    IFileScanSystem* GetFolderScan() override { return m_pxScan; }
    // Folder operations: recorded and answered from the fields below, or
    // passed to m_pxFolders when set (the real platform under Wine).
    bool GetSpecialFolder(int32_t p_iId, YStr& po_rsPath) override
    {
        if (m_pxFolders != nullptr) {
            return m_pxFolders->GetSpecialFolder(p_iId, po_rsPath);
        }
        // An id without an entry fails and leaves the caller's path untouched.
        auto itFolder = m_xSpecial.find(p_iId);
        if (itFolder == m_xSpecial.end()) {
            return false;
        }
        po_rsPath = itFolder->second.c_str();
        return true;
    }
    int32_t MakeFolder(const YStr& p_krPath) override
    {
        // The call is recorded before it is passed on, so the list shows the order of changes in
        // both modes. The same holds for the two removals; queries are not recorded.
        m_asFolderCalls.push_back(std::string("make ") + p_krPath.c_str());
        return m_pxFolders != nullptr ? m_pxFolders->MakeFolder(p_krPath) : m_iMakeResult;
    }
    int32_t GetPathKind(const YStr& p_krPath) override
    {
        if (m_pxFolders != nullptr) {
            return m_pxFolders->GetPathKind(p_krPath);
        }
        // Path kinds are fixed by the test: making or removing a folder here does not change them.
        auto itKind = m_xPathKinds.find(p_krPath.c_str());
        return itKind != m_xPathKinds.end() ? itKind->second : PK_None;
    }
    bool RemoveFile(const YStr& p_krPath) override
    {
        m_asFolderCalls.push_back(std::string("remove file ") + p_krPath.c_str());
        return m_pxFolders != nullptr ? m_pxFolders->RemoveFile(p_krPath) : m_bRemoveOk;
    }
    bool RemoveFolderTree(const YStr& p_krPath) override
    {
        m_asFolderCalls.push_back(std::string("remove tree ") + p_krPath.c_str());
        return m_pxFolders != nullptr ? m_pxFolders->RemoveFolderTree(p_krPath) : m_bRemoveOk;
    }

    // Starts above 0, so a time of 0 stays distinct from the first reading.
    uint64_t m_iNow = 1000;
    uint8_t m_iModifiers = 0;
    YStr m_sClipboard;
    YPnt m_xCursor;
    int32_t m_iMessageBoxes = 0;
    bool m_bHostCaptured = false;
    uint32_t m_iDriveBits = 0;
    // Root (letter, colon, backslash) -> kind and volume name.
    std::map<std::string, std::pair<int32_t, std::string>> m_xDrives;
    // Held as a plain pointer and not deleted here; what a test sets must live as long as it is in
    // use. The same goes for m_pxFolders.
    IFileScanSystem* m_pxScan = nullptr;
    std::map<int32_t, std::string> m_xSpecial;
    std::map<std::string, int32_t> m_xPathKinds;
    std::vector<std::string> m_asFolderCalls;
    int32_t m_iMakeResult = MF_Made;
    // One answer serves both kinds of removal, files and folder trees.
    bool m_bRemoveOk = true;
    Weve::CUIPlatform* m_pxFolders = nullptr;
};

// Lets window code meet a script system that is running, or one that is not once m_bRunning is
// cleared. The error text is fixed, so a test can look for it.
class CTestScriptSystem : public Weve::CWindowScriptSystem
{
public:
    bool IsRunning() const override { return m_bRunning; }
    YStr GetLastError() const override { return "test failure"; }
    bool m_bRunning = true;
};

}  // namespace wefatest
