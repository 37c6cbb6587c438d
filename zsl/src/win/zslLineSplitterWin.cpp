// The line splitter over the base library's mapped text file.
#include "zslBaseLibServices.h"

// Holding the splitter in a nested struct keeps its type out of the class's own members.
struct CZslLineSplitter::SFile
{
    CSourceFileLineSplitter m_xLines;
};

CZslLineSplitter::CZslLineSplitter() : m_pxFile(std::make_unique<SFile>()) {}

// Defaulted here, after SFile is complete, because the unique_ptr has to delete it.
CZslLineSplitter::~CZslLineSplitter() = default;

bool CZslLineSplitter::OpenResolved(const YStr& p_krPath)
{
    return m_pxFile->m_xLines.Open(p_krPath);
}

void CZslLineSplitter::Close()
{
    m_pxFile->m_xLines.Close();
}

bool CZslLineSplitter::GetLine(int32_t p_iLine, YStr& po_rsLine)
{
    return m_pxFile->m_xLines.GetLine(p_iLine, po_rsLine);
}

bool CZslLineSplitter::IsPastLastBreak() const
{
    return m_pxFile->m_xLines.IsPastLastBreak();
}
