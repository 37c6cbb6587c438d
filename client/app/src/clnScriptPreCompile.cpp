/*
 * Runs the pre-compilation as a fixed sequence: create the process, register the natives, read the
 * source list, compile, save the archive and rebuild the card cache. The sequence works on the
 * IScriptPreCompiler interface, and the class here implements it with the real script system. Only
 * a missing process ends the run early; later failures are logged and the next step follows.
 */
#include "clnScriptPreCompile.h"

#include "clnAppLog.h"
#include "clnApp/clnScriptRegistrar.h"
#include "clnGui/clnCardBitmapMgr.h"
#include "yem/yLog.h"
#include "zem/zemFileList.h"
#include "zem/zemLog.h"
#include "zsl/zslArchive.h"
#include "zsl/zslSystem.h"
#include "zslc/zslcBuildDriver.h"

namespace cln {

namespace {

class CZslPreCompiler : public IScriptPreCompiler
{
public:
    explicit CZslPreCompiler(const YStr& p_krTempFolder) : m_sTempFolder(p_krTempFolder)
    {
        // The compiler must be attached before Compile is called on the system.
        m_xSystem.SetCompiler(&m_xCompiler);
    }

    bool CreateProcess(uint32_t p_iLibFlags) override { return m_xSystem.CreateProcess(p_iLibFlags); }
    void RegisterNatives() override
    {
        if (m_xSystem.GetProcess() != nullptr) {
            // A refused batch is logged by the registrar.
            (void)RegisterScriptClasses(*m_xSystem.GetProcess(), EScriptRun::Compile);
        }
    }
    bool Compile(const DynArray<YStr>& p_krSources) override { return m_xSystem.Compile(p_krSources, true, true); }
    bool SaveBinary(const YStr& p_krPath, const DynArray<YStr>& p_krSources) override
    {
        // The mode's start takes the archive only with the same source list.
        CSourceListComponent xList(p_krSources);
        // The component list is given the address of the local xList, so the archive is saved
        // while both are still in scope.
        CArchiveComponentList vpxComponents;
        vpxComponents.AddEntry(&xList);
        return m_xSystem.SaveBinary(p_krPath.c_str(), vpxComponents);
    }
    void RebuildCardCache(const YStr& p_krBaseFolder) override
    {
        // The card manager lives only for this call. It is set up with its folders before loading,
        // since loading works from them.
        CCardBitmapMgr xCards;
        xCards.SetBasePath(p_krBaseFolder);
        xCards.SetCacheFolder(m_sTempFolder);
        if (!xCards.LoadBlendSourcesFromDefFile(YStr("All_def.txt"))) {
            ZEM::LogPrint(kpkAppChannel, kiLogWarn, "PreCompileScripts: %s/All_def.txt not read",
                          p_krBaseFolder.c_str());
        }
    }

private:
    // Where the archive and the card-bitmap cache go.
    YStr m_sTempFolder;
    // Declared first: the system keeps a pointer to it until its end.
    CScriptCompiler m_xCompiler;
    CZSLSystem m_xSystem;
};

}  // namespace

void PreCompileScriptList(IScriptPreCompiler& p_rxFront, const YStr& p_krDataRoot, const YStr& p_krTempFolder)
{
    if (!p_rxFront.CreateProcess(kiPreCompileLibFlags)) {
        ZEM::LogPrint(kpkAppChannel, kiLogError, "PreCompileScripts: no script process");
        return;
    }
    // The natives come before the compile, so that the scripts can refer to them.
    p_rxFront.RegisterNatives();
    const YStr sFolder = p_krDataRoot + "/Data/Base/Scripts/Game/";
    DynArray<YStr> vsSources;
    if (!ZEM::ReadFileList(sFolder, YStr("Game.ini"), vsSources)) {
        // An unreadable list is no reason to stop: the run goes on with whatever vsSources holds.
        ZEM::LogPrint(kpkAppChannel, kiLogWarn, "PreCompileScripts: %sGame.ini not readable", sFolder.c_str());
    }
    if (!p_rxFront.Compile(vsSources)) {
        ZEM::LogPrint(kpkAppChannel, kiLogError, "PreCompileScripts: the client scripts did not compile");
    }
    // No separator is added here, so the temporary folder must end with one: "tmp/" gives
    // "tmp/Game.zbc". The data root is the opposite case, as the paths joined to it begin with a
    // slash.
    const YStr sArchive = p_krTempFolder + "Game.zbc";
    if (!p_rxFront.SaveBinary(sArchive, vsSources)) {
        ZEM::LogPrint(kpkAppChannel, kiLogError, "PreCompileScripts: %s not written", sArchive.c_str());
    }
    p_rxFront.RebuildCardCache(p_krDataRoot + "/Data/Base/UI");
}

void PreCompileClientScripts(const YStr& p_krDataRoot, const YStr& p_krTempFolder)
{
    CZslPreCompiler xFront(p_krTempFolder);
    PreCompileScriptList(xFront, p_krDataRoot, p_krTempFolder);
}

}  // namespace cln
