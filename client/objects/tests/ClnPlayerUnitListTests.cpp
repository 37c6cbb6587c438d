// The local player's unit lists: which list an object joins or leaves and
// which changes the interface hears of.
#include "ClnObjTestSupport.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnPlayer.h"
#include "clnObjects/clnSubscriptionMgr.h"
#include "veskLogic/veskTechTreeMgr.h"
#include "zem/zemAttribKeyMgr.h"
#include "zem/zemLevelInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using objtest::ObjServices;
using objtest::TestObj;
using objtest::TypeCode;

namespace {

// A player whose change messages are written down as "handle:change", next to a manager that makes
// real objects for the handles.
struct SPlayerBench
{
    SPlayerBench()
    {
        // The lambda holds the bench's address, so a bench must stay where it was built and not be
        // copied.
        m_xPlayer.SetChangeSink([this](CClntHndl p_xHandle, uint32_t p_dwChange) {
            m_vsChanges.push_back(std::to_string(p_xHandle.AsInt()) + ":" + Name(p_dwChange));
        });
    }
    // A change without a name here still gets an entry, "other", so an unexpected message makes
    // the comparison fail and does not slip through.
    static std::string Name(uint32_t p_dwChange)
    {
        switch (p_dwChange) {
        case CSubscriptionMgr::CT_NewPlayerUnit:
            return "NewUnit";
        case CSubscriptionMgr::CT_NewPlayerChar:
            return "NewChar";
        case CSubscriptionMgr::CT_LostPlayerUnit:
            return "LostUnit";
        case CSubscriptionMgr::CT_LostPlayerChar:
            return "LostChar";
        default:
            return "other";
        }
    }
    // Gives back the handle and not the pointer, because a test may delete the object and go on
    // using the handle.
    CClntHndl Add(const char* p_pkType)
    {
        auto* pxObj = new TestObj(TypeCode(p_pkType));
        m_xMgr.AddObj(pxObj);
        return pxObj->GetHandle();
    }
    std::string Id(CClntHndl p_xHandle) const { return std::to_string(p_xHandle.AsInt()); }

    ObjServices m_xServices;
    CObjMgr m_xMgr{m_xServices};
    CPlayer m_xPlayer;
    std::vector<std::string> m_vsChanges;
};

}  // namespace

// Four objects, one of them added twice. The building and the PyCO announce one change each, the
// character two, the tree none; still all four end up in the list of all objects.
TEST(PlayerUnitLists, GainsJoinTheirTypeListOnceAndAnnounceThemselves)
{
    SPlayerBench xBench;
    const CClntHndl xBuilding = xBench.Add("BLDG");
    const CClntHndl xChar = xBench.Add("CHTR");
    const CClntHndl xPyco = xBench.Add("PyCO");
    const CClntHndl xTree = xBench.Add("TREE");
    xBench.m_xPlayer.AddObject(xBuilding);
    xBench.m_xPlayer.AddObject(xBuilding);
    xBench.m_xPlayer.AddObject(xChar);
    xBench.m_xPlayer.AddObject(xPyco);
    xBench.m_xPlayer.AddObject(xTree);
    // The order is part of the check: a character is announced as a unit first and as a character
    // second. The repeated building has no second entry.
    const std::vector<std::string> vsWant = {xBench.Id(xBuilding) + ":NewUnit", xBench.Id(xChar) + ":NewUnit",
                                             xBench.Id(xChar) + ":NewChar", xBench.Id(xPyco) + ":NewUnit"};
    EXPECT_EQ(xBench.m_vsChanges, vsWant);
    CPlayer& rxPlayer = xBench.m_xPlayer;
    EXPECT_EQ(rxPlayer.GetBuildings().NumEntries(), 1);
    EXPECT_EQ(rxPlayer.GetCharacters().NumEntries(), 1);
    EXPECT_EQ(rxPlayer.GetAllObjects().NumEntries(), 4) << "the PyCO and the other type count in all objects";
    // Sums the five type lists, so a PyCO or tree that had slipped into any of them would raise
    // the 2 that the building and the character make.
    const int32_t iTyped = rxPlayer.GetCharacters().NumEntries() + rxPlayer.GetBuildings().NumEntries() +
                           rxPlayer.GetAnimals().NumEntries() + rxPlayer.GetVehicles().NumEntries() +
                           rxPlayer.GetShips().NumEntries();
    EXPECT_EQ(iTyped, 2) << "PyCO joins no type list";
}

