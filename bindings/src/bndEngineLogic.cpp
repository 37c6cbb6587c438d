// The engine logic batch's registration, and the natives of the engine
// configuration, the drag box and the formation preview. An index or count
// the native object would take unchecked raises VM error 6 and changes
// nothing.
#include "bindings/bndEngineLogic.h"

#include "bndEngineLogic.zslbind.h"
#include "zsl/zslVMError.h"

#include <cstring>

namespace {

// Counts beyond this would size the next layout's position array from a
// script's number.
constexpr int32_t kiBndMaxSubjectCount = 65536;

// The script's point arrives as untyped bytes in YPnt's layout. Copying them avoids any demand on
// the alignment of the source, but the pointer must not be null and must have sizeof(YPnt)
// readable bytes behind it.
YPnt BndPointOf(const void* p_pkBytes)
{
    YPnt xPoint;
    std::memcpy(&xPoint, p_pkBytes, sizeof xPoint);
    return xPoint;
}

// Valid indices run from 0 to the count less one: with 4 subjects 3 passes, while 4 and -1 raise
// the error. With no subjects each index is refused. On false the caller must leave the preview
// alone.
bool BndSubjectIndexOk(const Vesk::CFormPreview& p_krPreview, CBindCall& p_rxCall, int32_t p_iIdx)
{
    if (p_iIdx < 0 || p_iIdx >= p_krPreview.GetSubjectCount()) {
        p_rxCall.Raise(kiVMErrArrayBounds);
        return false;
    }
    return true;
}

}  // namespace

namespace bnd {

// Passes on the result of the generated registration, so the caller learns when it failed.
bool RegisterEngineLogicClasses(CZSLProcess& p_rxProcess)
{
    return ZslRegister_bndEngineLogic(&p_rxProcess);
}

}  // namespace bnd

// CVeskConfig
Vesk::CVeskConfig* ZslNative_CVeskConfig_constructor(CClassInstance*)
{
    // No pointer to the new object is kept here, so it belongs to whoever called the constructor.
    // The script instance is not used: the configuration does not learn which instance stands for
    // it.
    return new Vesk::CVeskConfig();
}
bool ZslNative_CVeskConfig_GetModuleConfigB(Vesk::CVeskConfig* p_pxSelf, const YStr& p_sModule, const YStr& p_sConfig,
                                            bool p_bDefault)
{
    return p_pxSelf->GetModuleConfigB(p_sModule.c_str(), p_sConfig.c_str(), p_bDefault);
}
float ZslNative_CVeskConfig_GetModuleConfigF(Vesk::CVeskConfig* p_pxSelf, const YStr& p_sModule, const YStr& p_sConfig,
                                             float p_fDefault)
{
    return p_pxSelf->GetModuleConfigF(p_sModule.c_str(), p_sConfig.c_str(), p_fDefault);
}
int32_t ZslNative_CVeskConfig_GetModuleConfigI(Vesk::CVeskConfig* p_pxSelf, const YStr& p_sModule,
                                               const YStr& p_sConfig, int32_t p_iDefault)
{
    return p_pxSelf->GetModuleConfigI(p_sModule.c_str(), p_sConfig.c_str(), p_iDefault);
}
YStr ZslNative_CVeskConfig_GetModuleConfigS(Vesk::CVeskConfig* p_pxSelf, const YStr& p_sModule, const YStr& p_sConfig,
                                            const YStr& p_sDefault)
{
    // The default travels as a C string too. The result is returned as a YStr by value, complete
    // before the argument strings can go away.
    return p_pxSelf->GetModuleConfigS(p_sModule.c_str(), p_sConfig.c_str(), p_sDefault.c_str());
}
void ZslNative_CVeskConfig_SetModuleConfigB(Vesk::CVeskConfig* p_pxSelf, const YStr& p_sModule, const YStr& p_sConfig,
                                            bool p_kbValue)
{
    p_pxSelf->SetModuleConfigB(p_sModule.c_str(), p_sConfig.c_str(), p_kbValue);
}
void ZslNative_CVeskConfig_SetModuleConfigF(Vesk::CVeskConfig* p_pxSelf, const YStr& p_sModule, const YStr& p_sConfig,
                                            float p_kfValue)
{
    p_pxSelf->SetModuleConfigF(p_sModule.c_str(), p_sConfig.c_str(), p_kfValue);
}
void ZslNative_CVeskConfig_SetModuleConfigI(Vesk::CVeskConfig* p_pxSelf, const YStr& p_sModule, const YStr& p_sConfig,
                                            int32_t p_kiValue)
{
    p_pxSelf->SetModuleConfigI(p_sModule.c_str(), p_sConfig.c_str(), p_kiValue);
}
void ZslNative_CVeskConfig_SetModuleConfigS(Vesk::CVeskConfig* p_pxSelf, const YStr& p_sModule, const YStr& p_sConfig,
                                            const YStr& p_ksValue)
{
    p_pxSelf->SetModuleConfigS(p_sModule.c_str(), p_sConfig.c_str(), p_ksValue.c_str());
}
bool ZslNative_CVeskConfig_UpdateModuleConfig(Vesk::CVeskConfig* p_pxSelf, const YStr& p_sModule, bool p_bGetOrSet)
{
    // The flag is passed through unread; the configuration alone gives it its meaning.
    return p_pxSelf->UpdateModuleConfig(p_sModule.c_str(), p_bGetOrSet);
}

