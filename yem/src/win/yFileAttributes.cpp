#include "yFileAttributes.h"

#include <io.h>

bool CFileAttributes::GetFromFile(const YStr& p_krPath)
{
    __finddata64_t xData;
    const intptr_t iSearch = _findfirst64(p_krPath.c_str(), &xData);
    if (iSearch == -1) {
        return false;
    }
    _findclose(iSearch);
    m_sName = xData.name;
    m_bDirectory = (xData.attrib & _A_SUBDIR) != 0;
    m_bReadOnly = (xData.attrib & _A_RDONLY) != 0;
    m_iSize = xData.size;
    m_iCreateTime = xData.time_create;
    m_iAccessTime = xData.time_access;
    m_iWriteTime = xData.time_write;
    return true;
}
