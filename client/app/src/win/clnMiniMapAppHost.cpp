/*
 * Answers what the minimap asks about the running game by reading the application on each call and
 * keeping no copies. Terrain data comes from two places: the current mode's landscape, which may
 * be absent, serves water level and picking, while the engine's terrain module serves sizes,
 * heights and cell classes. Where the mode, fog map or device is tested and found absent, the
 * query gives a neutral value, null or false.
 */
#include "clnApp/win/clnMiniMapAppHost.h"

#include "clnApp/win/clnClientApp.h"
#include "clnObjects/clnScapeMgrCln.h"
#include "clnSeq/clnAutoSeqPlayer.h"
#include "clnWorld/win/clnMiniMapRenderer.h"
#include "veskCore/veskClock.h"
#include "veskGfx/win/veskEngineModuleSet.h"
#include "veskGfx/veskFOWMap.h"
#include "veskGfx/veskForestMgr.h"
#include "veskGfx/veskTerrain.h"
#include "yem/yConfig.h"

#include <chrono>
#include <cstdlib>

namespace cln {

// Null without a mode and also when the mode's landscape manager is of another type, because the
// cast then fails. Callers have to test the result.
CScapeMgrCln* CMiniMapAppHost::GetScape() const
{
    CClient* pxMode = m_rxApp.GetMode();
    return pxMode != nullptr ? dynamic_cast<CScapeMgrCln*>(pxMode->GetScapeMgr()) : nullptr;
}

bool CMiniMapAppHost::HasTerrain() const
{
    return GetScape() != nullptr;
}

int32_t CMiniMapAppHost::GetMapWidth() const
{
    return m_rxApp.GetEngineModules().GetTerrain().GetWidth();
}

int32_t CMiniMapAppHost::GetMapHeight() const
{
    return m_rxApp.GetEngineModules().GetTerrain().GetHeight();
}

float CMiniMapAppHost::GetHeight(float p_fX, float p_fY) const
{
    return m_rxApp.GetEngineModules().GetTerrain().GetHeight(p_fX, p_fY, false);
}

int32_t CMiniMapAppHost::GetCellClass(float p_fX, float p_fY) const
{
    return m_rxApp.GetEngineModules().GetTerrain().GetCellClass(p_fX, p_fY, false);
}

float CMiniMapAppHost::GetWaterLevel() const
{
    const CScapeMgrCln* pkScape = GetScape();
    return pkScape != nullptr ? pkScape->GetSeaLevel() : 0.0f;
}

bool CMiniMapAppHost::HasTemplateOverride() const
{
    // The coordinates are needed only as output arguments; the answer depends just on whether a
    // patch is returned.
    int32_t iX = 0;
    int32_t iY = 0;
    return m_rxApp.GetEngineModules().GetTerrain().GetOverridePatch(iX, iY) != nullptr;
}

bool CMiniMapAppHost::IntersectTerrain(const Vec3& p_krvOrigin, const Vec3& p_krvDir, Vec3& po_rvHit) const
{
    CScapeMgrCln* pxScape = GetScape();
    return pxScape != nullptr && pxScape->GetQuery().Pick(Vesk::CRay(p_krvOrigin, p_krvDir), po_rvHit);
}

bool CMiniMapAppHost::SubscribeTerrain(CEvtSink* p_pxSink, bool p_bOn)
{
    CEvtSource& rxSource = m_rxApp.GetEngineModules().GetTerrain().GetEventSource();
    return p_bOn ? rxSource.Subscribe(p_pxSink) : rxSource.Unsubscribe(p_pxSink);
}

bool CMiniMapAppHost::SubscribeFog(CEvtSink* p_pxSink, bool p_bOn)
{
    Vesk::CFOWMap* pxMap = m_rxApp.GetFogOfWarMap();
    // Without a fog map nothing is subscribed, so the caller has to try again once there is one.
    if (pxMap == nullptr) {
        return false;
    }
    return p_bOn ? pxMap->GetEventSource().Subscribe(p_pxSink) : pxMap->GetEventSource().Unsubscribe(p_pxSink);
}

bool CMiniMapAppHost::SubscribeForest(CEvtSink* p_pxSink, bool p_bOn)
{
    CEvtSource& rxSource = m_rxApp.GetForestMgr().GetGrid().GetForestEvents();
    return p_bOn ? rxSource.Subscribe(p_pxSink) : rxSource.Unsubscribe(p_pxSink);
}

bool CMiniMapAppHost::HasFogGrid() const
{
    const Vesk::CFOWMap* pkMap = m_rxApp.GetFogOfWarMap();
    // Checks layer 0 because that is the layer GetFogState reads.
    return pkMap != nullptr && pkMap->GetWidth() > 0 && pkMap->GetHeight() > 0 && pkMap->GetLayer(0) != nullptr;
}

int32_t CMiniMapAppHost::GetFogState(int32_t p_iCellX, int32_t p_iCellY) const
{
    const Vesk::CFOWMap* pkMap = m_rxApp.GetFogOfWarMap();
    const Vesk::CFOWLayer* pkLayer = pkMap != nullptr ? pkMap->GetLayer(0) : nullptr;
    // The layer is null whenever the map is, so this first test also guards the size reads that
    // follow.
    if (pkLayer == nullptr || p_iCellX < 0 || p_iCellY < 0 || p_iCellX >= pkMap->GetWidth() ||
        p_iCellY >= pkMap->GetHeight()) {
        return 0;
    }
    // Only the two lowest bits are returned, so the result is 0 to 3; a cell value of 6 gives 2. A
    // cell outside the map gives 0 as well.
    return pkLayer->GetCell(p_iCellX, p_iCellY) & 3;
}

bool CMiniMapAppHost::IsFogOfWarSettingOn() const
{
    // The default of 1 means fog counts as visible when the setting is absent.
    return YConfig::GetGlobal().GetSetI("Vesk/Rendering/FOW/Visible", 1) != 0;
}

bool CMiniMapAppHost::IsForest(float p_fX, float p_fY) const
{
    const Vesk::CForestMgr& krGrid = m_rxApp.GetForestMgr().GetGrid();
    const Vesk::CForestCell* pkCell =
        krGrid.GetCell(static_cast<int32_t>(p_fX / 32.0f), static_cast<int32_t>(p_fY / 32.0f));
    // The casts above cut toward zero, so x = 40 gives cell 1 but x = -5 gives cell 0. Negative
    // positions are therefore rejected here, or a strip outside the map would take the answer of
    // the first cells.
    if (pkCell == nullptr || p_fX < 0.0f || p_fY < 0.0f) {
        return false;
    }
    bool bLiving = false;
    // Stops at the first entry whose state is 2; one is enough.
    for (int32_t i = 0; i < Vesk::CForestCell::kiTreeEntries && !bLiving; ++i) {
        bLiving = pkCell->GetTreeState(i) == 2;
    }
    // The cell test alone would give the same answer across the whole 32 by 32 square, so trees
    // are also counted for the point itself. The count is skipped when the cell has no entry in
    // state 2.
    return bLiving && krGrid.CountTrees(p_fX, p_fY, 4.0f) >= 1;
}

bool CMiniMapAppHost::ResolveObject(CClntHndl p_xHandle, SMiniMapObject& po_rxObject) const
{
    return MiniMapObjectOf(p_xHandle, po_rxObject);
}

int32_t CMiniMapAppHost::GetLocalPlayer() const
{
    const CClient* pkMode = m_rxApp.GetMode();
    return pkMode != nullptr ? pkMode->GetLocalPlayerID() : -1;
}

int32_t CMiniMapAppHost::GetPlayerSlot(int32_t p_iOwner) const
{
    const CClient* pkMode = m_rxApp.GetMode();
    // -1 stands for no mode here, as it does in GetLocalPlayer.
    return pkMode != nullptr ? pkMode->GetPlayerSlots().GetEntry(p_iOwner) : -1;
}

int32_t CMiniMapAppHost::GetMyOpinion(int32_t p_iOwner) const
{
    return m_rxApp.GetDiplomacyMgr()->GetMyOpinion(p_iOwner);
}

double CMiniMapAppHost::GetGameTime() const
{
    return Vesk::GetGameTimeSec();
}

double CMiniMapAppHost::GetRealTime() const
{
    // A steady clock does not jump when the system time is changed. Its starting point is
    // unspecified, so only differences between two results have a meaning.
    const auto xSince = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(xSince).count();
}

bool CMiniMapAppHost::GetCamera(SMiniMapCamera& po_rxCamera) const
{
    const Vesk::CCameraParams& krCamera = m_rxApp.GetCamera();
    po_rxCamera.m_vEye = krCamera.m_vEye;
    po_rxCamera.m_vLookAt = krCamera.m_vLookAt;
    po_rxCamera.m_vUp = krCamera.m_vUp;
    po_rxCamera.m_fFov = krCamera.m_fFov;
    po_rxCamera.m_fAspect = krCamera.m_fAspect;
    po_rxCamera.m_fNear = krCamera.m_fZNear;
    po_rxCamera.m_fFar = krCamera.m_fZFar;
    return true;
}

bool CMiniMapAppHost::GetViewProjection(Mat4& po_rxMatrix) const
{
    Mat4 xView;
    Mat4 xProjection;
    m_rxApp.GetCamera().GetMatrices(xView, xProjection);
    // Multiplies view by projection in that order, so a row vector multiplied from the left goes
    // through the view first. Swapping the factors would give a different matrix.
    for (int32_t iRow = 0; iRow < 4; ++iRow) {
        for (int32_t iCol = 0; iCol < 4; ++iCol) {
            float fSum = 0.0f;
            for (int32_t k = 0; k < 4; ++k) {
                fSum += xView.At(iRow, k) * xProjection.At(k, iCol);
            }
            po_rxMatrix.At(iRow, iCol) = fSum;
        }
    }
    return true;
}

float CMiniMapAppHost::GetMaxViewDistance() const
{
    return m_rxApp.GetViewDepth();
}

YStr CMiniMapAppHost::GetDataRoot() const
{
    return m_rxApp.GetDataRoot();
}

float CMiniMapAppHost::GetDefaultCameraHeading() const
{
    const CClient* pkMode = m_rxApp.GetMode();
    const YStr sValue = pkMode != nullptr ? pkMode->GetLevelDataText("Base/DefaultCamera") : YStr();
    // strtof reads the leading number and ignores the rest, so "45 x" gives 45 and text without a
    // number gives 0, the same as an empty value.
    return sValue.IsEmpty() ? 0.0f : std::strtof(sValue.c_str(), nullptr);
}

IMiniMapDevice* CMiniMapAppHost::GetDevice()
{
    // The device is only tested for presence; the returned renderer belongs to the interface
    // manager and must not be deleted by the caller.
    return m_rxApp.GetDevice() != nullptr ? &m_rxApp.GetUIMgr().GetMiniMapRenderer() : nullptr;
}

void CMiniMapAppHost::FillFrame(SMiniMapFrame& po_rxFrame) const
{
    const CClient* pkMode = m_rxApp.GetMode();
    po_rxFrame.m_bSequence = CAutoSeqPlayer::IsRunning();
    // The server's running processes (loading the level is process 0).
    po_rxFrame.m_iLoadingMask = static_cast<int32_t>(m_rxApp.GetGameCmdState().m_iProcessMask);
    // Having no mode counts as game mode; only the level editor clears the flag.
    po_rxFrame.m_bGameMode = pkMode == nullptr || pkMode->GetModeKind() != IModeView::kiKindLevelEditor;
    const Vesk::CTerrain& krTerrain = m_rxApp.GetEngineModules().GetTerrain();
    po_rxFrame.m_iBlocksX = krTerrain.GetWidthBlocks();
    po_rxFrame.m_iBlocksY = krTerrain.GetHeightBlocks();
}

}  // namespace cln
