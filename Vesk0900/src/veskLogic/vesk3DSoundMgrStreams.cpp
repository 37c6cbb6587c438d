// Music and speech streams: cross-fades through each stream's gain ramp.
#include "veskLogic/vesk3DSoundMgr.h"
#include "veskLogic/veskSoundLog.h"
#include "yem/yLog.h"

#include <algorithm>

namespace Vesk {

namespace {

// A ramp at or below this counts as closed, so UpdateFades need not wait for an exact zero.
constexpr float kfClosedGain = 0.01f;

}  // namespace

// In ten-thousandths: levels of 100 and 75 with m_iEnabled at 1 give 7500, sent as 0.75. The clamp
// keeps the sent gain between 0.001 and 1.
int32_t C3DSoundMgr::StreamGain() const
{
    return std::clamp(GetTrackLevel(kTrackMain) * GetTrackLevel(kTrackMusic) * m_iEnabled, 10, 10000);
}

void C3DSoundMgr::SetStreamsVolume(float p_fVolume)
{
    for (const SStream& rxStream : m_vxStreams) {
        m_pxDriver->SetVoiceVolumePan(rxStream.m_iVoice, p_fVolume, 0.5f);
    }
}

// Fades out the streams already open and starts p_krName beside them, fading in over the same
// time. Returns the new stream's id, or 0 if the layer is closed, the name holds -silence- or the
// stream cannot be opened; in the last two cases the fade-out still goes ahead.
int32_t C3DSoundMgr::MilesPlayStream(const YStr& p_krName, float p_fStartMs, int32_t p_iRampMs, bool p_bLoop)
{
    m_iStreamCounter += 2;
    if (!m_bOpen) {
        return 0;
    }
    for (SStream& rxStream : m_vxStreams) {
        rxStream.m_bFadingOut = true;
        if (rxStream.m_bHasRamp) {
            m_pxDriver->SetRampTime(rxStream.m_iVoice, p_iRampMs);
            m_pxDriver->SetRampTo(rxStream.m_iVoice, 0.0f);
        }
    }
    if (p_krName.Find("-silence-") >= 0) {
        return 0;
    }
    SStream xStream;
    xStream.m_iStream = m_pxDriver->OpenStream(p_krName.c_str());
    if (xStream.m_iStream == 0) {
        SoundLog(kiLogError, "C3DSoundMgr::MilesPlayStream: %s not found", p_krName.c_str());
        return 0;
    }
    xStream.m_iVoice = m_pxDriver->GetStreamVoice(xStream.m_iStream);
    xStream.m_sName = p_krName;
    xStream.m_bLoop = p_bLoop;
    xStream.m_iId = m_iStreamCounter;
    m_pxDriver->SetVoiceVolumePan(xStream.m_iVoice, static_cast<float>(StreamGain()) * 0.0001f, 0.5f);
    m_pxDriver->SetStreamPositionMs(xStream.m_iStream, static_cast<int32_t>(p_fStartMs));
    if (p_bLoop) {
        m_pxDriver->SetStreamLoopCount(xStream.m_iStream, 0);
    }
    if (m_pxDriver->FindRampFilter()) {
        xStream.m_bHasRamp = true;
        m_pxDriver->InstallRamp(xStream.m_iVoice);
        // Time 0 sets the ramp to closed at once; the second pair then opens it over p_iRampMs.
        // Both come before StartStream, so the stream does not begin at full gain.
        m_pxDriver->SetRampTime(xStream.m_iVoice, 0);
        m_pxDriver->SetRampTo(xStream.m_iVoice, 0.0f);
        m_pxDriver->SetRampTime(xStream.m_iVoice, p_iRampMs);
        m_pxDriver->SetRampTo(xStream.m_iVoice, 1.0f);
    }
    m_pxDriver->StartStream(xStream.m_iStream);
    m_vxStreams.push_back(xStream);
    return xStream.m_iId;
}

// A stream that is fading out can still count as playing until UpdateFades closes it.
bool C3DSoundMgr::IsStreamPlaying(int32_t p_iId)
{
    for (const SStream& rxStream : m_vxStreams) {
        if (rxStream.m_iId == p_iId) {
            const int32_t iStatus = m_pxDriver->GetStreamStatus(rxStream.m_iStream);
            return iStatus == ISoundDriver::kiStatusPlaying || iStatus == ISoundDriver::kiStatusPaused;
        }
    }
    return false;
}

// An unknown id gives 0, the same as a stream at its very start.
int32_t C3DSoundMgr::GetStreamPosition(int32_t p_iId)
{
    for (const SStream& rxStream : m_vxStreams) {
        if (rxStream.m_iId == p_iId) {
            return m_pxDriver->GetStreamPositionMs(rxStream.m_iStream);
        }
    }
    return 0;
}

void C3DSoundMgr::PauseStreams()
{
    if (m_bStreamsPaused) {
        return;
    }
    for (const SStream& rxStream : m_vxStreams) {
        m_pxDriver->PauseStream(rxStream.m_iStream, true);
    }
    m_bStreamsPaused = true;
}

void C3DSoundMgr::ResumeStreams()
{
    if (!m_bStreamsPaused) {
        return;
    }
    for (const SStream& rxStream : m_vxStreams) {
        m_pxDriver->PauseStream(rxStream.m_iStream, false);
    }
    m_bStreamsPaused = false;
}

void C3DSoundMgr::UpdateStreamVolume()
{
    // The whole gain, not its percent: a muted stream's floor of 10 would
    // come out as 0 in whole percent.
    const int32_t iGain = StreamGain();
    // Sent from here only on a change; a stream opened in between gets its gain in
    // MilesPlayStream.
    if (iGain != m_iLastStreamVolume) {
        SetStreamsVolume(static_cast<float>(iGain) * 0.0001f);
        m_iLastStreamVolume = iGain;
    }
}

void C3DSoundMgr::UpdateFades()
{
    for (size_t i = 0; i < m_vxStreams.size();) {
        SStream& rxStream = m_vxStreams[i];
        // Without a ramp a fading stream has nothing to wait for.
        if (rxStream.m_bFadingOut &&
            (!rxStream.m_bHasRamp || m_pxDriver->GetRampAt(rxStream.m_iVoice) <= kfClosedGain)) {
            m_pxDriver->CloseStream(rxStream.m_iStream);
            // The last stream takes the closed one's place, so the index stays and that stream is
            // checked next. The list's order is not kept, which is fine as lookups go by id.
            rxStream = m_vxStreams.back();
            m_vxStreams.pop_back();
        } else {
            ++i;
        }
    }
}

void C3DSoundMgr::CloseStreams()
{
    for (const SStream& rxStream : m_vxStreams) {
        m_pxDriver->CloseStream(rxStream.m_iStream);
    }
    m_vxStreams.clear();
}

}  // namespace Vesk
