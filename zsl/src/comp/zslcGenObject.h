#pragma once
// Code generation for calls on the built-in object types vec2 .. color
// (type ids 6 to 15). Each value of these types is a runtime instance whose
// CallMethod executes numbered methods, so a call compiles to one CALL (or
// CALLV on a temporary receiver) naming the method number, and a
// constructor to CALLSTATIC of the type with the static function number as
// its extra word. The numbers are shared with the runtime's instance
// classes; the string numbers come from the runtime's own table.
#include "yem/yStr.h"
#include "zsl/zslType.h"

#include <cstdint>

class CCompileError;
class CProcCodeEmitter;

// A call whose receiver is of a built-in object type.
struct CObjCall
{
    // Method name and parameter types with bare type names: "op_Add@vec3".
    YStr m_sSignature;
    int32_t m_iReceiverType = kiTypeNone;
    // Made through the type name itself (the constructor forms).
    bool m_bStatic = false;
    // The receiver has an entry in the procedure's variable table.
    bool m_bReceiverIsVar = false;
    // The receiver is held by reference.
    bool m_bReceiverByRef = false;
    // The receiver is a non-const reference or pointer target.
    bool m_bReceiverMutable = false;
    // The receiver is a temporary that the consuming instruction releases.
    bool m_bReceiverTemp = false;
    // The element type of an array argument (string Split).
    int32_t m_iArgElemType = kiTypeNone;
    int32_t m_iLine = 0;
};

// What a call yields.
struct CObjCallResult
{
    int32_t m_iType = kiTypeVoid;
    int32_t m_iQualifier = 0;   // 0 value, 1 pointer
    bool m_bTemp = false;       // a new instance the consumer must release
    uint8_t m_iObjectCall = 1;  // 0 for void results
    bool m_bNoCleanup = false;  // the call compiler skips its after-call cleanup
};

// One signature of one type: the number to call and the result.
struct CObjMethod
{
    int32_t m_iNumber = -1;  // -1: nothing is emitted (string ToString)
    bool m_bStatic = false;
    int32_t m_iResultType = kiTypeVoid;
    int32_t m_iResultQualifier = 0;
    bool m_bTemp = false;
};

// The method or constructor that p_krSignature names on p_iType; false
// when the type has none (static: only its constructors).
bool FindObjectMethod(int32_t p_iType, bool p_bStatic, const YStr& p_krSignature, CObjMethod& po_rxMethod);

// Checks the call, fills po_rxResult and, unless p_pxEmit is null
// (type-only mode), emits its words. False after a message in p_rxErrors
// (stage CodeGen, the call's line); nothing is emitted then.
bool GenObjectCall(const CObjCall& p_krCall, CObjCallResult& po_rxResult, CProcCodeEmitter* p_pxEmit,
                   CCompileError& p_rxErrors);

// "vec2" .. "color" for ids 6 to 15, "" otherwise.
const char* ObjectTypeName(int32_t p_iType);

// The element type of an array receiver, as the call compiler resolved it.
struct CArrayElem
{
    int32_t m_iType = kiTypeNone;
    YStr m_sName;             // bare type name: "int", "CUnit"
    bool m_bPointer = false;  // elements held by pointer
    // The CTPARAM operands of the element's comparison (its equality and
    // ordering method slots, or what a plain type compares with); -1: the
    // element type cannot be compared that way.
    int32_t m_iEqualOp = -1;
    int32_t m_iOrderOp = -1;
    // What the call compiler found about the call's single argument: its
    // class is E's class or derives from it (AddEntry on pointer elements);
    // it is an archive, "CArc" or derived from it (DoYArc); and E's
    // "DoYArc" method slot that takes it, -1 none.
    bool m_bArgDerived = false;
    bool m_bArgIsArc = false;
    int32_t m_iArcSlot = -1;
};

// A call on an array: CALL n (CALLV on a temporary receiver) followed by
// the CTPARAM words that the method compares elements with. m_sSignature
// names a null argument "null". Same contract as GenObjectCall.
bool GenArrayCall(const CObjCall& p_krCall, const CArrayElem& p_krElem, CObjCallResult& po_rxResult,
                  CProcCodeEmitter* p_pxEmit, CCompileError& p_rxErrors);

// The signature part of a procref type: the return type, then the
// parameter types, as bare type names joined with '@' ("void@int@real").
struct CProcRefSig
{
    bool m_bProcRef = true;  // false: an argument of another type
    YStr m_sTypeText;        // the type's signature text, for messages
    YStr m_sParts;
    int32_t m_iReturnType = kiTypeVoid;
    int32_t m_iReturnQualifier = 0;
};

// A call on a procref: m_sSignature with plain type names, p_krReceiver the
// receiver's signature part and p_krArg that of a procref argument
// (op_Assign, op_Equal, op_NotEqual). Same contract as GenObjectCall.
bool GenProcRefCall(const CObjCall& p_krCall, const CProcRefSig& p_krReceiver, const CProcRefSig& p_krArg,
                    CObjCallResult& po_rxResult, CProcCodeEmitter* p_pxEmit, CCompileError& p_rxErrors);
