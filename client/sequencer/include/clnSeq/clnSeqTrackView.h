#pragma once
// What item windows and tracks ask of the track control that shows them:
// the sequence and its frame scale, the selection and the item events.
// The sequence editor's track control implements it.
#include "clnSeq/clnSeqEditorLinks.h"

#include <cstdint>

class CItemCtrl;

namespace cln {

class ISeqTrackView : public ISeqEditor
{
public:
    // Pixels per frame of the shown range; 0 without a sequence or with
    // an empty range.
    virtual float GetPixelsPerFrame() const = 0;
    // frame(mark in) of the shown sequence; 0 without one.
    virtual int32_t GetMarkInFrame() const = 0;
    virtual CItemCtrl* GetSelectedItem() const = 0;
    // An item window's element changed (its script event or the default).
    virtual void OnItemDataChanged(CItemCtrl& p_rxWindow) = 0;
};

// width / (frame(mark out) - frame(mark in)); 0 without a sequence, for an
// empty or reversed range, or when the result is not finite.
float SeqPixelsPerFrame(int32_t p_iWidth, const CSequence* p_pkSequence);

}  // namespace cln
