// The script classes CWMAPlayer over DirectShow and YOggVorbisPlayer over
// the base library's music player, on the Wine session's null sink: the
// volume round trip on a short WAV file the test writes, and the Ogg tone
// encoded at build time.
#include "testing/tlToneWav.h"
#include "../ZslcCompileRig.h"
#include "testing/tlTempDir.h"
#include "zsl/zslScriptPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(BaseLibMediaWin, VolumeRoundTripsOnAWavFile)
{
    // The folder serves as a script root below, which is why the script can open the file by its
    // bare name. It lives until the test ends, after the run.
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
    // In order: state -1 before opening, true for the open, state 0 after it, then the volumes.
    // 100 and 0 come back as set, -20 comes back as 0 and 250 as 100, so the range is 0 to 100.
    // After Close the player is not open and its volume reads 0.
    EXPECT_EQ(sPrinted, "-1 \ntrue \n0 \n100 \n0 \n0 \n100 \ntrue \nfalse \n0 \n");
    // The roots are static and outlast the test, so they are cleared before the folder goes.
    CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
}

TEST(BaseLibMediaWin, MusicPlayerPlaysTheOggTone)
{
#ifndef TL_ZSL_TONE_OGG
    // Without the macro there is no path to copy from, so the test is skipped instead of failing.
    GTEST_SKIP() << "no Ogg fixture: oggenc was not found when the build was configured";
#else
    tltest::CTempDir xDir("zslmusic");
    // Wine maps drive Z: to the Unix root, so a build path /b/tone.ogg becomes Z:/b/tone.ogg. This
    // overload throws when the copy fails, which fails the test.
    std::filesystem::copy_file(std::string("Z:") + TL_ZSL_TONE_OGG, xDir.Path() / "tone.ogg");
    const std::string sRoot = xDir.Path().generic_string();
    CZslScriptPaths::SetRoots(sRoot.c_str(), nullptr, nullptr, sRoot.c_str());
    const char* pkSource = R"(
class CMain
    export static proc void Main()
        var YOggVorbisPlayer xO;
        BPRINT(xO.Play("tone.ogg", 0));
        IPRINT(xO.GetLengthPCM());
        BPRINT(xO.GetLength() > 0.99 && xO.GetLength() < 1.01);
        xO.SetVolume(1.5);
        RPRINT(xO.GetVolume());
        var string sLong;
        var int i;
        i = 0;
        while (i < 600) do
            sLong += "n";
            i += 1;
        endwhile
        xO.SetContinuationStream(sLong);
        IPRINT(xO.GetContinuationStream().GetLength());
        xO.Stop();
        SPRINT("<" + xO.GetCurrentStream() + ">\n");
        RPRINT(xO.GetVolume());
    endproc
endclass
)";
    // 44100 samples match the length of about one second. Volume 1.5 comes back as 1.0, and the
    // 600 character stream name as 511 characters. After Stop the current stream is empty and the
    // volume is 0.
    EXPECT_EQ(RunScriptMain(pkSource, 0x10), "true \n44100 \ntrue \n1.000000 \n511 \n<>\n0.000000 \n");
    CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
#endif
}

}  // namespace
