#pragma once
// A cut-scene: a time line of a fixed length with its actors, sequence
// cameras, camera track and global items, its settings and playback state.
// While it lives it is its client mode's current sequence.
#include "clnObjects/clnClntHndl.h"
#include "clnSeq/clnSeqLife.h"
#include "clnSeq/clnSeqTracks.h"
#include "yem/yGuid.h"
#include "yem/yPropDB.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <memory>
#include <vector>

class CActor;
class CMsgBlock;
class CObj;
class CSeqItem;
class CSeqCamera;
class YArc;
struct SeqActorQuery;

namespace cln {
class ISeqEditor;
class ISeqSoundTrack;
}  // namespace cln

class CSequence
{
public:
    // State bits (not stored in files).
    static constexpr uint32_t kdwStatePlaying = 0x01;
    static constexpr uint32_t kdwStatePaused = 0x02;
    static constexpr uint32_t kdwStateRepeat = 0x04;
    static constexpr uint32_t kdwStateCapturing = 0x08;
    static constexpr uint32_t kdwStateDirty = 0x10;
    static constexpr uint32_t kdwStateFixTime = 0x20;
    // Option bits.
    static constexpr uint32_t kdwOptDisableFOW = 0x02;
    static constexpr uint32_t kdwOptHideSeqRegObjs = 0x04;
    static constexpr uint32_t kdwOptPlayLipSyncSounds = 0x08;
    static constexpr double kfDefaultLength = 25.0;
    static constexpr int32_t kiDefaultLipSyncSoundMode = 2;
    static constexpr uint32_t kdwRegionFlags = 3;
    static constexpr const char* kpkRegionName = "SeqRegion";
    static constexpr uint32_t kiVersion = 21;
    static constexpr const char* kpkFolder = "/Data/Base/Sequences/";
    static constexpr const char* kpkSetupFile = "Setup.ini";

    // Sequence time 0 lies on the frame of game time t at or before it, plus
    // 0.0001 s. Becomes the mode's current sequence, creates its region and
    // resets the wide-screen bars and the bitmap overlay.
    explicit CSequence(double p_fGameTime);
    ~CSequence();
    CSequence(const CSequence&) = delete;
    // The script that owns a sequence lets go of it: a playing one stops
    // first, so the clock, the sound and the items are given back.
    void DeleteSelf();
    CSequence& operator=(const CSequence&) = delete;

    // Deletes the created objects, the actors and the cameras, then reloads
    // the settings.
    void Clear();

    // ---- actors and cameras ----
    // Null when no client object has the GUID.
    CActor* AddActor(const CGuid& p_krObjGuid);
    // An actor of an object the editor made; with owns the actor deletes it.
    // Null for a handle that names no object.
    CActor* AddActor(CClntHndl p_xObj, bool p_bOwnsObj);
    void DelActor(const CGuid& p_krGuid);
    // The actors let go of their objects unrestored (they are being
    // deleted); actors and cameras go.
    void DropEntries();
    int32_t FindActor(const CGuid& p_krGuid) const;
    CActor* GetActor(int32_t p_iIndex) const;
    CActor* GetActor(const CGuid& p_krGuid) const;
    CActor* GetActorByName(const YStr& p_krName) const;
    int32_t NumActors() const { return static_cast<int32_t>(m_vpxActors.size()); }
    CSeqCamera* AddCamera(const YStr& p_krName, const Vesk::CCameraParams& p_krParams);
    void DelCamera(const CGuid& p_krGuid);
    CSeqCamera* GetCamera(int32_t p_iIndex) const;
    CSeqCamera* GetCamera(const CGuid& p_krGuid) const;
    CSeqCamera* GetCameraByName(const YStr& p_krName) const;
    int32_t NumCameras() const { return static_cast<int32_t>(m_vpxCameras.size()); }
    int32_t GetActiveCameraIdx() const { return m_iActiveCamera; }
    void SetActiveCameraIdx(int32_t p_iIndex) { m_iActiveCamera = p_iIndex; }
    // Null while none is active or there is no camera; an index beyond the
    // cameras is lowered to the last one.
    CSeqCamera* GetActiveSeqCamera();
    // The camera record of the active camera, which the view takes; null
    // when none is active or it has no record.
    Vesk::CCameraParams* GetActiveCamera();

    CSeqCameraTrack& GetCameraTrack() { return m_xCameraTrack; }
    CSeqGlobalItemList& GetGlobalItems() { return m_xGlobalItems; }

