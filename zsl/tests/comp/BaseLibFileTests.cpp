// The script classes over files and players (library flag 0x10): lines of
// a text file by number, the music player through a recording double, the
// media player without a file, and file names the script paths refuse.
#include "ZslcCompileRig.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "zsl/zslOggPlayer.h"
#include "zsl/zslScriptPath.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Bodies are bare statements without a class or Main around them, and the result is the text they
// print.
std::string RunFileScript(const std::string& p_krBody)
{
    return RunMainBody(p_krBody, 0x10);
}

// Scripts read below a temp folder of the test's own.
class BaseLibFileTest : public testing::Test
{
protected:
    // File names in the scripts are resolved below these roots. They are static state, which is
    // why TearDown clears them: otherwise later tests would still resolve names against this
    // fixture's folder.
    void SetUp() override { CZslScriptPaths::SetRoots(m_sRoot.c_str(), nullptr, nullptr, m_sRoot.c_str()); }
    void TearDown() override { CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr); }

    tltest::CTempDir m_xDir{"zslfiles"};
    // This must stay below m_xDir, because members are initialised in the order of their
    // declaration and the path is taken from the folder. The generic form uses forward slashes,
    // which the expected player calls rely on.
    std::string m_sRoot = m_xDir.Path().generic_string();
};

TEST_F(BaseLibFileTest, LinesByNumber)
{
    ASSERT_TRUE(m_xDir.Write("crlf.txt", "A\r\nB\r\nC\r\n"));
    // This file has an empty line in the middle and no line break at its end, the two cases the
    // first file lacks.
    ASSERT_TRUE(m_xDir.Write("open.txt", "one\n\nthree"));
    const char* pkBody = R"(
        var CSourceFileLineSplitter xS;
        var string sLine;
        BPRINT(xS.GetLine(0, sLine));
        SPRINT(sLine + "\n");
        BPRINT(xS.Open("crlf.txt"));
        BPRINT(xS.GetLine(2, sLine));
        SPRINT(sLine + "\n");
        BPRINT(xS.GetLine(5, sLine));
        SPRINT(sLine + "\n");
        BPRINT(xS.GetLine(1, sLine));
        SPRINT(sLine + "\n");
        BPRINT(xS.GetLine(-1, sLine));
        BPRINT(xS.Open("open.txt"));
        BPRINT(xS.GetLine(2, sLine));
        SPRINT(sLine + "\n");
        BPRINT(xS.GetLine(3, sLine));
        SPRINT(sLine + "\n");
        BPRINT(xS.GetLine(1, sLine));
        SPRINT("<" + sLine + ">\n");
        xS.Close();
        BPRINT(xS.GetLine(0, sLine));
        SPRINT(sLine + "\n");
)";
    EXPECT_EQ(RunFileScript(pkBody), "false \n<nofile>\ntrue \ntrue \nC\nfalse \n<invalidline>\ntrue \nB\nfalse \n"
                                     "true \ntrue \nthree\nfalse \n<invalidline>\ntrue \n<>\nfalse \n<nofile>\n");
}

TEST_F(BaseLibFileTest, ReadingUntilFalseCountsEveryLineOnce)
{
    // The closing line break of a file starts no further line.
    const struct
    {
        const char* m_pkText;
        const char* m_pkPrinted;
    } kaxCases[] = {
        {"A\r\nB\r\nC\r\n", "<A><B><C>3 \n<invalidline>\n"},
        {"A\nB\nC", "<A><B><C>3 \n<invalidline>\n"},
        {"A\n\n", "<A><>2 \n<invalidline>\n"},
        {"\n", "<>1 \n<invalidline>\n"},
    };
    for (const auto& krCase : kaxCases) {
        // The same file is rewritten for each case, and each run opens it anew.
        ASSERT_TRUE(m_xDir.Write("lines.txt", krCase.m_pkText));
        const char* pkBody = R"(
            var CSourceFileLineSplitter xS;
            var string sLine;
            var int iCount;
            iCount = 0;
            BPRINT(xS.Open("lines.txt"));
            while (xS.GetLine(iCount, sLine)) do
                SPRINT("<" + sLine + ">");
                iCount += 1;
            endwhile
            IPRINT(iCount);
            SPRINT(sLine + "\n");
)";
        EXPECT_EQ(RunFileScript(pkBody), std::string("true \n") + krCase.m_pkPrinted) << krCase.m_pkText;
    }
}

