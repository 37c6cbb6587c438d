/*
 * Plays one mp3 or wav file at a time through a graph interface that the player owns. OpenFile
 * checks the name, prepares a fresh graph if needed and builds it. The playback methods then pass
 * calls on only while the player is ready, and otherwise return false, zero or, for GetState, -1.
 */
#include "yem/yWMAPlayer.h"

#include <cmath>
#include <cstring>

namespace {

// The kind by the last four characters, any case; 0 for neither.
int32_t WMAPlayerKindOf(const YStr& p_krName)
{
    const int32_t iLen = p_krName.GetLength();
    if (iLen < 4) {
        return 0;
    }
    YStr sExt = p_krName.Right(4);
    if (sExt.CompareNoCase(".mp3", 4) == 0) {
        return IWMAGraph::kiMp3;
    }
    return sExt.CompareNoCase(".wav", 4) == 0 ? IWMAGraph::kiWav : 0;
}

}  // namespace

// The graph must not be null, since Init uses it at once.
CWMAPlayer::CWMAPlayer(std::unique_ptr<IWMAGraph> p_pxGraph) : m_pxGraph(std::move(p_pxGraph))
{
    Init();
}

CWMAPlayer::~CWMAPlayer()
{
    Close();
}

void CWMAPlayer::Init()
{
    Close();
    m_pxGraph->Create();
}

void CWMAPlayer::Close()
{
    m_pxGraph->Release();
    m_bOpen = false;
    m_bGraphUsed = false;
}

bool CWMAPlayer::OpenFile(const char* p_pkFile)
{
    m_bOpen = false;
    // A graph is built only once, so opening another file starts with a new one.
    if (!m_pxGraph->HasGraph() || m_bGraphUsed) {
        Init();
    }
    if (!m_pxGraph->HasGraph()) {
        m_iOpenFailure = kiNoGraph;
        return false;
    }
    const size_t iLen = p_pkFile != nullptr ? std::strlen(p_pkFile) : 0;
    // A null or overlong name becomes empty, has no known extension and ends as kiBadName below.
    YStr sName = iLen < static_cast<size_t>(kiMaxName) ? YStr(p_pkFile) : YStr();
    const int32_t iKind = WMAPlayerKindOf(sName);
    if (iKind == 0) {
        m_iOpenFailure = kiBadName;
        return false;
    }
    sName.Replace('/', '\\');
    // Set before Build, so that a failed attempt also leads to a new graph next time.
    m_bGraphUsed = true;
    m_iOpenFailure = m_pxGraph->Build(sName, iKind);
    m_bOpen = m_iOpenFailure == 0;
    return m_bOpen;
}

bool CWMAPlayer::Run()
{
    return Ready() && m_pxGraph->Run();
}

bool CWMAPlayer::Pause()
{
    return Ready() && m_pxGraph->Pause();
}

bool CWMAPlayer::Stop()
{
    return Ready() && m_pxGraph->Stop();
}

double CWMAPlayer::GetPosition()
{
    return Ready() ? m_pxGraph->GetPosition() : 0.0;
}

void CWMAPlayer::SetPosition(double p_fSeconds)
{
    if (Ready()) {
        m_pxGraph->SetPosition(p_fSeconds);
    }
}

double CWMAPlayer::GetTotalDuration()
{
    return Ready() ? m_pxGraph->GetDuration() : 0.0;
}

void CWMAPlayer::SetStopPosition(double p_fSeconds)
{
    if (Ready()) {
        m_pxGraph->SetStopPosition(p_fSeconds);
    }
}

double CWMAPlayer::GetRate()
{
    return Ready() ? m_pxGraph->GetRate() : 0.0;
}

void CWMAPlayer::SetRate(double p_fRate)
{
    if (Ready()) {
        m_pxGraph->SetRate(p_fRate);
    }
}

// A fourth-root curve from percent to attenuation: 0 gives -10000, 50 gives -1592 and 100 gives 0.
// Input outside 0 to 100 is clamped.
int32_t CWMAPlayer::AttenuationFor(int32_t p_iPercent)
{
    const int32_t iPercent = p_iPercent < 0 ? 0 : (p_iPercent > 100 ? 100 : p_iPercent);
    return -10000 + static_cast<int32_t>(10000.0 * std::pow(iPercent * 0.01, 0.25));
}

// The inverse, raising to the fourth power. Rounding makes up for the truncation above: -1592
// gives about 49.98 and so 50 again.
int32_t CWMAPlayer::PercentFor(int32_t p_iAttenuation)
{
    const double fX = (p_iAttenuation + 10000) * 0.0001;
    return static_cast<int32_t>(std::floor(100.0 * fX * fX * fX * fX + 0.5));
}

int32_t CWMAPlayer::GetVolume()
{
    return Ready() ? PercentFor(m_pxGraph->GetAttenuation()) : 0;
}

void CWMAPlayer::SetVolume(int32_t p_iPercent)
{
    if (Ready()) {
        m_pxGraph->SetAttenuation(AttenuationFor(p_iPercent));
    }
}

bool CWMAPlayer::NearEnd()
{
    return m_pxGraph->GetPosition() + kfEndMargin >= m_pxGraph->GetDuration();
}

int32_t CWMAPlayer::GetState()
{
    if (!Ready()) {
        return -1;
    }
    const int32_t iState = m_pxGraph->GetState();
    if (iState <= 0) {
        return iState;
    }
    // Within kfEndMargin of the end a running graph is reported as paused, matching IsPlaying and
    // IsPaused.
    return NearEnd() ? 1 : iState;
}

bool CWMAPlayer::IsPlaying()
{
    return Ready() && m_pxGraph->GetState() == 2 && !NearEnd();
}

bool CWMAPlayer::IsPaused()
{
    if (!Ready()) {
        return false;
    }
    return m_pxGraph->GetState() == 1 || NearEnd();
}

bool CWMAPlayer::IsStopped()
{
    return Ready() && m_pxGraph->GetState() == 0;
}
