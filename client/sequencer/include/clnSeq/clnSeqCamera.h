#pragma once
// A sequence camera: a named camera of one sequence with a keyed path. The
// object manager's camera record shows it in the world and plays its path;
// the camera keeps the path the editor keys (or a path imported from a
// camera text file) and copies it into the record whenever it changed.
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqKeyEntry.h"
#include "clnSeq/clnSeqLife.h"
#include "clnWorld/clnCameraPath.h"
#include "yem/yGuid.h"
#include "yem/yQuat.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <memory>
#include <vector>

class CCameraEyeObj;
class CCameraInfo;
class CSeqCamera;
class CSequence;
class YArc;

namespace Vesk {
class CCameraParams;
}

inline constexpr const char* kpkSeqCameraChannel = "Zem.Client.SeqCamera";

// The key selected in the ruler of the editor that shows the camera's
// sequence: frame, kind and parameters through the three property rows.
class CSeqCameraKeyPropCtrl : public CPropCtrl
{
public:
    explicit CSeqCameraKeyPropCtrl(CSeqCamera& p_rxCamera) : m_rxCamera(p_rxCamera) {}

    int32_t GetNumProperties() override;
    PropRowDesc GetProperty(int32_t p_iRow) override;
    bool SetProperty(int32_t p_iRow, const YStr& p_krText) override;

private:
    CSeqCamera& m_rxCamera;
};

// The camera's own rows: name and start link; an imported path adds its
// world position and the translation.
class CSeqCameraPropCtrl : public CPropCtrl
{
public:
    explicit CSeqCameraPropCtrl(CSeqCamera& p_rxCamera) : m_rxCamera(p_rxCamera) {}

    int32_t GetNumProperties() override;
    PropRowDesc GetProperty(int32_t p_iRow) override;
    bool SetProperty(int32_t p_iRow, const YStr& p_krText) override;

private:
    PropRowDesc LinkRow() const;

    CSeqCamera& m_rxCamera;
};

class CSeqCamera
{
public:
    static constexpr uint32_t kiArcVersion = 3;
    // Frames the key operations take: the 16-bit tick range.
    static constexpr int32_t kiMaxKeyFrame = 32767;
    static constexpr float kfDefaultScale = 0.026f;
    // Key tracks as the ruler's entries name them.
    static constexpr int32_t kiTrackPos = 0;
    static constexpr int32_t kiTrackRot = 1;
    static constexpr int32_t kiTrackFov = 2;

    // The first camera registers "CamScaleFactor".
    CSeqCamera();
    // Deletes its camera record through the object manager.
    ~CSeqCamera();
    CSeqCamera(const CSeqCamera&) = delete;
    CSeqCamera& operator=(const CSeqCamera&) = delete;

    // Makes the camera record (none without an object manager), aims it by
    // the parameters and takes their eye and view as the start pose.
    void Init(CSequence& p_rxSequence, const YStr& p_krName, const Vesk::CCameraParams& p_krParams);
    // Both directions. A record the reader refuses (newer version, values
    // that are not finite, cut short, no camera record) drops the archive.
    void DoYArc(YArc& p_rxArc);
    // A changed path goes to the record, on game time from the sequence's
    // start; empty tracks get the start pose.
    void SyncCameraInfo();
    // The start position, every position key and the world position move.
    void TranslatePath(const Vec3& p_krvBy);
    // The sequence moved everything.
    void Translate(const Vec3& p_krvBy) { TranslatePath(p_krvBy); }
    // False (logged) for a missing file or a bad line. The name lies below
    // the data root.
    bool ImportCameraPath(const YStr& p_krFile);
    // The same for a file name a caller has already confined.
    bool ImportCameraFile(const YStr& p_krPath);
    // Turns the path about the vertical through the key at the ruler's
    // frame so it looks along the direction, and moves that key to the
    // position. Values that are not finite are refused (logged).
    void ResetStartPos(const Vec3& p_krvPos, const Vec3& p_krvDir);

