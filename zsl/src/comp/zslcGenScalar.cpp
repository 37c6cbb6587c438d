#include "zslcGenScalar.h"

#include "zsl/zslCompileError.h"
#include "zsl/zslOpcodes.h"
#include "zsl/zslType.h"
#include "zslcMessages.h"
#include "zslcProcCodeEmitter.h"
#include "zslcSignatures.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

enum EKind : uint8_t
{
    kNoCode,  // a reinterpretation: the value stays as it is
    kOp,      // one instruction
    kCmp,     // a compare, then the test of its difference
    kToStr,   // a string static function: CALLSTATIC 12, word; pop its arguments
    kAssign,
    kPostStep,  // post-increment / post-decrement with m_iOp INC or DEC
    kPreStep,
    kCompound,  // m_iOp, then store the result
    kSetBit,
    kNewEmpty,  // static op_New without argument
    kNewArg     // static op_New with the initial value
};

struct SRow
{
    int8_t m_iType;
    int16_t m_iId;
    EKind m_eKind;
    int16_t m_iOp;     // the instruction, or for kToStr the static function number
    int16_t m_iOp2;    // the test after a compare; for kToStr the argument count
    int8_t m_iResult;  // result type id
};

constexpr int8_t I = kiTypeInt, B = kiTypeBool, R = kiTypeReal, C = kiTypeChar, S = kiTypeBitset, STR = kiTypeString;

// Rows grouped by hand, several to a line.
// clang-format off
#define ZSLC_CMP6(t, first, cmp)                                                                          \
    {t, first, kCmp, cmp, OP_LNOT, B}, {t, first + 1, kCmp, cmp, OP_TOBOOL, B}, {t, first + 2, kCmp, cmp, OP_ISLZ, B}, \
    {t, first + 3, kCmp, cmp, OP_ISGZ, B}, {t, first + 4, kCmp, cmp, OP_ISLEZ, B}, {t, first + 5, kCmp, cmp, OP_ISGEZ, B}

