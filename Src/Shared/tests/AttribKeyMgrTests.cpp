/*
 * Checks the two key managers that turn attribute names into indices. The typed one is loaded from
 * a nested definition text and builds one key list per type, in which inherited keys come first;
 * its categories become the bits of group masks. The dynamic one has no definitions and adds a key
 * the first time it is looked up. Loading, archive reading and lookup are compared by index,
 * because the position in the list is what identifies a key.
 */
#include "ModelTestSupport.h"
#include "yem/yFourCC.h"
#include "yem/yLog.h"
#include "yem/yPropDB.h"
#include "zem/zemAttribKeyMgr.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZEM;
using modeltest::CLogCapture;

namespace {

// The text sets up the awkward cases on purpose: hp is defined at the root and again in CHTR with
// another type, tag has no type and an unknown flag, WARR is nested in CHTR, and FOOD has no keys
// of its own.
const char* const kpkKeyMgrDefText = R"(Root {
	categories = 'pos stats misc'
	attribs {
		hp {
			type = 'int'
			default = '100'
			flags = 'stats'
		}
		speed {
			type = 'float'
			flags = 'pos, misc'
		}
	}
	CHTR {
		attribs {
			hp {
				type = 'string'
				default = 'x'
			}
			tag {
				flags = 'bogus'
			}
			everything {
				type = 'bool'
				flags = 'all'
			}
		}
		WARR {
			attribs {
				rage {
					type = 'gametime'
				}
			}
		}
	}
	FOOD {
	}
}
)";

// Returns void because the ASSERT macro leaves the function with a plain return; a parse failure
// ends this helper but not the calling test. The name given to the loader is the one its warnings
// quote.
void LoadText(CTypedFixKeyMgr& p_rxMgr, const std::string& p_krText)
{
    CPropDB xDB;
    ASSERT_TRUE(xDB.LoadFromString(p_krText.c_str()).IsOk());
    p_rxMgr.LoadFromDB(xDB, "defs.txt");
}

uint32_t Code(const char* p_pkName)
{
    return CFourCC(p_pkName).GetValue();
}

}  // namespace

// The root itself is type 0 with code 0. Key counts add up along the nesting: 2 at the root, 2 + 3
// = 5 for CHTR and 5 + 1 = 6 for WARR, so rage has index 5. An unknown type has 0 keys, and an
// index out of range on either side gives null.
TEST(TypedFixKeyMgr, TypesFollowTheFileDepthFirstWithInheritedKeysFirst)
{
    CLogCapture xLog;
    CTypedFixKeyMgr xMgr;
    LoadText(xMgr, kpkKeyMgrDefText);
    const DynArray<CAttribType>& krTypes = xMgr.GetTypes();
    ASSERT_EQ(krTypes.NumEntries(), 4);
    EXPECT_EQ(krTypes[0].m_dwCode, 0u);
    EXPECT_EQ(krTypes[1].m_dwCode, Code("CHTR"));
    EXPECT_EQ(krTypes[2].m_dwCode, Code("WARR"));
    EXPECT_EQ(krTypes[3].m_dwCode, Code("FOOD"));
    EXPECT_EQ(xMgr.NumKeys(0), 2);
    EXPECT_EQ(xMgr.NumKeys(Code("CHTR")), 5);
    EXPECT_EQ(xMgr.NumKeys(Code("WARR")), 6);
    EXPECT_EQ(xMgr.NumKeys(Code("FOOD")), 2);
    EXPECT_EQ(xMgr.NumKeys(Code("NONE")), 0);
    EXPECT_EQ(xMgr.GetKeyDef(Code("WARR"), 5)->m_sName, "rage");
    EXPECT_EQ(xMgr.GetKeyDef(Code("WARR"), 6), nullptr);
    EXPECT_EQ(xMgr.GetKeyDef(Code("WARR"), -1), nullptr);
}

TEST(TypedFixKeyMgr, RootKeyShadowsTheTypesOwnKeyOfThatName)
{
    CLogCapture xLog;
    CTypedFixKeyMgr xMgr;
    LoadText(xMgr, kpkKeyMgrDefText);
    const uint32_t dwChtr = Code("CHTR");
    // The lookup asks for a string key but still gets the root's int key: the first match by name
    // wins, and the type passed in does not choose between the two.
    const int32_t iIndex = xMgr.FindKey(dwChtr, "hp", kiAttribString);
    ASSERT_EQ(iIndex, 0);
    EXPECT_EQ(xMgr.GetKeyDef(dwChtr, iIndex)->m_iType, kiAttribInt);
    EXPECT_EQ(xMgr.GetKeyDef(dwChtr, iIndex)->m_sDefault, "100");
    // The type's own definition is still listed behind the root's.
    EXPECT_EQ(xMgr.GetKeyDef(dwChtr, 2)->m_sName, "hp");
    EXPECT_EQ(xMgr.GetKeyDef(dwChtr, 2)->m_iType, kiAttribString);
}

