#pragma once
// The tab control: a row of headers over a page area. Only the current
// tab's page is a child of the control; the others wait detached and are
// sized with it. Selecting a tab raises OnChangeTab; no UI message.
#include "wefa/wefaWindow.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Weve {

class CTabCtrl : public CWindow
{
public:
    // The script class's OnChangeTab, which m_xOnChangeTab binds to.
    static constexpr int32_t kiSlotOnChangeTab = 140;
    static constexpr int32_t kiPlainHeaderWidth = 30;
    static constexpr int32_t kiPlainHeaderHeight = 25;

    struct STab
    {
        YStr m_sLabel;
        // 0 for a tab without a page, or after an owned page was destroyed.
        CWindowHandle m_iPage = 0;
        bool m_bOwnPage = false;
        bool m_bDisabled = false;
        bool m_bSelected = false;
        // Always (0, 0, width, height); the place along the row is walked.
        YRct m_xHeader{0, 0, 0, 0};
        YStr m_sToolTip;
    };

    CTabCtrl() : CTabCtrl(false) {}
    // Multi-row is kept only: the tabs always form one row.
    explicit CTabCtrl(bool p_bMultiRow);
    ~CTabCtrl() override;

    void AttachScriptObject(CWindowScriptObject* p_pxObject) override;
    bool OnResize() override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void Paint(CPaintContext& p_rxContext) override;
    bool UpdateVisualization() override;
    YStr GetClassDescription() const override { return "CTabCtrl"; }
    virtual bool OnChangeTab(int32_t) { return true; }
    virtual void FireOnChangeTab(int32_t p_iTab);

    // A null page makes a tab without one: selecting it shows none.
    int32_t AddTab(const YStr& p_krLabel, CWindow* p_pxPage, bool p_bOwnPage, const YStr& p_krToolTip);
    // With a new plain window as its own page.
    int32_t AddTab(const YStr& p_krLabel);
    // Clamped to the tabs; false for the current or a disabled tab.
    bool SelectTab(int32_t p_iIndex);
    bool RemoveTab(int32_t p_iIndex);
    void RemoveAllTabs();
    void SetTabDisabled(int32_t p_iIndex, bool p_bDisabled);
    bool GetTabDisabled(int32_t p_iIndex) const;
    int32_t GetCurrentTab() const { return m_iCurrent; }
    int32_t NumTabs() const { return static_cast<int32_t>(m_axTabs.size()); }
    bool GetMultiRow() const { return m_bMultiRow; }
    // Null outside the tabs.
    const STab* GetTab(int32_t p_iIndex) const;
    CWindow* GetTabPage(int32_t p_iIndex) const;
    // The tab whose header holds the point (window coordinates), else -1.
    int32_t HitTestHeader(const YPnt& p_krPos) const;

    CCallbackMember m_xOnChangeTab;

private:
    bool RemoveTabAt(int32_t p_iIndex, bool p_bDeleteNow);
    void MeasureHeader(STab& p_rxTab) const;
    void MeasureHeaders();
    int32_t FirstHeaderX() const;
    bool ShowPage(int32_t p_iIndex);
    void HidePage(const STab& p_krTab);

    std::vector<std::unique_ptr<STab>> m_axTabs;
    int32_t m_iCurrent = -1;
    bool m_bMultiRow = false;
};

}  // namespace Weve
