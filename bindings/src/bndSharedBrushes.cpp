// Natives of the level editor's terrain brushes. Sizes from scripts are
// bounded (a refused size gives a 0 x 0 brush and a log line); a cell index
// outside width x height gives 0 or changes nothing, with VM error 6.
#include "bndShared.zslbind.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslVMError.h"

namespace {

// Both brush classes log on this channel; the class name at the start of the message tells them
// apart.
constexpr const char* kpkBrushBindChannel = "Zem.Shared.ScapeBrush";
// A script brush holds at most this many cells (4 MB of heights).
constexpr int64_t kiBndBrushMaxCells = int64_t(1) << 20;

bool BndBrushSizeOk(const char* p_pkClass, int32_t p_iWidth, int32_t p_iHeight)
{
    // The width is widened before the multiplication: in 32 bits 65536 x 65536 would wrap to 0 and
    // pass as small. The limit itself is allowed: 1024 x 1024 gives 1048576 cells and meets it,
    // 1024 x 1025 gives 1049600 and is over.
    if (ZEM::ScapeBrushSizeOk(p_iWidth, p_iHeight) && int64_t(p_iWidth) * p_iHeight <= kiBndBrushMaxCells) {
        return true;
    }
    YLogHook::Log(kpkBrushBindChannel, kiLogError, "%s: size %d x %d refused, the brush stays empty", p_pkClass,
                  p_iWidth, p_iHeight);
    return false;
}

// Index check shared by the height brush's reads and writes. Raising the error does not by itself
// keep the caller off the cell; the false result does, so every caller has to test it.
bool BndHeightIndexOk(const ZEM::CScapeHeightBrush& p_krBrush, CBindCall& p_rxCall, int32_t p_iIdx)
{
    if (p_krBrush.IsIndex(p_iIdx)) {
        return true;
    }
    p_rxCall.Raise(kiVMErrArrayBounds);
    return false;
}

bool BndMaterialIndexOk(const ZEM::CScapeMaterialBrush& p_krBrush, CBindCall& p_rxCall, int32_t p_iIdx)
{
    // The material brush is checked against its cell count: with 12 cells, 0 to 11 pass, and -1
    // and 12 raise the error. An empty brush has no valid index at all.
    if (p_iIdx >= 0 && p_iIdx < p_krBrush.NumCells()) {
        return true;
    }
    p_rxCall.Raise(kiVMErrArrayBounds);
    return false;
}

}  // namespace

