#pragma once
// The table of built-in method signatures: a call on a value of a built-in
// type becomes a signature text ("op_Add@int", "Mid@int@int") whose method
// id picks the instructions in the receiver type's code generator. The ids
// are internal to the compiler; compiled code never holds them. One table
// serves every live compiler of the process.
#include "yem/yStr.h"
#include "yem/yStrHash.h"

#include <cstdint>

class CMSignatureHash
{
public:
    static constexpr int32_t kiNumSignatures = 323;

    // Builds the table when none exists (logging a performance warning on
    // "Zsl" when it is built a second time in the process) and counts the
    // holder.
    static void Acquire();
    // The last holder frees the table.
    static void Release();
    // The method id of a signature text; -1 when it is not a built-in
    // signature or no table is held.
    static int32_t Find(const YStr& p_krSignature);
    // The signature text of a method id, held or not; null for an unknown id.
    static const char* Text(int32_t p_iId);

    static int32_t NumHolders();
    // How often the table has been filled in this process.
    static int32_t NumInitRuns();

private:
    static void InitData(YStrIntHash& p_rxTable);
};
