#pragma once
// Building strings without temporaries: the texts of the string type's
// one-value conversions appended in place, and the interpreter's in-loop
// "+=" on a live string. Each gives the same text as the general path
// through a temporary string object, or declines and leaves the work to it.
#include "yem/yStr.h"
#include "zsl/zslVMStack.h"

#include <cstdint>

class CZSLProcess;

// Conversion variants of the string type that take one plain value, and
// the string methods appended to in place.
constexpr int32_t kiStrFromInt = 2;
constexpr int32_t kiStrFromReal = 3;
constexpr int32_t kiStrFromBool = 7;
constexpr int32_t kiStrFromChar = 8;
constexpr int32_t kiStrAddAssignText = 4;
constexpr int32_t kiStrAddAssignChar = 5;

// "%d"'s text of p_iValue, terminated; returns its length.
int32_t ZslIntText(int32_t p_iValue, char (&po_racText)[12]);

// Appends the text conversion p_iVariant makes of p_iArg. False, nothing
// appended, for another variant or a text that would outgrow the string.
bool ZslAppendValueText(YStr& po_rsText, int32_t p_iVariant, VMCell p_iArg);

// The text of the string object in p_iCell when it is a live string of
// p_pkProcess and no reference; null otherwise.
YStr* ZslLiveStringText(VMCell p_iCell, const CZSLProcess* p_pkProcess);

// "+=" of a string (method 4) or a char (method 5) on the live string in
// p_iSelf, the argument in p_iArg. False, nothing changed, for any other
// case: the general call then runs with its errors.
bool ZslAddAssignInLoop(VMCell p_iSelf, int32_t p_iMethod, VMCell p_iArg, const CZSLProcess* p_pkProcess);
