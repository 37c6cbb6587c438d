/*
 * Turns a semicolon-separated text file into rows of fields, one row for each successful ReadLine.
 * Open places the handle behind a byte-order mark, ReadRawLine collects the bytes up to a line
 * feed, ReadLine drops blank and over-long lines, and SplitFields cuts up what is left. The open
 * handle and the line counter are the state they share, and a null handle reads as the end of the
 * file. Lines are cut before quotes are looked at, so a quoted field cannot run over a line break.
 */
#include "wefaCSVFile.h"

#include "yem/yFileOpen.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace Weve {

namespace {
constexpr const char* kpkCsvLogChannel = "Wefa.Locale";

bool CsvIsBlank(char p_cChar)
{
    return p_cChar == ' ' || p_cChar == '\t' || p_cChar == '\r' || p_cChar == '\n' || p_cChar == '\v' ||
           p_cChar == '\f';
}

// The end is cut first and then bounds the search for the start, so a line of blanks only becomes
// empty. This also removes the carriage return that ReadRawLine leaves on lines ending in CR LF.
void CsvTrim(std::string& p_rsLine)
{
    size_t iEnd = p_rsLine.size();
    while (iEnd > 0 && CsvIsBlank(p_rsLine[iEnd - 1])) {
        --iEnd;
    }
    size_t iStart = 0;
    while (iStart < iEnd && CsvIsBlank(p_rsLine[iStart])) {
        ++iStart;
    }
    p_rsLine = p_rsLine.substr(iStart, iEnd - iStart);
}
}  // namespace

bool CCSVFile::Open(const YStr& p_krPath)
{
    // Gives back the handle of an earlier Open, which would otherwise be lost when m_pxFile is
    // overwritten.
    Close();
    m_sPath = p_krPath;
    m_iLine = 0;
    m_pxFile = yfopen(p_krPath.c_str(), "rb");
    if (m_pxFile == nullptr) {
        YLogHook::Log(kpkCsvLogChannel, kiLogError, "CCSVFile: Error opening file %s", p_krPath.c_str());
        return false;
    }
    // Only a byte-order mark at the very start is dropped.
    const int iFirst = std::fgetc(m_pxFile);
    // Each further byte is read only if the one before matched. A file that is too short yields
    // EOF, fails the comparison and is rewound to its first byte.
    const int iSecond = iFirst == 0xEF ? std::fgetc(m_pxFile) : EOF;
    const int iThird = iSecond == 0xBB ? std::fgetc(m_pxFile) : EOF;
    if (iFirst != 0xEF || iSecond != 0xBB || iThird != 0xBF) {
        std::rewind(m_pxFile);
    }
    return true;
}

void CCSVFile::Close()
{
    if (m_pxFile != nullptr) {
        yfclose(m_pxFile);
        m_pxFile = nullptr;
    }
}

// Only an end of file before the first byte counts as the end, so a last line without a line feed
// is still returned: "a", line feed, "b" gives two lines.
bool CCSVFile::ReadRawLine(std::string& po_rsLine, bool& po_rbTooLong)
{
    po_rsLine.clear();
    po_rbTooLong = false;
    if (m_pxFile == nullptr) {
        return false;
    }
    int iChar = std::fgetc(m_pxFile);
    if (iChar == EOF) {
        return false;
    }
    ++m_iLine;
    while (iChar != EOF && iChar != '\n') {
        if (po_rsLine.size() < kiMaxLineBytes) {
            po_rsLine += static_cast<char>(iChar);
        } else {
            // The surplus is dropped but still read up to the line feed, so the next call starts
            // on a fresh line and not in the middle of this one.
            po_rbTooLong = true;
        }
        iChar = std::fgetc(m_pxFile);
    }
    return true;
}

bool CCSVFile::ReadLine(std::vector<YStr>& po_rvsFields)
{
    std::string sLine;
    bool bTooLong = false;
    while (ReadRawLine(sLine, bTooLong)) {
        if (bTooLong) {
            YLogHook::Log(kpkCsvLogChannel, kiLogError, "CCSVFile: line %d of file %s is longer than %d bytes, skipped",
                          m_iLine, m_sPath.c_str(), static_cast<int32_t>(kiMaxLineBytes));
            continue;
        }
        // Trimming works on the whole line, so blanks next to inner semicolons stay part of their
        // fields.
        CsvTrim(sLine);
        if (!sLine.empty()) {
            SplitFields(sLine, po_rvsFields);
            return true;
        }
    }
    po_rvsFields.clear();
    return false;
}

// A quote switches quoting on or off, and a doubled quote inside quotes stands for one. The text
// a;"b;""c""" gives the two fields a and b;"c". If a quote is not closed, later semicolons stay in
// that field.
void CCSVFile::SplitFields(const std::string& p_krLine, std::vector<YStr>& po_rvsFields)
{
    po_rvsFields.clear();
    std::string sField;
    bool bQuoted = false;
    for (size_t i = 0; i < p_krLine.size(); ++i) {
        const char cChar = p_krLine[i];
        if (cChar == '"') {
            if (bQuoted && i + 1 < p_krLine.size() && p_krLine[i + 1] == '"') {
                sField += '"';
                ++i;
            } else {
                bQuoted = !bQuoted;
            }
        } else if (cChar == ';' && !bQuoted) {
            po_rvsFields.emplace_back(sField.c_str());
            sField.clear();
        } else {
            sField += cChar;
        }
    }
    // The last field has no semicolon behind it and is added here, so "a;" gives "a" and an empty
    // field.
    po_rvsFields.emplace_back(sField.c_str());
    if (po_rvsFields.size() == 1 && po_rvsFields[0].IsEmpty()) {
        po_rvsFields.clear();
    }
}

}  // namespace Weve
