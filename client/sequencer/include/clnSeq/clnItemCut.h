#pragma once
// A cut item skips the stretch it covers: when playback reaches its start
// the game time jumps forward by its length.
#include "clnSeq/clnSeqElement.h"

#include <cstdint>

class CItemCut : public CSeqGlobalItem
{
public:
    static constexpr uint32_t kiKindVersion = 0;

    // The editor refreshes; then the item leaves its list.
    ~CItemCut() override;

    SeqGlobalKind GetKind() const override { return SeqGlobalKind::Cut; }
    // What a window of the kind shows before it holds an item.
    static const SeqItemWindowDesc& WindowDesc();
    const SeqItemWindowDesc& GetWindowDesc() const override;

    // The jump; nothing for a length of 0 or less (or not finite), in the
    // editor's edit mode, or while a seek positions the list.
    void Start(CSequence& p_rxSequence) override;
    // A change re-places the window, redraws its track and refreshes the
    // editor.
    void SetStart(float p_fStart, bool p_bClamp) override;
    void SetLength(float p_fLength, bool p_bClamp) override;
    void DoYArc(YArc& p_rxArc) override;

private:
    void AfterChange() const;
    void RefreshEditor() const;
};
