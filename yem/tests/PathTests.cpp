/*
 * Pins down the path helpers through tables of inputs and expected results, with each loop naming
 * the failing input in its message. CIOPath is tested for its normalised form with forward slashes
 * and for splitting that form into parts. YConfinePath and CombinePath both join a folder and a
 * name, but the first refuses names that would leave the base while the second follows them and
 * answers with backslashes. Wildcard matching, root lengths and the table of file times complete
 * the set.
 */
#include "yem/yFileWatch.h"
#include "yem/yIOPath.h"
#include "yem/yPathFuncs.h"

#include <gtest/gtest.h>

namespace {

TEST(IOPath, NormalisesSeparatorsDotsAndDoubleDots)
{
    // A ".." removes the component before it. With none left it is dropped in an absolute path and
    // kept in a relative one: in "a/b/../../../../x" two cancel b and a, and the other two remain.
    // Only a leading separator makes a path absolute here, so "c:/x" is not. Empty components and
    // a trailing slash are preserved.
    const struct
    {
        const char* m_pkIn;
        const char* m_pkOut;
        bool m_bAbsolute;
    } s_vxCases[] = {
        {"a\\b\\..\\c\\.\\d", "a/c/d", false},
        {"/../x", "/x", true},
        {"../x", "../x", false},
        {"a/../../x", "../x", false},
        // Two levels up stay two levels up.
        {"../../x", "../../x", false},
        {"a/b/../../../../x", "../../x", false},
        {"/a/b/../../..", "/", true},
        {"./a/./b/.", "a/b", false},
        {"a//b", "a//b", false},
        {"a/", "a/", false},
        {"\\a", "/a", true},
        {"/", "/", true},
        {".", "", false},
        {"", "", false},
        {"c:\\data\\..\\x", "c:/x", false},
    };
    for (const auto& krCase : s_vxCases) {
        const CIOPath xPath(krCase.m_pkIn);
        EXPECT_STREQ(krCase.m_pkOut, xPath.GetPath().c_str()) << krCase.m_pkIn;
        EXPECT_EQ(krCase.m_bAbsolute, xPath.IsAbsolute()) << krCase.m_pkIn;
        // The stored form is a fixed point.
        EXPECT_STREQ(krCase.m_pkOut, CIOPath(xPath.GetPath().c_str()).GetPath().c_str()) << krCase.m_pkIn;
    }
}

TEST(IOPath, SplitsIntoPathFileAndExtension)
{
    // Only the last dot of the file name starts the extension, so the dot in "dir.x" does not
    // count and "file.tar.gz" gives "gz". The separator before the file belongs to neither part,
    // which is why "/x" has an empty path part.
    const struct
    {
        const char* m_pkIn;
        const char* m_pkPath;
        const char* m_pkFile;
        const char* m_pkExt;
    } s_vxCases[] = {
        {"dir.x/file", "dir.x", "file", ""},
        {"file.tar.gz", "", "file.tar.gz", "gz"},
        {"file", "", "file", ""},
        {"/data/ui/skin.veml", "/data/ui", "skin.veml", "veml"},
        {"/x", "", "x", ""},
        {"a/file.", "a", "file.", ""},
        {"a/", "a", "", ""},
    };
    for (const auto& krCase : s_vxCases) {
        const CIOPath xPath(krCase.m_pkIn);
        EXPECT_STREQ(krCase.m_pkPath, xPath.PathPart().c_str()) << krCase.m_pkIn;
        EXPECT_STREQ(krCase.m_pkFile, xPath.FilePart().c_str()) << krCase.m_pkIn;
        EXPECT_STREQ(krCase.m_pkExt, xPath.Extension().c_str()) << krCase.m_pkIn;
    }
}

TEST(IOPath, PartsListTheComponents)
{
    DynArray<YStr> vsParts;
    // Normalises to "/data/maps/one.lvl" before it is split; the leading slash adds no empty
    // component.
    const CIOPath xAbsolute("/data\\levels/../maps/one.lvl");
    EXPECT_TRUE(xAbsolute.GetParts(vsParts));
    ASSERT_EQ(3, vsParts.NumEntries());
    EXPECT_STREQ("data", vsParts[0].c_str());
    EXPECT_STREQ("maps", vsParts[1].c_str());
    EXPECT_STREQ("one.lvl", vsParts[2].c_str());
    EXPECT_STREQ("maps", xAbsolute.GetPart(1).c_str());
    // An index outside the list, on either side, gives an empty string.
    EXPECT_TRUE(xAbsolute.GetPart(3).IsEmpty());
    EXPECT_TRUE(xAbsolute.GetPart(-1).IsEmpty());

    // False does not mean that nothing was listed: a drive path returns false and still fills the
    // array, starting with "c:".
    EXPECT_FALSE(CIOPath("c:/data").GetParts(vsParts));
    EXPECT_STREQ("c:", vsParts[0].c_str());
    EXPECT_FALSE(CIOPath("").GetParts(vsParts));
    // The array still held the parts of the previous call, so this also shows that GetParts
    // empties it first.
    EXPECT_EQ(0, vsParts.NumEntries());
}

TEST(ConfinePath, KeepsNamesInsideTheBase)
{
    // Refused names include those with a leading separator, a colon, a wildcard or a control
    // character, those that climb above the base, and those that resolve to the base itself, such
    // as "a/..". Windows ignores dots and spaces at the end of a component and reserves device
    // names even with an extension, so these are refused too. The match is on the whole stem:
    // "com1" fails, "com10" passes.
    const struct
    {
        const char* m_pkBase;
        const char* m_pkName;
        const char* m_pkResult;  // null: refused
    } s_vxCases[] = {
        {"c:/game/data", "maps/one.lvl", "c:/game/data/maps/one.lvl"},
        {"c:\\game\\data\\", "maps\\one.lvl", "c:/game/data/maps/one.lvl"},
        {"data", "a/./b//c", "data/a/b/c"},
        {"data", "a/../b", "data/b"},
        {"/", "etc", "/etc"},
        {"c:/", "x.txt", "c:/x.txt"},
        {"", "a/b", "a/b"},
        {"data", "..", nullptr},
        {"data", "../secret", nullptr},
        {"data", "a/../../secret", nullptr},
        {"data", "/etc/passwd", nullptr},
        {"data", "\\windows", nullptr},
        {"data", "\\\\server\\share\\x", nullptr},
        {"data", "c:/windows/x", nullptr},
        {"data", "c:x", nullptr},
        {"data", "file.txt:stream", nullptr},
        {"data", "...", nullptr},
        {"data", "a/.. /b", nullptr},
        {"data", "name.", nullptr},
        {"data", "CON", nullptr},
        {"data", "sub/nul.txt", nullptr},
        {"data", "com1", nullptr},
        {"data", "LPT9.log", nullptr},
        {"data", "conout$", nullptr},
        {"data", "com\xB9", nullptr},
        {"data", "a*b", nullptr},
        {"data", "a\tb", nullptr},
        {"data", "", nullptr},
        {"data", ".", nullptr},
        {"data", "a/..", nullptr},
        {"data", "console.txt", "data/console.txt"},
        {"data", "com10", "data/com10"},
        {"data", ".hidden", "data/.hidden"},
    };
    for (const auto& krCase : s_vxCases) {
        // The old content shows that a refusal clears the result; a caller that ignores the return
        // value gets an empty path instead of an earlier one.
        YStr sResult("stale");
        const bool bOk = YConfinePath(krCase.m_pkBase, krCase.m_pkName, sResult);
        EXPECT_EQ(krCase.m_pkResult != nullptr, bOk) << krCase.m_pkBase << " + " << krCase.m_pkName;
        EXPECT_STREQ(krCase.m_pkResult != nullptr ? krCase.m_pkResult : "", sResult.c_str()) << krCase.m_pkName;
    }
    YStr sResult;
    EXPECT_FALSE(YConfinePath("data", nullptr, sResult));
}

TEST(CombinePath, JoinsAndResolvesLikeTheShell)
{
    // Excess ".." stops at the root, which for a share includes both the server and the share
    // name. A name with its own drive or share replaces the folder, while "\root.txt" keeps the
    // folder's drive. In a relative folder the surplus stays: "rel" with two levels up gives
    // "..\x".
    const struct
    {
        const char* m_pkFolder;
        const char* m_pkFile;
        const char* m_pkResult;
    } s_vxCases[] = {
        {"c:\\game", "data\\x.cfg", "c:\\game\\data\\x.cfg"},
        {"c:/game/", "x.cfg", "c:\\game\\x.cfg"},
        {"c:\\game\\bin", "..\\data\\.\\x.cfg", "c:\\game\\data\\x.cfg"},
        {"c:\\game", "..\\..\\..\\x", "c:\\x"},
        {"c:\\game", "d:\\other\\x", "d:\\other\\x"},
        {"c:\\game\\bin", "\\root.txt", "c:\\root.txt"},
        {"\\\\srv\\share\\dir", "..\\..\\x", "\\\\srv\\share\\x"},
        {"c:\\game", "\\\\srv\\share\\x", "\\\\srv\\share\\x"},
        {"c:\\game", "", "c:\\game"},
        {"", "a\\b", "a\\b"},
        {"rel", "..\\..\\x", "..\\x"},
        {"c:\\game", "sub\\", "c:\\game\\sub\\"},
    };
    for (const auto& krCase : s_vxCases) {
        EXPECT_STREQ(krCase.m_pkResult, CombinePath(krCase.m_pkFolder, krCase.m_pkFile).c_str())
            << krCase.m_pkFolder << " + " << krCase.m_pkFile;
    }
}

TEST(MatchWildcard, MatchesMasksWithoutCase)
{
    // A semicolon separates alternative masks, and a space after it is ignored. "*.*" also matches
    // names without a dot. For "abcabcabd" the star must try again after "ab" is followed by "c".
    // The long run of "a" makes a matcher that retries every star in every combination take
    // extremely long, so that case also guards the running time.
    const struct
    {
        const char* m_pkName;
        const char* m_pkSpec;
        bool m_bMatch;
    } s_vxCases[] = {
        {"Level01.LVL", "*.lvl", true},
        {"level01.lvl", "level??.lvl", true},
        {"level1.lvl", "level??.lvl", false},
        {"readme", "*.*", true},
        {"readme", "*.txt", false},
        {"a.txt", "*.doc;*.txt", true},
        {"a.txt", "*.doc; *.txt", true},
        {"a.doc", "*.doc;*.txt", true},
        {"a.bmp", "*.doc;*.txt", false},
        {"abcabcabd", "*abd", true},
        {"abcabcab", "*abd", false},
        {"x", "*", true},
        {"", "*", true},
        {"", "?", false},
        {"data/maps/one.lvl", "data/*/*.lvl", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*a*c", false},
    };
    for (const auto& krCase : s_vxCases) {
        EXPECT_EQ(krCase.m_bMatch, YMatchWildcard(krCase.m_pkName, krCase.m_pkSpec))
            << krCase.m_pkName << " ~ " << krCase.m_pkSpec;
    }
    EXPECT_FALSE(YMatchWildcard(nullptr, "*"));
    EXPECT_FALSE(YMatchWildcard("x", nullptr));
}

TEST(PathRoot, CoversDrivesSharesAndLeadingSeparators)
{
    EXPECT_EQ(3, YPathRootLength("c:\\x"));
    EXPECT_EQ(3, YPathRootLength("c:/x"));
    EXPECT_EQ(2, YPathRootLength("c:x"));
    EXPECT_EQ(1, YPathRootLength("/x"));
    // Counts the separator after the share name: 2 + 3 + 1 + 5 + 1 = 12.
    EXPECT_EQ(12, YPathRootLength("\\\\srv\\share\\x"));
    EXPECT_EQ(0, YPathRootLength("x/y"));
    EXPECT_EQ(0, YPathRootLength(nullptr));
}

TEST(FileTimeTable, EveryNameKeepsItsOwnEntry)
{
    // Far more names than buckets, so that buckets hold many sorted keys.
    YFileTimeTable xTable;
    const int32_t kiNames = 3000;
    for (int32_t i = 0; i < kiNames; ++i) {
        // 7919 and 3000 have no common factor, so the product modulo 3000 hits each number once,
        // in scattered order: 0, 1919, 838 and so on. Sorted insertion is thus tested away from
        // the end, while the returned index must still follow the order of adding.
        EXPECT_EQ(i, xTable.FindOrAdd(YStr::Create("c:/data/file%d.cfg", (i * 7919) % kiNames), i));
    }
    for (int32_t i = 0; i < kiNames; ++i) {
        // The time -5 must be ignored because the name is already present; the checks below expect
        // the original index and time.
        const int32_t iEntry = xTable.FindOrAdd(YStr::Create("c:/data/file%d.cfg", (i * 7919) % kiNames), -5);
        ASSERT_EQ(i, iEntry);
        EXPECT_EQ(i, xTable.GetTime(iEntry));
    }
    // The second pass must not have added any entries.
    EXPECT_EQ(kiNames, xTable.NumEntries());
}

}  // namespace
