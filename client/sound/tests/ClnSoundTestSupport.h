/*
 * Runs the client sound manager without a sound device, a real clock or a game world. The fixture
 * puts a recording driver and a hand-moved clock under the 3D manager and registers a maker for
 * music players. Open must come before any use of the client manager: it starts the sound layer,
 * then gives the manager its data folder and the test world. From then on tests change the
 * doubles' public fields, move the clock, tick, and read back what the driver and the music
 * records hold.
 */
#pragma once
// The client sound tests' bench: the real 3D sound manager over the
// engine's recording sound layer and a test clock, a camera and terrain
// double, recording music channels and an engine configuration of the
// test's own with a data folder.
#include "SoundTestDriver.h"
#include "VeskTestSupport.h"
#include "clnSound/clnSoundEventMgrClient.h"
#include "clnSound/clnSoundMgrCln.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "veskLogic/vesk3DSound.h"
#include "veskLogic/vesk3DSoundMgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace soundcln {

// Time stands still until Advance is called. The two readings start at unrelated points, 10 s and
// 100000 ms, so only differences between them agree: Advance(1000) gives 11 s and 101000 ms.
class CTestClock : public Vesk::ISoundClock
{
public:
    double GetTimeSec() override { return m_fSec; }
    uint32_t GetTickMs() override { return m_iTick; }
    void Advance(uint32_t p_iMs)
    {
        m_iTick += p_iMs;
        m_fSec += p_iMs * 0.001;
    }

    double m_fSec = 10.0;
    uint32_t m_iTick = 100000;
};

// m_bTerrain decides what both queries return, but their outputs are written either way, so a
// caller that ignores a false result picks up real-looking values.
class CTestWorld : public cln::ISoundWorld
{
public:
    Vec3 GetCameraEye() override { return m_vEye; }
    bool GetTerrainHeight(float, float, float& po_rfHeight) override
    {
        po_rfHeight = m_fGround;
        return m_bTerrain;
    }
    bool GetMapSize(int32_t& po_riWidth, int32_t& po_riHeight) override
    {
        po_riWidth = m_iWidth;
        po_riHeight = m_iHeight;
        return m_bTerrain;
    }

    bool m_bTerrain = true;
    Vec3 m_vEye;
    float m_fGround = 0.0f;
    int32_t m_iWidth = 256;
    int32_t m_iHeight = 128;
};

struct SFadeRec
{
    float m_fFrom;
    float m_fTo;
    int32_t m_iMs;
};

// What a music channel was asked.
struct SMusicRec
{
    bool m_bPlays = true;
    // Files are noted even when m_bPlays makes the start fail.
    std::vector<std::string> m_vsPlayed;
    int32_t m_iStops = 0;
    float m_fVolume = 1.0f;
    float m_fFadeVolume = 1.0f;
    std::vector<SFadeRec> m_vxFades;
};

// Setters write to the shared record. The position, the length and the fade target are constants
// that agree with each other at 44100 frames a second: 1.5 s is 66150 and 2.0 s is 88200.
class CTestMusic : public IOggVorbisPlayer
{
public:
    explicit CTestMusic(std::shared_ptr<SMusicRec> p_pxRec) : m_pxRec(std::move(p_pxRec)) {}
    bool Play(const YStr& p_krFile, int64_t) override
    {
        m_pxRec->m_vsPlayed.push_back(p_krFile.c_str());
        return m_pxRec->m_bPlays;
    }
    void Stop() override { ++m_pxRec->m_iStops; }
    void SetNextFile(const YStr&) override {}
    YStr GetFile() override { return YStr(); }
    YStr GetNextFile() override { return YStr(); }
    void SetVolume(float p_fVolume) override { m_pxRec->m_fVolume = p_fVolume; }
    void SetFadeVolume(float p_fVolume) override { m_pxRec->m_fFadeVolume = p_fVolume; }
    void Fade(float p_fFrom, float p_fTo, int32_t p_iMs) override
    {
        m_pxRec->m_vxFades.push_back({p_fFrom, p_fTo, p_iMs});
    }
    float GetVolume() override { return m_pxRec->m_fVolume; }
    float GetFadeVolume() override { return m_pxRec->m_fFadeVolume; }
    float GetFadeTargetVolume() override { return 0.5f; }
    float GetPosition() override { return 1.5f; }
    double GetLength() override { return 2.0; }
    int32_t GetPositionPCM() override { return 66150; }
    int32_t GetLengthPCM() override { return 88200; }

private:
    // Shared with the fixture, so the record can still be read after the manager has destroyed the
    // player.
    std::shared_ptr<SMusicRec> m_pxRec;
};

