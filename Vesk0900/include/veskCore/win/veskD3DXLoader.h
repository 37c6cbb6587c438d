#pragma once
// The D3DX 9 library is loaded at run time, so the engine starts on
// machines where it is missing and can say so instead of failing to load.
// One loader serves the process; it looks up the sixteen functions the
// engine knows by name and reports at start-up every one it cannot find.
#include <d3dx9.h>

#include <cstdint>

namespace Vesk {

class CD3DXLoader
{
public:
    static constexpr const char* kpkLibraryName = "d3dx9_28.dll";
    static constexpr int32_t kiFunctionCount = 16;

    // Loads the library and resolves every function; what is missing stays
    // null. The library is never freed.
    explicit CD3DXLoader(const char* p_pkLibrary);
    CD3DXLoader(const CD3DXLoader&) = delete;
    CD3DXLoader& operator=(const CD3DXLoader&) = delete;

    bool HasLibrary() const { return m_hLibrary != nullptr; }
    // The library and all sixteen functions are there.
    bool IsComplete() const { return CountMissing() == 0; }
    int32_t CountMissing() const;
    // The function's name by its place in the table; null outside it.
    static const char* FunctionName(int32_t p_iIndex);
    bool IsResolved(int32_t p_iIndex) const;
    // The ten functions the engine calls; the other six have no caller.
    static bool IsRequired(int32_t p_iIndex);
    // The library and every required function are there.
    bool HasRequired() const;
    // Logs one error line for a missing library or for each missing
    // required function, a warning for each missing function without a
    // caller; false when a required one is missing.
    bool ReportMissing() const;

    decltype(&::D3DXGetImageInfoFromFileA) m_pfGetImageInfoFromFileA = nullptr;
    decltype(&::D3DXMatrixLookAtLH) m_pfMatrixLookAtLH = nullptr;
    decltype(&::D3DXCreateCubeTexture) m_pfCreateCubeTexture = nullptr;
    decltype(&::D3DXCreateCubeTextureFromFileA) m_pfCreateCubeTextureFromFileA = nullptr;
    decltype(&::D3DXCreateCubeTextureFromFileExA) m_pfCreateCubeTextureFromFileExA = nullptr;
    decltype(&::D3DXMatrixPerspectiveFovLH) m_pfMatrixPerspectiveFovLH = nullptr;
    decltype(&::D3DXCreateFontA) m_pfCreateFontA = nullptr;
    decltype(&::D3DXCreateTexture) m_pfCreateTexture = nullptr;
    decltype(&::D3DXCreateTextureFromFileExA) m_pfCreateTextureFromFileExA = nullptr;
    decltype(&::D3DXCreateVolumeTexture) m_pfCreateVolumeTexture = nullptr;
    decltype(&::D3DXFilterTexture) m_pfFilterTexture = nullptr;
    decltype(&::D3DXMatrixOrthoLH) m_pfMatrixOrthoLH = nullptr;
    decltype(&::D3DXSaveSurfaceToFileA) m_pfSaveSurfaceToFileA = nullptr;
    decltype(&::D3DXLoadSurfaceFromFileA) m_pfLoadSurfaceFromFileA = nullptr;
    decltype(&::D3DXSaveTextureToFileA) m_pfSaveTextureToFileA = nullptr;
    decltype(&::D3DXCreateVolumeTextureFromFileExA) m_pfCreateVolumeTextureFromFileExA = nullptr;

private:
    template <class FUNC>
    void Resolve(FUNC& po_rpfSlot, int32_t p_iIndex);

    HMODULE m_hLibrary = nullptr;
    bool m_vbResolved[kiFunctionCount] = {};
    char m_vcLibrary[64] = {};
};

// The process's loader over "d3dx9_28.dll", built and reported on first
// use (the device does that when it is created).
CD3DXLoader& GetD3DXLoader();

}  // namespace Vesk
