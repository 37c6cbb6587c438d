#pragma once
#include "yem/qorStream.h"

#include <cstdint>

// A write-only stream that keeps the running CRC-32 of everything written:
// an archive written onto it checksums values in their stored form.
class CCrcChannel final : public CQorStream
{
public:
    explicit CCrcChannel(uint32_t p_iStartCrc = 0) : m_iCrc(p_iStartCrc) {}

    bool IsOpen() const override { return true; }
    bool CanRead() const override { return false; }
    bool CanWrite() const override { return true; }
    int32_t Read(void*, int32_t) override { return 0; }
    int32_t Write(const void* p_pkSource, int32_t p_iCount) override;

    uint32_t GetCrc() const { return m_iCrc; }

private:
    uint32_t m_iCrc;
};
