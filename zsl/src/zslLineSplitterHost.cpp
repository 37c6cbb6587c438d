// The line splitter where there are no mapped files (the native build):
// the file is read into memory, up to a size no script source reaches.
#ifndef _WIN32
#include "zslBaseLibServices.h"

#include <fstream>
#include <iterator>
#include <string>

namespace {

const std::streamoff kiLineFileMaxBytes = 64 << 20;

}  // namespace

struct CZslLineSplitter::SFile
{
    std::string m_sText;
    YLineCursor m_xCursor;
};

CZslLineSplitter::CZslLineSplitter() : m_pxFile(std::make_unique<SFile>()) {}

CZslLineSplitter::~CZslLineSplitter() = default;

bool CZslLineSplitter::OpenResolved(const YStr& p_krPath)
{
    std::ifstream xIn(p_krPath.c_str(), std::ios::binary | std::ios::ate);
    const std::streamoff iSize = xIn ? static_cast<std::streamoff>(xIn.tellg()) : -1;
    if (iSize < 0 || iSize > kiLineFileMaxBytes || !xIn.seekg(0)) {
        return false;
    }
    m_pxFile->m_sText.assign(std::istreambuf_iterator<char>(xIn), std::istreambuf_iterator<char>());
    m_pxFile->m_xCursor.SetView(m_pxFile->m_sText.data(), static_cast<uint32_t>(m_pxFile->m_sText.size()));
    return true;
}

void CZslLineSplitter::Close()
{
    m_pxFile->m_xCursor.SetView(nullptr, 0);
    m_pxFile->m_sText.clear();
}

bool CZslLineSplitter::GetLine(int32_t p_iLine, YStr& po_rsLine)
{
    return m_pxFile->m_xCursor.GetLine(p_iLine, po_rsLine);
}

bool CZslLineSplitter::IsPastLastBreak() const
{
    return m_pxFile->m_xCursor.IsPastLastBreak();
}
#endif
