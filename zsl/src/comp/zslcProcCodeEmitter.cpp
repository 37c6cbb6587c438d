/*
 * Appends and patches the words of one CProcCode. The Emit functions test their fields with
 * CheckField, build the word and pass it to AddWord, the one place here where words and lines are
 * added, so both arrays grow in step. A field out of range goes to Fail, which sets a lasting
 * overflow flag and reports the first fault, while the word is appended all the same. Jump targets
 * can be filled in later through SetRawWord at a position noted from GetPos. Optimize may remove
 * words, so it comes after the last patch: positions noted before it may no longer hold.
 */
#include "zslcProcCodeEmitter.h"

#include "yem/yArc.h"
#include "zsl/zslCompileError.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslType.h"
#include "zslcMessages.h"
#include "zslcPeephole.h"

#include <cstring>

CProcCodeEmitter::CProcCodeEmitter(CProcCode& p_rxProc, CCompileError* p_pxErrors)
    : m_rxProc(p_rxProc), m_pxErrors(p_pxErrors)
{
}

bool CProcCodeEmitter::CheckField(int32_t p_iLine, int32_t p_iValue, const char* p_pkWhat, uint32_t p_iMax)
{
    // With the default limit 65535 passes, while 65536 and -1 fail.
    if (p_iValue >= 0 && static_cast<uint32_t>(p_iValue) <= p_iMax) {
        return true;
    }
    Fail(p_iLine, YStr::Create("%s %d exceeds word boundaries", p_pkWhat, p_iValue));
    return false;
}

void CProcCodeEmitter::Fail(int32_t p_iLine, const YStr& p_krText)
{
    // The first fault is the one worth reading; later ones follow from it.
    if (m_pxErrors != nullptr && !m_bOverflow) {
        m_pxErrors->Set(CCompileError::kiStageCodeGen, kiMsgInternal, p_krText.c_str(), "", p_iLine);
    }
    // Set after the test above, so only the first fault finds it false. It is set without an error
    // receiver too, and nothing here clears it.
    m_bOverflow = true;
}

void CProcCodeEmitter::AddWord(uint32_t p_iWord, int32_t p_iLine)
{
    m_rxProc.m_viCode.AddEntry(p_iWord);
    m_rxProc.m_viLines.AddEntry(p_iLine);
}

bool CProcCodeEmitter::Emit(int32_t p_iLine, uint32_t p_iOpcode, int32_t p_iOperand)
{
    const bool bFits = CheckField(p_iLine, p_iOperand, "operand");
    AddWord(MakeInstruction(p_iOpcode, static_cast<uint32_t>(p_iOperand)), p_iLine);
    return bFits;
}

void CProcCodeEmitter::EmitWord(uint32_t p_iWord)
{
    AddWord(p_iWord, -1);
}

void CProcCodeEmitter::EmitFloat(float p_fValue)
{
    uint32_t iBits = 0;
    // Copies the bit pattern, not the value: 1.0f becomes the word 0x3F800000, where a cast would
    // store 1.
    std::memcpy(&iBits, &p_fValue, sizeof iBits);
    AddWord(iBits, -1);
}

bool CProcCodeEmitter::EmitPairWord(int32_t p_iLine, int32_t p_iHigh, int32_t p_iLow)
{
    // A bad high field leaves the low one untested, which changes neither the result nor the
    // report, as only the first fault is kept.
    const bool bFits = CheckField(p_iLine, p_iHigh, "word field") && CheckField(p_iLine, p_iLow, "word field");
    AddWord(MakeInstruction(static_cast<uint32_t>(p_iHigh), static_cast<uint32_t>(p_iLow)), -1);
    return bFits;
}

bool CProcCodeEmitter::EmitNew(int32_t p_iLine, int32_t p_iTypeId, int32_t p_iCtorSlot, int32_t p_iArgCount)
{
    const bool bFits = Emit(p_iLine, OP_NEW, p_iTypeId);
    // EmitPairWord stands left of && so that it runs even when the type id did not fit; the other
    // way round, NEW would lose its extra word and later positions would shift.
    return EmitPairWord(p_iLine, p_iCtorSlot, p_iArgCount) && bFits;
}

bool CProcCodeEmitter::EmitNewNative(int32_t p_iLine, int32_t p_iPlainType)
{
    const bool bFits = Emit(p_iLine, OP_NEWNAT, p_iPlainType);
    EmitWord(0);
    return bFits;
}

