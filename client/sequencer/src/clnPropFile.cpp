/*
 * Lets the user choose a file for a property row and shows pictures in the property view. A click
 * on the button opens a modal file dialog; when that is confirmed, it finds the button by its
 * window handle and passes it the chosen file, which the button reports for its row. The picture
 * control loads an image from below the game's data root, scales it to a fixed square and draws
 * it, or a short note if loading failed.
 */
#include "clnPropFile.h"

#include "clnPropRows.h"
#include "clnSeq/clnItemPropView.h"
#include "clnSeq/clnSeqHost.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "yem/yImage.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"

namespace {

constexpr const char* kpkPropSequencesFolder = "/Data/Base/Sequences/";

// A dialog or pop-up of a row: on the mode's desktop, on top and modal.
bool PropShowModal(Weve::CWindow* p_pxWindow, const char* p_pkWhat)
{
    // Takes over the window it is given: without a desktop the window is deleted, so the caller
    // mustn't use its pointer after false.
    Weve::CWindow* pxDesktop = cln::ISeqHost::Get().GetDesktopWindow();
    if (pxDesktop == nullptr) {
        YLogHook::Log(CItemPropView::kpkLogChannel, kiLogWarn, "no desktop for the %s", p_pkWhat);
        delete p_pxWindow;
        return false;
    }
    pxDesktop->AddChild(p_pxWindow);
    Weve::CWindowMgr::Get().BringWindowToTop(p_pxWindow->GetHandle(), true);
    Weve::CWindowMgr::Get().SetModal(p_pxWindow);
    return true;
}

// Names below the game's root: a leading root or separator is dropped and
// the rest may not leave the root.
bool PropPicturePath(const YStr& p_krFile, YStr& po_rsPath)
{
    const YStr sRoot = cln::ISeqHost::Get().GetDataRoot();
    YStr sName = p_krFile;
    // With the root "C:/game", "C:/game/gfx/a.png" becomes "/gfx/a.png" here and "gfx/a.png" after
    // the trim. The root counts only at the very start of the name.
    if (!sRoot.IsEmpty() && sName.Find(sRoot.c_str()) == 0) {
        sName = sName.Mid(sRoot.GetLength());
    }
    sName.TrimLeft("/\\");
    return YConfinePath(sRoot.c_str(), sName.c_str(), po_rsPath);
}

}  // namespace

namespace cln {

// Shortens a path to the part after the sequences folder:
// "C:/game/Data/Base/Sequences/intro/a.seq" gives "intro/a.seq". A path without that folder is
// returned unchanged.
YStr PropSequencePath(const YStr& p_krPath)
{
    const int32_t iAt = p_krPath.Find(kpkPropSequencesFolder);
    if (iAt < 0) {
        return p_krPath;
    }
    return p_krPath.Mid(iAt + static_cast<int32_t>(std::char_traits<char>::length(kpkPropSequencesFolder)));
}

}  // namespace cln

CPropFileButton::CPropFileButton(int32_t p_iRow, const YStr& p_krFolder, const YStr& p_krFilters)
    : CPropFixedButton(YPnt(0, 0), YStr("...")),
      m_iRow(p_iRow),
      m_sFolder(p_krFolder.IsEmpty() ? cln::ISeqHost::Get().GetDataRoot() : p_krFolder),
      m_sFilters(p_krFilters.IsEmpty() ? YStr(kpkAllFiles) : p_krFilters)
{
}

bool CPropFileButton::OnClick()
{
    auto* pxDialog = new CPropFileDialog(GetHandle());
    pxDialog->SetType(Weve::CLoadSaveDialog::DT_Open);
    // The row's filters replace the dialog's own.
    pxDialog->ClearFilters();
    // Filters are separated by '|' and split into name and pattern at the first comma:
    // "Pictures,*.png" gives "Pictures" and "*.png". Without a comma the whole entry is the name
    // and the pattern stays empty.
    for (const YStr& krFilter : cln::PropSplit(m_sFilters, '|', true)) {
        const int32_t iComma = krFilter.Find(',');
        const YStr sPattern = iComma >= 0 ? krFilter.Mid(iComma + 1) : YStr();
        pxDialog->AddFilter(iComma >= 0 ? krFilter.Left(iComma) : krFilter, sPattern);
    }
    pxDialog->SetFilter(0);
    pxDialog->SetPath(m_sFolder);
    // Has to be the last use of pxDialog, which may be deleted in this call.
    PropShowModal(pxDialog, "file dialog");
    return true;
}

void CPropFileButton::FileChosen(const YStr& p_krPath)
{
    cln::PropReport(*this, m_iRow, cln::PropSequencePath(p_krPath));
}

bool CPropFileDialog::OnOpen()
{
    // The button is looked up by handle because it may be gone by now; the choice is then dropped
    // and the dialog still closes normally.
    auto* pxButton = dynamic_cast<CPropFileButton*>(Weve::CWindowMgr::Get().GetWindow(m_iButton));
    if (pxButton != nullptr) {
        pxButton->FileChosen(GetSelectedFile());
    }
    return true;
}

CPropPicture::CPropPicture(const YStr& p_krFile)
{
    SetSize(kiSide, kiSide);
    if (!Load(p_krFile)) {
        YLogHook::Log(CItemPropView::kpkLogChannel, kiLogWarn, "can't load pic file: '%s'", p_krFile.c_str());
    }
}

// m_xBitmap is set only after the last step has worked, so a failure on the way leaves it as it
// was.
bool CPropPicture::Load(const YStr& p_krFile)
{
    YStr sPath;
    YImage xImage;
    // The order matters: PropPicturePath fills sPath before the image is loaded from it, and the
    // pixels are brought to a 32-bit layout before they are scaled into a 32-bit image.
    if (p_krFile.IsEmpty() || !PropPicturePath(p_krFile, sPath) || !xImage.Load(sPath.c_str()) ||
        !xImage.ConvertFormat(0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u)) {
        return false;
    }
    YImage xScaled;
    // The whole picture is stretched to the square, so a 200 by 100 image loses its proportions.
    if (!xScaled.Create(kiSide, kiSide, 32) ||
        !xImage.Scale(xScaled, YRct(0, 0, xImage.GetWidth(), xImage.GetHeight()), YRct(0, 0, kiSide, kiSide))) {
        return false;
    }
    Weve::CBitmapPtr xBitmap(new Weve::CBitmap(kiSide, kiSide, true));
    if (!xBitmap->CopyFromImage(xScaled)) {
        return false;
    }
    m_xBitmap = xBitmap;
    return true;
}

void CPropPicture::Paint(Weve::CPaintContext& p_rxContext)
{
    PaintBackground(p_rxContext);
    const Weve::CVisualization* pxSkin =
        Weve::CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    // With a bitmap but no skin just the background appears; the note below is kept for a missing
    // bitmap.
    if (m_xBitmap.IsNotNull()) {
        if (pxSkin != nullptr) {
            pxSkin->DrawBitmap(p_rxContext, YPnt(0, 0), m_xBitmap.GetBitmap(), false);
        }
        return;
    }
    Weve::CFont* pxFont = pxSkin != nullptr ? pxSkin->GetFont(Weve::FONT_Normal) : nullptr;
    if (pxFont != nullptr) {
        p_rxContext.DrawText(pxFont, 20, 20, "no image", YColor(0xFF000000u));
    }
}
