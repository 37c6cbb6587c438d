#include "yem/yLineReader.h"

CSourceFileLineSplitter::~CSourceFileLineSplitter()
{
    Close();
}

bool CSourceFileLineSplitter::Open(const YStr& p_krPath)
{
    Close();
    if (!m_xFile.OpenRead(p_krPath.c_str(), false, nullptr)) {
        return false;
    }
    m_sFileName = p_krPath;
    m_xCursor.SetView(reinterpret_cast<const char*>(m_xFile.GetView()), m_xFile.GetSize());
    return true;
}

void CSourceFileLineSplitter::Close()
{
    m_xCursor.SetView(nullptr, 0);
    m_xFile.Close();
}
