#include "yem/win/yMappedFile.h"

#include "yem/yFileMap.h"
#include "yem/yFileOpen.h"

#include <windows.h>

namespace {

// Security attributes that let only the current user reach a named mapping
// and keep its handle out of child processes: other users' programs on the
// machine must not read or change the shared memory.
class CUserOnlySecurity
{
public:
    CUserOnlySecurity() { m_xAttributes.nLength = sizeof m_xAttributes; }

    bool Init()
    {
        HANDLE pToken = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &pToken)) {
            return false;
        }
        DWORD iLength = 0;
        const bool bUser = GetTokenInformation(pToken, TokenUser, m_acUser, sizeof m_acUser, &iLength) != 0;
        CloseHandle(pToken);
        if (!bUser) {
            return false;
        }
        PSID pSid = reinterpret_cast<TOKEN_USER*>(m_acUser)->User.Sid;
        PACL pAcl = reinterpret_cast<PACL>(m_acAcl);
        if (!InitializeAcl(pAcl, sizeof m_acAcl, ACL_REVISION) ||
            !AddAccessAllowedAce(pAcl, ACL_REVISION, SECTION_ALL_ACCESS, pSid) ||
            !InitializeSecurityDescriptor(&m_xDescriptor, SECURITY_DESCRIPTOR_REVISION) ||
            !SetSecurityDescriptorDacl(&m_xDescriptor, TRUE, pAcl, FALSE)) {
            return false;
        }
        m_xAttributes.lpSecurityDescriptor = &m_xDescriptor;
        return true;
    }

    SECURITY_ATTRIBUTES* Get() { return &m_xAttributes; }

private:
    alignas(TOKEN_USER) BYTE m_acUser[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE] = {};
    alignas(ACL) BYTE m_acAcl[sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE] = {};
    SECURITY_DESCRIPTOR m_xDescriptor = {};
    SECURITY_ATTRIBUTES m_xAttributes = {};
};

bool IsFileHandle(void* p_pHandle)
{
    return p_pHandle != nullptr && p_pHandle != INVALID_HANDLE_VALUE;
}

}  // namespace

YMappedFile::~YMappedFile()
{
    Close();
}

bool YMappedFile::OpenFile(const char* p_pkPath, uint32_t p_iAccess, uint32_t p_iShare, uint32_t p_iAttributes)
{
    if (p_pkPath == nullptr) {
        return false;
    }
    const YStr sPath = YMapFileName(p_pkPath);
    const bool bWrite = (p_iAccess & GENERIC_WRITE) != 0;
    HANDLE pFile = CreateFileA(sPath.c_str(), p_iAccess, p_iShare, nullptr, bWrite ? OPEN_ALWAYS : OPEN_EXISTING,
                               p_iAttributes, nullptr);
    if (pFile == INVALID_HANDLE_VALUE) {
        return false;
    }
    m_pFile = pFile;
    FileLogOpened(sPath.c_str(), bWrite, pFile);
    return true;
}

bool YMappedFile::OpenReadOnlyFile(const char* p_pkPath, bool p_bExclusive)
{
    return OpenFile(p_pkPath, GENERIC_READ, p_bExclusive ? 0 : FILE_SHARE_READ, FILE_ATTRIBUTE_NORMAL);
}

bool YMappedFile::FileSize(uint32_t& po_riSize) const
{
    LARGE_INTEGER xSize;
    // The size field has 32 bits; a larger file cannot be described by it.
    if (!GetFileSizeEx(m_pFile, &xSize) || xSize.QuadPart > 0xFFFFFFFFll) {
        return false;
    }
    po_riSize = static_cast<uint32_t>(xSize.QuadPart);
    return true;
}

bool YMappedFile::MapFile(uint32_t p_iProtect, uint32_t p_iSize, const char* p_pkName)
{
    CUserOnlySecurity xSecurity;
    SECURITY_ATTRIBUTES* pxAttributes = nullptr;
    if (p_pkName != nullptr) {
        if (!xSecurity.Init()) {
            return false;
        }
        pxAttributes = xSecurity.Get();
    }
    m_pMapping = CreateFileMappingA(m_pFile, pxAttributes, p_iProtect, 0, p_iSize, p_pkName);
    return m_pMapping != nullptr;
}

