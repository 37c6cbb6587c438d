#include "yIntMap.h"

// The 32-bit instance is built once here for every user.
template class YIntMap<int32_t>;
