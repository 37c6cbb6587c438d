/*
 * Checks attribute sets whose keys, types, defaults and groups come from a key manager loaded out
 * of a short property-database text. The fixture loads that text anew for each test and attaches
 * one set to the manager under the type CHTR; the tests then write, read, mark, copy, dump and
 * archive values. Two keys are named hp, one at the root and one in the type, so access by name
 * and access by index can reach different values. Sent flags per value and dirty bits per group
 * are checked side by side, because a changed value has to clear the first and raise the second.
 */
#include "ModelTestSupport.h"
#include "yem/yFourCC.h"
#include "yem/yPropDB.h"
#include "zem/zemAttribs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ZEM;
using modeltest::CLogCapture;

namespace {

// Keys of "CHTR" by index: 0 hp (int, root's), 1 speed (float), 2 hp (the
// type's own, shadowed), 3 name (string), 4 alive (bool), 5 born (game time).
const char* const kpkDefText = R"(Root {
	categories = 'pos stats misc'
	attribs {
		hp {
			type = 'int'
			default = '100'
			flags = 'stats'
		}
		speed {
			type = 'float'
			flags = 'pos'
		}
	}
	CHTR {
		attribs {
			hp {
				type = 'string'
			}
			name {
				type = 'string'
				flags = 'misc'
			}
			alive {
				type = 'bool'
				default = '1'
				flags = 'misc'
			}
			born {
				type = 'gametime'
				flags = 'misc'
			}
		}
	}
}
)";

// The bits follow the order of the words in categories: 'pos' is bit 0, 'stats' bit 1, 'misc' bit
// 2. Reordering that text means changing these three values too.
const uint32_t kdwPos = 1;
const uint32_t kdwStats = 2;
const uint32_t kdwMisc = 4;

class AttribsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CPropDB xDB;
        ASSERT_TRUE(xDB.LoadFromString(kpkDefText).IsOk());
        m_xMgr.LoadFromDB(xDB, "attribs_def.txt");
        Attach(m_xSet);
    }

    // No test calls Reset after this, so the defaults have to be in place as soon as SetKeyMgr
    // returns.
    void Attach(CAttribs& p_rxSet) { p_rxSet.SetKeyMgr(&m_xMgr, CFourCC("CHTR").GetValue()); }

    CLogCapture m_xLog;
    // Sets keep a pointer to this manager, so it is declared before m_xSet and is destroyed after
    // it.
    CTypedFixKeyMgr m_xMgr;
    CAttribs m_xSet;
};

}  // namespace

TEST(AttribsWithoutKeyMgr, FindNothingAndRefuseEveryWrite)
{
    CLogCapture xLog;
    CAttribs xSet;
    xSet.Reset();
    EXPECT_FALSE(xSet.ContainsKey("hp"));
    EXPECT_EQ(xSet.FindEntry("hp"), -1);
    EXPECT_EQ(xSet.GetGroupMask("all"), 0u);
    EXPECT_EQ(xSet.NumEntries(), 0);
    EXPECT_FALSE(xSet.SetValue("hp", 5));
    // A game time that can't be found reads as -1 seconds, which keeps it apart from a real time
    // of 0.
    EXPECT_EQ(xSet.GetValueGameTime("born").GetSeconds(), -1.0);
    EXPECT_EQ(xLog.Count("Can't set value '5', don't contains key 'hp'"), 1);
}

TEST_F(AttribsTest, ResetFillsDefaultsAndMarksEveryGroupDirty)
{
    EXPECT_EQ(m_xSet.NumEntries(), 6);
    EXPECT_EQ(m_xSet.GetValueAny("alive"), "1");
    // The three group bits add up to 7; the top bit is raised alongside them on any change.
    EXPECT_EQ(m_xSet.GetDirtyGroups(), 0x80000007u);
    for (int32_t i = 0; i < m_xSet.NumEntries(); ++i) {
        EXPECT_EQ(m_xSet.GetValueRecord(i).m_bSent, 0) << i;
    }
}

