/*
 * Expands one macro table twice, into the EOpcode values and into the kaxOpcodeInfo rows, so an
 * opcode is also the index of its row. MakeInstruction packs opcode and operand into a word, and
 * GetOpcode and GetOperand take them apart again. Code that walks a procedure decodes the opcode
 * and moves on by GetInstructionLength, because extra words carry raw data and must not be decoded
 * as instructions.
 */
#pragma once
// The instruction set of the script VM: the word format and the one opcode
// table that the interpreter, the compiler's code walks and the test
// assembler all read.
//
// Instruction word (32 bits), followed by 0, 1 or 2 extra words:
//
//   31                16 15                 0
//  +--------------------+--------------------+
//  |       opcode       |      operand       |  [extra word] [extra word]
//  +--------------------+--------------------+
//
// The operand is unsigned (0..65535). Jump targets and return addresses are
// absolute word indices into the procedure's code. The next instruction
// starts 1 + extra words after an instruction.
#include <cstdint>

constexpr int32_t kiOpSizeOperand = 16;
constexpr int32_t kiOpPosOperand = 0;
constexpr int32_t kiOpSizeOpcode = 16;
// The opcode field begins right above the operand, at bit 0 + 16 = 16, and the two 16-bit fields
// fill the 32-bit word exactly. Widening one means narrowing the other.
constexpr int32_t kiOpPosOpcode = kiOpPosOperand + kiOpSizeOperand;

// (1 << 16) - 1 = 65535 serves both as the largest operand and as the mask for its field. The
// shift is done on an unsigned 1, and the field size must stay below 32 for it to be defined.
constexpr uint32_t kiOpMaxOperand = (1u << kiOpSizeOperand) - 1;
constexpr uint32_t kiOpMaxOpcode = (1u << kiOpSizeOpcode) - 1;

constexpr uint32_t GetOpcode(uint32_t p_iWord)
{
    // With the present layout the shift alone leaves just the opcode: 0x00030005 >> 16 = 3, which
    // is OP_LDVAR. The mask keeps the result right if the field ever stops reaching the top bit.
    return (p_iWord >> kiOpPosOpcode) & kiOpMaxOpcode;
}

constexpr uint32_t GetOperand(uint32_t p_iWord)
{
    // Here the mask does the work, cutting off the opcode above: 0x00030005 gives 5.
    return (p_iWord >> kiOpPosOperand) & kiOpMaxOperand;
}

// Values too big for their field lose their high bits without notice: operand 65537 is stored as
// 1. Callers must compare with kiOpMaxOperand first and put larger values in an extra word.
// MakeInstruction(OP_LDVAR, 5) gives 0x00030005.
constexpr uint32_t MakeInstruction(uint32_t p_iOpcode, uint32_t p_iOperand)
{
    return ((p_iOpcode & kiOpMaxOpcode) << kiOpPosOpcode) | ((p_iOperand & kiOpMaxOperand) << kiOpPosOperand);
}

// Stack-effect counts that depend on the operand.
constexpr int16_t kiOpVariableCount = 666;
// DUPN uses it: with operand 3 it pops 1 and pushes 3 + 1 = 4, a net gain of 3. The table spells
// 666 and 667 as plain numbers, so a change to either constant has to be made in the rows as well,
// and code that sums stack effects must replace these markers before adding.
constexpr int16_t kiOpVariableCountPlusOne = 667;

