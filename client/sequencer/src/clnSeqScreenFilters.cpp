/*
 * Holds four screen filters and passes resource setup, release and drawing on to them in index
 * order: bitmap, wide screen, subtitle, fade. Fade therefore renders last, after the subtitle.
 */
#include "clnSeq/clnSeqScreenFilters.h"

namespace cln {

CSeqScreenFilters::CSeqScreenFilters()
    : m_pxBitmap(new CFXSeqFilterBitmap()),
      m_pxWideScreen(new CFXSeqFilterWideScreen()),
      m_pxSubTitle(new CFXSeqFilterSubTitle()),
      m_pxFade(new CFXSeqFilterFade())
{
}

// Each index below kiFilters needs a case here, because the loops use the result without a null
// check.
Vesk::CFXRenderFilter* CSeqScreenFilters::GetFilter(int32_t p_iIndex) const
{
    switch (p_iIndex) {
    case 0:
        return m_pxBitmap.Get();
    case 1:
        return m_pxWideScreen.Get();
    case 2:
        return m_pxSubTitle.Get();
    case 3:
        return m_pxFade.Get();
    default:
        return nullptr;
    }
}

void CSeqScreenFilters::InitRsc()
{
    for (int32_t i = 0; i < kiFilters; ++i) {
        GetFilter(i)->InitRsc();
    }
}

void CSeqScreenFilters::ReleaseRsc()
{
    for (int32_t i = 0; i < kiFilters; ++i) {
        GetFilter(i)->ReleaseRsc();
    }
}

void CSeqScreenFilters::Render()
{
    for (int32_t i = 0; i < kiFilters; ++i) {
        GetFilter(i)->Render();
    }
}

}  // namespace cln
