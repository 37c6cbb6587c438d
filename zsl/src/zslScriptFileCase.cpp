// Script paths are recorded in lower case, as Windows matches them. On a
// file system that tells capitals apart, each part of the path is looked
// up without regard to case.
#include "zsl/zslScriptFile.h"

#if !defined(_WIN32)
#include <filesystem>
#include <string>
#include <system_error>
#endif

#if defined(_WIN32)

YStr FindScriptFile(const YStr& p_krPath)
{
    return p_krPath;
}

#else

namespace {

namespace fs = std::filesystem;

// The entry of the folder named like p_krPart; of several, the smallest
// name, so the choice does not depend on the folder's order. Empty: none.
std::string ScriptCaseEntry(const fs::path& p_krFolder, const std::string& p_krPart)
{
    std::error_code xError;
    fs::directory_iterator xIt(p_krFolder.empty() ? fs::path(".") : p_krFolder, xError);
    std::string sFound;
    for (; !xError && xIt != fs::directory_iterator(); xIt.increment(xError)) {
        const std::string sName = xIt->path().filename().string();
        if (YStr(sName.c_str()).CompareNoCase(p_krPart.c_str()) == 0 && (sFound.empty() || sName < sFound)) {
            sFound = sName;
        }
    }
    return sFound;
}

}  // namespace

YStr FindScriptFile(const YStr& p_krPath)
{
    std::error_code xError;
    const fs::path xGiven(p_krPath.c_str());
    if (p_krPath.IsEmpty() || fs::exists(xGiven, xError)) {
        return p_krPath;
    }
    fs::path xFound = xGiven.root_path();
    for (const fs::path& rkPart : xGiven.relative_path()) {
        const std::string sPart = rkPart.string();
        fs::path xNext = xFound / rkPart;
        if (sPart != "." && sPart != ".." && !fs::exists(xNext, xError)) {
            const std::string sEntry = ScriptCaseEntry(xFound, sPart);
            if (sEntry.empty()) {
                return p_krPath;
            }
            xNext = xFound / sEntry;
        }
        xFound = xNext;
    }
    return YStr(xFound.string().c_str());
}

#endif
