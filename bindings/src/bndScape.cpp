// The natives of "CScapeMgrCln" and its grid: the current mode's terrain
// manager and the queries it carries.
#include "bndClient.zslbind.h"
#include "clnApp/clnClientWrap.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

// A mode without a client terrain manager (none yet, or another kind) has
// none for the scripts.
cln::CScapeMgrCln* ZslNative_CClientWrap_GetScapeMgr()
{
    // One cast covers both cases: dynamic_cast turns a null manager into null and does the same
    // for a manager of another type. A static_cast would hand scripts a wrongly typed pointer in
    // the second case.
    return dynamic_cast<cln::CScapeMgrCln*>(cln::CClientWrap::GetScapeMgr());
}

void ZslNative_CScapeMgrCln_AddScapeFeedbackPing(cln::CScapeMgrCln* p_pxSelf, const Vec3& p_kvrPos)
{
    p_pxSelf->GetQuery().AddScapeFeedbackPing(p_kvrPos);
}

void ZslNative_CScapeMgrCln_ExportOBJ(cln::CScapeMgrCln* p_pxSelf, const YStr& p_krsFileName)
{
    // The native returns nothing, so a failed export shows up only as a warning in the log and the
    // script carries on.
    if (!p_pxSelf->GetQuery().ExportOBJ(p_krsFileName)) {
        ZEM::LogPrint(cln::kpkScapeMgrChannel, kiLogWarn, "ExportOBJ: '%s' not written", p_krsFileName.c_str());
    }
}

void ZslNative_CScapeMgrCln_GetBlockBounds(cln::CScapeMgrCln* p_pxSelf, int32_t p_iBlockX, int32_t p_iBlockY,
                                           float* po_frMin, float* po_frMax)
{
    // The query writes into locals because either script pointer may be null. Starting at zero
    // means a call that sets nothing reports the bounds 0 to 0 rather than stray memory.
    float fMin = 0.0f;
    float fMax = 0.0f;
    p_pxSelf->GetQuery().GetBlockBounds(p_iBlockX, p_iBlockY, fMin, fMax);
    // Each bound is tested on its own, so a script may ask for just the minimum or just the
    // maximum.
    if (po_frMin != nullptr) {
        *po_frMin = fMin;
    }
    if (po_frMax != nullptr) {
        *po_frMax = fMax;
    }
}

// There is no manager parameter: the conversion from a world position to block coordinates is
// static and needs no instance. As with the block bounds, null outputs are skipped.
void ZslNative_CScapeMgrCln_GetBlockCoords(const Vec3& p_kvrPos, int32_t* po_irBlkX, int32_t* po_irBlkY)
{
    int32_t iX = 0;
    int32_t iY = 0;
    cln::CScapeQuery::GetBlockCoords(p_kvrPos, iX, iY);
    if (po_irBlkX != nullptr) {
        *po_irBlkX = iX;
    }
    if (po_irBlkY != nullptr) {
        *po_irBlkY = iY;
    }
}

cln::CScapeGrid* ZslNative_CScapeMgrCln_GetGrid(cln::CScapeMgrCln* p_pxSelf)
{
    // The grid belongs to the query and is lent by address. Colour and type changes made through
    // the pointer act on that grid directly, and it must not be deleted by the receiver.
    return &p_pxSelf->GetQuery().GetGrid();
}

float ZslNative_CScapeMgrCln_GetHeight(cln::CScapeMgrCln* p_pxSelf, float p_fWorldX, float p_fWorldY)
{
    // This form asks the manager itself, while GetHeight_2 asks the query and adds the template
    // flag. They are separate paths, so a change to one is not certain to show in the other.
    return p_pxSelf->GetHeight(p_fWorldX, p_fWorldY);
}

float ZslNative_CScapeMgrCln_GetHeight_2(cln::CScapeMgrCln* p_pxSelf, float p_fWorldX, float p_fWorldY,
                                         bool p_bCheckTemplate)
{
    return p_pxSelf->GetQuery().GetHeight(p_fWorldX, p_fWorldY, p_bCheckTemplate);
}

int32_t ZslNative_CScapeMgrCln_GetHeightInBlocks(cln::CScapeMgrCln* p_pxSelf)
{
    return p_pxSelf->GetQuery().GetHeightInBlocks();
}

int32_t ZslNative_CScapeMgrCln_GetMapHeight(cln::CScapeMgrCln* p_pxSelf)
{
    return p_pxSelf->GetQuery().GetMapHeight();
}

YStr ZslNative_CScapeMgrCln_GetMapName(cln::CScapeMgrCln* p_pxSelf)
{
    return p_pxSelf->GetQuery().GetMapName();
}

YRct ZslNative_CScapeMgrCln_GetMapRectInBlocks(cln::CScapeMgrCln* p_pxSelf)
{
    return p_pxSelf->GetQuery().GetMapRectInBlocks();
}

int32_t ZslNative_CScapeMgrCln_GetMapWidth(cln::CScapeMgrCln* p_pxSelf)
{
    return p_pxSelf->GetQuery().GetMapWidth();
}

bool ZslNative_CScapeMgrCln_GetMatPassability(cln::CScapeMgrCln* p_pxSelf, float p_fWorldX, float p_fWorldY)
{
    return p_pxSelf->GetQuery().GetMatPassability(p_fWorldX, p_fWorldY);
}

