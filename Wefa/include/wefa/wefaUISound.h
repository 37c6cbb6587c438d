#pragma once
// UI click sounds without a sound engine: the application hands over a
// prototype sound object and a folder; controls ask for a sound by file name
// and play the shared object they get.
#include "yem/yRefPtr.h"
#include "yem/yStr.h"

#include <cstdint>
#include <vector>

namespace Weve {

class CUISoundObject : public YRefCounted
{
public:
    // A new, empty object of the same kind.
    virtual CUISoundObject* Clone() = 0;
    virtual bool Load(const YStr& p_krName) = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void SetVolume(int32_t p_iVolume) = 0;
};

using CUISoundPtr = YRefPtr<CUISoundObject>;

class CUISoundMgr
{
public:
    static constexpr const char* kpkLogChannel = "Zem.Client.UI-Sound";

    // Made on first use, with an empty folder and cache.
    static CUISoundMgr& Get();
    static bool IsAlive() { return ms_pxInstance != nullptr; }
    // Releases the cache and the manager and deletes the prototype.
    static void Destroy();

    // Takes ownership of the prototype.
    void SetSoundSystem(CUISoundObject* p_pxPrototype, const YStr& p_krFolder);
    // The reference is released first and receives the cached object on
    // success. Names are confined below the folder; a name that failed to
    // load once is not tried again.
    bool GetSound(const YStr& p_krName, CUISoundPtr& po_rxSound, bool p_bCreate);
    int32_t NumCached() const { return static_cast<int32_t>(m_axCache.size()); }

    CUISoundMgr(const CUISoundMgr&) = delete;
    CUISoundMgr& operator=(const CUISoundMgr&) = delete;

private:
    struct SCached
    {
        CUISoundPtr m_xSound;
        YStr m_sLoadedAs;
    };
    CUISoundMgr() = default;
    ~CUISoundMgr() = default;
    static bool IsFailed(const YStr& p_krFull);
    static void AddFailed(const YStr& p_krFull);

    static CUISoundMgr* ms_pxInstance;
    static CUISoundObject* ms_pxPrototype;
    YStr m_sFolder;
    std::vector<SCached> m_axCache;
};

}  // namespace Weve
