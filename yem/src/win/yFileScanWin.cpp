#include "yem/yFileScan.h"

#include <windows.h>

#include <string>

namespace {

// Wide text through the ANSI code page, so that non-ASCII names survive.
std::wstring FileScanWide(const YStr& p_krText)
{
    const int iChars = MultiByteToWideChar(CP_ACP, 0, p_krText.c_str(), -1, nullptr, 0);
    if (iChars <= 0) {
        return std::wstring();
    }
    std::wstring sWide(static_cast<size_t>(iChars), L'\0');
    MultiByteToWideChar(CP_ACP, 0, p_krText.c_str(), -1, sWide.data(), iChars);
    sWide.resize(static_cast<size_t>(iChars - 1));
    return sWide;
}

YStr FileScanNarrow(const wchar_t* p_pkText)
{
    const int iBytes = WideCharToMultiByte(CP_ACP, 0, p_pkText, -1, nullptr, 0, nullptr, nullptr);
    if (iBytes <= 0) {
        return YStr();
    }
    std::string sNarrow(static_cast<size_t>(iBytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, p_pkText, -1, sNarrow.data(), iBytes, nullptr, nullptr);
    return YStr(sNarrow.c_str());
}

// Long full paths go through the "\\?\" form, which has no 260 limit.
std::wstring FileScanLongForm(const std::wstring& p_krPath)
{
    if (p_krPath.size() < MAX_PATH - 12 || p_krPath.rfind(L"\\\\", 0) == 0) {
        return p_krPath;
    }
    return L"\\\\?\\" + p_krPath;
}

int32_t FileScanSeconds(const FILETIME& p_krTime)
{
    const uint64_t iTicks = (static_cast<uint64_t>(p_krTime.dwHighDateTime) << 32) | p_krTime.dwLowDateTime;
    constexpr uint64_t kiEpochTicks = 116444736000000000ull;  // 1601 to 1970 in 100 ns
    return iTicks < kiEpochTicks ? 0 : static_cast<int32_t>((iTicks - kiEpochTicks) / 10000000ull);
}

class CWinFileScanSystem : public IFileScanSystem
{
public:
    bool GetFullFolderPath(const YStr& p_krFolder, YStr& po_rsPath) override
    {
        const std::wstring sFolder = p_krFolder.IsEmpty() ? std::wstring(L".") : FileScanWide(p_krFolder);
        const DWORD iNeed = GetFullPathNameW(sFolder.c_str(), 0, nullptr, nullptr);
        if (iNeed == 0) {
            return false;
        }
        std::wstring sFull(iNeed, L'\0');
        const DWORD iGot = GetFullPathNameW(sFolder.c_str(), iNeed, sFull.data(), nullptr);
        if (iGot == 0 || iGot >= iNeed) {
            return false;
        }
        sFull.resize(iGot);
        const DWORD iAttribs = GetFileAttributesW(FileScanLongForm(sFull).c_str());
        if (iAttribs == INVALID_FILE_ATTRIBUTES || (iAttribs & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            return false;
        }
        po_rsPath = FileScanNarrow(sFull.c_str());
        return true;
    }

    bool List(const YStr& p_krPath, const YStr& p_krPattern, DynArray<CFileScanEntry>& po_raxEntries) override
    {
        const std::wstring sSpec = FileScanLongForm(FileScanWide(p_krPath) + FileScanWide(p_krPattern));
        WIN32_FIND_DATAW xData;
        HANDLE hFind = FindFirstFileW(sSpec.c_str(), &xData);
        if (hFind == INVALID_HANDLE_VALUE) {
            // An empty match is a readable folder; a missing folder is not.
            const DWORD iError = GetLastError();
            return iError == ERROR_FILE_NOT_FOUND || iError == ERROR_NO_MORE_FILES;
        }
        do {
            Add(xData, po_raxEntries);
        } while (FindNextFileW(hFind, &xData));
        FindClose(hFind);
        return true;
    }

    uint32_t GetTickCount() override { return ::GetTickCount(); }

    void ShowTitle(void* p_pWindow, const YStr& p_krText) override
    {
        SetWindowTextA(static_cast<HWND>(p_pWindow), p_krText.c_str());
    }

private:
    static void Add(const WIN32_FIND_DATAW& p_krData, DynArray<CFileScanEntry>& po_raxEntries)
    {
        if (wcscmp(p_krData.cFileName, L".") == 0 || wcscmp(p_krData.cFileName, L"..") == 0) {
            return;
        }
        CFileScanEntry& rxEntry = po_raxEntries[po_raxEntries.NewEntry()];
        rxEntry.m_sName = FileScanNarrow(p_krData.cFileName);
        rxEntry.m_bFolder = (p_krData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        rxEntry.m_bReparse = (p_krData.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        rxEntry.m_iAttributes =
            p_krData.dwFileAttributes == FILE_ATTRIBUTE_NORMAL ? 0 : static_cast<int32_t>(p_krData.dwFileAttributes);
        rxEntry.m_iSize =
            static_cast<int64_t>((static_cast<uint64_t>(p_krData.nFileSizeHigh) << 32) | p_krData.nFileSizeLow);
        rxEntry.m_iCreated = FileScanSeconds(p_krData.ftCreationTime);
        rxEntry.m_iAccessed = FileScanSeconds(p_krData.ftLastAccessTime);
        rxEntry.m_iWritten = FileScanSeconds(p_krData.ftLastWriteTime);
    }
};

}  // namespace

IFileScanSystem& GetFileScanSystem()
{
    static CWinFileScanSystem s_xSystem;
    return s_xSystem;
}

YFileTreeNode* ScanDirectory(const YStr& p_krFolder, bool p_bRecurse, const YStr& p_krFilePattern,
                             const YStr& p_krFolderPattern, void* p_pProgressWindow, uint32_t p_iStartTick,
                             YScanProgressFunc p_pfProgress)
{
    return ScanDirectory(GetFileScanSystem(), p_krFolder, p_bRecurse, p_krFilePattern, p_krFolderPattern,
                         p_pProgressWindow, p_iStartTick, p_pfProgress);
}

int32_t FindFiles(DynArray<YStr>& po_rasFiles, const char* p_pkFolder, bool p_bRecurse, const char* p_pkFilePattern,
                  const char* p_pkFolderPattern)
{
    return FindFiles(GetFileScanSystem(), po_rasFiles, p_pkFolder, p_bRecurse, p_pkFilePattern, p_pkFolderPattern);
}