// Categories take bits in the order listed: pos 1, stats 2, misc 4. Bit 31 is set on each key
// besides its own groups, so speed with pos and misc gets 0x80000005, and tag, whose flag is
// unknown, keeps bit 31 alone. The flag all sets every bit.
TEST(TypedFixKeyMgr, KeysTakeTypeDefaultsAndGroupBits)
{
    CLogCapture xLog;
    CTypedFixKeyMgr xMgr;
    LoadText(xMgr, kpkKeyMgrDefText);
    const uint32_t dwChtr = Code("CHTR");
    const CAttribKeyDef* pkHp = xMgr.GetKeyDef(0, 0);
    const CAttribKeyDef* pkSpeed = xMgr.GetKeyDef(0, 1);
    const CAttribKeyDef* pkTag = xMgr.GetKeyDef(dwChtr, 3);
    const CAttribKeyDef* pkAll = xMgr.GetKeyDef(dwChtr, 4);
    EXPECT_EQ(pkHp->m_dwGroups, 0x80000002u);
    // With no default in the text, a float key gets "0" and a string key the empty text.
    EXPECT_EQ(pkSpeed->m_sDefault, "0");
    EXPECT_EQ(pkSpeed->m_dwGroups, 0x80000005u);
    EXPECT_EQ(pkTag->m_iType, kiAttribString);
    EXPECT_TRUE(pkTag->m_sDefault.IsEmpty());
    EXPECT_EQ(pkTag->m_dwGroups, 0x80000000u);
    EXPECT_EQ(pkAll->m_dwGroups, 0xFFFFFFFFu);
    // CHTR's keys are read again for its sub-type WARR, and so warn twice.
    EXPECT_EQ(xLog.Count("Invalid Group Flag: 'bogus' for attrib 'tag'"), 2);
    EXPECT_EQ(xLog.Count("no type given for attrib 'tag', set default to string"), 2);
    for (const modeltest::CLogLine& krLine : CLogCapture::Lines()) {
        EXPECT_EQ(krLine.m_sChannel, "Zem.Shared.Attribs");
        EXPECT_EQ(krLine.m_iLevel, kiLogWarn);
    }
}

TEST(TypedFixKeyMgr, GroupMaskSplitsAtBlanksAndCommas)
{
    CLogCapture xLog;
    CTypedFixKeyMgr xMgr;
    LoadText(xMgr, kpkKeyMgrDefText);
    EXPECT_EQ(xMgr.GetGroupMask("pos,stats"), 3u);
    // Repeated blanks and unknown names add nothing. Unlike a key's own groups, the mask does not
    // get bit 31 unless all is named.
    EXPECT_EQ(xMgr.GetGroupMask(" misc  nothing "), 4u);
    EXPECT_EQ(xMgr.GetGroupMask("pos all"), 0xFFFFFFFFu);
    EXPECT_EQ(xMgr.GetGroupMask(""), 0u);
}

// Bit 31 is taken by the mark that each key carries, which leaves bits 0 to 30 for categories.
TEST(TypedFixKeyMgr, CategoriesAreCappedAtThirtyOneWithAWarning)
{
    struct CCase
    {
        int32_t m_iNames;
        bool m_bWarns;
    };
    // 31 names fill the table without a warning. With 32, the last one, c31, is dropped, so it
    // gives no mask bit in either case.
    for (const CCase& krCase : {CCase{31, false}, CCase{32, true}}) {
        CLogCapture xLog;
        std::string sNames;
        for (int32_t i = 0; i < krCase.m_iNames; ++i) {
            sNames += "c" + std::to_string(i) + " ";
        }
        CTypedFixKeyMgr xMgr;
        LoadText(xMgr, "Root {\n categories = '" + sNames + "'\n}\n");
        EXPECT_EQ(xMgr.GetCategory(30), "c30");
        EXPECT_EQ(xMgr.GetGroupMask("c31"), 0u);
        EXPECT_EQ(xLog.Count("to much categories found in 'defs.txt', only first 31 will be available"),
                  krCase.m_bWarns ? 1 : 0)
            << krCase.m_iNames;
    }
}

// A second load replaces the types, leaving the root and WOOD, but a text without categories
// leaves the earlier names and their bits in force.
TEST(TypedFixKeyMgr, MissingCategoriesWarnAndKeepTheOldNames)
{
    CLogCapture xLog;
    CTypedFixKeyMgr xMgr;
    LoadText(xMgr, kpkKeyMgrDefText);
    LoadText(xMgr, "Root {\n WOOD {\n }\n}\n");
    EXPECT_EQ(xLog.Count("no categories definition found in 'defs.txt', only default categories available"), 1);
    EXPECT_EQ(xMgr.GetCategory(1), "stats");
    EXPECT_EQ(xMgr.GetTypes().NumEntries(), 2);
}

