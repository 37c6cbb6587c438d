/*
 * Exercises CTriggerDescMgr: triggers with conditions and actions, the folder tree that holds
 * them, the clipboard, the text dumps and the binary forms. Most tests start from one small tree
 * made by BuildFixtureInto and compare managers either through TreeText or through the bytes of
 * their forms. The same DoYArc functions write and read, with WriteBytes and ReadBytes supplying
 * the archive. The guid source and the dump path source are static in the manager class, so
 * whoever replaces one has to put it back. The closing group feeds damaged forms to a filled
 * manager and demands that it stays byte for byte the same.
 */
#include "ModelTestSupport.h"
#include "yem/yFourCC.h"
#include "yem/yPropDB.h"
#include "yem/yMsgBlock.h"
#include "zemTriggerDescForms.h"
#include "zem/zemTriggerDescMgr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

using namespace ZEM;
using modeltest::CLogCapture;
using Bytes = std::vector<uint8_t>;

namespace {

// Conditions: TIME (seconds), UNIT (obj_class, count).
const char* const kpkTrigTestConditions = R"(Root {
	categories = 'main'
	TIME {
		attribs {
			seconds {
				type = 'int'
				default = '0'
				flags = 'main'
			}
		}
	}
	UNIT {
		attribs {
			obj_class {
				type = 'string'
				flags = 'main'
			}
			count {
				type = 'int'
				default = '1'
				flags = 'main'
			}
		}
	}
}
)";

// Actions: SPWN (obj_class, difficulty), TEXT (text).
const char* const kpkTrigTestActions = R"(Root {
	categories = 'main'
	SPWN {
		attribs {
			obj_class {
				type = 'string'
				flags = 'main'
			}
			difficulty {
				type = 'int'
				default = '0'
				flags = 'main'
			}
		}
	}
	TEXT {
		attribs {
			text {
				type = 'string'
				flags = 'main'
			}
		}
	}
}
)";

uint32_t Code(const char* p_pkText)
{
    return CFourCC(p_pkText).GetValue();
}

// Guids 1, 2, 3, ... in their first word.
uint32_t g_iTrigTestNextGuid = 0;

bool TrigTestGuid(CGuid& po_rxGuid)
{
    uint8_t viBytes[CGuid::kiBytes] = {};
    // The counter goes up before use, so 0, the null guid, is not handed out. It is not reset
    // between tests, which means that a guid's value depends on what ran before and expected bytes
    // must be taken from the object.
    const uint32_t iValue = ++g_iTrigTestNextGuid;
    std::memcpy(viBytes, &iValue, sizeof iValue);
    po_rxGuid.SetBytes(viBytes);
    return true;
}

// A form written without keys can be read only by a manager that already knows the same types, so
// such tests call this for the source and the target. A failed ASSERT leaves only this function
// and not the test that called it.
void LoadKeys(CTriggerDescMgr& p_rxMgr)
{
    CPropDB xConditions;
    CPropDB xActions;
    ASSERT_TRUE(xConditions.LoadFromString(kpkTrigTestConditions).IsOk());
    ASSERT_TRUE(xActions.LoadFromString(kpkTrigTestActions).IsOk());
    p_rxMgr.ConditionKeys().LoadFromDB(xConditions, "conditions.txt");
    p_rxMgr.ActionKeys().LoadFromDB(xActions, "actions.txt");
}

// Lists the direct children in their stored order, without going deeper, so that sorting and
// moving can be compared as a whole.
std::vector<std::string> Names(const CTriggerNode& p_krNode)
{
    std::vector<std::string> vsNames;
    for (int32_t i = 0; i < p_krNode.NumChildren(); ++i) {
        vsNames.push_back(p_krNode.GetChild(i)->GetName().c_str());
    }
    return vsNames;
}

std::vector<std::string> TriggerNames(const CTriggerNode& p_krNode)
{
    std::vector<std::string> vsNames;
    for (int32_t i = 0; i < p_krNode.NumTriggers(); ++i) {
        vsNames.push_back(p_krNode.GetTrigger(i)->m_sName.c_str());
    }
    return vsNames;
}

class TriggerDescTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The source is static and shared by all managers, so the old one is kept for TearDown.
        // That also cleans up after a test that installs a source of its own.
        m_pfOldGuid = CTriggerDescMgr::SetGuidSource(TrigTestGuid);
        LoadKeys(m_xMgr);
    }
    void TearDown() override { CTriggerDescMgr::SetGuidSource(m_pfOldGuid); }

    // Root: Alarm (two conditions, one action); Units: Patrol; Units/Attack:
    // Attack; Other: empty.
    void BuildFixture() { BuildFixtureInto(m_xMgr); }

    // Creates the triggers in the order Alarm, Patrol, Attack, and tests rely on their manager
    // indices 0, 1 and 2. The three folder members are overwritten on each call and point into the
    // manager that was filled last, so after filling another one they no longer belong to m_xMgr.
    void BuildFixtureInto(CTriggerDescMgr& p_rxMgr)
    {
        CTriggerDesc* pxAlarm = p_rxMgr.FindTrigger(p_rxMgr.CreateTrigger(YStr("Alarm")));
        pxAlarm->SetExpression(YStr("1 and 2"));
        pxAlarm->SetDesc(YStr("rings"));
        // This condition gets no name on purpose: the bug info test expects unnamed records to be
        // left out. Adding returns an index, which is turned into a pointer at once.
        pxAlarm->GetCondition(pxAlarm->AddCondition(Code("TIME")))->m_xParams.SetValue(YStr("seconds"), 5);
        CTriggerRecord* pxUnit = pxAlarm->GetCondition(pxAlarm->AddCondition(Code("UNIT")));
        pxUnit->m_sName = YStr("tower seen");
        pxUnit->m_xParams.SetValue(YStr("obj_class"), "Tower");
        CTriggerRecord* pxSpawn = pxAlarm->GetAction(pxAlarm->AddAction(Code("SPWN")));
        pxSpawn->m_sName = YStr("spawn");
        pxSpawn->m_xParams.SetValue(YStr("obj_class"), "Orc");
        m_pxUnits = p_rxMgr.AddChildNode(p_rxMgr.GetRoot(), YStr("Units"));
        m_pxAttack = p_rxMgr.AddChildNode(m_pxUnits, YStr("Attack"));
        m_pxOther = p_rxMgr.AddChildNode(p_rxMgr.GetRoot(), YStr("Other"));
        MoveFromRoot(p_rxMgr, YStr("Patrol"), m_pxUnits);
        MoveFromRoot(p_rxMgr, YStr("Attack"), m_pxAttack);
    }

    static void MoveFromRoot(CTriggerDescMgr& p_rxMgr, const YStr& p_krName, CTriggerNode* p_pxTo)
    {
        // A new trigger starts out in the root folder, which is why the move below names the root
        // as its origin.
        CTriggerDesc* pxTrigger = p_rxMgr.FindTrigger(p_rxMgr.CreateTrigger(p_krName));
        p_rxMgr.MoveTrigger(pxTrigger, p_rxMgr.GetRoot(), p_pxTo);
    }

    // Writing can change the manager slightly, because a trigger's DoYArc sets the top flag bit,
    // so the parameter can't be const.
    Bytes FormBytes(CTriggerDescMgr& p_rxMgr, bool p_bWithKeys)
    {
        return modeltest::WriteBytes([&](YArc& p_rxArc) {
            EXPECT_TRUE(p_bWithKeys ? p_rxMgr.DoYArcWithKeys(p_rxArc) : p_rxMgr.DoYArc(p_rxArc));
        });
    }

    bool ReadForm(CTriggerDescMgr& p_rxMgr, const Bytes& p_krBytes, bool p_bWithKeys)
    {
        // Stays false if the reader does not get as far as calling the lambda, so that counts as a
        // refusal too.
        bool bTaken = false;
        modeltest::ReadBytes(p_krBytes, [&](YArc& p_rxArc) {
            // Only the form with keys is told how many bytes there are in all.
            bTaken = p_bWithKeys ? p_rxMgr.DoYArcWithKeys(p_rxArc, static_cast<int64_t>(p_krBytes.size()))
                                 : p_rxMgr.DoYArc(p_rxArc);
        });
        return bTaken;
    }

    CLogCapture m_xLog;
    CTriggerDescMgr::GuidSource m_pfOldGuid = nullptr;
    CTriggerDescMgr m_xMgr;
    CTriggerNode* m_pxUnits = nullptr;
    CTriggerNode* m_pxAttack = nullptr;
    CTriggerNode* m_pxOther = nullptr;
};

TEST_F(TriggerDescTest, NewTriggerAndDeleteFeedTheDefaultNames)
{
    const CGuid xFirst = m_xMgr.CreateTrigger();
    const CGuid xSecond = m_xMgr.CreateTrigger();
    CTriggerDesc* pxFirst = m_xMgr.FindTrigger(xFirst);
    ASSERT_NE(pxFirst, nullptr);
    // These are the starting flags of a new trigger: the top bit and the low bits 2, 4 and 8.
    EXPECT_EQ(pxFirst->m_dwFlags, 0x8000000Eu);
    EXPECT_FALSE(xFirst.IsNull());
    EXPECT_NE(xFirst, xSecond);
    EXPECT_EQ(m_xMgr.FindTriggerNode(xFirst), m_xMgr.GetRoot());
    EXPECT_STREQ(pxFirst->m_sName.c_str(), "Trigger_001");
    EXPECT_STREQ(m_xMgr.FindTrigger(xSecond)->m_sName.c_str(), "Trigger_002");

    EXPECT_EQ(m_xMgr.DeleteTrigger(xFirst), 0);
    // The freed entry is 0, the value DeleteTrigger returned, and not the 1 from the deleted name.
    // The next default name uses it up and becomes Trigger_000.
    EXPECT_EQ(m_xMgr.GetFreeNumbers(), std::vector<int32_t>{0});
    EXPECT_EQ(m_xMgr.FindTrigger(xFirst), nullptr);
    EXPECT_EQ(m_xMgr.GetRoot()->NumTriggers(), 1);
    // The guid is already gone, so the second call reports -1 and changes nothing.
    EXPECT_EQ(m_xMgr.DeleteTrigger(xFirst), -1);
    EXPECT_STREQ(m_xMgr.MakeDefaultName().c_str(), "Trigger_000");
    EXPECT_TRUE(m_xMgr.GetFreeNumbers().empty());
}

TEST_F(TriggerDescTest, DefaultNameReadsAtMostTheLastThreeCharacters)
{
    // Shorter names give what they have; nothing reads before the text.
    m_xMgr.CreateTrigger(YStr("7"));
    m_xMgr.CreateTrigger(YStr("ab"));
    EXPECT_STREQ(m_xMgr.MakeDefaultName().c_str(), "Trigger_008");
    // The number is read from the last three characters whatever stands before them: "041" gives
    // 41 and the next name is 042. Before that, "7" gave 008 and "ab" gave no number.
    m_xMgr.CreateTrigger(YStr("Wave_041"));
    EXPECT_STREQ(m_xMgr.MakeDefaultName().c_str(), "Trigger_042");
}

TEST_F(TriggerDescTest, ReadFormRebuildsTheFreeNumbers)
{
    CTriggerDescMgr xSource;
    LoadKeys(xSource);
    // The numbers in use are 1, 2 and 5, which leaves 3 and 4 free. X_2000000000 counts only with
    // its last three characters, "000"; if its whole number were read, the list of gaps would run
    // to two thousand million entries. "Plain" has no digits and adds nothing.
    for (const char* pkName : {"Trigger_001", "Trigger_002", "Trigger_005", "X_2000000000", "Plain"}) {
        xSource.CreateTrigger(YStr(pkName));
    }
    ASSERT_TRUE(ReadForm(m_xMgr, FormBytes(xSource, false), false));
    EXPECT_EQ(m_xMgr.GetFreeNumbers(), (std::vector<int32_t>{3, 4}));
    EXPECT_STREQ(m_xMgr.MakeDefaultName().c_str(), "Trigger_003");
}

