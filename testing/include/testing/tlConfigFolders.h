#pragma once
// A configuration's base folders, all below one temporary test folder, so
// settings tests never touch the machine's own.
#include "yem/yConfig.h"

#include <filesystem>
#include <string>

namespace tltest {

inline YConfig::CBaseFolders TempBaseFolders(const std::filesystem::path& p_krRoot)
{
    const std::string sRoot = p_krRoot.generic_string();
    YConfig::CBaseFolders xFolders;
    xFolders.m_sProgramFiles = (sRoot + "/prog").c_str();
    xFolders.m_sCommonAppData = (sRoot + "/common").c_str();
    xFolders.m_sUserAppData = (sRoot + "/user").c_str();
    xFolders.m_sDocuments = (sRoot + "/docs").c_str();
    xFolders.m_sTemp = (sRoot + "/temp").c_str();
    return xFolders;
}

}  // namespace tltest