// One row per opcode, in opcode order:
// X(mnemonic, has operand, extra words, pops, pushes, barrier).
// A barrier is an instruction the compiler's stack-effect analysis does not
// look across (calls, constructions, the invalid opcode).
#define ZSL_OPCODE_TABLE(X)                \
    X(INVALIDOP, 1, 0, 0, 0, 1)            \
    X(LDCONST, 1, 0, 0, 1, 0)              \
    X(LDRCONST, 1, 1, 0, 1, 0)             \
    X(LDVAR, 1, 0, 0, 1, 0)                \
    X(STVAR, 1, 0, 1, 0, 0)                \
    X(LDPARAM, 1, 0, 0, 1, 0)              \
    X(STPARAM, 1, 0, 1, 0, 0)              \
    X(STPARAMP, 1, 0, 1, 0, 0)             \
    X(LDMEMBER, 1, 0, 0, 1, 0)             \
    X(LDSTCMEMBER, 1, 0, 0, 1, 0)          \
    X(LDRMEMBER, 1, 0, 1, 1, 0)            \
    X(LDRMEMBERV, 1, 0, 1, 1, 0)           \
    X(LDRSMEMBER, 1, 1, 0, 1, 0)           \
    X(LDRSMEMBERPTRB, 1, 1, 0, 1, 0)       \
    X(POP, 0, 0, 1, 0, 0)                  \
    X(POPV, 0, 0, 1, 0, 0)                 \
    X(PUSH, 0, 1, 0, 1, 0)                 \
    X(PUSHN, 1, 0, 0, 666, 0)              \
    X(POPN, 1, 0, 666, 0, 0)               \
    X(POPVN, 1, 0, 666, 0, 0)              \
    X(DUP, 0, 0, 1, 2, 0)                  \
    X(DUPN, 1, 0, 1, 667, 0)               \
    X(DUPI, 1, 0, 1, 2, 0)                 \
    X(SWAP, 0, 0, 2, 2, 0)                 \
    X(IADD, 0, 0, 2, 1, 0)                 \
    X(RADD, 0, 0, 2, 1, 0)                 \
    X(ISUB, 0, 0, 2, 1, 0)                 \
    X(RSUB, 0, 0, 2, 1, 0)                 \
    X(IMUL, 0, 0, 2, 1, 0)                 \
    X(RMUL, 0, 0, 2, 1, 0)                 \
    X(IDIV, 0, 0, 2, 1, 0)                 \
    X(RDIV, 0, 0, 2, 1, 0)                 \
    X(IREM, 0, 0, 2, 1, 0)                 \
    X(INEG, 0, 0, 1, 1, 0)                 \
    X(RNEG, 0, 0, 1, 1, 0)                 \
    X(INC, 0, 0, 1, 1, 0)                  \
    X(DEC, 0, 0, 1, 1, 0)                  \
    X(SHL, 1, 0, 2, 1, 0)                  \
    X(SHR, 1, 0, 2, 1, 0)                  \
    X(AND, 0, 0, 2, 1, 0)                  \
    X(OR, 0, 0, 2, 1, 0)                   \
    X(XOR, 0, 0, 2, 1, 0)                  \
    X(NOT, 0, 0, 1, 1, 0)                  \
    X(LAND, 0, 0, 2, 1, 0)                 \
    X(LOR, 0, 0, 2, 1, 0)                  \
    X(LNOT, 0, 0, 1, 1, 0)                 \
    X(TOBOOL, 0, 0, 1, 1, 0)               \
    X(SETBIT, 1, 0, 3, 1, 0)               \
    X(GETBIT, 1, 0, 2, 1, 0)               \
    X(I2R, 0, 0, 1, 1, 0)                  \
    X(R2I, 0, 0, 1, 1, 0)                  \
    X(ICMP, 0, 0, 2, 1, 0)                 \
    X(RCMP, 0, 0, 2, 1, 0)                 \
    X(BCMP, 0, 0, 2, 1, 0)                 \
    X(PCMP, 1, 0, 2, 1, 0)                 \
    X(ISZERO, 0, 0, 1, 1, 0)               \
    X(ISGZ, 0, 0, 1, 1, 0)                 \
    X(ISLZ, 0, 0, 1, 1, 0)                 \
    X(ISGEZ, 0, 0, 1, 1, 0)                \
    X(ISLEZ, 0, 0, 1, 1, 0)                \
    X(JMP, 0, 1, 0, 0, 0)                  \
    X(JE, 0, 1, 1, 0, 0)                   \
    X(JZ, 0, 1, 1, 0, 0)                   \
    X(JNE, 0, 1, 1, 0, 0)                  \
    X(JNZ, 0, 1, 1, 0, 0)                  \
    X(JG, 0, 1, 1, 0, 0)                   \
    X(JL, 0, 1, 1, 0, 0)                   \
    X(JGE, 0, 1, 1, 0, 0)                  \
    X(JLE, 0, 1, 1, 0, 0)                  \
    X(LCALL, 0, 2, 0, 1, 1)                \
    X(CALL, 1, 0, 1, 0, 1)                 \
    X(CALLV, 1, 0, 1, 0, 1)                \
    X(CALLTHIS, 1, 0, 0, 0, 1)             \
    X(CALLBASE, 1, 0, 0, 0, 1)             \
    X(CALLSTATIC, 1, 1, 0, 0, 1)           \
    X(RET, 0, 0, 0, 0, 0)                  \
    X(LRET, 0, 0, 1, 0, 0)                 \
    X(LDVARCOMPLEX, 1, 1, 0, 1, 1)         \
    X(NEW, 1, 1, 0, 0, 0)                  \
    X(NEWNAT, 1, 1, 0, 1, 0)               \
    X(DEL, 0, 0, 1, 0, 0)                  \
    X(NOP, 0, 0, 0, 0, 0)                  \
    X(HLT, 0, 0, 0, 0, 0)                  \
    X(IPRINT, 0, 0, 1, 0, 0)               \
    X(PPRINT, 0, 0, 1, 0, 0)               \
    X(CPRINT, 0, 0, 1, 0, 0)               \
    X(BPRINT, 0, 0, 1, 0, 0)               \
    X(RPRINT, 0, 0, 1, 0, 0)               \
    X(SPRINT, 0, 0, 1, 0, 0)               \
    X(V2PRINT, 0, 0, 1, 0, 0)              \
    X(V3PRINT, 0, 0, 1, 0, 0)              \
    X(IINPUT, 0, 0, 0, 1, 0)               \
    X(STKSIZE, 0, 0, 0, 1, 0)              \
    X(FRMSIZE, 0, 0, 0, 1, 0)              \
    X(EXCEPTDIS, 0, 0, 0, 0, 0)            \
    X(EXCEPTEN, 0, 0, 0, 0, 0)             \
    X(EXCEPTGET, 0, 0, 0, 1, 0)            \
    X(EXCEPTCL, 0, 0, 0, 0, 0)             \
    X(PTRREFCHECKENABLED, 0, 0, 0, 0, 0)   \
    X(P2VAL, 1, 0, 1, 1, 0)                \
    X(PVALIDATE, 0, 0, 0, 0, 0)            \
    X(VAL2P, 1, 1, 1, 1, 0)                \
    X(PSTVAL, 1, 0, 2, 1, 0)               \
    X(PINC, 0, 0, 1, 1, 0)                 \
    X(PDEC, 0, 0, 1, 1, 0)                 \
    X(INPCOPY, 1, 1, 0, 0, 1)              \
    X(PTRCOPY, 1, 1, 0, 1, 1)              \
    X(PUSHTHIS, 0, 0, 0, 1, 0)             \
    X(DESTRUCT, 0, 0, 1, 0, 0)             \
    X(DESTRUCTV, 0, 0, 1, 0, 0)            \
    X(CONSTRUCT, 1, 1, 0, 0, 1)            \
    X(CONSTRUCTPTR, 1, 1, 0, 0, 1)         \
    X(CONSTRUCTARRAY, 1, 1, 0, 0, 1)       \
    X(CONSTRUCTPROCREF, 1, 0, 1, 1, 0)     \
    X(DESTROYVAR, 1, 0, 0, 0, 1)           \
    X(DESTROYVARSIMPLE, 1, 0, 0, 0, 1)     \
    X(CTPARAM, 1, 0, 0, 0, 0)              \
    X(CREATEREF, 0, 0, 1, 1, 0)            \
    X(CRESIMPLEORG, 1, 0, 0, 1, 1)         \
    X(CRESIMPLEORGP, 1, 0, 0, 1, 1)        \
    X(INVALREFS, 0, 0, 1, 0, 0)            \
    X(ASSIGNREF, 1, 0, 1, 0, 0)            \
    X(CAST, 1, 0, 0, 0, 0)                 \
    X(CASTV, 1, 0, 0, 0, 0)                \
    X(CLTMPRES, 0, 0, 0, 0, 0)             \
    X(SETINVMSG, 0, 0, 2, 0, 0)

