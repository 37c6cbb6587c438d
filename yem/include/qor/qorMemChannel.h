#pragma once
#include "qor/qorChannel.h"

#include <cstdint>

// A channel over a growable heap buffer. Usable from construction: the
// first write creates the buffer. Capacity grows and shrinks in 1 KB steps.
class CMemChannel final : public CQorChannel
{
public:
    static constexpr uint32_t kiGrowStep = 1024;

    CMemChannel() = default;
    ~CMemChannel() override;

    bool IsOpen() const override { return m_pBuffer != nullptr; }
    // Reading from beyond the end answers -1.
    int32_t Read(void* po_pTarget, int32_t p_iCount) override;
    // Grows the size to cover the write; a gap left by seeking beyond the
    // end reads as zeros. Writes that would end beyond 2 GB take nothing.
    int32_t Write(const void* p_pkSource, int32_t p_iCount) override;

    uint32_t GetFlags() const override { return m_pBuffer != nullptr ? 255 : 0; }
    int32_t Tell() const override { return static_cast<int32_t>(m_iPos); }
    // Any position, also beyond the end.
    int32_t Seek(int32_t p_iPos) override;
    int32_t Skip(int32_t p_iDelta) override;
    int32_t GetSize() const override { return static_cast<int32_t>(m_iSize); }
    // The position stays. Bytes that come into the size read as zeros.
    // Returns the new size; the old one when p_iSize is negative or no
    // memory is left.
    int32_t SetSize(int32_t p_iSize) override;
    bool Flush() override { return true; }
    bool Close() override;

    // Replaces the contents by p_iLength bytes (zeros without a source) and
    // rewinds. The source must not lie in this channel's buffer. False, with
    // the contents kept, when no memory is left.
    bool SetData(int32_t p_iLength, const void* p_pkSource);

    const uint8_t* GetData() const { return m_pBuffer; }
    uint32_t GetCapacity() const { return m_iCapacity; }

private:
    bool Reserve(uint32_t p_iBytes);

    uint8_t* m_pBuffer = nullptr;
    uint32_t m_iCapacity = 0;
    uint32_t m_iSize = 0;
    uint32_t m_iPos = 0;
};