TEST(PlayerUnitLists, LossesLeaveTheListsAlsoForDeadHandles)
{
    SPlayerBench xBench;
    const CClntHndl xChar = xBench.Add("CHTR");
    const CClntHndl xShip = xBench.Add("SHIP");
    const CClntHndl xPyco = xBench.Add("PyCO");
    // Known to the manager but not given to the player, so its removal must stay silent.
    const CClntHndl xNever = xBench.Add("ANML");
    for (const CClntHndl xHandle : {xChar, xShip, xPyco}) {
        xBench.m_xPlayer.AddObject(xHandle);
    }
    // Drops the messages of the three gains, which leaves only losses to compare.
    xBench.m_vsChanges.clear();
    xBench.m_xPlayer.RemoveObject(xNever);
    EXPECT_TRUE(xBench.m_vsChanges.empty()) << "never added: nothing";
    xBench.m_xPlayer.RemoveObject(xShip);
    xBench.m_xPlayer.RemoveObject(xPyco);
    // After these two calls the handle leads to no object, as the assertion confirms. The type can
    // then no longer be asked of the object, yet LostChar is still expected below.
    xBench.m_xMgr.DeleteObj(xChar);
    xBench.m_xMgr.ProcessDeletions();
    ASSERT_EQ(xChar.GetObj(), nullptr);
    xBench.m_xPlayer.RemoveObject(xChar);
    // A second removal of the same handle must add nothing: the expected list has the character's
    // two messages once.
    xBench.m_xPlayer.RemoveObject(xChar);
    const std::vector<std::string> vsWant = {xBench.Id(xShip) + ":LostUnit", xBench.Id(xPyco) + ":LostUnit",
                                             xBench.Id(xChar) + ":LostUnit", xBench.Id(xChar) + ":LostChar"};
    EXPECT_EQ(xBench.m_vsChanges, vsWant);
    EXPECT_EQ(xBench.m_xPlayer.GetCharacters().NumEntries(), 0) << "a dead handle still leaves its type list";
    EXPECT_EQ(xBench.m_xPlayer.GetShips().NumEntries(), 0);
    EXPECT_EQ(xBench.m_xPlayer.GetAllObjects().NumEntries(), 0);
}

namespace {

// Stands in for the game: a null level means that no game mode is running.
class CTestPlayerTable : public CPlayer::ITable
{
public:
    ZEM::CLevelInfo* GetGameLevelInfo() override { return m_pxLevel; }
    ZEM::CLevelInfo* m_pxLevel = nullptr;
};

}  // namespace

TEST(PlayerBaseOperations, TheSlotIsTheGameModesSlotOfTheSlotId)
{
    ZEM::CLevelInfo xLevel;
    CTestPlayerTable xTable;
    CPlayer xPlayer;
    xPlayer.SetPlayerSlotID(ZEM::CPlayerSlotID(3));
    EXPECT_EQ(xPlayer.GetPlayerSlot(), nullptr) << "no table";
    // The table is static and so shared by all players. The test takes it away again at its end,
    // or later tests would reach into a destroyed local.
    CPlayer::SetTable(&xTable);
    EXPECT_EQ(xPlayer.GetPlayerSlot(), nullptr) << "no game mode";
    xTable.m_pxLevel = &xLevel;
    // clang-format off
    const std::pair<int32_t, ZEM::CPlayerSlot*> axCases[] = {
        {0, xLevel.GetPlayerSlot(0)}, {3, xLevel.GetPlayerSlot(3)}, {7, xLevel.GetPlayerSlot(7)},
        {-1, xLevel.GetPlayerSlot(ZEM::CPlayerSlotID(-1))}, {8, nullptr}, {15, nullptr},
    };
    // clang-format on
    for (const auto& [iSlot, pxWant] : axCases) {
        // Slots 0, 3 and 7 and the id -1 must give what the level itself gives for them; 8 and 15
        // must give null.
        xPlayer.SetPlayerSlotID(ZEM::CPlayerSlotID(iSlot));
        EXPECT_EQ(xPlayer.GetPlayerSlot(), pxWant) << iSlot;
    }
    // The last case, 15, left the player without a slot, so this line proves that slot 0 is not
    // null and the comparisons above meant something.
    EXPECT_NE(xPlayer.GetPlayerSlot(), xLevel.GetPlayerSlot(0));
    CPlayer::SetTable(nullptr);
}

// InitAttribs runs once without and once with a key manager set. The first set has none, and the
// manager set in between is looked for after the second call.
TEST(PlayerBaseOperations, TheAttributeSetTakesTheDefinitionsKeyManager)
{
    ZEM::CTypedFixKeyMgr xKeys;
    CPlayer xPlayer;
    xPlayer.InitAttribs();
    ASSERT_NE(xPlayer.GetAttribs(), nullptr);
    EXPECT_EQ(xPlayer.GetAttribs()->GetKeyMgr(), nullptr);
    xPlayer.SetDefinitionKeyMgr(&xKeys);
    xPlayer.InitAttribs();
    ASSERT_NE(xPlayer.GetAttribs(), nullptr);
    EXPECT_EQ(xPlayer.GetAttribs()->GetKeyMgr(), &xKeys);
    EXPECT_EQ(xPlayer.GetAttribs()->GetTypeCode(), 0u);
}

TEST(PlayerBaseOperations, TheTechTreeIsTheManagersTreeForTheDefinition)
{
    // Starts from a fresh manager, so that values another test left in the shared one cannot
    // count.
    Vesk::CTechTreeMgr::Destroy();
    Vesk::CTechTreeMgr::Get().GetStartTree().GetNodeForWrite("Units/Farm")->SetValue("1");
    CPlayer xPlayer;
    EXPECT_EQ(xPlayer.GetPlayerTechTree().GetValueI("Units/Farm", 0), 1);
    // The new manager's start tree lacks the farm value, so after the change message the player
    // must fall back to the default, 0. A tree kept from the first query would still say 1.
    Vesk::CTechTreeMgr::Destroy();
    xPlayer.OnChanged(ZEM::CPlayerBase::UF_TechTree);
    EXPECT_EQ(xPlayer.GetPlayerTechTree().GetValueI("Units/Farm", 0), 0) << "evaluated again after a change";
}
