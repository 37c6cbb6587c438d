#pragma once
// One reserved address window for the arena and every graphic-set image, so
// that an offset between any two bank addresses fits 32 bits. Pages are
// committed as ranges of the window are used.
#include <cstdint>

namespace Vesk {

class CObjWindow
{
public:
    CObjWindow() = default;
    ~CObjWindow();
    CObjWindow(const CObjWindow&) = delete;
    CObjWindow& operator=(const CObjWindow&) = delete;

    // Releases any window first. False when the system refuses.
    bool Reserve(uint64_t p_iBytes);
    void Release();
    // Makes [offset, offset + bytes) usable, zero-filled where new. False
    // outside the window or when the system refuses.
    bool Commit(uint64_t p_iOffset, uint64_t p_iBytes);
    // Gives the pages back; their contents are lost.
    void Decommit(uint64_t p_iOffset, uint64_t p_iBytes);

    uint8_t* GetBase() const { return m_pBase; }
    uint64_t GetSize() const { return m_iSize; }
    static uint64_t PageBytes() { return 65536; }

private:
    uint8_t* m_pBase = nullptr;
    uint64_t m_iSize = 0;
};

}  // namespace Vesk
