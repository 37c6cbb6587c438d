// The build driver: the marking of the classes to rebuild, the parse pass
// and the class pass. The compile pass: zslcBuildDriverCompile.cpp; the end
// of a build (commit or roll back) and the compiler seam:
// zslcBuildDriverFinish.cpp.
#include "zslc/zslcBuildDriver.h"

#include "yem/yFileOpen.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"
#include "zslc/zslcParseDecl.h"
#include "zslcClassTable.h"
#include "zslcMessages.h"
#include "zslcPrefixCheck.h"

#include <cstdio>
#include <string>

namespace {

// Calls p_fnVisit with every script class of the type table.
template <class VISIT>
void ForEachScriptClass(CTypeMgr& p_rxTypes, VISIT p_fnVisit)
{
    // The cast skips slots that are empty or hold a description of another kind, so the visitor
    // gets a reference that is never null.
    for (int32_t i = 0; i < p_rxTypes.NumScriptSlots(); ++i) {
        if (auto* pxClass = dynamic_cast<CScriptClassDesc*>(p_rxTypes.GetClassDesc(kiFirstScriptType + i))) {
            p_fnVisit(*pxClass);
        }
    }
}

// The source file the class was compiled from; null when it has none.
const YStr* SourceFileOf(const CTypeMgr& p_krTypes, const CScriptClassDesc& p_krClass)
{
    // The index is checked at both ends, so a class without a valid record yields null instead of
    // a read outside the table.
    const int32_t iRecord = p_krClass.m_iSourceRecord;
    return iRecord >= 0 && iRecord < p_krTypes.NumSourceRecords() ? &p_krTypes.GetSourceRecord(iRecord).m_sFile
                                                                  : nullptr;
}

bool IsInList(const CTypeMgr& p_krTypes, const CScriptClassDesc& p_krClass, const DynArray<YStr>& p_krFiles)
{
    // The list must already be sorted with SortFileNames, because the lookup depends on that
    // order.
    const YStr* pkFile = SourceFileOf(p_krTypes, p_krClass);
    return pkFile != nullptr && FindSortedFileName(p_krFiles, *pkFile) >= 0;
}

// Reads the file unchanged; false when it cannot be opened, read or is too
// large to be a source file.
enum class EReadResult
{
    kOk,
    kMissing,
    kTooLarge,
    kUnreadable
};

// Appends to po_rsText, so the caller passes an empty string; after a failure it may hold the part
// read so far.
EReadResult ReadSource(const YStr& p_krFile, std::string& po_rsText)
{
    FILE* pxFile = yfopen(FindScriptFile(p_krFile).c_str(), "rb");
    if (pxFile == nullptr) {
        return EReadResult::kMissing;
    }
    EReadResult eResult = EReadResult::kOk;
    char acChunk[4096];
    size_t iRead = 0;
    while ((iRead = std::fread(acChunk, 1, sizeof acChunk, pxFile)) > 0) {
        // Tested before the append, so the text never grows past the limit; a file of exactly
        // kiMaxSourceSize bytes still passes.
        if (static_cast<int64_t>(po_rsText.size() + iRead) > CScriptBuildDriver::kiMaxSourceSize) {
            eResult = EReadResult::kTooLarge;
            break;
        }
        po_rsText.append(acChunk, iRead);
    }
    // fread returns 0 both at the end of the file and on an error, so only ferror tells them
    // apart, and it has to be asked before the file is closed.
    if (eResult == EReadResult::kOk && std::ferror(pxFile) != 0) {
        eResult = EReadResult::kUnreadable;
    }
    yfclose(pxFile);
    return eResult;
}

}  // namespace

// The system must already have a process, since its pointer is dereferenced here. Only references
// are kept, so system, process and compiler have to outlive the driver.
CScriptBuildDriver::CScriptBuildDriver(CZSLSystem& p_rxSystem, CCompiler& p_rxCompiler)
    : m_rxSystem(p_rxSystem),
      m_rxProcess(*p_rxSystem.GetProcess()),
      m_rxTypes(m_rxProcess.GetTypeMgr()),
      m_rxCompiler(p_rxCompiler)
{
}

CScriptBuildDriver::~CScriptBuildDriver() = default;

void CScriptBuildDriver::ClearSources()
{
    // The ordered list refers to nodes that m_pxClasses owns, so it is dropped before the tree is
    // deleted.
    m_pxOrdered = nullptr;
    m_pxClasses.reset();
    m_pxParser.reset();
}

