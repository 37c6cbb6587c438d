/*
 * Writes a statistics log of comma-separated lines, each ended by CR LF. Open checks the
 * configuration and the document type, creates the file and writes the header and host records;
 * Close adds a last record. They all go through Write, which has FormatLine build the text and
 * then flushes it. A signature string with one character per field decides how each value is
 * checked and printed. A null m_pxFile means no log is open, and Write then does nothing.
 */
#include "zem/zemStatLog.h"

#include "zem/zemLog.h"
#include "zem/zemVersionInfo.h"

#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "yem/yPathFuncs.h"

#include <chrono>
#include <cinttypes>
#include <string>

namespace ZEM {

namespace {

const char* const kpkStatLogChannel = "Zem.StatLogging";

// Prefix and record names are written as they are unless they would split
// the field or the line.
bool StatNeedsQuotes(const YStr& p_krText)
{
    return p_krText.FindOneOf(",\"\r\n") >= 0;
}

// Quotes inside the text are doubled, so a"b becomes "a""b". Commas and line breaks stay as they
// are, since the outer quotes keep them within one field.
void StatAppendQuoted(std::string& p_rsLine, const YStr& p_krText)
{
    p_rsLine += '"';
    for (const char* pkChar = p_krText.c_str(); *pkChar != '\0'; ++pkChar) {
        if (*pkChar == '"') {
            p_rsLine += '"';
        }
        p_rsLine += *pkChar;
    }
    p_rsLine += '"';
}

void StatAppendPlain(std::string& p_rsLine, const YStr& p_krText)
{
    if (StatNeedsQuotes(p_krText)) {
        StatAppendQuoted(p_rsLine, p_krText);
    } else {
        p_rsLine += p_krText.c_str();
    }
}

// FormatLine asks this only after StatTakesValue has accepted the character, so the default branch
// stands for 'v'. A new signature letter must be added here, in StatAppendValue and in
// StatTakesValue alike.
bool StatKindFits(char p_cSignature, CStatLogValue::EKind p_eKind)
{
    switch (p_cSignature) {
    case 'i':
        return p_eKind == CStatLogValue::EKind::Int;
    case 'd':
    case 'f':
        return p_eKind == CStatLogValue::EKind::Real;
    case 's':
        return p_eKind == CStatLogValue::EKind::Text;
    default:
        return p_eKind == CStatLogValue::EKind::Vec;
    }
}

void StatAppendValue(std::string& p_rsLine, char p_cSignature, const CStatLogValue& p_krValue)
{
    // "%f" of the largest double has 309 digits before the point.
    char acText[400];
    switch (p_cSignature) {
    case 'i':
        std::snprintf(acText, sizeof(acText), "%d", static_cast<int>(p_krValue.Int()));
        break;
    case 'd':
        // 'd' narrows to float before printing and so shows float precision, while 'f' prints the
        // full double: 16777217.0 comes out as 16777216.000000 under 'd'.
        std::snprintf(acText, sizeof(acText), "%f", static_cast<double>(static_cast<float>(p_krValue.Real())));
        break;
    case 'f':
        std::snprintf(acText, sizeof(acText), "%f", p_krValue.Real());
        break;
    case 's':
        StatAppendQuoted(p_rsLine, p_krValue.Text());
        return;
    // The three numbers share one quoted field, parted by spaces, with four significant digits
    // each: 1234.56 prints as 1235.
    default: {
        const std::array<float, 3>& krVec = p_krValue.Vec();
        std::snprintf(acText, sizeof(acText), "\"[%.4g %.4g %.4g]\"", static_cast<double>(krVec[0]),
                      static_cast<double>(krVec[1]), static_cast<double>(krVec[2]));
        break;
    }
    }
    p_rsLine += acText;
}

bool StatTakesValue(char p_cSignature)
{
    return p_cSignature == 'i' || p_cSignature == 'd' || p_cSignature == 'f' || p_cSignature == 's' ||
           p_cSignature == 'v';
}

// Days since 1970-01-01 to the civil date (proleptic Gregorian).
void StatCivilFromDays(int64_t p_iDays, int32_t& po_riYear, int32_t& po_riMonth, int32_t& po_riDay)
{
    // The shift counts days from 0000-03-01, so the leap day falls at the end of a counted year.
    // Day 0 gives 719468, era 4, day of era 135080, year of era 369, day of year 306 and month
    // index 10, which is January 1st. January and February belong to the next civil year, hence
    // 369 + 1600 + 1 = 1970.
    const int64_t iShifted = p_iDays + 719468;
    const int64_t iEra = (iShifted >= 0 ? iShifted : iShifted - 146096) / 146097;
    const int64_t iDayOfEra = iShifted - iEra * 146097;
    const int64_t iYearOfEra = (iDayOfEra - iDayOfEra / 1460 + iDayOfEra / 36524 - iDayOfEra / 146096) / 365;
    const int64_t iDayOfYear = iDayOfEra - (365 * iYearOfEra + iYearOfEra / 4 - iYearOfEra / 100);
    const int64_t iMonthIndex = (5 * iDayOfYear + 2) / 153;
    po_riDay = static_cast<int32_t>(iDayOfYear - (153 * iMonthIndex + 2) / 5 + 1);
    po_riMonth = static_cast<int32_t>(iMonthIndex < 10 ? iMonthIndex + 3 : iMonthIndex - 9);
    po_riYear = static_cast<int32_t>(iYearOfEra + iEra * 400 + (po_riMonth <= 2 ? 1 : 0));
}

// Rounds toward minus infinity for a positive divisor, where plain division rounds toward zero: -1
// by 1000 gives -1, not 0. This keeps the remainders in FormatTime from going negative for times
// before 1970.
int64_t StatFloorDiv(int64_t p_iValue, int64_t p_iDivisor)
{
    const int64_t iQuotient = p_iValue / p_iDivisor;
    return (p_iValue % p_iDivisor < 0) ? iQuotient - 1 : iQuotient;
}

YStr StatDotted(const std::array<uint8_t, 4>& p_krAddress)
{
    return YStr::Create("%d.%d.%d.%d", p_krAddress[0], p_krAddress[1], p_krAddress[2], p_krAddress[3]);
}

// Rounds down to whole KiB and clamps to 0..INT32_MAX, since the result is logged as a 32-bit 'i'
// value. From 2 TiB upward the result stays at INT32_MAX.
int32_t StatKiB(int64_t p_iBytes)
{
    const int64_t iKiB = p_iBytes / 1024;
    return iKiB > INT32_MAX ? INT32_MAX : static_cast<int32_t>(iKiB < 0 ? 0 : iKiB);
}

}  // namespace

CStatLog::CStatLog(const CEnv& p_krEnv) : m_xEnv(p_krEnv), m_sPrefix("0") {}

CStatLog::~CStatLog()
{
    Close();
}

// Returns true only once the file exists and its header records have gone through Write. A log
// that was already open is ended first, even if the new one is then refused.
bool CStatLog::Open(const char* p_pkDocType)
{
    Close();
    if (m_xEnv.m_pxConfig == nullptr) {
        LogPrint(kpkStatLogChannel, kiLogWarn, "CStatLog::Open: no configuration");
        return false;
    }
    if (!m_xEnv.m_pxConfig->GetB("Global/EnableStatLogging", true)) {
        return false;
    }
    const int64_t iTimeMs = Now();
    const YStr sFolder = m_xEnv.m_pxConfig->GetDocumentsProductPath() + "Logs";
    // The time is padded to 16 digits so that names of one type sort by age: 1700000000000 becomes
    // 0001700000000000.
    const YStr sName = YStr::Create("%s_%016" PRId64 ".log", p_pkDocType != nullptr ? p_pkDocType : "", iTimeMs);
    YStr sPath;
    // The type becomes part of a file name: it must name a plain file there.
    if (p_pkDocType == nullptr || YStr(p_pkDocType).FindOneOf("/\\") >= 0 ||
        !YConfinePath(sFolder.c_str(), sName.c_str(), sPath)) {
        LogPrint(kpkStatLogChannel, kiLogWarn, "CStatLog::Open: refused document type '%s'",
                 p_pkDocType != nullptr ? p_pkDocType : "(null)");
        return false;
    }
    if (m_xEnv.m_pfMakeFolder == nullptr || !m_xEnv.m_pfMakeFolder(sFolder.c_str())) {
        LogPrint(kpkStatLogChannel, kiLogWarn, "CStatLog::Open: can't create folder '%s'", sFolder.c_str());
        return false;
    }
    // Binary mode keeps the CR LF from FormatLine as it is; text mode on Windows would turn it
    // into CR CR LF.
    m_pxFile = std::fopen(sPath.c_str(), "wb");
    if (m_pxFile == nullptr) {
        LogPrint(kpkStatLogChannel, kiLogWarn, "CStatLog::Open: can't create '%s'", sPath.c_str());
        return false;
    }
    // Set only after the file was created, so a failed Open leaves the previous name in place.
    m_sFileName = sPath;
    Write("LOGSTART", "");
    Write("DOCTYPE", "s", {p_pkDocType});
    Write("DOCVERSION", "s", {"1.0"});
    WriteHostInfo();
    return true;
}

void CStatLog::Write(const char* p_pkName, const char* p_pkSignature, std::initializer_list<CStatLogValue> p_xValues)
{
    if (m_pxFile == nullptr) {
        return;
    }
    const YStr sLine = FormatLine(Now(), p_pkName, p_pkSignature, p_xValues);
    std::fwrite(sLine.c_str(), 1, static_cast<size_t>(sLine.GetLength()), m_pxFile);
    // Flushing after each record hands it to the system at once, so a later crash of the process
    // does not lose it.
    std::fflush(m_pxFile);
}

void CStatLog::WriteHostInfo()
{
    SStatHostInfo xInfo;
    // Without a host hook the records are still written, with the values a fresh SStatHostInfo
    // holds.
    if (m_xEnv.m_pfHostInfo != nullptr) {
        m_xEnv.m_pfHostInfo(xInfo);
    }
    const YStr sHostId = m_xEnv.m_pxConfig != nullptr ? m_xEnv.m_pxConfig->GetS("Global/HostID", "0") : YStr("0");
    Write("SYSINFO", "ss", {"HOSTID", sHostId});
    const std::array<int32_t, 4>& krOs = xInfo.m_viOsVersion;
    Write("SYSINFO", "sss",
          {"OSVERSION", xInfo.m_sOsText, YStr::Create("%d.%d.%d.%d", krOs[0], krOs[1], krOs[2], krOs[3])});
    YStr sCpu = xInfo.m_sCpuText;
    sCpu.TrimLeft();
    sCpu.TrimRight();
    Write("SYSINFO", "ss", {"CPU", sCpu});
    Write("SYSINFO", "si", {"RAMTOTAL", StatKiB(xInfo.m_iTotalMem)});
    Write("SYSINFO", "si", {"RAMAVAIL", StatKiB(xInfo.m_iAvailMem)});
    Write("SYSINFO", "ss", {"NICADDRESS", xInfo.m_sNicAddress});
    Write("SYSINFO", "ss", {"GAMEVERSION", CVersionInfo::GetVersionString()});
    Write("SYSINFO", "sss", {"TCPINFO", xInfo.m_sHostName, StatDotted(xInfo.m_viLocalAddress)});
    // An address whose first byte is 0 ends the list; entries behind it are not logged.
    for (const std::array<uint8_t, 4>& krAddress : xInfo.m_vxAddresses) {
        if (krAddress[0] == 0) {
            break;
        }
        Write("SYSINFO", "ss", {"LOCALIP", StatDotted(krAddress)});
    }
}

void CStatLog::Close()
{
    if (m_pxFile == nullptr) {
        return;
    }
    // Must come before fclose, because Write needs the open file.
    Write("LOGEND", "");
    std::fclose(m_pxFile);
    m_pxFile = nullptr;
}

// Each signature character yields one field. A missing value, a value of the wrong kind or an
// unknown character leaves the field empty instead of dropping it, so the later columns keep their
// places. A value of the wrong kind is still consumed, an unknown character consumes none, and
// values beyond the signature are ignored.
YStr CStatLog::FormatLine(int64_t p_iTimeMs, const char* p_pkName, const char* p_pkSignature,
                          std::initializer_list<CStatLogValue> p_xValues) const
{
    const char* pkName = p_pkName != nullptr ? p_pkName : "";
    std::string sLine;
    StatAppendPlain(sLine, m_sPrefix);
    sLine += ',';
    sLine += FormatTime(p_iTimeMs).c_str();
    sLine += ',';
    StatAppendPlain(sLine, YStr(pkName));
    sLine += ',';
    const char* pkSignature = p_pkSignature != nullptr ? p_pkSignature : "";
    const CStatLogValue* pkValue = p_xValues.begin();
    int32_t iFields = 0;
    for (const char* pkChar = pkSignature; *pkChar != '\0'; ++pkChar, ++iFields) {
        if (StatTakesValue(*pkChar)) {
            if (pkValue == p_xValues.end()) {
                LogPrint(kpkStatLogChannel, kiLogWarn, "CStatLog::Write: '%s' lacks value %d", pkName, iFields);
            } else if (!StatKindFits(*pkChar, pkValue->Kind())) {
                LogPrint(kpkStatLogChannel, kiLogWarn, "CStatLog::Write: '%s' value %d is no '%c'", pkName, iFields,
                         *pkChar);
                ++pkValue;
            } else {
                StatAppendValue(sLine, *pkChar, *pkValue++);
            }
        }
        sLine += ',';
    }
    // Short records are padded with empty fields up to kiMinFields; longer ones are left as they
    // are.
    for (; iFields < kiMinFields; ++iFields) {
        sLine += ',';
    }
    // Every field was written with a comma behind it, so the last comma is one too many. "si" with
    // RAMTOTAL and 2048 would end in "RAMTOTAL",2048 if no padding followed.
    if (!sLine.empty() && sLine.back() == ',') {
        sLine.pop_back();
    }
    sLine += "\r\n";
    return YStr(sLine.c_str());
}

// Formats UTC without any time zone shift. For -1 ms the floor divisions give second -1 and day
// -1, leaving 86399 seconds and 999 ms: 1969-12-31 23:59:59.999.
YStr CStatLog::FormatTime(int64_t p_iTimeMs)
{
    const int64_t iSeconds = StatFloorDiv(p_iTimeMs, 1000);
    const int64_t iDays = StatFloorDiv(iSeconds, 86400);
    const int64_t iOfDay = iSeconds - iDays * 86400;
    int32_t iYear = 0;
    int32_t iMonth = 0;
    int32_t iDay = 0;
    StatCivilFromDays(iDays, iYear, iMonth, iDay);
    return YStr::Create("%04d-%02d-%02d %02d:%02d:%02d.%03d", iYear, iMonth, iDay, static_cast<int>(iOfDay / 3600),
                        static_cast<int>(iOfDay / 60 % 60), static_cast<int>(iOfDay % 60),
                        static_cast<int>(p_iTimeMs - iSeconds * 1000));
}

// Milliseconds since 1970, from the clock hook if one is set and from the system clock otherwise.
int64_t CStatLog::Now() const
{
    if (m_xEnv.m_pfClock != nullptr) {
        return m_xEnv.m_pfClock();
    }
    const auto xSince = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(xSince).count();
}

}  // namespace ZEM
