#pragma once
// A fresh folder below the system's temporary folder for one test, removed
// with everything in it afterwards.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

class CTestDir
{
public:
    CTestDir()
    {
        std::random_device xRandom;
        const std::filesystem::path xTemp = std::filesystem::temp_directory_path();
        // create_directory fails on an existing name, so no other test's
        // folder is ever reused.
        do {
            m_xPath = xTemp / ("yem_files_" + std::to_string(xRandom()));
        } while (!std::filesystem::create_directory(m_xPath));
    }
    ~CTestDir()
    {
        std::error_code xError;
        std::filesystem::remove_all(m_xPath, xError);
    }
    CTestDir(const CTestDir&) = delete;
    CTestDir& operator=(const CTestDir&) = delete;

    const std::filesystem::path& Path() const { return m_xPath; }
    // A name inside the folder, with the platform's separators.
    std::string operator/(const std::string& p_krName) const { return (m_xPath / p_krName).string(); }

    static void WriteFile(const std::string& p_krPath, const std::string& p_krText)
    {
        std::ofstream xOut(p_krPath, std::ios::binary);
        xOut << p_krText;
    }
    static std::string ReadFile(const std::string& p_krPath)
    {
        std::ifstream xIn(p_krPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(xIn), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_xPath;
};
