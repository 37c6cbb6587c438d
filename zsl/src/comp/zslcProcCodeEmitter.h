#pragma once
// Emitting the instruction words of one script procedure.
//
// The procedure record itself is the runtime's CProcCode (zslProgramProcs.h):
// class, name, code words, one source line per word, procedure number and
// the archive routine the compiled archive uses. The compiler creates it
// (`new CProcCode(pkClass, sName)`), fills it through a CProcCodeEmitter and
// hands it to the procedure table, so the compiler and the runtime share one
// record and one byte layout. Word format and opcode table: zslOpcodes.h.
//
// Every append keeps the line table entry-for-word: instruction words carry
// their source line (0-based), extra and raw words -1.
//
// Operands and packed fields that do not fit their bits are never cut
// silently: the emitter stores the low bits (so positions stay aligned),
// reports "... exceeds word boundaries" as an internal code-generation error
// on the line and answers false. The build fails on the first such error.
#include "yem/yStr.h"
#include "zsl/zslOpcodes.h"
#include "zsl/zslProgramProcs.h"

#include <cstdint>

class CCompileError;
class YArc;

class CProcCodeEmitter
{
public:
    // p_pxErrors receives the first overflow of this emitter (null: only the
    // false result and HasOverflow tell). Neither is owned.
    explicit CProcCodeEmitter(CProcCode& p_rxProc, CCompileError* p_pxErrors = nullptr);

    // Appends opcode << 16 | operand with the line. The operand must lie in
    // 0..65535.
    bool Emit(int32_t p_iLine, uint32_t p_iOpcode, int32_t p_iOperand);
    // Appends a raw word (jump target, type id, immediate) with line -1.
    void EmitWord(uint32_t p_iWord);
    void EmitFloat(float p_fValue);
    // Appends p_iHigh << 16 | p_iLow as a raw word; both must lie in
    // 0..65535 (NEW's constructor slot and argument count).
    bool EmitPairWord(int32_t p_iLine, int32_t p_iHigh, int32_t p_iLow);

    // ---- instructions whose words the interpreter fixes ----
    // NEW T with the word constructor slot << 16 | argument count.
    bool EmitNew(int32_t p_iLine, int32_t p_iTypeId, int32_t p_iCtorSlot, int32_t p_iArgCount);
    // NEWNAT T (plain type id) and its extra word, 0: the interpreter skips it.
    bool EmitNewNative(int32_t p_iLine, int32_t p_iPlainType);
    // INPCOPY with the type id as operand and the word 1 when the source is
    // a temporary (sent to the temporaries), else 0.
    bool EmitInPlaceCopy(int32_t p_iLine, int32_t p_iTypeId, bool p_bTempSource);
    // LDRSMEMBERPTRB: static member of the class p_iBaseSteps steps up the
    // current class's base chain (0: the current class itself).
    bool EmitBaseStaticMember(int32_t p_iLine, int32_t p_iMember, int32_t p_iBaseSteps);
    // CONSTRUCTARRAY E with the word (slot << 16) | initial size, bit 31 for
    // pointer elements; the slot has 15 bits.
    bool EmitConstructArray(int32_t p_iLine, int32_t p_iElemType, int32_t p_iSlot, int32_t p_iSize, bool p_bPointers);
    // STPARAMP n: one word; the interpreter takes the type from the
    // parameter's declaration.
    bool EmitStoreThroughParam(int32_t p_iLine, int32_t p_iSlot) { return Emit(p_iLine, OP_STPARAMP, p_iSlot); }
    // The comparison word after an array call: CTPARAM with the element
    // type's method index, -1 (none) as 0xFFFF. BinarySearch and
    // BinaryInsert take two: equality first, then ordering.
    bool EmitCompareParam(int32_t p_iLine, int32_t p_iMethodIndex);

    // Overwrites the instruction word at p_iPos; the line entry too when
    // p_iLine >= 0. A position outside the code is an internal error.
    bool SetWord(int32_t p_iLine, int32_t p_iPos, uint32_t p_iOpcode, int32_t p_iOperand);
    // Overwrites a raw word (jump targets once known).
    bool SetRawWord(int32_t p_iPos, uint32_t p_iWord);
    // 0 outside the code.
    uint32_t GetWord(int32_t p_iPos) const;
    // The number of words so far: the position of the next word.
    int32_t GetPos() const { return m_rxProc.m_viCode.NumEntries(); }

    // The source file of the procedure's class, "<nofilename>" without one.
    YStr GetSourceFileName() const;

    // The peephole pass (zslcPeephole.h); once, after the procedure is done.
    void Optimize();

    // The procedure's archive record (the runtime's routine); reading also
    // refuses a record whose line count differs from its word count.
    bool DoArc(YArc& p_rxArc);

    bool HasOverflow() const { return m_bOverflow; }
    CProcCode& GetProc() { return m_rxProc; }
    const CProcCode& GetProc() const { return m_rxProc; }

private:
    bool CheckField(int32_t p_iLine, int32_t p_iValue, const char* p_pkWhat, uint32_t p_iMax = kiOpMaxOperand);
    void AddWord(uint32_t p_iWord, int32_t p_iLine);
    void Fail(int32_t p_iLine, const YStr& p_krText);

    CProcCode& m_rxProc;
    CCompileError* m_pxErrors;
    bool m_bOverflow = false;
};