// The 16-bit base type matches the opcode field of the instruction word.
enum EOpcode : uint16_t
{
// Only the name is used; the trailing comma lets OP_COUNT follow the last row and so equal the
// number of rows.
#define ZSL_OPCODE_ENUM(name, op, extra, pops, pushes, barrier) OP_##name,
    ZSL_OPCODE_TABLE(ZSL_OPCODE_ENUM)
#undef ZSL_OPCODE_ENUM
    OP_COUNT
};

// Fails when a row is inserted or removed before the last one. Exchanging two earlier rows leaves
// 125 in place and passes, so the order must be kept by hand; a new opcode goes after SETINVMSG,
// where it moves no existing number.
static_assert(OP_SETINVMSG == 125, "the opcode numbers are part of the compiled archive");

// The fields stand in the order in which ZSL_OPCODE_ROW fills them, so moving one means changing
// the macro too.
struct SOpcodeInfo
{
    const char* m_pkMnemonic;
    // 0 means that the low 16 bits carry nothing. JMP is such a case: its target stands in the
    // extra word, which gives it 32 bits.
    uint8_t m_iHasOperand;
    uint8_t m_iExtraWords;
    // Signed 16 bits, because the markers 666 and 667 would not fit into the 8 bits used for the
    // flags.
    int16_t m_iPops;
    int16_t m_iPushes;
    uint8_t m_iBarrier;
};

