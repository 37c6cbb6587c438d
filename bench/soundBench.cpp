// The 3D sound manager's frame tick with 20 playing sounds and 30 cached
// files, against a plain loop making the same layer calls (status and volume
// per sound).
#include "benchHarness.h"
#include "veskLogic/vesk3DSound.h"
#include "veskLogic/vesk3DSoundMgr.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// Every voice plays; reads finish at once.
class CBenchDriver : public ISoundDriver
{
public:
    void SetRedistFolder(const char*) override {}
    bool Open(void*, int32_t, int32_t, int32_t) override { return true; }
    const char* GetLastError() const override { return ""; }
    void Close() override {}
    // Numbers run from 1 upwards and are not reused, which the plain loop in main relies on.
    uint32_t AllocateVoice() override { return ++m_iNext; }
    void ReleaseVoice(uint32_t) override {}
    int32_t GetVoiceStatus(uint32_t p_iVoice) override
    {
        // A voice plays when its number is not above the highest one started and its end flag is
        // clear. Starting voice 5 therefore counts 1 to 4 as started too. Flags are kept modulo
        // 64, so voice 65 would share the flag of voice 1.
        return p_iVoice <= m_iStarted && m_vbEnded[p_iVoice % 64] == 0 ? kiStatusPlaying : 2;
    }
    bool SetVoiceFile(uint32_t, const char*, const uint8_t*, uint32_t) override { return true; }
    void StartVoice(uint32_t p_iVoice) override { m_iStarted = std::max(m_iStarted, p_iVoice); }
    // Nothing clears the flag again, so an ended voice stays ended even if it is started once
    // more.
    void EndVoice(uint32_t p_iVoice) override { m_vbEnded[p_iVoice % 64] = 1; }
    void PauseVoice(uint32_t) override {}
    void ResumeVoice(uint32_t) override {}
    void SetVoiceLoopCount(uint32_t, int32_t) override {}
    // Adding up the arguments gives the call a result that main uses at the end, so the work
    // cannot be dropped as unused. Voice 3 at volume 0.8 adds 3.8.
    void SetVoiceVolumePan(uint32_t p_iVoice, float p_fVolume, float) override { m_fSum += p_fVolume + p_iVoice; }
    void SetVoiceRate(uint32_t, int32_t) override {}
    void SetVoicePosition(uint32_t, const Vec3&) override {}
    void SetVoiceDistances(uint32_t, float, float) override {}
    void SetVoiceCone(uint32_t, const SSoundCone&) override {}
    int32_t GetVoiceLengthMs(uint32_t) override { return 0; }
    void SetListenerPosition(const Vec3&) override {}
    void SetListenerOrientation(const Vec3&, const Vec3&) override {}
    Vec3 GetListenerPosition() override { return Vec3(); }
    uint32_t OpenStream(const char*) override { return 0; }
    uint32_t GetStreamVoice(uint32_t) override { return 0; }
    void SetStreamPositionMs(uint32_t, int32_t) override {}
    void SetStreamLoopCount(uint32_t, int32_t) override {}
    void StartStream(uint32_t) override {}
    void CloseStream(uint32_t) override {}
    void PauseStream(uint32_t, bool) override {}
    int32_t GetStreamStatus(uint32_t) override { return 2; }
    int32_t GetStreamPositionMs(uint32_t) override { return 0; }
    bool FindRampFilter() override { return false; }
    void InstallRamp(uint32_t) override {}
    void SetRampTime(uint32_t, int32_t) override {}
    void SetRampTo(uint32_t, float) override {}
    float GetRampAt(uint32_t) override { return 0.0f; }
    bool ReadFile(const char*, std::unique_ptr<uint8_t[]>&, uint32_t&) override { return false; }
    // Each read owns its bytes, so the pointer from GetData is good only while the read object
    // lives.
    std::unique_ptr<ISoundFileRead> BeginRead(const char*) override { return std::make_unique<CRead>(); }

    uint32_t m_iNext = 0;
    uint32_t m_iStarted = 0;
    double m_fSum = 0.0;
    std::vector<uint8_t> m_vbEnded = std::vector<uint8_t>(64, 0);

private:
    class CRead : public ISoundFileRead
    {
    public:
        CRead() : m_sData(Wav()) {}
        EState Poll() override { return kDone; }
        const uint8_t* GetData() const override { return reinterpret_cast<const uint8_t*>(m_sData.data()); }
        uint32_t GetSize() const override { return static_cast<uint32_t>(m_sData.size()); }

