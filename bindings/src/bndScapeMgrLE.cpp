// The level editor's terrain tools over the editor's terrain manager, the
// material noise record and the manager's (recording-free) history. Brushes
// a script shows are copied: the script may delete its own before the frame
// draws them.
#include "bndLevelEditorNatives.h"
#include "veskGfx/veskTerrain.h"
#include "yem/yColor.h"
#include "yem/yLog.h"
#include "yem/yRect.h"
#include "zem/zemLog.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslVMError.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Both warnings in these bindings, the refused material index and the refused import scale, are
// logged under this channel.
constexpr const char* kpkScapeLEBindChannel = "Zem.Client.Leveleditor";

// Turns a script colour into three fractions from 0 to 1 and drops the alpha, which callers must
// fetch separately. A null colour gives white. For example, a channel of 255 becomes 1.0, 51
// becomes 0.2 and 0 stays 0.
Vec3 BndColourRgb(const void* p_pkColor)
{
    uint32_t iARGB = 0xFFFFFFFFu;
    if (p_pkColor != nullptr) {
        // Copying the bytes avoids reading untyped memory through a wrongly typed pointer. It
        // relies on the script's colour starting with its four-byte packed value.
        std::memcpy(&iARGB, p_pkColor, sizeof(iARGB));
    }
    const YColor xColor(iARGB);
    return Vec3(static_cast<float>(xColor.GetRed()) / 255.0f, static_cast<float>(xColor.GetGreen()) / 255.0f,
                static_cast<float>(xColor.GetBlue()) / 255.0f);
}

// Guards the noise natives. A bad index is logged with the calling native's name, raised as a VM
// error and answered with false, so the caller only has to skip its work.
bool BndMaterialIndex(CBindCall& p_rxCall, const char* p_pkName, int32_t p_iMatIdx)
{
    // kiClasses is a count, so the last valid index is one below it. The lower test is needed
    // because the index is signed.
    if (p_iMatIdx >= 0 && p_iMatIdx < Vesk::CTerrain::kiClasses) {
        return true;
    }
    ZEM::LogPrint(kpkScapeLEBindChannel, kiLogWarn, "%s: no material %d", p_pkName, p_iMatIdx);
    p_rxCall.Raise(kiVMErrArrayBounds);
    return false;
}

}  // namespace

void ZslNative_CScapeMgrLE_ClearHighlightBlocks(cln::CScapeMgrLE* p_pxSelf)
{
    p_pxSelf->ClearHighlightBlocks();
}

// The unnamed position is ignored; where the brush appears is not decided by this argument.
void ZslNative_CScapeMgrLE_DrawHeightBrush(cln::CScapeMgrLE* p_pxSelf, const Vec3&, ZEM::CScapeHeightBrush* p_pxBrush,
                                           const void* p_pkColor)
{
    // The manager gets a pointer to this copy, so it must outlive the call, which a local would
    // not. There is one copy for the whole program: showing another brush overwrites the previous
    // one, even for a different manager.
    static ZEM::CScapeHeightBrush s_xShown;
    if (p_pxBrush == nullptr) {
        // A null brush is passed on as null with zero alpha. Returning here also keeps the copy
        // below from dereferencing it.
        p_pxSelf->DrawHeightBrush(nullptr, Vec3(0.0f, 0.0f, 0.0f), 0);
        return;
    }
    s_xShown = *p_pxBrush;
    uint32_t iARGB = 0xFFFFFFFFu;
    if (p_pkColor != nullptr) {
        std::memcpy(&iARGB, p_pkColor, sizeof(iARGB));
    }
    // The colour is split in two: RGB as fractions, alpha as a whole number. Without a colour the
    // default has all bits set, giving opaque white with an alpha of 255.
    p_pxSelf->DrawHeightBrush(&s_xShown, BndColourRgb(p_pkColor), YColor(iARGB).GetAlpha());
}

void ZslNative_CScapeMgrLE_DrawMaterialBrush(cln::CScapeMgrLE* p_pxSelf, const Vec3&,
                                             ZEM::CScapeMaterialBrush* p_pxBrush, int32_t p_iAlpha)
{
    // Separate from the height brush's copy, so showing one kind of brush does not overwrite the
    // other.
    static ZEM::CScapeMaterialBrush s_xShown;
    if (p_pxBrush == nullptr) {
        p_pxSelf->DrawMaterialBrush(nullptr, Vec3(1.0f, 1.0f, 1.0f), 0);
        return;
    }
    s_xShown = *p_pxBrush;
    // Material brushes take no tint, hence the fixed white. The alpha is forced into range: 300
    // becomes 255 and -5 becomes 0.
    p_pxSelf->DrawMaterialBrush(&s_xShown, Vec3(1.0f, 1.0f, 1.0f), std::clamp(p_iAlpha, 0, 255));
}

void ZslNative_CScapeMgrLE_FillHeightBrush(cln::CScapeMgrLE* p_pxSelf, float p_fX, float p_fY,
                                           ZEM::CScapeHeightBrush& po_rxBrush)
{
    p_pxSelf->FillHeightBrush(p_fX, p_fY, po_rxBrush);
}

