#pragma once
// The optional sampling profiler: loads "yprofiler.dll" on request, starts
// and stops it and has it write its results. Without the library a start
// fails and nothing else changes.
#include "yem/yStr.h"
#include "zem/zemPollRecord.h"

#include <cstdint>
#include <memory>

namespace ZEM {

// Where the library comes from; a stand-in in tests.
class CProfilerLibrary
{
public:
    virtual ~CProfilerLibrary() = default;
    virtual bool Load() = 0;
    // The export, null when missing.
    virtual CreatePollRecordFunc FindFactory() = 0;
    virtual void Free() = 0;
};

class CProfilerHook
{
public:
    static constexpr int32_t kiPrepareValue = 300000;

    explicit CProfilerHook(std::unique_ptr<CProfilerLibrary> p_pxLibrary);
    CProfilerHook(const CProfilerHook&) = delete;
    CProfilerHook& operator=(const CProfilerHook&) = delete;

    // The process's hook over "yprofiler.dll" in the program's own folder.
    // (Windows)
    static CProfilerHook& Get();

    bool Start(int32_t p_iMode);
    bool Stop(const YStr& p_krOutputFile);
    // Releases the record object and frees the library; called at exit.
    void Unload();

    bool IsRunning() const { return m_bRunning; }
    bool IsLoaded() const { return m_bLoaded; }

private:
    bool OpenLibrary();

    std::unique_ptr<CProfilerLibrary> m_pxLibrary;
    bool m_bLoaded = false;
    CreatePollRecordFunc m_pfFactory = nullptr;
    IPollRecord* m_pxRecord = nullptr;
    bool m_bRunning = false;
};

#if defined(_WIN32)
// The library by its full path in a folder, never through the search path.
// An empty folder means the program's own.
std::unique_ptr<CProfilerLibrary> MakeProfilerLibrary(const YStr& p_krFolder = YStr());
#endif

}  // namespace ZEM