    private:
        static std::string Wav()
        {
            // The 64 data bytes are counted in 36 + 64, in the header's last field and in the
            // zeros appended below, and the three must change together.
            const unsigned char kacHead[44] = {'R', 'I', 'F',  'F',  36 + 64, 0,   0,    0,    'W', 'A', 'V',
                                               'E', 'f', 'm',  't',  ' ',     16,  0,    0,    0,   1,   0,
                                               1,   0,   0x22, 0x56, 0,       0,   0x44, 0xAC, 0,   0,   2,
                                               0,   16,  0,    'd',  'a',     't', 'a',  64,   0,   0,   0};
            // The length is passed explicitly because the header contains zero bytes, at which a
            // plain C string would end.
            return std::string(reinterpret_cast<const char*>(kacHead), 44) + std::string(64, '\0');
        }
        std::string m_sData;
    };
};

// A clock that does not depend on real time, so the manager sees the same steps on a fast and on a
// slow machine.
class CBenchClock : public ISoundClock
{
public:
    // Each call moves the time on by 16 ms, so the first one returns 1.016. Time passes per query
    // and not per tick.
    double GetTimeSec() override { return m_fSec += 0.016; }
    uint32_t GetTickMs() override { return 1000; }
    double m_fSec = 1.0;
};

}  // namespace

// Brings the manager to a steady state of 20 playing sounds out of 30 files, then times its tick
// against the bare driver calls.
int main()
{
    constexpr int32_t kiTicks = 20000;
    CBenchClock xClock;
    auto pxOwned = std::make_unique<CBenchDriver>();
    // The manager takes over ownership below, so this plain pointer is kept to reach the driver
    // later. It must not be used after Destroy.
    CBenchDriver* pxDriver = pxOwned.get();
    C3DSoundMgr& rxMgr = C3DSoundMgr::Get();
    // Driver and clock are in place before Init. The clock is a local object passed by address, so
    // it has to outlive the manager's use of it.
    rxMgr.SetDriver(std::move(pxOwned));
    rxMgr.SetClock(&xClock);
    rxMgr.Init(nullptr, "");
    std::vector<C3DSound*> vpxSounds;
    for (int32_t i = 0; i < 30; ++i) {
        // Each sound gets a file name of its own, file0.wav to file29.wav, so no two of them share
        // a cached file.
        vpxSounds.push_back(rxMgr.PlayGlobal(("file" + std::to_string(i) + ".wav").c_str(), 5, 2, 80, 1.0f, 0, true));
    }
    C3DSoundMgr::SView xView;
    // One tick passes between starting the sounds and stopping ten of them, and a second one lets
    // the manager deal with the stops before anything is timed.
    rxMgr.Tick(xView, Vec3());
    for (int32_t i = 20; i < 30; ++i) {
        vpxSounds[static_cast<size_t>(i)]->Stop();
    }
    rxMgr.Tick(xView, Vec3());
    std::printf("%d active sounds, %d cached files\n", rxMgr.GetNumActive(), rxMgr.GetNumFiles());
    std::vector<uint32_t> viVoices;
    // The driver hands out numbers from 1, so 1 to 20 stand for the voices of the sounds that were
    // left playing.
    for (uint32_t i = 1; i <= 20; ++i) {
        viVoices.push_back(i);
    }
    bench::Report(
        "3D sound manager tick", "plain layer loop", 5,
        [&] {
            for (int32_t i = 0; i < kiTicks; ++i) {
                rxMgr.Tick(xView, Vec3());
            }
        },
        [&] {
            for (int32_t i = 0; i < kiTicks; ++i) {
                for (uint32_t iVoice : viVoices) {
                    // The status is asked for each voice on every pass, as the reference is meant
                    // to pay for both calls. One measurement makes 20000 * 20 = 400000 of these
                    // queries.
                    if (pxDriver->GetVoiceStatus(iVoice) == ISoundDriver::kiStatusPlaying) {
                        pxDriver->SetVoiceVolumePan(iVoice, 0.8f, 0.5f);
                    }
                }
            }
        });
    // Reads the driver's sum while the driver still exists, so this has to stay ahead of Destroy.
    bench::Keep(static_cast<long long>(pxDriver->m_fSum) + rxMgr.GetNumActive());
    C3DSoundMgr::Destroy();
    return 0;
}
