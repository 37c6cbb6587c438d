/*
 * Turns the tokens of a command line into at most one program start. An accepted connect file
 * overwrites all four member strings as a set, so the last accepted one decides. Run then goes
 * through its conditions in order: an address, no running game, the user's Yes, a startable name
 * and a known folder; the first one not met ends the run. The address is checked while reading,
 * the program name is cleaned only shortly before the start.
 */
#include "ConnectLauncher.h"

namespace {

bool IsAddressChar(char p_cChar)
{
    // Plain range comparisons leave the locale out of it, and bytes above 0x7F fail whether char
    // is signed or not.
    return (p_cChar >= 'a' && p_cChar <= 'z') || (p_cChar >= 'A' && p_cChar <= 'Z') ||
           (p_cChar >= '0' && p_cChar <= '9') || p_cChar == '.' || p_cChar == '-' || p_cChar == ':';
}

// The launcher's folder with one separator at its end.
YStr FolderWithSeparator(const YStr& p_krFolder)
{
    const int32_t iLen = p_krFolder.GetLength();
    // The 0 covers an empty folder, where GetAt(-1) would be out of range.
    const char cLast = iLen > 0 ? p_krFolder.GetAt(iLen - 1) : 0;
    return cLast == '\\' || cLast == '/' ? p_krFolder : p_krFolder + "\\";
}

}  // namespace

CConnectLauncher::CConnectLauncher(CConnectHost& p_rxHost) : m_rxHost(p_rxHost) {}

void CConnectLauncher::Log(const char* p_pkWhat, const YStr& p_krSubject)
{
    m_rxHost.Log(YStr("TLConnect: ") + p_pkWhat + p_krSubject);
}

bool CConnectLauncher::IsPlainAddress(const YStr& p_krAddress)
{
    const int32_t iLen = p_krAddress.GetLength();
    // A '-' further in is fine: "my-host:5000" passes, "-x" does not.
    if (iLen == 0 || p_krAddress.GetAt(0) == '-') {
        return false;
    }
    for (int32_t i = 0; i < iLen; ++i) {
        if (!IsAddressChar(p_krAddress.GetAt(i))) {
            return false;
        }
    }
    return true;
}

YStr CConnectLauncher::CleanLauncherName(const YStr& p_krLauncher)
{
    YStr sName = p_krLauncher;
    // For example "..\bin/game.exe" becomes "_\bin/game.exe" here and "__bin_game.exe" at the end.
    sName.Replace("..", "_");
    sName.Replace(':', '_');
    sName.Replace('/', '_');
    sName.Replace('\\', '_');
    return sName;
}

bool CConnectLauncher::IsStartableName(const YStr& p_krName)
{
    if (p_krName.SpanIncluding(". ").GetLength() == p_krName.GetLength()) {
        return false;  // empty, or the folder itself once Windows strips dots and blanks
    }
    for (int32_t i = 0; i < p_krName.GetLength(); ++i) {
        // As a signed char, a byte from 0x80 up would be negative and be refused below as a
        // control character.
        const unsigned char cChar = static_cast<unsigned char>(p_krName.GetAt(i));
        if (cChar < 0x20 || YStr("<>\"|?*").Find(static_cast<char>(cChar)) >= 0) {
            return false;
        }
    }
    return true;
}

YStr CConnectLauncher::BuildQuestion(const YStr& p_krDescription, const YStr& p_krAddress)
{
    return "Would you like to connect to\r\n" + p_krDescription + "\r\nat " + p_krAddress + "?";
}

YStr CConnectLauncher::BuildParams(const YStr& p_krAddress, const YStr& p_krParams)
{
    // Empty parameters leave the blank after the address at the end of the line.
    return "-autoconnect " + p_krAddress + " " + p_krParams;
}

bool CConnectLauncher::ReadConnectFile(const char* p_pkName)
{
    m_xDB.Clear();
    if (m_xDB.Load(p_pkName).IsFailed()) {
        Log("not a readable connect file: ", p_pkName);
        return false;
    }
    if (m_xDB.GetValueS("FileType", YStr()) != kpkFileType) {
        Log("not a connect file: ", p_pkName);
        return false;
    }
    // The address lands on another program's command line: only a plain
    // host or host:port may pass. A missing one is simply empty.
    const YStr sAddress = m_xDB.GetValueS("Address", YStr());
    if (!sAddress.IsEmpty() && !IsPlainAddress(sAddress)) {
        Log("connect file with a bad address skipped: ", p_pkName);
        return false;
    }
    // Missing values are taken over as empty ones, so an accepted file without an Address also
    // cancels the address of a file before it.
    m_sDescription = m_xDB.GetValueS("Description", YStr());
    m_sAddress = sAddress;
    m_sLauncher = m_xDB.GetValueS("Launcher", YStr());
    m_sParams = m_xDB.GetValueS("Params", YStr());
    return true;
}

int32_t CConnectLauncher::Run(const YCmdLine& p_krCmdLine, const YStr& p_krExeFolder)
{
    m_sDescription.Empty();
    m_sAddress.Empty();
    m_sLauncher.Empty();
    m_sParams.Empty();

    for (int32_t i = 0; i < p_krCmdLine.NumArgs(); ++i) {
        // The result is not needed, since a refused token changes nothing: with A accepted, B
        // refused and C accepted, the values of C stand.
        ReadConnectFile(p_krCmdLine.GetArg(i).c_str());
    }
    if (m_sAddress.IsEmpty()) {
        return 0;
    }
    if (m_rxHost.MutexExists(kpkMutexName)) {
        m_rxHost.ShowMessage(kpkRunningText, kpkCaption, kiConnectBoxIconError | kiConnectBoxOk);
        return 0;
    }
    if (m_rxHost.ShowMessage(BuildQuestion(m_sDescription, m_sAddress), kpkCaption,
                             kiConnectBoxIconQuestion | kiConnectBoxYesNo) != kiConnectAnswerYes) {
        return 0;
    }

    const YStr sName = CleanLauncherName(m_sLauncher);
    if (!IsStartableName(sName)) {
        Log("no program to start: ", m_sLauncher);
        return 0;
    }
    // Without its own folder the name would be searched for elsewhere.
    if (p_krExeFolder.IsEmpty()) {
        Log("own folder unknown, not starting ", sName);
        return 0;
    }
    // A failure is only logged, because the start below uses the full path and hands over the
    // folder itself.
    if (!m_rxHost.SetCurrentFolder(p_krExeFolder)) {
        Log("can't enter ", p_krExeFolder);
    }
    // The full path keeps the start from searching the system path when the
    // name is missing from the launcher's folder.
    const YStr sFile = FolderWithSeparator(p_krExeFolder) + sName;
    if (!m_rxHost.StartProgram(sFile, BuildParams(m_sAddress, m_sParams), p_krExeFolder)) {
        Log("can't start ", sFile);
    }
    return 0;
}
