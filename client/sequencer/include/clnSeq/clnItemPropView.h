#pragma once
// The sequence editor's property view: it asks one property control for its
// rows, builds one editing control per row, stacks them from top to bottom
// and hands every edit back as text. A true answer rebuilds all rows on the
// next content update, so rows that depend on others follow at once.
#include "wefa/wefaScrollWindow.h"
#include "yem/yStr.h"
#include "zsl/zslInstance.h"

#include <cstdint>

class CPropCtrl;
struct PropRowDesc;

class CItemPropView : public Weve::CScrollWindow2
{
public:
    static constexpr const char* kpkLogChannel = "Zem.Client.CItemPropView";
    // Space below a row: text rows keep more.
    static constexpr int32_t kiTextRowGap = 10;
    static constexpr int32_t kiRowGap = 3;

    CItemPropView();
    ~CItemPropView() override;
    YStr GetClassDescription() const override { return "CItemPropView"; }

    // The control to show (null: none; not owned); the rows follow on the
    // next content update.
    void Init(CPropCtrl* p_pxPropCtrl);
    // Null also once the shown control was deleted.
    CPropCtrl* GetPropCtrl() const;
    bool IsReady() const { return m_bReady; }

    void OnUpdateContent() override { Rebuild(); }
    bool OnResize() override;
    // An edit of a row; dropped while the rows are being built.
    void Report(int32_t p_iRow, const YStr& p_krText);

private:
    void Rebuild();
    // The row's controls at height p_iTop; answers the height the row takes
    // (0 for a kind the view does not know).
    int32_t BuildRow(int32_t p_iRow, const PropRowDesc& p_krRow, int32_t p_iTop);
    int32_t BuildText(int32_t p_iRow, const PropRowDesc& p_krRow, int32_t p_iTop);
    int32_t BuildSpin(int32_t p_iRow, const PropRowDesc& p_krRow, int32_t p_iTop);
    // Adds a row's main control, disabled when the row is.
    int32_t AddRowCtrl(Weve::CWindow* p_pxCtrl, const PropRowDesc& p_krRow, int32_t p_iTop, int32_t p_iWidth,
                       int32_t p_iHeight);
    void FitContent();

    CPropCtrl* m_pxPropCtrl = nullptr;
    // Ends with the control, which its owner may delete while it is shown.
    CClassInstance::CLifePtr m_xPropLife;
    bool m_bReady = false;
};
