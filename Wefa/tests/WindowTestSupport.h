/*
 * Runs each window test on a newly made window manager and records what the manager and the tree
 * deliver. Windows from MakeRec append to one shared log before they handle a message, so the log
 * shows the order across windows; Ids and Who filter it by window or by message id. The fixture
 * remembers its windows by handle, not by pointer, which lets a test delete one early. TearDown
 * deletes the rest while the manager still exists, and shuts the manager after that.
 */
#pragma once
// Stand-ins for the window tests: a window that records what reaches it
// and a recording script object.
#include "WefaPlatformStandIn.h"
#include "wefa/wefaWindow.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace wefatest {

// What reached a window: message id text and the two words, in order.
struct SReceived
{
    std::string m_sWindow;
    std::string m_sId;
    int32_t m_iWordA = 0;
    int32_t m_iWordB = 0;
    uint32_t m_iSender = 0;
};

class CRecWindow : public Weve::CWindow
{
public:
    // Without a log the window still counts activations and collects keys and timers; only the
    // message entries are left out.
    explicit CRecWindow(const char* p_pkName, std::vector<SReceived>* p_pxLog = nullptr)
        : m_sName(p_pkName), m_pxLog(p_pxLog)
    {
    }
    // Works in a fixed order: log the message, offer it to m_fnOnMessage, then pass it to CWindow.
    // A message the hook answers is therefore logged too, but never reaches the base class.
    bool DispatchMessage(const CEvtPointer& p_krMsg) override
    {
        if (m_pxLog != nullptr) {
            const CEvtClass xId = p_krMsg->GetClass();
            // The id is read up to eight characters at most, because one that fills them all, such
            // as "sChWSize", need not have a terminator behind it.
            m_pxLog->push_back({m_sName, std::string(xId.GetChars(), strnlen(xId.GetChars(), 8)),
                                Weve::WefaWordA(p_krMsg), Weve::WefaWordB(p_krMsg), Weve::WefaSender(p_krMsg)});
        }
        if (m_fnOnMessage) {
            bool bResult = false;
            if (m_fnOnMessage(p_krMsg, bResult)) {
                return bResult;
            }
        }
        return CWindow::DispatchMessage(p_krMsg);
    }
    bool OnActivate() override
    {
        ++m_iActivations;
        return m_bActivateAnswer;
    }
    bool OnControlKey(int32_t p_iKey, uint8_t p_iMods) override
    {
        // The shift binds tighter than the or, so the modifiers land above bit 15: key 13 with
        // modifiers 2 is stored as 0x2000D. Tests have to compare against this packed form.
        m_aiControlKeys.push_back(p_iKey | p_iMods << 16);
        return true;
    }
    bool OnCharacterKey(int32_t p_iKey, uint8_t) override
    {
        m_aiCharacters.push_back(p_iKey);
        return true;
    }
    bool OnTimer(int32_t p_iTimer) override
    {
        m_aiTimers.push_back(p_iTimer);
        // The number is recorded before the hook runs, so the hook already finds its own timer in
        // m_aiTimers.
        if (m_fnOnTimer) {
            m_fnOnTimer(p_iTimer);
        }
        return true;
    }
    YStr GetClassDescription() const override { return YStr(m_sName.c_str()); }

    std::string m_sName;
    std::vector<SReceived>* m_pxLog;
    // Returns true when it decided the answer itself.
    std::function<bool(const CEvtPointer&, bool&)> m_fnOnMessage;
    std::function<void(int32_t)> m_fnOnTimer;
    bool m_bActivateAnswer = true;
    int32_t m_iActivations = 0;
    std::vector<int32_t> m_aiControlKeys;
    std::vector<int32_t> m_aiCharacters;
    std::vector<int32_t> m_aiTimers;
};