TEST_F(TriggerDescTest, ValidateExpression)
{
    const struct
    {
        const char* m_pkText;
        bool m_bValid;
    } kaxCases[] = {
        {"1 or (2 and 3)", true}, {"1 logand 2", true}, {"(1 logor 2) && !3", true}, {"", true}, {"a or 3", false},
        {"1 or x2", false},       {"1, 2", false},      {"1 \"or\" 2", false},
    };
    for (const auto& krCase : kaxCases) {
        // Condition numbers, brackets, the word operators and && or ! pass, and so does an empty
        // text. Other names such as "a" or "x2", commas and quoted operators fail.
        EXPECT_EQ(CTriggerDescMgr::ValidateExpression(YStr(krCase.m_pkText)), krCase.m_bValid) << krCase.m_pkText;
    }
}

TEST_F(TriggerDescTest, SortNodeOrdersDigitsThenLettersIgnoringCase)
{
    for (const char* pkName : {"a2", "A10", "b"}) {
        m_xMgr.AddChildNode(m_xMgr.GetRoot(), YStr(pkName));
        m_xMgr.CreateTrigger(YStr(pkName));
    }
    // Taken before the sort, because index 0 belongs to another folder afterwards while the
    // pointer stays with a2.
    CTriggerNode* pxA2 = m_xMgr.GetRoot()->GetChild(0);
    for (const char* pkName : {"z", "9", "Y"}) {
        m_xMgr.AddChildNode(pxA2, YStr(pkName));
    }
    const std::vector<std::string> vsAscending{"A10", "a2", "b"};
    const std::vector<std::string> vsDescending{"b", "a2", "A10"};

    // The first argument chooses ascending order, the second whether subfolders are sorted too.
    // Names are compared character by character and not as numbers, so A10 comes before a2: the
    // letters are equal without case and '1' is less than '2'.
    m_xMgr.GetRoot()->SortNode(true, false);
    EXPECT_EQ(Names(*m_xMgr.GetRoot()), vsAscending);
    EXPECT_EQ(TriggerNames(*m_xMgr.GetRoot()), vsAscending);
    EXPECT_EQ(Names(*pxA2), (std::vector<std::string>{"z", "9", "Y"}));

    m_xMgr.GetRoot()->SortNode(false, true);
    EXPECT_EQ(Names(*m_xMgr.GetRoot()), vsDescending);
    EXPECT_EQ(TriggerNames(*m_xMgr.GetRoot()), vsDescending);
    // Only now are the children of a2 in order, since the first call was told not to go down.
    EXPECT_EQ(Names(*pxA2), (std::vector<std::string>{"z", "Y", "9"}));
}

TEST_F(TriggerDescTest, NodePathsAndLookups)
{
    BuildFixture();
    const struct
    {
        const char* m_pkPath;
        CTriggerNode* m_pxExpected;
    } kaxCases[] = {
        {"Root/Units/Other", m_pxUnits}, {"Root", m_xMgr.GetRoot()},    {"", nullptr},
        {"Root/Nothing", nullptr},       {"Units/Attack/", m_pxAttack}, {"//Root//Other", m_pxOther},
    };
    for (const auto& krCase : kaxCases) {
        // Other is not a child of Units, and the search then answers with Units, the last folder
        // it matched. When nothing below the root matches it answers null. A leading "Root" may be
        // left out, and doubled or trailing slashes don't count.
        EXPECT_EQ(m_xMgr.FindNodeByPath(YStr(krCase.m_pkPath)), krCase.m_pxExpected) << krCase.m_pkPath;
    }
    EXPECT_STREQ(m_xMgr.GetNodePath(m_pxUnits).c_str(), "Root/Units/");
    EXPECT_STREQ(m_xMgr.GetNodePath(m_pxAttack).c_str(), "Root/Units/Attack/");
    EXPECT_EQ(m_xMgr.FindNodeByName(YStr("Attack")), m_pxAttack);
    // Unlike sorting, the search by name respects case.
    EXPECT_EQ(m_xMgr.FindNodeByName(YStr("attack")), nullptr);
    EXPECT_EQ(m_pxUnits->GetChildIdx(YStr("Attack")), 0);
    EXPECT_EQ(m_pxUnits->GetChildIdx(YStr("Other")), -1);
    EXPECT_EQ(m_xMgr.FindTriggerNode(m_pxAttack->GetTrigger(0)), m_pxAttack);
}

TEST_F(TriggerDescTest, FolderOperations)
{
    BuildFixture();
    CTriggerDesc* pxPatrol = m_pxUnits->GetTrigger(0);
    CTriggerDesc* pxAttack = m_pxAttack->GetTrigger(0);

    // A folder's state is copied into the TF_NodeDisabled flag of its triggers; the second
    // argument passes the change on to subfolders.
    m_pxUnits->SetNodeEnabled(false, true);
    EXPECT_NE(pxPatrol->m_dwFlags & CTriggerDesc::TF_NodeDisabled, 0u);
    EXPECT_NE(pxAttack->m_dwFlags & CTriggerDesc::TF_NodeDisabled, 0u);
    EXPECT_FALSE(m_pxAttack->IsEnabled());
    m_pxUnits->SetNodeEnabled(true, false);
    EXPECT_EQ(pxPatrol->m_dwFlags & CTriggerDesc::TF_NodeDisabled, 0u);
    // Units was enabled again without its subfolders, so Attack keeps the flag it got from the
    // first call.
    EXPECT_NE(pxAttack->m_dwFlags & CTriggerDesc::TF_NodeDisabled, 0u);

    const std::vector<std::string> vsRoot{"Units", "Other"};
    // The last argument true moves a child towards the front. The first child can't go further up
    // and the last can't go further down, and both calls must leave the order alone.
    EXPECT_FALSE(m_xMgr.MoveChildNode(m_xMgr.GetRoot(), 0, true));
    EXPECT_FALSE(m_xMgr.MoveChildNode(m_xMgr.GetRoot(), 1, false));
    EXPECT_EQ(Names(*m_xMgr.GetRoot()), vsRoot);
    EXPECT_TRUE(m_xMgr.MoveChildNode(m_xMgr.GetRoot(), 1, true));
    EXPECT_EQ(Names(*m_xMgr.GetRoot()), (std::vector<std::string>{"Other", "Units"}));

    // Into itself or its own child: refused, tree unchanged.
    EXPECT_FALSE(m_xMgr.MoveNode(m_pxUnits, m_pxAttack));
    EXPECT_FALSE(m_xMgr.MoveNode(m_pxUnits, m_pxUnits));
    // The root has no parent to be taken from, so it can't be moved under one of its own folders.
    EXPECT_FALSE(m_xMgr.MoveNode(m_xMgr.GetRoot(), m_pxOther));
    EXPECT_EQ(m_pxAttack->GetParent(), m_pxUnits);
    // The folder moves with all that is in it: Attack gets a longer path, and Patrol is still the
    // same object in the same folder.
    EXPECT_TRUE(m_xMgr.MoveNode(m_pxUnits, m_pxOther));
    EXPECT_STREQ(m_xMgr.GetNodePath(m_pxAttack).c_str(), "Root/Other/Units/Attack/");
    EXPECT_EQ(m_pxUnits->GetTrigger(0), pxPatrol);

    EXPECT_FALSE(m_xMgr.DeleteNode(m_xMgr.GetRoot()));
    EXPECT_TRUE(m_xMgr.DeleteNode(m_pxUnits));
    // Deleting one folder does not delete its subfolders. Attack moves up to Other, the parent of
    // Units, and m_pxAttack stays usable, while m_pxUnits must not be used from here on.
    EXPECT_EQ(Names(*m_pxOther), (std::vector<std::string>{"Attack"}));
    EXPECT_EQ(m_pxAttack->GetParent(), m_pxOther);
}

