// TGA, PCX and JPEG files as the image loader reads them, each format on
// its own so the input reaches past the others' refusals.
#include "tlFuzzInput.h"
#include "yem/yImage.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    const uint8_t iFormat = xIn.Byte();
    tlfuzz::CFileInput xFile(xIn.Rest(), xIn.RestSize());
    if (xFile.Get() == nullptr) {
        return 0;
    }
    YImage xImage;
    switch (iFormat % 4) {
    case 0:
        xImage.ReadTGA(xFile.Get());
        break;
    case 1:
        xImage.ReadPCX(xFile.Get());
        break;
    case 2:
        xImage.ReadJPEG(xFile.Get());
        break;
    default: {
        int32_t iWidth = 0;
        int32_t iHeight = 0;
        std::free(DecodeJPEGFile(xFile.Get(), iWidth, iHeight));
        break;
    }
    }
    // A loaded image must hold the pixels its sizes claim.
    if (xImage.GetWidth() > 0 && xImage.GetHeight() > 0) {
        YImage xCopy(xImage);
        xCopy.GetPixel(xCopy.GetWidth() - 1, xCopy.GetHeight() - 1);
        xCopy.ConvertFormat(0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u);
    }
    return 0;
}
