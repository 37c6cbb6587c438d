#pragma once
// Shared by the launcher tests: a scratch folder, connect file texts and a
// host that records what the launcher asks of the system.
#include "ConnectLauncher.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

// A fresh folder below the temporary folder, removed with its contents.
class CScratchFolder
{
public:
    CScratchFolder()
    {
        std::random_device xRandom;
        const std::filesystem::path xTemp = std::filesystem::temp_directory_path();
        do {
            m_xPath = xTemp / ("tl_connect_" + std::to_string(xRandom()));
        } while (!std::filesystem::create_directory(m_xPath));
    }
    ~CScratchFolder()
    {
        std::error_code xError;
        std::filesystem::remove_all(m_xPath, xError);
    }
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    // The folder, ending in a separator as the launcher's own folder does.
    std::string Folder() const { return (m_xPath / "").string(); }
    std::string operator/(const std::string& p_krName) const { return (m_xPath / p_krName).string(); }

    std::string Write(const std::string& p_krName, const std::string& p_krText) const
    {
        const std::string sPath = *this / p_krName;
        std::ofstream xOut(sPath, std::ios::binary);
        xOut << p_krText;
        return sPath;
    }

private:
    std::filesystem::path m_xPath;
};

using CKeyValues = std::vector<std::pair<std::string, std::string>>;

// The text form of a connect file holding exactly these top-level values.
inline std::string ConnectText(const CKeyValues& p_krValues)
{
    std::string sText = "Connect {\r\n";
    for (const auto& [krKey, krValue] : p_krValues) {
        sText += "\t" + krKey + " = '" + krValue + "'\r\n";
    }
    return sText + "}\r\n";
}

// A complete connect file; tests change single values from here.
inline CKeyValues FullConnect()
{
    return {{"FileType", "TLConnect"},
            {"Description", "Test Realm"},
            {"Address", "realm.example:5000"},
            {"Launcher", "Tessaland.exe"},
            {"Params", "-fast \"two words\""}};
}

inline CKeyValues With(CKeyValues p_xValues, const std::string& p_krKey, const std::string& p_krValue)
{
    for (auto& [krKey, rsValue] : p_xValues) {
        if (krKey == p_krKey) {
            rsValue = p_krValue;
            return p_xValues;
        }
    }
    p_xValues.emplace_back(p_krKey, p_krValue);
    return p_xValues;
}

inline CKeyValues Without(CKeyValues p_xValues, const std::string& p_krKey)
{
    std::erase_if(p_xValues, [&](const auto& p_krPair) { return p_krPair.first == p_krKey; });
    return p_xValues;
}

struct CShown
{
    std::string m_sText;
    std::string m_sCaption;
    uint32_t m_iStyle;
};

struct CStarted
{
    std::string m_sFile;
    std::string m_sParams;
    std::string m_sFolder;
};

// Records message boxes, folder changes, starts and log lines; the mutex
// test is left to TBase unless a subclass replaces it.
template <class TBase>
class CRecordingHost : public TBase
{
public:
    int32_t ShowMessage(const YStr& p_krText, const YStr& p_krCaption, uint32_t p_iStyle) override
    {
        m_vxShown.push_back({p_krText.c_str(), p_krCaption.c_str(), p_iStyle});
        return m_iAnswer;
    }
    bool SetCurrentFolder(const YStr& p_krFolder) override
    {
        m_vsFolders.emplace_back(p_krFolder.c_str());
        return true;
    }
    bool StartProgram(const YStr& p_krFile, const YStr& p_krParams, const YStr& p_krFolder) override
    {
        m_vxStarted.push_back({p_krFile.c_str(), p_krParams.c_str(), p_krFolder.c_str()});
        return true;
    }
    void Log(const YStr& p_krLine) override { m_vsLog.emplace_back(p_krLine.c_str()); }

    int32_t m_iAnswer = kiConnectAnswerYes;
    std::vector<CShown> m_vxShown;
    std::vector<std::string> m_vsFolders;
    std::vector<CStarted> m_vxStarted;
    std::vector<std::string> m_vsLog;
};

// The running game is a flag.
class CFakeHost : public CRecordingHost<CConnectHost>
{
public:
    bool MutexExists(const char* p_pkName) override
    {
        m_vsMutexNames.emplace_back(p_pkName);
        return m_bRunning;
    }

    bool m_bRunning = false;
    std::vector<std::string> m_vsMutexNames;
};

// A command line of the program's path and the given tokens, each quoted.
inline std::string CommandLine(const std::string& p_krProgram, const std::vector<std::string>& p_krvsTokens)
{
    std::string sLine = "\"" + p_krProgram + "\"";
    for (const std::string& krToken : p_krvsTokens) {
        sLine += " \"" + krToken + "\"";
    }
    return sLine;
}
