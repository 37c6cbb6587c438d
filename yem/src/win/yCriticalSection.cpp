#include "yem/win/yCriticalSection.h"

YCriticalSection::YCriticalSection()
{
    InitializeCriticalSection(&m_xSection);
}

YCriticalSection::~YCriticalSection()
{
    DeleteCriticalSection(&m_xSection);
}

void YCriticalSection::Enter()
{
    EnterCriticalSection(&m_xSection);
    m_bLocked = true;
}

void YCriticalSection::Leave()
{
    m_bLocked = false;
    LeaveCriticalSection(&m_xSection);
}
