/*
 * Hands out interface sounds by name, loading each one on first request and sharing it afterwards.
 * A prototype object supplies the clones that do the loading, so SetSoundSystem has to run before
 * GetSound can succeed. A request passes the path check, the list of failed names and the cache
 * before a file is touched. The manager and the prototype are static, and Destroy releases both.
 */
#include "wefa/wefaUISound.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"

#include <algorithm>

namespace Weve {

CUISoundMgr* CUISoundMgr::ms_pxInstance = nullptr;
CUISoundObject* CUISoundMgr::ms_pxPrototype = nullptr;

namespace {
// Names that failed to load, sorted byte-wise; kept for the whole process.
std::vector<YStr>& UISoundFailedNames()
{
    static std::vector<YStr> s_asFailed;
    return s_asFailed;
}

bool UISoundLess(const YStr& p_krA, const YStr& p_krB)
{
    return p_krA.Compare(p_krB.c_str()) < 0;
}
}  // namespace

// Creates the manager on first use, so a call after Destroy starts over with a new one.
CUISoundMgr& CUISoundMgr::Get()
{
    if (ms_pxInstance == nullptr) {
        ms_pxInstance = new CUISoundMgr();
    }
    return *ms_pxInstance;
}

// Both pointers are reset, which makes a second call harmless. Without a prototype GetSound
// returns false until SetSoundSystem is called again.
void CUISoundMgr::Destroy()
{
    delete ms_pxInstance;
    ms_pxInstance = nullptr;
    delete ms_pxPrototype;
    ms_pxPrototype = nullptr;
}

void CUISoundMgr::SetSoundSystem(CUISoundObject* p_pxPrototype, const YStr& p_krFolder)
{
    // The manager owns the prototype. Passing the same pointer again changes just the folder;
    // without this test the object would be deleted and then kept.
    if (p_pxPrototype != ms_pxPrototype) {
        delete ms_pxPrototype;
        ms_pxPrototype = p_pxPrototype;
    }
    m_sFolder = p_krFolder;
}

bool CUISoundMgr::IsFailed(const YStr& p_krFull)
{
    const std::vector<YStr>& krFailed = UISoundFailedNames();
    return std::binary_search(krFailed.begin(), krFailed.end(), p_krFull, UISoundLess);
}

void CUISoundMgr::AddFailed(const YStr& p_krFull)
{
    std::vector<YStr>& rxFailed = UISoundFailedNames();
    // Inserting at the lower bound keeps the list sorted, which the binary search in IsFailed
    // depends on. Both must use the same comparison.
    rxFailed.insert(std::lower_bound(rxFailed.begin(), rxFailed.end(), p_krFull, UISoundLess), p_krFull);
}

// With p_bCreate false this is a pure cache lookup. The output is reset first, so it is null
// whenever the result is false.
bool CUISoundMgr::GetSound(const YStr& p_krName, CUISoundPtr& po_rxSound, bool p_bCreate)
{
    po_rxSound = nullptr;
    if (ms_pxPrototype == nullptr || p_krName.IsEmpty()) {
        return false;
    }
    // Names come from resource files and scripts: only files below the
    // folder are read.
    YStr sFull;
    if (!YConfinePath(m_sFolder.c_str(), p_krName.c_str(), sFull)) {
        YLogHook::Log(kpkLogChannel, kiLogError, "UI sound name '%s' refused", p_krName.c_str());
        return false;
    }
    if (IsFailed(sFull)) {
        return false;
    }
    for (const SCached& krEntry : m_axCache) {
        if (krEntry.m_sLoadedAs == p_krName || krEntry.m_sLoadedAs == sFull) {
            po_rxSound = krEntry.m_xSound;
            return true;
        }
    }
    if (!p_bCreate) {
        return false;
    }
    CUISoundPtr xClone(ms_pxPrototype->Clone());
    if (xClone.Get() == nullptr) {
        return false;
    }
    if (!xClone->Load(sFull)) {
        // Remembered by full path, so later requests for this file stop at IsFailed and do not try
        // the load again. A failed Clone is not recorded and may be retried.
        AddFailed(sFull);
        return false;
    }
    m_axCache.push_back({xClone, sFull});
    po_rxSound = xClone;
    return true;
}

}  // namespace Weve
