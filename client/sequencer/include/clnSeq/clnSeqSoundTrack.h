#pragma once
// A sequence's sound track: one file played along with the cut-scene. The
// program's player is the media player; it plays on by itself once started.
#include "yem/yStr.h"

#include <memory>

class CWMAPlayer;

namespace cln {

class ISeqSoundTrack
{
public:
    virtual ~ISeqSoundTrack() = default;
    // Drops the file and makes a fresh filter graph.
    virtual void Init() = 0;
    virtual bool Open(const YStr& p_krPath) = 0;
    virtual bool IsOpen() const = 0;
    virtual void Rewind() = 0;
    virtual void SetPosition(double p_fSeconds) = 0;
    virtual double GetPosition() = 0;
    virtual bool IsPlaying() = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
};

class CSeqWMASoundTrack final : public ISeqSoundTrack
{
public:
    explicit CSeqWMASoundTrack(std::unique_ptr<CWMAPlayer> p_pxPlayer);
    ~CSeqWMASoundTrack() override;
    CSeqWMASoundTrack(const CSeqWMASoundTrack&) = delete;
    CSeqWMASoundTrack& operator=(const CSeqWMASoundTrack&) = delete;

    void Init() override;
    bool Open(const YStr& p_krPath) override;
    bool IsOpen() const override;
    void Rewind() override;
    void SetPosition(double p_fSeconds) override;
    double GetPosition() override;
    bool IsPlaying() override;
    void Play() override;
    void Pause() override;
    void Stop() override;

private:
    std::unique_ptr<CWMAPlayer> m_pxPlayer;
};

}  // namespace cln
