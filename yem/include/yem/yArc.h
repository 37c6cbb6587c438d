#pragma once
#include "yem/yStr.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

class CQorStream;
struct gzFile_s;

static_assert(std::endian::native == std::endian::little,
              "archives hold values as little-endian bytes straight from memory");

// The serialisation device: closed, reading or writing, on a caller's
// stream or on a gz file of its own. Every serialisable type has one DoYArc
// routine serving both directions. The first short transfer drops the
// archive to closed; loaders test IsOpen once at the end.
class YArc
{
public:
    static constexpr int32_t kiClosed = 0;
    static constexpr int32_t kiReading = 1;
    static constexpr int32_t kiWriting = 2;

    YArc() = default;
    // An own gz file left open by the owner is closed here, so a written
    // file still gets its tail.
    ~YArc();
    YArc(const YArc&) = delete;
    YArc& operator=(const YArc&) = delete;

    // On a caller's stream, which the archive never closes; an own gz file
    // still held is closed first. False, and closed, for a null stream.
    bool OpenRead(CQorStream* p_pxStream);
    bool OpenWrite(CQorStream* p_pxStream);

    // On a gz file, after the add-on file mapping. Plain files read as they
    // are. Level -1 writes at 2, others are clamped to 0..9.
    bool OpenRead(const char* p_pkFileName);
    bool OpenRead(const YStr& p_krFileName) { return OpenRead(p_krFileName.c_str()); }
    bool OpenWrite(const char* p_pkFileName, int32_t p_iLevel = -1);
    bool OpenWrite(const YStr& p_krFileName, int32_t p_iLevel = -1)
    {
        return OpenWrite(p_krFileName.c_str(), p_iLevel);
    }

    // Moves p_iCount bytes in the archive's direction; returns the bytes
    // moved. Counts every request, even on a closed archive.
    int32_t DoData(void* p_pData, uint32_t p_iCount);

    // Own gz file: its close result (the previous mode when the archive had
    // already dropped). Caller's stream: the previous mode. The version stays.
    int32_t Close();

    // Drops to closed as a short transfer does: for forms that meet damaged
    // data. The stream stays held until Close.
    void Drop() { m_iMode = kiClosed; }

    int32_t GetMode() const { return m_iMode; }
    bool IsOpen() const { return m_iMode != kiClosed; }
    bool Reading() const { return m_iMode == kiReading; }
    bool Writing() const { return m_iMode == kiWriting; }
    int32_t GetVersion() const { return m_iVersion; }
    void SetVersion(int32_t p_iVersion) { m_iVersion = p_iVersion; }
    // Bytes requested since the last open or close.
    int32_t GetByteCount() const { return m_iByteCount; }

    // Units (of p_iUnitBytes each) to make room for next when p_iDone of
    // p_iTotal have arrived. Readers of counted data grow in these steps, so
    // a damaged count costs at most about a megabyte beyond what arrives.
    static int32_t GrowStep(int32_t p_iDone, int32_t p_iTotal, size_t p_iUnitBytes);

private:
    bool OpenOn(CQorStream* p_pxStream, int32_t p_iMode);
    bool OpenFile(const char* p_pkFileName, const char* p_pkGzMode, int32_t p_iMode);
    int32_t Transfer(void* p_pData, int32_t p_iCount);

    int32_t m_iMode = kiClosed;
    CQorStream* m_pxStream = nullptr;  // set: the caller's stream
    gzFile_s* m_pxGzFile = nullptr;    // set: the archive's own file
    int32_t m_iVersion = 0;
    int32_t m_iByteCount = 0;
};

// Fixed-width values: their bytes, one transfer each. Types whose width
// differs between targets (long, wchar_t, long double) are left out.
template <class T>
concept YArcPlainNumber =
    std::is_same_v<T, char> || std::is_same_v<T, int8_t> || std::is_same_v<T, uint8_t> || std::is_same_v<T, int16_t> ||
    std::is_same_v<T, uint16_t> || std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t> ||
    std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t> || std::is_same_v<T, float> || std::is_same_v<T, double>;

template <class T>
concept YArcPlainValue = YArcPlainNumber<T> ||(std::is_enum_v<T>&& YArcPlainNumber<std::underlying_type_t<T>>);

template <YArcPlainValue T>
YArc& DoYArc(YArc& p_rxArc, T& p_rxValue)
{
    if constexpr (std::is_enum_v<T>) {
        auto xRaw = static_cast<std::underlying_type_t<T>>(p_rxValue);
        p_rxArc.DoData(&xRaw, sizeof xRaw);
        p_rxValue = static_cast<T>(xRaw);
    } else {
        p_rxArc.DoData(&p_rxValue, sizeof p_rxValue);
    }
    return p_rxArc;
}

// One byte, 0 or 1; any non-zero byte reads as true.
YArc& DoYArc(YArc& p_rxArc, bool& p_rbValue);

// 32-bit count n = length + 1, then the n bytes with the terminating zero;
// the null and the empty string both as n = 1. Reading n = 1 gives the null
// string. A count below 1 or beyond what a string can hold, or a short
// read, drops the archive; a refused count leaves the string as it was.
YArc& DoYArc(YArc& p_rxArc, YStr& p_rxStr);
