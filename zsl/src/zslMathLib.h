#pragma once
// Natives of the Math and Random modules (library flag 0x08).
#include <cstdint>

class CZSLProcess;

// The native side of library classes that hold nothing.
struct CZslNoNative
{};

bool RegisterMathModule(CZSLProcess& p_rxProcess);
