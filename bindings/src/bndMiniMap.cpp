// The natives of "CMiniMap" (the UI manager's minimap window: layers, view
// values and markers) and of "CMiniMapMarkerInt", and the UI manager's
// getter of the minimap, which hands out one script object.
#include "bndClient.zslbind.h"
#include "bndGameWindowNatives.h"
#include "bndNativeWindowObject.h"
#include "clnGui/clnUIMgrScripts.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslBindCall.h"

#include <cmath>

namespace {

// A marker value that is no number keeps what is stored.
bool BndMarkerFinite(const char* p_pkWhat, float p_fValue)
{
    // False for NaN and for both infinities. Zero and negative numbers are finite and pass, so a
    // range is not tested here.
    if (std::isfinite(p_fValue)) {
        return true;
    }
    YLogHook::Log(cln::kpkMiniMapChannel, kiLogWarn, "%s: not a finite value", p_pkWhat);
    return false;
}

// The tests stop at the first bad value, so a call writes at most one line: with size 1, time NaN
// and frequency infinite, the time is reported and the frequency is not looked at. The line names
// the method, not the value.
bool BndMarkerValuesFinite(const char* p_pkMethod, float p_fSize, float p_fTimeToLive, float p_fFrequency)
{
    return BndMarkerFinite(p_pkMethod, p_fSize) && BndMarkerFinite(p_pkMethod, p_fTimeToLive) &&
           BndMarkerFinite(p_pkMethod, p_fFrequency);
}

// The binding hands colours over as untyped pointers. The pointer must be non-null and point at a
// YColor, since the cast cannot check either; the marker calls take the packed number.
uint32_t BndMarkerColor(const void* p_pkColor)
{
    return static_cast<const YColor*>(p_pkColor)->GetARGB();
}

}  // namespace

// The window rule: the minimap's script object, made at the first call, so
// every answer refers to it.
cln::CMiniMap* ZslNative_CUIMgr_GetMiniMap(cln::IUIMgrScripts* p_pxSelf, CBindCall& p_rxCall)
{
    // May be null, and the script then gets null without an error being raised here.
    cln::CMiniMap* pxMiniMap = p_pxSelf->GetMiniMap();
    // ShowNativeWindow returns at once when the window has its script object, so calling it on
    // each request is cheap and makes no second one. The minimap is passed twice: as the window
    // that holds the object, and as the untyped pointer the script class reads as a CMiniMap. The
    // result is dropped on purpose, as the native pointer is returned either way.
    if (pxMiniMap != nullptr) {
        (void)bnd::ShowNativeWindow(*pxMiniMap, pxMiniMap, p_rxCall.GetProcess(), ZslGwid_CMiniMap,
                                    cln::kpkMiniMapChannel, "the UI manager's minimap is not deleted by a script");
    }
    return pxMiniMap;
}

// Members 0 to 2 are the window's, 3 the procedure the minimap calls for
// mouse events on the map.
CClassInstance* ZslMemberHolder_CMiniMap(CZSLProcess* p_pxProcess, cln::CMiniMap* p_pxSelf, int32_t p_iIndex)
{
    // Valid indexes are 0 to 3. A null minimap has to be caught here too, because index 3 reads
    // one of its members.
    if (p_pxSelf == nullptr || p_iIndex < 0 || p_iIndex > 3) {
        return nullptr;
    }
    // The window's indexes come first and are passed on unchanged, so a member added to the
    // window's holder would move the minimap's own index and the bounds above.
    if (p_iIndex < 3) {
        return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex);
    }
    // Index 3 is the one case left, and its holder is made on the minimap's own member.
    return bnd::NewWindowProcHolder(p_pxProcess, p_pxSelf, p_pxSelf->m_xOnMouseEvent);
}

// The minimap's answer goes back to the script unchanged.
bool ZslNative_CMiniMap_OnResize(cln::CMiniMap* p_pxSelf)
{
    return p_pxSelf->OnResize();
}

