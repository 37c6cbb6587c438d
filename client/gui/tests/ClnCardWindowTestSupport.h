#pragma once
// The card windows' bench: the HUD bench's device, desktop and skin, a
// script system that records the procedure references it is asked to run
// (each bound to a stand-in target with a method number of the test's
// choosing) and answers by method number, and pictures of one colour.
#include "ClnHudTestSupport.h"
#include "wefa/wefaCallback.h"
#include "wefa/wefaWindowMsg.h"
#include "zsl/zslInstProcRef.h"
#include "zsl/zslInstance.h"

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace cardtest {

// Points compared in tests (YPnt has no equality).
using SPt = std::pair<int32_t, int32_t>;
inline SPt Pt(const YPnt& p_krPnt)
{
    return SPt(p_krPnt.x, p_krPnt.y);
}

class CStandInTarget : public CClassInstance
{
public:
    CStandInTarget() : CClassInstance(nullptr, 0, 0) {}
    bool CallMethod(int32_t, CVMContext*) override { return false; }
    CClassInstance* Clone() const override { return nullptr; }
    CClassInstance* GetBasePart() const override { return nullptr; }
    CClassInstance* GetMemberHolder(int32_t, CZSLProcess*) override { return nullptr; }
    bool IsNativeInstance() const override { return true; }
    bool CarriesNativeObject() const override { return false; }
};

struct SCall
{
    int32_t m_iMethod;
    int32_t m_iValue;
    Weve::CWindow* m_pxWindow;
    YPnt m_xPos;
};

class CRecScripts : public wefatest::CTestScriptSystem
{
public:
    int32_t CallProc(const CProcRef& p_krProc, const Weve::SScriptArgs& p_krArgs) override
    {
        m_axCalls.push_back({p_krProc.m_iMethod, p_krArgs.m_iValue, p_krArgs.m_pxWindow, p_krArgs.m_xPos});
        if (m_fnOnCall) {
            m_fnOnCall(p_krProc.m_iMethod);
        }
        const auto xFound = m_xAnswers.find(p_krProc.m_iMethod);
        return xFound != m_xAnswers.end() ? xFound->second : Weve::kiScriptFalse;
    }
    std::vector<int32_t> Methods() const
    {
        std::vector<int32_t> aiMethods;
        for (const SCall& krCall : m_axCalls) {
            aiMethods.push_back(krCall.m_iMethod);
        }
        return aiMethods;
    }

    std::vector<SCall> m_axCalls;
    std::map<int32_t, int32_t> m_xAnswers;
    std::function<void(int32_t)> m_fnOnCall;
};

// Points the member at method p_iMethod of a stand-in target.
inline void BindRec(Weve::CCallbackMember& p_rxMember, int32_t p_iMethod)
{
    p_rxMember.GetProc().Clear();
    p_rxMember.GetProc().m_pxTarget = new CStandInTarget();
    p_rxMember.GetProc().m_iMethod = p_iMethod;
}

class CardBench : public hudtest::HudBench
{
protected:
    void SetUp() override
    {
        // Skins made here (the default one of drag windows, say) load their
        // pictures from the shared UI folder, so the bitmap registry never
        // keeps other pictures under those names for later tests.
        gamevistest::CUIFolder::Get();
        HudBench::SetUp();
        Mgr().SetScriptSystem(&m_xScripts);
    }
    void TearDown() override
    {
        Mgr().SetScriptSystem(nullptr);
        HudBench::TearDown();
    }
    static Weve::CWindowMgr& Mgr() { return Weve::CWindowMgr::Get(); }
    // A mouse message at a screen position with modifier bits, through the manager.
    void Send(const CEvtClass& p_krId, Weve::CWindow* p_pxTo, int32_t p_iX, int32_t p_iY, int32_t p_iMods = 0)
    {
        Mgr().SendMessage(Weve::WefaMakeMessage(p_krId, Weve::WefaPackPos(p_iX, p_iY), p_iMods), p_pxTo->GetHandle());
    }
    // The 4-bit pixel of the bench's device.
    uint16_t At(int32_t p_iX, int32_t p_iY) const { return m_xDevice.At(p_iX, p_iY); }

    CRecScripts m_xScripts;
};

}  // namespace cardtest
