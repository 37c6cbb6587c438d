#pragma once
// The sequence editor's track control: one sequence shown as a group of
// tracks per actor and the global tracks the editor's scripts put into
// track containers; the palettes items are dragged from; the selected item
// window; loading and saving; actors made, named, shown and removed; world
// edits of selected objects turned into keys. While it lives it is the
// client mode's sequence editor.
#include "clnObjects/clnCameraList.h"
#include "clnSeq/clnSeqRulerLinks.h"
#include "wefa/wefaTrackCtrl.h"
#include "zsl/zslInstance.h"

#include <cstdint>
#include <vector>

class CActor;
class CActorPreset;
class CCameraInfo;
class CObj;
class CTrackContainer;

namespace Weve {
struct STrackNode;
}

class CSeqTrackCtrl : public Weve::CTrackCtrl, public cln::ISeqRulerHost, public cln::ICameraEditor
{
public:
    static constexpr const char* kpkLogChannel = "Zem.Client.SequenceEditor";
    static constexpr int32_t kiPaletteWidth = 45;
    static constexpr uint32_t kdwCaptionSelected = 0xFFFF0000u;
    static constexpr uint32_t kdwCaptionNormal = 0xFF000000u;
    static constexpr uint32_t kdwOverlapColour = 0xFFFF0000u;
    static constexpr uint32_t kdwCutColour = 0x80000000u;
    static constexpr uint32_t kdwTimeLineColour = 0xFFFF0000u;
    static constexpr int32_t kiPresetLevel = 2;

    // One actor's group of tracks.
    struct SActorEntry
    {
        Weve::CWindowHandle m_iMainTrack = 0;
        Weve::STrackNode* m_pxNode = nullptr;
        Weve::CWindowHandle m_iHead = 0;
        CActor* m_pxActor = nullptr;
        // The actor's tracks point at it: its group goes when it does.
        CClassInstance::CLifePtr m_xActorLife;
        // Null once the actor is gone.
        CActor* Actor() const { return m_xActorLife != nullptr && m_xActorLife->m_bAlive ? m_pxActor : nullptr; }
    };

    CSeqTrackCtrl();
    ~CSeqTrackCtrl() override;
    CSeqTrackCtrl(const CSeqTrackCtrl&) = delete;
    CSeqTrackCtrl& operator=(const CSeqTrackCtrl&) = delete;

    YStr GetClassDescription() const override { return "CSeqTrackCtrl"; }
    void PaintOverlay(Weve::CPaintContext& p_rxContext) override;
    // The actor groups go with the toolkit's tracks.
    void Reset() override;
    // The toolkit's selection notification.
    void SelectElement(Weve::CTrackElement* p_pxElement) override;
    void RemoveElement(Weve::CTrackElement* p_pxElement) override;

    // ---- what the editor's scripts call ----
    void SetSequence(CSequence* p_pxSequence);
    // Null once the shown sequence is gone.
    CSequence* GetSequence() const override;
    cln::ISeqRuler* GetRuler() const;
    // Links control and ruler both ways; null unlinks.
    void SetRuler(cln::ISeqRuler* p_pxRuler);
    void SetEditMode(bool p_bOn);
    bool GetEditMode() const { return m_bEditMode; }
    void SetCamMode(bool p_bOn);
    bool GetCamMode() const { return m_bCamMode; }
    void AddActor(CActor* p_pxActor);
    void DelActor(const CGuid& p_krGuid);
    // False when the preset's object cannot be made.
    bool CreateActor(const CActorPreset& p_krPreset, const Vec3& p_krvPos, const Quat& p_krxRot);
    // False for an unknown actor or a file that cannot be opened.
    bool SaveActorPreset(const CGuid& p_krGuid, const YStr& p_krFile);
    void SelectActor(const CGuid& p_krObjGuid);
    void DeselectAllActors();
    void SetActorVisible(const CGuid& p_krGuid, bool p_bVisible);
    // The file name as given; a failed open leaves the sequence unchanged.
    void Load(const YStr& p_krFile);
    void Save(const YStr& p_krFile);
    void AddTrackContainer(CTrackContainer* p_pxContainer);

