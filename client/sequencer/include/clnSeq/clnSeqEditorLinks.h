#pragma once
// What the sequence and its elements ask of the editor's windows: the track
// control that shows a sequence, and the track window of one element. The
// editor's classes implement them.
#include "yem/yStr.h"

#include <cstdint>

class CActor;
class CObj;
class CSequence;
class CSeqTrackElement;
struct SeqKeyEntry;

namespace Vesk {
class CCameraParams;
}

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
    // The frame the ruler stands at; 0 without a ruler.
    virtual int32_t GetRulerFrame() const { return 0; }
    // The ruler's selected key; null when none is selected.
    virtual const SeqKeyEntry* GetSelectedKeyEntry() const { return nullptr; }
    // The ruler moves its selected key to the frame.
    virtual void MoveSelectedKey(int32_t p_iFrame) { (void)p_iFrame; }
    // The ruler deletes its selected key.
    virtual void DeleteSelectedKey() {}
    // The actor's head shows its new name.
    virtual void RenameActor(CActor& p_rxActor) { (void)p_rxActor; }
    // The editor script's camera-view event with a copy of the record.
    virtual void OnUpdateCameraView(CSequence& p_rxSequence, const Vesk::CCameraParams& p_krCamera)
    {
        (void)p_rxSequence;
        (void)p_krCamera;
    }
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
    // The text the bar shows.
    virtual void SetText(const YStr& p_krText) { (void)p_krText; }
    // The window's attributes by key ("light_type"); false for a key the
    // window does not know.
    virtual bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
    {
        (void)p_krKey;
        (void)p_krValue;
        return false;
    }
    virtual bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
    {
        (void)p_krKey;
        (void)po_rsValue;
        return false;
    }
    // The marker object the window shows in the world; null without one.
    virtual CObj* GetMarkerObj() const { return nullptr; }
    // The marker follows the window's selection; an item's edit may show
    // or hide it, or re-dress it after a type change.
    virtual void Select() {}
    virtual void Deselect() {}
    virtual void UpdateMarker() {}
};

}  // namespace cln