const SRow kaxRows[] = {
    // int
    {I, 0, kNewEmpty, 0, 0, I}, {I, 5, kNewArg, 0, 0, I}, {I, 2, kOp, OP_INEG, 0, I},
    {I, 6, kOp, OP_IADD, 0, I}, {I, 7, kOp, OP_ISUB, 0, I}, {I, 8, kOp, OP_IMUL, 0, I},
    {I, 9, kOp, OP_IDIV, 0, I}, {I, 10, kOp, OP_IREM, 0, I}, ZSLC_CMP6(I, 11, OP_ICMP),
    {I, 17, kOp, OP_I2R, 0, R}, {I, 18, kNoCode, 0, 0, S}, {I, 19, kNoCode, 0, 0, C},
    {I, 20, kToStr, 2, 1, STR}, {I, 23, kAssign, 0, 0, I},
    {I, 24, kPostStep, OP_INC, 0, I}, {I, 25, kPreStep, OP_INC, 0, I},
    {I, 26, kPostStep, OP_DEC, 0, I}, {I, 27, kPreStep, OP_DEC, 0, I},
    {I, 28, kCompound, OP_IADD, 0, I}, {I, 29, kCompound, OP_ISUB, 0, I}, {I, 30, kCompound, OP_IMUL, 0, I},
    {I, 31, kCompound, OP_IDIV, 0, I}, {I, 32, kCompound, OP_IREM, 0, I},
    // real
    {R, 0, kNewEmpty, 0, 0, R}, {R, 33, kNewArg, 0, 0, R}, {R, 2, kOp, OP_RNEG, 0, R}, {R, 3, kOp, OP_R2I, 0, I},
    {R, 20, kToStr, 3, 1, STR}, {R, 21, kToStr, 4, 2, STR}, {R, 22, kToStr, 5, 2, STR},
    {R, 34, kOp, OP_RADD, 0, R}, {R, 35, kOp, OP_RSUB, 0, R}, {R, 36, kOp, OP_RMUL, 0, R}, {R, 37, kOp, OP_RDIV, 0, R},
    ZSLC_CMP6(R, 38, OP_RCMP), {R, 44, kAssign, 0, 0, R},
    {R, 45, kCompound, OP_RADD, 0, R}, {R, 46, kCompound, OP_RSUB, 0, R},
    {R, 47, kCompound, OP_RMUL, 0, R}, {R, 48, kCompound, OP_RDIV, 0, R},
    // bool
    {B, 0, kNewEmpty, 0, 0, B}, {B, 49, kNewArg, 0, 0, B}, {B, 20, kToStr, 7, 1, STR},
    {B, 50, kOp, OP_LNOT, 0, B}, {B, 51, kOp, OP_LOR, 0, B}, {B, 52, kOp, OP_LAND, 0, B},
    {B, 53, kCmp, OP_BCMP, OP_LNOT, B}, {B, 54, kCmp, OP_BCMP, OP_TOBOOL, B}, {B, 55, kAssign, 0, 0, B},
    // char
    {C, 0, kNewEmpty, 0, 0, C}, {C, 73, kNewArg, 0, 0, C}, {C, 3, kNoCode, 0, 0, I},
    {C, 6, kOp, OP_IADD, 0, C}, {C, 7, kOp, OP_ISUB, 0, C}, ZSLC_CMP6(C, 11, OP_ICMP), ZSLC_CMP6(C, 76, OP_ICMP),
    {C, 20, kToStr, 8, 1, STR}, {C, 23, kAssign, 0, 0, C}, {C, 82, kAssign, 0, 0, C},
    {C, 28, kCompound, OP_IADD, 0, C}, {C, 29, kCompound, OP_ISUB, 0, C},
    {C, 74, kToStr, 0, 2, STR}, {C, 75, kToStr, 1, 2, STR},
    // bitset
    {S, 0, kNewEmpty, 0, 0, S}, {S, 56, kNewArg, 0, 0, S}, {S, 3, kNoCode, 0, 0, I}, {S, 20, kToStr, 6, 1, STR},
    {S, 57, kOp, OP_NOT, 0, S}, {S, 58, kOp, OP_AND, 0, S}, {S, 59, kOp, OP_XOR, 0, S}, {S, 60, kOp, OP_OR, 0, S},
    {S, 61, kOp, OP_SHL, 0, S}, {S, 62, kOp, OP_SHR, 0, S},
    {S, 63, kCmp, OP_BCMP, OP_LNOT, B}, {S, 64, kCmp, OP_BCMP, OP_TOBOOL, B}, {S, 65, kAssign, 0, 0, S},
    {S, 66, kCompound, OP_SHL, 0, S}, {S, 67, kCompound, OP_SHR, 0, S}, {S, 68, kCompound, OP_AND, 0, S},
    {S, 69, kCompound, OP_XOR, 0, S}, {S, 70, kCompound, OP_OR, 0, S},
    {S, 71, kSetBit, 0, 0, kiTypeVoid}, {S, 72, kOp, OP_GETBIT, 0, B},
};
// clang-format on

#undef ZSLC_CMP6

// Every scalar operation looks its row up by its name and argument types,
// in place of making its signature text and hashing it. The candidates of a
// receiver type are its rows parsed once from the signature table; the first
// row of a type and id pair wins.
constexpr int32_t kiMaxRowArgs = 4;
// No type has this id or an empty name.
constexpr int32_t kiNoType = -1;

struct SCandidate
{
    const char* m_pkName;
    int32_t m_iNameLength;
    int32_t m_iArgs;
    int32_t m_aiArgTypes[kiMaxRowArgs];
    int16_t m_iRow;
};

// The type whose built-in name is the text, or kiNoType.
int32_t TypeOfName(const char* p_pkText, size_t p_iLength)
{
    for (int32_t iType = kiTypeNull; iType <= kiTypeProcRef; ++iType) {
        const char* pkName = ZslcBuiltinTypeName(iType);
        if (*pkName != '\0' && std::strlen(pkName) == p_iLength && std::memcmp(pkName, p_pkText, p_iLength) == 0) {
            return iType;
        }
    }
    return kiNoType;
}

// False when the text names an argument that no call can give.
bool ParseCandidate(const char* p_pkText, SCandidate& po_rxCandidate)
{
    const char* pkEnd = std::strchr(p_pkText, '@');
    po_rxCandidate.m_pkName = p_pkText;
    po_rxCandidate.m_iNameLength = static_cast<int32_t>(pkEnd != nullptr ? pkEnd - p_pkText : std::strlen(p_pkText));
    po_rxCandidate.m_iArgs = 0;
    while (pkEnd != nullptr) {
        const char* pkArg = pkEnd + 1;
        pkEnd = std::strchr(pkArg, '@');
        const size_t iLength = pkEnd != nullptr ? static_cast<size_t>(pkEnd - pkArg) : std::strlen(pkArg);
        const int32_t iType = TypeOfName(pkArg, iLength);
        if (iType == kiNoType || po_rxCandidate.m_iArgs == kiMaxRowArgs) {
            return false;
        }
        po_rxCandidate.m_aiArgTypes[po_rxCandidate.m_iArgs++] = iType;
    }
    return true;
}

