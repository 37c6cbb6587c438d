/*
 * Maps a name and a key of raw bytes to a file path below one folder and opens that file. OpenRead
 * and OpenWrite differ only in the mode they pass to Open, which asks GetPath for the path;
 * GetPath takes the file name from FileNameOf and creates the sub-folder. An empty string stands
 * for failure along the way and ends as a null FILE pointer. DataFileExists uses none of this and
 * tests a mapped name on disk.
 */
#include "veskCore/veskTempFileCache.h"

#include "veskCore/veskConfig.h"
#include "yem/yConfig.h"
#include "yem/yFileMap.h"
#include "yem/yFileOpen.h"
#include "yem/yMD2.h"
#include "yem/yPathFuncs.h"

#include <filesystem>
#include <system_error>

namespace Vesk {

namespace {

// create_directories returns false for a folder that already exists, so is_directory gives the
// answer. The error_code overloads report file-system errors without throwing.
bool MakeFolder(const YStr& p_krPath)
{
    std::error_code xError;
    const std::filesystem::path xPath(p_krPath.c_str());
    std::filesystem::create_directories(xPath, xError);
    return std::filesystem::is_directory(xPath, xError);
}

YStr FolderOfConfig()
{
    YConfig* pxConfig = CVeskConfig::GetConfig();
    return pxConfig != nullptr ? pxConfig->GetTempPath() : YStr();
}

}  // namespace

CTempFileCache::CTempFileCache(const YStr& p_krFolder) : m_sFolder(p_krFolder)
{
    if (!m_sFolder.IsEmpty() && !MakeFolder(m_sFolder)) {
        m_sFolder = YStr();
    }
}

CTempFileCache& CTempFileCache::Get()
{
    // Built on the first call with the folder configured at that moment; a later change of the
    // configuration does not move the cache.
    static CTempFileCache s_xCache(FolderOfConfig());
    return s_xCache;
}

YStr CTempFileCache::FileNameOf(const void* p_pkKey, int32_t p_iKeyLength)
{
    if (p_iKeyLength < 0 || (p_pkKey == nullptr && p_iKeyLength > 0)) {
        return YStr();
    }
    YStr sName("CFTemp_");
    const uint8_t* pkBytes = static_cast<const uint8_t*>(p_pkKey);
    uint8_t viDigest[YMD2::kiDigestSize];
    if (p_iKeyLength > kiMaxPlainKey) {
        MD2Digest(p_pkKey, p_iKeyLength, viDigest);
        pkBytes = viDigest;
        p_iKeyLength = YMD2::kiDigestSize;
        // '@' lies outside the letters 'a' to 'p', so a digest's name cannot equal that of a plain
        // key with the same bytes.
        sName += '@';
    }
    // The key bytes 0x1F 0xA0 become "bpka", which gives "CFTemp_bpka.tmp".
    for (int32_t i = 0; i < p_iKeyLength; ++i) {
        sName += static_cast<char>('a' + (pkBytes[i] >> 4));
        sName += static_cast<char>('a' + (pkBytes[i] & 15));
    }
    sName.Append(".tmp");
    return sName;
}

YStr CTempFileCache::GetPath(const char* p_pkName, const void* p_pkKey, int32_t p_iKeyLength) const
{
    const YStr sFile = FileNameOf(p_pkKey, p_iKeyLength);
    YStr sFolder;
    if (m_sFolder.IsEmpty() || sFile.IsEmpty() || !YConfinePath(m_sFolder.c_str(), p_pkName, sFolder)) {
        return YStr();
    }
    // Reading comes through here too, so looking up a file that does not exist still creates its
    // sub-folder.
    if (!MakeFolder(sFolder)) {
        return YStr();
    }
    return sFolder + "/" + sFile;
}

FILE* CTempFileCache::OpenRead(const char* p_pkName, const void* p_pkKey, int32_t p_iKeyLength) const
{
    return Open(p_pkName, p_pkKey, p_iKeyLength, "rb");
}

FILE* CTempFileCache::OpenWrite(const char* p_pkName, const void* p_pkKey, int32_t p_iKeyLength) const
{
    return Open(p_pkName, p_pkKey, p_iKeyLength, "wb");
}

FILE* CTempFileCache::Open(const char* p_pkName, const void* p_pkKey, int32_t p_iKeyLength, const char* p_pkMode) const
{
    const YStr sPath = GetPath(p_pkName, p_pkKey, p_iKeyLength);
    return sPath.IsEmpty() ? nullptr : yfopen(sPath.c_str(), p_pkMode);
}

bool DataFileExists(const char* p_pkPath)
{
    const YStr sMapped = YMapFileName(p_pkPath);
    if (sMapped.IsEmpty()) {
        return false;
    }
    std::error_code xError;
    return std::filesystem::exists(std::filesystem::path(sMapped.c_str()), xError);
}

}  // namespace Vesk
