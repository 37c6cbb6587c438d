/*
 * Runs a profiler that lives in a library loaded on demand. Start loads the library, gets a record
 * object from its factory and begins recording; Stop ends the recording, writes the result and
 * unloads everything. If the output cannot be written, library and record are kept, and the next
 * Start reuses the library.
 */
#include "zem/zemProfilerHook.h"

#include "zem/zemLog.h"

#include "yem/yLog.h"

#include <utility>

namespace ZEM {

namespace {
const char* const kpkProfilerChannel = "Zem.GameShared.BasicTypes";
}

CProfilerHook::CProfilerHook(std::unique_ptr<CProfilerLibrary> p_pxLibrary) : m_pxLibrary(std::move(p_pxLibrary)) {}

bool CProfilerHook::Start(int32_t p_iMode)
{
    if (m_bRunning) {
        return false;
    }
    // After a stop whose output failed the library and its record are still
    // there: the old record goes, the library is used again.
    if (m_pxRecord != nullptr) {
        m_pxRecord->Release();
        m_pxRecord = nullptr;
    }
    if (!m_bLoaded && !OpenLibrary()) {
        return false;
    }
    // The factory is set here: OpenLibrary succeeds only with one, and Unload clears it together
    // with m_bLoaded.
    m_pxRecord = m_pfFactory();
    if (m_pxRecord == nullptr) {
        LogPrint(kpkProfilerChannel, kiLogWarn, "YProfiler gave no record object");
        Unload();
        return false;
    }
    m_pxRecord->Prepare(kiPrepareValue);
    m_pxRecord->Begin(p_iMode);
    m_bRunning = true;
    return true;
}

bool CProfilerHook::Stop(const YStr& p_krOutputFile)
{
    // Cleared before anything can fail, so Start is possible again even after a failed output.
    m_bRunning = false;
    if (m_pxRecord == nullptr) {
        return false;
    }
    m_pxRecord->Halt();
    m_pxRecord->Finish(1);
    if (!m_pxRecord->WriteOutput(p_krOutputFile.c_str())) {
        LogPrint(kpkProfilerChannel, kiLogWarn, "YProfiler couldn't write output: '%s' !", p_krOutputFile.c_str());
        return false;
    }
    Unload();
    return true;
}

void CProfilerHook::Unload()
{
    // The record goes before the library, since the code that releases it comes from there.
    if (m_pxRecord != nullptr) {
        m_pxRecord->Release();
        m_pxRecord = nullptr;
    }
    if (m_bLoaded) {
        m_pxLibrary->Free();
        m_bLoaded = false;
    }
    m_pfFactory = nullptr;
    m_bRunning = false;
}

bool CProfilerHook::OpenLibrary()
{
    if (m_pxLibrary == nullptr || !m_pxLibrary->Load()) {
        return false;
    }
    // Set before the factory is looked up, so that Unload frees the library if there is none.
    m_bLoaded = true;
    m_pfFactory = m_pxLibrary->FindFactory();
    if (m_pfFactory == nullptr) {
        LogPrint(kpkProfilerChannel, kiLogWarn, "YProfiler has no CreateIPollRecord");
        Unload();
        return false;
    }
    return true;
}

}  // namespace ZEM
