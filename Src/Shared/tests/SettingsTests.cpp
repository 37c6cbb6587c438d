/*
 * Checks CSettings, which reads and writes typed values by path in the user layer of a
 * configuration and stores them as text. The fixture gives each test its own temporary
 * configuration, and the tests look at it directly to see what a call stored or whether it marked
 * the layer as modified. SplitPathLast is tested on its own at the end, without the fixture.
 */
#include "ConfigTestSupport.h"
#include "zem/zemSettings.h"

#include <gtest/gtest.h>

#include <cfloat>

using namespace ZEM;

namespace {

class SettingsTest : public ::testing::Test
{
protected:
    YConfig& Config() { return m_xConfig.Get(); }
    // Config() is not const, so the cast is needed to ask from a const method; nothing is changed.
    bool Modified() const { return const_cast<SettingsTest*>(this)->Config().IsModified(YConfig::kiUserLayer); }
    void ClearModified() { Config().ClearModified(YConfig::kiUserLayer); }

    // Must stay declared before m_xSettings, which is initialised from it: members are built in
    // order of declaration.
    modeltest::CTempConfig m_xConfig;
    CSettings m_xSettings{m_xConfig.Get()};
};

TEST_F(SettingsTest, GetOfMissingPathIsFalseAndLeavesOutputsAndCreatesNothing)
{
    // The outputs start with recognisable values, so a default written on failure would be
    // noticed.
    YStr sValue("keep");
    float fValue = 7.0f;
    int32_t iValue = 7;
    uint32_t iUnsigned = 7;
    EXPECT_FALSE(m_xSettings.Get("Game/Missing", sValue));
    EXPECT_FALSE(m_xSettings.Get("Game/Missing", fValue));
    EXPECT_FALSE(m_xSettings.Get("Game/Missing", iValue));
    EXPECT_FALSE(m_xSettings.Get("Game/Missing", iUnsigned));
    EXPECT_EQ(sValue, "keep");
    EXPECT_EQ(fValue, 7.0f);
    EXPECT_EQ(iValue, 7);
    EXPECT_EQ(iUnsigned, 7u);
    EXPECT_EQ(Config().FindNode("Game/Missing", YConfig::kiUserLayer, false), nullptr);
    EXPECT_FALSE(Modified());
}

TEST_F(SettingsTest, SetAndGetRoundTripEveryKind)
{
    m_xSettings.Set("Game/Text", YStr("hello"));
    m_xSettings.Set("Game/Real", 2.5f);
    m_xSettings.Set("Game/Int", int32_t(-12));
    m_xSettings.Set("Game/Mask", uint32_t(4294967295u));
    EXPECT_EQ(Config().GetS("Game/Real", nullptr, YConfig::kiUserLayer), "2.500000");
    // The mask is stored as a signed number: 4294967295 has the same 32 bits as -1, and reading
    // restores them unsigned.
    EXPECT_EQ(Config().GetS("Game/Mask", nullptr, YConfig::kiUserLayer), "-1");

    YStr sText;
    float fReal = 0.0f;
    int32_t iInt = 0;
    uint32_t iMask = 0;
    EXPECT_TRUE(m_xSettings.Get("Game/Text", sText));
    EXPECT_TRUE(m_xSettings.Get("Game/Real", fReal));
    EXPECT_TRUE(m_xSettings.Get("Game/Int", iInt));
    EXPECT_TRUE(m_xSettings.Get("Game/Mask", iMask));
    EXPECT_EQ(sText, "hello");
    EXPECT_EQ(fReal, 2.5f);
    EXPECT_EQ(iInt, -12);
    EXPECT_EQ(iMask, 4294967295u);
}

TEST_F(SettingsTest, FloatExtremesReadByName)
{
    m_xSettings.Set("Game/Low", YStr("FLT_NEG_MIN"));
    m_xSettings.Set("Game/High", YStr("FLT_POS_MAX"));
    float fLow = 0.0f;
    float fHigh = 0.0f;
    EXPECT_TRUE(m_xSettings.Get("Game/Low", fLow));
    EXPECT_TRUE(m_xSettings.Get("Game/High", fHigh));
    // FLT_NEG_MIN means the most negative float, not the small positive FLT_MIN.
    EXPECT_EQ(fLow, -FLT_MAX);
    EXPECT_EQ(fHigh, FLT_MAX);
}

TEST_F(SettingsTest, SetOfTheHeldValueLeavesTheLayerUnmodified)
{
    m_xSettings.Set("Game/Speed", int32_t(3));
    EXPECT_TRUE(Modified());
    ClearModified();
    m_xSettings.Set("Game/Speed", int32_t(3));
    // The integer 3 and the text "3" are stored alike, so neither counts as a change. The flag was
    // cleared above because the first Set had raised it.
    m_xSettings.Set("Game/Speed", YStr("3"));
    EXPECT_FALSE(Modified());
    m_xSettings.Set("Game/Speed", int32_t(4));
    EXPECT_TRUE(Modified());
}

TEST_F(SettingsTest, ChildrenAreCountedNamedAndRemoved)
{
    // Unlike Get, counting the children of a missing path creates the node.
    EXPECT_EQ(m_xSettings.NumSubs("Game/List"), 0);
    EXPECT_NE(Config().FindNode("Game/List", YConfig::kiUserLayer, false), nullptr);
    m_xSettings.Set("Game/List/a", YStr("1"));
    m_xSettings.Set("Game/List/b", YStr("2"));
    m_xSettings.Set("Game/List/c", YStr("3"));
    EXPECT_EQ(m_xSettings.NumSubs("Game/List"), 3);
    EXPECT_EQ(m_xSettings.GetSubName("Game/List", 1), "b");

    ClearModified();
    // Later children move down: "c" goes from index 2 to 1. A loop that removes by index has to
    // allow for this.
    m_xSettings.Rem("Game/List", 1);
    EXPECT_TRUE(Modified());
    EXPECT_EQ(m_xSettings.NumSubs("Game/List"), 2);
    EXPECT_EQ(m_xSettings.GetSubName("Game/List", 1), "c");

    m_xSettings.RemAllSubs("Game/List");
    EXPECT_EQ(m_xSettings.NumSubs("Game/List"), 0);
}

TEST_F(SettingsTest, IndexOutsideTheChildrenGivesNothingAndIsLogged)
{
    m_xSettings.Set("Game/List/a", YStr("1"));
    // With one child just index 0 is valid. GetSubName and Rem each log a line, hence two per
    // index.
    for (int32_t iIndex : {-1, 1, 1000}) {
        modeltest::CLogCapture xLog;
        EXPECT_EQ(m_xSettings.GetSubName("Game/List", iIndex), "") << iIndex;
        m_xSettings.Rem("Game/List", iIndex);
        EXPECT_EQ(xLog.Lines().size(), 2u) << iIndex;
        EXPECT_EQ(m_xSettings.NumSubs("Game/List"), 1) << iIndex;
    }
}

TEST_F(SettingsTest, SaveMarksTheLayerAndFoldersComeFromTheConfiguration)
{
    ClearModified();
    // Save marks the layer even though no value has changed since the flag was cleared.
    m_xSettings.Save();
    EXPECT_TRUE(Modified());
    ClearModified();
    EXPECT_EQ(m_xSettings.GetAppTempDir(), Config().GetTempPath());
    const YStr sFolder = m_xSettings.GetUserSettingsDir();
    const YStr& krLayer = Config().GetLayerPath(YConfig::kiUserLayer);
    ASSERT_FALSE(sFolder.IsEmpty());
    EXPECT_EQ(krLayer.Left(sFolder.GetLength()), sFolder);
    // The folder comes without its trailing slash, which is the next character of the layer's
    // path.
    EXPECT_EQ(krLayer.GetAt(sFolder.GetLength()), '/');
}

TEST(SplitPathLastTest, SplitsAtTheLastSlash)
{
    const struct
    {
        const char* m_pkPath;
        const char* m_pkFirst;
        const char* m_pkLast;
    } kaxCases[] = {
        {"a/b/c", "a/b", "c"}, {"c", "", "c"}, {"", "", ""}, {"a/", "a", ""}, {"/c", "", "c"},
    };
    for (const auto& krCase : kaxCases) {
        // Both outputs start as "x" to show that they are overwritten even when the part is empty.
        // "/c" and "c" split alike, so the leading slash cannot be recovered from the parts.
        YStr sFirst("x");
        YStr sLast("x");
        SplitPathLast(krCase.m_pkPath, sFirst, sLast);
        EXPECT_EQ(sFirst, krCase.m_pkFirst) << krCase.m_pkPath;
        EXPECT_EQ(sLast, krCase.m_pkLast) << krCase.m_pkPath;
    }
}

}  // namespace
