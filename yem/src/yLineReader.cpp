/*
 * Fetches lines by number from a text held elsewhere, which must outlive its use here as only the
 * pointer is stored. GetLine lets MoveTo find the line and Measure its length; the cursor stays
 * there, so reading forwards is cheap while going back rescans from the start.
 */
#include "yem/yLineReader.h"

void YLineCursor::SetView(const char* p_pkText, uint32_t p_iSize)
{
    m_pkText = p_pkText;
    m_iSize = p_pkText != nullptr ? p_iSize : 0;
    m_iLastLine = -1;
    Rewind();
}

void YLineCursor::Rewind()
{
    m_iCursor = 0;
    // A length of -1 marks a line not yet measured.
    m_iLength = -1;
    m_iLine = 0;
}

bool YLineCursor::GetLine(int32_t p_iLine, YStr& po_rsLine)
{
    if (m_pkText == nullptr) {
        po_rsLine = "<nofile>";
        return false;
    }
    if (p_iLine < 0 || (m_iLastLine >= 0 && p_iLine > m_iLastLine) || !MoveTo(p_iLine)) {
        po_rsLine = "<invalidline>";
        return false;
    }
    Measure();
    po_rsLine.Empty();
    if (m_iLength > 0) {
        char* pcText = po_rsLine.GetBuffer(m_iLength);
        for (int32_t i = 0; i < m_iLength; ++i) {
            pcText[i] = m_pkText[m_iCursor + static_cast<uint32_t>(i)];
        }
        pcText[m_iLength] = 0;
    }
    return true;
}

bool YLineCursor::MoveTo(int32_t p_iLine)
{
    if (p_iLine < m_iLine) {
        Rewind();
    } else if (p_iLine > m_iLine && m_iLength >= 0) {
        // The measured line is not the last one, so its "\n" follows.
        const uint32_t iEnd = m_iCursor + static_cast<uint32_t>(m_iLength);
        // The length leaves out a closing "\r", so "ab\r\n" ends at 2 and the next line starts at
        // 4.
        m_iCursor = iEnd + (m_pkText[iEnd] == '\r' ? 2 : 1);
        m_iLength = -1;
        ++m_iLine;
    }
    while (m_iLine != p_iLine) {
        if (m_iCursor >= m_iSize) {
            Rewind();
            return false;
        }
        if (m_pkText[m_iCursor++] == '\n') {
            m_iLength = -1;
            ++m_iLine;
        }
    }
    return true;
}

void YLineCursor::Measure()
{
    if (m_iLength >= 0) {
        return;
    }
    uint32_t iEnd = m_iCursor;
    while (iEnd < m_iSize && m_pkText[iEnd] != '\n') {
        ++iEnd;
    }
    // Reaching the end reveals the last line's number; "a\n" has two lines, the second empty.
    if (iEnd >= m_iSize) {
        m_iLastLine = m_iLine;
    } else if (iEnd > m_iCursor && m_pkText[iEnd - 1] == '\r') {
        --iEnd;
    }
    m_iLength = static_cast<int32_t>(iEnd - m_iCursor);
}
