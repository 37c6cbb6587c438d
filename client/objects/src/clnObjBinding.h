#pragma once
// The rules of a client object's graphic binding that need no description
// loaded: the selection radius of a box and the character class code of a
// graphic-set entry name.
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>

namespace ZEM {
struct CGfxSetEntry;
}  // namespace ZEM

namespace cln {

class IObjDesc;

// max(sqrt(width x depth) / 2, width x 0.33, depth x 0.33), at least 1.
float ObjBoxRadius(const Vec3& p_krvSize);
// "<prefix>_..._<c><d>": for the prefix "Hu" the kind (0 "Nature", 1
// "Resource", 2 "Technics", the first found) in bits 24 and up, bit 16 when
// the digit d is above 2, d in bits 8 to 15; -1 for any other name.
int32_t ObjClassCode(const YStr& p_krEntryName);
// The melee reach of the entry's description: type-0 zones at most 2 high
// offer their centre's squared length plus their radius, the largest kept,
// its square root at the end. True when a type-0 zone, or a type-1 zone
// longer than 0.5, exists. False (logged) without entry or description.
bool ObjAttackReach(const ZEM::CGfxSetEntry* p_pkEntry, const IObjDesc* p_pkDesc, float& po_rfReach);
// The reach clamped to [base / 2, base], weighted 0.6 against the base's 0.4.
float ObjSelectionRadius(float p_fReach, float p_fBase);

}  // namespace cln
