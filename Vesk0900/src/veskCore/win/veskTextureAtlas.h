#pragma once
// Text pages: rendered texts packed into shared 128 x 128 textures. Each
// text is a CTextTexture that records its page and its rectangle on it.
#include "veskCore/veskTextShelf.h"

#include "yem/DynArray.h"
#include "yem/yRefPtr.h"
#include "yem/yStr.h"

#include <cstdint>

namespace Vesk {

class CDXGDevice;
class CDXGSysMemTexture;
class CDXGTexture;
class CTextureAtlas;

class CTextTexture : public YRefCounted
{
public:
    CTextTexture() = default;
    ~CTextTexture() override;

    void SetAtlas(CTextureAtlas* p_pxAtlas) { m_pxAtlas = p_pxAtlas; }
    CTextureAtlas* GetAtlas() const { return m_pxAtlas; }

    YRefPtr<CDXGTexture> m_xPageTexture;
    float m_fLeft = 0.0f;
    float m_fTop = 0.0f;
    float m_fRight = 0.0f;
    float m_fBottom = 0.0f;
    YStr m_sText;
    YStr m_sFace;
    int32_t m_iSize = 0;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    int32_t m_iLines = 0;
    uint32_t m_iHandle = 0;

private:
    CTextureAtlas* m_pxAtlas = nullptr;
};

class CTextureAtlas
{
public:
    static constexpr int32_t kiPageSize = CTextShelf::kiPageSize;

    CTextureAtlas() = default;
    ~CTextureAtlas();
    CTextureAtlas(const CTextureAtlas&) = delete;
    CTextureAtlas& operator=(const CTextureAtlas&) = delete;

    // Makes the page's textures and places the first text at (0, 0).
    bool CreateStaging(CDXGDevice* p_pxDevice, int32_t p_iWidth, int32_t p_iHeight, const uint8_t* p_pkBitmap,
                       CTextTexture* p_pxText);
    // A further text behind the last one; false when it does not fit, the
    // page has no textures or the staging texture can't be locked.
    bool Place(int32_t p_iWidth, int32_t p_iHeight, const uint8_t* p_pkBitmap, CTextTexture* p_pxText);
    // True when the page holds no text any more.
    bool Remove(CTextTexture* p_pxText);
    void Release();
    // Around a device reset: the page texture lives in the default pool and
    // must go; it comes back from the staging copy, which survives.
    void ReleasePage();
    bool RecreatePage(CDXGDevice* p_pxDevice);

    CDXGTexture* GetPageTexture() const { return m_xPage.Get(); }
    CDXGSysMemTexture* GetStaging() const { return m_xStaging.Get(); }
    const CTextShelf& GetShelf() const { return m_xShelf; }
    int32_t NumTexts() const { return m_vpxTexts.NumEntries(); }

private:
    void PointTextsAtPage();
    bool Blit(int32_t p_iX, int32_t p_iY, int32_t p_iWidth, int32_t p_iHeight, const uint8_t* p_pkBitmap,
              CTextTexture* p_pxText);

    YRefPtr<CDXGTexture> m_xPage;
    YRefPtr<CDXGSysMemTexture> m_xStaging;
    DynArray<CTextTexture*> m_vpxTexts;
    CTextShelf m_xShelf;
};

}  // namespace Vesk