TEST_F(TriggerDescTest, DeleteNodeAndSubsKeepsTheRoot)
{
    BuildFixture();
    m_xMgr.DeleteNodeAndSubs(m_pxUnits);
    // Patrol goes with Units and Attack goes with its subfolder, so of the three triggers only
    // Alarm is left.
    EXPECT_EQ(m_xMgr.NumTrigger(), 1);
    EXPECT_EQ(Names(*m_xMgr.GetRoot()), (std::vector<std::string>{"Other"}));
    m_xMgr.DeleteNodeAndSubs(m_xMgr.GetRoot());
    EXPECT_EQ(m_xMgr.NumTrigger(), 0);
    // For the root the same call empties it but keeps the node itself, so GetRoot still has
    // something to return.
    EXPECT_EQ(m_xMgr.GetRoot()->NumChildren(), 0);
    EXPECT_STREQ(m_xMgr.GetRoot()->GetName().c_str(), "Root");
}

TEST_F(TriggerDescTest, DeletingAFolderGoesByTriggerNotByGuid)
{
    // Without a guid source every trigger has the null guid.
    CTriggerDescMgr::SetGuidSource([](CGuid&) { return false; });
    const CGuid xKept = m_xMgr.CreateTrigger(YStr("Kept"));
    CTriggerNode* pxFolder = m_xMgr.AddChildNode(m_xMgr.GetRoot(), YStr("Gone"));
    m_xMgr.CreateTrigger(YStr("Doomed"));
    // The trigger is picked by index because both have the null guid and a search by guid could
    // not tell them apart.
    m_xMgr.MoveTrigger(m_xMgr.GetTrigger(1), m_xMgr.GetRoot(), pxFolder);
    EXPECT_TRUE(xKept.IsNull());
    EXPECT_EQ(m_xLog.Count("no GUID for a new trigger"), 2);

    m_xMgr.DeleteNodeAndSubs(pxFolder);
    ASSERT_EQ(m_xMgr.NumTrigger(), 1);
    // If the folder's triggers were matched by guid, the null guid of Doomed would fit Kept as
    // well and the wrong trigger could go.
    EXPECT_STREQ(m_xMgr.GetTrigger(0)->m_sName.c_str(), "Kept");
    EXPECT_EQ(m_xMgr.GetRoot()->GetTrigger(0), m_xMgr.GetTrigger(0));
}

TEST_F(TriggerDescTest, ScriptIndicesOutsideTheListsChangeNothing)
{
    BuildFixture();
    CTriggerDesc* pxAlarm = m_xMgr.GetTrigger(0);
    // Alarm has two conditions and the root has two subfolders, so 2 is the first index past the
    // end of both. Alarm has a single action, so for actions 2 lies one further out.
    for (int32_t iIndex : {-1, 2, INT32_MAX}) {
        EXPECT_EQ(pxAlarm->GetCondition(iIndex), nullptr);
        EXPECT_EQ(pxAlarm->GetAction(iIndex), nullptr);
        EXPECT_FALSE(pxAlarm->DelCondition(iIndex));
        EXPECT_FALSE(pxAlarm->MoveAction(iIndex, true));
        EXPECT_EQ(m_xMgr.GetRoot()->GetChild(iIndex), nullptr);
    }
    // The manager holds three triggers, which makes 3 the first index outside; the root itself
    // lists only Alarm.
    for (int32_t iIndex : {-1, 3, INT32_MAX}) {
        EXPECT_EQ(m_xMgr.GetTrigger(iIndex), nullptr);
        EXPECT_EQ(m_xMgr.GetRoot()->GetTrigger(iIndex), nullptr);
    }
    EXPECT_FALSE(pxAlarm->MoveCondition(0, true));
    EXPECT_FALSE(pxAlarm->MoveCondition(1, false));
    EXPECT_TRUE(pxAlarm->MoveCondition(1, true));
    EXPECT_EQ(pxAlarm->GetCondition(0)->m_dwType, Code("UNIT"));
    EXPECT_EQ(pxAlarm->NumConditions(), 2);
    // Alarm lies in the root and not in Other, so a move that names the wrong origin is refused
    // just like one without a trigger.
    EXPECT_EQ(m_xMgr.MoveTrigger(pxAlarm, m_pxOther, m_pxUnits), -1);
    EXPECT_EQ(m_xMgr.MoveTrigger(nullptr, m_pxOther, m_pxUnits), -1);
}

