#pragma once
// A platform with a clock the test drives and a script system that runs,
// for the window manager in tests and benchmarks.
#include "wefa/wefaUIPlatform.h"
#include "wefa/wefaWindowScript.h"

namespace wefatest {

class CTestUIPlatform : public Weve::CUIPlatform
{
public:
    uint64_t GetTimeMs() override { return m_iNow; }
    uint8_t GetModifiers() override { return m_iModifiers; }
    bool SetClipboardText(const YStr& p_krText) override
    {
        m_sClipboard = p_krText;
        return true;
    }
    YStr GetClipboardText() override { return m_sClipboard; }
    void ShowMessageBox(const YStr&, const YStr&) override { ++m_iMessageBoxes; }
    YPnt GetCursorPos() override { return m_xCursor; }
    void SetCursorPos(const YPnt& p_krPos) override { m_xCursor = p_krPos; }
    YStr GetSettingsFolder() override { return YStr(); }
    void CaptureHostPointer(uintptr_t) override { m_bHostCaptured = true; }
    void ReleaseHostPointer() override { m_bHostCaptured = false; }

    uint64_t m_iNow = 1000;
    uint8_t m_iModifiers = 0;
    YStr m_sClipboard;
    YPnt m_xCursor;
    int32_t m_iMessageBoxes = 0;
    bool m_bHostCaptured = false;
};

class CTestScriptSystem : public Weve::CWindowScriptSystem
{
public:
    bool IsRunning() const override { return m_bRunning; }
    YStr GetLastError() const override { return "test failure"; }
    bool m_bRunning = true;
};

}  // namespace wefatest
