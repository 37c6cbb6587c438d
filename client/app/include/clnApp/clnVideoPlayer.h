#pragma once
// The blocking full-screen video player over a small video layer (the
// vendor library's open, frame, wait and volume calls) and the host that
// gives it the clock, the Escape key, the window pump, the local-data
// keep-alive and the sound volumes.
#include "yem/yStr.h"

#include <cstdint>

namespace cln {

class IVideoLayer
{
public:
    virtual ~IVideoLayer() = default;

    virtual bool Open(const char* p_pkPath) = 0;
    virtual void Close() = 0;
    virtual void SetVolume(int32_t p_iVolume) = 0;
    // The buffer on the main window, scaled to its size; closed by Close.
    virtual bool OpenBuffer() = 0;
    // Decodes, copies and blits the current frame.
    virtual void ShowFrame() = 0;
    virtual bool IsLastFrame() const = 0;
    virtual void NextFrame() = 0;
    // True while the next frame is not due yet.
    virtual bool Wait() = 0;
};

class IVideoHost
{
public:
    virtual ~IVideoHost() = default;

    virtual uint32_t GetTicks() = 0;
    // Polls the key sensors: true when Escape went down.
    virtual bool PollEscapeDown() = 0;
    virtual void PumpWindow() = 0;
    // "LConnect" 4 to the local data server, then the connection pump.
    virtual void KeepAlive() = 0;
    // Track 0 (main) and track 1 (music), 0..100 each.
    virtual float GetMainVolume() = 0;
    virtual float GetMusicVolume() = 0;
    virtual void SetMusicVolume(float p_fVolume) = 0;
    // The UI blocker window: no input reaches the UI while it is up.
    virtual void ShowBlocker() = 0;
    virtual void HideBlocker() = 0;
};

// The keep-alive's own timer, started at the first video and kept between
// videos.
struct CVideoKeepAliveTimer
{
    bool m_bStarted = false;
    uint32_t m_iLast = 0;
};

constexpr int32_t kiVideoMaxVolume = 32767;

// main x music x 3.2767, clamped to 0..32767 before it becomes an integer.
int32_t VideoVolume(float p_fMain, float p_fMusic);

// The data root + "/Data/Base/Video/" + name; false, with a log line, for a
// name that would leave that folder.
bool MakeVideoPath(const YStr& p_krDataRoot, const char* p_pkName, YStr& po_rsPath);
// The data root + "/Data/Base/" + name, mapped by the add-on file rules;
// false, with a log line, for a name that would leave that folder.
bool MakeDataVideoPath(const YStr& p_krDataRoot, const char* p_pkName, YStr& po_rsPath);

// Plays the opened-or-not video at the path; true when its last frame was
// shown, false when it could not be opened or shown or Escape skipped it
// once p_iMinMs had passed. The music volume is restored on every path.
bool PlayVideoBlocking(IVideoLayer& p_rxLayer, IVideoHost& p_rxHost, const char* p_pkPath, uint32_t p_iMinMs,
                       CVideoKeepAliveTimer& p_rxTimer);

// The layer of this program: it opens nothing (one Info line per video).
class CNoVideoLayer : public IVideoLayer
{
public:
    bool Open(const char* p_pkPath) override;
    void Close() override {}
    void SetVolume(int32_t p_iVolume) override { (void)p_iVolume; }
    bool OpenBuffer() override { return false; }
    void ShowFrame() override {}
    bool IsLastFrame() const override { return true; }
    void NextFrame() override {}
    bool Wait() override { return false; }
};

}  // namespace cln