TEST_F(TriggerDescTest, GoldenFolderAndTriggerForms)
{
    CTriggerFolderForm xForm;
    CTriggerNode xRoot(YStr("Root"));
    const Bytes viRoot = modeltest::WriteBytes([&](YArc& p_rxArc) { TriggerDoFolder(p_rxArc, xRoot, xForm, 1); });
    // The layout is a two-byte start marker, the name's length with its closing zero (5 for
    // "Root"), the name, the trigger count, the child count and the end marker, 21 bytes in all.
    // Numbers are stored low byte first.
    EXPECT_EQ(viRoot, (Bytes{0xCD, 0x00, 0x05, 0x00, 0x00, 0x00, 0x52, 0x6F, 0x6F, 0x74, 0x00,
                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xDC, 0x00}));

    CTriggerDesc xTrigger(&m_xMgr);
    TrigTestGuid(xTrigger.m_xGuid);
    xTrigger.m_sName = YStr("T");
    xTrigger.m_dwFlags = 0x0000000E;
    const Bytes viTrigger =
        modeltest::WriteBytes([&](YArc& p_rxArc) { xTrigger.DoYArc(p_rxArc, false, CTriggerFormLimit()); });
    // The guid is copied from the object because its value depends on how many were handed out
    // earlier in the run.
    Bytes viExpected(xTrigger.m_xGuid.GetBytes(), xTrigger.m_xGuid.GetBytes() + CGuid::kiBytes);
    // Flags, the name as length 2 with "T" and a zero, two empty strings of five bytes each, then
    // the condition count and the action count. The flags went in as 0x0E and come out as
    // 0x8000000E, and the check below shows that writing changed the object as well.
    const Bytes viTail{0x0E, 0x00, 0x00, 0x80, 0x02, 0x00, 0x00, 0x00, 0x54, 0x00, 0x01, 0x00, 0x00, 0x00,
                       0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    viExpected.insert(viExpected.end(), viTail.begin(), viTail.end());
    EXPECT_EQ(viTrigger, viExpected);
    EXPECT_EQ(xTrigger.m_dwFlags, 0x8000000Eu);
    // 16 bytes of guid plus 28 here make 44. The six bytes of the name are not part of the
    // minimum, which is therefore 38.
    EXPECT_EQ(static_cast<int64_t>(viTrigger.size()), CTriggerDesc::kiMinBytes + 6);
}

// The whole tree as text, for comparing two managers.
std::string TreeText(CTriggerDescMgr& p_rxMgr)
{
    std::string sText;
    for (int32_t i = 0; i < p_rxMgr.NumTrigger(); ++i) {
        CTriggerDesc* pxTrigger = p_rxMgr.GetTrigger(i);
        // The folder path is part of the line, so a trigger that lands in the wrong folder makes
        // the texts differ. Guids and record type codes are not included; the round trip test
        // covers those through the form's bytes.
        sText += std::string(pxTrigger->m_sName.c_str()) + "|" + pxTrigger->m_sDesc.c_str() + "|" +
                 pxTrigger->m_sExpression.c_str() + "|" + std::to_string(pxTrigger->m_dwFlags) + "|" +
                 p_rxMgr.GetNodePath(p_rxMgr.FindTriggerNode(pxTrigger)).c_str();
        for (const CTriggerDesc::RecordList* pkList : {&pxTrigger->m_vpxConditions, &pxTrigger->m_vpxActions}) {
            for (const std::unique_ptr<CTriggerRecord>& krpxRecord : *pkList) {
                sText += std::string(" [") + krpxRecord->m_sName.c_str() + "/" + krpxRecord->m_sDesc.c_str();
                for (int32_t j = 0; j < krpxRecord->m_xParams.NumEntries(); ++j) {
                    YStr sKey;
                    YStr sValue;
                    krpxRecord->m_xParams.GetEntry(j, sKey, sValue);
                    sText += std::string(" ") + sKey.c_str() + "=" + sValue.c_str();
                }
                sText += "]";
            }
        }
        sText += "\n";
    }
    return sText;
}

TEST_F(TriggerDescTest, ManagerFormsRoundTrip)
{
    BuildFixture();
    // Only Attack is disabled, so the copies have to restore two different folder states. Other
    // has no trigger that could carry the flag, which is why its state is checked separately
    // below.
    m_pxAttack->SetNodeEnabled(false, false);
    m_xMgr.GetTrigger(0)->GetCondition(1)->m_sDesc = YStr("watch");
    const std::string sExpected = TreeText(m_xMgr);
    for (const bool bWithKeys : {false, true}) {
        CTriggerDescMgr xCopy;
        // The form with keys brings the definitions along, so that copy starts without any and
        // would fail if they were not stored.
        if (!bWithKeys) {
            LoadKeys(xCopy);
        }
        ASSERT_TRUE(ReadForm(xCopy, FormBytes(m_xMgr, bWithKeys), bWithKeys)) << bWithKeys;
        EXPECT_EQ(TreeText(xCopy), sExpected) << bWithKeys;
        EXPECT_EQ(xCopy.GetTrigger(1)->m_xGuid, m_xMgr.GetTrigger(1)->m_xGuid);
        EXPECT_FALSE(xCopy.FindNodeByPath(YStr("Root/Units/Attack"))->IsEnabled());
        EXPECT_TRUE(xCopy.FindNodeByPath(YStr("Root/Other"))->IsEnabled());
        // The parameters have to refer to the copy's own key managers; those of the source belong
        // to another object with its own lifetime.
        EXPECT_EQ(xCopy.GetTrigger(0)->GetCondition(0)->m_xParams.GetKeyMgr(), &xCopy.ConditionKeys());
        EXPECT_EQ(xCopy.GetTrigger(0)->GetAction(0)->m_xParams.GetKeyMgr(), &xCopy.ActionKeys());
        // Writing the copy again has to give the same bytes, which also covers what TreeText
        // leaves out.
        EXPECT_EQ(FormBytes(xCopy, bWithKeys), FormBytes(m_xMgr, bWithKeys));
    }
}

TEST_F(TriggerDescTest, Command22CarriesTheManager)
{
    BuildFixture();
    CEvtPointer xBlock;
    ASSERT_TRUE(m_xMgr.BuildCmd22(xBlock));
    // No keys are loaded here, so reading works only if the command carries them.
    CTriggerDescMgr xCopy;
    ASSERT_TRUE(xCopy.ReadCmd22(*xBlock));
    EXPECT_EQ(TreeText(xCopy), TreeText(m_xMgr));
    EXPECT_EQ(xCopy.ActionKeys().GetTypes().NumEntries(), m_xMgr.ActionKeys().GetTypes().NumEntries());
}

TEST_F(TriggerDescTest, ClipboardItemsPasteAsNewCopies)
{
    BuildFixture();
    CTriggerDesc* pxAlarm = m_xMgr.GetTrigger(0);
    CTriggerDesc* pxPatrol = m_pxUnits->GetTrigger(0);
    // A name ending in #0 does not affect the numbering, which starts at 1: the first paste
    // becomes Patrol_#1.
    m_xMgr.CreateTrigger(YStr("Patrol_#0"));

    EXPECT_FALSE(m_xMgr.PasteFromClipboard(m_pxOther));
    ASSERT_TRUE(m_xMgr.CopyToClipbord(pxPatrol));
    EXPECT_EQ(m_xMgr.GetClipboardDataType(), CTriggerDescMgr::CDT_Trigger);
    // The clipboard holds a trigger, so pasting a condition is refused with -1.
    EXPECT_EQ(m_xMgr.PasteConditionFromClipboard(pxAlarm), -1);
    ASSERT_TRUE(m_xMgr.PasteFromClipboard(m_pxOther));
    CTriggerDesc* pxPasted = m_pxOther->GetTrigger(0);
    EXPECT_STREQ(pxPasted->m_sName.c_str(), "Patrol_#1");
    // A paste has to get a guid of its own, or FindTrigger could return the original.
    EXPECT_NE(pxPasted->m_xGuid, pxPatrol->m_xGuid);
    EXPECT_EQ(m_xMgr.FindTrigger(pxPasted->m_xGuid), pxPasted);

    ASSERT_TRUE(m_xMgr.CopyToClipbord(m_pxUnits));
    EXPECT_EQ(m_xMgr.GetClipboardDataType(), CTriggerDescMgr::CDT_Node);
    ASSERT_TRUE(m_xMgr.PasteFromClipboard(m_xMgr.GetRoot()));
    // The root already had Units and Other, so the pasted folder is child 2.
    CTriggerNode* pxCopy = m_xMgr.GetRoot()->GetChild(2);
    EXPECT_STREQ(pxCopy->GetName().c_str(), "Units_#1");
    // Patrol_#1 exists from the first paste, so this copy becomes #2, while Attack is copied for
    // the first time and gets #1.
    EXPECT_EQ(TriggerNames(*pxCopy), (std::vector<std::string>{"Patrol_#2"}));
    EXPECT_EQ(TriggerNames(*pxCopy->GetChild(0)), (std::vector<std::string>{"Attack_#1"}));
    EXPECT_NE(pxCopy->GetChild(0)->GetTrigger(0), m_pxAttack->GetTrigger(0));
    // Alarm, Patrol, Attack, the Patrol_#0 made by hand, and the pasted Patrol_#1, Patrol_#2 and
    // Attack_#1.
    EXPECT_EQ(m_xMgr.NumTrigger(), 7);

    ASSERT_TRUE(m_xMgr.CopyConditionToClipbord(pxAlarm->GetCondition(1)));
    EXPECT_EQ(m_xMgr.PasteConditionFromClipboard(pxPatrol), 0);
    EXPECT_STREQ(pxPatrol->GetCondition(0)->m_xParams.GetValue(YStr("obj_class")).c_str(), "Tower");
    EXPECT_FALSE(m_xMgr.PasteFromClipboard(m_pxOther));

    ASSERT_TRUE(m_xMgr.CopyActionToClipbord(pxAlarm->GetAction(0)));
    EXPECT_EQ(m_xMgr.PasteActionFromClipboard(pxPatrol, 3), 0);
    // The second argument of the paste went into the copy's difficulty. The original has no value
    // of its own there and still gives the default 0.
    EXPECT_EQ(pxPatrol->GetAction(0)->m_xParams.GetValueInt(YStr("difficulty")), 3);
    EXPECT_STREQ(pxPatrol->GetAction(0)->m_sName.c_str(), "spawn");
    EXPECT_EQ(pxAlarm->GetAction(0)->m_xParams.GetValueInt(YStr("difficulty")), 0);

    m_xMgr.FreeClipboard();
    EXPECT_EQ(m_xMgr.GetClipboardDataType(), CTriggerDescMgr::CDT_Free);
    EXPECT_EQ(m_xMgr.PasteActionFromClipboard(pxPatrol, 1), -1);
}

TEST_F(TriggerDescTest, DumpsNameFoldersTriggersAndRecords)
{
    BuildFixture();
    m_xMgr.GetTrigger(0)->AddCondition(0x01545845u);  // not printable, not defined
    modeltest::CTempDir xDir;
    // The path source is a plain function pointer, so its lambda can't capture anything; a static
    // variable is how it gets at the folder.
    static std::string s_sFolder;
    s_sFolder = xDir.Path();
    const auto pfOld = CTriggerDescMgr::SetDumpPathSource(
        [](const char* p_pkName) { return YStr((s_sFolder + "/" + p_pkName).c_str()); });

    m_xMgr.DumpHierarchy();
    const std::vector<std::string> vsDumps = CLogCapture::Dumps();
    // The dump goes depth first, with Attack before Other, and counts only direct children and
    // triggers.
    EXPECT_EQ(vsDumps, (std::vector<std::string>{"NODE: Root ( Children ( 2 ) // Trigger ( 1 ) )",
                                                 "NODE: Units ( Children ( 1 ) // Trigger ( 1 ) )",
                                                 "NODE: Attack ( Children ( 0 ) // Trigger ( 1 ) )",
                                                 "NODE: Other ( Children ( 0 ) // Trigger ( 0 ) )"}));

    CPropDB xInfo;
    // The info text is itself valid property text, so it is parsed again and checked by key, which
    // leaves its spacing free to change.
    ASSERT_TRUE(xInfo.LoadFromString(m_xMgr.GenerateTriggerInfo().c_str()).IsOk());
    CPropDB::CNode* pxRootNode = xInfo.GetRoot()->Find(YStr("Node"));
    ASSERT_NE(pxRootNode, nullptr);
    EXPECT_STREQ(pxRootNode->Value().c_str(), "Root/");
    CPropDB::CNode* pxAlarm = pxRootNode->Find(YStr("Trig#1"));
    ASSERT_NE(pxAlarm, nullptr);
    EXPECT_STREQ(pxAlarm->Value().c_str(), "Alarm");
    EXPECT_STREQ(pxAlarm->GetValueS(YStr("expression")).c_str(), "1 and 2");
    // The flags are stored as a signed number, so with the top bit set the value read back is
    // negative.
    EXPECT_EQ(pxAlarm->GetValueI(YStr("flags"), 0), static_cast<int32_t>(0x8000000Eu));
    EXPECT_STREQ(pxAlarm->GetValueS(YStr("guid")).c_str(), m_xMgr.GetTrigger(0)->m_xGuid.ToString().c_str());
    CPropDB::CNode* pxConditions = pxAlarm->Find(YStr("Conditions"));
    ASSERT_NE(pxConditions, nullptr);
    ASSERT_NE(pxConditions->Find(YStr("Cond#1_TIME")), nullptr);
    // The key is put together from the position counted from 1, the type and the parameter's name.
    EXPECT_STREQ(pxConditions->Find(YStr("Cond#1_TIME"))->GetValueS(YStr("param#1_int_seconds")).c_str(), "5");
    EXPECT_STREQ(pxConditions->Find(YStr("Cond#2_UNIT"))->Value().c_str(), "tower seen");
    // The type code is shown low byte first: 0x45, 0x58 and 0x54 are E, X and T, and 0x01, which
    // can't be printed, becomes a question mark.
    EXPECT_NE(pxConditions->Find(YStr("Cond#3_EXT?")), nullptr);
    EXPECT_NE(pxAlarm->Find(YStr("Actions"))->Find(YStr("Acti#1_SPWN")), nullptr);
    CPropDB::CNode* pxUnits = pxRootNode->Find(YStr("Node"));
    ASSERT_NE(pxUnits, nullptr);
    EXPECT_STREQ(pxUnits->Value().c_str(), "Root/Units/");
    EXPECT_STREQ(pxUnits->Find(YStr("Node"))->Find(YStr("Trig#1"))->Value().c_str(), "Attack");

    // The trigger node's name holds a blank, so the text is checked as it stands.
    const std::string sBugs = m_xMgr.GenerateTriggerBugInfo().c_str();
    for (const char* pkLine : {"tri#1 Root/ = 'Alarm' {", "cond#2 = 'tower seen' {", "obj_class = 'Tower'",
                               "act#1 = 'spawn' {", "obj_class = 'Orc'"}) {
        EXPECT_NE(sBugs.find(pkLine), std::string::npos) << pkLine << "\n" << sBugs;
    }
    // Patrol and Attack have neither conditions nor actions and are left out, and so is Alarm's
    // first condition, which has no name. The one that is listed keeps its real position and stays
    // cond#2.
    for (const char* pkAbsent : {"Patrol", "Attack", "cond#1", "tri#2", "tri#3"}) {
        EXPECT_EQ(sBugs.find(pkAbsent), std::string::npos) << pkAbsent;
    }

    CPropDB xSaved;
    // The calls above also saved their text as files, through the path source installed at the
    // start.
    EXPECT_TRUE(xSaved.Load((s_sFolder + "/TriggerInfoDump.txt").c_str()).IsOk());
    EXPECT_TRUE(xSaved.Load((s_sFolder + "/TriggerBugInfoDump.txt").c_str()).IsOk());
    // Has to be undone here, because TearDown puts back only the guid source.
    CTriggerDescMgr::SetDumpPathSource(pfOld);
}

// ---- hostile forms ----

class TriggerDescHostileTest : public TriggerDescTest
{
protected:
    void SetUp() override
    {
        // The base part comes first, since the fixture needs the guid source and the keys it
        // installs.
        TriggerDescTest::SetUp();
        BuildFixture();
        m_viBefore = FormBytes(m_xMgr, false);
    }

    // Comparing the whole form catches changes to guids, flags, folders and records at once, where
    // TreeText would miss some.
    void ExpectUnchanged() { EXPECT_EQ(FormBytes(m_xMgr, false), m_viBefore); }

    Bytes m_viBefore;
};

// Overwrites four bytes in place and does not grow the vector, so p_iAt + 4 must lie within it.
void PutU32(Bytes& po_rviBytes, size_t p_iAt, uint32_t p_iValue)
{
    std::memcpy(po_rviBytes.data() + p_iAt, &p_iValue, sizeof p_iValue);
}

void TrigTestAppend(Bytes& po_rviBytes, std::initializer_list<uint8_t> p_xBytes)
{
    po_rviBytes.insert(po_rviBytes.end(), p_xBytes.begin(), p_xBytes.end());
}

void TrigTestAppendU32(Bytes& po_rviBytes, uint32_t p_iValue)
{
    po_rviBytes.resize(po_rviBytes.size() + 4);
    PutU32(po_rviBytes, po_rviBytes.size() - 4, p_iValue);
}

// The trigger count, one trigger "T" with guid 1 and one condition of the
// type, then p_iNesting folders "F", each the only child of the one above;
// the outermost lists the guids 2 and 1 (at most) under a count of
// p_iRootTriggers.
Bytes TrigTestForm(CTriggerDescMgr& p_rxMgr, int32_t p_iNesting, uint16_t p_iInnerEnd, uint32_t p_iTriggerCount,
                   uint32_t p_iRootTriggers, uint32_t p_iType)
{
    Bytes viBytes;
    TrigTestAppendU32(viBytes, p_iTriggerCount);
    CTriggerDesc xTrigger(&p_rxMgr);
    const uint8_t viGuid[CGuid::kiBytes] = {1};
    xTrigger.m_xGuid.SetBytes(viGuid);
    xTrigger.m_sName = YStr("T");
    xTrigger.AddCondition(Code("TIME"));
    Bytes viTrigger =
        modeltest::WriteBytes([&](YArc& p_rxArc) { xTrigger.DoYArc(p_rxArc, false, CTriggerFormLimit()); });
    // Skips the guid (16), the flags (4), the name "T" (6), two empty strings (5 each) and the
    // condition count (4) to reach the first condition's type at offset 40. A change to the
    // trigger's layout or to the name above moves this place.
    PutU32(viTrigger, 16 + 4 + 6 + 5 + 5 + 4, p_iType);
    viBytes.insert(viBytes.end(), viTrigger.begin(), viTrigger.end());
    for (int32_t i = 0; i < p_iNesting; ++i) {
        TrigTestAppend(viBytes, {0xCD, 0, 2, 0, 0, 0, 'F', 0});
        const uint32_t iTriggers = i == 0 ? p_iRootTriggers : 0;
        TrigTestAppendU32(viBytes, iTriggers);
        // At most two guids follow however large the count is, so a count of 1000 promises far
        // more than the bytes hold.
        for (uint32_t j = 0; j < std::min<uint32_t>(iTriggers, 2); ++j) {
            // Writes guid 2 first and then guid 1, each as one byte and fifteen zeros.
            TrigTestAppend(viBytes, {static_cast<uint8_t>(2 - j), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        }
        // Each folder holds the next one, so the child count is 1 except in the innermost.
        TrigTestAppendU32(viBytes, i + 1 < p_iNesting ? 1 : 0);
    }
    for (int32_t i = p_iNesting - 1; i >= 0; --i) {
        // A folder ends after its children, so the end markers come from the inside out. The first
        // one written belongs to the innermost folder and is the one the caller can falsify.
        const uint16_t iEnd = i == p_iNesting - 1 ? p_iInnerEnd : CTriggerNode::kiEndMarker;
        TrigTestAppend(viBytes, {static_cast<uint8_t>(iEnd & 0xFF), static_cast<uint8_t>(iEnd >> 8)});
    }
    return viBytes;
}

TEST_F(TriggerDescHostileTest, TheHandMadeFormIsSound)
{
    // The outer folder lists guid 2 (no such trigger) before guid 1: the
    // unknown entry is left out with a log line, and the enabled flag comes
    // from the first trigger found.
    Bytes viForm = TrigTestForm(m_xMgr, 3, CTriggerNode::kiEndMarker, 1, 2, Code("TIME"));
    for (const bool bDisabled : {false, true}) {
        // Behind the trigger count (4) and the guid (16) lie the flags of the only trigger.
        PutU32(viForm, 4 + 16, CTriggerDesc::kdwNewFlags | (bDisabled ? CTriggerDesc::TF_NodeDisabled : 0));
        CTriggerDescMgr xMgr;
        LoadKeys(xMgr);
        ASSERT_TRUE(ReadForm(xMgr, viForm, false));
        EXPECT_EQ(xMgr.NumTrigger(), 1);
        EXPECT_EQ(xMgr.GetRoot()->NumTriggers(), 1);
        EXPECT_EQ(xMgr.GetRoot()->IsEnabled(), !bDisabled);
        EXPECT_EQ(xMgr.GetTrigger(0)->NumConditions(), 1);
        // All three folders are called F, the root included. "Root" in the search still means the
        // top folder, while the path that comes back uses the real names.
        EXPECT_STREQ(xMgr.GetNodePath(xMgr.FindNodeByPath(YStr("Root/F/F"))).c_str(), "F/F/F/");
    }
    // One line for each of the two passes of the loop.
    EXPECT_EQ(m_xLog.Count("trigger folder names an unknown trigger caaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa; left out"), 2);
}

TEST_F(TriggerDescHostileTest, DamagedFormsLeaveTheManagerAsItWas)
{
    const uint16_t kiEnd = CTriggerNode::kiEndMarker;
    const struct
    {
        const char* m_pkWhat;
        Bytes m_viBytes;
    } kaxCases[] = {
        {"trigger count beyond the bytes", TrigTestForm(m_xMgr, 1, kiEnd, 2, 0, Code("TIME"))},
        {"huge trigger count", TrigTestForm(m_xMgr, 1, kiEnd, 0xFFFFFFFFu, 0, Code("TIME"))},
        {"folder triggers beyond the bytes", TrigTestForm(m_xMgr, 1, kiEnd, 1, 1000, Code("TIME"))},
        {"65 nested folders", TrigTestForm(m_xMgr, CTriggerNode::kiMaxDepth + 1, kiEnd, 1, 0, Code("TIME"))},
        {"wrong end marker", TrigTestForm(m_xMgr, 2, 221, 1, 0, Code("TIME"))},
        {"unknown type code", TrigTestForm(m_xMgr, 1, kiEnd, 1, 0, Code("NONE"))},
    };
    // All cases go into the same filled manager, so a form that got in partly would show up in the
    // comparison straight after it.
    for (const auto& krCase : kaxCases) {
        EXPECT_FALSE(ReadForm(m_xMgr, krCase.m_viBytes, false)) << krCase.m_pkWhat;
        ExpectUnchanged();
    }
    // 64 deep is still taken.
    CTriggerDescMgr xMgr;
    LoadKeys(xMgr);
    // The deepest nesting allowed is read by a fresh manager, which shows that the refusal of one
    // more level above comes from the depth and not from the way these forms are built.
    EXPECT_TRUE(ReadForm(xMgr, TrigTestForm(m_xMgr, CTriggerNode::kiMaxDepth, kiEnd, 1, 0, Code("TIME")), false));
}

TEST_F(TriggerDescHostileTest, EveryTruncationIsRefused)
{
    CTriggerDescMgr xSource;
    LoadKeys(xSource);
    // From here on the three folder members point into xSource, so this test does not use them.
    BuildFixtureInto(xSource);
    for (const bool bWithKeys : {false, true}) {
        const Bytes viWhole = FormBytes(xSource, bWithKeys);
        // Tries each shorter length from 0 bytes up to one less than the whole form.
        for (size_t iLength = 0; iLength < viWhole.size(); ++iLength) {
            const Bytes viCut(viWhole.begin(), viWhole.begin() + static_cast<std::ptrdiff_t>(iLength));
            ASSERT_FALSE(ReadForm(m_xMgr, viCut, bWithKeys)) << iLength;
        }
        ExpectUnchanged();
        EXPECT_TRUE(ReadForm(m_xMgr, viWhole, bWithKeys));
        EXPECT_EQ(TreeText(m_xMgr), TreeText(xSource));
        // The manager now holds the guids of xSource, so the second pass needs a new state to
        // compare with.
        m_viBefore = FormBytes(m_xMgr, false);
    }
}

}  // namespace
