#pragma once
// The program's wall class map as the layers above the objects ask it.
#include "yem/yStr.h"

#include <cstdint>

namespace cln {

// The part of the wall map's class of that name (its wall, gate, tower, ...
// number), -1 for a class that is none.
int32_t WallPartOfClass(const YStr& p_krClass);

}  // namespace cln
