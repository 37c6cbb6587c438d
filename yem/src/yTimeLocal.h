#pragma once
// The platform's clock and local-time conversions under CTime: msvcrt's
// 64-bit functions on Windows, the C library's elsewhere.
#include <cstdint>
#include <ctime>

// False when the value can't be broken down.
bool YTimeToLocal(int64_t p_iTime, tm& po_rxParts);
// mktime of the fields; -1 when they can't be placed.
int64_t YTimeFromLocal(tm& p_rxParts);
int64_t YTimeNow();
