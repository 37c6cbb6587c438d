/*
 * Finds, loads and releases yprofiler.dll for the profiler hook. MakeProfilerLibrary settles the
 * folder, the program's own if none is given, and CProfilerLibraryWin adds the file name to it.
 * Load has to succeed before FindFactory can return a function, and Free clears the handle, so a
 * second Free does nothing.
 */
#include "zem/zemProfilerHook.h"

#include <windows.h>

#include <string>

namespace ZEM {

namespace {

std::wstring ProfilerWide(const YStr& p_krText)
{
    // The size query counts the terminating null: 1 means empty text and 0 a failed conversion.
    const int iCount = MultiByteToWideChar(CP_ACP, 0, p_krText.c_str(), -1, nullptr, 0);
    if (iCount <= 1) {
        return std::wstring();
    }
    std::wstring sWide(static_cast<size_t>(iCount), L'\0');
    MultiByteToWideChar(CP_ACP, 0, p_krText.c_str(), -1, sWide.data(), iCount);
    // Cuts off the terminator that the conversion wrote: "abc" gives a count of 4 and a length of
    // 3.
    sWide.resize(static_cast<size_t>(iCount - 1));
    return sWide;
}

std::wstring ProfilerExeFolder()
{
    std::wstring sPath(MAX_PATH, L'\0');
    for (;;) {
        const DWORD iCount = GetModuleFileNameW(nullptr, sPath.data(), static_cast<DWORD>(sPath.size()));
        if (iCount == 0) {
            return std::wstring();
        }
        // A path that does not fit returns the full buffer size, so only a smaller count is
        // complete. Otherwise the buffer doubles, from 260 to 520 and so on.
        if (iCount < sPath.size()) {
            sPath.resize(iCount);
            break;
        }
        sPath.resize(sPath.size() * 2);
    }
    const size_t iSlash = sPath.find_last_of(L"\\/");
    return iSlash == std::wstring::npos ? std::wstring() : sPath.substr(0, iSlash + 1);
}

class CProfilerLibraryWin : public CProfilerLibrary
{
public:
    explicit CProfilerLibraryWin(std::wstring p_sFolder) : m_sFolder(std::move(p_sFolder)) {}
    ~CProfilerLibraryWin() override = default;

    // A full path only: loading by name would search the current folder and
    // PATH and run whatever file of that name was planted there.
    bool Load() override
    {
        if (m_sFolder.empty()) {
            return false;
        }
        const std::wstring sFile = m_sFolder + L"yprofiler.dll";
        // With this flag the library's own dependencies are searched for in its folder rather than
        // the program's.
        m_pxModule = LoadLibraryExW(sFile.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        return m_pxModule != nullptr;
    }

    CreatePollRecordFunc FindFactory() override
    {
        if (m_pxModule == nullptr) {
            return nullptr;
        }
        return reinterpret_cast<CreatePollRecordFunc>(
            reinterpret_cast<void*>(GetProcAddress(m_pxModule, "CreateIPollRecord")));
    }

    void Free() override
    {
        if (m_pxModule != nullptr) {
            FreeLibrary(m_pxModule);
            m_pxModule = nullptr;
        }
    }

private:
    std::wstring m_sFolder;
    HMODULE m_pxModule = nullptr;
};

}  // namespace

std::unique_ptr<CProfilerLibrary> MakeProfilerLibrary(const YStr& p_krFolder)
{
    std::wstring sFolder = p_krFolder.IsEmpty() ? ProfilerExeFolder() : ProfilerWide(p_krFolder);
    // An empty folder gets no slash: it must stay empty for Load to refuse it.
    if (!sFolder.empty() && sFolder.back() != L'\\' && sFolder.back() != L'/') {
        sFolder += L'\\';
    }
    return std::make_unique<CProfilerLibraryWin>(std::move(sFolder));
}

CProfilerHook& CProfilerHook::Get()
{
    static CProfilerHook s_xHook(MakeProfilerLibrary());
    return s_xHook;
}

}  // namespace ZEM
