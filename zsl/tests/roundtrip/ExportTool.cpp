// Exports one script source for the round-trip test: copies it into the
// output folder, exports it there under a namespace of its own, and writes
// the wrapper classes its exported text names (one per class of the file)
// into "ZSLCPP_<name>_wrappers.h", with the method slot constants ("VTI_"
// names) its source uses.
//   zslc_export_tool <output folder> <namespace> <source.zsl>
#include "yem/yStartUp.h"
#include "zsl/zslSystem.h"
#include "zslc/zslcBuildDriver.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string ExportToolRead(const std::filesystem::path& p_krPath)
{
    std::ifstream xIn(p_krPath, std::ios::binary);
    std::stringstream xText;
    xText << xIn.rdbuf();
    return xText.str();
}

// The instance and class wrapper of every class the header declares.
std::string ExportToolWrappers(const std::string& p_krHeader, const std::string& p_krNamespace)
{
    std::string sOut = "#pragma once\nnamespace " + p_krNamespace + " {\n";
    const std::string sMark = "friend class ZSL_INST_";
    for (size_t uAt = p_krHeader.find(sMark); uAt != std::string::npos; uAt = p_krHeader.find(sMark, uAt + 1)) {
        const size_t uStart = uAt + sMark.size();
        const std::string sName = p_krHeader.substr(uStart, p_krHeader.find(';', uStart) - uStart);
        sOut += "class ZSL_INST_" + sName +
                " : public ::CZslCppInst\n{\npublic:\n    using ::CZslCppInst::CZslCppInst;\n};\n";
        sOut += "class ZSL_CLASS_" + sName + "\n{\npublic:\n    static constexpr int ms_iGWrpCID = 0;\n};\n";
    }
    return sOut;
}

// One constant per distinct slot name of the source.
std::string ExportToolSlots(const std::string& p_krSource)
{
    std::set<std::string> xNames;
    const std::string sMark = "VTI_";
    for (size_t uAt = p_krSource.find(sMark); uAt != std::string::npos; uAt = p_krSource.find(sMark, uAt + 1)) {
        size_t uEnd = uAt;
        while (uEnd < p_krSource.size() &&
               (std::isalnum(static_cast<unsigned char>(p_krSource[uEnd])) || p_krSource[uEnd] == '_')) {
            ++uEnd;
        }
        xNames.insert(p_krSource.substr(uAt, uEnd - uAt));
    }
    std::string sOut;
    for (const std::string& krName : xNames) {
        sOut += "constexpr int " + krName + " = 0;\n";
    }
    return sOut;
}

}  // namespace

int main(int p_iArgc, char** p_ppcArgv)
{
    YStartUp();
    if (p_iArgc != 4) {
        std::fprintf(stderr, "usage: zslc_export_tool <output folder> <namespace> <source.zsl>\n");
        return 2;
    }
    const std::filesystem::path xOut = p_ppcArgv[1];
    const std::string sNamespace = p_ppcArgv[2];
    const std::filesystem::path xSource = p_ppcArgv[3];
    std::error_code xErr;
    std::filesystem::create_directories(xOut, xErr);
    const std::filesystem::path xCopy = xOut / xSource.filename();
    std::filesystem::copy_file(xSource, xCopy, std::filesystem::copy_options::overwrite_existing, xErr);
    if (xErr) {
        std::fprintf(stderr, "cannot copy %s\n", xSource.string().c_str());
        return 1;
    }
    CZSLSystem xSystem;
    CScriptCompiler xCompiler;
    xSystem.CreateProcess(0);
    xSystem.SetCompiler(&xCompiler);
    SScriptExportSettings xSettings;
    xSettings.m_sHeaderDir = xOut.string().c_str();
    xSettings.m_sSourceDir = xOut.string().c_str();
    xSettings.m_sNamespace = sNamespace.c_str();
    xCompiler.SetExportSettings(xSettings);
    DynArray<YStr> vsFiles;
    vsFiles.AddEntry(YStr(xCopy.string().c_str()));
    if (!xSystem.ExportSources(vsFiles)) {
        std::fprintf(stderr, "%s\n", xSystem.GetLastError().c_str());
        return 1;
    }
    const std::string sBase = xSource.stem().string();
    const std::string sHeader = ExportToolRead(xOut / ("ZSLCPP_" + sBase + ".h"));
    // Rewritten only when it changes, like the exported files: the build
    // then compiles nothing again.
    const std::filesystem::path xWrapperPath = xOut / ("ZSLCPP_" + sBase + "_wrappers.h");
    const std::string sSource = ExportToolRead(xOut / ("ZSLCPP_" + sBase + ".cpp"));
    const std::string sWrappers = ExportToolWrappers(sHeader, sNamespace) + ExportToolSlots(sSource) + "}\n";
    if (ExportToolRead(xWrapperPath) == sWrappers) {
        return 0;
    }
    std::ofstream xWrappers(xWrapperPath, std::ios::binary);
    xWrappers << sWrappers;
    return xWrappers ? 0 : 1;
}
