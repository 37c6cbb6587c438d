/*
 * Sorts the control's messages in two: button messages go through an alpha test, and the others,
 * mouse moves included, go to the base control, timed when a profiler is set. The alpha test turns
 * the click's screen position into a bitmap pixel and answers false for a see-through one; a
 * control that holds the capture skips it. SetAttrib and SetText decide whether there is a bitmap
 * to test at all.
 */
#include "sharedUi/uiAlphaMaskedStaticCtrl.h"

#include "uiAlphaMaskProfile.h"

#include "wefa/wefaBitmap.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "yem/yPathFuncs.h"

#include <cstdlib>
#include <cstring>

namespace ZEM {

namespace {
bool AlphaMaskIsButton(const CEvtClass& p_krId)
{
    return Weve::WefaIsMouseMessage(p_krId) && p_krId != Weve::UIMsg::sMMove;
}
}  // namespace

YProfiler* CAlphaMaskedStaticCtrl::ms_pxProfiler = AlphaMaskDefaultProfiler();

int32_t BitmapAlphaAt(const Weve::CBitmap& p_krBitmap, const YPnt& p_krPos)
{
    const uint16_t* pkPixels = p_krBitmap.GetPixels();
    // The range is tested before the index is formed: x equal to the width would otherwise name
    // the first pixel of the next row.
    if (pkPixels == nullptr || p_krPos.x < 0 || p_krPos.y < 0 || p_krPos.x >= p_krBitmap.GetWidth() ||
        p_krPos.y >= p_krBitmap.GetHeight()) {
        return 0;
    }
    const int64_t iIndex = static_cast<int64_t>(p_krPos.y) * p_krBitmap.GetWidth() + p_krPos.x;
    // Widening turns a stored alpha of 1 into 17 and 2 into 34, so with kiMinAlpha at 30 the first
    // lets clicks through and the second takes them.
    return Weve::WidenPixel4444(pkPixels[iIndex]).GetAlpha();
}

CAlphaMaskedStaticCtrl::CAlphaMaskedStaticCtrl() = default;

CAlphaMaskedStaticCtrl::~CAlphaMaskedStaticCtrl() = default;

bool CAlphaMaskedStaticCtrl::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    if (p_krKey == "bitmap") {
        // A bitmap object of its own; the static control's attribute then
        // finds the name already set. Names leaving the data folder load nothing.
        YStr sConfined;
        Weve::CBitmapPtr xBitmap;
        if (!p_krValue.IsEmpty() && YConfinePath("", p_krValue.c_str(), sConfined)) {
            xBitmap = new Weve::CBitmap(p_krValue);
        }
        // A bitmap without data is replaced by null, so a name that fails to load clears the old
        // picture and DispatchButton then leaves clicks to the base control.
        SetBitmap(xBitmap.IsNotNull() && xBitmap->GetData() != nullptr ? xBitmap : Weve::CBitmapPtr());
    } else if (p_krKey == "messageblock") {
        // Text that is no number reads as 0 and so turns blocking off.
        m_bMessageBlock = std::atoi(p_krValue.c_str()) != 0;
    }
    return CStaticCtrl::SetAttrib(p_krKey, p_krValue);
}

void CAlphaMaskedStaticCtrl::SetText(const YStr& p_krText)
{
    ClearBitmap();
    CStaticCtrl::SetText(p_krText);
}

bool CAlphaMaskedStaticCtrl::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (p_krMsg && AlphaMaskIsButton(p_krMsg->GetClass())) {
        return DispatchButton(p_krMsg);
    }
    return DispatchProfiled(p_krMsg);
}

bool CAlphaMaskedStaticCtrl::DispatchProfiled(const CEvtPointer& p_krMsg)
{
    if (ms_pxProfiler == nullptr || !p_krMsg) {
        return CStaticCtrl::DispatchMessage(p_krMsg);
    }
    const CEvtClass xId = p_krMsg->GetClass();
    // The length is bounded by the size of the id type, in case the id fills it without a closing
    // zero. A move on an object of class CMask is named "sMMove/CMask".
    YStr sName(std::string(xId.GetChars(), strnlen(xId.GetChars(), sizeof(CEvtClass))).c_str());
    if (GetScriptObject() != nullptr) {
        sName += "/";
        sName += GetScriptObject()->GetClassName();
    }
    return AlphaMaskProfiled(*ms_pxProfiler, sName.c_str(), kiProfileLine,
                             [this, &p_krMsg] { return CStaticCtrl::DispatchMessage(p_krMsg); });
}

bool CAlphaMaskedStaticCtrl::DispatchButton(const CEvtPointer& p_krMsg)
{
    Weve::CWindowMgr& rxMgr = Weve::CWindowMgr::Get();
    const bool bCapture = rxMgr.GetCaptureWindow() == this;
    if (GetBitmap().IsNull() && !bCapture) {
        return CStaticCtrl::DispatchMessage(p_krMsg);
    }
    if (!bCapture) {
        const int32_t iWord = Weve::WefaWordA(p_krMsg);
        const YPnt xLocal = rxMgr.ScreenToWindow(GetHandle(), YPnt(Weve::WefaPosX(iWord), Weve::WefaPosY(iWord)));
        const Weve::CBitmap& krBitmap = *GetBitmap();
        // In 64 bits: windows may be sized near the int32 limits.
        const int64_t iX = xLocal.x - (static_cast<int64_t>(GetWidth()) - krBitmap.GetWidth()) / 2;
        // The bitmap is drawn centred, so half the size difference is taken off: in a 40 x 20
        // control with a 20 x 10 bitmap, local (25, 8) is pixel (15, 3).
        const int64_t iY = xLocal.y - (static_cast<int64_t>(GetHeight()) - krBitmap.GetHeight()) / 2;
        const bool bInside = iX >= 0 && iY >= 0 && iX < krBitmap.GetWidth() && iY < krBitmap.GetHeight();
        // The casts to 32 bits are reached only when bInside holds, which bounds both values by
        // the bitmap's size.
        if (!bInside || !IsOpaque(BitmapAlphaAt(krBitmap, YPnt(static_cast<int32_t>(iX), static_cast<int32_t>(iY))))) {
            return false;
        }
    }
    // Blocking consumes the click without the base control seeing it; otherwise the base control's
    // answer counts. A captured click without a bitmap also ends here.
    return m_bMessageBlock || CStaticCtrl::DispatchMessage(p_krMsg);
}

}  // namespace ZEM
