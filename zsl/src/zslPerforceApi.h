#pragma once
// The operations of the version-control client library that CPerforceClient
// relies on. The vendor library is not part of this build: the program's
// own implementation (ZslNewPerforceApi) has no server and fails every
// connection; tests put a scripted double in its place.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Severity 0 none, 1 information, 2 warning, 3 and above failure.
struct SPerforceError
{
    int32_t m_iSeverity = 0;
    std::string m_sText;

    void Clear()
    {
        m_iSeverity = 0;
        m_sText.clear();
    }
    void Set(int32_t p_iSeverity, const std::string& p_krText)
    {
        m_iSeverity = p_iSeverity;
        m_sText = p_krText;
    }
};

using CPerforceDict = std::vector<std::pair<std::string, std::string>>;

// The file of an edit request (a form the library asks the user to edit).
class IPerforceFile
{
public:
    virtual ~IPerforceFile() = default;
    // Low 4 bits: 1 and 12 are text types.
    virtual int32_t GetType() const = 0;
    virtual std::string GetPath() const = 0;
    // Each false on failure.
    virtual bool OpenRead() = 0;
    // False at the end.
    virtual bool ReadLine(std::string& po_rsLine) = 0;
    virtual bool OpenWrite() = 0;
    virtual bool Write(const std::string& p_krText) = 0;
    virtual bool Close() = 0;
};

// The callbacks the library makes while a command runs.
class IPerforceUser
{
public:
    virtual ~IPerforceUser() = default;
    virtual void OnErrorRecord(const SPerforceError& p_krError) = 0;
    virtual void OnMessage(const SPerforceError& p_krError) = 0;
    virtual void OnErrorText(const std::string& p_krText) = 0;
    virtual void OnInfoText(const std::string& p_krText) = 0;
    virtual void OnBinary(const char* p_pkData, size_t p_iLength) = 0;
    virtual void OnText(const char* p_pkData, size_t p_iLength) = 0;
    // Entries are read in order up to the first empty name.
    virtual void OnTagged(const CPerforceDict& p_krDict) = 0;
    virtual std::string OnPrompt() = 0;
    // The request's error object fails the edit when set to severity 3.
    virtual void OnEdit(IPerforceFile& p_rxFile, SPerforceError& po_rxError) = 0;
};

class IPerforceApi
{
public:
    virtual ~IPerforceApi() = default;
    virtual void SetClient(const std::string& p_krText) = 0;
    virtual void SetHost(const std::string& p_krText) = 0;
    virtual void SetPort(const std::string& p_krText) = 0;
    virtual void SetPassword(const std::string& p_krText) = 0;
    virtual void SetUser(const std::string& p_krText) = 0;
    virtual void SetProtocol(const std::string& p_krName, const std::string& p_krValue) = 0;
    virtual void Init(SPerforceError& po_rxError) = 0;
    virtual void SetArgs(const std::vector<std::string>& p_krvsArgs) = 0;
    virtual void Run(const std::string& p_krCommand, IPerforceUser& p_rxUser) = 0;
    virtual void Final(SPerforceError& po_rxError) = 0;
};

// The program's layer: initialising fails with severity 3.
std::unique_ptr<IPerforceApi> ZslNewPerforceApi();
