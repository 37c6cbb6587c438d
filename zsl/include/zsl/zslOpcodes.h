#pragma once
// The instruction set of the script VM: the word format and the one opcode
// table that the interpreter, the compiler's code walks, the archive
// loader's verifier and the test assembler all read.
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
constexpr int32_t kiOpPosOpcode = kiOpPosOperand + kiOpSizeOperand;

constexpr uint32_t kiOpMaxOperand = (1u << kiOpSizeOperand) - 1;
constexpr uint32_t kiOpMaxOpcode = (1u << kiOpSizeOpcode) - 1;

constexpr uint32_t GetOpcode(uint32_t p_iWord)
{
    return (p_iWord >> kiOpPosOpcode) & kiOpMaxOpcode;
}

constexpr uint32_t GetOperand(uint32_t p_iWord)
{
    return (p_iWord >> kiOpPosOperand) & kiOpMaxOperand;
}

constexpr uint32_t MakeInstruction(uint32_t p_iOpcode, uint32_t p_iOperand)
{
    return ((p_iOpcode & kiOpMaxOpcode) << kiOpPosOpcode) | ((p_iOperand & kiOpMaxOperand) << kiOpPosOperand);
}

// Stack-effect counts that depend on the operand.
constexpr int16_t kiOpVariableCount = 666;
constexpr int16_t kiOpVariableCountPlusOne = 667;