// The candidates of a type, by the length of their name.
using CCandidatesByLength = std::vector<std::vector<SCandidate>>;

struct SRowIndex
{
    std::vector<CCandidatesByLength> m_vxByType;
};

const SRowIndex& RowIndex()
{
    static const SRowIndex s_xIndex = [] {
        SRowIndex xIndex;
        for (size_t i = 0; i < sizeof kaxRows / sizeof kaxRows[0]; ++i) {
            const SRow& rkRow = kaxRows[i];
            if (static_cast<size_t>(rkRow.m_iType) >= xIndex.m_vxByType.size()) {
                xIndex.m_vxByType.resize(static_cast<size_t>(rkRow.m_iType) + 1);
            }
            CCandidatesByLength& rvvxOfType = xIndex.m_vxByType[static_cast<size_t>(rkRow.m_iType)];
            const char* pkText = CMSignatureHash::Text(rkRow.m_iId);
            SCandidate xCandidate{};
            xCandidate.m_iRow = static_cast<int16_t>(i);
            if (pkText == nullptr || !ParseCandidate(pkText, xCandidate)) {
                continue;
            }
            const size_t iLength = static_cast<size_t>(xCandidate.m_iNameLength);
            if (iLength >= rvvxOfType.size()) {
                rvvxOfType.resize(iLength + 1);
            }
            std::vector<SCandidate>& rvxSame = rvvxOfType[iLength];
            const bool bSeen = std::any_of(rvxSame.begin(), rvxSame.end(), [&](const SCandidate& p_krSeen) {
                return kaxRows[p_krSeen.m_iRow].m_iId == rkRow.m_iId;
            });
            if (!bSeen) {
                rvxSame.push_back(xCandidate);
            }
        }
        return xIndex;
    }();
    return s_xIndex;
}

bool ArgsMatch(const SCandidate& p_krCandidate, const std::vector<SGenArg>& p_krArgs)
{
    for (int32_t i = 0; i < p_krCandidate.m_iArgs; ++i) {
        const SGenArg& rkArg = p_krArgs[static_cast<size_t>(i)];
        if (rkArg.m_iQualifier == kiQualPointer || rkArg.m_iType != p_krCandidate.m_aiArgTypes[i]) {
            return false;
        }
    }
    return true;
}

// Null when the receiver type has no row of that signature, or when no
// compiler holds the signature table (as its look-up would say).
const SRow* FindRow(const SGenCall& p_krCall)
{
    const SRowIndex& krIndex = RowIndex();
    const size_t iType = static_cast<size_t>(p_krCall.m_iRecvType);
    if (p_krCall.m_iRecvType < 0 || iType >= krIndex.m_vxByType.size() || CMSignatureHash::NumHolders() == 0) {
        return nullptr;
    }
    const CCandidatesByLength& rkOfType = krIndex.m_vxByType[iType];
    const int32_t iLength = p_krCall.m_sName.GetLength();
    if (static_cast<size_t>(iLength) >= rkOfType.size()) {
        return nullptr;
    }
    const char* pkName = p_krCall.m_sName.c_str();
    const int32_t iArgs = static_cast<int32_t>(p_krCall.m_vxArgs.size());
    for (const SCandidate& rkCandidate : rkOfType[static_cast<size_t>(iLength)]) {
        if (rkCandidate.m_iArgs == iArgs &&
            std::memcmp(rkCandidate.m_pkName, pkName, static_cast<size_t>(iLength)) == 0 &&
            ArgsMatch(rkCandidate, p_krCall.m_vxArgs)) {
            return &kaxRows[rkCandidate.m_iRow];
        }
    }
    return nullptr;
}

bool IsAssigning(EKind p_eKind)
{
    return p_eKind == kAssign || p_eKind == kPostStep || p_eKind == kPreStep || p_eKind == kCompound ||
           p_eKind == kSetBit;
}

bool Fail(SGenContext& p_rxCtx, int32_t p_iCode, const char* p_pkText1, const char* p_pkText2, int32_t p_iLine)
{
    if (p_rxCtx.m_pxErrors != nullptr) {
        p_rxCtx.m_pxErrors->Set(CCompileError::kiStageCodeGen, p_iCode, p_pkText1, p_pkText2, p_iLine);
    }
    return false;
}

