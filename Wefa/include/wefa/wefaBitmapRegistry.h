#pragma once
// The process-wide bitmap registry: each file is loaded once under the name
// it was asked by, scaled by the autoscale patterns, and shared until
// someone writes to it.
#include "wefa/wefaBitmap.h"

#include <memory>
#include <vector>

class YImage;

namespace Weve {

class CBitmapLoader
{
public:
    virtual ~CBitmapLoader() = default;
    // True when it filled the store's size and pixels.
    virtual bool Load(const YStr& p_krName, CBitmapData& po_rxStore) = 0;
};

// Files by name below the resource folder; other names are refused.
class CBitmapFileLoader : public CBitmapLoader
{
public:
    bool Load(const YStr& p_krName, CBitmapData& po_rxStore) override;
    // Packs the image into the store: checkerboard dithered when dithering
    // is on and the image is 32 pixels or more in a direction.
    static bool PackImage(YImage& p_rxImage, bool p_bDither, CBitmapData& po_rxStore);
    // Error diffusion to 16 levels per channel, in place (8-bit channels).
    static void DiffuseImage(YImage& p_rxImage);
    // Where "Wefa/DitherBitmaps" comes from: the global configuration on
    // Windows (created true when missing), natively always true. Null
    // restores it; returns the source used before.
    using DitherSourceFunc = bool (*)();
    static DitherSourceFunc SetDitherSource(DitherSourceFunc p_pfSource);
    // The folder names are confined to; empty (the default) is the working
    // folder.
    static void SetResourceFolder(const YStr& p_krFolder);
};

// The images compiled into the program.
class CBuiltinImageLoader : public CBitmapLoader
{
public:
    bool Load(const YStr& p_krName, CBitmapData& po_rxStore) override;
    static int32_t NumImages();
};

class CBitmapRegistry
{
public:
    static constexpr const char* kpkLogChannel = "Wefa.Bitmap";

    static CBitmapRegistry& Get();

    void Acquire(const YStr& p_krName, CBitmap& p_rxHandle, bool p_bQuiet);
    void CreateUnnamed(int32_t p_iWidth, int32_t p_iHeight, CBitmap& p_rxHandle);
    bool MakeUnique(CBitmap& p_rxHandle);
    void Release(CBitmap& p_rxHandle);
    void AddAutoscaleAbs(const YStr& p_krPattern, int32_t p_iWidth, int32_t p_iHeight);
    void AddAutoscaleRel(const YStr& p_krPattern, float p_fFactorX, float p_fFactorY);
    bool FindAutoscale(const YStr& p_krName, int32_t& p_riWidth, int32_t& p_riHeight) const;

    int32_t NumEntries() const { return static_cast<int32_t>(m_asNames.size()); }
    // Test seam: the registry's store of a name, or null.
    CBitmapData* FindStore(const YStr& p_krName) const;

private:
    CBitmapRegistry();
    int32_t FindIndex(const CBitmapData* p_pkStore) const;
    static YStr NewUniqueName();

    struct SAutoscale
    {
        YStr m_sPattern;
        int32_t m_iWidth = 0;
        int32_t m_iHeight = 0;
        float m_fFactorX = 0.0f;
        float m_fFactorY = 0.0f;
    };

    std::vector<YStr> m_asNames;
    std::vector<CBitmapData*> m_apxStores;
    std::vector<std::unique_ptr<CBitmapLoader>> m_apxLoaders;
    std::vector<SAutoscale> m_axAutoscale;
};

}  // namespace Weve
