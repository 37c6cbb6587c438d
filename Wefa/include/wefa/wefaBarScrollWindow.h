#pragma once
// The scroll window: a viewport holding a client that may be larger than
// itself, and two scroll bars shown by rule. Children and layouts given to
// it land in the viewport's client.
#include "wefa/wefaBasicScrollWindow.h"
#include "wefa/wefaScrollBar.h"
#include "wefa/wefaScrollWindow.h"

#include <cstdint>

namespace Weve {

class CScrollWindow : public CWindow
{
public:
    // The viewport makes its own plain client; both types ST_AUTO.
    CScrollWindow();
    // The viewport adopts the client; the types are kept as given.
    CScrollWindow(CWindow* p_pxClient, const YPnt& p_krPos, int32_t p_iTypeH, int32_t p_iTypeV);
    ~CScrollWindow() override;
    YStr GetClassDescription() const override { return "CScrollWindow"; }

    int32_t NumChildWindows() const override;
    const SChildEntry* GetChildEntry(int32_t p_iIndex) const override;
    bool AddChild(CWindow* p_pxChild) override;
    bool AddChild(CWindowHandle p_iChild, const YStr& p_krName) override;
    bool AddChildWithLayout(CWindowHandle p_iChild, const YStr& p_krConstraint, const YStr& p_krName) override;
    bool RemoveChild(CWindowHandle p_iChild) override;
    void DeleteChild(CWindowHandle p_iChild) override;
    void RemoveAllChildren() override;
    void DeleteAllChildren() override;
    void SetLayoutMgr(CLayoutMgr* p_pxLayout) override;
    CLayoutMgr* GetLayoutMgr() const override;
    CWindowHandle FindNextTabStop(CWindowHandle p_iCurrent, bool p_bBackwards) const override;
    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override;
    bool OnResize() override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void Paint(CPaintContext& p_rxContext) override;
    bool UpdateVisualization() override { return OnResize(); }

    int32_t SetHScrollPos(int32_t p_iPos);
    int32_t SetVScrollPos(int32_t p_iPos);
    // Both at once; the bars follow the viewport.
    void SetScrollPos(int32_t p_iHPos, int32_t p_iVPos);
    int32_t SetHScrollSpeed(int32_t p_iSpeed);
    int32_t SetVScrollSpeed(int32_t p_iSpeed);
    void SetScrollSpeed(int32_t p_iSpeed);
    void SetClientAreaSize(const YPnt& p_krSize);
    // Held within 0 .. 3 (ST_NUMTYPES behaves as ST_NEVER).
    void SetHScrollType(int32_t p_iType);
    void SetVScrollType(int32_t p_iType);
    int32_t GetHScrollType() const { return m_iTypeH; }
    int32_t GetVScrollType() const { return m_iTypeV; }
    int32_t GetHScrollPos() const;
    int32_t GetVScrollPos() const;
    // The overflow, at least 0.
    int32_t GetHScrollRange() const;
    int32_t GetVScrollRange() const;
    int32_t GetHSize() const { return GetClientAreaSize().x; }
    int32_t GetVSize() const { return GetClientAreaSize().y; }
    YPnt GetClientAreaSize() const;
    int32_t GetVisibleVSize() const;
    bool HasHScrollbar() const { return WantsBar(true); }
    bool HasVScrollbar() const { return WantsBar(false); }

    CBasicScrollWindow* GetViewport() const;
    CScrollBar* GetHScrollBar() const;
    CScrollBar* GetVScrollBar() const;

private:
    void Build(CBasicScrollWindow* p_pxViewport);
    // Client size less viewport size in that direction.
    int64_t Overflow(bool p_bHorz) const;
    bool WantsBar(bool p_bHorz) const;
    void FitBar(CScrollBar& p_rxBar, bool p_bHorz, int32_t p_iLength);

    CWindowHandle m_iViewport = 0;
    CWindowHandle m_iBarH = 0;
    CWindowHandle m_iBarV = 0;
    int32_t m_iTypeH = ST_AUTO;
    int32_t m_iTypeV = ST_AUTO;
};

}  // namespace Weve