TEST_F(BaseLibFileTest, RefusedFileNamesFail)
{
    ASSERT_TRUE(m_xDir.Write("crlf.txt", "A\r\n"));
    tltest::CTempDir xOther("zslother");
    // The file exists, so the failure to open it by its absolute path comes from its place outside
    // the roots and not from a missing file. The name "missing.txt" covers the other case, a
    // permitted place with nothing there.
    ASSERT_TRUE(xOther.Write("x.txt", "X\n"));
    const std::string sBody = R"(
        var CSourceFileLineSplitter xS;
        BPRINT(xS.Open("../x.txt"));
        BPRINT(xS.Open(")" + (xOther / "x.txt").generic_string() +
                              R"("));
        BPRINT(xS.Open("missing.txt"));
        var CWMAPlayer xM;
        BPRINT(xM.OpenFile("../tone.wav"));
        BPRINT(xM.IsOpen());
        var YOggVorbisPlayer xO;
        BPRINT(xO.Play("../music.ogg", 0));
)";
    EXPECT_EQ(RunFileScript(sBody), "false \nfalse \nfalse \nfalse \nfalse \nfalse \n");
}

// Stands in for the sound module's player and writes down every call.
class COggRecorder : public IOggVorbisPlayer
{
public:
    // The log belongs to the test and is only referenced here, so it can still be read after the
    // script has destroyed the player.
    explicit COggRecorder(std::vector<std::string>& p_rvsCalls) : m_rvsCalls(p_rvsCalls) {}

    bool Play(const YStr& p_krFile, int64_t p_iStartPCM) override
    {
        // Numbers are written through std::to_string, which gives floats six decimals. The
        // expected calls are spelled that way, such as "Volume 0.800000".
        Note("Play " + std::string(p_krFile.c_str()) + " " + std::to_string(p_iStartPCM));
        return true;
    }
    void Stop() override { Note("Stop"); }
    void SetNextFile(const YStr& p_krFile) override { Note("Next " + std::string(p_krFile.c_str())); }
    // The getters return fixed values that differ from one another and from what the script sets,
    // so each printed value shows which getter was reached. They are not logged. The positions
    // agree with one another at 44100 samples per second: 1.5 seconds are 66150 samples and 3
    // seconds are 132300.
    YStr GetFile() override { return "now.ogg"; }
    YStr GetNextFile() override { return "next.ogg"; }
    void SetVolume(float p_fVolume) override { Note("Volume " + std::to_string(p_fVolume)); }
    void SetFadeVolume(float p_fVolume) override { Note("FadeVolume " + std::to_string(p_fVolume)); }
    void Fade(float p_fFrom, float p_fTo, int32_t p_iMs) override
    {
        Note("Fade " + std::to_string(p_fFrom) + " " + std::to_string(p_fTo) + " " + std::to_string(p_iMs));
    }
    float GetVolume() override { return 0.5f; }
    float GetFadeVolume() override { return 0.25f; }
    float GetFadeTargetVolume() override { return 0.75f; }
    float GetPosition() override { return 1.5f; }
    double GetLength() override { return 3.0; }
    int32_t GetPositionPCM() override { return 66150; }
    int32_t GetLengthPCM() override { return 132300; }

private:
    void Note(const std::string& p_krCall) { m_rvsCalls.push_back(p_krCall); }

    std::vector<std::string>& m_rvsCalls;
};