// One row per opcode, in opcode order:
// X(mnemonic, has operand, extra words, pops, pushes, barrier, popped kinds,
//   pushed kinds).
// A barrier is an instruction the compiler's stack-effect analysis does not
// look across (calls, constructions, the invalid opcode).
// The kinds give one letter per cell, popped ones from the top down, for the
// loader's verifier: i int, r real (both plain values), p instance, f
// reference (an instance), z zero, a any cell. "*" marks an effect that
// depends on the operand, the frame or a jump; the verifier spells those
// out itself.
#define ZSL_OPCODE_TABLE(X)                       \
    X(INVALIDOP, 1, 0, 0, 0, 1, "", "")           \
    X(LDCONST, 1, 0, 0, 1, 0, "", "p")            \
    X(LDRCONST, 1, 1, 0, 1, 0, "", "p")           \
    X(LDVAR, 1, 0, 0, 1, 0, "*", "*")             \
    X(STVAR, 1, 0, 1, 0, 0, "*", "*")             \
    X(LDPARAM, 1, 0, 0, 1, 0, "*", "*")           \
    X(STPARAM, 1, 0, 1, 0, 0, "*", "*")           \
    X(STPARAMP, 1, 0, 1, 0, 0, "*", "*")          \
    X(LDMEMBER, 1, 0, 0, 1, 0, "", "p")           \
    X(LDSTCMEMBER, 1, 0, 0, 1, 0, "", "p")        \
    X(LDRMEMBER, 1, 0, 1, 1, 0, "p", "p")         \
    X(LDRMEMBERV, 1, 0, 1, 1, 0, "p", "p")        \
    X(LDRSMEMBER, 1, 1, 0, 1, 0, "", "p")         \
    X(LDRSMEMBERPTRB, 1, 1, 0, 1, 0, "", "p")     \
    X(POP, 0, 0, 1, 0, 0, "a", "")                \
    X(POPV, 0, 0, 1, 0, 0, "p", "")               \
    X(PUSH, 0, 1, 0, 1, 0, "*", "*")              \
    X(PUSHN, 1, 0, 0, 666, 0, "*", "*")           \
    X(POPN, 1, 0, 666, 0, 0, "*", "*")            \
    X(POPVN, 1, 0, 666, 0, 0, "*", "*")           \
    X(DUP, 0, 0, 1, 2, 0, "*", "*")               \
    X(DUPN, 1, 0, 1, 667, 0, "*", "*")            \
    X(DUPI, 1, 0, 1, 2, 0, "*", "*")              \
    X(SWAP, 0, 0, 2, 2, 0, "*", "*")              \
    X(IADD, 0, 0, 2, 1, 0, "ii", "i")             \
    X(RADD, 0, 0, 2, 1, 0, "rr", "r")             \
    X(ISUB, 0, 0, 2, 1, 0, "ii", "i")             \
    X(RSUB, 0, 0, 2, 1, 0, "rr", "r")             \
    X(IMUL, 0, 0, 2, 1, 0, "ii", "i")             \
    X(RMUL, 0, 0, 2, 1, 0, "rr", "r")             \
    X(IDIV, 0, 0, 2, 1, 0, "ii", "i")             \
    X(RDIV, 0, 0, 2, 1, 0, "rr", "r")             \
    X(IREM, 0, 0, 2, 1, 0, "ii", "i")             \
    X(INEG, 0, 0, 1, 1, 0, "i", "i")              \
    X(RNEG, 0, 0, 1, 1, 0, "r", "r")              \
    X(INC, 0, 0, 1, 1, 0, "i", "i")               \
    X(DEC, 0, 0, 1, 1, 0, "i", "i")               \
    X(SHL, 1, 0, 2, 1, 0, "ii", "i")              \
    X(SHR, 1, 0, 2, 1, 0, "ii", "i")              \
    X(AND, 0, 0, 2, 1, 0, "ii", "i")              \
    X(OR, 0, 0, 2, 1, 0, "ii", "i")               \
    X(XOR, 0, 0, 2, 1, 0, "ii", "i")              \
    X(NOT, 0, 0, 1, 1, 0, "i", "i")               \
    X(LAND, 0, 0, 2, 1, 0, "ii", "i")             \
    X(LOR, 0, 0, 2, 1, 0, "ii", "i")              \
    X(LNOT, 0, 0, 1, 1, 0, "i", "i")              \
    X(TOBOOL, 0, 0, 1, 1, 0, "i", "i")            \
    X(SETBIT, 1, 0, 3, 1, 0, "iii", "i")          \
    X(GETBIT, 1, 0, 2, 1, 0, "ii", "i")           \
    X(I2R, 0, 0, 1, 1, 0, "i", "r")               \
    X(R2I, 0, 0, 1, 1, 0, "r", "i")               \
    X(ICMP, 0, 0, 2, 1, 0, "ii", "i")             \
    X(RCMP, 0, 0, 2, 1, 0, "rr", "i")             \
    X(BCMP, 0, 0, 2, 1, 0, "ii", "i")             \
    X(PCMP, 1, 0, 2, 1, 0, "pp", "i")             \
    X(ISZERO, 0, 0, 1, 1, 0, "i", "i")            \
    X(ISGZ, 0, 0, 1, 1, 0, "i", "i")              \
    X(ISLZ, 0, 0, 1, 1, 0, "i", "i")              \
    X(ISGEZ, 0, 0, 1, 1, 0, "i", "i")             \
    X(ISLEZ, 0, 0, 1, 1, 0, "i", "i")             \
    X(JMP, 0, 1, 0, 0, 0, "", "")                 \
    X(JE, 0, 1, 1, 0, 0, "i", "")                 \
    X(JZ, 0, 1, 1, 0, 0, "i", "")                 \
    X(JNE, 0, 1, 1, 0, 0, "i", "")                \
    X(JNZ, 0, 1, 1, 0, 0, "i", "")                \
    X(JG, 0, 1, 1, 0, 0, "i", "")                 \
    X(JL, 0, 1, 1, 0, 0, "i", "")                 \
    X(JGE, 0, 1, 1, 0, 0, "i", "")                \
    X(JLE, 0, 1, 1, 0, 0, "i", "")                \
    X(LCALL, 0, 2, 0, 1, 1, "*", "*")             \
    X(CALL, 1, 0, 1, 0, 1, "p", "")               \
    X(CALLV, 1, 0, 1, 0, 1, "p", "")              \
    X(CALLTHIS, 1, 0, 0, 0, 1, "", "")            \
    X(CALLBASE, 1, 0, 0, 0, 1, "", "")            \
    X(CALLSTATIC, 1, 1, 0, 0, 1, "", "")          \
    X(RET, 0, 0, 0, 0, 0, "*", "*")               \
    X(LRET, 0, 0, 1, 0, 0, "*", "*")              \
    X(LDVARCOMPLEX, 1, 1, 0, 1, 1, "*", "*")      \
    X(NEW, 1, 1, 0, 0, 0, "*", "*")               \
    X(NEWNAT, 1, 1, 1, 1, 0, "i", "p")            \
    X(DEL, 0, 0, 1, 0, 0, "p", "")                \
    X(NOP, 0, 0, 0, 0, 0, "", "")                 \
    X(HLT, 0, 0, 0, 0, 0, "*", "*")               \
    X(IPRINT, 0, 0, 1, 0, 0, "i", "")             \
    X(PPRINT, 0, 0, 1, 0, 0, "p", "")             \
    X(CPRINT, 0, 0, 1, 0, 0, "i", "")             \
    X(BPRINT, 0, 0, 1, 0, 0, "i", "")             \
    X(RPRINT, 0, 0, 1, 0, 0, "r", "")             \
    X(SPRINT, 0, 0, 1, 0, 0, "p", "")             \
    X(V2PRINT, 0, 0, 1, 0, 0, "p", "")            \
    X(V3PRINT, 0, 0, 1, 0, 0, "p", "")            \
    X(IINPUT, 0, 0, 0, 1, 0, "", "i")             \
    X(STKSIZE, 0, 0, 0, 1, 0, "", "i")            \
    X(FRMSIZE, 0, 0, 0, 1, 0, "", "i")            \
    X(EXCEPTDIS, 0, 0, 0, 0, 0, "", "")           \
    X(EXCEPTEN, 0, 0, 0, 0, 0, "", "")            \
    X(EXCEPTGET, 0, 0, 0, 1, 0, "", "i")          \
    X(EXCEPTCL, 0, 0, 0, 0, 0, "", "")            \
    X(PTRREFCHECKENABLED, 0, 0, 0, 1, 0, "", "z") \
    X(P2VAL, 1, 0, 1, 1, 0, "p", "i")             \
    X(PVALIDATE, 0, 0, 0, 0, 0, "", "")           \
    X(VAL2P, 1, 1, 1, 1, 0, "*", "*")             \
    X(PSTVAL, 1, 0, 2, 1, 0, "pi", "i")           \
    X(PINC, 0, 0, 1, 1, 0, "p", "p")              \
    X(PDEC, 0, 0, 1, 1, 0, "p", "p")              \
    X(INPCOPY, 1, 1, 0, 0, 1, "*", "*")           \
    X(PTRCOPY, 1, 1, 0, 1, 1, "*", "*")           \
    X(PUSHTHIS, 0, 0, 0, 1, 0, "", "p")           \
    X(DESTRUCT, 0, 0, 1, 0, 0, "p", "")           \
    X(DESTRUCTV, 0, 0, 1, 0, 0, "p", "")          \
    X(CONSTRUCT, 1, 1, 0, 0, 1, "*", "*")         \
    X(CONSTRUCTPTR, 1, 1, 0, 0, 1, "*", "*")      \
    X(CONSTRUCTARRAY, 1, 1, 0, 0, 1, "*", "*")    \
    X(CONSTRUCTPROCREF, 1, 0, 1, 1, 0, "p", "p")  \
    X(DESTROYVAR, 1, 0, 0, 0, 1, "*", "*")        \
    X(DESTROYVARSIMPLE, 1, 0, 0, 0, 1, "*", "*")  \
    X(CTPARAM, 1, 0, 0, 0, 0, "", "")             \
    X(CREATEREF, 0, 0, 1, 1, 0, "p", "f")         \
    X(CRESIMPLEORG, 1, 0, 0, 1, 1, "*", "*")      \
    X(CRESIMPLEORGP, 1, 0, 0, 1, 1, "*", "*")     \
    X(INVALREFS, 0, 0, 1, 0, 0, "a", "")          \
    X(ASSIGNREF, 1, 0, 1, 0, 0, "*", "*")         \
    X(CAST, 1, 0, 0, 0, 0, "*", "*")              \
    X(CASTV, 1, 0, 0, 0, 0, "*", "*")             \
    X(CLTMPRES, 0, 0, 0, 0, 0, "", "")            \
    X(SETINVMSG, 0, 0, 2, 0, 0, "pi", "")

