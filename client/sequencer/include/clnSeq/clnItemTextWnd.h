#pragma once
// The window a text item shows its text in: an extended label on the
// mode's desktop, sized to its lines, black behind the text and, in the
// editor, dragged with the mouse to place the text.
#include "wefa/wefaStaticCtrl.h"
#include "yem/yRect.h"

#include <cstdint>

class CItemText;

class CItemTextWnd : public Weve::CStaticCtrlEx
{
public:
    static constexpr uint32_t kdwTextColor = 0xFFFFFFC8u;
    static constexpr uint32_t kdwBackColor = 0xFF000000u;
    static constexpr uint32_t kdwDragFrame = 0xFFFF0000u;
    // Added below the lines' height.
    static constexpr int32_t kiExtraHeight = 10;

    explicit CItemTextWnd(CItemText* p_pxItem);
    // The item hears that its window is gone.
    ~CItemTextWnd() override;

    // Through the localiser.
    void SetText(const YStr& p_krText) override;
    // Sized to the lines: the widest line by the text's height.
    void OnUpdateContent() override;
    void Paint(Weve::CPaintContext& p_rxContext) override;
    YStr GetClassDescription() const override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    // While dragging the item takes the new position.
    bool OnChangePos() override;

    // The item lets go (its destruction).
    void Detach() { m_pxItem = nullptr; }
    void SetDraggable(bool p_bOn) { m_bDraggable = p_bOn; }
    bool IsDraggable() const { return m_bDraggable; }
    bool IsDragging() const { return m_bDragging; }

private:
    CItemText* m_pxItem;
    bool m_bDraggable = false;
    bool m_bDragging = false;
    YPnt m_xGrab{-1, -1};
};
