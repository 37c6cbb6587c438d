// Packed-block files: header, block table and blocks as a reader meets them,
// read through in steps the input chooses, with seeks back and forth.
#include "qor/qorPackedFile.h"
#include "tlFuzzInput.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    const uint32_t iStep = 1 + xIn.Word() % 0x50000;
    const uint32_t iSeek = xIn.Word();
    CMemChannel xFile;
    xFile.SetData(static_cast<int32_t>(xIn.RestSize()), xIn.Rest());
    CPackedBlockChannel xPacked;
    if (!xPacked.OpenRead(&xFile, "fuzz")) {
        return 0;
    }
    std::vector<uint8_t> viBuffer(iStep);
    const int32_t iSize = xPacked.GetSize();
    // A damaged block closes the channel; reads must then stop.
    for (int32_t iGuard = 0; xPacked.IsOpen() && iGuard < 4096; ++iGuard) {
        if (xPacked.Read(viBuffer.data(), static_cast<int32_t>(iStep)) <= 0) {
            break;
        }
    }
    if (xPacked.IsOpen() && iSize > 0) {
        xPacked.Seek(static_cast<int32_t>(iSeek % static_cast<uint32_t>(iSize)));
        xPacked.Read(viBuffer.data(), static_cast<int32_t>(iStep));
        xPacked.Seek(0);
        xPacked.Read(viBuffer.data(), static_cast<int32_t>(iStep));
        xPacked.Seek(iSize);
        xPacked.Read(viBuffer.data(), 1);
    }
    xPacked.Close();
    return 0;
}
