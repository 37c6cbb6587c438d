// The natives of "CUIMgr": feedback frames, popup texts, tooltips and the
// key and macro state, over the application's UI manager; and the two
// CClientWrap getters of the UI manager and the card-bitmap composer.
#include "bndClient.zslbind.h"
#include "clnApp/clnClientWrap.h"
#include "clnGui/clnTooltipTable.h"

#include "yem/yLog.h"
#include "zem/zemLog.h"

#include <cmath>

namespace {

// Forwards script calls to the application's UI manager, turning untyped rectangle, point and
// colour pointers into typed values on the way. The manager comes from the getter, which yields
// null while no host is set; the natives that take it use the pointer unchecked. Popup texts must
// pass the fade-time check first, and tooltip texts are returned by value with the title going
// through an optional out pointer. The key, macro and newsticker natives call statics, so they
// work without a manager.
constexpr const char* kpkUIChannel = "Zem.Client.UIMgr";

// Casts without copying, so the reference is good only while the caller's rectangle lives. The
// pointer must not be null and must really point at a YRct, since the cast cannot check either.
const YRct& UIRect(const void* p_pkValue)
{
    return *static_cast<const YRct*>(p_pkValue);
}

const YPnt& UIPoint(const void* p_pkValue)
{
    return *static_cast<const YPnt*>(p_pkValue);
}

// Unlike the two helpers above this returns a copy, but the pointer is still read unconditionally
// and must not be null.
YColor UIColor(const void* p_pkValue)
{
    return *static_cast<const YColor*>(p_pkValue);
}

// A fade time must be a finite number of at least 0.
bool FadeTimeIsUsable(float p_fFadeTime)
{
    // The sign test alone would let infinity through, so finiteness is tested as well. 0 and 2.5
    // pass; -1, infinity and NaN are refused.
    if (std::isfinite(p_fFadeTime) && p_fFadeTime >= 0.0f) {
        return true;
    }
    // Both popup natives come through here, so the message names AddPopupText for either form.
    ZEM::LogPrint(kpkUIChannel, kiLogWarn, "AddPopupText: fade time %g refused", static_cast<double>(p_fFadeTime));
    return false;
}

}  // namespace

cln::IUIMgrScripts* ZslNative_CClientWrap_GetUIMgr()
{
    // The host is looked up on each call rather than kept, so a host set later is found and a
    // missing one gives null.
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    return pxHost != nullptr ? pxHost->GetScriptUIMgr() : nullptr;
}

cln::CCardBitmapMgr* ZslNative_CClientWrap_GetBitmapMgr()
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    return pxHost != nullptr ? pxHost->GetScriptCardBitmaps() : nullptr;
}

int32_t ZslNative_CUIMgr_AddFeedbackButtonToggle(cln::IUIMgrScripts* p_pxSelf, int32_t p_iWindowHandle)
{
    return p_pxSelf->AddFeedbackButtonToggle(p_iWindowHandle);
}

// The object travels as the integer form of its handle, while the size and both colours are read
// through their pointers, so none of those three may be null.
int32_t ZslNative_CUIMgr_AddFeedbackFrameObj(cln::IUIMgrScripts* p_pxSelf, const CClntHndl& p_kxrObj,
                                             const void* p_xAddSize, int32_t p_iWidth, const void* p_xColor1,
                                             const void* p_xColor2)
{
    return p_pxSelf->AddFeedbackFrameObj(p_kxrObj.AsInt(), UIPoint(p_xAddSize), p_iWidth, UIColor(p_xColor1),
                                         UIColor(p_xColor2));
}

int32_t ZslNative_CUIMgr_AddFeedbackFrameScreen(cln::IUIMgrScripts* p_pxSelf, const void* p_kxrFrame, int32_t p_iWidth,
                                                const void* p_xColor1, const void* p_xColor2)
{
    return p_pxSelf->AddFeedbackFrameScreen(UIRect(p_kxrFrame), p_iWidth, UIColor(p_xColor1), UIColor(p_xColor2));
}

int32_t ZslNative_CUIMgr_AddFeedbackFrameWorld(cln::IUIMgrScripts* p_pxSelf, const Vec3& p_kvrPos, const void* p_xSize,
                                               int32_t p_iWidth, const void* p_xColor1, const void* p_xColor2)
{
    return p_pxSelf->AddFeedbackFrameWorld(p_kvrPos, UIPoint(p_xSize), p_iWidth, UIColor(p_xColor1),
                                           UIColor(p_xColor2));
}