TEST_F(BaseLibFileTest, MusicPlayerCallsReachThePlayer)
{
    std::vector<std::string> vsCalls;
    // The maker is program-wide and refers to the local log, so it has to be replaced before
    // vsCalls goes out of scope.
    ZslSetOggPlayerMaker([&vsCalls]() { return std::make_unique<COggRecorder>(vsCalls); });
    // Normalising a cleared quaternion is the script's way to get a number that is not a number,
    // used here to see what reaches the player when such values are passed in.
    const char* pkBody = R"(
        var YOggVorbisPlayer xO;
        BPRINT(xO.Play("music/a.ogg", 44100));
        xO.SetContinuationStream("b.ogg");
        SPRINT(xO.GetCurrentStream() + " " + xO.GetContinuationStream() + "\n");
        RPRINT(xO.GetVolume());
        RPRINT(xO.GetFadeVolume());
        RPRINT(xO.GetFadeTargetVolume());
        RPRINT(xO.GetPosition());
        RPRINT(xO.GetLength());
        IPRINT(xO.GetPositionPCM());
        IPRINT(xO.GetLengthPCM());
        xO.SetVolume(0.8);
        var Quat qZero;
        qZero.Clear();
        var real fNaN;
        fNaN = qZero.GetNormalized().GetX();
        xO.SetVolume(fNaN);
        xO.SetFadeVolume(fNaN);
        xO.SetFadeVolumeRamp(0.2, 0.6, 500);
        xO.SetFadeVolumeRamp(0.2, 0.6, 0);
        xO.SetFadeVolumeRamp(fNaN, fNaN, -5);
        xO.Stop();
)";
    EXPECT_EQ(RunFileScript(pkBody), "true \nnow.ogg next.ogg\n0.500000 \n0.250000 \n0.750000 \n1.500000 \n"
                                     "3.000000 \n66150 \n132300 \n");
    ZslSetOggPlayerMaker(ZslDefaultOggPlayerMaker());
    // Play hands over the full path below the root, while the continuation name arrives as
    // written. Volumes that are not numbers arrive as 0. A fade of 0 ms becomes one of 1 ms that
    // starts at its target, so 0.2 to 0.6 turns into 0.6 to 0.6, and a negative duration also
    // becomes 1 ms.
    const std::vector<std::string> vsExpected = {
        "Play " + m_sRoot + "/music/a.ogg 44100",
        "Next b.ogg",
        "Volume 0.800000",
        "Volume 0.000000",
        "FadeVolume 0.000000",
        "Fade 0.200000 0.600000 500",
        "Fade 0.600000 0.600000 1",
        "Fade 0.000000 0.000000 1",
        "Stop",
        // The script object's end stops the player too.
        "Stop",
    };
    EXPECT_EQ(vsCalls, vsExpected);
}

TEST_F(BaseLibFileTest, PlayersWithoutPlayerOrFile)
{
    tltest::CLogCapture xLog;
    // A maker may return null, which stands for a program without a music player. The script
    // object must then answer with false, zero or empty text and write the log line checked at the
    // end.
    ZslSetOggPlayerMaker([]() { return std::unique_ptr<IOggVorbisPlayer>(); });
    // Without a file the media player reports state -1 and volume 0, and a volume that is set does
    // not stick. The loop flag does: it reads back as true although nothing is open.
    const char* pkBody = R"(
        var YOggVorbisPlayer xO;
        BPRINT(xO.Play("a.ogg", 0));
        RPRINT(xO.GetVolume());
        IPRINT(xO.GetLengthPCM());
        xO.SetVolume(1.0);
        SPRINT("<" + xO.GetCurrentStream() + ">\n");
        var CWMAPlayer xM;
        IPRINT(xM.GetState());
        IPRINT(xM.GetVolume());
        xM.SetVolume(100);
        IPRINT(xM.GetVolume());
        BPRINT(xM.IsPlaying());
        BPRINT(xM.Run());
        RPRINT(xM.GetTotalDuration());
        xM.SetLoop(true);
        BPRINT(xM.GetLoop());
)";
    const std::string sOut = RunFileScript(pkBody);
    ZslSetOggPlayerMaker(ZslDefaultOggPlayerMaker());
    EXPECT_EQ(sOut, "false \n0.000000 \n0 \n<>\n-1 \n0 \n0 \nfalse \nfalse \n0.000000 \ntrue \n");
    EXPECT_TRUE(xLog.Has("YOggVorbisPlayer.Play: this program has no music player"));
}

}  // namespace
