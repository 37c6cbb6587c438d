// Final paths where there is no Windows (the native build): realpath for a
// name, the descriptor's link in /proc for an open file.
#ifndef _WIN32
#include "zslScriptPathHost.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

bool ScriptPathHostReal(const char* p_pkPath, YStr& po_rsFinal)
{
    // With a null buffer realpath allocates the result, which has to be freed once copied. It
    // fails when a part of the name does not exist.
    char* pcReal = realpath(p_pkPath, nullptr);
    if (pcReal == nullptr) {
        return false;
    }
    po_rsFinal = pcReal;
    std::free(pcReal);
    return true;
}

}  // namespace

// Cuts parts off the end until the rest exists, then appends them to the resolved rest. For
// "/data/new/a.txt" with only "/data" present, being a link to "/srv", the tail grows to
// "new/a.txt" and the result is "/srv/new/a.txt".
bool ScriptPathHostFinal(const char* p_pkPath, YStr& po_rsFinal)
{
    std::string sHead = p_pkPath;
    std::string sTail;
    while (!sHead.empty()) {
        YStr sReal;
        if (ScriptPathHostReal(sHead.c_str(), sReal)) {
            po_rsFinal = sTail.empty() ? sReal : YStr((std::string(sReal.c_str()) + "/" + sTail).c_str());
            return true;
        }
        // Without this a trailing "/" would yield an empty last part.
        while (!sHead.empty() && sHead.back() == '/') {
            sHead.pop_back();
        }
        const size_t iSep = sHead.find_last_of('/');
        if (iSep == std::string::npos) {
            return false;
        }
        const std::string sPart = sHead.substr(iSep + 1);
        sTail = sTail.empty() ? sPart : sPart + "/" + sTail;
        sHead.resize(iSep + 1);
        // Joining here avoids the doubled "/" the general case would give for the root.
        if (sHead == "/") {
            po_rsFinal = ("/" + sTail).c_str();
            return true;
        }
    }
    return false;
}

bool ScriptPathHostFinalOfFile(std::FILE* p_pxFile, YStr& po_rsFinal)
{
    const std::string sLink = "/proc/self/fd/" + std::to_string(fileno(p_pxFile));
    char vcPath[PATH_MAX + 1] = {};
    // readlink writes no closing zero, so the returned length marks the end of the text.
    const ssize_t iLength = readlink(sLink.c_str(), vcPath, PATH_MAX);
    if (iLength <= 0) {
        return false;
    }
    po_rsFinal = YStr(std::string(vcPath, static_cast<size_t>(iLength)).c_str());
    return true;
}
#endif