// The signature text is made only for the message.
void FailUndefined(SGenContext& p_rxCtx, int32_t p_iCode, const SGenCall& p_krCall)
{
    const YStr sText = ZslcSignatureText(p_krCall.m_sName, p_krCall.m_vxArgs, nullptr);
    Fail(p_rxCtx, p_iCode, sText.c_str(), ZslcBuiltinTypeName(p_krCall.m_iRecvType), p_krCall.m_iLine);
}

// Steps 1 to 6 shared by the value and reference forms: the row of the
// call, with the result filled; null after a message.
const SRow* ResolveRow(const SGenCall& p_krCall, SGenResult& po_rxResult, SGenContext& p_rxCtx, bool p_bByRef)
{
    po_rxResult = SGenResult();
    po_rxResult.m_sSigName = p_krCall.m_sName;
    po_rxResult.m_vxSigArgs = p_krCall.m_vxArgs;
    po_rxResult.m_iType = p_krCall.m_iRecvType;
    const SRow* pkRow = FindRow(p_krCall);
    const bool bCtor = pkRow != nullptr && (pkRow->m_eKind == kNewEmpty || pkRow->m_eKind == kNewArg);
    if (p_krCall.m_bStatic) {
        if (!bCtor || p_bByRef) {
            FailUndefined(p_rxCtx, kiMsgStaticFunctionUndefined, p_krCall);
            return nullptr;
        }
        po_rxResult.m_iQualifier = kiQualPointer;
        return pkRow;
    }
    if (po_rxResult.m_vxSigArgs.size() == 1) {
        po_rxResult.m_vxSigArgs[0].m_iQualifier = kiQualValue;
    }
    if (pkRow == nullptr || bCtor) {
        FailUndefined(p_rxCtx, kiMsgOperatorUndefined, p_krCall);
        return nullptr;
    }
    // A reference that is no variable may still be written through when it
    // is mutable; a value can only be written back into a variable.
    const bool bWritable = p_krCall.m_iRecvVar >= 0 || (p_bByRef && p_krCall.m_bRecvMutable);
    if (IsAssigning(pkRow->m_eKind) && !bWritable) {
        Fail(p_rxCtx, kiMsgNotLvalue, nullptr, nullptr, p_krCall.m_iLine);
        return nullptr;
    }
    po_rxResult.m_iType = pkRow->m_iResult;
    if (pkRow->m_eKind == kToStr) {
        po_rxResult.m_bTemporary = true;
        po_rxResult.m_bObjectCall = true;
    }
    return pkRow;
}

// Appends instructions, remembering the first failure.
class CEmit
{
public:
    CEmit(SGenContext& p_rxCtx, int32_t p_iLine) : m_rxCtx(p_rxCtx), m_iLine(p_iLine) {}
    CEmit& Op(uint32_t p_iOpcode, int32_t p_iOperand = 0)
    {
        m_bOk = m_rxCtx.m_pxCode->Emit(m_iLine, p_iOpcode, p_iOperand) && m_bOk;
        return *this;
    }
    CEmit& Word(uint32_t p_iWord)
    {
        m_rxCtx.m_pxCode->EmitWord(p_iWord);
        return *this;
    }
    CEmit& Store(int32_t p_iEntry)
    {
        m_bOk = m_rxCtx.m_fnStore && m_rxCtx.m_fnStore(p_iEntry, m_iLine) && m_bOk;
        return *this;
    }
    bool Ok() const { return m_bOk; }

private:
    SGenContext& m_rxCtx;
    int32_t m_iLine;
    bool m_bOk = true;
};

// The value form's code of a row that neither assigns nor constructs.
void EmitPlain(CEmit& p_rxOut, const SRow& p_krRow)
{
    switch (p_krRow.m_eKind) {
    case kOp:
        p_rxOut.Op(p_krRow.m_iOp);
        break;
    case kCmp:
        p_rxOut.Op(p_krRow.m_iOp).Op(p_krRow.m_iOp2);
        break;
    case kToStr:
        p_rxOut.Op(OP_CALLSTATIC, kiTypeString).Word(static_cast<uint32_t>(p_krRow.m_iOp));
        if (p_krRow.m_iOp2 == 1) {
            p_rxOut.Op(OP_POP);
        } else {
            p_rxOut.Op(OP_POPN, p_krRow.m_iOp2);
        }
        break;
    default:
        break;
    }
}

