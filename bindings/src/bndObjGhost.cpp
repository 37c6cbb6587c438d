// The placement ghost and the client's placement checker as scripts see
// them.
#include "bndClient.zslbind.h"

#include <cstring>

// The debugger view: the ghost's shared part.
YStr ZslValueText_CGhost(const CGhost& p_krGhost)
{
    return p_krGhost.GetInfoText();
}

// The ghost's colour is wrapped in a YColor to become the script's value type; SetColor goes the
// other way through GetARGB.
CInstColor::ValueType ZslNative_CGhost_GetColor(CGhost* p_pxSelf)
{
    return YColor(p_pxSelf->GetColor());
}

YStr ZslNative_CGhost_GetGhostClass(CGhost* p_pxSelf)
{
    return p_pxSelf->GetGhostClass();
}

bool ZslNative_CGhost_IsColored(CGhost* p_pxSelf)
{
    return p_pxSelf->IsColored();
}

void ZslNative_CGhost_SetColor(CGhost* p_pxSelf, const void* p_xCol)
{
    YColor xColor;
    // Copying the bytes into a local avoids relying on the alignment or type of the script's
    // storage. p_xCol must not be null and must point at sizeof(YColor) readable bytes.
    std::memcpy(&xColor, p_xCol, sizeof(xColor));
    p_pxSelf->SetColor(xColor.GetARGB());
}

void ZslNative_CGhost_SetColored(CGhost* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetColored(p_bValue);
}

// Takes the rotation as a quaternion; SetRotation takes a Vec3 instead and goes to a different
// ghost operation.
void ZslNative_CGhost_SetRot(CGhost* p_pxSelf, const Quat& p_kqrRot)
{
    p_pxSelf->SetGhostRot(p_kqrRot);
}

void ZslNative_CGhost_SetRotation(CGhost* p_pxSelf, const Vec3& p_kvrRot)
{
    p_pxSelf->SetRotation(p_kvrRot);
}

// The ghost's own position update: it has no grid entry to move.
void ZslNative_CGhost_SetPos(CGhost* p_pxSelf, const Vec3& p_kvrPos)
{
    p_pxSelf->SetGhostPos(p_kvrPos);
}

bool ZslNative_CObjPlaceCheckerCln_Check(cln::CObjPlaceCheckerCln* p_pxSelf, const YStr& p_krsClass,
                                         const Vec3& p_kvrPos, const Vec3& p_kvrRot)
{
    return p_pxSelf->Check(p_krsClass, p_kvrPos, p_kvrRot);
}

bool ZslNative_CObjPlaceCheckerCln_CheckGetCoastal(cln::CObjPlaceCheckerCln* p_pxSelf, const YStr& p_krsClass,
                                                   const Vec3& p_kvrPos, void* po_rvNewPos, Quat& po_rvNewRot)
{
    // Zero is what the checker starts from when the script passes no position.
    Vec3 vNewPos(0.0F, 0.0F, 0.0F);
    if (po_rvNewPos != nullptr) {
        // The position works both ways: the script's value goes in first, so if the checker leaves
        // it alone the copy back restores it. A script passing (5, 0, 7) then gets (5, 0, 7) back,
        // not zeros.
        std::memcpy(&vNewPos, po_rvNewPos, sizeof(vNewPos));
    }
    const bool bFree = p_pxSelf->CheckGetCoastal(p_krsClass, p_kvrPos, vNewPos, po_rvNewRot);
    if (po_rvNewPos != nullptr) {
        // The copy back does not depend on bFree, so whatever the checker wrote reaches the script
        // even when the check returns false. The rotation needs no such step, as the checker
        // writes through the script's reference directly.
        std::memcpy(po_rvNewPos, &vNewPos, sizeof(vNewPos));
    }
    return bFree;
}

void ZslNative_CObjPlaceCheckerCln_EnableGridRendering(cln::CObjPlaceCheckerCln* p_pxSelf, bool p_bEnabled)
{
    p_pxSelf->EnableGridRendering(p_bEnabled);
}

bool ZslNative_CObjPlaceCheckerCln_GetGridRenderingEnabled(cln::CObjPlaceCheckerCln* p_pxSelf)
{
    return p_pxSelf->GetGridRenderingEnabled();
}

// Hands out the address of the wall map the checker refers to, not a copy: changes made through it
// reach the checker's map, and the caller must not delete it.
cln::CWallMapCln* ZslNative_CObjPlaceCheckerCln_GetWallMap(cln::CObjPlaceCheckerCln* p_pxSelf)
{
    return &p_pxSelf->GetWallMap();
}

int32_t ZslNative_CObjPlaceCheckerCln_GetGridSize(cln::CObjPlaceCheckerCln* p_pxSelf)
{
    return p_pxSelf->GetGridSize();
}

void ZslNative_CObjPlaceCheckerCln_LockTimed(cln::CObjPlaceCheckerCln* p_pxSelf)
{
    p_pxSelf->LockTimed();
}

void ZslNative_CObjPlaceCheckerCln_SetGridSize(cln::CObjPlaceCheckerCln* p_pxSelf, int32_t p_iSize)
{
    p_pxSelf->SetGridSize(p_iSize);
}