    // ---- time ----
    double GetStartTime() const { return m_fStartTime; }
    double GetLength() const { return m_fLength; }
    double GetMarkIn() const { return m_fMarkIn; }
    double GetMarkOut() const { return m_fMarkOut; }
    double GetTimeOffset() const { return m_fTimeOffset; }
    void SetTimeOffset(double p_fOffset) { m_fTimeOffset = p_fOffset; }
    // Marks above the length come down to it; a sequence time beyond it
    // seeks to it. Refused (logged) outside 0 .. one day.
    void SetLength(double p_fLength);
    // Lowered to the length; refused (logged) when not finite.
    void SetMarkIn(double p_fTime);
    void SetMarkOut(double p_fTime);
    // Game time minus the start time; 0 without a time manager.
    double GetTime() const;
    // The global list's step flag, the time offset, then the game clock at
    // start + t, taken by the synchroniser at once.
    void SetTime(double p_fTime, bool p_bStep);

    // ---- state and options ----
    uint32_t GetStateFlags() const { return m_dwState; }
    bool IsPlaying() const { return (m_dwState & kdwStatePlaying) != 0; }
    // Playback sets and clears it.
    void SetPlaying(bool p_bOn) { SetBit(m_dwState, kdwStatePlaying, p_bOn); }
    bool IsDirty() const { return (m_dwState & kdwStateDirty) != 0; }
    void ClearDirty() { m_dwState &= ~kdwStateDirty; }
    // Re-evaluate before the next update; not while playing.
    void MarkDirty();
    // Every actor and camera moves by the vector; refused when not finite.
    void TranslatePos(const Vec3& p_krvBy);
    const Vec3& GetWorldPos() const { return m_vWorldPos; }
    void SetRepeat(bool p_bOn);
    bool GetRepeat() const { return (m_dwState & kdwStateRepeat) != 0; }
    void SetPlaySetFixTime(bool p_bOn) { SetBit(m_dwState, kdwStateFixTime, p_bOn); }
    bool GetPlaySetFixTime() const { return (m_dwState & kdwStateFixTime) != 0; }
    uint32_t GetOptionFlags() const { return m_dwOptions; }
    void SetDisableFOW(bool p_bOn) { SetBit(m_dwOptions, kdwOptDisableFOW, p_bOn); }
    bool GetDisableFOW() const { return (m_dwOptions & kdwOptDisableFOW) != 0; }
    void SetHideSeqRegObjs(bool p_bOn);
    bool GetHideSeqRegObjs() const { return (m_dwOptions & kdwOptHideSeqRegObjs) != 0; }
    void SetPlayLipSyncSounds(bool p_bOn) { SetBit(m_dwOptions, kdwOptPlayLipSyncSounds, p_bOn); }
    bool GetPlayLipSyncSounds() const { return (m_dwOptions & kdwOptPlayLipSyncSounds) != 0; }
    void SetLipSyncSoundMode(int32_t p_iMode) { m_iLipSyncSoundMode = p_iMode; }
    // 2 reads as 1 in the game mode.
    int32_t GetLipSyncSoundMode() const;

    // ---- settings, region, placement, editor ----
    const YStr& GetSettingFile() const { return m_sSettingFile; }
    const CPropDB& GetSettings() const { return m_xSettings; }
    CPropDB& UseSettings() { return m_xSettings; }
    const YStr& GetSoundFile() const { return m_sSoundFile; }
    const CGuid& GetRegionGuid() const { return m_xRegionGuid; }
    void SetBasePosObj(CClntHndl p_xHandle) { m_xBasePosObj = p_xHandle; }
    CObj* GetBasePosObj() const { return m_xBasePosObj.GetObj(); }
    CClntHndl GetBasePosHandle() const { return m_xBasePosObj; }
    Vesk::CCameraParams& GetSaveCamera() { return *m_pxSavedCamera; }
    cln::ISeqEditor* GetEditor() const { return m_pxEditor; }
    void SetEditor(cln::ISeqEditor* p_pxEditor) { m_pxEditor = p_pxEditor; }
    // Objects the sequence made while it was read; Clear deletes them.
    void AddCreatedObj(CClntHndl p_xHandle) { m_vxCreatedObjs.push_back(p_xHandle); }
    int32_t NumCreatedObjs() const { return static_cast<int32_t>(m_vxCreatedObjs.size()); }
    // An object a link item hid; listed once, shown again at the end.
    void AddHiddenObj(CClntHndl p_xHandle);
    const std::vector<CClntHndl>& GetHiddenObjs() const { return m_vxHiddenObjs; }

