#pragma once
// The name of the object that the render code is drawing or loading, stored
// by the object and particle renderers before they set an object's
// materials and read by the device layer's diagnostics.
#include "yem/yStr.h"

namespace Vesk {

// Keeps its own copy of the text; null stores "no object".
void SetCurrentObjectName(const char* p_pkName);
// Null before the first store. The pointer stays valid until the next store;
// keep GetCurrentObjectNameStr to hold on to it.
const char* GetCurrentObjectName();
YStr GetCurrentObjectNameStr();

}  // namespace Vesk
