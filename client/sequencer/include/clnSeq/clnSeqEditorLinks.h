#pragma once
// What the sequence and its elements ask of the editor's windows: the track
// control that shows a sequence, and the track window of one element. The
// editor's classes implement them.
class CSequence;
class CSeqTrackElement;

namespace cln {

class ISeqEditor
{
public:
    virtual ~ISeqEditor() = default;
    virtual CSequence* GetSequence() const = 0;
    // Editing never jumps over cuts.
    virtual bool IsEditMode() const = 0;
    // The editor shows the sequence through its own camera: playback picks
    // no sequence camera.
    virtual bool IsCameraMode() const { return false; }
    virtual void Refresh() = 0;
    virtual void RefreshButtons() = 0;
    // The ruler's key marks follow a moved element.
    virtual void RefreshRulerKeys() = 0;
    virtual void RedrawRuler() = 0;
};

class ISeqItemWindow
{
public:
    virtual ~ISeqItemWindow() = default;
    // The back link; null when the element lets go of the window.
    virtual void SetElement(CSeqTrackElement* p_pxElement) = 0;
    virtual void Refresh() = 0;
    // Re-places the window after its element changed (OnItemDataChanged).
    virtual void Replace() = 0;
    virtual void RedrawTrack() = 0;
    // Null while the window is in no editor.
    virtual ISeqEditor* GetEditor() const = 0;
};

}  // namespace cln
