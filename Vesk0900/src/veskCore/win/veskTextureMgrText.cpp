/*
 * Keeps rendered texts as shared, counted textures packed into atlas pages. CreateTextTexture
 * first looks for the same text, face and size; if there is none it paints the text into a bitmap,
 * enters it in the handle table and lets PlaceText find room on a page. The manager holds one
 * reference to each text and callers hold the others, so ReleaseHandle frees a text when only the
 * manager's is left. Handle 0 means failure throughout.
 */
#include "veskCore/veskTextLayout.h"
#include "veskCore/win/veskTextBitmap.h"
#include "veskCore/win/veskTextureAtlas.h"
#include "veskCore/win/veskTextureMgr.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace Vesk {

namespace {

constexpr int32_t kiTextFontWeight = 400;

}  // namespace

uint32_t CTextureMgr::FindTextTexture(const YStr& p_krText, const YStr& p_krFace, int32_t p_iSize)
{
    for (CTextTexture* pxText : m_vpxTexts) {
        if (pxText->m_iSize == p_iSize && pxText->m_sText == p_krText && pxText->m_sFace == p_krFace) {
            // A hit counts as a new holder, so each successful create needs its own ReleaseHandle.
            pxText->AddRef();
            return pxText->m_iHandle;
        }
    }
    return 0;
}

uint32_t CTextureMgr::CreateTextTexture(const YStr& p_krText, const YStr& p_krFace, int32_t p_iSize)
{
    if (p_krText.IsEmpty()) {
        return 0;
    }
    const uint32_t iFound = FindTextTexture(p_krText, p_krFace, p_iSize);
    if (iFound != 0) {
        return iFound;
    }
    CTextFont xFont;
    CTextBitmap xBitmap;
    if (!xFont.Create(p_krFace.c_str(), p_iSize, kiTextFontWeight) ||
        !xBitmap.Create(STextLayout::kiPageSize, STextLayout::kiPageSize)) {
        return 0;
    }
    STextLayout xLayout;
    {
        CGdiTextPainter xPainter(xBitmap, xFont);
        if (!xPainter.IsReady() || !LayoutText(xPainter, p_krText, xLayout)) {
            return 0;
        }
    }
    auto* pxText = new CTextTexture();
    // Two references from the start: one for the manager's table and one for the caller who gets
    // the handle.
    pxText->AddRef();
    pxText->AddRef();
    pxText->m_sText = p_krText;
    pxText->m_sFace = p_krFace;
    pxText->m_iSize = p_iSize;
    pxText->m_iWidth = xLayout.m_iWidth;
    pxText->m_iHeight = xLayout.m_iHeight;
    pxText->m_iLines = xLayout.m_iLines;
    uint32_t iHandle = m_xTextTable.Add(pxText);
    if (iHandle == 0) {
        // 0 is the failure value: take the slot's next generation instead.
        m_xTextTable.Release(iHandle);
        iHandle = m_xTextTable.Add(pxText);
    }
    if (iHandle == YHandleTable<CTextTexture*>::kiNoHandle) {
        YLogHook::Log(kpkLogChannel, kiLogWarn, "Text texture table full: '%s' not drawn", p_krText.c_str());
        delete pxText;
        return 0;
    }
    pxText->m_iHandle = iHandle;
    m_vpxTexts.AddEntry(pxText);
    if (!PlaceText(pxText, xBitmap.GetBits())) {
        // Dropping the caller's reference brings the count from 2 to 1, so ReleaseHandle also
        // takes the text out of the table and the list.
        ReleaseHandle(iHandle);
        return 0;
    }
    return iHandle;
}

bool CTextureMgr::PlaceText(CTextTexture* p_pxText, const uint8_t* p_pkBitmap)
{
    // Newest page first. A new page is made only when no existing one has room, and joins the list
    // only once its staging succeeded.
    for (int32_t i = m_vpxTextPages.NumEntries() - 1; i >= 0; --i) {
        if (m_vpxTextPages[i]->Place(p_pxText->m_iWidth, p_pxText->m_iHeight, p_pkBitmap, p_pxText)) {
            return true;
        }
    }
    auto* pxPage = new CTextureAtlas();
    if (!pxPage->CreateStaging(GetDevice(), p_pxText->m_iWidth, p_pxText->m_iHeight, p_pkBitmap, p_pxText)) {
        delete pxPage;
        return false;
    }
    m_vpxTextPages.AddEntry(pxPage);
    return true;
}

CTextTexture* CTextureMgr::GetTextTexture(uint32_t p_iHandle)
{
    CTextTexture** ppxText = m_xTextTable.Find(p_iHandle);
    return ppxText != nullptr ? *ppxText : nullptr;
}

void CTextureMgr::ReleaseHandle(uint32_t p_iHandle)
{
    CTextTexture* pxText = GetTextTexture(p_iHandle);
    // The table's own reference is never the caller's to drop.
    if (pxText == nullptr || pxText->GetRefCount() <= 1) {
        return;
    }
    pxText->Release();
    if (pxText->GetRefCount() > 1) {
        return;
    }
    CTextureAtlas* pxPage = pxText->GetAtlas();
    // Remove returning true tells that the page is to go too; it leaves the list before it is
    // deleted.
    if (pxPage != nullptr && pxPage->Remove(pxText)) {
        m_vpxTextPages.DeleteEntry(m_vpxTextPages.FindEntry(pxPage));
        delete pxPage;
    }
    // The handle and the list entry go first, since the last Release may destroy the text.
    m_xTextTable.Release(p_iHandle);
    m_vpxTexts.DeleteEntry(m_vpxTexts.FindEntry(pxText));
    pxText->Release();
}

void CTextureMgr::DropTextTable()
{
    // Holders still holding a text keep it; the manager's references go.
    for (CTextTexture* pxText : m_vpxTexts) {
        // The pages are deleted below, so a text that outlives this call must not keep a pointer
        // to one.
        pxText->SetAtlas(nullptr);
        pxText->Release();
    }
    m_vpxTexts.Clear();
    for (CTextureAtlas* pxPage : m_vpxTextPages) {
        delete pxPage;
    }
    m_vpxTextPages.Clear();
    m_xTextTable.Clear();
}

}  // namespace Vesk
