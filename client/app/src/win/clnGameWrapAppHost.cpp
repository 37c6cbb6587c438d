/*
 * Passes the game wrapper's calls on to the app, the global configuration and the sequence player,
 * and keeps no state of its own.
 */
#include "clnApp/win/clnGameWrapAppHost.h"

#include "clnApp/win/clnClientApp.h"
#include "clnSeq/clnAutoSeqPlayer.h"
#include "yem/yConfig.h"

namespace cln {

int32_t CGameWrapAppHost::GetClientID() const
{
    const CClientConMgr* pkConMgr = m_rxApp.GetConMgr();
    // Without a connection manager the answer is kiNoClientId, the same value
    // CClientApp::HasServer() tests for, so callers need only one check.
    return pkConMgr != nullptr ? pkConMgr->GetClientID() : CClientConMgr::kiNoClientId;
}

int32_t CGameWrapAppHost::GetIngameMouseSpeed() const
{
    return m_rxApp.GetMouseSpeed();
}

int32_t CGameWrapAppHost::GetSystemMouseSpeed() const
{
    return m_rxApp.GetSystemMouseSpeed();
}

void CGameWrapAppHost::SetIngameMouseSpeed(int32_t p_iSpeed)
{
    // The app may adjust the wish through cln::NextMouseSpeed(), so GetIngameMouseSpeed() need not
    // return the number passed in here.
    m_rxApp.SetMouseSpeed(p_iSpeed);
}

CSubscriptionMgr* CGameWrapAppHost::GetSubscriptionMgr()
{
    return &m_rxApp.GetSubscriptionMgr();
}

YConfig& CGameWrapAppHost::GetConfig()
{
    return YConfig::GetGlobal();
}

void CGameWrapAppHost::Quit()
{
    m_rxApp.Quit();
}

void CGameWrapAppHost::RequestLevelEditor()
{
    m_rxApp.RequestLevelEditor();
}

bool CGameWrapAppHost::IsSequencePlaying() const
{
    // Asks the player class as a whole, not one sequence, and does not depend on m_rxApp.
    return CAutoSeqPlayer::IsRunning();
}

}  // namespace cln
