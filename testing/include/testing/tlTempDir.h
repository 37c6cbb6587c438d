#pragma once
// A fresh folder below the system's temporary folder for one test, removed
// with everything in it afterwards.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace tltest {

class CTempDir
{
public:
    explicit CTempDir(const std::string& p_krPrefix)
    {
        std::random_device xRandom;
        const std::filesystem::path xTemp = std::filesystem::temp_directory_path();
        // create_directory fails on an existing name, so no folder of another
        // test or test program running beside is ever reused.
        do {
            m_xPath = xTemp / (p_krPrefix + std::to_string(xRandom()));
        } while (!std::filesystem::create_directory(m_xPath));
    }
    ~CTempDir()
    {
        std::error_code xError;
        std::filesystem::remove_all(m_xPath, xError);
    }
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    const std::filesystem::path& Path() const { return m_xPath; }
    std::filesystem::path operator/(const std::filesystem::path& p_krChild) const { return m_xPath / p_krChild; }

    // Writes the text to a file below the folder, making its folders; false
    // when it cannot be written.
    bool Write(const std::filesystem::path& p_krRelative, const std::string& p_krText) const
    {
        const std::filesystem::path xFile = m_xPath / p_krRelative;
        std::error_code xError;
        std::filesystem::create_directories(xFile.parent_path(), xError);
        std::ofstream xOut(xFile, std::ios::binary | std::ios::trunc);
        xOut << p_krText;
        return static_cast<bool>(xOut.flush());
    }

private:
    std::filesystem::path m_xPath;
};

}  // namespace tltest