// CScapeHeightBrush
ZEM::CScapeHeightBrush* ZslNative_CScapeHeightBrush_constructor(CClassInstance*)
{
    return new ZEM::CScapeHeightBrush();
}
ZEM::CScapeHeightBrush* ZslNative_CScapeHeightBrush_constructor_2(CClassInstance*, int32_t p_iWidth, int32_t p_iHeight)
{
    // The brush is made empty first and resized only if the size passes. A refused size thus still
    // gives the script an object, not null, and GetWidth shows whether it was taken.
    auto* pxBrush = new ZEM::CScapeHeightBrush();
    if (BndBrushSizeOk("CScapeHeightBrush", p_iWidth, p_iHeight)) {
        pxBrush->Resize(p_iWidth, p_iHeight);
    }
    return pxBrush;
}
void ZslNative_CScapeHeightBrush_FillRect(ZEM::CScapeHeightBrush* p_pxSelf, int32_t p_iX0, int32_t p_iY0, int32_t p_iX1,
                                          int32_t p_iY1, float p_fValue)
{
    p_pxSelf->FillRect(p_iX0, p_iY0, p_iX1, p_iY1, p_fValue);
}
bool ZslNative_CScapeHeightBrush_FromString(ZEM::CScapeHeightBrush* p_pxSelf, const YStr& p_ksrText)
{
    return p_pxSelf->FromString(p_ksrText.c_str());
}
uint32_t ZslNative_CScapeHeightBrush_GetBrushType(ZEM::CScapeHeightBrush* p_pxSelf)
{
    // The brush keeps the type signed, scripts see it unsigned. The setter casts back, so each
    // value survives the round trip: -1 reads as 4294967295 and is stored as -1 again.
    return static_cast<uint32_t>(p_pxSelf->m_iBrushType);
}
uint32_t ZslNative_CScapeHeightBrush_GetFalloffType(ZEM::CScapeHeightBrush* p_pxSelf)
{
    return static_cast<uint32_t>(p_pxSelf->m_iFalloffType);
}
int32_t ZslNative_CScapeHeightBrush_GetFalloffWidth(ZEM::CScapeHeightBrush* p_pxSelf)
{
    // The brush holds the width as a float, scripts get a whole number cut toward zero: 2.75 reads
    // as 2. Writing that value back would store 2.0 and lose the fraction.
    return static_cast<int32_t>(p_pxSelf->m_fFalloffWidth);
}
int32_t ZslNative_CScapeHeightBrush_GetHeight(ZEM::CScapeHeightBrush* p_pxSelf)
{
    return p_pxSelf->GetHeight();
}
float ZslNative_CScapeHeightBrush_GetHeightValue(ZEM::CScapeHeightBrush* p_pxSelf)
{
    return p_pxSelf->m_fHeightValue;
}
float ZslNative_CScapeHeightBrush_GetMaximum(ZEM::CScapeHeightBrush* p_pxSelf)
{
    return p_pxSelf->GetMaximum();
}
float ZslNative_CScapeHeightBrush_GetMinimum(ZEM::CScapeHeightBrush* p_pxSelf)
{
    return p_pxSelf->GetMinimum();
}
float ZslNative_CScapeHeightBrush_GetScale(ZEM::CScapeHeightBrush* p_pxSelf)
{
    return p_pxSelf->m_fScale;
}
float ZslNative_CScapeHeightBrush_GetValue(ZEM::CScapeHeightBrush* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx)
{
    // The check runs first, so GetAt never sees an index outside the brush. The 0 returned then is
    // also a possible height; only the VM error sets the two apart.
    return BndHeightIndexOk(*p_pxSelf, p_rxCall, p_iIdx) ? p_pxSelf->GetAt(p_iIdx) : 0.0f;
}
int32_t ZslNative_CScapeHeightBrush_GetWidth(ZEM::CScapeHeightBrush* p_pxSelf)
{
    return p_pxSelf->GetWidth();
}
void ZslNative_CScapeHeightBrush_Mirror(ZEM::CScapeHeightBrush* p_pxSelf, bool p_bHorizontal)
{
    p_pxSelf->Mirror(p_bHorizontal);
}
void ZslNative_CScapeHeightBrush_Rotate90DegreesCW(ZEM::CScapeHeightBrush* p_pxSelf, int32_t p_iNumSteps)
{
    p_pxSelf->Rotate90DegreesCW(p_iNumSteps);
}
void ZslNative_CScapeHeightBrush_ScaleData(ZEM::CScapeHeightBrush* p_pxSelf, float p_fFactor, float p_fBaseValue)
{
    p_pxSelf->ScaleData(p_fFactor, p_fBaseValue);
}
// The four shape setters rebuild the weights; cell edits do not.
void ZslNative_CScapeHeightBrush_SetBrushType(ZEM::CScapeHeightBrush* p_pxSelf, uint32_t p_dwType)
{
    // The field has to be set before BuildWeights, which takes no arguments and so can learn of
    // the change only from the brush. In the other order the weights would lag one change behind.
    // This holds for all four setters.
    p_pxSelf->m_iBrushType = static_cast<int32_t>(p_dwType);
    p_pxSelf->BuildWeights();
}
void ZslNative_CScapeHeightBrush_SetFalloffType(ZEM::CScapeHeightBrush* p_pxSelf, uint32_t p_dwType)
{
    p_pxSelf->m_iFalloffType = static_cast<int32_t>(p_dwType);
    p_pxSelf->BuildWeights();
}
void ZslNative_CScapeHeightBrush_SetFalloffWidth(ZEM::CScapeHeightBrush* p_pxSelf, int32_t p_iWidth)
{
    // Scripts can set whole widths only, and no range is checked here.
    p_pxSelf->m_fFalloffWidth = static_cast<float>(p_iWidth);
    p_pxSelf->BuildWeights();
}
void ZslNative_CScapeHeightBrush_SetHeightValue(ZEM::CScapeHeightBrush* p_pxSelf, float p_fHeight)
{
    p_pxSelf->m_fHeightValue = p_fHeight;
    p_pxSelf->BuildWeights();
}
void ZslNative_CScapeHeightBrush_SetValue(ZEM::CScapeHeightBrush* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx,
                                          float p_fValue)
{
    // A bad index raises the error and leaves the cells alone; a good one writes the cell without
    // rebuilding the weights.
    if (BndHeightIndexOk(*p_pxSelf, p_rxCall, p_iIdx)) {
        p_pxSelf->SetAt(p_iIdx, p_fValue);
    }
}
YStr ZslNative_CScapeHeightBrush_ToString(ZEM::CScapeHeightBrush* p_pxSelf)
{
    return p_pxSelf->ToString();
}
float ZslNative_CScapeHeightBrush_op_Index(ZEM::CScapeHeightBrush* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx)
{
    // Goes through GetValue so that brush[i] has the same bounds check, error and fallback as the
    // named call.
    return ZslNative_CScapeHeightBrush_GetValue(p_pxSelf, p_rxCall, p_iIdx);
}

