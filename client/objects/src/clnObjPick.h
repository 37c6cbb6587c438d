#pragma once
// The hover test's check whether the cursor is over the interface.
#include "yem/yRect.h"

#include <cstdint>

namespace cln {

constexpr int32_t kiPickInterfaceOffset = 100;
constexpr uint8_t kbyPickInterfaceAlpha = 20;

// A window under the cursor blocks picking when it lies at least
// kiPickInterfaceOffset pixels (|dx| + |dy|) off the desktop's origin and
// the interface pixel is at least kbyPickInterfaceAlpha opaque.
bool CursorOverInterface(const YPnt& p_krWindowPos, const YPnt& p_krDesktopPos, uint8_t p_byAlpha);

}  // namespace cln
