// The script class CWMAPlayer over DirectShow: the volume round trip on a
// short WAV file the test writes (the Wine session's null sink plays it).
#include "testing/tlToneWav.h"
#include "../ZslcCompileRig.h"
#include "testing/tlTempDir.h"
#include "zsl/zslScriptPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(BaseLibMediaWin, VolumeRoundTripsOnAWavFile)
{
    tltest::CTempDir xDir("zslmedia");
    ASSERT_TRUE(xDir.Write("tone.wav", tltest::ToneWav(22050, 11025)));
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
    const std::string sPrinted = RunScriptMain(pkSource, 0x10);
    EXPECT_EQ(sPrinted, "-1 \ntrue \n0 \n100 \n0 \n0 \n100 \ntrue \nfalse \n0 \n");
    CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace
