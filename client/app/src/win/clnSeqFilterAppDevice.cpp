/*
 * Supplies the sequence screen filters with the desktop's skin and interface colour and tells them
 * whether video covers the screen.
 */
#include "clnApp/win/clnSeqFilterAppDevice.h"

#include "clnApp/clnClientMode.h"
#include "clnApp/win/clnClientApp.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindow.h"
#include "yem/yColor.h"

namespace cln {

const Weve::CVisualization* CSeqFilterAppDevice::GetSkin() const
{
    const CClient* pkMode = m_rxApp.GetMode();
    Weve::CWindow* pxDesktop = pkMode != nullptr ? pkMode->GetDesktopWindow() : nullptr;
    Weve::CDevAbstraction* pxDevice = pxDesktop != nullptr ? pxDesktop->GetDevice() : nullptr;
    // A device can only have come from a desktop window, so testing pxDevice also covers the use
    // of pxDesktop below.
    return pxDevice != nullptr
               ? Weve::CVisualizationMgr::Get().GetVisualization(pxDevice, pxDesktop->GetVisualizationId())
               : nullptr;
}

bool CSeqFilterAppDevice::GetDesktopColour(uint32_t& po_riColour) const
{
    // The colour belongs to the UI manager, but without a mode it is reported as not available and
    // po_riColour stays unchanged.
    if (m_rxApp.GetMode() == nullptr) {
        return false;
    }
    po_riColour = m_rxApp.GetUIMgr().GetUIColor().GetARGB();
    return true;
}

void CSeqFilterAppDevice::SetDesktopColour(uint32_t p_iColour)
{
    m_rxApp.GetUIMgr().SetUIColor(YColor(p_iColour));
}

bool CSeqFilterAppDevice::IsVideoFullScreen() const
{
    return m_rxApp.GetBinkRenderer().IsCovering();
}

}  // namespace cln