// ---- marking ----

void CScriptBuildDriver::MarkChangedClasses(DynArray<YStr>& p_rvsFiles)
{
    // Sorts the caller's own list in place; IsInList needs that order.
    SortFileNames(p_rvsFiles);
    ForEachScriptClass(m_rxTypes, [&](CScriptClassDesc& p_rxClass) {
        if (IsInList(m_rxTypes, p_rxClass, p_rvsFiles)) {
            p_rxClass.MarkForRebuild();
        }
    });
}

void CScriptBuildDriver::PrepareRebuild(DynArray<YStr>& p_rvsFiles)
{
    SortFileNames(p_rvsFiles);
    // Dependants are rebuilt from the referenced types each time.
    ForEachScriptClass(m_rxTypes, [](CScriptClassDesc& p_rxClass) {
        // Flags and dependant lists are reset for all classes before the next loop registers any.
        // In a single loop, clearing a later class would wipe the entries an earlier one had just
        // put there.
        p_rxClass.m_bRebuild = false;
        p_rxClass.m_viDependants.Clear();
    });
    ForEachScriptClass(m_rxTypes, [](CScriptClassDesc& p_rxClass) { p_rxClass.RegisterAsDependant(); });
    MarkChangedClasses(p_rvsFiles);
    ForEachScriptClass(m_rxTypes, [](CScriptClassDesc& p_rxClass) {
        // Called for its effect on the class, as the result is dropped; the loop below then reads
        // m_bRebuild. The dependant lists serve this marking only and are emptied again.
        p_rxClass.NeedsRebuild();
        p_rxClass.m_viDependants.Clear();
    });
    ForEachScriptClass(m_rxTypes, [&](CScriptClassDesc& p_rxClass) {
        const YStr* pkFile = SourceFileOf(m_rxTypes, p_rxClass);
        if (!p_rxClass.m_bRebuild || pkFile == nullptr) {
            return;
        }
        // Adds the files of classes that must be rebuilt although their own source was not listed,
        // since a class can only be rebuilt by parsing its file again. A second class from the
        // same file finds the name present and adds nothing.
        const int32_t iFound = FindSortedFileName(p_rvsFiles, *pkFile);
        if (iFound < 0) {
            // A miss is returned as -(position) - 1: for -3 the name belongs at index 2. Inserting
            // there keeps the list sorted for the next lookup.
            const int32_t iPos = -iFound - 1;
            p_rvsFiles.InsertEntry(iPos);
            p_rvsFiles[iPos] = *pkFile;
        }
    });
}

void CScriptBuildDriver::SetSourceFiles(const CBuildInputList& p_krInputs)
{
    // Replaces the filters of an earlier call. Inputs of other kinds are passed over, and the
    // filters keep their input order, which is the order ParseFile runs them in.
    m_vpxFilters.Clear();
    for (const std::shared_ptr<CBuildInput>& rkInput : p_krInputs) {
        if (auto pxFilter = std::dynamic_pointer_cast<CSourceFilter>(rkInput)) {
            m_vpxFilters.AddEntry(pxFilter);
        }
    }
}

bool CScriptBuildDriver::GetCompilerMessages(YStr& po_rsText) const
{
    return GetCompilerErrorText(po_rsText);
}

bool CScriptBuildDriver::Fail(int32_t p_iStage, int32_t p_iCode, const YStr& p_krText, const YStr& p_krFile)
{
    // Always returns false, so a caller can record the error and leave in one statement.
    m_xError.SetFileName(p_krFile);
    m_xError.Set(p_iStage, p_iCode, p_krText.c_str(), "", -1);
    return false;
}

// ---- the passes ----

bool CScriptBuildDriver::Build(DynArray<YStr>& p_rvsFiles, bool p_bExportMode, bool p_bCreateStatics)
{
    m_bExportMode = p_bExportMode;
    m_bCreateStatics = p_bCreateStatics;
    // Emptied up front, so a build that fails in the parse pass does not hand Finish the ids of
    // the build before.
    m_viRegistered.Clear();
    // The first pass that fails stops the later ones, but Finish runs either way and gets the
    // outcome.
    const bool bPassed = ParsePass(p_rvsFiles) && ClassPass() && CompilePass();
    return Finish(p_rvsFiles, bPassed);
}