void ZslNative_CMiniMap_OnUpdateContent(cln::CMiniMap* p_pxSelf)
{
    p_pxSelf->OnUpdateContent();
}

void ZslNative_CMiniMap_SetVisible(cln::CMiniMap* p_pxSelf, bool p_bVisible)
{
    p_pxSelf->SetVisible(p_bVisible);
}

// The script's own copy of the pointer is not cleared by this call, so a marker must not be used
// once it has been destroyed.
void ZslNative_CMiniMap_DestroyMarker(cln::CMiniMap* p_pxSelf, cln::CMiniMapMarkerInt* p_pxMarker)
{
    p_pxSelf->DestroyMarker(p_pxMarker);
}

// Destroys by id, for a script that kept no marker pointer. A pointer it does still hold is not
// cleared here either.
void ZslNative_CMiniMap_DestroyMarkerByID(cln::CMiniMap* p_pxSelf, const YStr& p_ksrID)
{
    p_pxSelf->DestroyMarkerByID(p_ksrID);
}

void ZslNative_CMiniMap_DumpMarkers(cln::CMiniMap* p_pxSelf)
{
    p_pxSelf->DumpMarkers();
}

// The layer value is passed on whole; no bit is masked off or refused here.
void ZslNative_CMiniMap_EnableLayers(cln::CMiniMap* p_pxSelf, uint32_t p_dwLayers)
{
    p_pxSelf->EnableLayers(p_dwLayers);
}

int32_t ZslNative_CMiniMap_GetBorderWidth(cln::CMiniMap* p_pxSelf)
{
    return p_pxSelf->GetBorderWidth();
}

int32_t ZslNative_CMiniMap_GetColorMode(cln::CMiniMap* p_pxSelf)
{
    return p_pxSelf->GetColorMode();
}

uint32_t ZslNative_CMiniMap_GetEnabledLayers(cln::CMiniMap* p_pxSelf)
{
    return p_pxSelf->GetEnabledLayers();
}

bool ZslNative_CMiniMap_GetFollowCamera(cln::CMiniMap* p_pxSelf)
{
    return p_pxSelf->GetFollowCamera();
}

bool ZslNative_CMiniMap_GetMapPing(cln::CMiniMap* p_pxSelf)
{
    return p_pxSelf->GetMapPing();
}

float ZslNative_CMiniMap_GetZoomFactor(cln::CMiniMap* p_pxSelf)
{
    return p_pxSelf->GetZoomFactor();
}

// Makes a marker from the script's values. Null means that one of the three numbers was not
// finite, or is the minimap's own answer, so a script has to test the result before using it.
cln::CMiniMapMarkerInt* ZslNative_CMiniMap_NewMarker(cln::CMiniMap* p_pxSelf, const YStr& p_ksrID, const Vec3& p_krvPos,
                                                     const void* p_kxColor, float p_fSize, bool p_bAbsSize,
                                                     float p_fTimeToLive, float p_fFrequency, bool p_bVisible,
                                                     bool p_bActive)
{
    // Tested before the minimap is called, so a refused call leaves no half-made marker behind.
    if (!BndMarkerValuesFinite("NewMarker", p_fSize, p_fTimeToLive, p_fFrequency)) {
        return nullptr;
    }
    return p_pxSelf->NewMarker(p_ksrID, p_krvPos, BndMarkerColor(p_kxColor), p_fSize, p_bAbsSize, p_fTimeToLive,
                               p_fFrequency, p_bVisible, p_bActive);
}

// Takes the same values as NewMarker and has the same test in front of it. As the test comes
// first, a marker that could have been reused keeps its values when the call is refused.
cln::CMiniMapMarkerInt* ZslNative_CMiniMap_NewMarkerReuse(cln::CMiniMap* p_pxSelf, const YStr& p_ksrID,
                                                          const Vec3& p_krvPos, const void* p_kxColor, float p_fSize,
                                                          bool p_bAbsSize, float p_fTimeToLive, float p_fFrequency,
                                                          bool p_bVisible, bool p_bActive)
{
    if (!BndMarkerValuesFinite("NewMarkerReuse", p_fSize, p_fTimeToLive, p_fFrequency)) {
        return nullptr;
    }
    return p_pxSelf->NewMarkerReuse(p_ksrID, p_krvPos, BndMarkerColor(p_kxColor), p_fSize, p_bAbsSize, p_fTimeToLive,
                                    p_fFrequency, p_bVisible, p_bActive);
}

