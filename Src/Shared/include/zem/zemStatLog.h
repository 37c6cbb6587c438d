#pragma once
// The statistics log: comma-separated, time-stamped records in one file per
// document type and opening time under the documents folder's "Logs/",
// opened with a preamble that describes the machine.
#include "yem/yStr.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <vector>

class YConfig;

namespace ZEM {

// One value of a record. Values carry their kind, so a signature character
// that meets a value of another kind writes an empty field instead of
// reading the wrong bytes.
class CStatLogValue
{
public:
    enum class EKind
    {
        Int,
        Real,
        Text,
        Vec
    };

    CStatLogValue(int32_t p_iValue) : m_eKind(EKind::Int), m_iValue(p_iValue) {}
    CStatLogValue(double p_fValue) : m_eKind(EKind::Real), m_fValue(p_fValue) {}
    CStatLogValue(float p_fValue) : m_eKind(EKind::Real), m_fValue(p_fValue) {}
    CStatLogValue(const char* p_pkText) : m_eKind(EKind::Text), m_sText(p_pkText) {}
    CStatLogValue(const YStr& p_krText) : m_eKind(EKind::Text), m_sText(p_krText) {}
    CStatLogValue(const std::array<float, 3>& p_krVec) : m_eKind(EKind::Vec), m_vfVec(p_krVec) {}

    EKind Kind() const { return m_eKind; }
    int32_t Int() const { return m_iValue; }
    double Real() const { return m_fValue; }
    const YStr& Text() const { return m_sText; }
    const std::array<float, 3>& Vec() const { return m_vfVec; }

private:
    EKind m_eKind;
    int32_t m_iValue = 0;
    double m_fValue = 0.0;
    YStr m_sText;
    std::array<float, 3> m_vfVec = {};
};

// What the "SYSINFO" records describe.
struct SStatHostInfo
{
    YStr m_sOsText;
    // Major, minor, platform code, build number.
    std::array<int32_t, 4> m_viOsVersion = {};
    YStr m_sCpuText;
    int64_t m_iTotalMem = 0;  // bytes
    int64_t m_iAvailMem = 0;
    YStr m_sNicAddress;
    YStr m_sHostName;
    std::array<uint8_t, 4> m_viLocalAddress = {};
    // Every address of the host name, in the resolver's order.
    std::vector<std::array<uint8_t, 4>> m_vxAddresses;
};

class CStatLog
{
public:
    // Milliseconds since 1 January 1970 UTC.
    using ClockFunc = int64_t (*)();
    // Creates the folder and those above it; true when it exists at the end.
    using MakeFolderFunc = bool (*)(const char* p_pkPath);
    using HostInfoFunc = void (*)(SStatHostInfo& po_rxInfo);

    struct CEnv
    {
        // Settings and the documents folder; without it nothing opens.
        YConfig* m_pxConfig = nullptr;
        // Null: the system clock.
        ClockFunc m_pfClock = nullptr;
        MakeFolderFunc m_pfMakeFolder = nullptr;
        // Null: the host records carry empty values.
        HostInfoFunc m_pfHostInfo = nullptr;
    };

    // Signatures shorter than this are padded with empty fields.
    static constexpr int32_t kiMinFields = 6;

    explicit CStatLog(const CEnv& p_krEnv);
    // Writes "LOGEND" when a document is still open.
    ~CStatLog();
    CStatLog(const CStatLog&) = delete;
    CStatLog& operator=(const CStatLog&) = delete;

    // The process's log over the program's configuration. (Windows)
    static CStatLog& Get();

    // Ends the current document, then opens a new one. False (and closed)
    // when logging is off, the type is no plain file name or the file cannot
    // be made.
    bool Open(const char* p_pkDocType);
    // One record; one field per signature character: "i" int, "d" double
    // written as float, "f" double, "s" text, "v" three floats, any other
    // character an empty field that takes no value. Nothing without a file.
    void Write(const char* p_pkName, const char* p_pkSignature, std::initializer_list<CStatLogValue> p_xValues = {});
    void WriteHostInfo();
    void Close();
    bool IsOpen() const { return m_pxFile != nullptr; }
    const YStr& GetFileName() const { return m_sFileName; }

    void SetPrefix(const YStr& p_krPrefix) { m_sPrefix = p_krPrefix; }
    const YStr& GetPrefix() const { return m_sPrefix; }

    // A new guid as 32 hexadecimal digits, "-" after every four. (Windows)
    static YStr MakeSessionId();

    // The record line for a time, without writing it.
    YStr FormatLine(int64_t p_iTimeMs, const char* p_pkName, const char* p_pkSignature,
                    std::initializer_list<CStatLogValue> p_xValues) const;
    // "year-month-day hour:minute:second.millisecond" in UTC.
    static YStr FormatTime(int64_t p_iTimeMs);

private:
    int64_t Now() const;

    CEnv m_xEnv;
    std::FILE* m_pxFile = nullptr;
    YStr m_sPrefix;
    YStr m_sFileName;
};

}  // namespace ZEM
