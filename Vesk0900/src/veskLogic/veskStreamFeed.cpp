/*
 * Fills a stream's buffer from its source and keeps two frame counters, one for frames written and
 * one for frames played. Fill skips to the start position on its first call, reads with looping,
 * pads with silence and applies the newest ramp. Played advances the other counter and drops ramps
 * that have been passed. The front of m_dxRamps thus serves the frame heard and the back the frame
 * written.
 */
#include "veskLogic/veskStreamFeed.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

CStreamFeed::CStreamFeed(std::unique_ptr<IStreamSource> p_pxSource) : m_pxSource(std::move(p_pxSource))
{
    // The front and back ramps are read without a check, so the deque must not be empty; this
    // first one holds gain 1.
    m_dxRamps.push_back(SRamp());
}

void CStreamFeed::SetStartMs(int32_t p_iMs)
{
    // At 44100 Hz, 1500 ms is frame 66150; the product is 64-bit so that long times don't
    // overflow.
    m_iStartFrame = static_cast<uint64_t>(std::max(p_iMs, 0)) * static_cast<uint64_t>(GetRate()) / 1000;
}

float CStreamFeed::GainAt(const SRamp& p_krRamp, uint64_t p_iFrame)
{
    // The difference is unsigned, so p_iFrame must not lie before the ramp's own frame.
    const float fGain = p_krRamp.m_fGain + p_krRamp.m_fStep * static_cast<float>(p_iFrame - p_krRamp.m_iFrame);
    return p_krRamp.m_fStep > 0.0f ? std::min(fGain, p_krRamp.m_fTarget) : std::max(fGain, p_krRamp.m_fTarget);
}

void CStreamFeed::SetRampTo(float p_fGain)
{
    SRamp xRamp;
    xRamp.m_iFrame = m_iWritten;
    xRamp.m_fGain = GainAt(m_dxRamps.back(), m_iWritten);
    xRamp.m_fTarget = p_fGain;
    if (m_iRampMs <= 0) {
        xRamp.m_fGain = p_fGain;
    } else {
        // At least one frame, to keep the division valid: 500 ms at 44100 Hz spreads the change
        // over 22050 frames.
        const float fFrames = std::max(static_cast<float>(m_iRampMs) * static_cast<float>(GetRate()) / 1000.0f, 1.0f);
        xRamp.m_fStep = (p_fGain - xRamp.m_fGain) / fFrames;
    }
    // A ramp set before anything else was written replaces the one there.
    while (!m_dxRamps.empty() && m_dxRamps.back().m_iFrame == m_iWritten) {
        m_dxRamps.pop_back();
    }
    m_dxRamps.push_back(xRamp);
}

float CStreamFeed::GetRampAt() const
{
    return GainAt(m_dxRamps.front(), std::max(m_iPlayed, m_dxRamps.front().m_iFrame));
}

void CStreamFeed::Played(uint64_t p_iFrames)
{
    m_iPlayed += p_iFrames;
    // The front ramp goes only when the next one has begun to be heard, so one is left in any
    // case.
    while (m_dxRamps.size() > 1 && m_dxRamps[1].m_iFrame <= m_iPlayed) {
        m_dxRamps.pop_front();
    }
}

void CStreamFeed::SkipStart()
{
    m_bStartSkipped = true;
    std::vector<int16_t> viScratch(4096 * static_cast<size_t>(GetChannels()));
    for (uint64_t iLeft = m_iStartFrame; iLeft > 0;) {
        const uint32_t iWant = static_cast<uint32_t>(std::min<uint64_t>(iLeft, 4096));
        const uint32_t iGot = m_pxSource->Read(viScratch.data(), iWant);
        // Skipped frames count too, so the first pass still yields the length of the whole file.
        m_iSourceAt += iGot;
        iLeft -= iGot;
        if (iGot < iWant) {
            break;
        }
    }
}

uint32_t CStreamFeed::ReadLooped(int16_t* po_piOut, uint32_t p_iFrames)
{
    uint32_t iDone = 0;
    const size_t iChannels = static_cast<size_t>(GetChannels());
    while (iDone < p_iFrames && !m_bEnded) {
        const uint32_t iGot = m_pxSource->Read(po_piOut + iDone * iChannels, p_iFrames - iDone);
        m_iSourceAt += iGot;
        iDone += iGot;
        if (iDone == p_iFrames) {
            break;
        }
        // The end of the file: a pass that gave nothing would loop forever.
        ++m_iLoopsDone;
        if (m_iFileFrames == 0) {
            m_iFileFrames = m_iSourceAt;
        }
        const bool bAgain = m_iLoopCount == 0 || m_iLoopsDone < m_iLoopCount;
        if (!bAgain || m_iSourceAt == 0 || !m_pxSource->Rewind()) {
            m_bEnded = true;
            // Fill has not yet moved m_iWritten on, hence the frames of this call are added.
            m_iEnd = m_iWritten + iDone;
        }
        m_iSourceAt = 0;
    }
    return iDone;
}

void CStreamFeed::Fill(int16_t* po_piOut, uint32_t p_iFrames)
{
    if (!m_bStartSkipped) {
        SkipStart();
    }
    const size_t iChannels = static_cast<size_t>(GetChannels());
    const uint32_t iGot = ReadLooped(po_piOut, p_iFrames);
    std::fill(po_piOut + iGot * iChannels, po_piOut + p_iFrames * iChannels, int16_t(0));
    SRamp& rxRamp = m_dxRamps.back();
    for (uint32_t i = 0; i < iGot; ++i) {
        const float fGain = GainAt(rxRamp, m_iWritten + i);
        if (fGain == 1.0f) {
            continue;
        }
        for (size_t c = 0; c < iChannels; ++c) {
            int16_t& riSample = po_piOut[i * iChannels + c];
            riSample = static_cast<int16_t>(std::lround(static_cast<float>(riSample) * fGain));
        }
    }
    m_iWritten += p_iFrames;
}

int32_t CStreamFeed::GetPositionMs() const
{
    uint64_t iFrame = m_iStartFrame + m_iPlayed;
    // In a looped file of 1000 frames started at 600, 700 frames played give 1300, which is frame
    // 300 of the second pass.
    if (m_iFileFrames > 0 && iFrame >= m_iFileFrames) {
        // Later passes start at the file's beginning, not at the start position.
        iFrame = m_iLoopCount == 1 ? m_iFileFrames : (iFrame - m_iFileFrames) % m_iFileFrames;
    }
    return static_cast<int32_t>(iFrame * 1000 / static_cast<uint64_t>(std::max(GetRate(), 1)));
}

}  // namespace Vesk
