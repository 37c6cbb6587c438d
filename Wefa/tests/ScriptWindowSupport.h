#pragma once
// Window tests with the script runtime: the toolkit's script classes are
// registered into a fresh script process, small script classes are compiled
// against it, and the manager reaches them through the script system.
#include "ControlTestSupport.h"
#include "WindowTestSupport.h"
#include "testing/tlTempDir.h"
#include "wefa/wefaToolkitBind.h"
#include "wefa/wefaZslWindow.h"
#include "zsl/zslProcess.h"
#include "zsl/zslSystem.h"
#include "zsl/zslVMError.h"
#include "zslc/zslcBuildDriver.h"

#include <string>

namespace wefatest {

// The library flag of the base library's classes (CEvtPointer and friends).
constexpr uint32_t kiScriptBaseLibFlag = 0x10;

class CScriptWindowTest : public CWindowTest
{
protected:
    CScriptWindowTest() : m_xTemp("wefa_script_"), m_xZslScripts(m_xSystem) {}

    void SetUp() override
    {
        CWindowTest::SetUp();
        ASSERT_TRUE(m_xSystem.CreateProcess(kiScriptBaseLibFlag));
        ASSERT_TRUE(Weve::RegisterToolkitClasses(*m_xSystem.GetProcess()));
        m_xSystem.SetCompiler(&m_xCompiler);
        Mgr().SetScriptSystem(&m_xZslScripts);
    }
    void TearDown() override
    {
        // Script windows go with their script objects, before the manager.
        for (Weve::CWindowHandle iHandle : m_aiScriptWindows) {
            if (Weve::CWindow* pxWindow = Mgr().GetWindow(iHandle); pxWindow != nullptr) {
                pxWindow->Delete();
            }
        }
        Mgr().SetScriptSystem(nullptr);
        CWindowTest::TearDown();
    }

    // Compiles the source as one script file; the compiler's message on failure.
    std::string Compile(const std::string& p_krSource)
    {
        const std::string sName = "test" + std::to_string(m_iFiles++) + ".zsl";
        if (!m_xTemp.Write(sName, p_krSource)) {
            return "cannot write " + sName;
        }
        DynArray<YStr> vsFiles;
        vsFiles.AddEntry(YStr((m_xTemp / sName).string().c_str()));
        return m_xSystem.Compile(vsFiles, false, true) ? std::string() : m_xSystem.GetLastError().c_str();
    }

    // A window of the script class, deleted with the test.
    Weve::CWindow* MakeScriptWindow(const char* p_pkClass)
    {
        int32_t iType = -1;
        if (!m_xZslScripts.FindClass(p_pkClass, iType)) {
            return nullptr;
        }
        Weve::CWindow* pxWindow = m_xZslScripts.CreateWindowInstance(iType);
        if (pxWindow != nullptr) {
            m_aiScriptWindows.push_back(pxWindow->GetHandle());
        }
        return pxWindow;
    }
    void KeepScriptWindow(Weve::CWindowHandle p_iHandle) { m_aiScriptWindows.push_back(p_iHandle); }

    tltest::CTempDir m_xTemp;
    CZSLSystem m_xSystem;
    CScriptCompiler m_xCompiler;
    Weve::CZslWindowScriptSystem m_xZslScripts;
    std::vector<Weve::CWindowHandle> m_aiScriptWindows;
    int32_t m_iFiles = 0;
};

// A probe: one window of a script class whose Run(case) does one thing per
// case and leaves its answer in the window's text, mostly on a 320 x 240
// desktop drawn with block glyphs.
class CScriptProbeTest : public CScriptWindowTest
{
protected:
    void TearDown() override
    {
        if (m_pxProbe != nullptr) {
            if (Weve::CWindow* pxProbe = Mgr().GetWindow(m_iProbe); pxProbe != nullptr) {
                pxProbe->Delete();
            }
        }
        if (m_pxDesktop != nullptr) {
            Mgr().RemoveDevice(&m_xDevice);
        }
        CScriptWindowTest::TearDown();
    }

    // The compiled source's probe class as m_pxProbe, on no desktop.
    void MakeProbe(const std::string& p_krSource, const char* p_pkProbeClass)
    {
        ASSERT_EQ(Compile(p_krSource), "");
        m_pxProbe = MakeScriptWindow(p_pkProbeClass);
        ASSERT_NE(m_pxProbe, nullptr);
        m_iProbe = m_pxProbe->GetHandle();
    }
    // The desktop record window on the device.
    void StartDesktop()
    {
        m_pxDesktop = MakeRec("desk");
        Mgr().AddDevice(&m_xDevice, 0, 0, 320, 240, m_pxDesktop);
    }
    // The probe filling the desktop.
    void StartProbe(const std::string& p_krSource, const char* p_pkProbeClass)
    {
        StartDesktop();
        ASSERT_NO_FATAL_FAILURE(MakeProbe(p_krSource, p_pkProbeClass));
        m_pxProbe->SetSize(320, 240);
        m_pxDesktop->AddChild(m_pxProbe);
    }

    // The probe's answer; p_bClearError starts the call with no VM error noted.
    int32_t CallRun(Weve::CWindow* p_pxProbe, int32_t p_iCase, bool p_bClearError = false)
    {
        Weve::SScriptArgs xArgs;
        xArgs.m_iValue = p_iCase;
        if (p_bClearError) {
            Process().GetMonitor().m_iLastVMError = kiVMErrNone;
        }
        return p_pxProbe->GetScriptObject()->CallMethod("Run", xArgs);
    }
    int32_t CallRun(int32_t p_iCase, bool p_bClearError = false) { return CallRun(m_pxProbe, p_iCase, p_bClearError); }
    // The case's text, the call expected to answer p_iAnswer.
    std::string Run(int32_t p_iCase, int32_t p_iAnswer = Weve::kiScriptTrue)
    {
        EXPECT_EQ(CallRun(p_iCase), p_iAnswer) << p_iCase;
        return Text();
    }
    // The case's text whatever it answered; po_piError gets the VM error it left.
    std::string RunNotingError(int32_t p_iCase, int32_t* po_piError)
    {
        CallRun(p_iCase, true);
        if (po_piError != nullptr) {
            *po_piError = Process().GetMonitor().m_iLastVMError;
        }
        return Text();
    }
    std::string Text() const { return m_pxProbe->GetText().c_str(); }
    template <class T>
    T* Child(int32_t p_iIndex)
    {
        return dynamic_cast<T*>(m_pxProbe->GetChildWindow(p_iIndex));
    }
    CZSLProcess& Process() { return *m_xSystem.GetProcess(); }

    CBlockFontDevice m_xDevice{320, 240};
    CRecWindow* m_pxDesktop = nullptr;
    Weve::CWindow* m_pxProbe = nullptr;
    Weve::CWindowHandle m_iProbe{};
};

}  // namespace wefatest
