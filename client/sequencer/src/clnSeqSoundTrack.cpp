/*
 * Plays a sound track through a WMA player that it owns, forwarding each call to it.
 */
#include "clnSeq/clnSeqSoundTrack.h"

#include "yem/yWMAPlayer.h"

namespace cln {

// The player must not be null, as the methods use it unchecked.
CSeqWMASoundTrack::CSeqWMASoundTrack(std::unique_ptr<CWMAPlayer> p_pxPlayer) : m_pxPlayer(std::move(p_pxPlayer)) {}

// Defined here because unique_ptr needs the complete player type to delete it.
CSeqWMASoundTrack::~CSeqWMASoundTrack() = default;

void CSeqWMASoundTrack::Init()
{
    m_pxPlayer->Init();
}

bool CSeqWMASoundTrack::Open(const YStr& p_krPath)
{
    return m_pxPlayer->OpenFile(p_krPath.c_str());
}

bool CSeqWMASoundTrack::IsOpen() const
{
    return m_pxPlayer->IsOpen();
}

void CSeqWMASoundTrack::Rewind()
{
    m_pxPlayer->Reset();
}

void CSeqWMASoundTrack::SetPosition(double p_fSeconds)
{
    m_pxPlayer->SetPosition(p_fSeconds);
}

double CSeqWMASoundTrack::GetPosition()
{
    return m_pxPlayer->GetPosition();
}

bool CSeqWMASoundTrack::IsPlaying()
{
    return m_pxPlayer->IsPlaying();
}

// The result of Run is dropped; ask IsPlaying to learn whether it plays.
void CSeqWMASoundTrack::Play()
{
    (void)m_pxPlayer->Run();
}

void CSeqWMASoundTrack::Pause()
{
    (void)m_pxPlayer->Pause();
}

void CSeqWMASoundTrack::Stop()
{
    (void)m_pxPlayer->Stop();
}

}  // namespace cln
