#pragma once
// A 440 Hz tone as a 16-bit mono PCM ".wav" file image, for the audio
// player tests.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace tltest {

inline std::string ToneWav(uint32_t p_iRate, uint32_t p_iSamples)
{
    std::vector<int16_t> viSamples(p_iSamples);
    for (uint32_t i = 0; i < p_iSamples; ++i) {
        viSamples[i] = static_cast<int16_t>(8000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / p_iRate));
    }
    const uint32_t iData = p_iSamples * 2;
    std::string sFile;
    auto xPut = [&sFile](uint32_t p_iValue, int32_t p_iBytes) {
        for (int32_t i = 0; i < p_iBytes; ++i) {
            sFile.push_back(static_cast<char>((p_iValue >> (8 * i)) & 0xFF));
        }
    };
    sFile += "RIFF";
    xPut(36 + iData, 4);
    sFile += "WAVEfmt ";
    xPut(16, 4);
    xPut(1, 2);  // PCM
    xPut(1, 2);  // mono
    xPut(p_iRate, 4);
    xPut(p_iRate * 2, 4);
    xPut(2, 2);
    xPut(16, 2);
    sFile += "data";
    xPut(iData, 4);
    sFile.append(reinterpret_cast<const char*>(viSamples.data()), iData);
    return sFile;
}

}  // namespace tltest