    // ---- file and settings (clnSequenceFile.cpp, clnSequenceSetup.cpp) ----
    // Both directions; reading clears first and hides the region's objects
    // at the end. A damaged or short record drops the archive; what was
    // read stays.
    void DoYArc(YArc& p_rxArc);
    // The first object the query finds that is not in the GUID list and no
    // actor holds; none when there is none.
    CClntHndl FindActorObject(const SeqActorQuery& p_krQuery, const std::vector<CGuid>& p_krvxGuids) const;
    // Reloads "Setup.ini" joined with the setting file and re-opens the
    // sound track.
    void LoadSetup();
    // Stores the path below the sequences folder, then LoadSetup.
    void SetSettingFile(const YStr& p_krPath);
    // Null until the settings named a sound track.
    cln::ISeqSoundTrack* GetSoundTrack() const { return m_pxSoundTrack.get(); }

    // ---- playback (clnSequencePlay.cpp) ----
    void Play();
    void Pause();
    void Stop();
    // The per-frame step; true while playing.
    bool Update();
    // Re-evaluates a dirty sequence, then Update.
    void Refresh();
    // Plays from mark in capturing frames to the path (below the documents
    // folder); CaptureStop ends both.
    void CaptureStart(const YStr& p_krPath);
    void CaptureStop();
    // The lip-sync sound mode lets the sound track play.
    bool IsSoundAllowed() const;
    // The track's camera record from the client's view camera; the markers
    // of the sequence cameras hide.
    void SaveCamera();
    // Hides the objects of the sequence's region; shows them again.
    void HideRegionObjects();
    void ShowHiddenObjects();

    // "SSeqEd" 1 goes to the rotation-action item, 3 to the walk-action
    // item with the answer's GUID; false when none took it (dropped).
    bool OnSeqEdMessage(const CMsgBlock& p_krBlock);
    // The first item of any actor with the GUID and kind; null when none.
    CSeqItem* FindActorItem(const CGuid& p_krGuid, SeqItemKind p_eKind) const;

    const cln::CSeqLife& GetLife() const { return m_xLife; }

private:
    void DoYArcHead(YArc& p_rxArc, uint32_t p_iVersion);
    void DoYArcOptions(YArc& p_rxArc, uint32_t p_iVersion);
    void DoYArcRegion(YArc& p_rxArc);
    void DoYArcBasePos(YArc& p_rxArc);
    void DoYArcActors(YArc& p_rxArc, uint32_t p_iVersion);
    void ReadOldActor(YArc& p_rxArc);
    void ReadActor(YArc& p_rxArc, uint32_t p_iVersion, const std::vector<CGuid>& p_krvxGuids);
    void WriteActors(YArc& p_rxArc);
    void DoYArcCameras(YArc& p_rxArc, uint32_t p_iVersion);
    void ConvertOldLinkNames();
    void OpenSoundTrack();
    void UpdateCameraTrack(double p_fTime);
    void StepActors();
    // Every sequence camera's eye and target markers.
    void ShowCameraMarkers(bool p_bShow);
    // The eye markers of the Camera items' cameras go where their paths
    // are at the game time.
    void MoveCameraMarkers(double p_fGameTime);
    void EndOfRange();
    void HideObj(CClntHndl p_xObj);

    static void SetBit(uint32_t& p_rdwWord, uint32_t p_dwBit, bool p_bOn)
    {
        p_rdwWord = p_bOn ? (p_rdwWord | p_dwBit) : (p_rdwWord & ~p_dwBit);
    }

    YStr m_sSettingFile;
    std::vector<std::unique_ptr<CActor>> m_vpxActors;
    std::vector<std::unique_ptr<CSeqCamera>> m_vpxCameras;
    CSeqCameraTrack m_xCameraTrack;
    CSeqGlobalItemList m_xGlobalItems;
    int32_t m_iActiveCamera = -1;
    uint32_t m_dwState = 0;
    uint32_t m_dwOptions = kdwOptPlayLipSyncSounds;
    double m_fStartTime = 0.0;
    double m_fMarkIn = 0.0;
    double m_fMarkOut = 0.0;
    double m_fTimeOffset = 0.0;
    double m_fLength = 0.0;
    Vec3 m_vWorldPos;
    CPropDB m_xSettings;
    // Made when the settings name a sound track.
    std::unique_ptr<cln::ISeqSoundTrack> m_pxSoundTrack;
    // The camera track picks again only when the time changed.
    double m_fLastCameraTime = -1.0;
    YStr m_sSoundFile;
    CGuid m_xRegionGuid;
    int32_t m_iLipSyncSoundMode = kiDefaultLipSyncSoundMode;
    std::unique_ptr<Vesk::CCameraParams> m_pxSavedCamera;
    CClntHndl m_xBasePosObj;
    std::vector<CClntHndl> m_vxCreatedObjs;
    cln::ISeqEditor* m_pxEditor = nullptr;
    std::vector<CClntHndl> m_vxHiddenObjs;
    cln::CSeqLife m_xLife;
};
