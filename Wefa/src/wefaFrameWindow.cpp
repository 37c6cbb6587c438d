// The frame window: construction, style and attributes, default buttons,
// closing and its settings.
#include "wefa/wefaFrameWindow.h"

#include "wefa/wefaVisMetrics.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "wefaControlAttrib.h"

#include <algorithm>

namespace Weve {

namespace {
constexpr int32_t kiFwKeyReturn = 260;
constexpr int32_t kiFwKeyEsc = 266;
// Settings come from a file: held as window attributes are.
constexpr int32_t kiSettingMaxExtent = 32767;

// Both directions use this table: StyleFromText turns a name into its bit and StyleText turns bits
// back into names, so an entry added here works for reading and writing.
struct SFwStyleName
{
    const char* m_pkName;
    int32_t m_iBits;
};
// In the order GetAttrib writes them.
constexpr SFwStyleName kaxFwStyleNames[] = {
    {"border", CFrameWindow::WS_Border},       {"caption", CFrameWindow::WS_Caption},
    {"resize", CFrameWindow::WS_Resize},       {"closebutton", CFrameWindow::WS_CloseButton},
    {"minbutton", CFrameWindow::WS_MinButton}, {"maxbutton", CFrameWindow::WS_MaxButton},
    {"fixedpos", CFrameWindow::WS_FixedPos},
};

// Clamps whatever the node yields, the default included. With a minimum of 0, a stored width of
// 40000 becomes 32767 and a stored -5 becomes 0.
int32_t FwSettingValue(const CPropDB::CNode& p_krNode, const char* p_pkKey, int32_t p_iDefault, int32_t p_iMin)
{
    int32_t iValue = p_iDefault;
    p_krNode.GetValue(p_pkKey, iValue);
    return std::clamp(iValue, p_iMin, kiSettingMaxExtent);
}
}  // namespace

CFrameWindow::CFrameWindow()
{
    Build(WS_Default);
}

CFrameWindow::CFrameWindow(const YPnt& p_krPos, int32_t p_iStyle, const YStr& p_krText)
{
    Build(p_iStyle);
    SetText(p_krText);
    SetPos(p_krPos);
}

void CFrameWindow::Build(int32_t p_iStyle)
{
    SetDefaultCmdTable();
    SetDefaultAccTable();
    SetFrame(true);
    SetSize(200, 200);
    // SetStyle returns early when the style is unchanged. Starting from -1 makes the first call go
    // through even for style 0, so the frame widths and the sizable flag get set.
    m_iStyle = -1;
    SetStyle(p_iStyle);
}

void CFrameWindow::AttachScriptObject(CWindowScriptObject* p_pxObject)
{
    CFrame::AttachScriptObject(p_pxObject);
    m_xOnClose.Bind(p_pxObject, "OnClose");
}

// Null while the window has no device. Callers must test for it and leave their layout as it is;
// UpdateVisualization applies the widths later.
const CVisualization* CFrameWindow::Skin() const
{
    return GetDevice() != nullptr ? CVisualizationMgr::Get().GetVisualization(GetDevice(), GetVisualizationId())
                                  : nullptr;
}

// One caption button bit is enough to get a bar, even without WS_Caption.
bool CFrameWindow::HasCaptionArea() const
{
    return (m_iStyle & (WS_Caption | WS_CloseButton | WS_MinButton | WS_MaxButton)) != 0;
}

void CFrameWindow::SetStyle(int32_t p_iStyle)
{
    if (p_iStyle == m_iStyle) {
        return;
    }
    // Stored before the next call, because UpdateFrameWidths reads m_iStyle rather than taking the
    // style as an argument.
    m_iStyle = p_iStyle;
    UpdateFrameWidths();
    // A changed style replaces whatever the "sizable" attribute set before, so the order in which
    // the two are applied matters.
    SetSizable((p_iStyle & WS_Resize) != 0);
}

void CFrameWindow::UpdateFrameWidths()
{
    const CVisualization* pkSkin = Skin();
    if (pkSkin == nullptr) {
        return;
    }
    const YRct xBorders = pkSkin->GetFrameInsets((m_iStyle & WS_Resize) != 0 ? FT_WindowSizable : FT_WindowFixed);
    const int32_t iCaption = HasCaptionArea() ? pkSkin->GetMetrics()[VM_CaptionHeight] : 0;
    // The caption is counted as part of the top frame, which keeps the client area below it: a top
    // border of 4 and a caption of 20 give 24.
    SetFrameSize(xBorders.left, xBorders.top + iCaption, xBorders.right, xBorders.bottom);
}

// Bits of all pieces are ORed together, so order and repeats do not matter and an unknown name
// adds nothing.
int32_t CFrameWindow::StyleFromText(const YStr& p_krText)
{
    DynArray<YStr> asPieces;
    p_krText.Split(asPieces, "|", false);
    int32_t iStyle = 0;
    for (int32_t i = 0; i < asPieces.NumEntries(); ++i) {
        if (asPieces[i] == "default") {
            iStyle |= WS_Default;
        }
        for (const SFwStyleName& krName : kaxFwStyleNames) {
            iStyle |= asPieces[i] == krName.m_pkName ? krName.m_iBits : 0;
        }
    }
    return iStyle;
}

// Names are written even when "default" already covers them. Without the full default set the text
// starts with a bar, as in "|caption"; StyleFromText reads that back, since an empty piece matches
// no name.
YStr CFrameWindow::StyleText(int32_t p_iStyle)
{
    YStr sText = (p_iStyle & WS_Default) == WS_Default ? "default" : "";
    for (const SFwStyleName& krName : kaxFwStyleNames) {
        if ((p_iStyle & krName.m_iBits) != 0) {
            sText += "|";
            sText += krName.m_pkName;
        }
    }
    return sText;
}

bool CFrameWindow::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    // Each size key changes one dimension only, so the other one is read first and passed back
    // unchanged.
    const YPnt xMin = GetMinSize();
    const YPnt xMax = GetMaxSize();
    if (p_krKey == "style") {
        SetStyle(StyleFromText(p_krValue));
    } else if (p_krKey == "caption") {
        SetText(p_krValue);
    } else if (p_krKey == "sizable") {
        SetSizable(ControlAttribBool(p_krValue));
    } else if (p_krKey == "width_min") {
        SetMinSize(YPnt(ControlAttribSize(p_krValue), xMin.y));
    } else if (p_krKey == "height_min") {
        SetMinSize(YPnt(xMin.x, ControlAttribSize(p_krValue)));
    } else if (p_krKey == "width_max") {
        // Any negative text is stored as -1, which TakeSize treats as no limit for that dimension.
        SetMaxSize(YPnt(YTextToInt32(p_krValue.c_str()) < 0 ? -1 : ControlAttribSize(p_krValue), xMax.y));
    } else if (p_krKey == "height_max") {
        SetMaxSize(YPnt(xMax.x, YTextToInt32(p_krValue.c_str()) < 0 ? -1 : ControlAttribSize(p_krValue)));
    } else if (p_krKey == "def_cancel_close" && p_krValue == "1") {
        SetDefButtonCancelClose(true);
    } else {
        return CFrame::SetAttrib(p_krKey, p_krValue);
    }
    return true;
}

