// The shared batch as registered (order, type offsets, bases, the slots
// compiled scripts call) and as scripts use it: programs compiled by the
// client's compiler and run with the program's batches, and direct
// dispatcher calls on references to native objects.
#include "BndSharedRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pins the numbers that compiled scripts depend on: type ids, registration order and method slots
// of the shared classes. Two tables hold the expected layout, and one test walks them against the
// descriptors that the fixture's SetUp has registered. Type ids are compared relative to m_iBase,
// which SetUp measures after the engine logic classes and before the shared ones. The order of the
// rows in the second table is itself part of the check, so a row must not be moved for tidiness.
struct SBndSharedSlots
{
    // The name as the type manager knows it; a nested class is written with its outer class and a
    // dot.
    const char* m_pkName;
    // Slots below this number are not compared. CObjBase starts at 3, so its first listed name,
    // CanFly, is expected in slot 3.
    int32_t m_iFirst;
    // Slot names from m_iFirst on; "" for an empty slot, "*" marks a static one.
    std::vector<std::string> m_vsSlots;
};

// clang-format off
const SBndSharedSlots kaxBndSharedSlots[] = {
    {"CGameAttribs", 1, {"destructor", "Dump", "GetNameByIndex", "GetValue", "GetValueBool", "GetValueByIndex",
        "GetValueInt", "NumEntries", "RemoveValue", "SetValue", "SetValue", "SetValue"}},
    {"CPlayerSlotID", 0, {"constructor", "destructor", "op_Assign", "constructor", "Dump", "*First", "Incr",
        "*Invalid", "IsValid", "*Last", "SetInvalid", "op_NotEqual", "op_Less", "op_LessEqual", "op_Equal",
        "op_Greater", "op_GreaterEqual"}},
    {"CObjBase", 3, {"CanFly", "CanSwim", "CanWalk", "ClearLookAtPos", "GetAdditionalRot", "GetAdditionalRotDest",
        "GetAdditionalRotDur", "GetAge", "GetAlarmSign", "GetAttribs", "GetClassID", "GetCollisionRadius",
        "GetCollisionRadiusInner", "*GetConstructLevel", "GetConstructLevel", "GetDestructLevel", "GetDisguiseSign",
        "GetFlags", "GetGroupedChild", "GetGroupedParent", "GetGuid", "GetHideMiniMap", "GetIcedFlag", "GetLastPos",
        "GetLookAtPos", "GetMaxGroupedChildSlots", "GetName", "GetNoParticles", "GetOnWall", "GetOwner",
        "GetPoisonedFlag", "GetPos", "GetPosX", "GetPosY", "GetPosZ", "GetRndInvMask", "GetRndInvMaskSingleFlagInv",
        "GetRot", "GetRotation", "GetShowSpeedLines", "GetSwimming", "GetTechTree", "GetTechTreeDef", "GetType",
        "GetVisibleMask", "HasGroupedChildren", "HasGroupedParent", "HasTechTree", "InitAttribs", "InitTechTreeDef",
        "IsAggressive", "IsAmphibian", "IsConstructible", "IsDeconstructible", "IsDestructible", "IsDisableShadowCast",
        "IsDisableShadowReceive", "IsDynamicBBox", "IsHitable", "IsInCombatRangeAttackZone", "IsNoCulling",
        "IsPFBlocker", "IsPlaceBlocker", "IsSelectable", "IsVisInFOW", "Rotate", "RotateAdditional",
        "SetAdditionalRot", "SetAge", "SetAggressive", "SetAlarmSign", "SetAmphibian", "SetCanFly", "SetCanSwim",
        "SetCanWalk", "SetConstructLevel", "SetConstructible", "SetDeconstructible", "SetDestructLevel",
        "SetDestructible", "SetDisableShadowCast", "SetDisableShadowReceive", "SetDynamicBBox", "SetFOW",
        "SetHideMiniMap", "SetHitable", "SetIcedFlag", "SetLookAtPos", "SetNoCulling", "SetNoParticles", "SetOnWall",
        "SetOwner", "SetPlaceBlocker", "SetPoisonedFlag", "SetRndInvMask", "SetRndInvMaskSingleFlagInv",
        "SetSelectable", "SetShowSpeedLines", "SetSwimming", "SetType", "SetVisInFOW", "SetVisible",
        "SetVisibleMask", "ShutAttribs", "ShutTechTreeDef"}},
    // Bases' slots continue: nine of the event source, thirteen of the set.
    {"CRegionBase", 9, {"AddSubRegion"}},
    {"CLevelInfo", 9, {"*ConvertPropDBToString", "*ConvertStringToPropDB", "DumpPlayerSlots"}},
    {"CLevelInfo.CPlayerSlot", 12, {"SetValue", "GetColor", "GetHP"}},
    {"CQuestMgr.CQuest", 13, {"", "GetAdditionalInfo"}},
};