void ZslNative_CMiniMap_SetBorderWidth(cln::CMiniMap* p_pxSelf, int32_t p_iBorder)
{
    p_pxSelf->SetBorderWidth(p_iBorder);
}

void ZslNative_CMiniMap_SetColorMode(cln::CMiniMap* p_pxSelf, int32_t p_iColorMode)
{
    p_pxSelf->SetColorMode(p_iColorMode);
}

// The size arrives as an untyped pointer that must be a non-null YPnt; its x and y are passed on
// as two numbers, in that order.
void ZslNative_CMiniMap_SetDestinationSize(cln::CMiniMap* p_pxSelf, const void* p_kxrSize)
{
    const YPnt& krSize = *static_cast<const YPnt*>(p_kxrSize);
    p_pxSelf->SetDestinationSize(krSize.x, krSize.y);
}

void ZslNative_CMiniMap_SetFollowCamera(cln::CMiniMap* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetFollowCamera(p_bValue);
}

void ZslNative_CMiniMap_SetMapPing(cln::CMiniMap* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetMapPing(p_bValue);
}

void ZslNative_CMiniMap_SetZoomFactor(cln::CMiniMap* p_pxSelf, float p_fZoomFactor)
{
    p_pxSelf->SetZoomFactor(p_fZoomFactor);
}

void ZslNative_CMiniMap_Update(cln::CMiniMap* p_pxSelf)
{
    p_pxSelf->Update();
}

void ZslNative_CMiniMap_UpdateBackground(cln::CMiniMap* p_pxSelf)
{
    p_pxSelf->UpdateBackground();
}

bool ZslNative_CMiniMapMarkerInt_GetAbsoluteSize(cln::CMiniMapMarkerInt* p_pxSelf)
{
    return p_pxSelf->GetAbsoluteSize();
}

bool ZslNative_CMiniMapMarkerInt_GetActive(cln::CMiniMapMarkerInt* p_pxSelf)
{
    return p_pxSelf->GetActive();
}

// The marker answers a packed number, which is wrapped as a colour for the script. SetColor
// unpacks it again through BndMarkerColor, so a colour that is read and set back stays the same.
CInstColor::ValueType ZslNative_CMiniMapMarkerInt_GetColor(cln::CMiniMapMarkerInt* p_pxSelf)
{
    return YColor(p_pxSelf->GetColor());
}

float ZslNative_CMiniMapMarkerInt_GetFrequency(cln::CMiniMapMarkerInt* p_pxSelf)
{
    return p_pxSelf->GetFrequency();
}

YStr ZslNative_CMiniMapMarkerInt_GetID(cln::CMiniMapMarkerInt* p_pxSelf)
{
    return p_pxSelf->GetID();
}

// The position is a copy: changing its x in a script does not move the marker until SetPos is
// called with it.
Vec3 ZslNative_CMiniMapMarkerInt_GetPos(cln::CMiniMapMarkerInt* p_pxSelf)
{
    return p_pxSelf->GetPos();
}

// Also a copy, and one without a setter among these natives; scripts change the position through
// SetPos.
Vec3 ZslNative_CMiniMapMarkerInt_GetPosOnMap(cln::CMiniMapMarkerInt* p_pxSelf)
{
    return p_pxSelf->GetPosOnMap();
}

int32_t ZslNative_CMiniMapMarkerInt_GetShape(cln::CMiniMapMarkerInt* p_pxSelf)
{
    return p_pxSelf->GetShape();
}

