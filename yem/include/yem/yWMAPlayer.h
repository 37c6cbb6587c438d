#pragma once
// Plays one ".mp3" or ".wav" file through a filter graph. The player's rules
// (names, volume mapping, states near the end) run over the graph seam, so
// they hold for any back end; on Windows the back end is DirectShow.
#include "yem/yStr.h"

#include <cstdint>
#include <memory>

// A filter graph with its control, position and audio interfaces.
class IWMAGraph
{
public:
    static constexpr int32_t kiWav = 1;
    static constexpr int32_t kiMp3 = 2;

    virtual ~IWMAGraph() = default;
    // A new graph with all three interfaces; false, holding nothing, when
    // any of them can't be had.
    virtual bool Create() = 0;
    // Releases the graph, its interfaces and every filter of the chain.
    virtual void Release() = 0;
    virtual bool HasGraph() const = 0;
    // Builds the chain for the file (separators already '\'); 0 or the
    // failure code.
    virtual uint32_t Build(const YStr& p_krFile, int32_t p_iKind) = 0;

    virtual bool Run() = 0;
    virtual bool Pause() = 0;
    virtual bool Stop() = 0;
    // Without waiting: 0 stopped, 1 paused, 2 running, -1 unknown.
    virtual int32_t GetState() = 0;
    virtual double GetPosition() = 0;
    virtual void SetPosition(double p_fSeconds) = 0;
    virtual double GetDuration() = 0;
    virtual void SetStopPosition(double p_fSeconds) = 0;
    virtual double GetRate() = 0;
    virtual void SetRate(double p_fRate) = 0;
    // Hundredths of a decibel, -10000 (silence) to 0.
    virtual int32_t GetAttenuation() = 0;
    virtual void SetAttenuation(int32_t p_iAttenuation) = 0;
};

class CWMAPlayer
{
public:
    static constexpr uint32_t kiNoGraph = 0x90000001u;
    static constexpr uint32_t kiBadName = 0x90000002u;
    static constexpr uint32_t kiNoSource = 0x80040216u;
    // Names of this many characters or more are refused.
    static constexpr int32_t kiMaxName = 260;
    // Within this many seconds of the end a stream counts as ended.
    static constexpr double kfEndMargin = 0.25;

    // The DirectShow back end. (Windows)
    CWMAPlayer();
    explicit CWMAPlayer(std::unique_ptr<IWMAGraph> p_pxGraph);
    ~CWMAPlayer();
    CWMAPlayer(const CWMAPlayer&) = delete;
    CWMAPlayer& operator=(const CWMAPlayer&) = delete;

    // Closes, then makes a new graph. OpenFile does so itself when the
    // graph already holds a chain, so that filters of an earlier file never
    // join the new one.
    void Init();
    void Close();
    bool OpenFile(const char* p_pkFile);
    bool IsOpen() const { return m_bOpen; }
    // The failure code of the last OpenFile, 0 after a success.
    uint32_t GetOpenFailure() const { return m_iOpenFailure; }

    bool Run();
    bool Pause();
    bool Stop();
    void Reset() { SetPosition(0.0); }
    double GetPosition();
    void SetPosition(double p_fSeconds);
    double GetTotalDuration();
    void SetStopPosition(double p_fSeconds);
    double GetRate();
    void SetRate(double p_fRate);
    // Percent, 0 to 100, on a fourth-root curve of the attenuation.
    int32_t GetVolume();
    void SetVolume(int32_t p_iPercent);
    // -1 no file, 0 stopped, 1 paused or at the end, 2 running.
    int32_t GetState();
    bool IsPlaying();
    bool IsPaused();
    bool IsStopped();
    // Kept for the users; the player never loops.
    bool GetLoop() const { return m_bLoop; }
    void SetLoop(bool p_bLoop) { m_bLoop = p_bLoop; }

    static int32_t AttenuationFor(int32_t p_iPercent);
    static int32_t PercentFor(int32_t p_iAttenuation);

private:
    bool Ready() const { return m_bOpen && m_pxGraph->HasGraph(); }
    bool NearEnd();

    std::unique_ptr<IWMAGraph> m_pxGraph;
    bool m_bLoop = false;
    bool m_bOpen = false;
    // A chain was built on the current graph: the next open starts afresh.
    bool m_bGraphUsed = false;
    uint32_t m_iOpenFailure = 0;
};
