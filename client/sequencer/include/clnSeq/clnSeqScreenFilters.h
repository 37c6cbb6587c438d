#pragma once
// The application's four sequencer screen filters, one reference each, in
// the order the post-effect chain draws them: bitmap, wide-screen,
// subtitle, fade.
#include "clnSeq/clnSeqFilterSubTitle.h"
#include "clnSeq/clnSeqFilters.h"
#include "clnSeq/clnSeqHost.h"
#include "yem/yRefPtr.h"

namespace cln {

class CSeqScreenFilters : public ISeqScreenFilters
{
public:
    CSeqScreenFilters();

    void ResetWideScreen() override { m_pxWideScreen->Reset(); }
    void ClearBitmapOverlay() override { m_pxBitmap->Clear(); }
    void EnableBitmapOverlay(bool p_bOn) override { m_pxBitmap->SetEnabled(p_bOn); }
    CFXSeqFilterFade* GetFade() override { return m_pxFade.Get(); }
    CFXSeqFilterWideScreen* GetWideScreen() override { return m_pxWideScreen.Get(); }
    CFXSeqFilterBitmap* GetBitmap() override { return m_pxBitmap.Get(); }
    CFXSeqFilterSubTitle* GetSubTitle() override { return m_pxSubTitle.Get(); }

    // In drawing order.
    static constexpr int32_t kiFilters = 4;
    Vesk::CFXRenderFilter* GetFilter(int32_t p_iIndex) const;
    // Around a device reset, and at start and end of the chain.
    void InitRsc();
    void ReleaseRsc();
    // Each in drawing order.
    void Render();

private:
    YRefPtr<CFXSeqFilterBitmap> m_pxBitmap;
    YRefPtr<CFXSeqFilterWideScreen> m_pxWideScreen;
    YRefPtr<CFXSeqFilterSubTitle> m_pxSubTitle;
    YRefPtr<CFXSeqFilterFade> m_pxFade;
};

}  // namespace cln
