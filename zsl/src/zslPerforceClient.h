#pragma once
// Runs version-control commands and keeps what the server reports as
// name/value records plus one accumulated error text.
#include "zslBaseLibValues.h"
#include "zslPerforceApi.h"

#include <memory>
#include <string>
#include <vector>

class CPerforceClient;

// Routes the library's callbacks to the client's handlers.
class CPerforceClientUser : public IPerforceUser
{
public:
    explicit CPerforceClientUser(CPerforceClient& p_rxClient) : m_rxClient(p_rxClient) {}

    void OnErrorRecord(const SPerforceError& p_krError) override;
    void OnMessage(const SPerforceError& p_krError) override;
    void OnErrorText(const std::string& p_krText) override;
    void OnInfoText(const std::string& p_krText) override;
    void OnBinary(const char*, size_t) override {}
    void OnText(const char* p_pkData, size_t p_iLength) override;
    void OnTagged(const CPerforceDict& p_krDict) override;
    std::string OnPrompt() override { return std::string(); }
    void OnEdit(IPerforceFile& p_rxFile, SPerforceError& po_rxError) override;

private:
    CPerforceClient& m_rxClient;
};

class CPerforceClient
{
public:
    explicit CPerforceClient(std::unique_ptr<IPerforceApi> p_pxApi = ZslNewPerforceApi());
    CPerforceClient(const CPerforceClient&) = delete;
    CPerforceClient& operator=(const CPerforceClient&) = delete;

    void SetClient(const YStr& p_krText) { m_pxApi->SetClient(p_krText.c_str()); }
    void SetHost(const YStr& p_krText) { m_pxApi->SetHost(p_krText.c_str()); }
    void SetHostPort(const YStr& p_krText) { m_pxApi->SetPort(p_krText.c_str()); }
    void SetPassword(const YStr& p_krText) { m_pxApi->SetPassword(p_krText.c_str()); }
    void SetUser(const YStr& p_krText) { m_pxApi->SetUser(p_krText.c_str()); }

    // Arguments split at blanks; true when no error text was recorded.
    bool DoCommand(const YStr& p_krCommand, const YStr& p_krArgs);
    // Each argument passed whole, blanks included.
    bool DoCommandArgs(const YStr& p_krCommand, const std::vector<std::string>& p_krvsArgs);
    // All lines of "info" in one record; false when there are no records.
    bool GetServerInfo(CNamedValueList& po_rxInfo);
    // False, list unchanged, when the index is out of range.
    bool GetOutput(int32_t p_iIndex, CNamedValueList& po_rxList) const;
    int32_t GetOutputCount() const { return static_cast<int32_t>(m_vxRecords.size()); }
    const std::string& GetErrorMsg() const { return m_sErrorText; }
    bool HadError() const { return !m_sErrorText.empty(); }

    void HandleErrorText(const std::string& p_krText) { m_sErrorText += p_krText; }
    void HandleInfoText(const std::string& p_krText);
    void HandleText(const char* p_pkData, size_t p_iLength);
    void HandleTagged(const CNamedValueList& p_krRecord) { m_vxRecords.push_back(p_krRecord); }
    // Text forms only: in the editor (awaited), or, without one, through
    // the form handlers, which decline, so the form stays as it was.
    void HandleEdit(IPerforceFile& p_rxFile, SPerforceError& po_rxError);
    // Whether edits go to the external editor (the default).
    void SetUseEditor(bool p_bUse) { m_bUseEditor = p_bUse; }

private:
    void Run(const std::string& p_krCommand, const std::vector<std::string>& p_krvsArgs);
    CNamedValueList& CurrentRecord();

    std::unique_ptr<IPerforceApi> m_pxApi;
    CPerforceClientUser m_xUser;
    SPerforceError m_xError;
    std::vector<CNamedValueList> m_vxRecords;
    bool m_bSingleRecord = false;
    bool m_bUseEditor = true;
    std::string m_sErrorText;
};

// The blank-separated pieces of the text, empty pieces skipped.
std::vector<std::string> ZslPerforceSplitArgs(const std::string& p_krText);

// Starts a program by full path with its arguments, no command interpreter
// and no inherited handles, and waits for it: the exit code, or -1 when it
// did not start. Tests replace it; null: the system's.
using ZslProcessStartFn = int32_t (*)(const char* p_pkProgram, const std::vector<std::string>& p_krvsArgs);
ZslProcessStartFn ZslSetProcessStartFn(ZslProcessStartFn p_pfnStart);
int32_t ZslStartProcess(const char* p_pkProgram, const std::vector<std::string>& p_krvsArgs);
