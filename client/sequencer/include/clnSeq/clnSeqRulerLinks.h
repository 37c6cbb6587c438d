#pragma once
// What the sequence editor's track control and its time ruler ask of each
// other. The ruler implements ISeqRuler; the track control implements
// ISeqRulerHost (its ISeqTrackView side answers the ruler's other questions).
#include "clnSeq/clnSeqTrackView.h"

#include <cstdint>

class CItemCtrl;
class CSeqCamera;
class CSequence;
struct SeqKeyEntry;

namespace cln {

class ISeqRulerHost;

class ISeqRuler
{
public:
    virtual ~ISeqRuler() = default;
    // Store, take start and end frame from the sequence, lay out, redraw.
    virtual void SetSequence(CSequence* p_pxSequence) = 0;
    // The ruler takes the host's sequence too; null unlinks.
    virtual void SetTrackCtrl(ISeqRulerHost* p_pxHost) = 0;
    // The keyed item window (a Camera window keys its sequence camera).
    virtual void SetItem(CItemCtrl* p_pxWindow) = 0;
    virtual void SetSeqCamera(CSeqCamera* p_pxCamera) = 0;
    virtual void RefreshKeys() = 0;
    // Clamped to the shown range; returns the frame set; 0 without a sequence.
    virtual int32_t SetRulerPos(int32_t p_iFrame, bool p_bNotify) = 0;
    // The last frame set through SetRulerPos.
    virtual int32_t GetCurrentFrame() const = 0;
    // After the sequence's length or marks changed behind the ruler's back
    // (a load): take them again, lay out, update the number fields.
    virtual void TakeSequenceRange() = 0;
    virtual void Redraw() = 0;
    // Null without a selection.
    virtual const SeqKeyEntry* GetSelectedKeyEntry() const = 0;
    virtual void MoveSelectedKey(int32_t p_iFrame) = 0;
    virtual void DeleteSelectedKey() = 0;
};

class ISeqRulerHost : public ISeqTrackView
{
public:
    // Repaint the tracks (the ruler's range or frame moved).
    virtual void RedrawTracks() = 0;
    // Every element window re-places itself; every container repaints.
    virtual void RelayoutAll() = 0;
};

}  // namespace cln
