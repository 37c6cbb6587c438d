#pragma once
// A byte buffer that only grows, in steps of 8 bytes, on the standard heap.
// The size is the owner's: the buffer keeps it but never looks at it.
#include <cstdint>

class YGrowBuffer
{
public:
    YGrowBuffer() = default;
    YGrowBuffer(const YGrowBuffer&) = delete;
    YGrowBuffer& operator=(const YGrowBuffer&) = delete;
    ~YGrowBuffer() { Free(); }

    // Makes room for at least p_iBytes bytes, keeping the contents; returns
    // the data. A request the capacity already covers changes nothing.
    uint8_t* Reserve(int32_t p_iBytes);

    // Releases the storage; data, size and capacity become 0.
    void Free();

    uint8_t* GetData() { return m_piData; }
    const uint8_t* GetData() const { return m_piData; }
    int32_t GetSize() const { return m_iSize; }
    void SetSize(int32_t p_iSize) { m_iSize = p_iSize; }
    int32_t GetCapacity() const { return m_iCapacity; }

private:
    uint8_t* m_piData = nullptr;
    int32_t m_iSize = 0;
    int32_t m_iCapacity = 0;
};
