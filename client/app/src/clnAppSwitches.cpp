#include "clnApp/clnAppSwitches.h"

#include "clnAppLog.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

#include <cstring>

namespace cln {

namespace {

bool AppSwitchIsAddressChar(char p_cChar)
{
    return (p_cChar >= 'a' && p_cChar <= 'z') || (p_cChar >= 'A' && p_cChar <= 'Z') ||
           (p_cChar >= '0' && p_cChar <= '9') || p_cChar == '.' || p_cChar == '-' || p_cChar == ':';
}

bool AppSwitchIsPort(const YStr& p_krText)
{
    if (p_krText.IsEmpty() || p_krText.GetLength() > 5) {
        return false;
    }
    int32_t iPort = 0;
    for (int32_t i = 0; i < p_krText.GetLength(); ++i) {
        const char cDigit = p_krText.GetAt(i);
        if (cDigit < '0' || cDigit > '9') {
            return false;
        }
        iPort = iPort * 10 + (cDigit - '0');
    }
    return iPort >= 1 && iPort <= 65535;
}

}  // namespace

bool HasVersionSwitch(const char* p_pkRawCmdLine)
{
    return p_pkRawCmdLine != nullptr && std::strstr(p_pkRawCmdLine, "-version") != nullptr;
}

bool HasCompileSwitch(const char* p_pkRawCmdLine)
{
    return p_pkRawCmdLine != nullptr && std::strstr(p_pkRawCmdLine, "-compile") != nullptr;
}

bool HasLevelEditorSwitch(const YCmdLine& p_krCmdLine)
{
    return p_krCmdLine.FindArg("-leveled", false) >= 0;
}

bool HasDebugSwitch(const YCmdLine& p_krCmdLine)
{
    return p_krCmdLine.FindArg("-dbg", false) >= 0;
}

bool IsServerAddress(const YStr& p_krAddress)
{
    const int32_t iLength = p_krAddress.GetLength();
    if (iLength == 0 || p_krAddress.GetAt(0) == '-' || p_krAddress.GetAt(0) == ':') {
        return false;
    }
    for (int32_t i = 0; i < iLength; ++i) {
        if (!AppSwitchIsAddressChar(p_krAddress.GetAt(i))) {
            return false;
        }
    }
    const int32_t iColon = p_krAddress.Find(':');
    if (iColon < 0) {
        return true;
    }
    return p_krAddress.Find(':', iColon + 1) < 0 && AppSwitchIsPort(p_krAddress.Mid(iColon + 1));
}

bool FindAutoconnectAddress(const YCmdLine& p_krCmdLine, YStr& po_rsAddress)
{
    const int32_t iAt = p_krCmdLine.FindArg("-autoconnect", false);
    if (iAt < 0 || iAt + 1 >= p_krCmdLine.NumArgs()) {
        return false;
    }
    const YStr sAddress = p_krCmdLine.GetArg(iAt + 1);
    if (!IsServerAddress(sAddress)) {
        // Not echoed: the text may be anything a connect file carried.
        ZEM::LogPrint(kpkAppChannel, kiLogWarn, "-autoconnect: the argument is no server address, ignored");
        return false;
    }
    po_rsAddress = sAddress;
    return true;
}

}  // namespace cln