// CDragBox
YStr ZslValueText_CDragBox(const Vesk::CDragBox& p_krValue)
{
    // Start and end are printed as the box returns them, with no sorting here. An active drag from
    // 10,20 to 5,40 reads "x0:10 y0:20 x1:5 y1:40 active:1".
    return YStr::Create("x0:%i y0:%i x1:%i y1:%i active:%i", p_krValue.GetStart().x, p_krValue.GetStart().y,
                        p_krValue.GetEnd().x, p_krValue.GetEnd().y, p_krValue.IsActive() ? 1 : 0);
}
void ZslNative_CDragBox_DragBegin(Vesk::CDragBox* p_pxSelf, const void* p_kxrPos)
{
    // Begin, update and end each convert their own point and hand it on. The order of these calls
    // is not checked here, so it is up to the box how it takes an end without a begin.
    p_pxSelf->DragBegin(BndPointOf(p_kxrPos));
}
void ZslNative_CDragBox_DragEnd(Vesk::CDragBox* p_pxSelf, const void* p_kxrPos)
{
    p_pxSelf->DragEnd(BndPointOf(p_kxrPos));
}
void ZslNative_CDragBox_DragUpdate(Vesk::CDragBox* p_pxSelf, const void* p_kxrPos)
{
    p_pxSelf->DragUpdate(BndPointOf(p_kxrPos));
}
bool ZslNative_CDragBox_IsActive(Vesk::CDragBox* p_pxSelf)
{
    return p_pxSelf->IsActive();
}

// CFormPreview
YStr ZslValueText_CFormPreview(const Vesk::CFormPreview& p_krValue)
{
    // References save copying both vectors, and the preview outlives them as it is the argument.
    // With %f a coordinate of 1.5 appears as 1.500000.
    const Vec3& krO = p_krValue.GetOrigin();
    const Vec3& krT = p_krValue.GetTarget();
    return YStr::Create("origin:%f/%f/%f target:%f/%f/%f active:%i", krO.x, krO.y, krO.z, krT.x, krT.y, krT.z,
                        p_krValue.IsActive() ? 1 : 0);
}
Vec3 ZslNative_CFormPreview_GetDirection(Vesk::CFormPreview* p_pxSelf)
{
    return p_pxSelf->GetDirection();
}
Vec3 ZslNative_CFormPreview_GetOrigin(Vesk::CFormPreview* p_pxSelf)
{
    return p_pxSelf->GetOrigin();
}
float ZslNative_CFormPreview_GetSpacing(Vesk::CFormPreview* p_pxSelf)
{
    return p_pxSelf->GetSpacing();
}
int32_t ZslNative_CFormPreview_GetSubjectCount(Vesk::CFormPreview* p_pxSelf)
{
    return p_pxSelf->GetSubjectCount();
}
Vec3 ZslNative_CFormPreview_GetSubjectPos(Vesk::CFormPreview* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx)
{
    // A refused index still has to return something, so the script error goes with a default Vec3
    // and the preview is not asked.
    return BndSubjectIndexOk(*p_pxSelf, p_rxCall, p_iIdx) ? p_pxSelf->GetSubjectPos(p_iIdx) : Vec3();
}
Vec3 ZslNative_CFormPreview_GetTarget(Vesk::CFormPreview* p_pxSelf)
{
    return p_pxSelf->GetTarget();
}
bool ZslNative_CFormPreview_IsActive(Vesk::CFormPreview* p_pxSelf)
{
    return p_pxSelf->IsActive();
}
void ZslNative_CFormPreview_SetActive(Vesk::CFormPreview* p_pxSelf, bool p_bActive)
{
    p_pxSelf->SetActive(p_bActive);
}
void ZslNative_CFormPreview_SetOrigin(Vesk::CFormPreview* p_pxSelf, const Vec3& p_kvrOrigin)
{
    p_pxSelf->SetOrigin(p_kvrOrigin);
}
void ZslNative_CFormPreview_SetSubjectCount(Vesk::CFormPreview* p_pxSelf, CBindCall& p_rxCall, int32_t p_iSubjCount)
{
    // Both ends of the range are allowed: 0 and 65536 pass, -1 and 65537 raise the error. The test
    // comes before the call, so a refused count leaves the present layout as it was.
    if (p_iSubjCount < 0 || p_iSubjCount > kiBndMaxSubjectCount) {
        p_rxCall.Raise(kiVMErrArrayBounds);
        return;
    }
    p_pxSelf->SetSubjectCount(p_iSubjCount);
}
void ZslNative_CFormPreview_SetSubjectPos(Vesk::CFormPreview* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx,
                                          const Vec3& p_vPos)
{
    // The index is held against the count of this moment, so SetSubjectCount must come first:
    // after a count of 3 the positions 0 to 2 can be set and 3 raises the error.
    if (BndSubjectIndexOk(*p_pxSelf, p_rxCall, p_iIdx)) {
        p_pxSelf->SetSubjectPos(p_iIdx, p_vPos);
    }
}
void ZslNative_CFormPreview_SetTarget(Vesk::CFormPreview* p_pxSelf, const Vec3& p_kvrTarget)
{
    p_pxSelf->SetTarget(p_kvrTarget);
}
