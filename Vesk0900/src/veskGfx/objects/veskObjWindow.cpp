/*
 * Holds one range of address space whose pages become usable in parts. Reserve claims addresses
 * without access, Commit opens a part for reading and writing, and Decommit closes it and discards
 * its contents. The object owns the range and gives it back on Release, on a further Reserve or on
 * destruction.
 */
#include "veskGfx/objects/veskObjWindow.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace Vesk {

namespace {

#if defined(_WIN32)
void* SysReserve(uint64_t p_iBytes)
{
    return VirtualAlloc(nullptr, static_cast<SIZE_T>(p_iBytes), MEM_RESERVE, PAGE_NOACCESS);
}
void SysRelease(void* p_pBase, uint64_t)
{
    // MEM_RELEASE requires a size of 0 and the base address from the reservation.
    VirtualFree(p_pBase, 0, MEM_RELEASE);
}
bool SysCommit(void* p_pAt, uint64_t p_iBytes)
{
    return VirtualAlloc(p_pAt, static_cast<SIZE_T>(p_iBytes), MEM_COMMIT, PAGE_READWRITE) != nullptr;
}
void SysDecommit(void* p_pAt, uint64_t p_iBytes)
{
    VirtualFree(p_pAt, static_cast<SIZE_T>(p_iBytes), MEM_DECOMMIT);
}
#else
void* SysReserve(uint64_t p_iBytes)
{
    void* pBase = mmap(nullptr, p_iBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return pBase == MAP_FAILED ? nullptr : pBase;
}
void SysRelease(void* p_pBase, uint64_t p_iBytes)
{
    munmap(p_pBase, p_iBytes);
}
bool SysCommit(void* p_pAt, uint64_t p_iBytes)
{
    return mprotect(p_pAt, p_iBytes, PROT_READ | PROT_WRITE) == 0;
}
// A fresh anonymous mapping over the range drops the pages and their bytes.
void SysDecommit(void* p_pAt, uint64_t p_iBytes)
{
    // MAP_FIXED replaces the pages in place, so the addresses stay reserved.
    mmap(p_pAt, p_iBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
}
#endif

}  // namespace

CObjWindow::~CObjWindow()
{
    Release();
}

bool CObjWindow::Reserve(uint64_t p_iBytes)
{
    Release();
    if (p_iBytes == 0 || p_iBytes > static_cast<uint64_t>(SIZE_MAX)) {
        return false;
    }
    m_pBase = static_cast<uint8_t*>(SysReserve(p_iBytes));
    m_iSize = m_pBase != nullptr ? p_iBytes : 0;
    return m_pBase != nullptr;
}

void CObjWindow::Release()
{
    if (m_pBase != nullptr) {
        SysRelease(m_pBase, m_iSize);
    }
    // Clearing the base makes a repeated Release harmless.
    m_pBase = nullptr;
    m_iSize = 0;
}

bool CObjWindow::Commit(uint64_t p_iOffset, uint64_t p_iBytes)
{
    // Subtracting after the offset test avoids overflow in offset plus bytes. With size 100 and
    // offset 80, 30 bytes exceed the remaining 20 and are refused.
    if (m_pBase == nullptr || p_iOffset > m_iSize || p_iBytes > m_iSize - p_iOffset) {
        return false;
    }
    // Zero bytes count as success without a system call.
    return p_iBytes == 0 || SysCommit(m_pBase + p_iOffset, p_iBytes);
}

void CObjWindow::Decommit(uint64_t p_iOffset, uint64_t p_iBytes)
{
    if (m_pBase != nullptr && p_iOffset <= m_iSize && p_iBytes <= m_iSize - p_iOffset && p_iBytes > 0) {
        SysDecommit(m_pBase + p_iOffset, p_iBytes);
    }
}

}  // namespace Vesk
