#pragma once
// Reader of the localisation CSV files: whole lines, trimmed, split into
// ";"-separated fields with double-quote quoting.
#include "yem/yStr.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Weve {

class CCSVFile
{
public:
    // Lines longer than this are reported and skipped rather than split.
    static constexpr size_t kiMaxLineBytes = 64 * 1024;

    CCSVFile() = default;
    ~CCSVFile() { Close(); }
    CCSVFile(const CCSVFile&) = delete;
    CCSVFile& operator=(const CCSVFile&) = delete;

    // A file that cannot be opened is logged and reads as empty.
    bool Open(const YStr& p_krPath);
    void Close();

    // The fields of the next non-empty line; false at the end of the file.
    // A line that yields one empty field gives no fields.
    bool ReadLine(std::vector<YStr>& po_rvsFields);
    // Physical number of the line last read, from 1.
    int32_t GetLineNumber() const { return m_iLine; }

    static void SplitFields(const std::string& p_krLine, std::vector<YStr>& po_rvsFields);

private:
    // The raw next line without its line break; false at the end.
    bool ReadRawLine(std::string& po_rsLine, bool& po_rbTooLong);

    FILE* m_pxFile = nullptr;
    YStr m_sPath;
    int32_t m_iLine = 0;
};

}  // namespace Weve