bool YMappedFile::MapView(uint32_t p_iAccess, uint32_t p_iOffset, uint32_t p_iMinBytes)
{
    m_pView = static_cast<uint8_t*>(MapViewOfFile(m_pMapping, p_iAccess, 0, p_iOffset, 0));
    if (m_pView == nullptr) {
        return false;
    }
    // A name already taken gives the existing mapping, which may be smaller
    // than the size its users will rely on.
    MEMORY_BASIC_INFORMATION xInfo;
    return VirtualQuery(m_pView, &xInfo, sizeof xInfo) == sizeof xInfo && xInfo.RegionSize >= p_iMinBytes;
}

bool YMappedFile::OpenRead(const char* p_pkPath, bool p_bExclusive, const char* p_pkMappingName)
{
    Close();
    uint32_t iSize = 0;
    if (!OpenReadOnlyFile(p_pkPath, p_bExclusive) || !FileSize(iSize) || !MapFile(PAGE_READONLY, 0, p_pkMappingName) ||
        !MapView(FILE_MAP_READ, 0, iSize)) {
        Close();
        return false;
    }
    m_iSize = iSize;
    m_iMode = kiReadOnly;
    return true;
}

bool YMappedFile::OpenCopyOnWrite(const char* p_pkPath, bool p_bExclusive, const char* p_pkMappingName,
                                  uint32_t p_iOffset)
{
    Close();
    uint32_t iSize = 0;
    if (!OpenReadOnlyFile(p_pkPath, p_bExclusive) || !FileSize(iSize) || p_iOffset >= iSize ||
        !MapFile(PAGE_WRITECOPY, 0, p_pkMappingName) || !MapView(FILE_MAP_COPY, p_iOffset, iSize - p_iOffset)) {
        Close();
        return false;
    }
    m_iMode = kiCopyOnWrite;
    return true;
}

bool YMappedFile::OpenNamed(const char* p_pkName)
{
    Close();
    if (p_pkName == nullptr) {
        return false;
    }
    m_pMapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, p_pkName);
    if (m_pMapping == nullptr || !MapView(FILE_MAP_ALL_ACCESS, 0, 0)) {
        Close();
        return false;
    }
    m_iMode = kiReadWrite;
    return true;
}

bool YMappedFile::Create(const char* p_pkPath, uint32_t p_iSize, const char* p_pkMappingName, uint32_t p_iFlags)
{
    Close();
    uint32_t iSize = p_iSize;
    if (p_pkPath != nullptr) {
        const uint32_t iAttributes = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS |
                                     ((p_iFlags & kiNoBuffering) != 0 ? FILE_FLAG_NO_BUFFERING : 0) |
                                     ((p_iFlags & kiDeleteOnClose) != 0 ? FILE_FLAG_DELETE_ON_CLOSE : 0);
        if (!OpenFile(p_pkPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, iAttributes)) {
            return false;
        }
        LARGE_INTEGER xEnd;
        xEnd.QuadPart = p_iSize;
        const bool bSized = (p_iFlags & kiKeepSize) != 0
                                ? FileSize(iSize)
                                : SetFilePointerEx(m_pFile, xEnd, nullptr, FILE_BEGIN) && SetEndOfFile(m_pFile);
        if (!bSized) {
            Close();
            return false;
        }
    } else {
        m_pFile = INVALID_HANDLE_VALUE;
    }
    if (!MapFile(PAGE_READWRITE, iSize, p_pkMappingName) || !MapView(FILE_MAP_ALL_ACCESS, 0, iSize)) {
        Close();
        return false;
    }
    m_iSize = iSize;
    m_iFlags = p_iFlags;
    m_iMode = kiReadWrite;
    return true;
}

void YMappedFile::Close()
{
    if (m_pView != nullptr) {
        UnmapViewOfFile(m_pView);
    }
    if (m_pMapping != nullptr) {
        CloseHandle(m_pMapping);
    }
    if (IsFileHandle(m_pFile)) {
        FileLogClosed(m_pFile);
        CloseHandle(m_pFile);
    }
    m_pFile = nullptr;
    m_pMapping = nullptr;
    m_iMode = kiClosed;
    m_iSize = 0;
    m_iFlags = 0;
    m_pView = nullptr;
}