// The mnemonic is the row's name turned into a string, so OP_LDVAR has "LDVAR" and enum and text
// cannot drift apart. As an inline variable the table exists once in the program, however many
// files include it.
inline constexpr SOpcodeInfo kaxOpcodeInfo[OP_COUNT] = {
#define ZSL_OPCODE_ROW(name, op, extra, pops, pushes, barrier) {#name, op, extra, pops, pushes, barrier},
    ZSL_OPCODE_TABLE(ZSL_OPCODE_ROW)
#undef ZSL_OPCODE_ROW
};

// The row of an opcode; null outside 0..OP_COUNT-1.
constexpr const SOpcodeInfo* GetOpcodeInfo(uint32_t p_iOpcode)
{
    // An instruction word can hold opcodes up to 65535, far past the table, so the bound is tested
    // before indexing. The pointer refers to static data and stays valid.
    return p_iOpcode < OP_COUNT ? &kaxOpcodeInfo[p_iOpcode] : nullptr;
}

// 1 + the extra words; 1 for a word outside the table (the interpreter
// steps it as one illegal word).
constexpr int32_t GetInstructionLength(uint32_t p_iOpcode)
{
    // IADD is 1 word long, JMP 2 and LCALL 3. The result is at least 1, so a walk always moves
    // forward, even over unknown words. The end of the code is not considered here: the caller
    // must check that the extra words are really there.
    return 1 + (p_iOpcode < OP_COUNT ? kaxOpcodeInfo[p_iOpcode].m_iExtraWords : 0);
}

// The opcode of a mnemonic (upper case, exact); -1 when there is none.
int32_t FindOpcode(const char* p_pkMnemonic);