TEST_F(AttribsTest, RootKeyShadowsTheTypesKey)
{
    EXPECT_EQ(m_xSet.GetValueType("hp"), "int");
    EXPECT_EQ(m_xSet.GetValueInt("hp"), 100);
    EXPECT_EQ(m_xSet.GetValueType("nothing"), "invalid");
    YStr sKey;
    YStr sValue;
    // Index 2 is the one way to the type's own hp, since a lookup by name stops at the root's. It
    // is a string without a default, hence empty. Index 6 is one past the last value.
    ASSERT_TRUE(m_xSet.GetEntry(2, sKey, sValue));
    EXPECT_EQ(sKey, "hp");
    EXPECT_TRUE(sValue.IsEmpty());
    EXPECT_FALSE(m_xSet.GetEntry(6, sKey, sValue));
}

TEST_F(AttribsTest, EmptyTextOnNumberKeysIsStoredAsZero)
{
    struct CCase
    {
        const char* m_pkKey;
        const char* m_pkStored;
    };
    for (const CCase& krCase : {CCase{"hp", "0"}, CCase{"speed", "0"}, CCase{"alive", "0"}, CCase{"name", ""}}) {
        // Storing "z" first makes the empty text a real change. For hp the text goes from "100" to
        // "z" to "0", and the second empty write again becomes "0", equals what is stored and
        // returns false.
        ASSERT_TRUE(m_xSet.SetValue(krCase.m_pkKey, "z", kiAttribAnyType, true));
        EXPECT_TRUE(m_xSet.SetValue(krCase.m_pkKey, "", kiAttribAnyType, true)) << krCase.m_pkKey;
        EXPECT_EQ(m_xSet.GetValueAny(krCase.m_pkKey), krCase.m_pkStored) << krCase.m_pkKey;
        // The stored form is what counts as a change.
        EXPECT_FALSE(m_xSet.SetValue(krCase.m_pkKey, "", kiAttribAnyType, true)) << krCase.m_pkKey;
    }
}

TEST_F(AttribsTest, SettingTheSameTextAgainLeavesSentStateAlone)
{
    EXPECT_TRUE(m_xSet.SetValue("name", "bob"));
    // Starts from a clean state, so a flag or bit seen later comes from the writes below.
    m_xSet.MarkSent(0xFFFFFFFFu);
    EXPECT_FALSE(m_xSet.SetValue("name", "bob"));
    EXPECT_EQ(m_xSet.GetValueRecord(3).m_bSent, 1);
    EXPECT_EQ(m_xSet.GetDirtyGroups(), 0u);
    EXPECT_TRUE(m_xSet.SetValue("name", "ann"));
    EXPECT_EQ(m_xSet.GetValueRecord(3).m_bSent, 0);
    EXPECT_EQ(m_xSet.GetDirtyGroups(), 0x80000000u | kdwMisc);
}

TEST_F(AttribsTest, TypedAccessFormatsNumbersAndWarnsOnMismatch)
{
    EXPECT_TRUE(m_xSet.SetValue("speed", 1.5f));
    EXPECT_TRUE(m_xSet.SetValue("alive", false));
    EXPECT_TRUE(m_xSet.SetValue("born", Vesk::CGameTime(2.5)));
    EXPECT_EQ(m_xSet.GetValueAny("speed"), "1.5");
    EXPECT_EQ(m_xSet.GetValueAny("alive"), "0");
    EXPECT_EQ(m_xSet.GetValueAny("born"), "2.500000");
    EXPECT_DOUBLE_EQ(m_xSet.GetValueGameTime("born").GetSeconds(), 2.5);
    EXPECT_EQ(m_xLog.Count("Set value '2.500000', key 'born' isn't of type gametime"), 0);

    // A type mismatch warns but still converts: the text "100" is read as 100.0, and writing 2.0
    // stores "2", which then reads as the integer 2.
    EXPECT_FLOAT_EQ(m_xSet.GetValueFloat("hp"), 100.0f);
    EXPECT_EQ(m_xLog.Count("Get value, key 'hp' isn't of type float"), 1);
    EXPECT_TRUE(m_xSet.SetValue("hp", 2.0f));
    EXPECT_EQ(m_xLog.Count("Set value '2', key 'hp' isn't of type float"), 1);
    EXPECT_EQ(m_xSet.GetValueInt("hp"), 2);
    EXPECT_EQ(m_xSet.GetValueInt("nothing"), 0);
    EXPECT_FALSE(m_xSet.GetValueBool("nothing"));
}

