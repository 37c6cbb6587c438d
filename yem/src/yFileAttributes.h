#pragma once
// What the C run-time's file search tells about one file. (Windows)
#include "yem/yStr.h"

#include <cstdint>

class CFileAttributes
{
public:
    // Fills the record from the first file that the search for p_krPath
    // finds (wildcards allowed, no add-on mapping); false, with the record
    // unchanged, when nothing matches.
    bool GetFromFile(const YStr& p_krPath);

    YStr m_sName;
    bool m_bDirectory = false;
    bool m_bReadOnly = false;
    int64_t m_iSize = 0;
    // Seconds since 1970.
    int64_t m_iCreateTime = 0;
    int64_t m_iAccessTime = 0;
    int64_t m_iWriteTime = 0;
};