// A script object with fixed answers per method name; unknown methods are absent.
class CTestScript : public Weve::CWindowScriptObject
{
public:
    // The name is noted even when no answer is set for it. The words are added only for calls that
    // carry a message, so their lists can be shorter than m_asCalls and do not share its indices.
    int32_t CallMethod(const char* p_pkMethod, const Weve::SScriptArgs& p_krArgs) override
    {
        m_asCalls.push_back(p_pkMethod);
        if (p_krArgs.m_pxMessage != nullptr) {
            m_aiWordA.push_back(Weve::WefaWordA(*p_krArgs.m_pxMessage));
            m_aiWordB.push_back(Weve::WefaWordB(*p_krArgs.m_pxMessage));
        }
        auto itAnswer = m_xAnswers.find(p_pkMethod);
        return itAnswer != m_xAnswers.end() ? itAnswer->second : Weve::kiScriptNoMethod;
    }
    YStr GetClassName() const override { return "CTestScript"; }
    // Counts the request and frees nothing, so the object stays with the test that made it and can
    // still be inspected.
    void DeleteInstance() override { ++m_iDeletes; }

    std::map<std::string, int32_t> m_xAnswers;
    std::vector<std::string> m_asCalls;
    std::vector<int32_t> m_aiWordA;
    std::vector<int32_t> m_aiWordB;
    int32_t m_iDeletes = 0;
};

// A fresh manager over the test platform for every test.
class CWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drops a manager left from earlier use. The platform has to be set before the Mgr() call
        // below, so that the new manager starts with it.
        Weve::CWindowMgr::ShutStatic();
        Weve::CWindowMgr::SetNextPlatform(&m_xPlatform);
        Weve::CWindowMgr& rxMgr = Mgr();
        rxMgr.SetScriptSystem(&m_xScripts);
        rxMgr.SetScriptErrorHook([this](const YStr&) { ++m_iScriptErrors; });
    }
    void TearDown() override
    {
        // Runs newest first. A handle whose window is already gone gives nullptr, and deleting
        // that does nothing. This must come before ShutStatic, since the handles are looked up in
        // the manager.
        for (auto it = m_axOwned.rbegin(); it != m_axOwned.rend(); ++it) {
            delete Mgr().GetWindow(*it);
        }
        Weve::CWindowMgr::ShutStatic();
        Weve::CWindowMgr::SetNextPlatform(nullptr);
    }
    static Weve::CWindowMgr& Mgr() { return Weve::CWindowMgr::Get(); }
    // Made windows are deleted at the end unless a test deleted them.
    template <class T = CRecWindow, class... A>
    T* Make(A&&... p_rrArgs)
    {
        T* pxWindow = new T(std::forward<A>(p_rrArgs)...);
        // Storing the handle keeps TearDown from deleting a window twice when the test or a parent
        // has deleted it before.
        m_axOwned.push_back(pxWindow->GetHandle());
        return pxWindow;
    }
    CRecWindow* MakeRec(const char* p_pkName) { return Make<CRecWindow>(p_pkName, &m_axLog); }
    // Returns message ids in order of arrival; a null name takes the entries of all windows.
    // Windows that share a name cannot be told apart here.
    std::vector<std::string> Ids(const char* p_pkWindow = nullptr) const
    {
        std::vector<std::string> asIds;
        for (const SReceived& rxEntry : m_axLog) {
            if (p_pkWindow == nullptr || rxEntry.m_sWindow == p_pkWindow) {
                asIds.push_back(rxEntry.m_sId);
            }
        }
        return asIds;
    }
    // The counterpart of Ids: the names of the windows that got one message id, with a repeat for
    // each delivery. Comparing the list with a single name thus also proves it came once.
    std::vector<std::string> Who(const char* p_pkId) const
    {
        std::vector<std::string> asWho;
        for (const SReceived& rxEntry : m_axLog) {
            if (rxEntry.m_sId == p_pkId) {
                asWho.push_back(rxEntry.m_sWindow);
            }
        }
        return asWho;
    }

    CTestUIPlatform m_xPlatform;
    CTestScriptSystem m_xScripts;
    int32_t m_iScriptErrors = 0;
    std::vector<SReceived> m_axLog;
    std::vector<Weve::CWindowHandle> m_axOwned;
};

}  // namespace wefatest
