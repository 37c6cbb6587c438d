/*
 * Checks the table that turns the text of a method signature into the compiler's method id. The
 * table exists while somebody holds it: Acquire builds it for the first holder and Release frees
 * it with the last. Most tests hold it through the fixture, while the lifetime test counts holders
 * and builds itself. A text that is not in the table, or a lookup without a holder, gives -1.
 */
#include "zsl/zslStringMethods.h"
#include "zslcSignatures.h"

#include <gtest/gtest.h>

namespace {

// Holds the table for one test, like one live compiler.
class SignatureTableTest : public ::testing::Test
{
protected:
    void SetUp() override { CMSignatureHash::Acquire(); }
    void TearDown() override { CMSignatureHash::Release(); }
};

// A signature is the method name followed by one "@type" for each parameter, so overloads such as
// ToString and ToString@int have different ids.
TEST_F(SignatureTableTest, SignatureTextsGiveTheirMethodIds)
{
    const struct
    {
        const char* m_pkText;
        int32_t m_iId;
    } kaxCases[] = {
        {"op_New", 0},
        {"op_Add@int", 6},
        {"op_Add@real", 34},
        {"Abs", 152},
        {"Det", 237},
        {"ToString", 20},
        {"ToString@int", 21},
        {"ToString@string", 22},
        {"FromString@string", 4},
        {"CreateFromString@string", 204},
        {"op_New@string", 83},
        {"Find@char@int", 116},
        {"FindRev@char", 119},
        {"Split@array@string@bool", 134},
        {"op_New@real@real@real@real@real@real@real@real@real@real@real@real@real@real@real@real", 249},
        {"IsNull", 322},
    };
    for (const auto& rkCase : kaxCases) {
        EXPECT_EQ(rkCase.m_iId, CMSignatureHash::Find(rkCase.m_pkText)) << rkCase.m_pkText;
    }
}

TEST_F(SignatureTableTest, UnknownTextsGiveMinusOne)
{
    // Lookup is exact: other letter case, a pointer mark, a surplus parameter or an empty type
    // name all miss.
    for (const char* pkText : {"op_add@int", "OP_Add@int", "op_Add@^int", "Mid@^string", "op_Add@int@int", "",
                               "op_Equal@procref<void@int>", "Abs@"}) {
        EXPECT_EQ(-1, CMSignatureHash::Find(pkText)) << pkText;
    }
}

TEST_F(SignatureTableTest, EveryStringMethodOfTheRuntimeHasACompilerId)
{
    for (int32_t iIndex = 0; iIndex < 128; ++iIndex) {
        const CBuiltinMethodInfo* pkInfo = GetStringMethodInfo(iIndex);
        // Indices without a method give null and are skipped.
        if (pkInfo != nullptr) {
            EXPECT_GE(CMSignatureHash::Find(pkInfo->m_pkSignature), 0) << pkInfo->m_pkSignature;
        }
    }
}

TEST(SignatureTableLifetimeTest, CompilersShareOneTableAndTheLastReleaseFreesIt)
{
    // Other tests may have built the table before, so builds are compared with this starting
    // value.
    const int32_t iRunsBefore = CMSignatureHash::NumInitRuns();
    CMSignatureHash::Acquire();
    CMSignatureHash::Acquire();
    EXPECT_EQ(iRunsBefore + 1, CMSignatureHash::NumInitRuns());
    CMSignatureHash::Release();
    // One of two holders is left, so the table must still answer.
    EXPECT_EQ(34, CMSignatureHash::Find("op_Add@real"));
    CMSignatureHash::Release();
    EXPECT_EQ(0, CMSignatureHash::NumHolders());
    EXPECT_EQ(-1, CMSignatureHash::Find("op_Add@real"));
    // A stray release must not drive the count below zero.
    CMSignatureHash::Release();
    CMSignatureHash::Acquire();
    // The table was freed, so this Acquire builds it again. Had the stray release taken the count
    // to -1, this would not be seen as the first holder.
    EXPECT_EQ(iRunsBefore + 2, CMSignatureHash::NumInitRuns());
    EXPECT_EQ(6, CMSignatureHash::Find("op_Add@int"));
    CMSignatureHash::Release();
    EXPECT_EQ(0, CMSignatureHash::NumHolders());
}

}  // namespace
