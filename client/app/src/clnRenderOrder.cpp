/*
 * Keeps the order of the render modules in the property database, where it can be edited.
 * PrepareRenderOrder writes the default list when it is missing or of another version, and
 * ReadRenderOrder turns the names back into slots, so it should run second. RenderSlotAddsModule
 * then tells whether a slot gets a module.
 */
#include "clnApp/clnRenderOrder.h"

#include "clnAppLog.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

namespace cln {

namespace {

// clang-format off
const char* const kvpkRenderSlotNames[kiRenderSlotCount] = {
    "DbgHelp", "Debris0", "ClientBeforeFX", "FXPost0", "ScapeSea", "Grass", "RenderJb",
    "Particles", "FXPost1", "FOW2", "FXPost2", "Mirage", "Bloom",
};
// clang-format on

void RenderOrderFill(CPropDB::CNode& p_rxOrder)
{
    p_rxOrder.DeleteChildren();
    for (int32_t i = 0; i < kiRenderSlotCount; ++i) {
        // Keys count from one with two digits: slot 0 becomes "01" = "DbgHelp" and slot 12 becomes
        // "13" = "Bloom".
        p_rxOrder.AddValue(YStr::Create("%02d", i + 1), YStr(kvpkRenderSlotNames[i]));
    }
}

}  // namespace

const char* RenderSlotName(ERenderSlot p_eSlot)
{
    return kvpkRenderSlotNames[static_cast<int32_t>(p_eSlot)];
}

void PrepareRenderOrder(CPropDB::CNode& p_rxGlobal)
{
    bool bReset = false;
    // A missing version reads as 0. Any mismatch replaces the stored order, including changes made
    // to it by hand.
    if (p_rxGlobal.GetValueI("RenderOrderVersion", 0) != kiRenderOrderVersion) {
        p_rxGlobal.SetValueI("RenderOrderVersion", kiRenderOrderVersion);
        bReset = true;
    }
    CPropDB::CNode* pxOrder = p_rxGlobal.Find("RenderOrder");
    if (pxOrder == nullptr) {
        pxOrder = p_rxGlobal.AddValue("RenderOrder", YStr());
        bReset = true;
    }
    if (bReset && pxOrder != nullptr) {
        RenderOrderFill(*pxOrder);
    }
}

std::vector<ERenderSlot> ReadRenderOrder(const CPropDB::CNode& p_krGlobal)
{
    std::vector<ERenderSlot> veSlots;
    const CPropDB::CNode* pkOrder = p_krGlobal.Find("RenderOrder");
    if (pkOrder == nullptr) {
        return veSlots;
    }
    // The order is that of the children; their keys are not looked at. A name listed twice gives
    // its slot twice.
    for (int32_t i = 0; i < pkOrder->NumChildren(); ++i) {
        const YStr& krName = pkOrder->GetChild(i)->Value();
        int32_t iSlot = 0;
        while (iSlot < kiRenderSlotCount && krName != kvpkRenderSlotNames[iSlot]) {
            ++iSlot;
        }
        if (iSlot == kiRenderSlotCount) {
            ZEM::LogPrint(kpkAppChannel, kiLogError, "Unknown Module in RenderOrder: %s", krName.c_str());
            // An unknown name costs only its own entry, and the rest of the order still counts.
            continue;
        }
        veSlots.push_back(static_cast<ERenderSlot>(iSlot));
    }
    return veSlots;
}

bool RenderSlotAddsModule(ERenderSlot p_eSlot, bool p_bFogVisible, int32_t p_iFogType)
{
    if (p_eSlot == ERenderSlot::FOW2) {
        return p_bFogVisible && p_iFogType == 1;
    }
    return p_eSlot != ERenderSlot::FXPost2;
}

}  // namespace cln
