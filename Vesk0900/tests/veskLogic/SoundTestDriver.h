/*
 * Declares the recording driver together with the records that tests read and write directly.
 * Setters store their arguments under a voice or stream id, and the status and ramp getters return
 * those same fields, so a test can change a record and the code under test sees it on its next
 * query. Files and pending reads work the same way through public maps. Nothing advances by
 * itself: a started voice keeps its status until a call or the test changes it.
 */
#pragma once
// A sound layer that plays nothing and records what the manager asks of it;
// the tests set voice states, listener, files and reads.
#include "veskLogic/veskSoundDriver.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace soundtest {

// RIFF WAV image: p_iFrames frames of a quiet ramp; p_krExtra chunks go
// before "data".
std::string WavImage(uint32_t p_iRate, uint16_t p_iChannels, uint16_t p_iBits, uint32_t p_iFrames,
                     const std::string& p_krExtra = std::string());

// lame's MP3 of a 1 s 440 Hz tone, mono at 44,100 Hz; empty when lame was
// not there at configure time.
std::string ToneMp3();

// Volume, pan, loop count, distances and ramp time start at -1, so a field still at -1 shows that
// no setter has stored another value there.
struct SVoiceRec
{
    // The driver writes 2 when a file is set or the voice ended, 4 on start and resume, and 8 on
    // pause.
    int32_t m_iStatus = 2;
    float m_fVolume = -1.0f;
    float m_fPan = -1.0f;
    int32_t m_iRate = 0;
    int32_t m_iRateCalls = 0;
    int32_t m_iLoopCount = -1;
    int32_t m_iStarts = 0;
    int32_t m_iEnds = 0;
    uint32_t m_iDataSize = 0;
    std::string m_sFile;
    Vec3 m_vPos;
    float m_fMinDist = -1.0f;
    float m_fMaxDist = -1.0f;
    // Set by a cone, cleared by a new file.
    bool m_bCone = false;
    Vesk::SSoundCone m_xCone;
    // SetRampTo stores this target but leaves m_fRampAt as it was; a test moves m_fRampAt itself
    // to show how far the ramp has got.
    float m_fRampTo = 1.0f;
    float m_fRampAt = 1.0f;
    int32_t m_iRampMs = -1;
    bool m_bRamp = false;
};

struct SStreamRec
{
    std::string m_sName;
    // Key into m_mVoices. The stream's status is kept apart from that voice's, so StartStream
    // leaves the voice record unchanged.
    uint32_t m_iVoice = 0;
    int32_t m_iStatus = 2;
    bool m_bClosed = false;
    int32_t m_iLoopCount = -1;
    int32_t m_iStartMs = 0;
};

// One background read the test completes.
struct SReadRec
{
    std::string m_sData;
    Vesk::ISoundFileRead::EState m_eState = Vesk::ISoundFileRead::kPending;
};

// Records are reached with the map's operator[], so an unknown id quietly creates a default record
// instead of failing. Even a getter can therefore make the maps grow.
class CTestDriver : public Vesk::ISoundDriver
{
public:
    void SetRedistFolder(const char* p_pkFolder) override { m_sRedist = p_pkFolder; }
    // Ignores its arguments; a test clears m_bOpens beforehand to play a machine whose device does
    // not open.
    bool Open(void*, int32_t, int32_t, int32_t) override { return m_bOpens; }
    const char* GetLastError() const override { return "no audio device here"; }
    void Close() override { ++m_iCloses; }