bool EmitValueForm(const SGenCall& p_krCall, const SRow& p_krRow, SGenContext& p_rxCtx)
{
    CEmit xOut(p_rxCtx, p_krCall.m_iLine);
    const int32_t iVar = p_krCall.m_iRecvVar;
    switch (p_krRow.m_eKind) {
    case kNewEmpty:
        xOut.Op(OP_PUSH).Word(0).Op(OP_NEWNAT, p_krRow.m_iType).Word(0);
        break;
    case kNewArg:
        xOut.Op(OP_NEWNAT, p_krRow.m_iType).Word(0);
        break;
    case kAssign:
        xOut.Op(OP_POP).Op(OP_DUP).Store(iVar);
        break;
    case kPostStep:
        xOut.Op(OP_DUP).Op(p_krRow.m_iOp).Store(iVar);
        break;
    case kPreStep:
    case kCompound:
        xOut.Op(p_krRow.m_iOp).Op(OP_DUP).Store(iVar);
        break;
    case kSetBit:
        xOut.Op(OP_SETBIT).Store(iVar);
        break;
    default:
        EmitPlain(xOut, p_krRow);
        break;
    }
    return xOut.Ok();
}

bool EmitRefForm(const SGenCall& p_krCall, const SRow& p_krRow, SGenContext& p_rxCtx)
{
    CEmit xOut(p_rxCtx, p_krCall.m_iLine);
    const int32_t iTemp = p_krCall.m_bRecvTemporary ? 1 : 0;
    const bool bOneByte = p_krRow.m_iType == kiTypeBool || p_krRow.m_iType == kiTypeChar;
    const int32_t iF = iTemp | (bOneByte ? 2 : 0);
    bool bTempUsed = iTemp != 0;
    switch (p_krRow.m_eKind) {
    case kAssign:
        xOut.Op(OP_PSTVAL, iF);
        break;
    case kPostStep:
        xOut.Op(OP_DUP).Op(OP_P2VAL, 0).Op(OP_SWAP).Op(p_krRow.m_iOp == OP_INC ? OP_PINC : OP_PDEC);
        xOut.Op(iTemp != 0 ? OP_POPV : OP_POP);
        break;
    case kPreStep:
        xOut.Op(p_krRow.m_iOp == OP_INC ? OP_PINC : OP_PDEC).Op(OP_P2VAL, iF);
        break;
    case kCompound:
        xOut.Op(OP_DUP).Op(OP_STVAR, p_rxCtx.m_iFirstExtraSlot).Op(OP_P2VAL, 0).Op(p_krRow.m_iOp);
        xOut.Op(OP_LDVAR, p_rxCtx.m_iFirstExtraSlot).Op(OP_PSTVAL, iF);
        if (p_rxCtx.m_iExtraSlots < 1) {
            p_rxCtx.m_iExtraSlots = 1;
        }
        break;
    case kSetBit:
        xOut.Op(OP_SETBIT);
        bTempUsed = false;
        break;
    default:
        if (p_krRow.m_iId == 72) {
            xOut.Op(OP_GETBIT);
            bTempUsed = false;
            break;
        }
        // Every read, the real ones included, hands a temporary reference
        // to the VM so that it is released after the expression.
        xOut.Op(OP_P2VAL, iF);
        EmitPlain(xOut, p_krRow);
        break;
    }
    if (bTempUsed) {
        p_rxCtx.m_bUsesTemporaries = true;
    }
    return xOut.Ok();
}

}  // namespace

bool GenScalarValueCall(const SGenCall& p_krCall, SGenResult& po_rxResult, SGenContext& p_rxCtx)
{
    const SRow* pkRow = ResolveRow(p_krCall, po_rxResult, p_rxCtx, false);
    if (pkRow == nullptr) {
        return false;
    }
    return p_rxCtx.m_bTypeOnly || EmitValueForm(p_krCall, *pkRow, p_rxCtx);
}

bool GenScalarRefCall(const SGenCall& p_krCall, SGenResult& po_rxResult, SGenContext& p_rxCtx)
{
    const SRow* pkRow = ResolveRow(p_krCall, po_rxResult, p_rxCtx, true);
    if (pkRow == nullptr) {
        return false;
    }
    return p_rxCtx.m_bTypeOnly || EmitRefForm(p_krCall, *pkRow, p_rxCtx);
}