// CScapeMaterialBrush
ZEM::CScapeMaterialBrush* ZslNative_CScapeMaterialBrush_constructor(CClassInstance*)
{
    return new ZEM::CScapeMaterialBrush();
}
ZEM::CScapeMaterialBrush* ZslNative_CScapeMaterialBrush_constructor_2(CClassInstance*, int32_t p_iRes, int32_t p_iWidth,
                                                                      int32_t p_iHeight)
{
    const bool bOk = BndBrushSizeOk("CScapeMaterialBrush", p_iWidth, p_iHeight);
    // Here the size goes straight into the constructor, so a refusal replaces both sides by 0,
    // even if just one was too large. The resolution is passed on unchanged either way.
    return new ZEM::CScapeMaterialBrush(p_iRes, bOk ? p_iWidth : 0, bOk ? p_iHeight : 0);
}
bool ZslNative_CScapeMaterialBrush_FromString(ZEM::CScapeMaterialBrush* p_pxSelf, const YStr& p_ksrText)
{
    return p_pxSelf->FromString(p_ksrText.c_str());
}
int32_t ZslNative_CScapeMaterialBrush_GetHeight(ZEM::CScapeMaterialBrush* p_pxSelf)
{
    // The material brush keeps its size in a grid object, so width and height are asked there and
    // not on the brush itself.
    return p_pxSelf->GetGrid().GetHeight();
}
float ZslNative_CScapeMaterialBrush_GetScale(ZEM::CScapeMaterialBrush* p_pxSelf)
{
    // Under the script name GetScale this brush gives its cell size, whereas the height brush
    // gives its m_fScale field. The two results should not be mixed up.
    return p_pxSelf->GetCellSize();
}
int32_t ZslNative_CScapeMaterialBrush_GetValue(ZEM::CScapeMaterialBrush* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx)
{
    // As with the height brush, 0 after a bad index looks like an ordinary value; the raised error
    // is the sign that it is not one.
    return BndMaterialIndexOk(*p_pxSelf, p_rxCall, p_iIdx) ? p_pxSelf->GetAt(p_iIdx) : 0;
}
int32_t ZslNative_CScapeMaterialBrush_GetWidth(ZEM::CScapeMaterialBrush* p_pxSelf)
{
    return p_pxSelf->GetGrid().GetWidth();
}
void ZslNative_CScapeMaterialBrush_Mirror(ZEM::CScapeMaterialBrush* p_pxSelf, bool p_bHorizontal)
{
    p_pxSelf->Mirror(p_bHorizontal);
}
void ZslNative_CScapeMaterialBrush_Rotate90DegreesCW(ZEM::CScapeMaterialBrush* p_pxSelf, int32_t p_iNumSteps)
{
    p_pxSelf->Rotate90DegreesCW(p_iNumSteps);
}
// The low byte, as stored files and scripts expect (300 gives 44).
void ZslNative_CScapeMaterialBrush_SetValue(ZEM::CScapeMaterialBrush* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx,
                                            int32_t p_iValue)
{
    if (BndMaterialIndexOk(*p_pxSelf, p_rxCall, p_iIdx)) {
        // Masking makes the cut explicit before the cast to a byte. Negative values wrap as well:
        // -1 is stored as 255, and 256 as 0. No error is raised for a value out of range, only for
        // a bad index.
        p_pxSelf->SetAt(p_iIdx, static_cast<uint8_t>(p_iValue & 0xFF));
    }
}
YStr ZslNative_CScapeMaterialBrush_ToString(ZEM::CScapeMaterialBrush* p_pxSelf)
{
    return p_pxSelf->ToString();
}
int32_t ZslNative_CScapeMaterialBrush_op_Index(ZEM::CScapeMaterialBrush* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx)
{
    // Shares GetValue's bounds check in the same way as the height brush's index operator.
    return ZslNative_CScapeMaterialBrush_GetValue(p_pxSelf, p_rxCall, p_iIdx);
}
