#pragma once
// Values packed into a given number of bits on top of an archive, for the
// compact network forms. Bits go most significant first; the first bit
// written is bit 7 of the first byte.
#include <cstdint>

class YArc;

class YBitStream
{
public:
    // The archive is the caller's; its mode decides the direction: writing
    // when it writes, reading otherwise.
    explicit YBitStream(YArc* p_pxArc) : m_pxArc(p_pxArc) {}

    // Transfers *p_piValue - p_iMinimum in p_iBits bits (1..32). Writing
    // refuses a value that does not fit and writes nothing then.
    bool DoBits(int32_t* p_piValue, int32_t p_iMinimum, int32_t p_iBits);
    // The value divided by the step, rounded to the nearest (ties to even),
    // travels through DoBits; afterwards the caller's float holds the
    // quantised value in both directions.
    bool DoFloat(float* p_pfValue, int32_t p_iMinimum, int32_t p_iBits, float p_fStep);
    bool DoBool(bool* p_pbValue);
    // ceil(bits / 8) bytes, the last one with the remaining 1..7 bits.
    bool DoBytes(uint8_t* p_pBytes, int32_t p_iBits);

    // Ends a packed record on a byte boundary: a writer sends its part-used
    // byte, a reader drops the rest of its byte. Returns the byte count the
    // archive moved.
    int32_t Flush();

private:
    bool Writing() const;
    void WriteBits(uint32_t p_iValue, int32_t p_iBits);
    uint32_t ReadBits(int32_t p_iBits);

    YArc* m_pxArc;
    uint8_t m_iBuffer = 0;
    // Writing: free bits left in the buffer (0 = none used yet). Reading:
    // bits of the buffer not yet handed out.
    int32_t m_iBitCount = 0;
};