void ZslNative_CScapeMgrLE_FillMaterialBrush(cln::CScapeMgrLE* p_pxSelf, float p_fX, float p_fY,
                                             ZEM::CScapeMaterialBrush& po_rxBrush)
{
    p_pxSelf->FillMaterialBrush(p_fX, p_fY, po_rxBrush);
}

void ZslNative_CScapeMgrLE_GetMatNoise(cln::CScapeMgrLE* p_pxSelf, CBindCall& p_rxCall, int32_t p_iMatIdx,
                                       cln::CMatNoise& po_rxNoise)
{
    // On a bad index the script's noise record is left untouched, and the raised error is what
    // reports the failure.
    if (BndMaterialIndex(p_rxCall, "GetMatNoise", p_iMatIdx)) {
        p_pxSelf->GetMatNoise(p_iMatIdx, po_rxNoise);
    }
}

cln::CScapeMgrLE::CTerrainHistory* ZslNative_CScapeMgrLE_GetUndoBuffer(cln::CScapeMgrLE* p_pxSelf)
{
    // The history stays with the manager and is lent by address, so the receiver must not delete
    // it.
    return &p_pxSelf->GetUndoBuffer();
}

int32_t ZslNative_CScapeMgrLE_GetWaterMaxAlpha(cln::CScapeMgrLE* p_pxSelf)
{
    return p_pxSelf->GetWaterMaxAlpha();
}

int32_t ZslNative_CScapeMgrLE_GetWaterMinAlpha(cln::CScapeMgrLE* p_pxSelf)
{
    return p_pxSelf->GetWaterMinAlpha();
}

// The rectangle is clipped to the map's blocks.
void ZslNative_CScapeMgrLE_HighlightBlocks(cln::CScapeMgrLE* p_pxSelf, const void* p_pkColor, const void* p_pkRect)
{
    // White stands in when the script passes no colour. The value is handed on packed, alpha
    // included, unlike the brush colours, which are split.
    uint32_t iARGB = 0xFFFFFFFFu;
    YRct xRect;
    if (p_pkColor != nullptr) {
        std::memcpy(&iARGB, p_pkColor, sizeof(iARGB));
    }
    // Without a rectangle, the default-constructed xRect goes through the clipping below.
    if (p_pkRect != nullptr) {
        std::memcpy(&xRect, p_pkRect, sizeof(xRect));
    }
    // The floor of zero keeps the clamps below valid, since std::clamp is undefined when its upper
    // limit lies under the lower one. A size of zero then collapses that axis to 0.
    const int32_t iW = std::max(0, p_pxSelf->GetQuery().GetWidthInBlocks());
    const int32_t iH = std::max(0, p_pxSelf->GetQuery().GetHeightInBlocks());
    // Each edge is clamped by itself. On a map of 10 by 8 blocks, left -2, top 3, right 14, bottom
    // 20 becomes 0, 3, 10, 8. A rectangle wholly to the right, from 12 to 15, ends up with both
    // edges at 10 and no width. Edges given in reverse order are not swapped.
    const YRct xClipped(std::clamp(xRect.left, 0, iW), std::clamp(xRect.top, 0, iH), std::clamp(xRect.right, 0, iW),
                        std::clamp(xRect.bottom, 0, iH));
    p_pxSelf->HighlightBlocks(iARGB, xClipped);
}

void ZslNative_CScapeMgrLE_ImportHMap(cln::CScapeMgrLE* p_pxSelf, const YStr& p_ksrFile, float p_fScale)
{
    // Stops NaN and both infinities before they can spread into the heights. Zero and negative
    // scales are finite and do pass.
    if (!std::isfinite(p_fScale)) {
        ZEM::LogPrint(kpkScapeLEBindChannel, kiLogWarn, "ImportHMap: scale refused");
        return;
    }
    p_pxSelf->ImportHMap(p_ksrFile, p_fScale);
}

void ZslNative_CScapeMgrLE_ResizeMap(cln::CScapeMgrLE* p_pxSelf, int32_t p_iLeft, int32_t p_iTop, int32_t p_iRight,
                                     int32_t p_iBottom)
{
    p_pxSelf->ResizeMap(p_iLeft, p_iTop, p_iRight, p_iBottom);
}

void ZslNative_CScapeMgrLE_SetHeightBrush(cln::CScapeMgrLE* p_pxSelf, uint32_t p_dwMode, float p_fX, float p_fY,
                                          const ZEM::CScapeHeightBrush& p_kxrBrush)
{
    // The script's mode is unsigned while the manager takes a signed number, hence the cast.
    // Nothing here limits it to known modes.
    p_pxSelf->SetHeightBrush(static_cast<int32_t>(p_dwMode), p_fX, p_fY, p_kxrBrush);
}

void ZslNative_CScapeMgrLE_SetMapName(cln::CScapeMgrLE* p_pxSelf, const YStr& p_ksrName)
{
    p_pxSelf->SetMapName(p_ksrName);
}

