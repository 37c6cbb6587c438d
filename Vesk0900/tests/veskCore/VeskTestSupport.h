#pragma once
// Helpers for the engine's tests: configurations of a test's own in fresh
// temporary folders (optionally put in place of the engine's) and captured
// output lines.
#include "veskCore/veskConfig.h"

#include "testing/tlTempDir.h"
#include "yem/yConfig.h"
#include "yem/yPropDB.h"

#include <memory>
#include <string>
#include <vector>

namespace vesktest {

using tltest::CTempDir;

inline std::string Str(const YStr& p_krText)
{
    return p_krText.c_str();
}

// An empty configuration whose base folders all lie in a fresh temporary
// folder. Nothing it changes is saved.
class CTempConfig
{
public:
    explicit CTempConfig(const std::string& p_krPrefix);
    ~CTempConfig();
    CTempConfig(const CTempConfig&) = delete;
    CTempConfig& operator=(const CTempConfig&) = delete;

    YConfig* Get() const { return m_pxConfig.get(); }
    YConfig* operator->() const { return m_pxConfig.get(); }
    const CTempDir& Dir() const { return m_xDir; }

    // The key's node in the user layer; null when it is absent.
    CPropDB::CNode* UserNode(const char* p_pkPath) const;

private:
    CTempDir m_xDir;
    std::unique_ptr<YConfig> m_pxConfig;
};

// A configuration of the test's own, put in place of the engine's while it
// lives.
class CEngineConfig : public CTempConfig
{
public:
    explicit CEngineConfig(const std::string& p_krPrefix);
    ~CEngineConfig();

private:
    YConfig* m_pxOld = nullptr;
};

// Lines written through a plain output function: Capture is that function.
// Every capture shares one list, cleared when a capture starts.
class CLineCapture
{
public:
    CLineCapture() { Lines().clear(); }

    static void Capture(const char* p_pkLine);
    static std::vector<std::string>& Lines();
    // Whether a line holds the text.
    static bool Has(const std::string& p_krText);
};

}  // namespace vesktest
