#include "tlFuzzInput.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace tlfuzz {

CFileInput::CFileInput(const uint8_t* p_pkData, size_t p_iSize)
    : m_sBytes(reinterpret_cast<const char*>(p_pkData), p_iSize)
{
    // fmemopen refuses a size of 0; one zero byte stands for the empty file
    // and is never read (the size passed leaves it out).
    m_sBytes.push_back('\0');
    m_pxFile = p_iSize > 0 ? fmemopen(m_sBytes.data(), p_iSize, "rb") : fopen("/dev/null", "rb");
}

CFileInput::~CFileInput()
{
    if (m_pxFile != nullptr) {
        fclose(m_pxFile);
    }
}

namespace {

void ScratchRemove()
{
    std::error_code xError;
    std::filesystem::remove_all(ScratchFolder(), xError);
}

}  // namespace

const std::string& ScratchFolder()
{
    // Digits only: the script system takes paths in lower case. Never
    // destroyed, so the removal at exit still finds it.
    static const std::string* ks_psFolder = [] {
        const char* pkTmp = std::getenv("TMPDIR");
        const std::string sFolder = std::string(pkTmp != nullptr && *pkTmp != '\0' ? pkTmp : "/tmp") + "/tlfuzz_" +
                                    std::to_string(static_cast<long>(getpid()));
        std::error_code xError;
        std::filesystem::create_directories(sFolder, xError);
        std::atexit(&ScratchRemove);
        return new std::string(sFolder);
    }();
    return *ks_psFolder;
}

std::string WriteScratchFile(const char* p_pkName, const uint8_t* p_pkData, size_t p_iSize)
{
    const std::string sPath = ScratchFolder() + "/" + p_pkName;
    FILE* pxFile = fopen(sPath.c_str(), "wb");
    if (pxFile != nullptr) {
        if (p_iSize > 0) {
            fwrite(p_pkData, 1, p_iSize, pxFile);
        }
        fclose(pxFile);
    }
    return sPath;
}

}  // namespace tlfuzz
