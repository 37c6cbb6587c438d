#pragma once
// Card bitmaps: interface pictures composed at run time from pieces ("blend
// sources") cut out of source pictures, following a short text, the blend
// specification. The manager keeps the blend sources, reads them from a
// definition file or its binary cache, and composes each specification once.
#include "clnGui/clnCardTables.h"
#include "wefa/wefaBitmap.h"
#include "yem/DynArray.h"
#include "yem/yRefPtr.h"
#include "yem/yStr.h"
#include "zem/zemScriptLives.h"
#include "zsl/zslBindCall.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cln {

// One composed bitmap. Shared by the manager and every CCardBitmap that
// points at it, so a value kept after its manager is gone still gives it.
class CCardBitmapEntry : public YRefCounted
{
public:
    CCardBitmapEntry(const YStr& p_krSpec, const Weve::CBitmapPtr& p_krBitmap)
        : m_sSpec(p_krSpec), m_xBitmap(p_krBitmap)
    {
    }

    // How many CCardBitmap values point here; informative only.
    int32_t m_iUseCount = 0;
    YStr m_sSpec;
    Weve::CBitmapPtr m_xBitmap;
};

// A counted reference to a composed bitmap, or null.
class CCardBitmap
{
public:
    CCardBitmap() = default;
    explicit CCardBitmap(CCardBitmapEntry* p_pxEntry);
    CCardBitmap(const CCardBitmap& p_krOther);
    CCardBitmap& operator=(const CCardBitmap& p_krOther);
    ~CCardBitmap();

    // The entry's bitmap with one more reference; null for a null value.
    Weve::CBitmapPtr GetBitmap() const;
    bool IsNull() const { return m_xEntry.Get() == nullptr; }
    CCardBitmapEntry* GetEntry() const { return m_xEntry.Get(); }

    // Script wrappers of the value die with it.
    ZEM::CRecordLife m_xScriptLife;

private:
    void Attach(CCardBitmapEntry* p_pxEntry);
    void Detach();

    YRefPtr<CCardBitmapEntry> m_xEntry;
};

class CCardBitmapMgr
{
public:
    static constexpr const char* kpkCacheFile = "cardbitmapcache.bin";

    CCardBitmapMgr();
    ~CCardBitmapMgr();
    CCardBitmapMgr(const CCardBitmapMgr&) = delete;
    CCardBitmapMgr& operator=(const CCardBitmapMgr&) = delete;

    // Backslashes become slashes; a path of two or more characters gets a
    // final "/".
    void SetBasePath(const YStr& p_krPath);
    const YStr& GetBasePath() const { return m_sBasePath; }

    void AllocBlendSource(const YStr& p_krName);
    bool BlendSourceExists(const YStr& p_krName) const;
    bool DefineBlendSource(const YStr& p_krName, int32_t p_iLevel, const YStr& p_krFileName, const YRct& p_krRect,
                           const YPnt& p_krOffset);
    void FreeBlendSource(const YStr& p_krName);

    // The composed bitmap of the specification; null when it gives none.
    CCardBitmap GetBlendBitmap(const YStr& p_krSpec);
    // The same as a value the manager keeps while it lives (one per
    // specification, set again on every call), for callers that hold it by
    // address; null when the specification gives none.
    CCardBitmap* GetKeptBlendBitmap(const YStr& p_krSpec);

    // Reads the definition file below the base path, or its cached result.
    bool LoadBlendSourcesFromDefFile(const YStr& p_krFileName);

    // The loaded picture of a file below the base path (32 bits), null when
    // it cannot be had; a failed load is not retried.
    const YImage* GetSourcePic(const YStr& p_krFileName);

    // Where the cache lives: default the configuration's temporary folder.
    void SetCacheFolder(const YStr& p_krFolder) { m_sCacheFolder = p_krFolder; }
    YStr GetCachePath() const;

    const SCardTables& GetTables() const { return *m_pxTables; }
    int32_t NumComposed() const { return static_cast<int32_t>(m_vxComposed.size()); }
    int32_t NumSourcePics() const { return static_cast<int32_t>(m_vxSourcePics.size()); }
    // Whether the last successful LoadBlendSourcesFromDefFile took the cache.
    bool LastLoadUsedCache() const { return m_bLastFromCache; }

    // Composes without caching: the canvas before conversion, or false
    // (nothing, or failure when po_rbFailed is set).
    bool ComposeCanvas(const YStr& p_krSpec, YImage& po_rxCanvas, bool& po_rbFailed) const;

private:
    struct SSourcePic
    {
        YStr m_sName;
        YImage m_xImage;
    };

    CCardBitmapEntry* ComposeBitmap(const YStr& p_krSpec) const;
    bool ReadDefLines(FILE* p_pxFile, const YStr& p_krFileName);
    bool ReadDefLine(const DynArray<YStr>& p_krWords, YStr& po_rsError);
    bool TakeCache(const YStr& p_krFullPath, uint64_t p_iTime);
    void WriteCache() const;

    std::vector<SSourcePic> m_vxSourcePics;
    YStr m_sBasePath;
    YStr m_sDefPath;
    uint64_t m_iDefTime = 0;
    YStr m_sCurrentPic;
    std::unique_ptr<SCardTables> m_pxTables;
    std::vector<YRefPtr<CCardBitmapEntry>> m_vxComposed;
    // GetKeptBlendBitmap's values, by index in m_vxComposed.
    std::vector<std::unique_ptr<CCardBitmap>> m_vxKept;
    // Specification -> index in m_vxComposed: the same texts as the list,
    // viewed in the entries' own strings (which never change).
    std::unordered_map<std::string_view, int32_t> m_xComposedIndex;
    YStr m_sCacheFolder;
    bool m_bLastFromCache = false;
};

}  // namespace cln

template <>
struct CZslNativeLife<cln::CCardBitmap>
{
    static CClassInstance::CLifePtr Of(const cln::CCardBitmap* p_pkBitmap) { return p_pkBitmap->m_xScriptLife.Get(); }
};
