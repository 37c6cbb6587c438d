#pragma once
// The connect launcher's logic: reads the connect files named on the command
// line, asks the user and starts the game's launcher program with
// "-autoconnect". Every system call goes through CConnectHost, so the logic
// runs against a recorder in tests.
#include "yem/yCmdLine.h"
#include "yem/yPropDB.h"
#include "yem/yStr.h"

#include <cstdint>

// Message box styles and the Yes answer, with the values of the Windows API
// (the Windows host checks them against windows.h).
constexpr uint32_t kiConnectBoxOk = 0x00000000;            // MB_OK
constexpr uint32_t kiConnectBoxYesNo = 0x00000004;         // MB_YESNO
constexpr uint32_t kiConnectBoxIconError = 0x00000010;     // MB_ICONERROR
constexpr uint32_t kiConnectBoxIconQuestion = 0x00000020;  // MB_ICONQUESTION
constexpr int32_t kiConnectAnswerYes = 6;                  // IDYES

// What the launcher asks of the system.
class CConnectHost
{
public:
    virtual ~CConnectHost() = default;

    // A message box without owner window; returns the button chosen.
    virtual int32_t ShowMessage(const YStr& p_krText, const YStr& p_krCaption, uint32_t p_iStyle) = 0;
    // Whether the named mutex exists and can be opened.
    virtual bool MutexExists(const char* p_pkName) = 0;
    // Makes the folder the current directory; false when it could not.
    virtual bool SetCurrentFolder(const YStr& p_krFolder) = 0;
    // Opens the file with the default verb, the parameters kept apart from
    // the file name, in the folder; false when nothing was started.
    virtual bool StartProgram(const YStr& p_krFile, const YStr& p_krParams, const YStr& p_krFolder) = 0;
    // One diagnostic line, without line end.
    virtual void Log(const YStr& p_krLine) = 0;
};

class CConnectLauncher
{
public:
    static constexpr const char* kpkMutexName = "VEQ_ZEM_LocalData_Mutex";
    static constexpr const char* kpkCaption = "TessaLand Connect";
    static constexpr const char* kpkRunningText = "Tessaland is already running";
    static constexpr const char* kpkFileType = "TLConnect";

    explicit CConnectLauncher(CConnectHost& p_rxHost);
    CConnectLauncher(const CConnectLauncher&) = delete;
    CConnectLauncher& operator=(const CConnectLauncher&) = delete;

    // Tries every token of the command line (the program's own path
    // included) as a connect file, then asks and starts. p_krExeFolder is the
    // launcher's own folder. Returns the exit code, always 0.
    int32_t Run(const YCmdLine& p_krCmdLine, const YStr& p_krExeFolder);

    // Loads one connect file (text file or "HKCU:"/"HKLM:" tree). True when
    // it was accepted and its four values replaced the current ones; an
    // unreadable file, another "FileType" or an Address that is not a plain
    // host or host:port leaves them as they were.
    bool ReadConnectFile(const char* p_pkName);

    const YStr& GetDescription() const { return m_sDescription; }
    const YStr& GetAddress() const { return m_sAddress; }
    const YStr& GetLauncher() const { return m_sLauncher; }
    const YStr& GetParams() const { return m_sParams; }

    // Letters, digits, '.', '-' and ':' only, not empty, no leading '-': the
    // address cannot add or split arguments on the game's command line.
    static bool IsPlainAddress(const YStr& p_krAddress);
    // Each ".." and then each ':', '/' and '\' becomes '_', so that the name
    // can only name a file in the launcher's folder.
    static YStr CleanLauncherName(const YStr& p_krLauncher);
    // Whether a cleaned name can name a file at all: not empty, not only dots
    // and blanks, and none of the characters Windows refuses in names (a
    // quote among them, which could otherwise end the file name early).
    static bool IsStartableName(const YStr& p_krName);
    static YStr BuildQuestion(const YStr& p_krDescription, const YStr& p_krAddress);
    static YStr BuildParams(const YStr& p_krAddress, const YStr& p_krParams);

private:
    void Log(const char* p_pkWhat, const YStr& p_krSubject);

    CConnectHost& m_rxHost;
    CPropDB m_xDB;
    YStr m_sDescription;
    YStr m_sAddress;
    YStr m_sLauncher;
    YStr m_sParams;
};
