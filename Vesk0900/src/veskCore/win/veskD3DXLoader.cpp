/*
 * Loads the D3DX library at run time and binds its functions by name, so a missing library or
 * function turns into a null pointer and a log line. The constructor loads the library, then fills
 * one pointer and one resolved flag per table index. IsResolved and IsRequired answer by that same
 * index, and the checks over the whole table are built on these two. GetD3DXLoader creates the
 * shared loader on first use and reports its gaps once.
 */
#include "veskCore/win/veskD3DXLoader.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cstdio>

namespace Vesk {

namespace {

constexpr const char* kpkLoaderLogChannel = "VeskGfx.D3DXLoader";

// The position of a name is its index in the constructor's Resolve calls, in kvbUnused and in the
// resolved flags, so a name inserted here means renumbering all of them.
constexpr const char* kvpkNames[CD3DXLoader::kiFunctionCount] = {
    "D3DXGetImageInfoFromFileA",
    "D3DXMatrixLookAtLH",
    "D3DXCreateCubeTexture",
    "D3DXCreateCubeTextureFromFileA",
    "D3DXCreateCubeTextureFromFileExA",
    "D3DXMatrixPerspectiveFovLH",
    "D3DXCreateFontA",
    "D3DXCreateTexture",
    "D3DXCreateTextureFromFileExA",
    "D3DXCreateVolumeTexture",
    "D3DXFilterTexture",
    "D3DXMatrixOrthoLH",
    "D3DXSaveSurfaceToFileA",
    "D3DXLoadSurfaceFromFileA",
    "D3DXSaveTextureToFileA",
    "D3DXCreateVolumeTextureFromFileExA",
};

// The functions that nothing in the engine calls, by their place above.
constexpr bool kvbUnused[CD3DXLoader::kiFunctionCount] = {
    false, false, true, true, false, false, false, false, false, true, false, false, true, true, true, false,
};

}  // namespace

CD3DXLoader::CD3DXLoader(const char* p_pkLibrary)
{
    std::snprintf(m_vcLibrary, sizeof(m_vcLibrary), "%s", p_pkLibrary != nullptr ? p_pkLibrary : "");
    m_hLibrary = LoadLibraryA(m_vcLibrary);
    if (m_hLibrary == nullptr) {
        return;
    }
    Resolve(m_pfGetImageInfoFromFileA, 0);
    Resolve(m_pfMatrixLookAtLH, 1);
    Resolve(m_pfCreateCubeTexture, 2);
    Resolve(m_pfCreateCubeTextureFromFileA, 3);
    Resolve(m_pfCreateCubeTextureFromFileExA, 4);
    Resolve(m_pfMatrixPerspectiveFovLH, 5);
    Resolve(m_pfCreateFontA, 6);
    Resolve(m_pfCreateTexture, 7);
    Resolve(m_pfCreateTextureFromFileExA, 8);
    Resolve(m_pfCreateVolumeTexture, 9);
    Resolve(m_pfFilterTexture, 10);
    Resolve(m_pfMatrixOrthoLH, 11);
    Resolve(m_pfSaveSurfaceToFileA, 12);
    Resolve(m_pfLoadSurfaceFromFileA, 13);
    Resolve(m_pfSaveTextureToFileA, 14);
    Resolve(m_pfCreateVolumeTextureFromFileExA, 15);
}

// The casts drop all type checking: an index that does not belong to the slot still compiles and
// binds a function of another signature. A name the library lacks leaves a null slot and a false
// flag.
template <class FUNC>
void CD3DXLoader::Resolve(FUNC& po_rpfSlot, int32_t p_iIndex)
{
    FARPROC pfProc = GetProcAddress(m_hLibrary, kvpkNames[p_iIndex]);
    po_rpfSlot = reinterpret_cast<FUNC>(reinterpret_cast<void*>(pfProc));
    m_vbResolved[p_iIndex] = pfProc != nullptr;
}

const char* CD3DXLoader::FunctionName(int32_t p_iIndex)
{
    return p_iIndex >= 0 && p_iIndex < kiFunctionCount ? kvpkNames[p_iIndex] : nullptr;
}

bool CD3DXLoader::IsResolved(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < kiFunctionCount && m_vbResolved[p_iIndex];
}

bool CD3DXLoader::IsRequired(int32_t p_iIndex)
{
    return p_iIndex >= 0 && p_iIndex < kiFunctionCount && !kvbUnused[p_iIndex];
}

// Tolerates gaps among the functions marked unused; CountMissing, by contrast, counts those too.
bool CD3DXLoader::HasRequired() const
{
    for (int32_t i = 0; i < kiFunctionCount; ++i) {
        if (IsRequired(i) && !IsResolved(i)) {
            return false;
        }
    }
    return true;
}

int32_t CD3DXLoader::CountMissing() const
{
    int32_t iMissing = 0;
    for (int32_t i = 0; i < kiFunctionCount; ++i) {
        iMissing += IsResolved(i) ? 0 : 1;
    }
    return iMissing;
}

bool CD3DXLoader::ReportMissing() const
{
    // Without a library one message replaces sixteen, one for each name.
    if (m_hLibrary == nullptr) {
        YLogHook::Log(kpkLoaderLogChannel, kiLogError,
                      "Can't load %s: textures, fonts and view matrices are not available", m_vcLibrary);
        return false;
    }
    for (int32_t i = 0; i < kiFunctionCount; ++i) {
        if (!IsResolved(i)) {
            // A missing D3DXFilterTexture (index 10) is an error because it is required; a missing
            // D3DXCreateVolumeTexture (index 9) is only a warning.
            YLogHook::Log(kpkLoaderLogChannel, IsRequired(i) ? kiLogError : kiLogWarn, "%s lacks %s", m_vcLibrary,
                          kvpkNames[i]);
        }
    }
    return HasRequired();
}

CD3DXLoader& GetD3DXLoader()
{
    // The lambda runs once, on the first call. The loader is not deleted here, so its pointers
    // stay usable for destructors that run at program exit.
    static CD3DXLoader* s_pxLoader = [] {
        CD3DXLoader* pxLoader = new CD3DXLoader(CD3DXLoader::kpkLibraryName);
        pxLoader->ReportMissing();
        return pxLoader;
    }();
    return *s_pxLoader;
}

}  // namespace Vesk
