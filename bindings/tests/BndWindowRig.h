#pragma once
// The game's window classes through scripts: the toolkit's window manager
// on a 320 x 240 block-font device, a process with every batch of the game
// mode, and one probe window of a script class whose Run(case) does one
// thing per case and leaves its answer in the probe's text.
#include "../../Wefa/tests/ControlTestSupport.h"
#include "../../Wefa/tests/WindowTestSupport.h"
#include "BndScriptRig.h"
#include "bindings/bndBatches.h"
#include "clnApp/clnClientScripts.h"
#include "testing/tlTempDir.h"
#include "wefa/wefaZslWindow.h"
#include "zsl/zslProcess.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMError.h"
#include "zslc/zslcBuildDriver.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

class BndWindowRig : public wefatest::CWindowTest
{
protected:
    BndWindowRig() : m_xKeepRunning(), m_xTemp("bnd_window_"), m_xZslScripts(m_xSystem) {}

    void SetUp() override
    {
        CWindowTest::SetUp();
        ASSERT_TRUE(m_xSystem.CreateProcess(cln::kiClientLibFlags));
        ASSERT_TRUE(bnd::RegisterClassBatches(*m_xSystem.GetProcess(), cln::EScriptRun::Game));
        m_xSystem.SetCompiler(&m_xCompiler);
        Mgr().SetScriptSystem(&m_xZslScripts);
        m_pxDesktop = MakeRec("desk");
        Mgr().AddDevice(&m_xDevice, 0, 0, 320, 240, m_pxDesktop);
        Process().GetMonitor().m_bExceptionsDisabled = true;
    }
    void TearDown() override
    {
        // Script windows go with their script objects, before the manager.
        if (Weve::CWindow* pxProbe = Mgr().GetWindow(m_iProbe); pxProbe != nullptr) {
            pxProbe->Delete();
        }
        Mgr().RemoveDevice(&m_xDevice);
        Mgr().SetScriptSystem(nullptr);
        CWindowTest::TearDown();
    }

    // Compiles the source and makes its probe, filling the desktop.
    void StartProbe(const std::string& p_krSource, const char* p_pkProbeClass)
    {
        ASSERT_TRUE(m_xTemp.Write("probe.zsl", p_krSource));
        DynArray<YStr> vsFiles;
        vsFiles.AddEntry(YStr((m_xTemp / "probe.zsl").string().c_str()));
        ASSERT_TRUE(m_xSystem.Compile(vsFiles, false, true)) << m_xSystem.GetLastError().c_str();
        int32_t iType = -1;
        ASSERT_TRUE(m_xZslScripts.FindClass(p_pkProbeClass, iType));
        m_pxProbe = m_xZslScripts.CreateWindowInstance(iType);
        ASSERT_NE(m_pxProbe, nullptr);
        m_iProbe = m_pxProbe->GetHandle();
        m_pxProbe->SetSize(320, 240);
        m_pxDesktop->AddChild(m_pxProbe);
    }
    // The case's text; po_piError gets the VM error the case left.
    std::string Run(int32_t p_iCase, int32_t* po_piError = nullptr)
    {
        Weve::SScriptArgs xArgs;
        xArgs.m_iValue = p_iCase;
        Process().GetMonitor().m_iLastVMError = kiVMErrNone;
        m_pxProbe->GetScriptObject()->CallMethod("Run", xArgs);
        if (po_piError != nullptr) {
            *po_piError = Process().GetMonitor().m_iLastVMError;
        }
        return m_pxProbe->GetText().c_str();
    }
    // The probe's p_iNth child of that class (counted among that class only).
    template <class T>
    T* Child(int32_t p_iNth = 0)
    {
        for (int32_t i = 0; i < m_pxProbe->NumChildWindows(); ++i) {
            if (T* pxFound = dynamic_cast<T*>(m_pxProbe->GetChildWindow(i)); pxFound != nullptr && p_iNth-- == 0) {
                return pxFound;
            }
        }
        return nullptr;
    }
    CZSLProcess& Process() { return *m_xSystem.GetProcess(); }
    // Each (class, slot) of a fresh instance answers false and reaches no
    // dispatcher.
    void ExpectSlotsHidden(std::initializer_list<std::pair<const char*, int32_t>> p_kaxSlots)
    {
        CTypeMgr& rxTypes = Process().GetTypeMgr();
        CVMContext& rxCtx = Process().GetDefCtx();
        for (const auto& [pkClass, iSlot] : p_kaxSlots) {
            CClassDesc* pxClass = rxTypes.GetClassDesc(rxTypes.FindTypeByName(YStr(pkClass)));
            ASSERT_NE(pxClass, nullptr) << pkClass;
            std::unique_ptr<CClassInstance> pxNew(pxClass->NewInstance());
            const int32_t iTop = rxCtx.m_xStack.GetTop();
            EXPECT_FALSE(pxNew->CallMethod(iSlot, &rxCtx)) << pkClass << " " << iSlot;
            rxCtx.m_xStack.Drop(rxCtx.m_xStack.GetTop() - iTop);
        }
    }

    // A fatal VM error ends the call, not the test program.
    CBndKeepRunning m_xKeepRunning;
    tltest::CTempDir m_xTemp;
    CZSLSystem m_xSystem;
    CScriptCompiler m_xCompiler;
    Weve::CZslWindowScriptSystem m_xZslScripts;
    wefatest::CBlockFontDevice m_xDevice{320, 240};
    wefatest::CRecWindow* m_pxDesktop = nullptr;
    Weve::CWindow* m_pxProbe = nullptr;
    Weve::CWindowHandle m_iProbe{};
};
