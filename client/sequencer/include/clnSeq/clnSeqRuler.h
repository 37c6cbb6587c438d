#pragma once
// The sequence editor's time ruler: the frames between mark in and mark
// out with the current frame as a cursor, the keys of one keyed object as
// markers, a slider box with step buttons, a range bar placing the shown
// range inside the length, and two number fields for the range's ends.
#include "clnSeq/clnSeqKeyEntry.h"
#include "clnSeq/clnSeqRulerLinks.h"
#include "wefa/wefaSpinCtrlNumber.h"
#include "wefa/wefaWindow.h"
#include "zsl/zslInstance.h"

#include <cstdint>
#include <vector>

class CItemPropView;
class CSeqRuler;

// A number field of the ruler: its changes set the range's start or end,
// except while the ruler itself sets it.
class CSeqRulerField : public Weve::CSpinCtrlNumber
{
public:
    static constexpr int32_t kiWidth = 60;
    static constexpr int32_t kiHeight = 18;

    CSeqRulerField(CSeqRuler& p_rxRuler, bool p_bEnd);
    bool OnChange() override;
    // Limits and value without the change reaching the ruler.
    void Update(int32_t p_iMin, int32_t p_iMax, int32_t p_iValue);

private:
    CSeqRuler& m_rxRuler;
    bool m_bEnd;
    bool m_bUpdating = false;
};

class CSeqRuler : public Weve::CWindow, public cln::ISeqRuler
{
public:
    static constexpr int32_t kiHeight = 65;
    static constexpr int32_t kiBoxWidth = 100;
    static constexpr int32_t kiBoxHeight = 15;
    static constexpr int32_t kiButtonWidth = 15;
    static constexpr int32_t kiBarTop = 47;
    static constexpr int32_t kiMinBarWidth = 35;
    static constexpr int32_t kiMarkerHeight = 10;
    // Label spacing the scale keeps at least.
    static constexpr int32_t kiLabelRoom = 45;
    static constexpr uint32_t kdwCursor = 0xFFA4ABF4u;
    static constexpr uint32_t kdwBand = 0xFFC6C7C6u;
    static constexpr uint32_t kdwBandEdit = 0xFFFF0000u;
    static constexpr uint32_t kdwSelectedFill = 0xFFFFFFFFu;
    static constexpr uint32_t kdwSelectedEdge = 0xFFFF0000u;
    static constexpr uint32_t kdwEdge = 0xFF000000u;

    // Drag flags.
    static constexpr uint32_t kdwDragStepBack = 0x1;
    static constexpr uint32_t kdwDragBox = 0x2;
    static constexpr uint32_t kdwDragStepOn = 0x4;
    static constexpr uint32_t kdwDragKey = 0x8;
    static constexpr uint32_t kdwDragCopy = 0x10;
    static constexpr uint32_t kdwDragBar = 0x40;
    static constexpr uint32_t kdwDragBarStart = 0x80;
    static constexpr uint32_t kdwDragBarEnd = 0x100;

    CSeqRuler();
    ~CSeqRuler() override;
    YStr GetClassDescription() const override { return "CSeqRuler"; }

    // The height stays 65 whatever is asked.
    void SetSize(int32_t p_iWidth, int32_t p_iHeight) override;
    bool OnResize() override;
    void Paint(Weve::CPaintContext& p_rxContext) override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    virtual void LayoutBoxes();

    // The editor's side.
    void SetSequence(CSequence* p_pxSequence) override;
    void SetTrackCtrl(cln::ISeqRulerHost* p_pxHost) override;
    void SetItem(CItemCtrl* p_pxWindow) override;
    void SetSeqCamera(CSeqCamera* p_pxCamera) override;
    void RefreshKeys() override;
    int32_t SetRulerPos(int32_t p_iFrame, bool p_bNotify) override;
    int32_t GetCurrentFrame() const override { return m_iCurrent; }
    void TakeSequenceRange() override;
    void Redraw() override { InvalidateWindow(); }
    const SeqKeyEntry* GetSelectedKeyEntry() const override;
    void MoveSelectedKey(int32_t p_iFrame) override;
    void DeleteSelectedKey() override;

    // The script's side.
    int32_t GetStartPos() const;
    int32_t GetEndPos() const;
    int32_t GetLength() const;
    int32_t GetRulerPos() const;
    // Frames are held to 0 .. the length.
    void SetStartPos(int32_t p_iFrame);
    void SetEndPos(int32_t p_iFrame);
    void SetLength(int32_t p_iFrame);
    void GoToPrevKey();
    void GoToNextKey();
    void SetItemPropView(CItemPropView* p_pxView);
    // Null once the sequence, window or camera is gone.
    CSequence* GetSequence() const;
    CItemCtrl* GetItem() const;
    CSeqCamera* GetSeqCamera() const;

