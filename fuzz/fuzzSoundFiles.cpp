// Sound file headers: the bytes read as a WAV and as an MP3, and a parsed
// WAV converted to 16-bit samples.
#include "veskLogic/veskSoundFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    Vesk::SSoundFormat xFormat;
    if (Vesk::ReadWavInfo(p_pkData, p_iSize, xFormat)) {
        std::vector<int16_t> viSamples;
        Vesk::ConvertToPcm16(p_pkData, p_iSize, xFormat, viSamples);
    }
    Vesk::SSoundFormat xMp3;
    Vesk::InspectMp3(p_pkData, p_iSize, xMp3);
    return 0;
}