bool CFrameWindow::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    if (p_krKey == "style") {
        po_rsValue = StyleText(m_iStyle);
    } else if (p_krKey == "caption") {
        po_rsValue = GetText();
    } else if (p_krKey == "height_max") {
        po_rsValue = YStr::Create("%d", GetMaxSize().y);
    } else {
        return CFrame::GetAttrib(p_krKey, po_rsValue);
    }
    return true;
}

bool CFrameWindow::OnActivate()
{
    // The caption is painted according to GetActive(), so a change of activation needs a repaint.
    InvalidateWindow();
    return true;
}

bool CFrameWindow::OnDeactivate()
{
    InvalidateWindow();
    return true;
}

bool CFrameWindow::OnControlKey(int32_t p_iKey, uint8_t)
{
    if (p_iKey != kiFwKeyReturn && p_iKey != kiFwKeyEsc) {
        return false;
    }
    CWindow* pxButton = CWindowMgr::Get().GetWindow(p_iKey == kiFwKeyReturn ? m_iDefaultOk : m_iDefaultCancel);
    // The cast also copes with a missing window: null stays null and no click happens. The key
    // counts as handled either way.
    if (auto* pxBasic = dynamic_cast<CBasicButton*>(pxButton); pxBasic != nullptr) {
        pxBasic->DoOnClick();
    }
    return true;
}

void CFrameWindow::OnClose()
{
    Destroy();
}

// A script method replaces the built-in close. OnClose runs only when the script has no such
// method, so any other outcome, a failed call included, leaves the window undestroyed here.
void CFrameWindow::FireOnClose()
{
    if (CallControlCallback(m_xOnClose) == kiScriptNoMethod) {
        OnClose();
    }
}

// Loading happens at once, so stored settings override a position or size set before this call.
void CFrameWindow::SetUniqueSettingName(const YStr& p_krName)
{
    m_sSettingName = p_krName;
    LoadSettings();
}

void CFrameWindow::LoadSettings()
{
    const CPropDB::CNode* pkNode = CWindowMgr::Get().GetWindowSettings(m_sSettingName, false);
    if (pkNode == nullptr) {
        return;
    }
    // Positions may be negative, sizes may not. Once a node exists, a key it lacks falls back to 0
    // for a position and 100 for a size.
    SetPos(FwSettingValue(*pkNode, "pos_x", 0, -kiSettingMaxExtent),
           FwSettingValue(*pkNode, "pos_y", 0, -kiSettingMaxExtent));
    SetWidth(FwSettingValue(*pkNode, "width", 100, 0));
    SetHeight(FwSettingValue(*pkNode, "height", 100, 0));
}

void CFrameWindow::SaveSettings()
{
    CPropDB::CNode* pxNode = CWindowMgr::Get().GetWindowSettings(m_sSettingName, true);
    if (pxNode == nullptr) {
        return;
    }
    const YPnt xPos = GetPos();
    pxNode->SetValueI("pos_x", xPos.x);
    pxNode->SetValueI("pos_y", xPos.y);
    pxNode->SetValueI("width", GetWidth());
    pxNode->SetValueI("height", GetHeight());
}

// Saving comes first because it reads the position and size from the window that the base class is
// about to delete.
void CFrameWindow::Delete()
{
    SaveSettings();
    CFrame::Delete();
}

}  // namespace Weve
