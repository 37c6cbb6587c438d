// The UI toolkit's bitmap file loader (the image read, scaled by the
// autoscale patterns, dithered and packed to 16 bits) and its font
// specifications. The first byte picks the mode and, for files, the
// extension the loader sees.
#include "tlFuzzInput.h"
#include "wefa/wefaBitmapRegistry.h"
#include "wefa/wefaDevAbstraction.h"

namespace {

// A loaded store has the size it claims, and the pixels to fill it.
void UiBitmapCheck(const Weve::CBitmapData& p_krStore)
{
    const int64_t iPixels = static_cast<int64_t>(p_krStore.m_iWidth) * p_krStore.m_iHeight;
    if (p_krStore.m_iWidth < 0 || p_krStore.m_iHeight < 0 || iPixels > Weve::CBitmapData::kiMaxPixels ||
        (iPixels > 0 && p_krStore.m_pPixels == nullptr)) {
        __builtin_trap();
    }
    if (iPixels > 0) {
        volatile uint16_t iLast = p_krStore.m_pPixels[iPixels - 1];
        (void)iLast;
    }
}

void UiBitmapFile(uint8_t p_iChoice, tlfuzz::CInput& p_rxIn)
{
    static const char* const ks_apkNames[] = {"ui.tga", "ui.pcx", "ui.jpg"};
    const std::string sPath =
        tlfuzz::WriteScratchFile(ks_apkNames[(p_iChoice >> 1) % 3], p_rxIn.Rest(), p_rxIn.RestSize());
    Weve::CBitmapData xStore;
    Weve::CBitmapFileLoader xLoader;
    const size_t iSlash = sPath.find_last_of("/\\");
    Weve::CBitmapFileLoader::SetResourceFolder(YStr(sPath.substr(0, iSlash + 1).c_str()));
    if (xLoader.Load(YStr(sPath.substr(iSlash + 1).c_str()), xStore)) {
        UiBitmapCheck(xStore);
    }
    // The registry frees the pixels of the stores it keeps.
    xStore.FreePixels();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    const uint8_t iChoice = xIn.Byte();
    if ((iChoice & 1) == 0) {
        UiBitmapFile(iChoice, xIn);
        return 0;
    }
    const Weve::SFontSpec xSpec = Weve::CDevAbstraction::ParseFontSpec(YStr(xIn.RestText().c_str()));
    if (xSpec.m_iSize < Weve::kiMinFontSize || xSpec.m_iSize > Weve::kiMaxFontSize) {
        __builtin_trap();
    }
    return 0;
}
