// Texture files as the device checks them before any decoder sees them. The
// first byte picks the file's name (a file without a signature counts as a
// TGA only by its name), the next four say how many bytes the file holds
// beyond those given, as when only its start is read; the rest is the
// file's start.
#include "tlFuzzInput.h"
#include "veskCore/veskTextureFileCheck.h"

#include <cstddef>
#include <cstdint>

namespace {

const Vesk::STextureLimits kxFuzzTextureLimits{16384, 16384, 2048};

bool WithinLimits(const Vesk::STextureFileFacts& p_krFacts)
{
    return p_krFacts.m_iWidth >= 1 && p_krFacts.m_iHeight >= 1 && p_krFacts.m_iDepth >= 1 &&
           p_krFacts.m_iWidth <= kxFuzzTextureLimits.m_iMaxWidth &&
           p_krFacts.m_iHeight <= kxFuzzTextureLimits.m_iMaxHeight &&
           p_krFacts.m_iDepth <= kxFuzzTextureLimits.m_iMaxDepth;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    static const char* const s_apkNames[] = {"t.dds", "t.tga", "t.bmp", "t.jpg", "t.png", "T.TGA"};
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    const char* pkName = s_apkNames[xIn.Byte() % 6];
    const uint64_t iFileSize = xIn.RestSize() + xIn.Word();
    Vesk::STextureFileFacts xFacts;
    if (Vesk::CheckTextureFile(xIn.Rest(), xIn.RestSize(), iFileSize, pkName, kxFuzzTextureLimits, xFacts) != nullptr) {
        return 0;
    }
    // What passes lies within the limits, and passes again with more bytes
    // after it.
    Vesk::STextureFileFacts xAgain;
    if (!WithinLimits(xFacts) || Vesk::CheckTextureFile(xIn.Rest(), xIn.RestSize(), iFileSize + 1, pkName,
                                                        kxFuzzTextureLimits, xAgain) != nullptr) {
        __builtin_trap();
    }
    return 0;
}
