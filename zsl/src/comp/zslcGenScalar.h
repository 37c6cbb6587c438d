#pragma once
// Code generation for calls on scalar receivers (int, bool, real, char,
// bitset) held by value or by reference, and on pointers. Each generator
// fills the result and, unless in type-only mode, emits the instructions.
// False: a message was set on the context's error record.
#include "zslcGenScalarCall.h"

bool GenScalarValueCall(const SGenCall& p_krCall, SGenResult& po_rxResult, SGenContext& p_rxCtx);
bool GenScalarRefCall(const SGenCall& p_krCall, SGenResult& po_rxResult, SGenContext& p_rxCtx);
bool GenPointerCall(const SGenCall& p_krCall, SGenResult& po_rxResult, SGenContext& p_rxCtx);
