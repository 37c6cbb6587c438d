#pragma once
// A configuration over a fresh temporary folder for the settings-based
// tests; its layers are never saved.
#include "ModelTestSupport.h"
#include "yem/yConfig.h"

#include <memory>

namespace modeltest {

class CTempConfig
{
public:
    CTempConfig()
    {
        YConfig::CBaseFolders xBase;
        xBase.m_sProgramFiles = (m_xDir.Path() + "/prog").c_str();
        xBase.m_sCommonAppData = (m_xDir.Path() + "/common").c_str();
        xBase.m_sUserAppData = (m_xDir.Path() + "/user").c_str();
        xBase.m_sDocuments = (m_xDir.Path() + "/docs").c_str();
        xBase.m_sTemp = (m_xDir.Path() + "/tmp").c_str();
        m_pxConfig = std::make_unique<YConfig>(xBase, "Quillmarsh", "Tessaland");
        m_pxConfig->SetSaveAtExit(false);
    }

    YConfig& Get() { return *m_pxConfig; }
    const CTempDir& Dir() const { return m_xDir; }

private:
    CTempDir m_xDir;
    std::unique_ptr<YConfig> m_pxConfig;
};

}  // namespace modeltest
