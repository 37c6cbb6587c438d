// The script system: process lifetime, compiling, the archive, errors and
// the texts of the system. Instances and calls: zslSystemCalls.cpp.
#include "zsl/zslSystem.h"

#include "yem/yFileOpen.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslCompileError.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslWrapper.h"
#include "zslLibModule.h"

#include <cctype>
#include <filesystem>

namespace {

// The full-path buffer of the recorded names: longer paths stay as given.
constexpr size_t kiMaxFullPath = 260;

constexpr const char* kpkNoCompiler = "(System) no script compiler is available";
constexpr const char* kpkBuildFailed = "(System) the build failed without a message";

// The error_code overload of absolute reports its own failures without throwing, but the
// conversion to a narrow string and the allocations can still throw, so the try covers the whole
// body. A result of 259 characters is kept, while one of 260 falls back to the given text.
YStr FullPath(const char* p_pkPath)
{
    try {
        std::error_code xError;
        const std::filesystem::path xFull = std::filesystem::absolute(p_pkPath, xError);
        if (xError) {
            return YStr(p_pkPath);
        }
        // The normal form folds "." and ".." by text alone, without asking the disk, so "a/../b"
        // and "b" end up as one path.
        const std::string sFull = xFull.lexically_normal().string();
        return sFull.size() < kiMaxFullPath ? YStr(sFull.c_str()) : YStr(p_pkPath);
    } catch (...) {
        // A name the platform cannot convert is recorded as given.
        return YStr(p_pkPath);
    }
}

}  // namespace

// Gives each script file one spelling, so that names can be matched as plain text whatever case,
// slashes or starting directory the caller used. Null and empty input both give an empty string.
YStr NormalizeScriptPath(const char* p_pkPath)
{
    if (p_pkPath == nullptr || *p_pkPath == '\0') {
        return YStr();
    }
    // The full path comes first because it can add the current directory, and that added part
    // needs the same lower case and forward slashes as the rest.
    YStr sPath = FullPath(p_pkPath);
    sPath.MakeLower();
    sPath.Replace('\\', '/');
    return sPath;
}

YStr GetZslVersionText(bool p_bWithBuild)
{
    YStr sText("Zsl V 0.1.4400 Build 19945");
    if (p_bWithBuild) {
        // The date and time are those at which this source file was compiled, so a rebuild that
        // leaves this file alone keeps the old stamp.
        sText += " (" __DATE__ " " __TIME__ ")";
    }
    return sText;
}

// The module list is held by pointer and read again at each CreateProcess, so a list passed in
// must outlive this object. The registry user added here is given back in the destructor.
CZSLSystem::CZSLSystem(const CLibModuleList* p_pkModules)
    : m_pkModules(p_pkModules != nullptr ? p_pkModules : &CLibModuleList::GetDefault())
{
    CWrapperClassRegistry::AddUser();
}

CZSLSystem::~CZSLSystem()
{
    // The process goes while this system still counts as a user of the wrapper registry; the other
    // order would give up that count with the program still alive.
    m_pxProcess.reset();
    CWrapperClassRegistry::RemoveUser();
    m_vxBuildInputs.Clear();
}

// The result is that of the module registration alone: on false the new process stays in place.
// The running mark stays off until CreateStaticMembers or a build sets it.
bool CZSLSystem::CreateProcess(uint32_t p_iModuleFlags)
{
    // The old program goes before the new one registers its classes.
    m_pxProcess.reset();
    m_bRunning = false;
    m_pxProcess = std::make_unique<CZSLProcess>();
    m_pxProcess->SetOwner(this);
    ++m_iProcessSerial;
    return m_pkModules->RegisterModules(*m_pxProcess, p_iModuleFlags);
}

bool CZSLSystem::HasProcess(const char* p_pkOperation) const
{
    if (m_pxProcess != nullptr) {
        return true;
    }
    YLogHook::Log("Zsl", kiLogError, "%s without a script process", p_pkOperation);
    return false;
}

