#include "clnApp/win/clnSeqAppHost.h"

#include "clnApp/win/clnClientApp.h"
#include "clnObjects/clnTimeMgr.h"
#include "clnSeq/clnSeqSoundTrack.h"
#include "veskCore/veskCamParams.h"
#include "veskLogic/veskGameTimeSync.h"
#include "yem/yConfig.h"
#include "yem/yWMAPlayer.h"

namespace cln {

ISeqMode* CSeqAppHost::GetMode()
{
    return m_rxApp.GetMode();
}

ZEM::CTimeMgrBase* CSeqAppHost::GetTimeMgr()
{
    return &CTimeMgr::Get();
}

Vesk::CGameTimeSync* CSeqAppHost::GetTimeSync()
{
    return &Vesk::CGameTimeSync::Get();
}

std::unique_ptr<ISeqSoundTrack> CSeqAppHost::NewSoundTrack()
{
    return std::make_unique<CSeqWMASoundTrack>(std::make_unique<CWMAPlayer>());
}

bool CSeqAppHost::GetViewCamera(Vesk::CCameraParams& po_rxCamera)
{
    po_rxCamera.CopyFields(m_rxApp.GetCamera());
    return true;
}

YStr CSeqAppHost::GetDataRoot()
{
    return m_rxApp.GetDataRoot();
}

YConfig* CSeqAppHost::GetConfig()
{
    return &YConfig::GetGlobal();
}

}  // namespace cln
