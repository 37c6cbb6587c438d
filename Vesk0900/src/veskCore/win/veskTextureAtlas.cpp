/*
 * Packs texts into one page that exists twice: a staging texture in system memory that collects
 * the pixels, and the page texture that is drawn from. CreateStaging must succeed before Place can
 * add texts; both go through Blit, which writes to staging, updates the page and fills in the
 * text's rectangle. Around a device reset, ReleasePage and RecreatePage swap the page texture and
 * repoint the listed texts.
 */
#include "veskCore/win/veskTextureAtlas.h"

#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDXGTexture.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"

namespace Vesk {

CTextTexture::~CTextTexture() = default;

CTextureAtlas::~CTextureAtlas()
{
    Release();
}

bool CTextureAtlas::CreateStaging(CDXGDevice* p_pxDevice, int32_t p_iWidth, int32_t p_iHeight,
                                  const uint8_t* p_pkBitmap, CTextTexture* p_pxText)
{
    if (p_pxDevice == nullptr) {
        return false;
    }
    m_xStaging = p_pxDevice->CreateSysMemTexture(kiPageSize, kiPageSize, kFK_A8R8G8B8);
    if (!m_xStaging) {
        return false;
    }
    m_xPage = p_pxDevice->CreateTexture(kiPageSize, kiPageSize, 1, D3DFMT_A8R8G8B8, false);
    if (!m_xPage) {
        return false;
    }
    CTextShelf xShelf;
    if (!xShelf.Start(p_iWidth, p_iHeight) || !Blit(0, 0, p_iWidth, p_iHeight, p_pkBitmap, p_pxText)) {
        return false;
    }
    // Stored only after the first text has landed, so a failure leaves the old cursor in place.
    m_xShelf = xShelf;
    return true;
}

bool CTextureAtlas::Place(int32_t p_iWidth, int32_t p_iHeight, const uint8_t* p_pkBitmap, CTextTexture* p_pxText)
{
    if (!m_xPage || !m_xStaging) {
        return false;
    }
    // On a copy: the cursor only moves when the text really lands.
    CTextShelf xShelf = m_xShelf;
    int32_t iX = 0;
    int32_t iY = 0;
    if (!xShelf.Place(p_iWidth, p_iHeight, iX, iY) || !Blit(iX, iY, p_iWidth, p_iHeight, p_pkBitmap, p_pxText)) {
        return false;
    }
    m_xShelf = xShelf;
    return true;
}

bool CTextureAtlas::Blit(int32_t p_iX, int32_t p_iY, int32_t p_iWidth, int32_t p_iHeight, const uint8_t* p_pkBitmap,
                         CTextTexture* p_pxText)
{
    int32_t iPitch = 0;
    void* pBits = nullptr;
    if (!m_xStaging->LockRect(iPitch, pBits, true)) {
        return false;
    }
    BlitTextPixels(p_pkBitmap, p_iWidth, p_iHeight, static_cast<uint8_t*>(pBits), iPitch, p_iX, p_iY);
    m_xStaging->UnlockRect();
    // Staging keeps the pixels of the earlier texts too, which is what lets RecreatePage restore
    // the whole page with one update.
    m_xStaging->UpdateTexture(m_xPage.Get(), true);
    const float fPage = static_cast<float>(kiPageSize);
    p_pxText->m_xPageTexture = m_xPage;
    // Texture coordinates from 0 to 1: on a 128-pixel page, a 64 x 16 text at (32, 16) gets left
    // 0.25, top 0.125, right 0.75 and bottom 0.25.
    p_pxText->m_fLeft = static_cast<float>(p_iX) / fPage;
    p_pxText->m_fTop = static_cast<float>(p_iY) / fPage;
    p_pxText->m_fRight = static_cast<float>(p_iX + p_iWidth) / fPage;
    p_pxText->m_fBottom = static_cast<float>(p_iY + p_iHeight) / fPage;
    p_pxText->SetAtlas(this);
    // The list holds plain pointers, so a text must be removed before it is destroyed, or
    // PointTextsAtPage would write to freed memory.
    m_vpxTexts.AddEntry(p_pxText);
    return true;
}

bool CTextureAtlas::Remove(CTextTexture* p_pxText)
{
    const int32_t iIndex = m_vpxTexts.FindEntry(p_pxText);
    if (iIndex < 0) {
        // False here means that the text isn't on this page; it says nothing about the page being
        // empty.
        return false;
    }
    m_vpxTexts.DeleteEntry(iIndex);
    return m_vpxTexts.NumEntries() == 0;
}

void CTextureAtlas::ReleasePage()
{
    m_xPage = nullptr;
    // The texts hold references of their own, and Direct3D 9 refuses a reset while default pool
    // textures are still alive.
    PointTextsAtPage();
}

bool CTextureAtlas::RecreatePage(CDXGDevice* p_pxDevice)
{
    if (p_pxDevice == nullptr || !m_xStaging) {
        return false;
    }
    m_xPage = p_pxDevice->CreateTexture(kiPageSize, kiPageSize, 1, D3DFMT_A8R8G8B8, false);
    if (m_xPage) {
        m_xStaging->UpdateTexture(m_xPage.Get(), true);
    }
    // Runs after a failed creation too; the texts then hold a null page.
    PointTextsAtPage();
    return static_cast<bool>(m_xPage);
}

void CTextureAtlas::PointTextsAtPage()
{
    for (CTextTexture* pxText : m_vpxTexts) {
        pxText->m_xPageTexture = m_xPage;
    }
}

void CTextureAtlas::Release()
{
    m_xStaging = nullptr;
    m_xPage = nullptr;
    m_vpxTexts.Clear();
}

}  // namespace Vesk
