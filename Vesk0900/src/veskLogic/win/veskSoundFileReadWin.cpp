/*
 * Reads whole sound files into a fresh block of memory. ReadWholeSoundFile blocks until it is
 * done, while BeginOverlappedRead hands out an object to be polled until it leaves kPending; the
 * data counts only once the state is kDone. Both refuse sizes above 0x7FFFFFFF and take a short
 * read as a failure.
 */
#include "veskLogic/win/veskSoundFileReadWin.h"

#include "veskLogic/veskSoundLog.h"
#include "yem/yFileOpen.h"
#include "yem/yLog.h"

#include <windows.h>

#include <new>

namespace Vesk {

namespace {

// Room for the file, or null with a log line when it cannot be had.
uint8_t* NewBlock(const char* p_pkPath, uint32_t p_iSize)
{
    // Widening before the addition keeps the sum in size_t. The spare byte past the size is left
    // uninitialised.
    uint8_t* pBlock = new (std::nothrow) uint8_t[static_cast<size_t>(p_iSize) + 1];
    if (pBlock == nullptr) {
        SoundLog(kiLogError, "no memory to read %u bytes of %s", p_iSize, p_pkPath);
    }
    return pBlock;
}

class COverlappedRead : public ISoundFileRead
{
public:
    ~COverlappedRead() override
    {
        if (m_hFile != INVALID_HANDLE_VALUE) {
            // The system may still write into m_pData and m_xOverlapped until the cancelled read
            // has ended, so the wait (TRUE) must come before the handle closes and the members go.
            CancelIo(m_hFile);
            DWORD iDone = 0;
            GetOverlappedResult(m_hFile, &m_xOverlapped, &iDone, TRUE);
            CloseHandle(m_hFile);
        }
    }

    bool Begin(const char* p_pkPath)
    {
        // Share mode 0 keeps others from opening the file until this object closes its handle.
        m_hFile = CreateFileA(p_pkPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED | FILE_ATTRIBUTE_NORMAL, nullptr);
        if (m_hFile == INVALID_HANDLE_VALUE) {
            return false;
        }
        LARGE_INTEGER xSize;
        if (!GetFileSizeEx(m_hFile, &xSize) || xSize.QuadPart > 0x7FFFFFFF) {
            SoundLog(kiLogError, "%s is too large to read", p_pkPath);
            return false;
        }
        m_iSize = static_cast<uint32_t>(xSize.QuadPart);
        m_pData.reset(NewBlock(p_pkPath, m_iSize));
        if (m_pData == nullptr) {
            return false;
        }
        DWORD iRead = 0;
        if (ReadFile(m_hFile, m_pData.get(), m_iSize, &iRead, &m_xOverlapped)) {
            // A read that completes at once returns true here even when it came up short; the
            // caller learns of that failure from Poll.
            m_eState = iRead == m_iSize ? kDone : kFailed;
            return true;
        }
        // ERROR_IO_PENDING means the read was queued; with another error there is nothing to poll
        // for.
        if (GetLastError() != ERROR_IO_PENDING) {
            return false;
        }
        m_eState = kPending;
        return true;
    }

    EState Poll() override
    {
        // kDone and kFailed are final, so later polls don't ask the system again.
        if (m_eState != kPending) {
            return m_eState;
        }
        DWORD iRead = 0;
        if (GetOverlappedResult(m_hFile, &m_xOverlapped, &iRead, FALSE)) {
            m_eState = iRead == m_iSize ? kDone : kFailed;
        } else if (GetLastError() != ERROR_IO_INCOMPLETE) {
            m_eState = kFailed;
        }
        return m_eState;
    }
    const uint8_t* GetData() const override { return m_pData.get(); }
    uint32_t GetSize() const override { return m_iSize; }

private:
    HANDLE m_hFile = INVALID_HANDLE_VALUE;
    OVERLAPPED m_xOverlapped{};
    std::unique_ptr<uint8_t[]> m_pData;
    uint32_t m_iSize = 0;
    EState m_eState = kFailed;
};

}  // namespace

bool ReadWholeSoundFile(const char* p_pkPath, std::unique_ptr<uint8_t[]>& po_rpData, uint32_t& po_riSize)
{
    FILE* pxFile = yfopen(p_pkPath, "rb");
    if (pxFile == nullptr) {
        return false;
    }
    bool bOk = false;
    if (fseek(pxFile, 0, SEEK_END) == 0) {
        const long iSize = ftell(pxFile);
        if (iSize >= 0 && iSize <= 0x7FFFFFFF && fseek(pxFile, 0, SEEK_SET) == 0) {
            // Set before the read, so the size may change even when the result is false.
            po_riSize = static_cast<uint32_t>(iSize);
            po_rpData.reset(NewBlock(p_pkPath, po_riSize));
            bOk = po_rpData != nullptr && fread(po_rpData.get(), 1, po_riSize, pxFile) == po_riSize;
        }
    }
    yfclose(pxFile);
    return bOk;
}

std::unique_ptr<ISoundFileRead> BeginOverlappedRead(const char* p_pkPath)
{
    auto pxRead = std::make_unique<COverlappedRead>();
    if (!pxRead->Begin(p_pkPath)) {
        return nullptr;
    }
    return pxRead;
}

}  // namespace Vesk
