#pragma once
// A configuration over a fresh temporary folder for the settings-based
// tests; its layers are never saved.
#include "ModelTestSupport.h"
#include "testing/tlConfigFolders.h"
#include "yem/yConfig.h"

#include <memory>

namespace modeltest {

class CTempConfig
{
public:
    CTempConfig()
    {
        m_pxConfig = std::make_unique<YConfig>(tltest::TempBaseFolders(m_xDir.Path()), "Quillmarsh", "Tessaland");
        m_pxConfig->SetSaveAtExit(false);
    }

    YConfig& Get() { return *m_pxConfig; }
    const CTempDir& Dir() const { return m_xDir; }

private:
    CTempDir m_xDir;
    std::unique_ptr<YConfig> m_pxConfig;
};

}  // namespace modeltest