enum EOpcode : uint16_t
{
#define ZSL_OPCODE_ENUM(name, op, extra, pops, pushes, barrier, popkinds, pushkinds) OP_##name,
    ZSL_OPCODE_TABLE(ZSL_OPCODE_ENUM)
#undef ZSL_OPCODE_ENUM
        OP_COUNT
};

static_assert(OP_SETINVMSG == 125, "the opcode numbers are part of the compiled archive");

struct SOpcodeInfo
{
    const char* m_pkMnemonic;
    uint8_t m_iHasOperand;
    uint8_t m_iExtraWords;
    int16_t m_iPops;
    int16_t m_iPushes;
    uint8_t m_iBarrier;
    const char* m_pkPopKinds;
    const char* m_pkPushKinds;
};

inline constexpr SOpcodeInfo kaxOpcodeInfo[OP_COUNT] = {
#define ZSL_OPCODE_ROW(name, op, extra, pops, pushes, barrier, popkinds, pushkinds) \
    {#name, op, extra, pops, pushes, barrier, popkinds, pushkinds},
    ZSL_OPCODE_TABLE(ZSL_OPCODE_ROW)
#undef ZSL_OPCODE_ROW
};

// A row's kind letters match its counts, unless the row spells its effect
// out in code.
constexpr bool KindsMatchCounts(const SOpcodeInfo& p_krInfo)
{
    const auto Length = [](const char* p_pkText) {
        int32_t i = 0;
        while (p_pkText[i] != 0) {
            ++i;
        }
        return i;
    };
    const bool bSpelled = p_krInfo.m_pkPopKinds[0] == '*';
    return bSpelled ||
           (Length(p_krInfo.m_pkPopKinds) == p_krInfo.m_iPops && Length(p_krInfo.m_pkPushKinds) == p_krInfo.m_iPushes);
}

constexpr bool AllKindsMatchCounts()
{
    for (const SOpcodeInfo& rkInfo : kaxOpcodeInfo) {
        if (!KindsMatchCounts(rkInfo)) {
            return false;
        }
    }
    return true;
}

static_assert(AllKindsMatchCounts(), "a row's kind letters must match its pops and pushes");

// The row of an opcode; null outside 0..OP_COUNT-1.
constexpr const SOpcodeInfo* GetOpcodeInfo(uint32_t p_iOpcode)
{
    return p_iOpcode < OP_COUNT ? &kaxOpcodeInfo[p_iOpcode] : nullptr;
}

// 1 + the extra words; 1 for a word outside the table (the interpreter
// steps it as one illegal word).
constexpr int32_t GetInstructionLength(uint32_t p_iOpcode)
{
    return 1 + (p_iOpcode < OP_COUNT ? kaxOpcodeInfo[p_iOpcode].m_iExtraWords : 0);
}

// The opcode of a mnemonic (upper case, exact); -1 when there is none.
int32_t FindOpcode(const char* p_pkMnemonic);