void ZslNative_CScapeMgrLE_SetMatNoise(cln::CScapeMgrLE* p_pxSelf, CBindCall& p_rxCall, int32_t p_iMatIdx,
                                       const cln::CMatNoise& p_kxrNoise)
{
    // The same index check as for reading, so a refused index changes no material's noise.
    if (BndMaterialIndex(p_rxCall, "SetMatNoise", p_iMatIdx)) {
        p_pxSelf->SetMatNoise(p_iMatIdx, p_kxrNoise);
    }
}

void ZslNative_CScapeMgrLE_SetMaterialBrush(cln::CScapeMgrLE* p_pxSelf, float p_fX, float p_fY,
                                            const ZEM::CScapeMaterialBrush& p_kxrBrush)
{
    p_pxSelf->SetMaterialBrush(p_fX, p_fY, p_kxrBrush);
}

void ZslNative_CScapeMgrLE_SetTerrainSetting(cln::CScapeMgrLE* p_pxSelf, uint32_t p_dwTerrain)
{
    p_pxSelf->SetTerrainSetting(static_cast<int32_t>(p_dwTerrain));
}

void ZslNative_CScapeMgrLE_SetWaterMaxAlpha(cln::CScapeMgrLE* p_pxSelf, int32_t p_iAlpha)
{
    p_pxSelf->SetWaterMaxAlpha(p_iAlpha);
}

void ZslNative_CScapeMgrLE_SetWaterMinAlpha(cln::CScapeMgrLE* p_pxSelf, int32_t p_iAlpha)
{
    p_pxSelf->SetWaterMinAlpha(p_iAlpha);
}

void ZslNative_CScapeMgrLE_UpdatePassability(cln::CScapeMgrLE*, const void*) {}

// The record is created on the heap and its pointer given to the caller, who must delete it. The
// class instance is not used.
cln::CMatNoise* ZslNative_CScapeMgrLE_CMatNoise_constructor(CClassInstance*)
{
    return new cln::CMatNoise();
}

float ZslNative_CScapeMgrLE_CMatNoise_GetExponent(cln::CMatNoise* p_pxSelf)
{
    return p_pxSelf->m_fExponent;
}

int32_t ZslNative_CScapeMgrLE_CMatNoise_GetSteps(cln::CMatNoise* p_pxSelf)
{
    return p_pxSelf->m_iSteps;
}

float ZslNative_CScapeMgrLE_CMatNoise_GetStretchX(cln::CMatNoise* p_pxSelf)
{
    return p_pxSelf->m_fStretchX;
}

float ZslNative_CScapeMgrLE_CMatNoise_GetStretchY(cln::CMatNoise* p_pxSelf)
{
    return p_pxSelf->m_fStretchY;
}

void ZslNative_CScapeMgrLE_CMatNoise_SetExponent(cln::CMatNoise* p_pxSelf, float p_fExp)
{
    p_pxSelf->m_fExponent = p_fExp;
}

void ZslNative_CScapeMgrLE_CMatNoise_SetSteps(cln::CMatNoise* p_pxSelf, int32_t p_iSteps)
{
    // The step count goes through the record's own setter, while exponent and stretch are stored
    // directly as given. Keep it that way, so that anything SetSteps does also applies to values
    // from scripts.
    p_pxSelf->SetSteps(p_iSteps);
}

void ZslNative_CScapeMgrLE_CMatNoise_SetStretchX(cln::CMatNoise* p_pxSelf, float p_fValue)
{
    p_pxSelf->m_fStretchX = p_fValue;
}

void ZslNative_CScapeMgrLE_CMatNoise_SetStretchY(cln::CMatNoise* p_pxSelf, float p_fValue)
{
    p_pxSelf->m_fStretchY = p_fValue;
}

void ZslNative_CScapeMgrLE_CUndoBuffer_EndHistoryItem(cln::CScapeMgrLE::CTerrainHistory* p_pxSelf)
{
    p_pxSelf->EndHistoryItem();
}

int32_t ZslNative_CScapeMgrLE_CUndoBuffer_NumEntries(cln::CScapeMgrLE::CTerrainHistory* p_pxSelf)
{
    return p_pxSelf->NumEntries();
}

void ZslNative_CScapeMgrLE_CUndoBuffer_StartHistoryItem(cln::CScapeMgrLE::CTerrainHistory* p_pxSelf)
{
    p_pxSelf->StartHistoryItem();
}

void ZslNative_CScapeMgrLE_CUndoBuffer_Undo(cln::CScapeMgrLE::CTerrainHistory* p_pxSelf)
{
    // The form without a count undoes a single step, through the same method as the counted form.
    p_pxSelf->Undo(1);
}

void ZslNative_CScapeMgrLE_CUndoBuffer_Undo_2(cln::CScapeMgrLE::CTerrainHistory* p_pxSelf, int32_t p_iCount)
{
    // The count is not checked here, so zero, negative or overlarge values are left for the
    // history to deal with.
    p_pxSelf->Undo(p_iCount);
}