int32_t ZslNative_CScapeMgrCln_GetMaterial(cln::CScapeMgrCln* p_pxSelf, float p_fWorldX, float p_fWorldY)
{
    // The short form is the query with the template check switched off, so it gives the same
    // answer as GetMaterial_2 called with false.
    return p_pxSelf->GetQuery().GetMaterial(p_fWorldX, p_fWorldY, false);
}

int32_t ZslNative_CScapeMgrCln_GetMaterial_2(cln::CScapeMgrCln* p_pxSelf, float p_fWorldX, float p_fWorldY,
                                             bool p_bCheckTemplate)
{
    return p_pxSelf->GetQuery().GetMaterial(p_fWorldX, p_fWorldY, p_bCheckTemplate);
}

Vec3 ZslNative_CScapeMgrCln_GetPickPoint(cln::CScapeMgrCln* p_pxSelf)
{
    return p_pxSelf->GetQuery().GetPickPoint();
}

int32_t ZslNative_CScapeMgrCln_GetPredominantMaterial(cln::CScapeMgrCln* p_pxSelf, int32_t p_iBlockX, int32_t p_iBlockY)
{
    return p_pxSelf->GetQuery().GetPredominantMaterial(p_iBlockX, p_iBlockY);
}

float ZslNative_CScapeMgrCln_GetSeaLevel(cln::CScapeMgrCln* p_pxSelf)
{
    // The plain sea level comes from the manager, whereas GetWaveSeaLevel goes to the query with a
    // position and a time chosen by the caller.
    return p_pxSelf->GetSeaLevel();
}

Vec3 ZslNative_CScapeMgrCln_GetShoreDir(cln::CScapeMgrCln* p_pxSelf, float p_fX, float p_fY)
{
    return p_pxSelf->GetQuery().GetShoreDir(p_fX, p_fY);
}

uint32_t ZslNative_CScapeMgrCln_GetTerrainSetting(cln::CScapeMgrCln* p_pxSelf)
{
    // Scripts see the setting as unsigned. The conversion wraps a negative value, so -1 would
    // arrive as 4294967295.
    return static_cast<uint32_t>(p_pxSelf->GetTerrainSetting());
}

bool ZslNative_CScapeMgrCln_GetWaterDraw(cln::CScapeMgrCln* p_pxSelf)
{
    return p_pxSelf->GetQuery().GetWaterDraw();
}

float ZslNative_CScapeMgrCln_GetWaveSeaLevel(cln::CScapeMgrCln* p_pxSelf, float p_fX, float p_fY, float p_fTime)
{
    return p_pxSelf->GetQuery().GetWaveSeaLevel(p_fX, p_fY, p_fTime);
}

int32_t ZslNative_CScapeMgrCln_GetWidthInBlocks(cln::CScapeMgrCln* p_pxSelf)
{
    return p_pxSelf->GetQuery().GetWidthInBlocks();
}

bool ZslNative_CScapeMgrCln_HasMap(cln::CScapeMgrCln* p_pxSelf)
{
    return p_pxSelf->GetQuery().HasMap();
}

bool ZslNative_CScapeMgrCln_IsFreePointFixLand(cln::CScapeMgrCln* p_pxSelf, int32_t p_iX, int32_t p_iY)
{
    return p_pxSelf->GetQuery().IsFreePointFixLand(p_iX, p_iY);
}

// The first two numbers are block coordinates, not the world coordinates that GetHeight and
// GetMaterial take. GetBlockCoords converts from one to the other.
void ZslNative_CScapeMgrCln_RaiseBlock(cln::CScapeMgrCln* p_pxSelf, int32_t p_iBlockX, int32_t p_iBlockY,
                                       float p_fValue)
{
    p_pxSelf->GetQuery().RaiseBlock(p_iBlockX, p_iBlockY, p_fValue);
}

void ZslNative_CScapeMgrCln_SetWaterDraw(cln::CScapeMgrCln* p_pxSelf, bool p_bEnable)
{
    p_pxSelf->GetQuery().SetWaterDraw(p_bEnable);
}

YColor ZslNative_CScapeMgrCln_CGrid_GetColor(cln::CScapeGrid* p_pxSelf)
{
    // The grid keeps its colour as a packed number, so it is wrapped in a YColor for the script.
    // SetColor does the reverse with GetARGB.
    return YColor(p_pxSelf->GetColor());
}

int32_t ZslNative_CScapeMgrCln_CGrid_GetGridType(cln::CScapeGrid* p_pxSelf)
{
    return p_pxSelf->GetGridType();
}

void ZslNative_CScapeMgrCln_CGrid_SetColor(cln::CScapeGrid* p_pxSelf, const void* p_kxrColor)
{
    // A null colour leaves the grid as it was instead of resetting it.
    if (p_kxrColor != nullptr) {
        p_pxSelf->SetColor(static_cast<const YColor*>(p_kxrColor)->GetARGB());
    }
}

void ZslNative_CScapeMgrCln_CGrid_SetGridType(cln::CScapeGrid* p_pxSelf, int32_t p_iType)
{
    // The type is not range-checked here; whatever the script passes reaches the grid's own
    // setter.
    p_pxSelf->SetGridType(p_iType);
}
