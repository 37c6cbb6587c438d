#pragma once
// UI bitmaps: 16-bit ARGB4444 pixels (bits 12-15 alpha, 8-11 red, 4-7
// green, 0-3 blue), shared by name through the bitmap registry and copied
// when written.
#include "wefa/wefaScriptLife.h"
#include "yem/yColor.h"
#include "yem/yRect.h"
#include "yem/yRefPtr.h"
#include "yem/yStr.h"
#include "zsl/zslBindCall.h"

#include <cstdint>

class YImage;

namespace Weve {

// Nibble v widens to 17 * v.
inline YColor WidenPixel4444(uint16_t p_iPixel)
{
    const uint32_t i = p_iPixel;
    return YColor(((i >> 12) & 0xF) * 0x11000000u | ((i >> 8) & 0xF) * 0x110000u | ((i >> 4) & 0xF) * 0x1100u |
                  (i & 0xF) * 0x11u);
}

// Keeps the high nibble of each channel.
inline uint16_t NarrowColor4444(const YColor& p_krColor)
{
    return static_cast<uint16_t>((p_krColor.GetAlpha() >> 4) << 12 | (p_krColor.GetRed() >> 4) << 8 |
                                 (p_krColor.GetGreen() >> 4) << 4 | (p_krColor.GetBlue() >> 4));
}

// The shared pixel store of a registry entry.
struct CBitmapData
{
    int32_t m_iRefCount = 0;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    int32_t m_iPixelCount = 0;
    uint16_t* m_pPixels = nullptr;

    // Sizes above these are refused (0 x 0 and a log line).
    static constexpr int32_t kiMaxSide = 16384;
    static constexpr int32_t kiMaxPixels = 1 << 26;
    // Sets the size and a new (zeroed) pixel array, freeing the old one;
    // an unsound size gives 0 x 0 and false.
    bool Allocate(int32_t p_iWidth, int32_t p_iHeight, const char* p_pkWhat);
    void FreePixels();
};

class CBitmap : public YRefCounted
{
public:
    explicit CBitmap(const YStr& p_krFileName, bool p_bNoErrors = false);
    CBitmap(int32_t p_iXSize, int32_t p_iYSize, bool p_bClear);
    ~CBitmap() override;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    int32_t GetWidth() const { return m_pxData != nullptr ? m_pxData->m_iWidth : 0; }
    int32_t GetHeight() const { return m_pxData != nullptr ? m_pxData->m_iHeight : 0; }
    YPnt GetSize() const { return YPnt(GetWidth(), GetHeight()); }
    int32_t GetPixelCount() const { return m_pxData != nullptr ? m_pxData->m_iPixelCount : 0; }
    const uint16_t* GetPixels() const { return m_pxData != nullptr ? m_pxData->m_pPixels : nullptr; }
    const YStr& GetName() const { return m_sName; }

    // Makes the store private first and forgets the name; null without a
    // store the registry knows.
    uint16_t* GetPixelsForWrite();
    // Takes the image's size and pixels (top 4 bits of each channel; a
    // missing channel gives 0) into a private store.
    bool CopyFromImage(const YImage& p_krImage);

    CBitmapData* GetData() const { return m_pxData; }
    void SetData(CBitmapData* p_pxData) { m_pxData = p_pxData; }
    // Script wrappers that borrow the bitmap die with it (its last reference).
    const CClassInstance::CLifePtr& GetScriptLife() const { return m_xScriptLife.Get(); }

private:
    CBitmapData* m_pxData = nullptr;
    YStr m_sName;
    CScriptLife m_xScriptLife;
};

class CBitmapPtr : public YRefPtr<CBitmap>
{
public:
    using YRefPtr<CBitmap>::YRefPtr;
    using YRefPtr<CBitmap>::operator=;

    // Same name: nothing changes. Otherwise the old bitmap is released and
    // a non-empty name is loaded.
    void Create(const YStr& p_krFileName) { CreateNamed(p_krFileName, false); }
    void CreateNoErrors(const YStr& p_krFileName) { CreateNamed(p_krFileName, true); }
    CBitmap* GetBitmap() const { return Get(); }
    bool IsNull() const { return Get() == nullptr; }
    bool IsNotNull() const { return Get() != nullptr; }

private:
    void CreateNamed(const YStr& p_krFileName, bool p_bNoErrors);
};

// The images of a control's four visual states.
class CStateBitmaps
{
public:
    static constexpr int32_t kiStates = 4;
    ~CStateBitmaps() { Release(); }
    CBitmapPtr& operator[](int32_t p_iState) { return m_axState[p_iState]; }
    // From the last to the first.
    void Release();

private:
    CBitmapPtr m_axState[kiStates];
};

}  // namespace Weve

template <>
struct CZslNativeLife<Weve::CBitmap>
{
    static CClassInstance::CLifePtr Of(const Weve::CBitmap* p_pkBitmap) { return p_pkBitmap->GetScriptLife(); }
};
