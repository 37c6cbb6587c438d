// The base attribute keys of a window, set and read as text.
#include "wefa/wefaWindow.h"
#include "yem/DynArray.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>

namespace Weve {

namespace {
// Sizes and positions from text stay within what a window can sensibly hold.
constexpr int32_t kiAttribMaxExtent = 32767;

// Any number other than 0 counts as true, negative ones included.
bool AttribBool(const YStr& p_krValue)
{
    return YTextToInt32(p_krValue.c_str()) != 0;
}

// Limits the number to p_iMin up to kiAttribMaxExtent and logs when that changed it, so a bad
// value is held at the limit and not refused. A width of "-5" becomes 0, a pos_x of "-40000"
// becomes -32767.
int32_t AttribNumber(const YStr& p_krKey, const YStr& p_krValue, int32_t p_iMin)
{
    const int32_t iValue = YTextToInt32(p_krValue.c_str());
    const int32_t iHeld = std::clamp(iValue, p_iMin, kiAttribMaxExtent);
    if (iHeld != iValue) {
        YLogHook::Log(CWindow::kpkLogChannel, kiLogError, "SetAttrib: %s '%s' out of range, held at %d",
                      p_krKey.c_str(), p_krValue.c_str(), iHeld);
    }
    return iHeld;
}

// Reads up to four numbers separated by commas; further parts are ignored. A part that is missing
// or empty keeps its default, so "10,20" gives 10, 20, 0, 255 and the colour stays opaque without
// a fourth number.
YColor AttribColor(const YStr& p_krValue)
{
    DynArray<YStr> vsParts;
    p_krValue.Split(vsParts, ",", false);
    int32_t aiChannels[4] = {0, 0, 0, 255};
    for (int32_t i = 0; i < 4 && i < vsParts.NumEntries(); ++i) {
        if (!vsParts[i].IsEmpty()) {
            aiChannels[i] = YTextToInt32(vsParts[i].c_str());
        }
    }
    return YColor(aiChannels[0], aiChannels[1], aiChannels[2], aiChannels[3]);
}

YStr AttribFlag(bool p_bOn)
{
    return p_bOn ? "1" : "0";
}
}  // namespace

// The result says whether the key is known, not whether the value was usable: a background_type
// other than the three words changes nothing and still returns true. Keys and words must match
// exactly.
bool CWindow::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    // Position keys change one axis at a time, so the current position is read first to supply the
    // other. Width and height do the same with the stored size.
    const YPnt xPos = GetPos();
    if (p_krKey == "pos_x") {
        SetPos(AttribNumber(p_krKey, p_krValue, -kiAttribMaxExtent), xPos.y);
    } else if (p_krKey == "pos_y") {
        SetPos(xPos.x, AttribNumber(p_krKey, p_krValue, -kiAttribMaxExtent));
    } else if (p_krKey == "width") {
        // Sizes stop at 0, while positions may be negative.
        SetSize(AttribNumber(p_krKey, p_krValue, 0), m_iHeight);
    } else if (p_krKey == "height") {
        SetSize(m_iWidth, AttribNumber(p_krKey, p_krValue, 0));
    } else if (p_krKey == "tooltip") {
        SetToolTipText(p_krValue);
    } else if (p_krKey == "frame") {
        SetFrame(AttribBool(p_krValue));
    } else if (p_krKey == "disabled") {
        SetDisabled(AttribBool(p_krValue));
    } else if (p_krKey == "visible") {
        SetVisible(AttribBool(p_krValue));
    } else if (p_krKey == "transparency") {
        SetTransparent(AttribBool(p_krValue));
    } else if (p_krKey == "background") {
        SetBackground(AttribBool(p_krValue));
    } else if (p_krKey == "background_type") {
        // clang-format off
        if (p_krValue == "normal")     { SetBackgroundType(BT_Normal); }
        else if (p_krValue == "color") { SetBackgroundType(BT_Color); }
        else if (p_krValue == "none")  { SetBackgroundType(BT_None); }
        // clang-format on
    } else if (p_krKey == "background_color") {
        SetBackgroundColor(AttribColor(p_krValue));
    } else if (p_krKey == "visualization") {
        SetVisualization(CFourCC(p_krValue));
    } else {
        return false;
    }
    return true;
}

// For an unknown key the result is false and po_rsValue is left untouched. "visualization" can be
// set through SetAttrib but is not among the keys read here.
bool CWindow::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    // Indexed by the background type, so the order must follow the values BT_Normal, BT_Color and
    // BT_None. A type outside that range fails the test further down and ends in the false result,
    // so the table is not read past its end.
    static const char* const s_apkBackgroundTypes[] = {"normal", "color", "none"};
    if (p_krKey == "pos_x" || p_krKey == "pos_y") {
        const YPnt xPos = GetPos();
        po_rsValue = YStr::Create("%d", p_krKey == "pos_x" ? xPos.x : xPos.y);
    } else if (p_krKey == "width" || p_krKey == "height") {
        po_rsValue = YStr::Create("%d", p_krKey == "width" ? m_iWidth : m_iHeight);
    } else if (p_krKey == "tooltip") {
        po_rsValue = m_sToolTip;
    } else if (p_krKey == "frame") {
        po_rsValue = AttribFlag(HasFlag(WF_Frame));
    } else if (p_krKey == "disabled") {
        // The window keeps the opposite sense, enabled, so the answer is turned round.
        po_rsValue = AttribFlag(!IsEnabled());
    } else if (p_krKey == "visible") {
        po_rsValue = AttribFlag(HasFlag(WF_Visible));
    } else if (p_krKey == "transparency") {
        po_rsValue = AttribFlag(HasFlag(WF_Transparent));
    } else if (p_krKey == "background") {
        // There is no flag for this key: the background counts as on for any type other than
        // BT_None.
        po_rsValue = AttribFlag(m_iBackgroundType != BT_None);
    } else if (p_krKey == "background_type" && m_iBackgroundType >= BT_Normal && m_iBackgroundType <= BT_None) {
        po_rsValue = s_apkBackgroundTypes[m_iBackgroundType];
    } else if (p_krKey == "background_color") {
        // Written as red, green, blue, alpha with commas, the four-number form that AttribColor
        // splits.
        const YColor xColor = m_xBackgroundColor;
        po_rsValue =
            YStr::Create("%d,%d,%d,%d", xColor.GetRed(), xColor.GetGreen(), xColor.GetBlue(), xColor.GetAlpha());
    } else {
        return false;
    }
    return true;
}

}  // namespace Weve
