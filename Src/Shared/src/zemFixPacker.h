#pragma once
// Fields packed into a declared number of bits above a declared minimum,
// over yem's bit stream. A value that does not fit is reported through the
// assertion report hook ("FixPacker ERROR") with a text naming the field,
// and written clamped to its range so the fields after it still line up;
// the caller's variable then holds what the reader will get.
#include "yem/yBitStream.h"

#include <cstdint>

class YArc;

namespace ZEM {

inline constexpr const char* kpkFixPackerTitle = "FixPacker ERROR";

class CFixPacker
{
public:
    // p_pkFile: the source file named in reports.
    CFixPacker(YArc& p_rxArc, const char* p_pkFile);

    // The direction taken when the packer was made; a writer whose archive
    // has failed since moves nothing and leaves the variables alone.
    bool Writing() const { return m_bWriting; }
    YArc& Arc() { return m_rxArc; }

    // p_pkName is the field's expression in the report; p_pkBitsName, when
    // set, stands for the width in it.
    void Int(int32_t& p_riValue, int32_t p_iBits, int32_t p_iMinimum, int32_t p_iLine, const char* p_pkName,
             const char* p_pkBitsName = nullptr);
    void Float(float& p_rfValue, int32_t p_iMinimum, int32_t p_iBits, float p_fStep, int32_t p_iLine,
               const char* p_pkName);
    void Bool(bool& p_rbValue, int32_t p_iLine, const char* p_pkName);
    // Bytes in memory order, each as an 8-bit field (the last one with the
    // remaining bits).
    void Raw(void* p_pData, int32_t p_iBits, int32_t p_iLine);
    void Flush() { m_xBits.Flush(); }

private:
    void Report(int32_t p_iLine, const char* p_pkText) const;
    bool WriteFailed() const;

    YArc& m_rxArc;
    YBitStream m_xBits;
    const char* m_pkFile;
    bool m_bWriting;
};

}  // namespace ZEM
