#pragma once
// The property view's bench: a window manager over the test platform with
// a desktop on a bitmap device, a host that gives that desktop, and a
// property control of fixed rows that records what the view sends.
#include "../../../Wefa/tests/WefaPlatformStandIn.h"
#include "SeqTestSupport.h"
#include "clnSeq/clnItemPropView.h"
#include "clnSeq/clnPropCtrl.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaWindowMgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace propviewtest {

class ViewHost : public seqtest::SeqHost
{
public:
    Weve::CWindow* GetDesktopWindow() override { return m_pxDesktop; }
    Weve::CWindow* m_pxDesktop = nullptr;
};

// Fixed rows; every SetProperty is noted as "row:text".
class RowsCtrl : public CPropCtrl
{
public:
    int32_t GetNumProperties() override { return static_cast<int32_t>(m_vxRows.size()); }
    PropRowDesc GetProperty(int32_t p_iRow) override
    {
        ++m_iAsked;
        if (m_fnOnAsk) {
            m_fnOnAsk(p_iRow);
        }
        return p_iRow >= 0 && p_iRow < GetNumProperties() ? m_vxRows[static_cast<size_t>(p_iRow)] : PropRowDesc();
    }
    bool SetProperty(int32_t p_iRow, const YStr& p_krText) override
    {
        m_vsSent.push_back(std::to_string(p_iRow) + ":" + p_krText.c_str());
        return m_bAnswer;
    }

    std::vector<PropRowDesc> m_vxRows;
    std::vector<std::string> m_vsSent;
    bool m_bAnswer = false;
    int32_t m_iAsked = 0;
    std::function<void(int32_t)> m_fnOnAsk;
};

// A point as a pair the test macros compare.
inline std::pair<int32_t, int32_t> Xy(const YPnt& p_krPoint)
{
    return {p_krPoint.x, p_krPoint.y};
}

inline PropRowDesc Row(int32_t p_iKind, const char* p_pkLabel, const char* p_pkChoices, const char* p_pkValue = "",
                       bool p_bEnabled = true)
{
    PropRowDesc xRow;
    xRow.m_iKind = p_iKind;
    xRow.m_sLabel = p_pkLabel;
    xRow.m_sChoices = p_pkChoices;
    xRow.m_sValue = p_pkValue;
    xRow.m_bEnabled = p_bEnabled;
    return xRow;
}

struct ViewStore
{
    std::vector<uint16_t> m_aiStore = std::vector<uint16_t>(640 * 480);
};

class ViewDevice : private ViewStore, public Weve::CBitmapDevice
{
public:
    ViewDevice() : Weve::CBitmapDevice(m_aiStore.data(), 640, 480, 640) {}
};

// Public: the cases of a table probe it from their own functions.
class PropViewBench : public ::testing::Test
{
public:
    void SetUp() override
    {
        Weve::CWindowMgr::ShutStatic();
        Weve::CWindowMgr::SetNextPlatform(&m_xPlatform);
        m_pxDesktop = new Weve::CWindow();
        Weve::CWindowMgr::Get().AddDevice(&m_xDevice, 0, 0, 640, 480, m_pxDesktop);
        m_xHost.m_pxDesktop = m_pxDesktop;
        m_pxView = new CItemPropView();
        m_pxView->SetSize(300, 400);
        m_pxDesktop->AddChild(m_pxView);
    }
    void TearDown() override
    {
        Weve::CWindowMgr::Get().RemoveDevice(&m_xDevice);
        delete m_pxDesktop;
        Weve::CWindowMgr::ShutStatic();
        Weve::CWindowMgr::SetNextPlatform(nullptr);
    }
    static void Tick() { Weve::CWindowMgr::Get().Tick(); }
    // The rows are shown after the next content update.
    void Show(std::vector<PropRowDesc> p_vxRows)
    {
        m_xCtrl.m_vxRows = std::move(p_vxRows);
        m_pxView->Init(&m_xCtrl);
        Tick();
        Tick();
    }
    // The row controls, scroll bars left out, in child order.
    std::vector<Weve::CWindow*> Rows() const
    {
        std::vector<Weve::CWindow*> vpxRows;
        for (int32_t i = 0; i < m_pxView->NumOwnChildren(); ++i) {
            Weve::CWindow* pxChild = m_pxView->GetOwnChild(i);
            if (pxChild != m_pxView->GetScrollBar(Weve::SB_Horz) && pxChild != m_pxView->GetScrollBar(Weve::SB_Vert)) {
                vpxRows.push_back(pxChild);
            }
        }
        return vpxRows;
    }
    template <class T>
    T* Find(int32_t p_iSkip = 0) const
    {
        for (Weve::CWindow* pxRow : Rows()) {
            if (auto* pxFound = dynamic_cast<T*>(pxRow); pxFound != nullptr && p_iSkip-- == 0) {
                return pxFound;
            }
        }
        return nullptr;
    }

    wefatest::CTestUIPlatform m_xPlatform;
    ViewDevice m_xDevice;
    ViewHost m_xHost;
    Weve::CWindow* m_pxDesktop = nullptr;
    CItemPropView* m_pxView = nullptr;
    RowsCtrl m_xCtrl;
};

}  // namespace propviewtest
