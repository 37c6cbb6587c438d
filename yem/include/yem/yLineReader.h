#pragma once
// Lines of a text held in memory, handed out by line number: the script
// runtime quotes source lines with it. Lines end with "\n" or "\r\n"; a lone
// "\r" belongs to its line.
#include "yem/win/yMappedFile.h"
#include "yem/yStr.h"

#include <cstdint>

// Walks a borrowed view of text. Asking for the next line costs that line
// only; asking for an earlier one rescans from the start.
class YLineCursor
{
public:
    // The text is the caller's and must outlive its use here; null stands
    // for no file.
    void SetView(const char* p_pkText, uint32_t p_iSize);

    // Without a view the line becomes "<nofile>", for a line that does not
    // exist "<invalidline>"; both answer false.
    bool GetLine(int32_t p_iLine, YStr& po_rsLine);
    // After a line was found: it is the empty one that begins where a text
    // ending in a line break ends.
    bool IsPastLastBreak() const { return m_pkText != nullptr && m_iSize > 0 && m_iCursor == m_iSize; }

private:
    void Rewind();
    bool MoveTo(int32_t p_iLine);
    void Measure();

    const char* m_pkText = nullptr;
    uint32_t m_iSize = 0;
    uint32_t m_iCursor = 0;    // start of the current line
    int32_t m_iLength = -1;    // of the current line; -1 until measured
    int32_t m_iLine = 0;       // current line number, 0-based
    int32_t m_iLastLine = -1;  // -1 until the end of the text was seen
};

// The lines of a mapped file. Opening needs the platform's mapped files.
class CSourceFileLineSplitter
{
public:
    CSourceFileLineSplitter() = default;
    ~CSourceFileLineSplitter();
    CSourceFileLineSplitter(const CSourceFileLineSplitter&) = delete;
    CSourceFileLineSplitter& operator=(const CSourceFileLineSplitter&) = delete;

    // Maps the file read-only and shared; the cursor starts at line 0.
    bool Open(const YStr& p_krPath);
    bool GetLine(int32_t p_iLine, YStr& po_rsLine) { return m_xCursor.GetLine(p_iLine, po_rsLine); }
    bool IsPastLastBreak() const { return m_xCursor.IsPastLastBreak(); }
    // Unmaps the file; the name stays until the next open.
    void Close();

    const YStr& GetFileName() const { return m_sFileName; }

private:
    YStr m_sFileName;
    YMappedFile m_xFile;
    YLineCursor m_xCursor;
};
