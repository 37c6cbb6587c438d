// The push button's layout, painting and attributes.
#include "wefa/wefaButton.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisMetrics.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "wefaControlAttrib.h"

namespace Weve {

// m_xCaptionPos is the resting position worked out by OnResize. The pressed offset is added to it
// afresh on each call and never stored back, so repeated presses cannot make the caption drift.
void CButton::PlaceCaption(const CBitmapPtr& p_krBitmap, bool p_bPressedOffset)
{
    if (p_krBitmap.IsNull()) {
        m_xCaption.ClearBitmap();
    } else {
        m_xCaption.SetBitmap(p_krBitmap);
    }
    const YPnt xOffset = p_bPressedOffset ? m_xPressedOffset : YPnt(0, 0);
    m_xCaption.SetPos(m_xCaptionPos.x + xOffset.x, m_xCaptionPos.y + xOffset.y);
}

void CButton::UpdateBitmap()
{
    ShowStateBitmap(GetPressed());
}

// Chooses the picture, and with frame labels on the frame type, for the current state. Disabled
// comes before down, and down before hovered; a state whose picture is empty drops out of the
// choice. With m_bToggleBitmap the normal and down pictures swap roles: the button at rest shows
// ST_Down, the pressed one ST_Normal.
void CButton::ShowStateBitmap(bool p_bDown)
{
    if (!m_bUpdateOnHover) {
        return;
    }
    // The normal picture decides whether this is a picture button at all. Without it the other
    // state pictures are ignored and the caption is placed without a bitmap, moved by
    // m_xPressedOffset while down.
    if (m_axBitmaps[ST_Normal].IsNull()) {
        PlaceCaption(CBitmapPtr(), p_bDown);
        return;
    }
    int32_t iShown = m_bToggleBitmap ? ST_Down : ST_Normal;
    const YStr* pkFrame = &m_asFrameNames[0];
    // A disabled button without its own picture falls through to the down and hovered tests, so it
    // can still show one of those.
    if (!IsEnabled() && m_axBitmaps[ST_Disabled].IsNotNull()) {
        iShown = ST_Disabled;
    } else if (p_bDown && m_axBitmaps[ST_Down].IsNotNull()) {
        iShown = m_bToggleBitmap ? ST_Normal : ST_Down;
        pkFrame = &m_asFrameNames[2];
    } else if (m_bHovered && m_axBitmaps[ST_Hovered].IsNotNull()) {
        iShown = ST_Hovered;
        pkFrame = &m_asFrameNames[1];
    }
    // Reached with an empty picture when toggling is on, the button is at rest and no down picture
    // was loaded. ST_Normal is known to be filled here, because of the check at the top.
    if (m_axBitmaps[iShown].IsNull()) {
        iShown = ST_Normal;
    }
    if (m_bFrameLabels) {
        if (CStaticCtrlEx* pxFrame = GetFrameLabel(); pxFrame != nullptr) {
            pxFrame->SetFrameType(*pkFrame);
        }
    }
    // No offset for pictures: the pressed state is shown by the choice of picture, not by moving
    // it.
    PlaceCaption(m_axBitmaps[iShown], false);
}

// Fits the caption and the frame label into the area inside the frame. A button 100 wide with 4 on
// each side gives an inner width of 92.
bool CButton::OnResize()
{
    const YRct xFrame = GetFrameSize();
    const int32_t iWidth = GetWidth() - xFrame.left - xFrame.right;
    const int32_t iHeight = GetHeight() - xFrame.top - xFrame.bottom;
    m_xCaption.SetSize(iWidth, iHeight);
    if (CStaticCtrlEx* pxFrame = GetFrameLabel(); pxFrame != nullptr) {
        pxFrame->SetSize(iWidth, iHeight);
    }
    // The caption's size is read back after SetSize, so the centring uses the size it really took.
    // If it took the whole inner area, the position is 0, 0.
    m_xCaptionPos = YPnt((iWidth - m_xCaption.GetWidth()) / 2, (iHeight - m_xCaption.GetHeight()) / 2);
    UpdateBitmap();
    return true;
}

// Measures the caption first and then adds the skin's frame insets, so the outer size leaves room
// for both. A caption 60 wide with insets of 4 left and right asks for 68.
void CButton::AutoSize(bool p_bMayShrink)
{
    if (GetDevice() == nullptr) {
        return;
    }
    m_xCaption.AutoSize(true);
    YPnt xSize = m_xCaption.GetSize();
    if (HasFlag(WF_Frame)) {
        const CVisualization* pxSkin = CVisualizationMgr::Get().GetVisualization(GetDevice(), GetVisualizationId());
        const YRct xInsets = pxSkin != nullptr ? pxSkin->GetFrameInsets(FT_BtnUp) : YRct();
        xSize.x += xInsets.left + xInsets.right;
        xSize.y += xInsets.top + xInsets.bottom;
    }
    // The measured size is either taken as it is or handed on only as a lower bound.
    if (p_bMayShrink) {
        SetSize(xSize.x, xSize.y);
    } else {
        AssureMinSize(xSize);
    }
}

// Takes over the skin's values in a fixed order: frame size and size limits first, then AutoSize,
// then OnResize, which reads the frame size set here.
bool CButton::UpdateVisualization()
{
    CWindow::UpdateVisualization();
    const CVisualization* pxSkin =
        GetDevice() != nullptr ? CVisualizationMgr::Get().GetVisualization(GetDevice(), GetVisualizationId()) : nullptr;
    if (pxSkin != nullptr) {
        const YRct xInsets = pxSkin->GetFrameInsets(FT_BtnUp);
        SetFrameSize(xInsets.left, xInsets.top, xInsets.right, xInsets.bottom);
        // The skin's minimum and maximum button sizes apply only to a button that has no normal
        // picture and has m_bBitmapAutoSize set. The other branch also leaves m_xPressedOffset at
        // its earlier value.
        if (!m_bBitmapAutoSize || m_axBitmaps[ST_Normal].IsNotNull()) {
            SetMinSize(YPnt(0, 0));
            SetMaxSize(YPnt(-1, -1));
        } else {
            const int32_t* pkMetrics = pxSkin->GetMetrics();
            SetMinSize(YPnt(pkMetrics[VM_ButtonMinWidth], pkMetrics[VM_ButtonMinHeight]));
            SetMaxSize(YPnt(pkMetrics[VM_ButtonMaxWidth], pkMetrics[VM_ButtonMaxHeight]));
            m_xPressedOffset = YPnt(pkMetrics[VM_ButtonPressedX], pkMetrics[VM_ButtonPressedY]);
        }
    }
    AutoSize(false);
    // Called directly so that the caption is laid out for the new frame size even when AutoSize
    // left the button's size alone.
    OnResize();
    return true;
}

void CButton::Paint(CPaintContext& p_rxContext)
{
    // Runs before the base class paints, so that changes of the hovered, pressed or enabled state
    // since the last paint are already in the caption.
    UpdateBitmap();
    CWindow::Paint(p_rxContext);
    if (!HasFlag(WF_Frame)) {
        return;
    }
    const CVisualization* pxSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    if (pxSkin == nullptr) {
        return;
    }
    int32_t iFrame = FT_BtnUp;
    const CWindow* pxActive = CWindowMgr::Get().GetFocusWindow();
    // A disabled button keeps the raised frame whatever else holds; the last argument of DrawFrame
    // tells it apart. Keyboard focus on the button or on one of its descendants counts like
    // hovering, but being pressed comes first.
    if (!IsEnabled()) {
        iFrame = FT_BtnUp;
    } else if (GetPressed()) {
        iFrame = FT_BtnDown;
    } else if (m_bHovered || (pxActive != nullptr && pxActive->IsDescendantOf(GetHandle())) || pxActive == this) {
        iFrame = FT_BtnUpHovered;
    }
    pxSkin->DrawFrame(p_rxContext, YRct(0, 0, GetWidth(), GetHeight()), iFrame, IsEnabled() ? 0 : 1);
}

// Keys handled here answer true whatever comes of the value, so a picture that fails to load is
// not reported to the caller. Other keys go to CBasicButton, whose answer is passed on.
bool CButton::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    if (p_krKey == "caption") {
        SetCaption(p_krValue);
    } else if (p_krKey == "bitmap") {
        SetBitmap(p_krValue);
    } else if (p_krKey == "bitmapdown" || p_krKey == "bitmaphovered" || p_krKey == "bitmapdisabled") {
        const int32_t iState = p_krKey == "bitmapdown"      ? ST_Down
                               : p_krKey == "bitmaphovered" ? ST_Hovered
                                                            : ST_Disabled;
        // A refused or unloadable name leaves this state's picture empty, and ShowStateBitmap then
        // passes the state over.
        ControlLoadBitmap(m_axBitmaps[iState], p_krValue);
        BitmapsChanged();
    } else if (p_krKey == "wefaalpha") {
        m_xCaption.SetWefaAlpha(ControlAttribBool(p_krValue));
        InvalidateWindow();
    } else if (p_krKey == "togglebitmap") {
        SetToggleBitmap(ControlAttribBool(p_krValue));
    } else if (p_krKey == "textalign") {
        m_xCaption.SetTextAlign(YTextToInt32(p_krValue.c_str()));
    } else if (p_krKey == "sound") {
        if (p_krValue == "None") {
            SetSoundDisabled(true);
        } else {
            SetSound(p_krValue);
        }
    } else if (p_krKey == "soundfail") {
        SetSoundFailed(p_krValue);
    } else {
        return CBasicButton::SetAttrib(p_krKey, p_krValue);
    }
    return true;
}

bool CButton::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    if (p_krKey == "caption") {
        po_rsValue = GetCaption();
        return true;
    }
    return CWindow::GetAttrib(p_krKey, po_rsValue);
}

}  // namespace Weve
