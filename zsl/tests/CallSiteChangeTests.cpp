// Call sites keep their targets across calls of one run; a change of the
// program between two calls of the same site (made by native code the
// script itself calls) must send the second call to the new target, or to
// the error the missing one gives, and never to the freed one.
#include "zsltest/ZslAsm.h"

#include "zsl/zslInstance.h"
#include "zsl/zslInterp.h"
#include "zsl/zslProcess.h"
#include "zsl/zslProgramMethods.h"
#include "zsl/zslProgramProcs.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"
#include "ZslNativeStandIn.h"
#include "ZslPrintCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using zsltest::CAsmClass;

constexpr int32_t kiSiteMethod = 4;
// The procref's Call method.
constexpr int32_t kiSiteProcRefCall = 5;
constexpr const char* kpkSiteOld = "PUSH 1; STPARAM 0; RET";
constexpr const char* kpkSiteNew = "PUSH 2; STPARAM 0; RET";

// A native object whose method runs a test's action: the script's way to
// change the program in the middle of its own run.
class CSiteAction : public zsltest::CNativeStandIn
{
public:
    CSiteAction(CZSLProcess* p_pxProcess, std::function<void()> p_fnAction)
        : CNativeStandIn(p_pxProcess, 300, kiInstBorrowed), m_fnAction(std::move(p_fnAction))
    {
        SetData(&m_iCalls);
    }
    bool CallMethod(int32_t, CVMContext*) override
    {
        ++m_iCalls;
        m_fnAction();
        return true;
    }

    int32_t m_iCalls = 0;

private:
    std::function<void()> m_fnAction;
};

// The program: CMain (8192) runs the entry; CK has method 4, CD derives
// from CK and overrides it, CI derives from CK and inherits it, CS has it
// as a static method.
class CSiteProgram
{
public:
    CSiteProgram()
    {
        m_xProcess.GetMonitor().m_bExceptionsDisabled = true;
        m_xProcess.GetMonitor().m_xHooks.m_pfnTerminate = [](int32_t) {};
        for (CAsmClass* pxClass : {&m_xK, &m_xD, &m_xI}) {
            pxClass->AddEmptyMethod(0);
            pxClass->AddEmptyMethod(1);
        }
        m_xK.AddMethod(kiSiteMethod, kpkSiteOld, false);
        m_xD.AddMethod(kiSiteMethod, kpkSiteOld, false);
        m_xS.AddMethod(kiSiteMethod, kpkSiteOld, true);
        // CI took CK's layout before CK had method 4.
        m_xI.GetDesc()->m_xMethods.SetSlotCount(kiSiteMethod + 1);
        m_xI.GetDesc()->m_xMethods.SetMarker(kiSiteMethod, kiSlotInherited);
    }

    // Runs the call twice from one site with the action between; local 0
    // counts down, local 1 is an object of p_iType, local 2 a procref to
    // its method 4. The script prints what each call gave.
    bool RunTwice(const std::string& p_krCall, int32_t p_iType, CSiteAction& p_rxAction)
    {
        const std::string sType = std::to_string(p_iType);
        if (!m_xMain.AddMethod(3, "PUSHN 3; PUSH 2; STVAR 0; LDVARCOMPLEX 1, " + sType +
                                      "; CONSTRUCTPROCREF 4; STVAR 2\n"
                                      "loop: " +
                                      p_krCall +
                                      "; IPRINT\n"
                                      "LDVAR 0; DEC; DUP; STVAR 0; JZ done\n"
                                      "LDPARAM 0; CALL 3; JMP loop\n"
                                      "done: DESTROYVARSIMPLE 2; DESTROYVAR 1; POPN 3; RET")) {
            return false;
        }
        CVMContext& rxCtx = m_xProcess.GetDefCtx();
        rxCtx.m_xStack.Clear();
        rxCtx.m_xStack.PushDW(CellFromPointer(&p_rxAction));
        return rxCtx.CallStaticByIndex(m_xMain.GetDesc(), 3) && rxCtx.GetCallDepth() == 0;
    }

