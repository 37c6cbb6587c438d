// Edit requests of the version-control wrapper: text forms go to the editor
// through the process seam with the path as one argument; other types are
// ignored; unusable paths and declined forms fail without rewriting.
#include "zslFilesystemLib.h"
#include "zslPerforceClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Hands fake form files to CPerforceClientUser::OnEdit and checks whether a program was started,
// which severity came back and whether the file was written. The fixture puts EditRecordStart in
// place of the process start function, so a start is only noted in the global g_xEditStarts and no
// editor opens. TearDown puts the former function back, so later tests do not run into the
// recorder.
struct SEditStarts
{
    std::vector<std::string> m_vsPrograms;
    std::vector<std::vector<std::string>> m_vvsArgs;
};
SEditStarts g_xEditStarts;

int32_t EditRecordStart(const char* p_pkProgram, const std::vector<std::string>& p_krvsArgs)
{
    g_xEditStarts.m_vsPrograms.push_back(p_pkProgram);
    g_xEditStarts.m_vvsArgs.push_back(p_krvsArgs);
    return 0;
}

class CEditFile : public IPerforceFile
{
public:
    CEditFile(int32_t p_iType, std::string p_sPath) : m_iType(p_iType), m_sPath(std::move(p_sPath)) {}
    int32_t GetType() const override { return m_iType; }
    std::string GetPath() const override { return m_sPath; }
    bool OpenRead() override { return true; }
    // Gives two lines and then the end; m_iRead counts only the lines given, so 2 means that both
    // were read.
    bool ReadLine(std::string& po_rsLine) override
    {
        if (m_iRead >= 2) {
            return false;
        }
        po_rsLine = "line";
        ++m_iRead;
        return true;
    }
    bool OpenWrite() override
    {
        ++m_iWrites;
        return true;
    }
    bool Write(const std::string&) override
    {
        ++m_iWrites;
        return true;
    }
    bool Close() override { return true; }

    int32_t m_iType;
    std::string m_sPath;
    int32_t m_iRead = 0;
    // Counts OpenWrite as well as Write, so 0 means the file was not even opened for writing.
    int32_t m_iWrites = 0;
};

class PerforceEditTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_xEditStarts = SEditStarts();
        m_pfnFormer = ZslSetProcessStartFn(&EditRecordStart);
    }
    void TearDown() override { ZslSetProcessStartFn(m_pfnFormer); }

    ZslProcessStartFn m_pfnFormer = nullptr;
    CPerforceClient m_xClient;
    // Built from m_xClient, so it must stay declared below it: members are constructed in order of
    // declaration.
    CPerforceClientUser m_xUser{m_xClient};
};

TEST_F(PerforceEditTest, TextFormsGoToTheEditorAsOneArgument)
{
    struct SCase
    {
        int32_t m_iType;
        const char* m_pkPath;
        int32_t m_iStarts;
        int32_t m_iSeverity;
    };
    // Type 3 is skipped without an error. A quote, a line break or an empty path gives severity 3
    // and no start, while blanks and "&" are accepted.
    const SCase kaxCases[] = {
        {1, "C:/forms/a & echo x.txt", 1, 0},
        {12, "C:/forms/b.txt", 1, 0},
        {0x21, "C:/forms/c.txt", 1, 0},
        {3, "C:/forms/binary.bin", 0, 0},
        {1, "C:/forms/\"quoted\".txt", 0, 3},
        {1, "C:/forms/line\nbreak.txt", 0, 3},
        {1, "", 0, 3},
    };
    for (const SCase& rkCase : kaxCases) {
        // Cleared for each case so that entry 0 is this case's start.
        g_xEditStarts = SEditStarts();
        CEditFile xFile(rkCase.m_iType, rkCase.m_pkPath);
        SPerforceError xError;
        m_xUser.OnEdit(xFile, xError);
        ASSERT_EQ(static_cast<int32_t>(g_xEditStarts.m_vvsArgs.size()), rkCase.m_iStarts) << rkCase.m_pkPath;
        EXPECT_EQ(xError.m_iSeverity, rkCase.m_iSeverity) << rkCase.m_pkPath;
        EXPECT_EQ(xFile.m_iWrites, 0);
        if (rkCase.m_iStarts == 1) {
            EXPECT_EQ(g_xEditStarts.m_vvsArgs[0], std::vector<std::string>{rkCase.m_pkPath});
            EXPECT_EQ(g_xEditStarts.m_vsPrograms[0], FilesystemHostEditorPath().c_str());
        }
    }
}

TEST_F(PerforceEditTest, DeclinedFormIsNeverRewritten)
{
    m_xClient.SetUseEditor(false);
    CEditFile xFile(1, "C:/forms/a.txt");
    SPerforceError xError;
    m_xUser.OnEdit(xFile, xError);
    EXPECT_EQ(xError.m_iSeverity, 3);
    EXPECT_EQ(xError.m_sText, "ignore me");
    // The form is read to its end even though it is then declined.
    EXPECT_EQ(xFile.m_iRead, 2);
    EXPECT_EQ(xFile.m_iWrites, 0);
    EXPECT_TRUE(g_xEditStarts.m_vvsArgs.empty());
}

}  // namespace
