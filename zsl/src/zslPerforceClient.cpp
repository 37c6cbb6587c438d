/*
 * Turns the callbacks of a version-control library into stored records and one error text that
 * callers read after a command. DoCommand and DoCommandArgs empty the error text, ask for tagged
 * output and call Run, which connects, hands over the arguments and starts the command with
 * m_xUser as receiver. While the command runs, CPerforceClientUser forwards messages, text and
 * tagged data to the client's Handle methods, which add to m_vxRecords or m_sErrorText. Success is
 * judged by the error text alone: it must still be empty at the end.
 */
#include "zslPerforceClient.h"

namespace {

void PerforceTrimRight(std::string& po_rsText)
{
    // For text of nothing but white space the search gives npos, and erasing from 0 leaves an
    // empty string.
    size_t iEnd = po_rsText.find_last_not_of(" \t\r\n\f\v");
    po_rsText.erase(iEnd == std::string::npos ? 0 : iEnd + 1);
}

}  // namespace

// Splits at the space character only; tabs and quotes stay in the pieces. For "a  b" the second
// space is found at iPos itself, so the empty piece is dropped and the result is "a" and "b".
std::vector<std::string> ZslPerforceSplitArgs(const std::string& p_krText)
{
    std::vector<std::string> vsArgs;
    size_t iPos = 0;
    while (iPos < p_krText.size()) {
        size_t iEnd = p_krText.find(' ', iPos);
        if (iEnd == std::string::npos) {
            iEnd = p_krText.size();
        }
        if (iEnd > iPos) {
            vsArgs.push_back(p_krText.substr(iPos, iEnd - iPos));
        }
        iPos = iEnd + 1;
    }
    return vsArgs;
}

void CPerforceClientUser::OnErrorRecord(const SPerforceError& p_krError)
{
    if (p_krError.m_iSeverity == 2) {
        m_rxClient.HandleInfoText(p_krError.m_sText);
    } else {
        m_rxClient.HandleErrorText(p_krError.m_sText);
    }
}

void CPerforceClientUser::OnMessage(const SPerforceError& p_krError)
{
    // Severity 3 and above becomes error text, 1 and 2 become information, and 0 is dropped.
    if (p_krError.m_iSeverity >= 3) {
        m_rxClient.HandleErrorText(p_krError.m_sText);
    } else if (p_krError.m_iSeverity >= 1) {
        // Warnings go on as information.
        m_rxClient.HandleInfoText(p_krError.m_sText);
    }
}

void CPerforceClientUser::OnErrorText(const std::string& p_krText)
{
    m_rxClient.HandleErrorText(p_krText);
}

void CPerforceClientUser::OnInfoText(const std::string& p_krText)
{
    m_rxClient.HandleInfoText(p_krText);
}

void CPerforceClientUser::OnText(const char* p_pkData, size_t p_iLength)
{
    m_rxClient.HandleText(p_pkData, p_iLength);
}

void CPerforceClientUser::OnTagged(const CPerforceDict& p_krDict)
{
    CNamedValueList xRecord;
    for (const auto& [krName, krValue] : p_krDict) {
        if (krName.empty()) {
            break;
        }
        xRecord.AddValue(krName.c_str(), krValue.c_str());
    }
    m_rxClient.HandleTagged(xRecord);
}

// m_xUser just stores the reference here, so passing the half-built client is harmless. It stays
// bound to this object, which is why the class cannot be copied.
CPerforceClient::CPerforceClient(std::unique_ptr<IPerforceApi> p_pxApi) : m_pxApi(std::move(p_pxApi)), m_xUser(*this) {}

void CPerforceClient::Run(const std::string& p_krCommand, const std::vector<std::string>& p_krvsArgs)
{
    // A failed connection must show in the error text, or the caller would
    // take a command that never ran for a success.
    m_xError.Clear();
    m_pxApi->Init(m_xError);
    if (m_xError.m_iSeverity > 1) {
        HandleErrorText(m_xError.m_sText);
        return;
    }
    m_pxApi->SetArgs(p_krvsArgs);
    m_pxApi->Run(p_krCommand, m_xUser);
    m_xError.m_iSeverity = 0;
    m_pxApi->Final(m_xError);
}

bool CPerforceClient::DoCommand(const YStr& p_krCommand, const YStr& p_krArgs)
{
    return DoCommandArgs(p_krCommand, ZslPerforceSplitArgs(p_krArgs.c_str()));
}

bool CPerforceClient::DoCommandArgs(const YStr& p_krCommand, const std::vector<std::string>& p_krvsArgs)
{
    m_sErrorText.clear();
    m_pxApi->SetProtocol("tag", "1");
    Run(p_krCommand.c_str(), p_krvsArgs);
    return !HadError();
}

bool CPerforceClient::GetServerInfo(CNamedValueList& po_rxInfo)
{
    m_sErrorText.clear();
    bool bSingle = m_bSingleRecord;
    m_bSingleRecord = true;
    m_pxApi->SetProtocol("tag", "1");
    Run("info", {});
    m_bSingleRecord = bSingle;
    if (m_vxRecords.empty()) {
        return false;
    }
    po_rxInfo = m_vxRecords.back();
    return !HadError();
}

bool CPerforceClient::GetOutput(int32_t p_iIndex, CNamedValueList& po_rxList) const
{
    if (p_iIndex < 0 || p_iIndex >= GetOutputCount()) {
        return false;
    }
    po_rxList = m_vxRecords[static_cast<size_t>(p_iIndex)];
    return true;
}

CNamedValueList& CPerforceClient::CurrentRecord()
{
    // Outside single-record mode each call opens a new record. The returned reference holds only
    // until another record is added, since the vector may then move its contents.
    if (!m_bSingleRecord || m_vxRecords.empty()) {
        m_vxRecords.emplace_back();
    }
    return m_vxRecords.back();
}

void CPerforceClient::HandleInfoText(const std::string& p_krText)
{
    std::string sLine = p_krText;
    PerforceTrimRight(sLine);
    size_t iColon = sLine.find(':');
    if (iColon == std::string::npos) {
        CurrentRecord().AddValue("", sLine.c_str());
        return;
    }
    std::string sName = sLine.substr(0, iColon);
    PerforceTrimRight(sName);
    // Skips the colon and the blank after it. "User name: joe" has its colon at 9, so the value
    // starts at 11. "User name:" has size 10, and the test avoids a substr beyond the end, which
    // would throw.
    std::string sValue = iColon + 2 <= sLine.size() ? sLine.substr(iColon + 2) : std::string();
    CurrentRecord().AddValue(sName.c_str(), sValue.c_str());
}

void CPerforceClient::HandleText(const char* p_pkData, size_t p_iLength)
{
    CurrentRecord().AddValue("", std::string(p_pkData, p_iLength).c_str());
}
