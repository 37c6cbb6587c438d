#pragma once
// A file, or a named block of shared memory, mapped into the address space.
// (Windows)
#include <cstdint>

class YMappedFile
{
public:
    static constexpr int32_t kiClosed = 0;
    static constexpr int32_t kiReadOnly = 1;
    static constexpr int32_t kiReadWrite = 2;
    static constexpr int32_t kiCopyOnWrite = 3;

    // Flags of Create.
    static constexpr uint32_t kiNoBuffering = 1;
    static constexpr uint32_t kiDeleteOnClose = 2;
    static constexpr uint32_t kiKeepSize = 4;  // the file keeps its size

    YMappedFile() = default;
    ~YMappedFile();
    YMappedFile(const YMappedFile&) = delete;
    YMappedFile& operator=(const YMappedFile&) = delete;

    // Every open closes first; a failed open leaves the object closed.
    // Paths go through the add-on file mapping. Named mappings are open to
    // the current user only, and no handle is inherited by child processes.

    // The whole file, read-only; read sharing unless exclusive.
    bool OpenRead(const char* p_pkPath, bool p_bExclusive, const char* p_pkMappingName);
    // The file from p_iOffset (a multiple of the allocation granularity) to
    // its end; writes to the view stay private. The size stays 0.
    bool OpenCopyOnWrite(const char* p_pkPath, bool p_bExclusive, const char* p_pkMappingName, uint32_t p_iOffset);
    // An existing named mapping, all of it, read-write. The size stays 0.
    bool OpenNamed(const char* p_pkName);
    // A file opened or created with the size p_iSize (kiKeepSize: its own
    // size), or without a path a block of p_iSize bytes backed by the page
    // file; mapped read-write.
    bool Create(const char* p_pkPath, uint32_t p_iSize, const char* p_pkMappingName, uint32_t p_iFlags);
    void Close();

    int32_t GetMode() const { return m_iMode; }
    bool IsOpen() const { return m_iMode != kiClosed; }
    uint32_t GetSize() const { return m_iSize; }
    uint32_t GetFlags() const { return m_iFlags; }
    uint8_t* GetView() const { return m_pView; }
    // The mapping object's handle, null when closed.
    void* GetMappingHandle() const { return m_pMapping; }

private:
    bool OpenFile(const char* p_pkPath, uint32_t p_iAccess, uint32_t p_iShare, uint32_t p_iAttributes);
    bool FileSize(uint32_t& po_riSize) const;
    bool MapFile(uint32_t p_iProtect, uint32_t p_iSize, const char* p_pkName);
    bool MapView(uint32_t p_iAccess, uint32_t p_iOffset, uint32_t p_iMinBytes);
    bool OpenReadOnlyFile(const char* p_pkPath, bool p_bExclusive);

    void* m_pFile = nullptr;  // null: none; -1: backed by the page file
    void* m_pMapping = nullptr;
    int32_t m_iMode = kiClosed;
    uint32_t m_iSize = 0;
    uint32_t m_iFlags = 0;
    uint8_t* m_pView = nullptr;
};
