// The game's help document view: card images by name and the height that
// follows the content.
#include "clnGui/clnUIVemlView.h"

#include "clnGui/clnUIFloatBox.h"
#include "wefa/wefaPaintContext.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cstring>

namespace cln {

namespace {

// The starting size; RelayoutIfDirty() keeps the width and replaces the height.
constexpr int32_t kiVemlViewWidth = 240;
constexpr int32_t kiVemlViewHeight = 20;

// The order matters: existing commas must become spaces before semicolons become commas, or the
// new commas would be lost too. "a+b;c,d" gives "a b,c d".
YStr VemlViewSeparators(const YStr& p_krText)
{
    YStr sSpec = p_krText;
    sSpec.Replace(',', ' ');
    sSpec.Replace('+', ' ');
    sSpec.Replace(';', ',');
    return sSpec;
}

}  // namespace

CUIVemlView::CUIVemlView()
{
    SetBackgroundType(Weve::BT_None);
    SetSize(kiVemlViewWidth, kiVemlViewHeight);
    SetFrame(false);
}

YStr CUIVemlView::SpecOfResName(const YStr& p_krText)
{
    return VemlViewSeparators(p_krText);
}

// Wraps the name as a layer with the frame layer after it: "x+y" gives "4,layer x y,layer
// info_crdframe_clear".
YStr CUIVemlView::SpecOfUnitName(const YStr& p_krText)
{
    return "4,layer " + VemlViewSeparators(p_krText) + ",layer info_crdframe_clear";
}

// Setting the same text again is skipped and causes no new layout.
void CUIVemlView::SetText(const YStr& p_krText)
{
    if (p_krText == m_sLastText) {
        return;
    }
    m_sLastText = p_krText;
    CWindow::SetText(p_krText);
}

// After a layout that did something, fits the height to the content and tells the parent, whose
// own arrangement may depend on it. Content 100 high with a frame of 2 above and 2 below gives
// 104.
bool CUIVemlView::RelayoutIfDirty()
{
    if (!CVemlView::RelayoutIfDirty()) {
        return false;
    }
    const YRct xFrame = HasFlag(Weve::WF_Frame) ? GetFrameSize() : YRct();
    SetSize(GetWidth(), GetTrueClientSize().y + xFrame.top + xFrame.bottom);
    if (Weve::CWindow* pxParent = GetParentWindow()) {
        pxParent->InvalidateContent();
    }
    m_bInitialized = true;
    return true;
}

// Calls the text box's painting directly, past any that CVemlView has.
void CUIVemlView::Paint(Weve::CPaintContext& p_rxContext)
{
    Weve::CTextFloatBox::Paint(p_rxContext);
}

bool CUIVemlView::UpdateVisualization()
{
    const bool bResult = CVemlView::UpdateVisualization();
    // The layout counts as outdated until RelayoutIfDirty() next does its work and sets the flag
    // again.
    if (GetDevice() != nullptr) {
        m_bInitialized = false;
    }
    return bResult;
}

// Whatever precedes the tag only makes the name unique.
int32_t CUIVemlView::GetImageIndex(const YStr& p_krName)
{
    // The whole name is the key, including what precedes the tag, so two names with the same card
    // part get separate entries.
    for (size_t i = 0; i < m_axImages.size(); ++i) {
        if (m_axImages[i].m_sName == p_krName) {
            return static_cast<int32_t>(i);
        }
    }
    // The resource tag is tried first and wins if a name contains both tags. Only the text after
    // the tag goes into the specification.
    const int32_t iRes = p_krName.Find(kpkResTag);
    if (iRes >= 0) {
        return AddCardImage(p_krName, SpecOfResName(p_krName.Mid(iRes + static_cast<int32_t>(std::strlen(kpkResTag)))),
                            true);
    }
    const int32_t iUnit = p_krName.Find(kpkUnitTag);
    if (iUnit >= 0) {
        return AddCardImage(p_krName,
                            SpecOfUnitName(p_krName.Mid(iUnit + static_cast<int32_t>(std::strlen(kpkUnitTag)))), false);
    }
    // The view's own look-up rule, over this list.
    return FindOrLoadImage(m_axImages, p_krName, GetCurrentFolder());
}

// The entry is added even when composing fails, so the next look-up finds the name and neither
// composes nor logs again.
int32_t CUIVemlView::AddCardImage(const YStr& p_krName, const YStr& p_krSpec, bool p_bLogFailure)
{
    Weve::STextFloatImage xEntry;
    xEntry.m_sName = p_krName;
    // Composing stands left of the && so that it runs in either case; the flag decides only about
    // the log entry.
    if (!ComposeImageEntry(xEntry, p_krSpec) && p_bLogFailure) {
        YLogHook::Log(YLogHook::kpkDebugger, kiLogError, "Fail");
    }
    m_axImages.push_back(xEntry);
    return static_cast<int32_t>(m_axImages.size()) - 1;
}

// The index is looked up by name for each drawing, which also loads a picture not yet measured.
void CUIVemlView::DrawImageItem(const Weve::CTextFloatItem& p_krItem, Weve::CPaintContext& p_rxContext,
                                const YRct& p_krRect)
{
    DrawListImage(m_axImages, GetImageIndex(p_krItem.m_sText), p_rxContext, p_krRect);
}

YPnt CUIVemlView::GetImageSize(const Weve::CTextFloatItem& p_krItem)
{
    return ListImageSize(m_axImages, GetImageIndex(p_krItem.m_sText));
}

}  // namespace cln
