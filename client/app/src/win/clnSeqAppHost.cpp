/*
 * Connects sequence playback to the running application: windows, regions, video, pictures,
 * camera, sound and clocks are fetched from it on request. What depends on the mode is looked up
 * at each call and reported as null or false while there is none. The screen filters work
 * differently: InstallFilters binds m_xFilterDevice to the post-effect chain and publishes it
 * through ISeqFilterDevice, and it stays published until the destructor withdraws it.
 */
#include "clnApp/win/clnSeqAppHost.h"

#include "clnApp/clnClientMode.h"
#include "clnApp/win/clnClientApp.h"
#include "clnAppLog.h"
#include "clnObjects/clnTimeMgr.h"
#include "clnSeq/clnSeqSoundTrack.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskGfx/effects/veskFXPostEffects.h"
#include "veskLogic/veskGameTimeSync.h"
#include "wefa/wefaWindow.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "yem/yConfig.h"
#include "yem/yWMAPlayer.h"

#include <cstring>

namespace {

// Prefix of 19 characters that GetPictureMaterial takes off, so that the material manager gets
// names relative to this folder.
constexpr const char* kpkSeqTextureFolder = "/Data/Base/Texture/";
// Bitmap items' pictures: their state word, created when missing, 2D.
constexpr uint32_t kiSeqPictureStates = 0x702;
constexpr int32_t kiSeqPictureKind = 1;

}  // namespace

namespace cln {

// The global pointer would dangle once m_xFilterDevice is gone, so it is cleared here, but only if
// it still names this host's device. A device published later by someone else stays in place.
CSeqAppHost::~CSeqAppHost()
{
    if (ISeqFilterDevice::Get() == &m_xFilterDevice) {
        ISeqFilterDevice::Set(nullptr);
    }
}

void CSeqAppHost::InstallFilters(Vesk::CFXPostEffects& p_rxChain, int32_t p_iPass)
{
    // A failed Bind is only logged; the device is still published and the filters are still added
    // to the chain.
    if (!m_xFilterDevice.Bind(&p_rxChain, p_iPass)) {
        ZEM::LogPrint(kpkAppChannel, kiLogWarn, "sequence filters: no device or material renderer in pass %d",
                      static_cast<int>(p_iPass));
    }
    ISeqFilterDevice::Set(&m_xFilterDevice);
    // The filters join the chain in index order.
    for (int32_t i = 0; i < CSeqScreenFilters::kiFilters; ++i) {
        p_rxChain.AddRenderFilter(m_xFilters.GetFilter(i));
    }
}

ISeqRegions* CSeqAppHost::GetRegions()
{
    CClient* pxMode = m_rxApp.GetMode();
    if (pxMode == nullptr) {
        return nullptr;
    }
    // Bound afresh on each call so that the adapter follows the current mode. The same member is
    // returned each time, so a pointer from an earlier call changes its target too.
    m_xRegions.Bind(&pxMode->GetRegionMgr());
    return &m_xRegions;
}

bool CSeqAppHost::GetScreenSize(int32_t& po_riWidth, int32_t& po_riHeight)
{
    const CClient* pkMode = m_rxApp.GetMode();
    const Weve::CWindow* pkDesktop = pkMode != nullptr ? pkMode->GetDesktopWindow() : nullptr;
    if (pkDesktop == nullptr) {
        return false;
    }
    // The size is that of the mode's desktop window, not one read from the graphics device. On a
    // false return both outputs stay untouched.
    po_riWidth = pkDesktop->GetSize().x;
    po_riHeight = pkDesktop->GetSize().y;
    return true;
}

void CSeqAppHost::SetVideoActive(bool p_bActive)
{
    m_rxApp.SetVideoActive(p_bActive);
}

void CSeqAppHost::PlayVideoFile(const YStr& p_krName, bool p_bQueue)
{
    m_rxApp.PlayVideoFile(p_krName.c_str(), p_bQueue);
}

Weve::CWindow* CSeqAppHost::GetDesktopWindow()
{
    CClient* pxMode = m_rxApp.GetMode();
    return pxMode != nullptr ? pxMode->GetDesktopWindow() : nullptr;
}

int32_t CSeqAppHost::GetPictureMaterial(const YStr& p_krFile)
{
    Vesk::CModuleMgr* pxMgr = m_rxApp.GetModuleMgr();
    auto* pxMaterials =
        pxMgr != nullptr ? dynamic_cast<Vesk::CMaterialMgr*>(pxMgr->FindModuleByID(Vesk::CMaterialMgr::ModuleID(), -1))
                         : nullptr;
    if (pxMaterials == nullptr) {
        return -1;
    }
    YStr sName = p_krFile;
    // Slashes are unified before the prefix test, since the folder constant is written with
    // forward ones. "\Data\Base\Texture\Seq\a.tga" becomes "/Data/Base/Texture/Seq/a.tga" and then
    // "Seq/a.tga".
    sName.Replace('\\', '/');
    const int32_t iFolder = static_cast<int32_t>(std::strlen(kpkSeqTextureFolder));
    // The name must be longer than the prefix, so the bare folder is not cut down to an empty
    // name. Case is ignored, and a name without the prefix passes through whole.
    if (sName.GetLength() > iFolder && sName.CompareNoCase(kpkSeqTextureFolder, iFolder) == 0) {
        sName = sName.Mid(iFolder);
    }
    return pxMaterials->GetMaterial(sName, kiSeqPictureStates, 0, true, kiSeqPictureKind);
}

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
    // The track takes over the player and the caller takes over the track, so releasing the track
    // is all the cleanup a caller owes.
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