    // ---- what other windows and the level editor call ----
    void Refresh() override;
    void RelayoutAll() override;
    void RedrawTracks() override;
    void RenameActor(CActor& p_rxActor) override;
    void UpdateRulerFromTime();
    // Removes the groups of actors deleted behind the control's back (by
    // their sequence, or with it).
    void DropGoneActors();
    // True when a key (or a marker item's position) was set from the object.
    bool OnObjectMoved(CObj& p_rxObj);
    bool OnObjectRotated(CObj& p_rxObj);
    bool OnCameraChanged(CObj& p_rxObj);

    // ---- the script events; the native defaults run without a script ----
    void OnItemCtrlSelect(CItemCtrl* p_pxWindow);
    void OnItemDataChanged(CItemCtrl& p_rxWindow) override;
    void OnUpdateCameraView(CSequence& p_rxSequence, const Vesk::CCameraParams& p_krCamera) override;
    void OnUpdateControlPanel();
    // OnItemDataChanged's default without a script: every actor head repaints.
    void RepaintActorHeads();

    // ---- the sequence editor as items, tracks and the ruler see it ----
    bool IsEditMode() const override { return m_bEditMode; }
    bool IsCameraMode() const override { return m_bCamMode; }
    void RefreshButtons() override { OnUpdateControlPanel(); }
    void RefreshRulerKeys() override;
    void RedrawRuler() override;
    int32_t GetRulerFrame() const override;
    const SeqKeyEntry* GetSelectedKeyEntry() const override;
    void MoveSelectedKey(int32_t p_iFrame) override;
    void DeleteSelectedKey() override;
    float GetPixelsPerFrame() const override;
    int32_t GetMarkInFrame() const override;
    CItemCtrl* GetSelectedItem() const override;

    // ---- the camera markers ----
    void SelectCameraEye(const CGuid& p_krEyeGuid) override;
    void OnCameraFovChanged(CCameraInfo& p_rxCamera) override;
    void OnCameraMoved(CCameraInfo& p_rxCamera) override;

    int32_t NumActorEntries() const { return static_cast<int32_t>(m_vxActors.size()); }
    const SActorEntry* GetActorEntry(int32_t p_iIndex) const;
    // The entry of the actor with the GUID; null when none shows it.
    const SActorEntry* FindActorEntry(const CGuid& p_krGuid) const;
    int32_t NumTrackContainers() const { return static_cast<int32_t>(m_aiContainers.size()); }
    CTrackContainer* GetTrackContainer(int32_t p_iIndex) const;
    Weve::CWindow* GetRightTopContainer() const;
    // The named child window of the control; null when none.
    Weve::CWindow* FindNamedChild(const char* p_pkName) const;

private:
    void BuildPalettes();
    void AddPalettes(const char* p_pkContainer, int32_t p_iMargin, const char* const* p_ppkKinds, int32_t p_iCount);
    void RemoveActorGroup(size_t p_iIndex);
    void RemoveAllActorGroups();
    void HandSequenceToContainers();
    bool TakeWorldEdit(CObj& p_rxObj, bool p_bRotated);
    bool TakeCameraEdit(CObj& p_rxObj, bool p_bRotated);
    // The track area (the bar view) in the control's coordinates.
    YRct TrackArea() const;
    void PaintOverlaps(Weve::CPaintContext& p_rxContext, const YRct& p_krArea);
    void PaintCuts(Weve::CPaintContext& p_rxContext, const YRct& p_krArea, double p_fPixels);
    bool CallScript(const char* p_pkMethod, CItemCtrl* p_pxWindow);

    Weve::CWindowHandle m_iSelected = 0;
    CSequence* m_pxSequence = nullptr;
    CClassInstance::CLifePtr m_xSequenceLife;
    cln::ISeqRuler* m_pxRuler = nullptr;
    // The ruler's window, when it is one: a ruler deleted first reads null.
    Weve::CWindowHandle m_iRuler = 0;
    bool m_bEditMode = false;
    bool m_bCamMode = false;
    bool m_bSelecting = false;
    Weve::CWindowHandle m_iRightTop = 0;
    std::vector<SActorEntry> m_vxActors;
    std::vector<Weve::CWindowHandle> m_aiContainers;
};