bool ZslNative_CUIMgr_AddPopupText(cln::IUIMgrScripts* p_pxSelf, const YStr& p_sText, float p_fFadeTime, int32_t p_iX,
                                   int32_t p_iY, const YStr& p_sFontName, int32_t p_iSize)
{
    // The && stops at a refused fade time, so the manager is not called at all. A false result
    // therefore means either a refusal here or a false from the manager.
    return FadeTimeIsUsable(p_fFadeTime) &&
           p_pxSelf->AddPopupText(p_sText, p_fFadeTime, p_iX, p_iY, p_sFontName, p_iSize);
}

bool ZslNative_CUIMgr_AddPopupText_2(cln::IUIMgrScripts* p_pxSelf, const YStr& p_sText, float p_fFadeTime, int32_t p_iX,
                                     int32_t p_iY)
{
    // Same gate as the longer form; font name and size are left to the manager's shorter call.
    return FadeTimeIsUsable(p_fFadeTime) && p_pxSelf->AddPopupText(p_sText, p_fFadeTime, p_iX, p_iY);
}

void ZslNative_CUIMgr_DelAllFeedbackFrames(cln::IUIMgrScripts* p_pxSelf)
{
    p_pxSelf->DelAllFeedbackFrames();
}

void ZslNative_CUIMgr_DelFeedbackFrame(cln::IUIMgrScripts* p_pxSelf, int32_t p_iID)
{
    p_pxSelf->DelFeedbackFrame(p_iID);
}

YStr ZslNative_CUIMgr_GetLocalizedNewstickerMsg(const YStr& p_sMsg)
{
    return cln::CTooltipTable::GetLocalizedNewstickerMsg(p_sMsg);
}

YStr ZslNative_CUIMgr_GetToopTipText(cln::IUIMgrScripts* p_pxSelf, const YStr& p_sID, YStr* po_srTitle)
{
    // The title is collected in a local because the manager wants a reference, while the caller's
    // pointer may be null.
    YStr sTitle;
    YStr sText = p_pxSelf->GetToopTipText(p_sID, sTitle);
    // Null means the caller does not want the title; the text is returned either way. A caller's
    // string is overwritten even if the manager left the local untouched.
    if (po_srTitle != nullptr) {
        *po_srTitle = sTitle;
    }
    return sText;
}

YStr ZslNative_CUIMgr_GetToopTipTextLong(cln::IUIMgrScripts* p_pxSelf, const YStr& p_sID, YStr* po_srTitle)
{
    // Works like the shorter tooltip call: a local takes the title, so a null title pointer costs
    // only the title and not the text.
    YStr sTitle;
    YStr sText = p_pxSelf->GetToopTipTextLong(p_sID, sTitle);
    if (po_srTitle != nullptr) {
        *po_srTitle = sTitle;
    }
    return sText;
}

bool ZslNative_CUIMgr_KeyIsPressed(int32_t p_iKeyCode)
{
    return cln::IUIMgrScripts::KeyIsPressed(p_iKeyCode);
}

bool ZslNative_CUIMgr_KeyWasPressed(int32_t p_iKeyCode)
{
    return cln::IUIMgrScripts::KeyWasPressed(p_iKeyCode);
}

bool ZslNative_CUIMgr_MakroRunning()
{
    return cln::CClientWrap::MakroRunning();
}

void ZslNative_CUIMgr_RemPopupTextNear(cln::IUIMgrScripts* p_pxSelf, int32_t p_iX, int32_t p_iY, int32_t p_iMaxDiff)
{
    p_pxSelf->RemPopupTextNear(p_iX, p_iY, p_iMaxDiff);
}

void ZslNative_CUIMgr_SetFeedbackFrameOwnerData(cln::IUIMgrScripts* p_pxSelf, int32_t p_iID, uint32_t p_dwOwnerType,
                                                int32_t p_iOwnerData)
{
    // The manager takes the owner type signed, so the unsigned script value is converted. Values
    // up to 0x7FFFFFFF keep their number; 0xFFFFFFFF arrives as -1.
    p_pxSelf->SetFeedbackFrameOwnerData(p_iID, static_cast<int32_t>(p_dwOwnerType), p_iOwnerData);
}
