// The script class CWMAPlayer over DirectShow: the volume round trip on a
// short WAV file the test writes (the Wine session's null sink plays it).
#include "../ZslcCompileRig.h"
#include "testing/tlTempDir.h"
#include "zslScriptPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// 0.5 s of a 440 Hz tone, 16-bit mono at 22050 Hz.
std::string MediaToneWav()
{
    constexpr uint32_t kiRate = 22050;
    constexpr uint32_t kiSamples = kiRate / 2;
    std::vector<int16_t> viSamples(kiSamples);
    for (uint32_t i = 0; i < kiSamples; ++i) {
        viSamples[i] = static_cast<int16_t>(8000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / kiRate));
    }
    const uint32_t iData = kiSamples * 2;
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
    xPut(kiRate, 4);
    xPut(kiRate * 2, 4);
    xPut(2, 2);
    xPut(16, 2);
    sFile += "data";
    xPut(iData, 4);
    sFile.append(reinterpret_cast<const char*>(viSamples.data()), iData);
    return sFile;
}

TEST(BaseLibMediaWin, VolumeRoundTripsOnAWavFile)
{
    tltest::CTempDir xDir("zslmedia");
    ASSERT_TRUE(xDir.Write("tone.wav", MediaToneWav()));
    const std::string sRoot = xDir.Path().generic_string();
    CZslScriptPaths::SetRoots(sRoot.c_str(), nullptr, nullptr, sRoot.c_str());
    const char* pkSource = R"(
class CMain
    export static proc void Main()
        var CWMAPlayer xM;
        IPRINT(xM.GetState());
        BPRINT(xM.OpenFile("tone.wav"));
        IPRINT(xM.GetState());
        xM.SetVolume(100);
        IPRINT(xM.GetVolume());
        xM.SetVolume(0);
        IPRINT(xM.GetVolume());
        xM.SetVolume(-20);
        IPRINT(xM.GetVolume());
        xM.SetVolume(250);
        IPRINT(xM.GetVolume());
        BPRINT(xM.GetTotalDuration() > 0.4);
        xM.Close();
        BPRINT(xM.IsOpen());
        IPRINT(xM.GetVolume());
    endproc
endclass
)";
    CCompileRig xRig(true, 0x10);
    ASSERT_TRUE(xRig.Compile(pkSource)) << xRig.Error();
    std::string sPrinted;
    EXPECT_TRUE(xRig.RunStatic("CMain", "Main", sPrinted)) << sPrinted;
    EXPECT_EQ(sPrinted, "-1 \ntrue \n0 \n100 \n0 \n0 \n100 \ntrue \nfalse \n0 \n");
    CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace
