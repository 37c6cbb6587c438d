/*
 * Builds configurations in temporary folders, swaps one in for the engine's while a test runs, and
 * collects output lines in one shared list.
 */
#include "VeskTestSupport.h"

namespace vesktest {

CTempConfig::CTempConfig(const std::string& p_krPrefix) : m_xDir(p_krPrefix)
{
    YConfig::CBaseFolders xBase;
    xBase.m_sProgramFiles = (m_xDir / "prog").string().c_str();
    xBase.m_sCommonAppData = (m_xDir / "common").string().c_str();
    xBase.m_sUserAppData = (m_xDir / "user").string().c_str();
    xBase.m_sDocuments = (m_xDir / "docs").string().c_str();
    xBase.m_sTemp = (m_xDir / "tmp").string().c_str();
    m_pxConfig = std::make_unique<YConfig>(xBase, "Quillmarsh", "Tessaland");
}

CTempConfig::~CTempConfig()
{
    // Clearing the modified mark of every layer before the configuration goes leaves nothing to be
    // saved.
    for (int32_t i = 0; i < YConfig::kiNumLayers; ++i) {
        m_pxConfig->ClearModified(i);
    }
}

CPropDB::CNode* CTempConfig::UserNode(const char* p_pkPath) const
{
    return m_pxConfig->GetDB(YConfig::kiUserLayer)->FindNode(p_pkPath, false);
}

CEngineConfig::CEngineConfig(const std::string& p_krPrefix) : CTempConfig(p_krPrefix)
{
    m_pxOld = Vesk::CVeskConfig::SetConfig(Get());
}

CEngineConfig::~CEngineConfig()
{
    // This runs before the base class destroys its configuration, so the engine is back on the old
    // one by then.
    Vesk::CVeskConfig::SetConfig(m_pxOld);
}

void CLineCapture::Capture(const char* p_pkLine)
{
    Lines().emplace_back(p_pkLine);
}

std::vector<std::string>& CLineCapture::Lines()
{
    // Built on first use and shared, because a plain function has no object to keep lines in.
    static std::vector<std::string> s_vsLines;
    return s_vsLines;
}

bool CLineCapture::Has(const std::string& p_krText)
{
    for (const std::string& krLine : Lines()) {
        if (krLine.find(p_krText) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace vesktest
