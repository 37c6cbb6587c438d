#pragma once
// Where the script class Windows shows its message boxes. The default shows
// a Windows message box (the native build shows none and answers 0); hosts
// and tests may put their own box in its place.
#include <cstdint>

// Returns the identifier of the button pressed.
using ZslMessageBoxFn = int32_t (*)(const char* p_pkCaption, const char* p_pkText, uint32_t p_dwStyle);

// Null restores the default; returns the box replaced.
ZslMessageBoxFn ZslSetMessageBoxFn(ZslMessageBoxFn p_pfnBox);
