#pragma once
// The track window of a sequence element: a bar whose position and width
// follow the element's start and length. The user moves it, stretches it
// by two handles at its upper corners, drags it to another track, or drags
// a copy of a palette entry onto a track to make a new element.
#include "clnSeq/clnSeqDesktopItem.h"
#include "clnSeq/clnSeqEditorLinks.h"
#include "clnSeq/clnSeqElement.h"
#include "wefa/wefaBitmap.h"
#include "wefa/wefaTrackElement.h"

#include <cstdint>
#include <memory>
#include <vector>

class CItemPropCtrl;
class CPropCtrl;
class IBaseTrack;

namespace ZEM {
class IVisPathLines;
}

namespace cln {
class ISeqTrackView;
}

// A drag handle's box above a bar: always on top, showing a frame number.
class CItemCtrlHandle : public Weve::CWindow
{
public:
    static constexpr int32_t kiWidth = 20;
    static constexpr int32_t kiHeight = 15;
    CItemCtrlHandle();
    void Paint(Weve::CPaintContext& p_rxContext) override;
    YStr GetClassDescription() const override { return "CItemCtrlHandle"; }
};

class CItemCtrl : public Weve::CTrackElement, public cln::ISeqItemWindow, public ZEM::IDesktopSeqEdItemCtrl
{
public:
    static constexpr const char* kpkLogChannel = "Zem.Client.ItemCtrl";
    static constexpr const char* kpkImageFolder = "/Data/Base/UI/Leveleditor";
    static constexpr int32_t kiMinWidth = 6;
    static constexpr int32_t kiMinHeight = 25;
    // Bars narrower than this show a shortened label.
    static constexpr int32_t kiFullLabelWidth = 100;
    // A moved bar stays on its track while the mouse is this near to it.
    static constexpr int32_t kiTrackSlack = 10;
    static constexpr uint32_t kdwSelectedFrame = 0xFFFF0000u;

    explicit CItemCtrl(const SeqItemWindowDesc& p_krDesc);
    ~CItemCtrl() override;

    // The toolkit element.
    YStr GetClassDescription() const override { return "CTrackElement"; }
    // A new window of the same kind and size (a palette entry's drag).
    Weve::CTrackElement* Copy() const override;
    void SetSelected(bool p_bSelected) override;
    bool OnLButtonDown(const YPnt& p_krPos) override;
    bool OnLButtonUp(const YPnt& p_krPos) override;
    bool OnMouseMove(const YPnt& p_krPos) override;
    void Paint(Weve::CPaintContext& p_rxContext) override;
    void SetVisible(bool p_bVisible) override;
    // The label becomes the text; repaint.
    void SetText(const YStr& p_krText) override;

    // One attribute set whether the toolkit or the element asks.
    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override
    {
        return CTrackElement::SetAttrib(p_krKey, p_krValue);
    }
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override
    {
        return CTrackElement::GetAttrib(p_krKey, po_rsValue);
    }

    // What the element asks of its window.
    void SetElement(CSeqTrackElement* p_pxElement) override;
    void Refresh() override;
    void Replace() override { Place(true); }
    void RedrawTrack() override;
    cln::ISeqEditor* GetEditor() const override;