void CZSLSystem::CreateStaticMembers()
{
    if (HasProcess("CreateStaticMembers")) {
        m_pxProcess->CreateStaticMembers();
        m_bRunning = true;
    }
}

bool CZSLSystem::CompileFile(const char* p_pkPath, bool p_bCheckTimeStamps)
{
    DynArray<YStr> vsSources;
    vsSources.AddEntry(YStr(p_pkPath != nullptr ? p_pkPath : ""));
    return Compile(vsSources, p_bCheckTimeStamps, true);
}

// Returns true when there is nothing to build, and m_bProgramChanged then stays false, so callers
// can tell an up-to-date program from a rebuilt one.
bool CZSLSystem::Compile(const DynArray<YStr>& p_krSources, bool p_bCheckTimeStamps, bool p_bBuildOption)
{
    m_bProgramChanged = false;
    if (!HasProcess("Compile")) {
        return false;
    }
    DynArray<YStr> vsFiles;
    for (const YStr& rkSource : p_krSources) {
        vsFiles.AddEntry(NormalizeScriptPath(rkSource.c_str()));
    }
    if (p_bCheckTimeStamps) {
        // Unchanged names leave the list before the type manager sees it, and the test for an
        // empty list waits until both steps are done.
        DropUnchangedFiles(vsFiles);
        m_pxProcess->GetTypeMgr().AddChangedSourceFiles(vsFiles);
    }
    // Tested before the compiler, so a request with nothing to build succeeds even when no
    // compiler is set.
    if (vsFiles.NumEntries() == 0) {
        return true;
    }
    if (m_pxCompiler == nullptr) {
        m_pxProcess->SetLastErrorText(YStr(kpkNoCompiler));
        return false;
    }
    return RunBuild(vsFiles, p_bCheckTimeStamps, p_bBuildOption);
}

// Follows the steps of RunBuild but passes true as the second argument of Build, and leaves the
// running and changed marks alone. The builder is needed before the list is looked at, so even an
// empty list fails without a compiler.
bool CZSLSystem::ExportSources(const DynArray<YStr>& p_krSources)
{
    if (!HasProcess("ExportSources")) {
        return false;
    }
    std::unique_ptr<CScriptBuilder> pxBuilder = m_pxCompiler != nullptr ? m_pxCompiler->CreateBuilder(*this) : nullptr;
    if (pxBuilder == nullptr) {
        m_pxProcess->SetLastErrorText(YStr(kpkNoCompiler));
        return false;
    }
    DynArray<YStr> vsFiles;
    for (const YStr& rkSource : p_krSources) {
        vsFiles.AddEntry(NormalizeScriptPath(rkSource.c_str()));
    }
    if (vsFiles.NumEntries() == 0) {
        return true;
    }
    pxBuilder->MarkChangedClasses(vsFiles);
    pxBuilder->SetSourceFiles(m_vxBuildInputs);
    if (!pxBuilder->Build(vsFiles, true, false)) {
        // The error belongs to the builder, which is destroyed on return, so its message and file
        // name are copied into the process for GetLastError.
        const CCompileError& rkError = pxBuilder->GetError();
        CCompileError& rxLast = m_pxProcess->GetLastError();
        rxLast.SetMessage(rkError.HasError() ? rkError.GetMessage() : YStr(kpkBuildFailed));
        rxLast.SetFileName(rkError.GetFileName());
        return false;
    }
    return true;
}

void CZSLSystem::DropUnchangedFiles(DynArray<YStr>& p_rvsFiles)
{
    // Runs from the end because a deletion moves later entries down: with three names, deleting
    // index 1 moves the last one to 1, which was already checked, and the loop goes on at 0.
    for (int32_t i = p_rvsFiles.NumEntries() - 1; i >= 0; --i) {
        if (m_pxProcess->GetTypeMgr().IsSourceFileUnchanged(p_rvsFiles[i])) {
            p_rvsFiles.DeleteEntry(i);
        }
    }
}

