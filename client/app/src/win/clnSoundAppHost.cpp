/*
 * Gives the sound code the listener's eye position and the terrain's height and size. The terrain
 * answers go through SoundScapeMgr and return false, with the outputs untouched, when no usable
 * map is there.
 */
#include "clnApp/win/clnSoundAppHost.h"

#include "clnApp/win/clnClientApp.h"
#include "clnObjects/clnScapeMgrCln.h"

namespace cln {

namespace {

const CScapeMgrCln* SoundScapeMgr(const CClientApp& p_krApp)
{
    const CClient* pkMode = p_krApp.GetMode();
    const auto* pkScape = pkMode != nullptr ? dynamic_cast<const CScapeMgrCln*>(pkMode->GetScapeMgr()) : nullptr;
    // A manager whose width or height is 0 counts as no map, so the height query is never run on
    // an empty terrain.
    return pkScape != nullptr && pkScape->GetWidth() > 0 && pkScape->GetHeight() > 0 ? pkScape : nullptr;
}

}  // namespace

Vec3 CSoundAppHost::GetCameraEye()
{
    return m_rxApp.GetCamera().m_vEye;
}

bool CSoundAppHost::GetTerrainHeight(float p_fX, float p_fY, float& po_rfHeight)
{
    const CScapeMgrCln* pkScape = SoundScapeMgr(m_rxApp);
    if (pkScape == nullptr) {
        return false;
    }
    po_rfHeight = pkScape->GetHeight(p_fX, p_fY);
    return true;
}

bool CSoundAppHost::GetMapSize(int32_t& po_riWidth, int32_t& po_riHeight)
{
    const CScapeMgrCln* pkScape = SoundScapeMgr(m_rxApp);
    if (pkScape == nullptr) {
        return false;
    }
    po_riWidth = pkScape->GetWidth();
    po_riHeight = pkScape->GetHeight();
    return true;
}

}  // namespace cln