    uint32_t AllocateVoice() override;
    // Notes the id and keeps the voice record, so a test can still inspect it. Releasing an id
    // twice lists it twice.
    void ReleaseVoice(uint32_t p_iVoice) override { m_vReleased.push_back(p_iVoice); }
    int32_t GetVoiceStatus(uint32_t p_iVoice) override { return m_mVoices[p_iVoice].m_iStatus; }
    bool SetVoiceFile(uint32_t p_iVoice, const char*, const uint8_t* p_pkData, uint32_t p_iSize) override;
    void StartVoice(uint32_t p_iVoice) override;
    void EndVoice(uint32_t p_iVoice) override;
    void PauseVoice(uint32_t p_iVoice) override { m_mVoices[p_iVoice].m_iStatus = 8; }
    void ResumeVoice(uint32_t p_iVoice) override { m_mVoices[p_iVoice].m_iStatus = 4; }
    void SetVoiceLoopCount(uint32_t p_iVoice, int32_t p_iCount) override
    {
        m_mVoices[p_iVoice].m_iLoopCount = p_iCount;
    }
    void SetVoiceVolumePan(uint32_t p_iVoice, float p_fVolume, float p_fPan) override;
    void SetVoiceRate(uint32_t p_iVoice, int32_t p_iHz) override;
    void SetVoicePosition(uint32_t p_iVoice, const Vec3& p_krvPos) override { m_mVoices[p_iVoice].m_vPos = p_krvPos; }
    // The maximum comes before the minimum in this call.
    void SetVoiceDistances(uint32_t p_iVoice, float p_fMax, float p_fMin) override
    {
        m_mVoices[p_iVoice].m_fMaxDist = p_fMax;
        m_mVoices[p_iVoice].m_fMinDist = p_fMin;
    }
    void SetVoiceCone(uint32_t p_iVoice, const Vesk::SSoundCone& p_krCone) override
    {
        m_mVoices[p_iVoice].m_bCone = true;
        m_mVoices[p_iVoice].m_xCone = p_krCone;
    }
    int32_t GetVoiceLengthMs(uint32_t) override { return 300; }

    void SetListenerPosition(const Vec3& p_krvPos) override { m_vListener = p_krvPos; }
    void SetListenerOrientation(const Vec3&, const Vec3&) override {}
    Vec3 GetListenerPosition() override { return m_vListener; }

    uint32_t OpenStream(const char* p_pkName) override;
    uint32_t GetStreamVoice(uint32_t p_iStream) override { return m_mStreams[p_iStream].m_iVoice; }
    void SetStreamPositionMs(uint32_t p_iStream, int32_t p_iMs) override { m_mStreams[p_iStream].m_iStartMs = p_iMs; }
    void SetStreamLoopCount(uint32_t p_iStream, int32_t p_iCount) override
    {
        m_mStreams[p_iStream].m_iLoopCount = p_iCount;
    }
    void StartStream(uint32_t p_iStream) override { m_mStreams[p_iStream].m_iStatus = 4; }
    // The record stays in m_mStreams with its status unchanged, and the stream's voice is not
    // entered in m_vReleased.
    void CloseStream(uint32_t p_iStream) override { m_mStreams[p_iStream].m_bClosed = true; }
    void PauseStream(uint32_t p_iStream, bool p_bPause) override { m_mStreams[p_iStream].m_iStatus = p_bPause ? 8 : 4; }
    int32_t GetStreamStatus(uint32_t p_iStream) override { return m_mStreams[p_iStream].m_iStatus; }
    // Stays 0 even after SetStreamPositionMs, whose value is found in m_iStartMs.
    int32_t GetStreamPositionMs(uint32_t) override { return 0; }

    bool FindRampFilter() override { return true; }
    void InstallRamp(uint32_t p_iVoice) override { m_mVoices[p_iVoice].m_bRamp = true; }
    void SetRampTime(uint32_t p_iVoice, int32_t p_iMs) override { m_mVoices[p_iVoice].m_iRampMs = p_iMs; }
    void SetRampTo(uint32_t p_iVoice, float p_fGain) override { m_mVoices[p_iVoice].m_fRampTo = p_fGain; }
    float GetRampAt(uint32_t p_iVoice) override { return m_mVoices[p_iVoice].m_fRampAt; }

    bool ReadFile(const char* p_pkPath, std::unique_ptr<uint8_t[]>& po_rpData, uint32_t& po_riSize) override;
    std::unique_ptr<Vesk::ISoundFileRead> BeginRead(const char* p_pkPath) override;

    // Reads started while this is set stay pending until the test ends them.
    bool m_bHoldReads = false;
    bool m_bOpens = true;
    int32_t m_iCloses = 0;
    std::string m_sRedist;
    Vec3 m_vListener;
    // Path to file content. OpenStream, ReadFile and BeginRead all fail for a path that is not a
    // key here.
    std::map<std::string, std::string> m_mFiles;
    std::map<uint32_t, SVoiceRec> m_mVoices;
    std::map<uint32_t, SStreamRec> m_mStreams;
    // The latest read of each path. With m_bHoldReads set, a test ends a read by changing m_eState
    // in its record.
    std::map<std::string, std::shared_ptr<SReadRec>> m_mReads;
    std::vector<uint32_t> m_vReleased;
    // Starts at 1 because OpenStream returns 0 for a name it cannot find.
    uint32_t m_iNextId = 1;
};

}  // namespace soundtest
