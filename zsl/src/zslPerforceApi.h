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
