/*
 * Connects the landscape code to the Windows engine modules. Nearly all calls are passed straight
 * on to the terrain, the scape renderer or the texture managers of the module set, so the state
 * lives there and not here. AddModules adds the terrain and the renderer to the manager. The
 * cursor ray comes from the graphics device instead, and map files are opened through a file
 * channel.
 */
#include "clnObjects/win/clnScapeLandscapeWin.h"

#include "qor/qorFileChannel.h"
#include "veskCore/veskDXGStream.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskGfx/win/veskEngineModuleSet.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/veskTerrain.h"
#include "veskGfx/landscape/win/veskScapeRenderer.h"
#include "veskGfx/landscape/win/veskScapeTextureMgr.h"

namespace cln {

Vesk::CTerrain& CScapeLandscapeWin::GetTerrain()
{
    return m_rxModules.GetTerrain();
}

bool CScapeLandscapeWin::AddModules()
{
    // The order counts: if the terrain can't be added, the renderer isn't tried.
    return m_rxModules.AddTerrain(m_rxMgr) && m_rxModules.AddScapeRenderer(m_rxMgr, m_iPass);
}

void CScapeLandscapeWin::SetTablePath(const YStr& p_krFolder)
{
    m_rxModules.GetScapeTextures().SetTablePath(p_krFolder.c_str());
}

void CScapeLandscapeWin::LoadTable(const YStr& p_krPath)
{
    m_rxModules.GetScapeTextures().LoadTable(p_krPath.c_str());
}

float CScapeLandscapeWin::GetTextureDetail() const
{
    return m_rxModules.GetTextureMgr().GetDetailsLevel();
}

bool CScapeLandscapeWin::GetCursorRay(Vesk::CRay& po_rxRay) const
{
    // Both the wrapper and the device inside it may be null. The result is then false and the
    // caller's ray is left as it was.
    const Vesk::CDXGDevice* pkDevice = m_pkDevice != nullptr ? m_pkDevice->GetDevice() : nullptr;
    if (pkDevice == nullptr) {
        return false;
    }
    po_rxRay = pkDevice->GetCursorRay();
    return true;
}

bool CScapeLandscapeWin::IntersectRay(const Vesk::CRay& p_krRay, Vec3& po_rvHit)
{
    return m_rxModules.GetScapeRenderer().IntersectRay(p_krRay, po_rvHit, false);
}

float CScapeLandscapeWin::GetWaveSeaLevel(float p_fX, float p_fY, float p_fTime, float p_fGround) const
{
    return m_rxModules.GetScapeRenderer().GetWaveSeaLevel(p_fX, p_fY, p_fTime, p_fGround);
}

bool CScapeLandscapeWin::GetWaterDraw() const
{
    return m_rxModules.GetScapeRenderer().GetSettings().m_bDraw;
}

void CScapeLandscapeWin::SetWaterDraw(bool p_bEnable)
{
    m_rxModules.GetScapeRenderer().Settings().m_bDraw = p_bEnable;
}

int32_t CScapeLandscapeWin::GetGridMode() const
{
    return m_rxModules.GetScapeRenderer().GetGridMode();
}

void CScapeLandscapeWin::SetGridMode(int32_t p_iMode)
{
    m_rxModules.GetScapeRenderer().SetGridMode(p_iMode);
}

uint32_t CScapeLandscapeWin::GetGridColor() const
{
    return m_rxModules.GetScapeRenderer().GetGridColor();
}

void CScapeLandscapeWin::SetGridColor(uint32_t p_iColor)
{
    m_rxModules.GetScapeRenderer().SetGridColor(p_iColor);
}

std::unique_ptr<CQorChannel> CScapeLandscapeWin::OpenMapFile(const char* p_pkPath)
{
    // The caller owns the channel. The pointer is never null, so it doesn't tell by itself whether
    // the file could be opened.
    return std::make_unique<CFileChannel>(p_pkPath, CFileChannel::kiAccessRead, CFileChannel::kiShareRead, 0);
}

}  // namespace cln
