#pragma once
// The rules of a client object's graphic binding that need no description
// loaded: the selection radius of a box and the character class code of a
// graphic-set entry name.
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>

namespace cln {

// max(sqrt(width x depth) / 2, width x 0.33, depth x 0.33), at least 1.
float ObjBoxRadius(const Vec3& p_krvSize);
// "<prefix>_..._<c><d>": for the prefix "Hu" the kind (0 "Nature", 1
// "Resource", 2 "Technics", the first found) in bits 24 and up, bit 16 when
// the digit d is above 2, d in bits 8 to 15; -1 for any other name.
int32_t ObjClassCode(const YStr& p_krEntryName);

}  // namespace cln