    // What the layout and the input work with.
    const std::vector<SeqKeyEntry>& GetEntries() const { return m_vxEntries; }
    int32_t GetSelected() const { return m_iSelected; }
    // -1 clears; else held to the entries.
    void SelectEntry(int32_t p_iIndex);
    uint32_t GetDragFlags() const { return m_dwDrag; }
    const YRct& GetCursorBox() const { return m_xCursorBox; }
    const YRct& GetRangeBar() const { return m_xRangeBar; }
    int32_t GetStartFrame() const { return m_iStart; }
    int32_t GetEndFrame() const { return m_iEnd; }
    // 0 once edit mode is off.
    int32_t GetLowestFrame() const { return IsKeyEdit() ? m_iLowest : 0; }
    float GetPixelsPerFrame() const { return m_fPixels; }
    CSeqRulerField* GetField(bool p_bEnd) const;

private:
    bool IsKeyEdit() const;
    // The frame of the sequence's time; 0 without a sequence.
    int32_t SequenceFrame() const;
    // The item-relative offset of the keyed object's keys.
    int32_t KeyOffsetFrame() const;
    // A VisPath or WalkAct window (Beam too when p_bBeam).
    bool IsPathItem(bool p_bBeam) const;
    void TakeRange();
    void LayoutKeys();
    void UpdateFields();
    // Keys, boxes and number fields after the range changed.
    void LayoutAll();
    void SetRangeMark(bool p_bEnd, int32_t p_iFrame);
    void ApplyLowestFrame();
    void RedrawAll();
    void PauseSequence();
    std::vector<int32_t> KeyFrames() const;
    void RemoveOtherKeyAt(int32_t p_iKind, int32_t p_iFrame);
    bool EntriesStale() const;
    void DropStaleEntries();

    void OnMouseDown(const YPnt& p_krPos, bool p_bCopy);
    bool PressKey(const YPnt& p_krPos, bool p_bCopy);
    void OnMouseMove(const YPnt& p_krPos);
    void DragBar(const YPnt& p_krPos);
    void DragBarStart(const YPnt& p_krPos);
    void DragBarEnd(const YPnt& p_krPos);
    void DragKey(const YPnt& p_krPos);
    void ShowKeyTip(const YPnt& p_krPos);
    void OnMouseUp();
    void StepButtonUp(uint32_t p_dwFlag);
    void DropKey();
    // W / L for the range bar's drags; 0 when either is not positive.
    double BarUnit() const;

    void PaintCursor(Weve::CPaintContext& p_rxContext) const;
    void PaintMarkers(Weve::CPaintContext& p_rxContext) const;
    void PaintScale(Weve::CPaintContext& p_rxContext) const;
    void PaintBand(Weve::CPaintContext& p_rxContext) const;
    void PaintRangeBar(Weve::CPaintContext& p_rxContext) const;

    YRct m_xCursorBox;
    YRct m_xRangeBar;
    uint32_t m_dwDrag = 0;
    YPnt m_xAnchor;
    CSequence* m_pxSequence = nullptr;
    CClassInstance::CLifePtr m_xSequenceLife;
    cln::ISeqRulerHost* m_pxHost = nullptr;
    Weve::CWindowHandle m_iPropView = 0;
    Weve::CWindowHandle m_iItem = 0;
    CSeqCamera* m_pxCamera = nullptr;
    CClassInstance::CLifePtr m_xCameraLife;
    float m_fKeyOffset = 0.0f;
    Weve::CWindowHandle m_iStartField = 0;
    Weve::CWindowHandle m_iEndField = 0;
    std::vector<SeqKeyEntry> m_vxEntries;
    int32_t m_iFrameCount = 2;
    float m_fPixels = 0.0f;
    int32_t m_iSelected = -1;
    SeqKeyEntry m_xDragged;
    int32_t m_iCurrent = 0;
    int32_t m_iStart = 0;
    int32_t m_iEnd = 1;
    int32_t m_iLowest = 0;
};

namespace cln {

// The frame scale of a ruler: the step between labels (1-2-5 times powers
// of ten), the pixels between them and the sub-divisions between two
// labels (0 for none). All 0 when nothing is drawn: no frames or a window
// too narrow for one label.
struct SSeqRulerScale
{
    int32_t m_iStep = 0;
    int32_t m_iSpacing = 0;
    int32_t m_iDivisions = 0;
};
SSeqRulerScale SeqRulerScale(int32_t p_iFrameCount, int32_t p_iWidth);

}  // namespace cln