    // What the desktop feeds the selected window.
    void OnInput(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void OnFrame(Vesk::CDebugHelper* p_pxDebug) override;

    // A new window of this kind, unsized.
    virtual CItemCtrl* NewOfKind() const = 0;
    virtual int32_t GetKindId() const { return m_xDesc.m_iWindowKind; }
    // The kind's minimum, grown to one frame for kinds that ask for it.
    virtual int32_t GetMinWidth() const;
    // The editor moved or turned the selected objects while this window is
    // the selected one: a window with a marker hands it to its item.
    virtual void ObjectMoved() {}
    virtual void ObjectRotated() {}
    // The element's path while selected (VisPath and WalkAct windows).
    virtual void DebugDraw(ZEM::IVisPathLines& p_rxLines);

    // Re-computes position and width from the element; with notify the
    // track control hears OnItemDataChanged first.
    void Place(bool p_bNotify);
    void ShowHandles();
    void HideHandles();
    void UpdateHandles();
    // The selection moves here: the previous window hides its handles.
    void TakeSelectionFrom(CItemCtrl* p_pxPrevious);
    // The element's property control, made on first use; null without one.
    CPropCtrl* GetPropCtrl();
    // The control of the element's keys (VisPath, WalkAct), made on first
    // use; null for kinds without keys.
    CPropCtrl* GetKeyPropCtrl();
    // The element's keys for the ruler, each edited by the key control.
    void GetKeys(std::vector<SeqKeyEntry>& po_rvxKeys);
    void DeleteKey(const SeqKeyEntry& p_krEntry);
    void MoveKey(const SeqKeyEntry& p_krEntry, int32_t p_iFrame);

    void SetTrack(IBaseTrack* p_pxTrack);
    IBaseTrack* GetTrack() const;
    void SetPalette(bool p_bPalette);
    bool IsPalette() const { return m_bPalette; }
    CSeqTrackElement* GetElement() const { return m_pxElement; }
    const YStr& GetLabel() const { return m_sLabel; }
    const YStr& GetDragKind() const { return m_sDragKind; }
    uint32_t GetFill() const { return m_dwFill; }
    uint32_t GetFillSelected() const { return m_dwFillSelected; }
    bool GetShowHandles() const { return m_bShowHandles; }
    bool IsStartDrag() const { return m_bStartDrag; }
    bool IsEndDrag() const { return m_bEndDrag; }
    CItemCtrlHandle* GetStartHandle() const;
    CItemCtrlHandle* GetEndHandle() const;
    // The track control as the sequence editor's view; null outside one.
    cln::ISeqTrackView* GetView() const;
    // The handle images (inactive, active) of the start and the end.
    const Weve::CBitmapPtr& GetImage(bool p_bEnd, bool p_bActive) const;

    // The label as a bar of the width writes it: at most four characters
    // and "..." below the full width.
    static YStr ShortLabel(const YStr& p_krLabel, int32_t p_iWidth);
    // An image of the data root's editor folder; null (logged) when the
    // file is missing or refused.
    static Weve::CBitmapPtr LoadEditorImage(const char* p_pkFile);

private:
    void LoadImages();
    void TakeDesc(const SeqItemWindowDesc& p_krDesc);
    bool HandlesWanted() const;
    void PlaceHandle(CItemCtrlHandle& p_rxHandle, int32_t p_iX, int32_t p_iY, const YStr& p_krText, bool p_bShow);
    int32_t MouseFrame(int32_t p_iX, const cln::ISeqTrackView& p_krView, float p_fPixels) const;
    void DragStartHandle(int32_t p_iFrame);
    void DragEndHandle(int32_t p_iFrame);
    void DragOut(const YPnt& p_krMouse);
    void AfterEdit();
    void PaintHandles(Weve::CPaintContext& p_rxContext, const YRct& p_krBar);

    SeqItemWindowDesc m_xDesc;
    uint32_t m_dwFill = 0xFF000000u;
    YStr m_sDragKind;
    bool m_bPalette = false;
    CSeqTrackElement* m_pxElement = nullptr;
    Weve::CBitmapPtr m_xStartActive;
    Weve::CBitmapPtr m_xStartInactive;
    Weve::CBitmapPtr m_xEndActive;
    Weve::CBitmapPtr m_xEndInactive;
    uint32_t m_dwFillSelected = 0xFF000000u;
    bool m_bStartDrag = false;
    bool m_bEndDrag = false;
    bool m_bShowHandles = true;
    YStr m_sLabel;
    Weve::CWindowHandle m_iTrack = 0;
    std::unique_ptr<CItemPropCtrl> m_pxPropCtrl;
    std::unique_ptr<CPropCtrl> m_pxKeyPropCtrl;
    Weve::CWindowHandle m_iStartHandle = 0;
    Weve::CWindowHandle m_iEndHandle = 0;
};