bool CZSLSystem::RunBuild(DynArray<YStr>& p_rvsFiles, bool p_bCheckTimeStamps, bool p_bBuildOption)
{
    std::unique_ptr<CScriptBuilder> pxBuilder = m_pxCompiler->CreateBuilder(*this);
    if (pxBuilder == nullptr) {
        m_pxProcess->SetLastErrorText(YStr(kpkNoCompiler));
        return false;
    }
    if (p_bCheckTimeStamps) {
        pxBuilder->PrepareRebuild(p_rvsFiles);
    } else {
        pxBuilder->MarkChangedClasses(p_rvsFiles);
    }
    // Compile passes at least one name, so an empty list here means the preparation took them all
    // out. That counts as a changed program with nothing left to compile.
    if (p_rvsFiles.NumEntries() == 0) {
        m_bProgramChanged = true;
        return true;
    }
    pxBuilder->SetSourceFiles(m_vxBuildInputs);
    if (!pxBuilder->Build(p_rvsFiles, false, p_bBuildOption)) {
        const CCompileError& rkError = pxBuilder->GetError();
        CCompileError& rxLast = m_pxProcess->GetLastError();
        rxLast.SetMessage(rkError.HasError() ? rkError.GetMessage() : YStr(kpkBuildFailed));
        rxLast.SetFileName(rkError.GetFileName());
        return false;
    }
    // Set as soon as the build succeeds, before the messages are read: a build that leaves
    // messages returns false with the program marked as running but not as changed.
    m_bRunning = true;
    YStr sMessages;
    if (pxBuilder->GetCompilerMessages(sMessages)) {
        m_pxProcess->SetLastErrorText(sMessages);
        return false;
    }
    m_bProgramChanged = true;
    return true;
}

bool CZSLSystem::LoadBinary(const char* p_pkPath, const CArchiveComponentList& p_krComponents)
{
    // The process test stands first because Load gets the dereferenced pointer. A null path fails
    // without a log line.
    return HasProcess("LoadBinary") && p_pkPath != nullptr && ZslArchive::Load(*m_pxProcess, p_pkPath, p_krComponents);
}

bool CZSLSystem::SaveBinary(const char* p_pkPath, const CArchiveComponentList& p_krComponents)
{
    return HasProcess("SaveBinary") && p_pkPath != nullptr && ZslArchive::Save(*m_pxProcess, p_pkPath, p_krComponents);
}

void CZSLSystem::SetExecutionLimits(int32_t p_iMaxCallDepth, int32_t p_iMaxInstructions, int32_t p_iMaxStackSize)
{
    if (HasProcess("SetExecutionLimits")) {
        m_pxProcess->SetExecutionLimits(p_iMaxCallDepth, p_iMaxInstructions, p_iMaxStackSize);
    }
}

YStr CZSLSystem::GetLastError() const
{
    return m_pxProcess != nullptr ? m_pxProcess->GetLastError().GetMessage() : YStr();
}

void CZSLSystem::ReportLastError() const
{
    if (m_pxProcess != nullptr) {
        m_pxProcess->GetLastError().Report(CCompileError::kiReportLog | CCompileError::kiReportStdout |
                                           CCompileError::kiReportBox);
    }
}

bool CZSLSystem::ExportPerfStats(const char* p_pkPath) const
{
    FILE* pxFile = yfopen(p_pkPath, "w");
    if (pxFile == nullptr) {
        return false;
    }
    const bool bWritten = std::fputs("No ZSL Perf Stats aviable within this build\n", pxFile) >= 0;
    // The close runs first, so the file is closed even after a failed write. Its result counts
    // too, since buffered text may reach the disk only then.
    return yfclose(pxFile) == 0 && bWritten;
}
