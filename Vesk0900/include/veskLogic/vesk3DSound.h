#pragma once
// One sound of the 3D sound manager, global or at a world position. It holds
// its own copy of the file's bytes and one voice while it plays; a sound
// asked for while its file is still being read starts once the read is done.
#include "veskLogic/vesk3DSoundMgr.h"
#include "veskLogic/veskSoundDriver.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <memory>

namespace Vesk {

class CSampleFile;

class C3DSound
{
public:
    enum EKind : int32_t
    {
        kKindNone = 0,
        kKindGlobal = 1,
        kKindOutOfRange = 2,
        kKindPositional = 3,
    };
    enum EState : int32_t
    {
        kCreated = 0,
        kStopRequested = 1,
        kStarted = 2,
        kPending3D = 3,
        kPendingGlobal = 4,
    };

    C3DSound(ISoundDriver* p_pxDriver, CSampleFile* p_pxFile);
    C3DSound(const C3DSound&) = delete;
    C3DSound& operator=(const C3DSound&) = delete;

    bool Init(CSampleFile* p_pxFile, const Vec3& p_krvPos, float p_fHearing, int32_t p_iTrack);
    bool InitGlobal(CSampleFile* p_pxFile, int32_t p_iTrack);
    bool AcquireVoice(int32_t p_iPriority, bool p_bReserve);
    void Start(bool p_bLoop);
    void Stop();
    void Pause();
    void Resume();
    bool IsPlaying();
    void SetPosition(const Vec3& p_krvPos);
    void SetVolume(int32_t p_iVolume);
    void SetInitialVolume(int32_t p_iVolume);
    void SetRate(float p_fFactor);
    void SetPan(int32_t p_iPan);
    void SetDistances(float p_fMin, float p_fMax);
    // A normalised cone; only a positional sound's voice takes it.
    void SetCone(const SSoundCone& p_krCone);
    // p_pkCone: null for a sound heard the same all round.
    void DeferStart3D(const Vec3& p_krvPos, int32_t p_iVolume, float p_fRate, float p_fMin, float p_fMax, bool p_bLoop,
                      int32_t p_iTrack, float p_fHearing, int32_t p_iPriority, const SSoundCone* p_pkCone);
    void DeferGlobalStart(int32_t p_iVolume, float p_fRate, bool p_bLoop, int32_t p_iTrack, int32_t p_iPan,
                          int32_t p_iPriority);
    bool IsInRange();
    // Once per frame; false ends the sound. Most sounds are started global
    // ones whose volume holds: they only ask for their voice's status.
    bool Update()
    {
        if (m_iState != kStarted || m_iKind != kKindGlobal || m_iVoice == 0) {
            return UpdateOther();
        }
        if (C3DSoundMgr::Get().GetTrackProduct(m_iTrack) != m_iTrackProduct) {
            SetVolume(m_iVolume);
        }
        return IsVoiceBusy();
    }
    // Waits at most 10 s for a pending sound's file, then updates it once
    // so that it starts.
    bool WaitStarted();
    int32_t GetLengthMs();

    const YStr& GetName() const { return m_sName; }
    uint32_t GetHandle() const { return m_iHandle; }
    void SetHandle(uint32_t p_iHandle) { m_iHandle = p_iHandle; }
    int32_t GetKind() const { return m_iKind; }
    int32_t GetState() const { return m_iState; }
    int32_t GetDataSize() const { return m_iDataSize; }
    // The size the manager's byte sum holds for this sound.
    int32_t GetCountedSize() const { return m_iCountedSize; }
    void SetCountedSize(int32_t p_iSize) { m_iCountedSize = p_iSize; }
    uint32_t GetVoice() const { return m_iVoice; }
    int32_t GetVoiceIndex() const { return m_iVoiceIndex; }
    void SetVoiceIndex(int32_t p_iIndex) { m_iVoiceIndex = p_iIndex; }
    int32_t GetTrack() const { return m_iTrack; }
    double GetStartTime() const { return m_fStartTime; }
    float GetPan() const { return m_fPan; }
    CSampleFile* GetSampleFile() const { return m_pxFile; }
    void DropSampleFile() { m_pxFile = nullptr; }

private:
    struct SPending
    {
        Vec3 m_vPos;
        int32_t m_iVolume = 100;
        float m_fRate = 1.0f;
        float m_fMin = 0.0f;
        float m_fMax = 0.0f;
        bool m_bLoop = false;
        int32_t m_iTrack = 0;
        float m_fHearing = 100.0f;
        int32_t m_iPan = 0;
        int32_t m_iPriority = 0;
        bool m_bCone = false;
        SSoundCone m_xCone;
    };

    bool IsPendingStart() const { return m_iState == kPending3D || m_iState == kPendingGlobal; }
    bool IsVoiceBusy() const
    {
        const int32_t iStatus = m_pxDriver->GetVoiceStatus(m_iVoice);
        return iStatus == ISoundDriver::kiStatusPlaying || iStatus == ISoundDriver::kiStatusPaused;
    }
    bool UpdateOther();
    bool TakeData(CSampleFile* p_pxFile);
    int32_t TrackProduct();
    bool StartPending3D();
    bool StartPendingGlobal();
    bool UpdatePositional();

    std::unique_ptr<uint8_t[]> m_pData;
    ISoundDriver* m_pxDriver;
    uint32_t m_iVoice = 0;
    int32_t m_iDataSize = 0;
    int32_t m_iCopySize = 0;
    int32_t m_iRate = 0;
    YStr m_sName;
    YStr m_sPath;
    bool m_bLoop = false;
    Vec3 m_vPos;
    float m_fHearing = 100.0f;
    uint32_t m_iHandle = 0;
    int32_t m_iVolume = 100;
    int32_t m_iTrackProduct = -1;
    double m_fStartTime = 0.0;
    float m_fPan = 0.5f;
    int32_t m_iKind = kKindNone;
    int32_t m_iTrack = 0;
    CSampleFile* m_pxFile;
    int32_t m_iState = kCreated;
    SPending m_xPending;
    int32_t m_iVoiceIndex = -1;
    int32_t m_iCountedSize = 0;
};

}  // namespace Vesk
