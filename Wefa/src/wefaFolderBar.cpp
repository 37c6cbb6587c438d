// The folder button bars: their buttons, pictures and tooltips, the layout
// of the column and of the row, and their painting.
#include "wefa/wefaFolderBar.h"

#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"

#include <algorithm>

namespace Weve {

namespace {
// One row per button. The row order is also the button index that GetButtonHandle takes and the
// order in which the layout places the buttons.
struct SFolderBarButton
{
    const char* m_pkBitmap;
    const char* m_pkToolTip;
};
// clang-format off
constexpr SFolderBarButton kaxFbPlaces[] = {
    {"myfiles.tga",   "Eigene Dateien"},
    {"desktop.tga",   "Desktop"},
    {"workplace.tga", "Arbeitsplatz"},
    {"network.tga",   "Netzwerkumgebung"},
};
// The umlauts are spelled as UTF-8 bytes. A hex escape swallows every hex digit after it, which
// works here because r and s are none; a letter from a to f would need the literal split in two.
constexpr SFolderBarButton kaxFbTools[] = {
    {"folderup.tga",     "Aufw\xC3\xA4rts"},
    {"folderdelete.tga", "L\xC3\xB6schen"},
    {"foldernew.tga",    "Neues Verzeichnis anlegen"},
};
// clang-format on
}  // namespace

// Only kiPlaces gives the places bar; every other mode value gives the tools bar.
CFolderButtonBar::CFolderButtonBar(int32_t p_iMode) : m_bPlaces(p_iMode == kiPlaces)
{
    // Pointer and count must be picked by the same condition, since the loop walks a bare pointer
    // and the tables differ in length, four rows against three.
    const SFolderBarButton* pkFirst = m_bPlaces ? kaxFbPlaces : kaxFbTools;
    const size_t iCount = m_bPlaces ? std::size(kaxFbPlaces) : std::size(kaxFbTools);
    for (size_t i = 0; i < iCount; ++i) {
        auto* pxButton = new CButton();
        pxButton->SetBitmap(YStr(pkFirst[i].m_pkBitmap));
        pxButton->SetToolTipText(pkFirst[i].m_pkToolTip);
        // The bar keeps handles, not pointers, so each later access looks the button up again in
        // the window manager.
        m_aiButtons.push_back(pxButton->GetHandle());
        AddChild(pxButton);
    }
}

CFolderButtonBar::~CFolderButtonBar()
{
    // Only the stored handles are dropped; no button is deleted here.
    m_aiButtons.clear();
}

// An index outside 0 to NumButtons() - 1 yields handle 0 instead of reading past the vector.
CWindowHandle CFolderButtonBar::GetButtonHandle(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < NumButtons() ? m_aiButtons[static_cast<size_t>(p_iIndex)] : 0;
}

// The result is null when the lookup gives no window or one that is not a CButton, so both layout
// methods test it for each button.
CButton* CFolderButtonBar::GetButton(int32_t p_iIndex) const
{
    return dynamic_cast<CButton*>(CWindowMgr::Get().GetWindow(GetButtonHandle(p_iIndex)));
}

bool CFolderButtonBar::OnResize()
{
    const YRct xFrame = GetFrameSize();
    // The frame insets are taken off both sides, and the floor of 0 keeps a bar smaller than its
    // frame from passing negative sizes on.
    const int32_t iWidth = std::max(0, GetWidth() - xFrame.left - xFrame.right);
    const int32_t iHeight = std::max(0, GetHeight() - xFrame.top - xFrame.bottom);
    if (m_bPlaces) {
        LayoutPlaces(iWidth, iHeight);
    } else {
        LayoutTools();
    }
    return true;
}

// Square-ish buttons from the top: never taller than 11/12 of their width.
void CFolderButtonBar::LayoutPlaces(int32_t p_iWidth, int32_t p_iHeight)
{
    // With four buttons in 110 by 300 the height share is 75 and the width limit 100, so 75 wins;
    // at 600 high the share is 150 and the limit of 100 wins, leaving free space below. The
    // product is taken in 64 bits so that a large width cannot overflow, and max(1, ...) avoids
    // dividing by zero.
    const int32_t iHeight = std::min<int64_t>(p_iHeight / std::max(1, NumButtons()), int64_t{p_iWidth} * 11 / 12);
    for (int32_t i = 0; i < NumButtons(); ++i) {
        if (CButton* pxButton = GetButton(i); pxButton != nullptr) {
            pxButton->SetSize(p_iWidth, iHeight);
            pxButton->SetPos(0, iHeight * i);
        }
    }
}

// All take the size the first one gives itself, left to right.
void CFolderButtonBar::LayoutTools()
{
    CButton* pxFirst = GetButton(0);
    if (pxFirst == nullptr) {
        return;
    }
    // The first button must size itself before it is measured, because its size sets both the size
    // and the step of the whole row. The size of the bar plays no part.
    pxFirst->AutoSize(true);
    const int32_t iWidth = pxFirst->GetWidth();
    const int32_t iHeight = pxFirst->GetHeight();
    for (int32_t i = 0; i < NumButtons(); ++i) {
        if (CButton* pxButton = GetButton(i); pxButton != nullptr) {
            pxButton->SetSize(iWidth, iHeight);
            pxButton->SetPos(iWidth * i, 0);
        }
    }
}

void CFolderButtonBar::Paint(CPaintContext& p_rxContext)
{
    const CVisualization* pkSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    if (pkSkin == nullptr) {
        return;
    }
    const YRct xRect(0, 0, GetWidth(), GetHeight());
    pkSkin->FillBackground(p_rxContext, xRect, BG_Normal);
    if (m_bPlaces) {
        pkSkin->DrawFrame(p_rxContext, xRect, FT_TextBox, TP_Disabled);
    }
}

bool CFolderButtonBar::UpdateVisualization()
{
    const CVisualization* pkSkin =
        GetDevice() != nullptr ? CVisualizationMgr::Get().GetVisualization(GetDevice(), GetVisualizationId()) : nullptr;
    // Without a device or a skin the frame insets stay as they were, but the layout below still
    // runs.
    if (pkSkin != nullptr) {
        const YRct xInsets = pkSkin->GetFrameInsets(FT_TextBox);
        SetFrameSize(xInsets.left, xInsets.top, xInsets.right, xInsets.bottom);
    }
    // The layout comes after the insets are set, because OnResize subtracts them from the size of
    // the bar.
    OnResize();
    return CWindow::UpdateVisualization();
}

}  // namespace Weve