bool CProcCodeEmitter::EmitInPlaceCopy(int32_t p_iLine, int32_t p_iTypeId, bool p_bTempSource)
{
    const bool bFits = Emit(p_iLine, OP_INPCOPY, p_iTypeId);
    EmitWord(p_bTempSource ? 1u : 0u);
    return bFits;
}

bool CProcCodeEmitter::EmitBaseStaticMember(int32_t p_iLine, int32_t p_iMember, int32_t p_iBaseSteps)
{
    const bool bFits = Emit(p_iLine, OP_LDRSMEMBERPTRB, p_iMember);
    EmitWord(static_cast<uint32_t>(p_iBaseSteps));
    // The steps fill a word of their own, yet the limit is still 65535; the check comes after the
    // append and affects only the result and the report.
    return CheckField(p_iLine, p_iBaseSteps, "base steps") && bFits;
}

bool CProcCodeEmitter::EmitConstructArray(int32_t p_iLine, int32_t p_iElemType, int32_t p_iSlot, int32_t p_iSize,
                                          bool p_bPointers)
{
    constexpr uint32_t kiMaxArraySlot = 0x7FFF;
    bool bFits = Emit(p_iLine, OP_CONSTRUCTARRAY, p_iElemType);
    bFits = CheckField(p_iLine, p_iSize, "array size") && bFits;
    bFits = CheckField(p_iLine, p_iSlot, "array slot", kiMaxArraySlot) && bFits;
    // Slot 3, size 10 and pointer elements give 0x8003000A. The masks keep an oversized slot out
    // of bit 31 and an oversized size out of the slot bits.
    const uint32_t iWord = ((static_cast<uint32_t>(p_iSlot) & kiMaxArraySlot) << 16) |
                           (static_cast<uint32_t>(p_iSize) & kiOpMaxOperand) | (p_bPointers ? 0x80000000u : 0u);
    EmitWord(iWord);
    return bFits;
}

bool CProcCodeEmitter::EmitCompareParam(int32_t p_iLine, int32_t p_iMethodIndex)
{
    // -1 is the descriptor's own "no method", stored in its 16 bits.
    return Emit(p_iLine, OP_CTPARAM, p_iMethodIndex == -1 ? static_cast<int32_t>(kiOpMaxOperand) : p_iMethodIndex);
}

bool CProcCodeEmitter::SetWord(int32_t p_iLine, int32_t p_iPos, uint32_t p_iOpcode, int32_t p_iOperand)
{
    const bool bFits = CheckField(p_iLine, p_iOperand, "operand");
    // This holds the only range test for p_iPos, so it has to succeed before m_viLines is indexed
    // below.
    if (!SetRawWord(p_iPos, MakeInstruction(p_iOpcode, static_cast<uint32_t>(p_iOperand)))) {
        return false;
    }
    if (p_iLine >= 0) {
        m_rxProc.m_viLines[p_iPos] = p_iLine;
    }
    return bFits;
}

bool CProcCodeEmitter::SetRawWord(int32_t p_iPos, uint32_t p_iWord)
{
    if (p_iPos < 0 || p_iPos >= GetPos()) {
        // A bad position sets the overflow flag as well, so HasOverflow reports it; -1 stands for
        // no source line.
        Fail(-1, YStr::Create("code position %d outside the procedure", p_iPos));
        return false;
    }
    m_rxProc.m_viCode[p_iPos] = p_iWord;
    return true;
}

uint32_t CProcCodeEmitter::GetWord(int32_t p_iPos) const
{
    // A 0 does not prove the position is outside, since 0 can be a stored word, such as the extra
    // word of NEWNAT.
    return p_iPos >= 0 && p_iPos < GetPos() ? m_rxProc.m_viCode[p_iPos] : 0;
}

YStr CProcCodeEmitter::GetSourceFileName() const
{
    return m_rxProc.GetSourceFileName();
}

void CProcCodeEmitter::Optimize()
{
    CPeephole::Optimize(m_rxProc);
}

bool CProcCodeEmitter::DoArc(YArc& p_rxArc)
{
    if (!m_rxProc.DoArc(p_rxArc)) {
        return false;
    }
    // Every consumer indexes the lines by word position.
    if (p_rxArc.Reading() && m_rxProc.m_viLines.NumEntries() != m_rxProc.m_viCode.NumEntries()) {
        p_rxArc.Drop();
    }
    return p_rxArc.IsOpen();
}
