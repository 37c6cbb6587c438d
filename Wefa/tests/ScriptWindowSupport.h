#pragma once
// Window tests with the script runtime: the toolkit's script classes are
// registered into a fresh script process, small script classes are compiled
// against it, and the manager reaches them through the script system.
#include "WindowTestSupport.h"
#include "testing/tlTempDir.h"
#include "wefa/wefaToolkitBind.h"
#include "wefa/wefaZslWindow.h"
#include "zsl/zslSystem.h"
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

}  // namespace wefatest
