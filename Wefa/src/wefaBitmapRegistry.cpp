/*
 * Keeps the table of pixel stores as two parallel arrays, names and stores, which must change
 * together. Named requests share one store, loaded when first asked for; unnamed bitmaps and
 * private copies are entered under generated names. Each store counts its references, and Release
 * deletes it when the count reaches zero. The autoscale rules that the file loader consults are
 * held here too.
 */
#include "wefa/wefaBitmapRegistry.h"

#include "yem/yGuid.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"

#include <cstring>

namespace Weve {

CBitmapRegistry& CBitmapRegistry::Get()
{
    // The registry is never deleted, so handles destroyed while the program exits can still reach
    // it.
    static CBitmapRegistry* s_pxRegistry = new CBitmapRegistry();
    return *s_pxRegistry;
}

CBitmapRegistry::CBitmapRegistry()
{
    // Loaders are asked in this order, so a built-in image is used only if the file loader returns
    // false.
    m_apxLoaders.push_back(std::make_unique<CBitmapFileLoader>());
    m_apxLoaders.push_back(std::make_unique<CBuiltinImageLoader>());
}

// A sequential guid's text: 32 letters no file name can equal.
YStr CBitmapRegistry::NewUniqueName()
{
    static uint64_t s_iSerial = 0;
    ++s_iSerial;
    uint8_t aiBytes[CGuid::kiBytes] = {'W', 'e', 'f', 'a', 'B', 'm', 'p', 0};
    // The serial fills the second half of the guid behind a fixed first half, so each call yields
    // a different text.
    std::memcpy(aiBytes + 8, &s_iSerial, sizeof(s_iSerial));
    CGuid xGuid;
    xGuid.SetBytes(aiBytes);
    return xGuid.ToString();
}

// Gives -1 for a pointer that is not in the table, which callers take as nothing to do.
int32_t CBitmapRegistry::FindIndex(const CBitmapData* p_pkStore) const
{
    for (size_t i = 0; i < m_apxStores.size(); ++i) {
        if (m_apxStores[i] == p_pkStore) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

CBitmapData* CBitmapRegistry::FindStore(const YStr& p_krName) const
{
    for (size_t i = 0; i < m_asNames.size(); ++i) {
        if (m_asNames[i] == p_krName) {
            return m_apxStores[i];
        }
    }
    return nullptr;
}

// A name that fails to load is entered as well, with an empty store. Later requests find that
// store, so they neither run the loaders nor log again.
void CBitmapRegistry::Acquire(const YStr& p_krName, CBitmap& p_rxHandle, bool p_bQuiet)
{
    CBitmapData* pxStore = FindStore(p_krName);
    if (pxStore == nullptr) {
        pxStore = new CBitmapData();
        for (const auto& rpxLoader : m_apxLoaders) {
            if (rpxLoader->Load(p_krName, *pxStore)) {
                break;
            }
        }
        // Failure is judged by the pixels, not by the loaders' results, so an image without area
        // is reported too.
        if (pxStore->m_iPixelCount == 0 && !p_bQuiet) {
            YLogHook::Log(kpkLogChannel, kiLogError, "CBitmap(%s) failed!", p_krName.c_str());
        }
        m_asNames.push_back(p_krName);
        m_apxStores.push_back(pxStore);
    }
    ++pxStore->m_iRefCount;
    p_rxHandle.SetData(pxStore);
}

void CBitmapRegistry::CreateUnnamed(int32_t p_iWidth, int32_t p_iHeight, CBitmap& p_rxHandle)
{
    auto* pxStore = new CBitmapData();
    // A refused size leaves an empty store, which is registered and handed out all the same.
    pxStore->Allocate(p_iWidth, p_iHeight, "CBitmap");
    pxStore->m_iRefCount = 1;
    m_asNames.push_back(NewUniqueName());
    m_apxStores.push_back(pxStore);
    p_rxHandle.SetData(pxStore);
}

bool CBitmapRegistry::MakeUnique(CBitmap& p_rxHandle)
{
    const int32_t iIndex = FindIndex(p_rxHandle.GetData());
    if (iIndex < 0) {
        return false;
    }
    CBitmapData* pxOld = m_apxStores[static_cast<size_t>(iIndex)];
    // A sole user keeps the store and only the table name changes. The file name thereby leaves
    // the table, and the next request for it loads the file afresh instead of finding edited
    // pixels.
    if (pxOld->m_iRefCount == 1) {
        m_asNames[static_cast<size_t>(iIndex)] = NewUniqueName();
        return true;
    }
    // The other handles keep the old store under its name. With a count of 3, the old store drops
    // to 2 and the copy starts at 1.
    --pxOld->m_iRefCount;
    auto* pxCopy = new CBitmapData();
    pxCopy->Allocate(pxOld->m_iWidth, pxOld->m_iHeight, "CBitmap copy");
    if (pxCopy->m_pPixels != nullptr) {
        std::memcpy(pxCopy->m_pPixels, pxOld->m_pPixels, static_cast<size_t>(pxCopy->m_iPixelCount) * 2);
    }
    pxCopy->m_iRefCount = 1;
    m_asNames.push_back(NewUniqueName());
    m_apxStores.push_back(pxCopy);
    p_rxHandle.SetData(pxCopy);
    return true;
}

void CBitmapRegistry::Release(CBitmap& p_rxHandle)
{
    // The index must be found before the handle is cleared, as the handle holds the only pointer
    // to search for.
    const int32_t iIndex = FindIndex(p_rxHandle.GetData());
    p_rxHandle.SetData(nullptr);
    if (iIndex < 0) {
        return;
    }
    const auto i = static_cast<size_t>(iIndex);
    CBitmapData* pxStore = m_apxStores[i];
    if (--pxStore->m_iRefCount > 0) {
        return;
    }
    // The last entry fills the gap in both arrays, so removal shifts nothing but the order of the
    // table changes. Indices found earlier are no longer valid.
    m_asNames[i] = m_asNames.back();
    m_apxStores[i] = m_apxStores.back();
    m_asNames.pop_back();
    m_apxStores.pop_back();
    pxStore->FreePixels();
    delete pxStore;
}

void CBitmapRegistry::AddAutoscaleAbs(const YStr& p_krPattern, int32_t p_iWidth, int32_t p_iHeight)
{
    SAutoscale xEntry;
    xEntry.m_sPattern = p_krPattern;
    xEntry.m_iWidth = p_iWidth;
    xEntry.m_iHeight = p_iHeight;
    m_axAutoscale.push_back(xEntry);
}

void CBitmapRegistry::AddAutoscaleRel(const YStr& p_krPattern, float p_fFactorX, float p_fFactorY)
{
    SAutoscale xEntry;
    xEntry.m_sPattern = p_krPattern;
    xEntry.m_fFactorX = p_fFactorX;
    xEntry.m_fFactorY = p_fFactorY;
    m_axAutoscale.push_back(xEntry);
}

// The first matching pattern in the order of adding wins, so narrow patterns have to be added
// before broad ones. Without a match the sizes stay as passed in.
bool CBitmapRegistry::FindAutoscale(const YStr& p_krName, int32_t& p_riWidth, int32_t& p_riHeight) const
{
    for (const SAutoscale& rkEntry : m_axAutoscale) {
        if (!MatchPathSpec(p_krName.c_str(), rkEntry.m_sPattern.c_str())) {
            continue;
        }
        // A nonzero width marks an absolute size; otherwise the factors apply, so 100 x 50 with
        // 0.5 and 2 becomes 50 x 100.
        if (rkEntry.m_iWidth != 0) {
            p_riWidth = rkEntry.m_iWidth;
            p_riHeight = rkEntry.m_iHeight;
        } else {
            // Saturating: a huge factor gives a size the loader then refuses.
            const auto Scale = [](int32_t p_iSide, float p_fFactor) {
                const double fSide = static_cast<double>(p_iSide) * p_fFactor;
                // Only NaN differs from itself. It becomes 0, a size the file loader refuses.
                if (fSide != fSide) {
                    return 0;
                }
                // The limits are tested first because converting an out-of-range double to an
                // integer is undefined. Values within range lose their fraction: 16.5 gives 16.
                return fSide >= 2147483647.0 ? INT32_MAX
                                             : (fSide <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(fSide));
            };
            p_riWidth = Scale(p_riWidth, rkEntry.m_fFactorX);
            p_riHeight = Scale(p_riHeight, rkEntry.m_fFactorY);
        }
        return true;
    }
    return false;
}

}  // namespace Weve
