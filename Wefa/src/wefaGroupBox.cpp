/*
 * Shows a labelled frame around a transparent client window that holds the contents. Both
 * constructors create the client first. UpdateVisualization takes the frame widths from the skin
 * and OnResize then fits the client inside them, while Paint leaves the frame and label to the
 * skin. The caption attribute is the window text itself.
 */
#include "wefa/wefaGroupBox.h"

#include "wefa/wefaPaintContext.h"
#include "wefa/wefaTransparentWindow.h"
#include "wefa/wefaVisMetrics.h"
#include "wefa/wefaVisualization.h"

#include <algorithm>

namespace Weve {

CGroupBox::CGroupBox()
{
    MakeClient();
    SetText("GroupBox");
}

CGroupBox::CGroupBox(const YPnt& p_krPos, const YStr& p_krCaption)
{
    MakeClient();
    SetPos(p_krPos);
    SetText(p_krCaption);
}

void CGroupBox::MakeClient()
{
    AdoptClient(new CTransparentWindow());
    SetFrame(true);
}

// Passed on to the client, so the contents go but the client window stays in place for new ones.
void CGroupBox::RemoveAllChildren()
{
    if (CWindow* pxClient = GetClientWindow(); pxClient != nullptr) {
        pxClient->RemoveAllChildren();
    }
}

void CGroupBox::DeleteAllChildren()
{
    if (CWindow* pxClient = GetClientWindow(); pxClient != nullptr) {
        pxClient->DeleteAllChildren();
    }
}

bool CGroupBox::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    if (p_krKey != "caption") {
        return CWindow::SetAttrib(p_krKey, p_krValue);
    }
    SetText(p_krValue);
    return true;
}

bool CGroupBox::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    if (p_krKey != "caption") {
        return CWindow::GetAttrib(p_krKey, po_rsValue);
    }
    po_rsValue = GetText();
    return true;
}

bool CGroupBox::OnResize()
{
    if (CWindow* pxClient = GetClientWindow(); pxClient != nullptr) {
        const YRct xFrame = GetFrameSize();
        // A box smaller than its frame gets an empty client rather than a negative size: width 10
        // with 8 on each side gives 0.
        pxClient->SetSize(std::max(GetWidth() - xFrame.left - xFrame.right, 0),
                          std::max(GetHeight() - xFrame.top - xFrame.bottom, 0));
    }
    return true;
}

void CGroupBox::Paint(CPaintContext& p_rxContext)
{
    const CVisualization* pxSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    if (pxSkin != nullptr) {
        pxSkin->DrawGroupBox(p_rxContext, YRct(0, 0, GetWidth(), GetHeight()), GetText());
    }
}

bool CGroupBox::UpdateVisualization()
{
    CWindow::UpdateVisualization();
    CDevAbstraction* pxDevice = GetDevice();
    const CVisualization* pxSkin =
        pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr;
    if (pxSkin != nullptr) {
        const int32_t* pkMetrics = pxSkin->GetMetrics();
        SetFrameSize(pkMetrics[VM_GroupFrameLeft], pkMetrics[VM_GroupFrameTop], pkMetrics[VM_GroupFrameRight],
                     pkMetrics[VM_GroupFrameBottom]);
    }
    // New frame widths change the client area without changing the box size, so the client is
    // refitted explicitly.
    OnResize();
    return true;
}

YStr CGroupBox::GetClassDescription() const
{
    return YStr("CGroupBox Label = ") + GetText();
}

}  // namespace Weve