    // Method 4 of the class gets new code; the old procedure is freed.
    void ReplaceMethod(CAsmClass& p_rxClass, const char* p_pkCode)
    {
        const int32_t iOld = p_rxClass.GetDesc()->m_xMethods.GetProcID(kiSiteMethod);
        p_rxClass.AddMethod(kiSiteMethod, p_pkCode, p_rxClass.GetDesc()->m_xMethods.IsStatic(kiSiteMethod));
        Procs().Remove(iOld);
    }

    // Only the procedure table changes: the slot keeps its number, which
    // the new procedure takes over (the last number freed is reused first).
    bool ReuseNumber(CAsmClass& p_rxClass, const char* p_pkCode)
    {
        const int32_t iOld = p_rxClass.GetDesc()->m_xMethods.GetProcID(kiSiteMethod);
        Procs().Remove(iOld);
        return Procs().Add(NewProc(p_rxClass.GetDesc(), p_pkCode)) == iOld;
    }

    // The method's slot is emptied and its procedure freed.
    void RemoveMethod(CAsmClass& p_rxClass)
    {
        const int32_t iOld = p_rxClass.GetDesc()->m_xMethods.GetProcID(kiSiteMethod);
        p_rxClass.GetDesc()->m_xMethods.SetMarker(kiSiteMethod, kiSlotEmpty);
        Procs().Remove(iOld);
    }

    // What the compiler does when a class's source changed: a new
    // descriptor of the same layout goes live and the old one is freed with
    // its procedures.
    bool RebuildClass(CAsmClass& p_rxClass, const char* p_pkCode)
    {
        const CScriptClassDesc* pkOld = p_rxClass.GetDesc();
        auto* pxNew = new CScriptClassDesc(&m_xProcess);
        pxNew->m_sName = pkOld->m_sName;
        pxNew->m_iTypeId = pkOld->m_iTypeId;
        pxNew->m_iBaseTypeId = pkOld->m_iBaseTypeId;
        pxNew->m_iGeneration = pkOld->m_iGeneration + 1;
        pxNew->m_vxMembers = pkOld->m_vxMembers;
        pxNew->m_iInheritedMembers = pkOld->m_iInheritedMembers;
        pxNew->m_xMethods.SetSlotCount(kiSiteMethod + 1);
        pxNew->m_xMethods.NewEntry(0)->m_iProcId = kiProcEmptyBody;
        pxNew->m_xMethods.NewEntry(1)->m_iProcId = kiProcEmptyBody;
        CMethodEntry* pxEntry = pxNew->m_xMethods.NewEntry(kiSiteMethod);
        pxEntry->m_iFlags = pkOld->m_xMethods.GetOwnEntry(kiSiteMethod)->m_iFlags;
        pxEntry->m_iProcId = Procs().Add(NewProc(pxNew, p_pkCode));
        const bool bSet =
            Types().AddPendingType(p_rxClass.GetTypeId()) && Types().SetClassDesc(p_rxClass.GetTypeId(), pxNew);
        Types().CommitPendingClasses();
        return bSet;
    }

    CProcTable& Procs() { return m_xProcess.GetProcTable(); }
    CTypeMgr& Types() { return m_xProcess.GetTypeMgr(); }

    CZSLProcess m_xProcess;
    CAsmClass m_xMain{m_xProcess, "CMain"};
    CAsmClass m_xK{m_xProcess, "CK"};
    CAsmClass m_xD{m_xProcess, "CD", &m_xK};
    CAsmClass m_xI{m_xProcess, "CI", &m_xK};
    CAsmClass m_xS{m_xProcess, "CS"};

private:
    static CProcCode* NewProc(const CClassDesc* p_pkClass, const char* p_pkCode)
    {
        auto* pxProc = new CProcCode(p_pkClass, YStr("changed"));
        for (uint32_t iWord : zsltest::Asm(p_pkCode)) {
            pxProc->m_viCode.AddEntry(iWord);
        }
        return pxProc;
    }
};

