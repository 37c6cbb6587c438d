#pragma once
// What a sound stream's buffer is filled with: the source's frames from the
// start position, looped as asked, under a linear gain ramp. The ramp is
// applied as the frames are written, ahead of the play position; the frames
// played are counted back in so that the gain and position reported are
// those of what is heard.
#include "veskLogic/veskStreamSource.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace Vesk {

class CStreamFeed
{
public:
    explicit CStreamFeed(std::unique_ptr<IStreamSource> p_pxSource);

    int32_t GetRate() const { return m_pxSource->GetRate(); }
    int32_t GetChannels() const { return m_pxSource->GetChannels(); }

    // Before the first Fill.
    void SetStartMs(int32_t p_iMs);
    // 0 loops endlessly; n plays n times (1 by default).
    void SetLoopCount(int32_t p_iCount) { m_iLoopCount = p_iCount; }

    // The ramp runs from the present gain to p_fGain over the last time set
    // (0 or less: at once).
    void SetRampTime(int32_t p_iMs) { m_iRampMs = p_iMs; }
    void SetRampTo(float p_fGain);
    // The gain of the frame heard now.
    float GetRampAt() const;

    // Writes p_iFrames frames; past the end of the data, silence.
    void Fill(int16_t* po_piOut, uint32_t p_iFrames);
    void Played(uint64_t p_iFrames);
    // Every frame of data has been heard.
    bool IsFinished() const { return m_bEnded && m_iPlayed >= m_iEnd; }
    int32_t GetPositionMs() const;

private:
    // From m_iFrame on the gain moves from m_fGain by m_fStep per frame
    // until it meets m_fTarget.
    struct SRamp
    {
        uint64_t m_iFrame = 0;
        float m_fGain = 1.0f;
        float m_fStep = 0.0f;
        float m_fTarget = 1.0f;
    };

    static float GainAt(const SRamp& p_krRamp, uint64_t p_iFrame);
    uint32_t ReadLooped(int16_t* po_piOut, uint32_t p_iFrames);
    void SkipStart();

    std::unique_ptr<IStreamSource> m_pxSource;
    int32_t m_iLoopCount = 1;
    int32_t m_iLoopsDone = 0;
    uint64_t m_iStartFrame = 0;
    bool m_bStartSkipped = false;
    // Frames of one pass through the file, once known (0 before).
    uint64_t m_iFileFrames = 0;
    uint64_t m_iSourceAt = 0;
    int32_t m_iRampMs = 0;
    std::deque<SRamp> m_dxRamps;
    uint64_t m_iWritten = 0;
    uint64_t m_iPlayed = 0;
    bool m_bEnded = false;
    uint64_t m_iEnd = 0;
};

}  // namespace Vesk