    // ---- keys (the editor's frames, clamped to 0..kiMaxKeyFrame) ----
    bool SetPosKey(const CCameraEyeObj& p_krEye, int32_t p_iFrame);
    bool SetRotKey(const CCameraEyeObj& p_krEye, int32_t p_iFrame);
    bool SetFOVKey(const CCameraEyeObj& p_krEye, int32_t p_iFrame);
    void RemoveKey(const SeqKeyEntry& p_krEntry);
    int32_t AddKeyFromText(const SeqKeyEntry& p_krEntry, int32_t p_iFrame);
    void FillKeyEntries(std::vector<SeqKeyEntry>& po_rvEntries);
    // The first key of the track at frame p_iFrom gets the time of p_iTo
    // and the track is sorted again; false when there is no such key.
    bool MoveKey(int32_t p_iTrack, int32_t p_iFrom, int32_t p_iTo);
    // The key of the ruler's selected entry; null when none.
    cln::SCamKeyHead* FindSelectedKey(int32_t* po_piTrack = nullptr);

    // ---- script methods (the setters refuse values that are not finite) ----
    CCameraInfo* GetCameraInfo() const;
    float GetFOV() const;
    void SetFOV(float p_fFov);
    YStr GetName() const;
    void SetName(const YStr& p_krName);
    Vec3 GetPos() const;
    void SetPos(const Vec3& p_krvPos);
    Quat GetRot() const;
    void SetRot(const Quat& p_krxRot);
    bool IsImported() const { return m_bImported; }
    bool IsSelected() const;
    CPropCtrl* GetPropCtrl();

    // The camera record's GUID, which Camera items name; zero without one.
    CGuid GetGuid() const;
    CSequence* GetSequence() const { return m_pxSequence; }
    cln::CCameraPath& UsePath() { return m_xPath; }
    const Vec3& GetStartPos() const { return m_vStartPos; }
    const Quat& GetStartRot() const { return m_xStartRot; }
    float GetStartFOV() const { return m_fStartFov; }
    const Vec3& GetWorldPos() const { return m_vWorldPos; }
    uint32_t GetStartLink() const { return m_dwStartLink; }
    void SetStartLink(uint32_t p_dwCode) { m_dwStartLink = p_dwCode; }
    Vec3& UseTranslateVec() { return m_vTranslate; }
    bool IsChanged() const { return m_bChanged; }
    void MarkChanged() { m_bChanged = true; }
    // The editor frame of a key's tick count.
    static int32_t KeyFrame(uint16_t p_iTicks);
    // A frame given to a key operation, clamped to the tick range.
    static int32_t ClampFrame(int32_t p_iFrame);
    static float ScaleFactor();

    const cln::CSeqLife& GetLife() const { return m_xLife; }

private:
    struct SImportRecord
    {
        int32_t m_iFrame = 0;
        Vec3 m_vPos;
        Quat m_xRot;
        float m_fFov = 0.0f;
    };
    struct SImportState;

    // An empty path is a refused name.
    bool ImportFrom(const YStr& p_krPath, const YStr& p_krShown);
    bool ImportLine(const YStr& p_krLine, SImportState& p_rxState);
    bool ImportCameraLine(const YStr& p_krLine, SImportState& p_rxState);
    void ImportActiveLine(const YStr& p_krLine, SImportState& p_rxState);
    void AddImportKeys(const SImportRecord& p_krRecord, int32_t p_iFrame, int32_t p_iKind);
    void PlaceAtStartLink();
    bool MoveImportedPath(const Vec3& p_krvEyePos, int32_t p_iFrame);
    bool TurnImportedPath(const Quat& p_krxEyeRot, int32_t p_iFrame);
    // Every position key k becomes R (k - P) + P + offset, every rotation
    // key q becomes q R; false when the frame has no position or rotation
    // key interval.
    bool TurnPathAtFrame(const Vec3& p_krvDir, int32_t p_iFrame, const Vec3* p_pkvNewPos);

    bool m_bChanged = false;
    // Reached only while the object manager still lists it, so a record the
    // manager deleted is never used (GUIDs read from files may repeat).
    CCameraInfo* m_pxInfo = nullptr;
    CSequence* m_pxSequence = nullptr;
    Vec3 m_vStartPos;
    Quat m_xStartRot;
    float m_fStartFov = 0.0f;
    cln::CCameraPath m_xPath;
    bool m_bImported = false;
    uint32_t m_dwStartLink = 0;
    Vec3 m_vWorldPos;
    Vec3 m_vTranslate;
    CSeqCameraKeyPropCtrl m_xKeyPropCtrl{*this};
    std::unique_ptr<CSeqCameraPropCtrl> m_pxPropCtrl;
    cln::CSeqLife m_xLife;
};

// Sorts keys by tick count over first..last (inclusive).
template <class K>
void SortKeyTrack(std::vector<K>& p_rvKeys, int32_t p_iFirst, int32_t p_iLast);
