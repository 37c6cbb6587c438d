#pragma once
// The toolkit's window manager over a bitmap device with a plain desktop,
// for tests of windows the client puts on the game desktop. Windows the
// test makes are deleted before the manager goes.
#include "../../../Wefa/tests/WefaPlatformStandIn.h"
#include "wefa/wefaBitmap.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaWindow.h"
#include "wefa/wefaWindowMgr.h"

#include <vector>

namespace clntest {

struct CToolkitRig
{
    CToolkitRig()
    {
        Weve::CWindowMgr::ShutStatic();
        Weve::CWindowMgr::SetNextPlatform(&m_xPlatform);
        Weve::CWindowMgr::Get().SetScriptSystem(&m_xScripts);
        m_pxDesktop = new Weve::CWindow();
        Weve::CWindowMgr::Get().AddDevice(&m_xDevice, 0, 0, 64, 64, m_pxDesktop);
    }
    ~CToolkitRig()
    {
        Weve::CWindowMgr& rxMgr = Weve::CWindowMgr::Get();
        for (auto it = m_aiOwned.rbegin(); it != m_aiOwned.rend(); ++it) {
            delete rxMgr.GetWindow(*it);
        }
        rxMgr.RemoveDevice(&m_xDevice);
        delete m_pxDesktop;
        Weve::CWindowMgr::ShutStatic();
        Weve::CWindowMgr::SetNextPlatform(nullptr);
    }
    CToolkitRig(const CToolkitRig&) = delete;
    CToolkitRig& operator=(const CToolkitRig&) = delete;

    // A visible child of the desktop covering it.
    template <class TWindow>
    TWindow* AddChild()
    {
        auto* pxChild = new TWindow();
        m_aiOwned.push_back(pxChild->GetHandle());
        m_pxDesktop->AddChild(pxChild);
        pxChild->SetPos(0, 0);
        pxChild->SetSize(64, 64);
        pxChild->SetVisible(true);
        return pxChild;
    }
    // A Windows key-down message as the host would pass it.
    static void KeyDown(uint32_t p_iVirtualKey) { Weve::CWindowMgr::Get().HandleInput(0, 256, p_iVirtualKey, 0, 0, 0); }

    wefatest::CTestUIPlatform m_xPlatform;
    wefatest::CTestScriptSystem m_xScripts;
    Weve::CBitmap m_xBitmap{64, 64, true};
    Weve::CBitmapDevice m_xDevice{m_xBitmap};
    Weve::CWindow* m_pxDesktop = nullptr;
    std::vector<Weve::CWindowHandle> m_aiOwned;
};

}  // namespace clntest
