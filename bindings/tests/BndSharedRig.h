#pragma once
// A process with the base library, the engine logic and the shared batch,
// and direct dispatcher calls on references to native objects.
#include "BndScriptRig.h"
#include "bindings/bndEngineLogic.h"
#include "bindings/bndShared.h"
#include "bndShared.zslbind.h"
#include "clnApp/clnClientScripts.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslProcess.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslWrapper.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <memory>

class BndSharedTest : public ::testing::Test
{
protected:
    BndSharedTest() : m_rxProcess((m_xSystem.CreateProcess(cln::kiClientLibFlags), *m_xSystem.GetProcess())) {}

    void SetUp() override
    {
        ASSERT_TRUE(bnd::RegisterEngineLogicClasses(m_rxProcess));
        m_iBase = 256 + m_rxProcess.GetTypeMgr().NumWrapperSlots();
        ASSERT_TRUE(bnd::RegisterSharedClasses(m_rxProcess));
    }

    CClassDesc* Desc(const char* p_pkName)
    {
        CTypeMgr& rxTypes = m_rxProcess.GetTypeMgr();
        return rxTypes.GetClassDesc(rxTypes.FindTypeByName(YStr(p_pkName)));
    }
    int32_t TypeOf(const char* p_pkName) { return m_rxProcess.GetTypeMgr().FindTypeByName(YStr(p_pkName)); }
    // A wrapper showing the native object; it never frees it.
    std::unique_ptr<CClassInstance> RefTo(const char* p_pkClass, void* p_pNative)
    {
        return std::unique_ptr<CClassInstance>(ZslNewReferenceWrapper(&m_rxProcess, TypeOf(p_pkClass), p_pNative));
    }
    // Calls the slot (the static dispatcher for a null instance) with a
    // result cell and the arguments (first on top); whether the dispatcher
    // took the call, and the result cell.
    bool TryCall(const char* p_pkClass, CClassInstance* p_pxSelf, int32_t p_iSlot,
                 std::initializer_list<VMCell> p_xArgs, VMCell* po_piResult = nullptr)
    {
        CVMContext& rxCtx = m_rxProcess.GetDefCtx();
        const int32_t iTop = rxCtx.m_xStack.GetTop();
        rxCtx.m_xStack.PushDW(0);
        for (auto it = std::rbegin(p_xArgs); it != std::rend(p_xArgs); ++it) {
            rxCtx.m_xStack.PushDW(*it);
        }
        const bool bOk =
            p_pxSelf != nullptr ? p_pxSelf->CallMethod(p_iSlot, &rxCtx) : Desc(p_pkClass)->CallStatic(p_iSlot, &rxCtx);
        if (po_piResult != nullptr) {
            *po_piResult = rxCtx.m_xStack.GetAt(iTop);
        }
        rxCtx.m_xStack.Drop(rxCtx.m_xStack.GetTop() - iTop);
        return bOk;
    }
    VMCell Call(const char* p_pkClass, CClassInstance* p_pxSelf, int32_t p_iSlot, std::initializer_list<VMCell> p_xArgs)
    {
        VMCell iResult = 0;
        EXPECT_TRUE(TryCall(p_pkClass, p_pxSelf, p_iSlot, p_xArgs, &iResult)) << p_pkClass << " " << p_iSlot;
        return iResult;
    }
    int32_t LastError() const { return m_rxProcess.GetMonitor().m_iLastVMError; }
    void ClearError() { m_rxProcess.GetMonitor().m_iLastVMError = kiVMErrNone; }

    CBndKeepRunning m_xKeep;
    CZSLSystem m_xSystem;
    CZSLProcess& m_rxProcess;
    int32_t m_iBase = 0;
};

// A script body run as CMain.Main with the program's batches.
inline SBndRun BndSharedRun(const std::string& p_krBody)
{
    return BndRunScript(BndMainSource(p_krBody));
}

// Main's body with B(bool) printing "t " or "f ".
inline SBndRun BndSharedRunWithBool(const std::string& p_krBody)
{
    return BndRunScript("class CMain\n"
                        "    export static proc void B(bool p_b)\n"
                        "        if (p_b) then BndByte.Out(\"t \"); else BndByte.Out(\"f \"); endif\n"
                        "    endproc\n"
                        "    export static proc void Main()\n" +
                        p_krBody + "    endproc\nendclass\n");
}

struct SBndScriptCase
{
    const char* m_pkBody;
    const char* m_pkPrinted;
    int32_t m_iError;
};

inline void BndRunCases(const std::string& p_krSetUp, std::initializer_list<SBndScriptCase> p_xCases)
{
    for (const SBndScriptCase& krCase : p_xCases) {
        const SBndRun xRun = BndSharedRunWithBool(p_krSetUp + "        " + krCase.m_pkBody + "\n");
        EXPECT_EQ(xRun.m_sPrinted, krCase.m_pkPrinted) << krCase.m_pkBody;
        EXPECT_EQ(xRun.m_iError, krCase.m_iError) << krCase.m_pkBody;
    }
}