// Registration order with type offsets.
const std::pair<const char*, int32_t> kaxBndSharedOrder[] = {
    {"CVersionInfo", 0}, {"Windows", 1}, {"CTimeMgrBase", 2}, {"CSettings", 3}, {"CSimpleAttribs", 4},
    {"CAttribs", 5}, {"CGameAttribs", 6}, {"CHndl", 7}, {"CHndlList", 8}, {"CGuidList", 9}, {"CObjBase", 11},
    {"CObjBase.TSCEvent", 10}, {"CScapeHeightBrush", 12}, {"CScapeMaterialBrush", 13}, {"CNodeArray", 14},
    {"CClassNode", 15}, {"CObjClassMgrBase", 16}, {"CUOFWriterNode", 17}, {"CUOFReaderNode", 18},
    {"CSubRegion", 19}, {"CPlayerBase", 22}, {"CObjPlaceChecker", 23}, {"CWallMap", 25}, {"CWallMap.CWall", 24},
    {"CGameBase", 28}, {"CSoundEventMgr", 29}, {"CTriggerDesc", 32}, {"CTriggerDesc.CCondition", 30},
    {"CTriggerDesc.CAction", 31}, {"CTriggerDescMgr", 35}, {"CTriggerDescMgr.CHierarchyDesc", 33},
    {"CTriggerDescMgr.CNode", 34}, {"CGfxMgrBase", 36}, {"CAnimCtrl", 37}, {"CPlayerSlotID", 38},
    {"CNewsTickerData", 39}, {"CEffectInfo", 40}, {"CChangeTracker", 41}, {"CChangeTrackerList", 42},
    {"CSequenceInfo", 43}, {"CPointBuyResult", 44}, {"CSpiritBase", 45}, {"CUserProfileList", 47},
    {"CStatisticSample", 50}, {"TStatisticData", 51}, {"CGraphData", 52}, {"CTableData", 53}, {"CStatsView", 54},
    {"CRegionBase", 21}, {"CRegionBase.TNodeData", 20}, {"CLevelInfo", 27}, {"CLevelInfo.CPlayerSlot", 26},
    {"CUserProfile", 46}, {"CQuestMgr", 49}, {"CQuestMgr.CQuest", 48},
};
// clang-format on

}  // namespace

// Type ids and registration order are separate things and are checked separately. CObjBase is
// registered before its nested TSCEvent, yet has offset 11 against 10, so the rows follow the
// registration and the offsets do not rise steadily.
TEST_F(BndSharedTest, ClassesAreRegisteredInOrderAtTheirOffsetsWithTheirSlots)
{
    // Starts below zero so that a first wrapper id of 0 still counts as an increase.
    int32_t iLastGlobal = -1;
    for (const auto& [pkName, iOffset] : kaxBndSharedOrder) {
        SCOPED_TRACE(pkName);
        CClassDesc* pxClass = Desc(pkName);
        // Ends the whole test on an unknown name, since the descriptor is used right after. The
        // last loop relies on this and calls through Desc without a check of its own.
        ASSERT_NE(pxClass, nullptr);
        EXPECT_EQ(pxClass->m_iTypeId, m_iBase + iOffset);
        // Strictly greater, so two classes sharing an id fail as well as two in the wrong order.
        EXPECT_GT(pxClass->GetGlobalWrapperID(), iLastGlobal);
        iLastGlobal = pxClass->GetGlobalWrapperID();
    }
    for (const SBndSharedSlots& krRow : kaxBndSharedSlots) {
        SCOPED_TRACE(krRow.m_pkName);
        CClassDesc* pxClass = Desc(krRow.m_pkName);
        ASSERT_NE(pxClass, nullptr);
        for (size_t i = 0; i < krRow.m_vsSlots.size(); ++i) {
            // The position in the row is added to the first slot: First is the sixth name of
            // CPlayerSlotID, which starts at 0, so it is expected in slot 5.
            const int32_t iSlot = krRow.m_iFirst + static_cast<int32_t>(i);
            const std::string& krSlot = krRow.m_vsSlots[i];
            const bool bStatic = !krSlot.empty() && krSlot[0] == '*';
            const CMethodEntry* pkEntry = pxClass->m_xMethods.GetEntry(iSlot);
            // A missing entry is read as an empty name, which is how the empty string in the
            // CQuest row matches slot 13.
            const YStr sName = pkEntry != nullptr ? pkEntry->m_xSignature.m_sName : YStr();
            // The star is only a mark in the table and is cut off before the names are compared.
            EXPECT_EQ(std::string(sName.c_str()), bStatic ? krSlot.substr(1) : krSlot) << iSlot;
            // Works in both directions: a static method without a star fails just like a starred
            // one that is not static. An empty slot counts as not static.
            EXPECT_EQ(pkEntry != nullptr && pkEntry->IsStatic(), bStatic) << iSlot;
        }
    }
    // The names alone would not notice a method added at the end. CObjBase lists 105 names from
    // slot 3, so the last one is slot 107 and the count must be 108.
    EXPECT_EQ(Desc("CObjBase")->m_xMethods.GetSlotCount(), 108);
    EXPECT_EQ(Desc("CPlayerSlotID")->m_xMethods.GetSlotCount(), 17);
    // Only the player base is handled by reference.
    for (const auto& [pkName, iOffset] : kaxBndSharedOrder) {
        // Compares two truth values, so it fails both if CPlayerBase loses the property and if
        // another class in the table gains it.
        EXPECT_EQ(Desc(pkName)->IsHandledByReference(), std::string(pkName) == "CPlayerBase") << pkName;
    }
}