class SoundClnTest : public ::testing::Test
{
protected:
    SoundClnTest() : m_xConfig("clnsound"), m_xData("clnsounddata")
    {
        m_sData = m_xData.Path().generic_string();
        // The managers are process-wide, so leftovers are removed first, from the users down to
        // the 3D manager they play through.
        cln::CSoundEventMgrClient::Destroy();
        cln::CSoundMgrCln::Destroy();
        Vesk::C3DSoundMgr::Destroy();
        auto pxDriver = std::make_unique<soundtest::CTestDriver>();
        // Taken before the move below hands over the driver; the pointer holds until the 3D
        // manager lets go of it.
        m_pxDriver = pxDriver.get();
        Sounds().SetDriver(std::move(pxDriver));
        Sounds().SetClock(&m_xClock);
        // Called once for each music player made. The lambda holds this, so the destructor has to
        // take it out again.
        cln::CSoundMgrCln::SetMusicMaker([this]() -> std::unique_ptr<IOggVorbisPlayer> {
            m_vpxMusic.push_back(std::make_shared<SMusicRec>());
            return std::make_unique<CTestMusic>(m_vpxMusic.back());
        });
    }
    ~SoundClnTest() override
    {
        cln::CSoundEventMgrClient::Destroy();
        cln::CSoundMgrCln::Destroy();
        Vesk::C3DSoundMgr::Destroy();
        cln::CSoundMgrCln::SetMusicMaker(nullptr);
    }

    static Vesk::C3DSoundMgr& Sounds() { return Vesk::C3DSoundMgr::Get(); }
    // Opens the sound layer and makes the client sound manager with the
    // data folder.
    cln::CSoundMgrCln& Open()
    {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(Sounds().Init(nullptr, m_sData.c_str()));
        cln::CSoundMgrCln& rxMgr = cln::CSoundMgrCln::Get();
        rxMgr.LoadSoundEffects(m_sData.c_str());
        rxMgr.SetWorld(&m_xWorld);
        return rxMgr;
    }
    // The sound folder's path of a sample as the manager makes it.
    std::string SamplePath(const std::string& p_krName) const
    {
        YStr sPath = (m_sData + "/data/base/audio/sound/" + p_krName).c_str();
        sPath.MakeLower();
        return sPath.c_str();
    }
    // A short WAV the layer can read under the sample's path.
    void AddSample(const std::string& p_krName, uint32_t p_iFrames = 2205)
    {
        // Only an entry in the driver's file map, nothing on disk. The default 2205 frames at
        // 22050 Hz are a tenth of a second.
        m_pxDriver->m_mFiles[SamplePath(p_krName)] = soundtest::WavImage(22050, 1, 16, p_iFrames);
    }
    void Tick()
    {
        Vesk::C3DSoundMgr::SView xView;
        // The view takes the driver's listener, not the world's camera eye, so the two can be
        // placed apart.
        xView.m_vEye = m_pxDriver->m_vListener;
        Sounds().Tick(xView, Vec3());
    }
    void SetSwitch(const char* p_pkKey, int32_t p_iValue)
    {
        m_xConfig->SetI(("Vesk/Sound/" + std::string(p_pkKey)).c_str(), p_iValue);
    }

    vesktest::CEngineConfig m_xConfig;
    tltest::CTempDir m_xData;
    std::string m_sData;
    tltest::CLogCapture m_xLog;
    CTestClock m_xClock;
    CTestWorld m_xWorld;
    soundtest::CTestDriver* m_pxDriver = nullptr;
    // In the order of making and never cleared, so after a second Open the newest channels are at
    // the end.
    std::vector<std::shared_ptr<SMusicRec>> m_vpxMusic;
};

}  // namespace soundcln
