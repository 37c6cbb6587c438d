/*
 * Keeps the named blend sources from which card pictures are composed, and caches the results. A
 * name is registered by AllocBlendSource before DefineBlendSource can give it a cut-out for a
 * level; both write to the shared tables that composing reads. GetBlendBitmap composes a spec on
 * first request, indexes it by its text and afterwards hands out CCardBitmap handles to the same
 * entry, each counted in the entry's use count. Source pictures are also loaded once, and a failed
 * load is remembered.
 */
#include "clnGui/clnCardBitmapMgr.h"

#include "clnCardPlatform.h"
#include "clnCardLog.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"

#include <algorithm>

namespace cln {

namespace {

// The picture in 32 bits; one without alpha (JPEG, 24-bit TGA) is opaque,
// not invisible.
bool LoadSourcePicture(const YStr& p_krPath, YImage& po_rxImage)
{
    if (!po_rxImage.Load(p_krPath.c_str())) {
        return false;
    }
    // Has to be read before the conversion, which gives the image an alpha mask in any case.
    const bool bOpaque = po_rxImage.GetAlphaMask() == 0;
    if (!po_rxImage.ConvertFormat(0xFF0000, 0xFF00, 0xFF, 0xFF000000)) {
        return false;
    }
    for (int32_t i = 0; bOpaque && i < po_rxImage.GetPixelCount(); ++i) {
        // Alpha is the top byte of the 0xFF000000 mask, so it is the fourth byte of each pixel in
        // memory.
        po_rxImage.GetPixels()[i * 4 + 3] = 0xFF;
    }
    return true;
}

}  // namespace

CCardBitmap::CCardBitmap(CCardBitmapEntry* p_pxEntry)
{
    Attach(p_pxEntry);
}

CCardBitmap::CCardBitmap(const CCardBitmap& p_krOther)
{
    Attach(p_krOther.GetEntry());
}

CCardBitmap& CCardBitmap::operator=(const CCardBitmap& p_krOther)
{
    // Handles to the same entry need no change, which also covers self-assignment.
    if (p_krOther.GetEntry() != GetEntry()) {
        CCardBitmapEntry* pxNew = p_krOther.GetEntry();
        Detach();
        Attach(pxNew);
    }
    return *this;
}

CCardBitmap::~CCardBitmap()
{
    Detach();
}

Weve::CBitmapPtr CCardBitmap::GetBitmap() const
{
    return GetEntry() != nullptr ? GetEntry()->m_xBitmap : Weve::CBitmapPtr();
}

// Overwrites the held entry without lowering its count, so the handle must be new or detached.
void CCardBitmap::Attach(CCardBitmapEntry* p_pxEntry)
{
    m_xEntry = p_pxEntry;
    if (p_pxEntry != nullptr) {
        ++p_pxEntry->m_iUseCount;
    }
}

void CCardBitmap::Detach()
{
    if (GetEntry() != nullptr) {
        // The count goes down first, while the handle still leads to the entry.
        --GetEntry()->m_iUseCount;
    }
    m_xEntry = nullptr;
}

CCardBitmapMgr::CCardBitmapMgr() : m_pxTables(std::make_unique<SCardTables>()) {}

CCardBitmapMgr::~CCardBitmapMgr() = default;

void CCardBitmapMgr::SetBasePath(const YStr& p_krPath)
{
    m_sBasePath = p_krPath;
    m_sBasePath.Replace('\\', '/');
    const int32_t iLength = m_sBasePath.GetLength();
    // Turns "ui\cards" into "ui/cards/". An empty or one-character path gets no slash.
    if (iLength >= 2 && m_sBasePath.GetAt(iLength - 1) != '/') {
        m_sBasePath += '/';
    }
}

YStr CCardBitmapMgr::GetCachePath() const
{
    // Folder and file name are joined as they stand; no separator is added.
    return (m_sCacheFolder.IsEmpty() ? CardTempFolder() : m_sCacheFolder) + kpkCacheFile;
}

void CCardBitmapMgr::AllocBlendSource(const YStr& p_krName)
{
    // A known name keeps its existing levels; allocating it again does not reset them.
    if (m_pxTables->FindSource(p_krName) >= 0) {
        return;
    }
    CBlendSource xSource;
    xSource.m_sName = p_krName;
    m_pxTables->m_vxSources.push_back(std::move(xSource));
    // The name maps to a position in m_vxSources, which is the last one now that the source has
    // been appended.
    m_pxTables->m_xNames.Set(p_krName, static_cast<int32_t>(m_pxTables->m_vxSources.size()) - 1);
}

bool CCardBitmapMgr::BlendSourceExists(const YStr& p_krName) const
{
    return m_pxTables->FindSource(p_krName) >= 0;
}

const YImage* CCardBitmapMgr::GetSourcePic(const YStr& p_krFileName)
{
    for (const SSourcePic& krPic : m_vxSourcePics) {
        if (krPic.m_sName.CompareNoCase(p_krFileName.c_str()) == 0) {
            return krPic.m_xImage.GetWidth() > 0 ? &krPic.m_xImage : nullptr;
        }
    }
    // The entry is added before loading, so a refused or unreadable picture stays listed with no
    // width. Later calls find it, in any letter case, and return null without another attempt or
    // log line.
    m_vxSourcePics.push_back(SSourcePic{p_krFileName, YImage()});
    YImage& rxImage = m_vxSourcePics.back().m_xImage;
    YStr sPath;
    if (!YConfinePath(m_sBasePath.c_str(), p_krFileName.c_str(), sPath)) {
        YLogHook::Log(kpkCardChannel, kiLogWarn, "picture name '%s' refused: it leaves %s", p_krFileName.c_str(),
                      m_sBasePath.c_str());
        return nullptr;
    }
    if (!LoadSourcePicture(sPath, rxImage)) {
        // Loading may succeed and the conversion fail; without this the leftover width would make
        // the next call return the unconverted picture.
        rxImage.Free();
        YLogHook::Log(kpkCardChannel, kiLogWarn, "Can't load %s", sPath.c_str());
        return nullptr;
    }
    return rxImage.GetWidth() > 0 ? &rxImage : nullptr;
}

// The checks come before the first change to the tables, so a rejected definition leaves sources,
// cut-outs and level sizes as they were.
bool CCardBitmapMgr::DefineBlendSource(const YStr& p_krName, int32_t p_iLevel, const YStr& p_krFileName,
                                       const YRct& p_krRect, const YPnt& p_krOffset)
{
    if (p_iLevel < kiCardMinLevel || p_iLevel > kiCardMaxLevel) {
        YLogHook::Log(kpkCardChannel, kiLogWarn, "Invalid level: %d", p_iLevel);
        return false;
    }
    const int32_t iSource = m_pxTables->FindSource(p_krName);
    if (iSource < 0) {
        YLogHook::Log(kpkCardChannel, kiLogWarn, "BlendSource %s was not found.", p_krName.c_str());
        return false;
    }
    const YImage* pkPic = GetSourcePic(p_krFileName);
    if (pkPic == nullptr) {
        YLogHook::Log(kpkCardChannel, kiLogWarn, "SourcePic %s not found.", p_krFileName.c_str());
        return false;
    }
    const YRct& r = p_krRect;
    // An inverted rectangle would make a cut-out of negative size.
    if (r.left < 0 || r.top < 0 || r.right > pkPic->GetWidth() || r.bottom > pkPic->GetHeight() || r.right < r.left ||
        r.bottom < r.top) {
        YLogHook::Log(kpkCardChannel, kiLogWarn, "source rect (%d,%d,%d,%d) exceeds image dimensions of %s.", r.left,
                      r.top, r.right, r.bottom, p_krFileName.c_str());
        return false;
    }
    SCardTables& rxTables = *m_pxTables;
    const int32_t iWidth = r.right - r.left, iHeight = r.bottom - r.top;
    if (p_iLevel >= 0) {
        YPnt& rxSize = rxTables.m_axLevelSizes[static_cast<size_t>(p_iLevel)];
        // Each axis grows on its own: cut-outs of 40x60 and 50x30 give the level a canvas of
        // 50x60. Negative levels have no slot here and get their size when composed.
        rxSize = YPnt(std::max(rxSize.x, iWidth), std::max(rxSize.y, iHeight));
    }
    // Definitions with the same file name, rectangle and offset share one cut-out.
    const YStr sKey = YStr::Create("%s,%i,%i,%i,%i,%i,%i", p_krFileName.c_str(), r.left, r.top, r.right, r.bottom,
                                   p_krOffset.x, p_krOffset.y);
    int32_t iCutOut = -1;
    if (!rxTables.m_xCutOutKeys.Find(sKey, iCutOut)) {
        iCutOut = static_cast<int32_t>(rxTables.m_vxCutOuts.size());
        rxTables.m_xCutOutKeys.Set(sKey, iCutOut);
        YImage& rxCut = rxTables.m_vxCutOuts.emplace_back();
        // If no image can be created, the entry stays without pixels, so that the index just
        // stored remains valid.
        if (rxCut.Create(iWidth, iHeight, 32)) {
            pkPic->Scale(rxCut, r, YRct(0, 0, iWidth, iHeight));
        }
    }
    rxTables.m_vxSources[static_cast<size_t>(iSource)].Set(p_iLevel, iCutOut, p_krOffset);
    return true;
}

void CCardBitmapMgr::FreeBlendSource(const YStr& p_krName)
{
    const int32_t iSource = m_pxTables->FindSource(p_krName);
    if (iSource < 0) {
        return;
    }
    SCardTables& rxTables = *m_pxTables;
    rxTables.m_vxSources.erase(rxTables.m_vxSources.begin() + iSource);
    rxTables.m_xNames.Remove(p_krName);
    // Erasing moved the later sources down by one, so their stored positions must follow: after
    // removing source 2, the values 3 and 4 become 2 and 3. Cut-outs are left in place because
    // keys and other sources refer to them by index.
    for (int32_t iBucket = 0; iBucket < YStrHash<int32_t>::kiBuckets; ++iBucket) {
        for (YStrHashEntry<int32_t>& rxEntry : rxTables.m_xNames.GetBucket(iBucket)) {
            if (rxEntry.m_xValue > iSource) {
                --rxEntry.m_xValue;
            }
        }
    }
}

CCardBitmap CCardBitmapMgr::GetBlendBitmap(const YStr& p_krSpec)
{
    // The text is matched exactly, so two specs that differ only in spacing are composed and kept
    // separately.
    const auto xFound = m_xComposedIndex.find(std::string_view(p_krSpec.c_str(), p_krSpec.GetLength()));
    if (xFound != m_xComposedIndex.end()) {
        return CCardBitmap(m_vxComposed[static_cast<size_t>(xFound->second)].Get());
    }
    CCardBitmapEntry* pxEntry = ComposeBitmap(p_krSpec);
    // A failure is not stored, so the same spec is tried again on the next request.
    if (pxEntry == nullptr) {
        return CCardBitmap();
    }
    // The index key is a view into the entry's own text, not the caller's, so that text must stay
    // unchanged for as long as the index holds it.
    const YStr& krKept = pxEntry->m_sSpec;
    m_xComposedIndex.emplace(std::string_view(krKept.c_str(), krKept.GetLength()),
                             static_cast<int32_t>(m_vxComposed.size()));
    m_vxComposed.emplace_back(pxEntry);
    return CCardBitmap(pxEntry);
}

// Returns a handle owned by the manager, one for each composed spec. It also counts as a use of
// the entry.
CCardBitmap* CCardBitmapMgr::GetKeptBlendBitmap(const YStr& p_krSpec)
{
    const CCardBitmap xBitmap = GetBlendBitmap(p_krSpec);
    if (xBitmap.IsNull()) {
        return nullptr;
    }
    const auto xFound = m_xComposedIndex.find(std::string_view(p_krSpec.c_str(), p_krSpec.GetLength()));
    // The search cannot miss: a non-null bitmap means that GetBlendBitmap found or added this
    // spec.
    const size_t iIndex = static_cast<size_t>(xFound->second);
    if (m_vxKept.size() < m_vxComposed.size()) {
        // m_vxKept runs parallel to m_vxComposed. Its handles are allocated separately, so growing
        // the vector leaves pointers returned earlier valid.
        m_vxKept.resize(m_vxComposed.size());
    }
    if (m_vxKept[iIndex] == nullptr) {
        m_vxKept[iIndex] = std::make_unique<CCardBitmap>();
    }
    *m_vxKept[iIndex] = xBitmap;
    return m_vxKept[iIndex].get();
}

}  // namespace cln