TEST(TypedFixKeyMgr, LongTypeNamesWarnAndUseTheirFirstFourCharacters)
{
    CLogCapture xLog;
    CTypedFixKeyMgr xMgr;
    LoadText(xMgr, "Root {\n categories = 'a'\n BUILDING {\n }\n}\n");
    EXPECT_EQ(xLog.Count("type name 'BUILDING' should be maximal 4 character long"), 1);
    // The code of the cut name is used, so two long names with the same first four characters
    // would share a code.
    EXPECT_EQ(xMgr.GetTypes()[1].m_dwCode, Code("BUIL"));
}

TEST(TypedFixKeyMgr, LoadReadsTheFileAndAMissingFileChangesNothing)
{
    CLogCapture xLog;
    modeltest::CTempDir xDir;
    xDir.Write("attribs_def.txt", kpkKeyMgrDefText);
    CTypedFixKeyMgr xMgr;
    ASSERT_TRUE(xMgr.Load((xDir.Path() + "/attribs_def.txt").c_str()));
    EXPECT_EQ(xMgr.NumKeys(Code("CHTR")), 5);
    // A failed load must not clear the table first: the five keys read before are still there.
    EXPECT_FALSE(xMgr.Load((xDir.Path() + "/missing.txt").c_str()));
    EXPECT_EQ(xMgr.NumKeys(Code("CHTR")), 5);
}

TEST(TypedFixKeyMgr, ArchiveFormRoundTripsAndATruncatedOneChangesNothing)
{
    CLogCapture xLog;
    CTypedFixKeyMgr xSource;
    LoadText(xSource, kpkKeyMgrDefText);
    const std::vector<uint8_t> viBytes = modeltest::WriteBytes([&](YArc& p_rxArc) { xSource.DoYArc(p_rxArc); });
    CTypedFixKeyMgr xCopy;
    ASSERT_TRUE(modeltest::ReadBytes(viBytes, [&](YArc& p_rxArc) { xCopy.DoYArc(p_rxArc); }));
    EXPECT_EQ(xCopy.GetCategory(2), "misc");
    EXPECT_EQ(xCopy.NumKeys(Code("WARR")), 6);
    EXPECT_EQ(xCopy.GetKeyDef(Code("WARR"), 5)->m_iType, kiAttribGameTime);

    CTypedFixKeyMgr xCut;
    // Dropping just the last byte shows that the reader stores nothing until the whole form has
    // arrived, since types and categories both stay empty.
    const std::vector<uint8_t> viShort(viBytes.begin(), viBytes.end() - 1);
    EXPECT_FALSE(modeltest::ReadBytes(viShort, [&](YArc& p_rxArc) { xCut.DoYArc(p_rxArc); }));
    EXPECT_EQ(xCut.GetTypes().NumEntries(), 0);
    EXPECT_TRUE(xCut.GetCategory(0).IsEmpty());
}

TEST(TypedFixKeyMgr, DumpLogsTheTableAsOneWarning)
{
    CLogCapture xLog;
    CTypedFixKeyMgr xMgr;
    LoadText(xMgr, "Root {\n categories = 'a'\n attribs {\n k {\n type = 'int'\n }\n }\n}\n");
    // Drops whatever the load logged, so the count of one below belongs to the dump.
    CLogCapture::Clear();
    xMgr.Dump();
    ASSERT_EQ(CLogCapture::Lines().size(), 1u);
    const std::string krText = CLogCapture::Lines()[0].m_sText;
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // prefix check. Further down, an int key without a default shows -2147483648, the smallest
    // 32-bit value.
    EXPECT_EQ(krText.rfind("CTypedFixKeyMgr::Dump()\nFlags: 31\n0: a\n", 0), 0u);
    EXPECT_NE(krText.find("Types: 1\n0: \nKeys: 1\n0: k int -2147483648"), std::string::npos);
}

// The type code plays no part here: a added under type 1 is found under type 3, and type 99 sees
// both keys. The value type of the first lookup stays, so asking for a as a string leaves it an
// int. New keys belong to all groups, while the group mask of a name is 0, even for all.
TEST(DynKeyMgr, UnknownKeysAreAddedOnFirstUse)
{
    CDynKeyMgr xMgr;
    EXPECT_EQ(xMgr.FindKey(1, "a", kiAttribInt), 0);
    EXPECT_EQ(xMgr.FindKey(2, "b", kiAttribAnyType), 1);
    EXPECT_EQ(xMgr.FindKey(3, "a", kiAttribString), 0);
    EXPECT_EQ(xMgr.NumKeys(99), 2);
    EXPECT_EQ(xMgr.GetKeyDef(0, 0)->m_iType, kiAttribInt);
    EXPECT_EQ(xMgr.GetKeyDef(0, 1)->m_dwGroups, 0xFFFFFFFFu);
    EXPECT_EQ(xMgr.GetKeyDef(0, 2), nullptr);
    EXPECT_EQ(xMgr.GetGroupMask("all"), 0u);
}