float ZslNative_CMiniMapMarkerInt_GetSize(cln::CMiniMapMarkerInt* p_pxSelf)
{
    return p_pxSelf->GetSize();
}

// Can be read but not set from a script, which has SetSize and SetAbsoluteSize instead.
float ZslNative_CMiniMapMarkerInt_GetSizeOnMap(cln::CMiniMapMarkerInt* p_pxSelf)
{
    return p_pxSelf->GetSizeOnMap();
}

float ZslNative_CMiniMapMarkerInt_GetTimeToLive(cln::CMiniMapMarkerInt* p_pxSelf)
{
    return p_pxSelf->GetTimeToLive();
}

bool ZslNative_CMiniMapMarkerInt_GetVisible(cln::CMiniMapMarkerInt* p_pxSelf)
{
    return p_pxSelf->GetVisible();
}

void ZslNative_CMiniMapMarkerInt_SetAbsoluteSize(cln::CMiniMapMarkerInt* p_pxSelf, bool p_bAbsSz)
{
    p_pxSelf->SetAbsoluteSize(p_bAbsSz);
}

void ZslNative_CMiniMapMarkerInt_SetActive(cln::CMiniMapMarkerInt* p_pxSelf, bool p_bAct)
{
    p_pxSelf->SetActive(p_bAct);
}

void ZslNative_CMiniMapMarkerInt_SetColor(cln::CMiniMapMarkerInt* p_pxSelf, const void* p_kxColor)
{
    p_pxSelf->SetColor(BndMarkerColor(p_kxColor));
}

void ZslNative_CMiniMapMarkerInt_SetFrequency(cln::CMiniMapMarkerInt* p_pxSelf, float p_fFrequency)
{
    // With NaN the marker is not touched: the warning names SetFrequency and the earlier frequency
    // stays in force.
    if (BndMarkerFinite("SetFrequency", p_fFrequency)) {
        p_pxSelf->SetFrequency(p_fFrequency);
    }
}

// A script's char pointer points at one character, not at a string: the
// id is that character alone, so nothing past it is read.
void ZslNative_CMiniMapMarkerInt_SetID(cln::CMiniMapMarkerInt* p_pxSelf, char* p_pkcID)
{
    // Null is handed on as null and has to be caught before the character is read below.
    if (p_pkcID == nullptr) {
        p_pxSelf->SetID(nullptr);
        return;
    }
    // A pointer to the A of "ABC" gives the id "A", and a pointer to a zero character gives an
    // empty id. The array ends with this call, so SetID must copy the text and not keep the
    // pointer.
    const char acID[2] = {*p_pkcID, '\0'};
    p_pxSelf->SetID(acID);
}

void ZslNative_CMiniMapMarkerInt_SetPos(cln::CMiniMapMarkerInt* p_pxSelf, const Vec3& p_krvPos)
{
    p_pxSelf->SetPos(p_krvPos);
}

void ZslNative_CMiniMapMarkerInt_SetShape(cln::CMiniMapMarkerInt* p_pxSelf, int32_t p_iShape)
{
    p_pxSelf->SetShape(p_iShape);
}

// Only NaN and the infinities are held back; a size of 0 or below still reaches the marker.
void ZslNative_CMiniMapMarkerInt_SetSize(cln::CMiniMapMarkerInt* p_pxSelf, float p_fSize)
{
    if (BndMarkerFinite("SetSize", p_fSize)) {
        p_pxSelf->SetSize(p_fSize);
    }
}

// As with the size, the test is for a finite number and not for a positive one.
void ZslNative_CMiniMapMarkerInt_SetTimeToLive(cln::CMiniMapMarkerInt* p_pxSelf, float p_fTTL)
{
    if (BndMarkerFinite("SetTimeToLive", p_fTTL)) {
        p_pxSelf->SetTimeToLive(p_fTTL);
    }
}

void ZslNative_CMiniMapMarkerInt_SetVisible(cln::CMiniMapMarkerInt* p_pxSelf, bool p_bVis)
{
    p_pxSelf->SetVisible(p_bVis);
}
