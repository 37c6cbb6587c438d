/*
 * Fills and hands out one table of built-in type references. The first Acquire builds it and the
 * Release that brings the count to zero frees it, so a pointer from Get must not be kept beyond
 * the caller's own hold.
 */
#include "zslcChecks.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <memory>

namespace {

std::unique_ptr<CTypeRef[]> g_paxTable;
int32_t g_iHolders = 0;

void Fill(CTypeRef* p_paxTable)
{
    p_paxTable[0] = CTypeRef(kiTypeVoid, kiQualValue);
    p_paxTable[1] = CTypeRef(kiTypeInt, kiQualValue);
    p_paxTable[2] = CTypeRef(kiTypeInt, kiQualPointer);
    p_paxTable[3] = CTypeRef(kiTypeInt, kiQualReference);
    // real to color, each as value then pointer; procref last.
    static const int32_t kaiPairs[] = {kiTypeReal, kiTypeBool, kiTypeChar,  kiTypeBitset, kiTypeString,
                                       kiTypeVec2, kiTypeVec3, kiTypeVec4,  kiTypeMat2,   kiTypeMat3,
                                       kiTypeMat4, kiTypeRect, kiTypePoint, kiTypeColor};
    // The 14 types fill 4 to 31, so real takes 4 and 5 and bool 6 and 7; the index then stands at
    // 32 for procref, the last of 33.
    int32_t iIndex = 4;
    for (int32_t iTypeId : kaiPairs) {
        p_paxTable[iIndex++] = CTypeRef(iTypeId, kiQualValue);
        p_paxTable[iIndex++] = CTypeRef(iTypeId, kiQualPointer);
    }
    p_paxTable[iIndex] = CTypeRef(kiTypeProcRef, kiQualValue);
}

}  // namespace

void CVSignatureHash::InitData()
{
    if (g_paxTable != nullptr) {
        YLogHook::LogText("Zsl", kiLogWarn, "CVSignatureHash: Performance Warning: InitData() was called twice!\n");
        return;
    }
    g_paxTable = std::make_unique<CTypeRef[]>(kiNumEntries);
    Fill(g_paxTable.get());
}

void CVSignatureHash::Acquire()
{
    if (g_iHolders++ == 0) {
        InitData();
    }
}

void CVSignatureHash::Release()
{
    // A surplus Release must not push the count below zero, or the next Acquire would not fill the
    // table.
    if (g_iHolders > 0 && --g_iHolders == 0) {
        g_paxTable.reset();
    }
}

const CTypeRef* CVSignatureHash::Get(int32_t p_iIndex)
{
    if (g_paxTable == nullptr || p_iIndex < 0 || p_iIndex >= kiNumEntries) {
        return nullptr;
    }
    return &g_paxTable[p_iIndex];
}

int32_t CVSignatureHash::NumHolders()
{
    return g_iHolders;
}
