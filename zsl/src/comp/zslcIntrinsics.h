#pragma once
// Upper-case procedure names that compile to single VM instructions
// ("IPRINT", "STKSIZE", ...), tried when a call finds no method.
#include "zslcGenScalarCall.h"

enum class EIntrinsicResult
{
    kNone,  // no intrinsic of that name: result type void, nothing else changed
    kCompiled,
    kFailed  // the arguments do not fit (message 28 set)
};

EIntrinsicResult CompileIntrinsic(const SGenCall& p_krCall, SGenResult& po_rxResult, SGenContext& p_rxCtx);
