#pragma once
// The configurable part of the scene pass: the node "RenderOrder" below the
// engine's global node, one module name per value in the node's own order,
// and "RenderOrderVersion" beside it.
#include "yem/yPropDB.h"

#include <cstdint>
#include <vector>

namespace cln {

enum class ERenderSlot : int32_t
{
    DbgHelp,
    Debris0,
    ClientBeforeFX,
    FXPost0,
    ScapeSea,
    Grass,
    RenderJb,
    Particles,
    FXPost1,
    FOW2,
    FXPost2,
    Mirage,
    Bloom,
};

constexpr int32_t kiRenderOrderVersion = 1;
constexpr int32_t kiRenderSlotCount = 13;

// The name of a slot as the node holds it.
const char* RenderSlotName(ERenderSlot p_eSlot);

// A node of another version is reset to the defaults (keys "01" .. "13")
// and the version written; a missing node is created with them.
void PrepareRenderOrder(CPropDB::CNode& p_rxGlobal);

// The slots in the node's order; a name of no slot gets the error
// "Unknown Module in RenderOrder: %s" and is skipped. A name twice gives
// its slot twice.
std::vector<ERenderSlot> ReadRenderOrder(const CPropDB::CNode& p_krGlobal);

// "FOW2" adds its renderer only for a visible fog of the second kind;
// "FXPost2" adds nothing here (that chain is the UI pass's).
bool RenderSlotAddsModule(ERenderSlot p_eSlot, bool p_bFogVisible, int32_t p_iFogType);

}  // namespace cln
