#pragma once
// A window that shows a larger client window through itself. Scrolling
// moves the client to a negative position; the position is not stored but
// read from where the client lies. It draws no scroll bars.
#include "wefa/wefaClientHostWindow.h"

namespace Weve {

class CBasicScrollWindow : public CClientHostWindow
{
public:
    // A plain, transparent client without a background.
    CBasicScrollWindow();
    // Adopts the given window as the client as it is.
    explicit CBasicScrollWindow(CWindow* p_pxClient);

    // Clamped to [0, range] on each axis.
    void ScrollClientTo(int32_t p_iX, int32_t p_iY);
    int32_t SetHScrollPos(int32_t p_iX);
    int32_t SetVScrollPos(int32_t p_iY);
    void SetScrollPos(int32_t p_iX, int32_t p_iY) { ScrollClientTo(p_iX, p_iY); }
    int32_t GetHScrollPos() const;
    int32_t GetVScrollPos() const;
    int32_t GetHScrollRange() const;
    int32_t GetVScrollRange() const;
    int32_t GetHSize() const { return GetClientAreaSize().x; }
    int32_t GetVSize() const { return GetClientAreaSize().y; }
    YPnt GetClientAreaSize() const;
    void SetClientAreaSize(const YPnt& p_krSize);

    CWindowHandle FindNextTabStop(CWindowHandle p_iCurrent, bool p_bBackwards) const override;
    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override;
    bool OnResize() override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void Paint(CPaintContext& p_rxContext) override;
    YStr GetClassDescription() const override { return "CBasicScrollWindow"; }

private:
    void OnChildSizeChange(const CEvtPointer& p_krMsg);
};

}  // namespace Weve