enum class ESiteChange
{
    Replace,
    ReuseNumber,
    Rebuild,
    Remove
};

// The change, made on the class whose method 4 the call reaches; false when
// it could not be made as meant.
bool MakeSiteChange(CSiteProgram& p_rxProgram, CAsmClass& p_rxTarget, ESiteChange p_eChange)
{
    switch (p_eChange) {
    case ESiteChange::Replace:
        p_rxProgram.ReplaceMethod(p_rxTarget, kpkSiteNew);
        return true;
    case ESiteChange::ReuseNumber:
        return p_rxProgram.ReuseNumber(p_rxTarget, kpkSiteNew);
    case ESiteChange::Rebuild:
        return p_rxProgram.RebuildClass(p_rxTarget, kpkSiteNew);
    case ESiteChange::Remove:
        p_rxProgram.RemoveMethod(p_rxTarget);
        return true;
    }
    return false;
}

TEST(CallSiteChange, EachCallFormTakesTheNewTargetOrTheErrorAfterAChange)
{
    using CMember = CAsmClass CSiteProgram::*;
    const struct
    {
        const char* m_pkName;
        const char* m_pkCall;  // "#" stands for CS's type id
        CMember m_pxObject;    // the class of local 1
        CMember m_pxTarget;    // the class whose method 4 the call reaches
    } kaxForms[] = {
        {"static call", "PUSH 0; CALLSTATIC #, 4", &CSiteProgram::m_xK, &CSiteProgram::m_xS},
        {"method", "PUSH 0; LDVAR 1; CALL 4", &CSiteProgram::m_xK, &CSiteProgram::m_xK},
        {"override", "PUSH 0; LDVAR 1; CALL 4", &CSiteProgram::m_xD, &CSiteProgram::m_xD},
        {"inherited", "PUSH 0; LDVAR 1; CALL 4", &CSiteProgram::m_xI, &CSiteProgram::m_xK},
        {"procref", "PUSH 0; LDVAR 2; CALL 5", &CSiteProgram::m_xK, &CSiteProgram::m_xK},
    };
    static_assert(kiSiteProcRefCall == 5, "the procref row calls method 5");
    const struct
    {
        const char* m_pkName;
        ESiteChange m_eChange;
    } kaxChanges[] = {
        {"method replaced", ESiteChange::Replace},
        {"procedure number reused", ESiteChange::ReuseNumber},
        {"class rebuilt", ESiteChange::Rebuild},
        {"method removed", ESiteChange::Remove},
    };
    for (const auto& krChange : kaxChanges) {
        for (const auto& krForm : kaxForms) {
            SCOPED_TRACE(std::string(krForm.m_pkName) + ", " + krChange.m_pkName);
            zsltest::CPrintCapture xPrint;
            CSiteProgram xProgram;
            bool bChanged = false;
            CSiteAction xAction(&xProgram.m_xProcess, [&] {
                bChanged = MakeSiteChange(xProgram, xProgram.*krForm.m_pxTarget, krChange.m_eChange);
            });
            std::string sCall = krForm.m_pkCall;
            if (const size_t iHash = sCall.find('#'); iHash != std::string::npos) {
                sCall.replace(iHash, 1, std::to_string(xProgram.m_xS.GetTypeId()));
            }
            EXPECT_TRUE(xProgram.RunTwice(sCall, (xProgram.*krForm.m_pxObject).GetTypeId(), xAction));
            EXPECT_EQ(xAction.m_iCalls, 1);
            EXPECT_TRUE(bChanged);
            if (krChange.m_eChange == ESiteChange::Remove) {
                EXPECT_EQ(xPrint.Text().substr(0, 3), "1 \n");
                EXPECT_EQ(xProgram.m_xProcess.GetMonitor().m_iLastVMError, kiVMErrPureVirtual);
            } else {
                EXPECT_EQ(xPrint.Text(), "1 \n2 \n");
                EXPECT_EQ(xProgram.m_xProcess.GetMonitor().m_iLastVMError, kiVMErrNone);
            }
        }
    }
}

}  // namespace