bool CScriptBuildDriver::ParsePass(const DynArray<YStr>& p_krFiles)
{
    ZslcClearPrefixViolations();
    ClearSources();
    m_pxClasses = std::make_unique<CClassList>();
    m_pxParser = std::make_unique<CScriptParser>();
    for (const YStr& rkFile : p_krFiles) {
        if (!ParseFile(rkFile)) {
            return false;
        }
    }
    // Runs only once every file has parsed, so a source error leaves before this loop touches the
    // type manager.
    for (const YStr& rkFile : p_krFiles) {
        m_rxTypes.GetClassRecordIndex(rkFile);
    }
    return true;
}

bool CScriptBuildDriver::ParseFile(const YStr& p_krFile)
{
    std::string sRaw;
    switch (ReadSource(p_krFile, sRaw)) {
    case EReadResult::kOk:
        break;
    case EReadResult::kMissing:
        return Fail(CCompileError::kiStageParser, kiMsgScanner, YStr::Create("File not found: '%s'", p_krFile.c_str()),
                    p_krFile);
    case EReadResult::kTooLarge:
        return Fail(CCompileError::kiStageParser, kiMsgScanner, YStr::Create("File too large: '%s'", p_krFile.c_str()),
                    p_krFile);
    case EReadResult::kUnreadable:
        return Fail(CCompileError::kiStageParser, kiMsgScanner,
                    YStr::Create("Cannot read file: '%s'", p_krFile.c_str()), p_krFile);
    }
    YStr sText(sRaw.c_str());
    // Each filter edits the text the previous one left, and the parser sees only the final result.
    // A filter that returns false ends the build with its name as the error text.
    for (const std::shared_ptr<CSourceFilter>& rkFilter : m_vpxFilters) {
        if (!rkFilter->Filter(sText)) {
            return Fail(CCompileError::kiStageParser, kiMsgFilter, rkFilter->GetName(), p_krFile);
        }
    }
    m_pxParser->SetFileName(p_krFile);
    // Every file is parsed with the same list, so the class pass sees the classes of all files
    // together.
    CClassList* pxClasses = m_pxClasses.get();
    if (!m_pxParser->ParseSource(pxClasses, sText.c_str())) {
        // The parser keeps its own error object; message and file name are copied because the
        // driver reports from m_xError.
        m_xError.SetMessage(m_pxParser->GetError().GetMessage());
        m_xError.SetFileName(m_pxParser->GetError().GetFileName());
        return false;
    }
    return true;
}

bool CScriptBuildDriver::ClassPass()
{
    if (m_pxClasses->Count() == 0) {
        m_xError.Set(CCompileError::kiStageBackend, kiMsgInternal, "Parse tree is empty", "", -1);
        return false;
    }
    CClassTable xTable(m_rxProcess, m_xError);
    // DeclareClasses is skipped when resolving fails.
    const bool bDeclared = xTable.ResolveClasses(*m_pxClasses) && xTable.DeclareClasses();
    // Whatever got registered must be known to the end of the build.
    m_viRegistered = xTable.GetRegisteredIds();
    // Ids and order are fetched before the result is tested, so a failed declaration still leaves
    // its registered ids for Finish.
    m_pxOrdered = xTable.GetOrderedClasses();
    if (!bDeclared || !xTable.CheckMemberConstructors()) {
        return false;
    }
    for (const CClassDecl* pkClass : *m_pxOrdered) {
        CheckMemberPrefixes(*pkClass);
    }
    return true;
}

void CScriptBuildDriver::CheckMemberPrefixes(const CClassDecl& p_krClass) const
{
    // Needs the class's description, so it runs after declaration; classes already bound to one
    // are skipped. The type comes from the description's member, while name, static flag and line
    // come from the declaration.
    if (!p_krClass.m_bDescBound && p_krClass.m_pxDesc != nullptr) {
        const CClassMemberList& rkMembers = p_krClass.m_pxDesc->m_vxMembers;
        for (const CVarDecl* pkDecl : p_krClass.m_xMembers) {
            const int32_t iMember = rkMembers.FindByName(pkDecl->m_sName);
            if (iMember >= 0) {
                CheckMemberPrefix(&m_rxTypes, pkDecl->m_sName, pkDecl->m_bStatic, rkMembers[iMember].m_xType,
                                  p_krClass.m_sFileName, pkDecl->m_iLine);
            }
        }
    }
    // Outside the test above, so nested classes are visited even when the enclosing class is
    // skipped.
    for (const CClassDecl* pkNested : p_krClass.m_xClasses) {
        CheckMemberPrefixes(*pkNested);
    }
}
