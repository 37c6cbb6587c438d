#pragma once
// The built-in type references the compiler's checks and code generator
// compare against (int value, int pointer, string value ...): one table for
// the whole program, shared by every live compiler through a holder count.
#include "zsl/zslType.h"

#include <cstdint>

class CVSignatureHash
{
public:
    static constexpr int32_t kiNumEntries = 33;
    // Indices of the entries the compiler names directly.
    static constexpr int32_t kiVoid = 0;
    static constexpr int32_t kiInt = 1;
    static constexpr int32_t kiIntPointer = 2;
    static constexpr int32_t kiIntReference = 3;
    static constexpr int32_t kiReal = 4;
    static constexpr int32_t kiBool = 6;
    static constexpr int32_t kiChar = 8;
    static constexpr int32_t kiBitset = 10;
    static constexpr int32_t kiString = 12;
    static constexpr int32_t kiProcRef = 32;

    // Counts the holder; the first one fills the table.
    static void Acquire();
    // The last holder frees the table.
    static void Release();
    // Fills the table; while one exists it logs a performance warning on
    // "Zsl" and keeps it.
    static void InitData();
    // Null outside the table or while no compiler holds it.
    static const CTypeRef* Get(int32_t p_iIndex);

    static int32_t NumHolders();
};