TEST_F(AttribsTest, InvalidateClearValueAndMarking)
{
    m_xSet.MarkSent(0xFFFFFFFFu);
    m_xSet.Invalidate("speed");
    EXPECT_EQ(m_xSet.GetDirtyGroups(), 0x80000000u | kdwPos);
    m_xSet.Invalidate("nothing");
    EXPECT_EQ(m_xLog.Count("Can't invalidate key 'nothing' because it does not exist"), 1);

    EXPECT_TRUE(m_xSet.ClearValue("hp"));
    // ClearValue leaves the text truly empty, whereas SetValue with empty text would store "0" for
    // this int key. It also leaves the sent flag as MarkSent set it.
    EXPECT_TRUE(m_xSet.GetValueAny("hp").IsEmpty());
    EXPECT_EQ(m_xSet.GetValueRecord(0).m_bSent, 1);
    EXPECT_FALSE(m_xSet.ClearValue("nothing"));

    m_xSet.MarkSent(0xFFFFFFFFu);
    m_xSet.MarkUnsent(kdwMisc);
    // MarkUnsent raises just the groups it is given, without the top bit that Invalidate and
    // SetValue add.
    EXPECT_EQ(m_xSet.GetDirtyGroups(), kdwMisc);
    EXPECT_EQ(m_xSet.GetValueRecord(4).m_bSent, 0);
    EXPECT_EQ(m_xSet.GetValueRecord(0).m_bSent, 1);
}

TEST_F(AttribsTest, CopyToAndAssignValues)
{
    m_xSet.SetValue("name", "bob");
    CAttribs xCopy;
    // The copy takes over the key manager as well, and starts with no dirty groups although the
    // source still has some.
    EXPECT_EQ(m_xSet.CopyTo(xCopy), 6);
    EXPECT_EQ(xCopy.GetKeyMgr(), &m_xMgr);
    EXPECT_EQ(xCopy.GetValue("name"), "bob");
    EXPECT_EQ(xCopy.GetDirtyGroups(), 0u);

    CAttribs xOther;
    Attach(xOther);
    // With all bits cleared, the dirty groups below show what AssignValues itself changed: name
    // alone differs, so misc and the top bit are raised.
    xOther.MarkSent(0xFFFFFFFFu);
    xOther.AssignValues(m_xSet);
    EXPECT_EQ(xOther.GetValue("name"), "bob");
    // The shadowed string "hp" does not overwrite the root's int "hp".
    EXPECT_EQ(xOther.GetValueInt("hp"), 100);
    EXPECT_EQ(xOther.GetDirtyGroups(), 0x80000000u | kdwMisc);
}

TEST_F(AttribsTest, DumpWritesOneLinePerValue)
{
    m_xSet.Dump();
    ASSERT_EQ(CLogCapture::Dumps().size(), 6u);
    EXPECT_EQ(CLogCapture::Dumps()[0], "key: 'hp', value: '100'");
}

TEST_F(AttribsTest, FullFormLeavesShadowedKeysAlone)
{
    m_xSet.SetValue("name", "bob");
    const std::vector<uint8_t> viBytes = modeltest::WriteBytes([&](YArc& p_rxArc) { m_xSet.DoYArc(p_rxArc); });
    CAttribs xOther;
    Attach(xOther);
    // Seven differs from the default, so the 100 expected below can only come from the read.
    xOther.SetValue("hp", 7);
    ASSERT_TRUE(modeltest::ReadBytes(viBytes, [&](YArc& p_rxArc) { xOther.DoYArc(p_rxArc); }));
    // Restoring the defaults by name must not give "hp" the shadowed
    // string key's empty default.
    EXPECT_EQ(xOther.GetValueAny("hp"), "100");
    EXPECT_EQ(xOther.GetValue("name"), "bob");
}
