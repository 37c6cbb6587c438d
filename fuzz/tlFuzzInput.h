#pragma once
// What the fuzz targets share: the input taken apart byte by byte, the bytes
// as a memory channel, a C stream or a file, for decoders that read one of
// those.
#include "qor/qorMemChannel.h"
#include "yem/yArc.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tlfuzz {

// The input front to back: single bytes first (mode choices, sizes), the
// rest as the decoder's data. Past the end every byte reads 0.
class CInput
{
public:
    CInput(const uint8_t* p_pkData, size_t p_iSize) : m_pkData(p_pkData), m_iSize(p_iSize) {}

    uint8_t Byte() { return m_iPos < m_iSize ? m_pkData[m_iPos++] : 0; }
    uint32_t Word() { return Byte() | (Byte() << 8) | (Byte() << 16) | (static_cast<uint32_t>(Byte()) << 24); }
    const uint8_t* Rest() const { return m_pkData + m_iPos; }
    size_t RestSize() const { return m_iSize - m_iPos; }
    std::string RestText() const { return std::string(reinterpret_cast<const char*>(Rest()), RestSize()); }

private:
    const uint8_t* m_pkData;
    size_t m_iSize;
    size_t m_iPos = 0;
};

// The bytes in a memory channel, and an archive reading it from the start.
class CArcInput
{
public:
    CArcInput(const uint8_t* p_pkData, size_t p_iSize)
    {
        m_xChannel.SetData(static_cast<int32_t>(p_iSize), p_pkData);
        m_xArc.OpenRead(&m_xChannel);
    }

    YArc& Arc() { return m_xArc; }
    CMemChannel& Channel() { return m_xChannel; }

private:
    CMemChannel m_xChannel;
    YArc m_xArc;
};

// The bytes as a read-only C stream (closed with the object).
class CFileInput
{
public:
    CFileInput(const uint8_t* p_pkData, size_t p_iSize);
    ~CFileInput();
    CFileInput(const CFileInput&) = delete;
    CFileInput& operator=(const CFileInput&) = delete;

    FILE* Get() const { return m_pxFile; }

private:
    std::string m_sBytes;
    FILE* m_pxFile = nullptr;
};

// A folder of this process's own below the temporary folder, made on first
// use, for decoders that open files by name.
const std::string& ScratchFolder();
// Writes the bytes to the named file in the scratch folder; returns its path.
std::string WriteScratchFile(const char* p_pkName, const uint8_t* p_pkData, size_t p_iSize);

}  // namespace tlfuzz
