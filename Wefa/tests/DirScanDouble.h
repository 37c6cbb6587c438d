#pragma once
// A folder listing double for the directory controls.
#include "yem/yFileScan.h"

#include <map>
#include <string>
#include <vector>

namespace wefatest {

// Drive kinds as the drive seam reports them.
constexpr int32_t kiRemovable = 2;
constexpr int32_t kiFixed = 3;

// A floppy drive A: and a fixed drive C: "System" on a platform stand-in.
template <class TPlatform>
void AddFloppyAndSystemDrives(TPlatform& p_rxPlatform)
{
    p_rxPlatform.m_iDriveBits = 0x5;
    p_rxPlatform.m_xDrives["A:\\"] = {kiRemovable, "Floppy"};
    p_rxPlatform.m_xDrives["C:\\"] = {kiFixed, "System"};
}

// Folders by their listing path ("C:\\Games\\"); names ending in "/" are folders.
class CScanDouble : public IFileScanSystem
{
public:
    bool GetFullFolderPath(const YStr& p_krFolder, YStr& po_rsPath) override
    {
        po_rsPath = p_krFolder;
        return true;
    }
    bool List(const YStr& p_krPath, const YStr& p_krPattern, DynArray<CFileScanEntry>& po_raxEntries) override
    {
        ++m_xLists[p_krPath.c_str()];
        auto itFolder = m_xFolders.find(p_krPath.c_str());
        if (itFolder == m_xFolders.end()) {
            return false;
        }
        for (const std::string& krName : itFolder->second) {
            const bool bFolder = krName.back() == '/';
            const std::string sName = bFolder ? krName.substr(0, krName.size() - 1) : krName;
            if (p_krPattern != "*.*" && sName != p_krPattern.c_str()) {
                continue;
            }
            CFileScanEntry xEntry;
            xEntry.m_sName = sName.c_str();
            xEntry.m_bFolder = bFolder;
            po_raxEntries.AddEntry(xEntry);
        }
        return true;
    }
    uint32_t GetTickCount() override { return 0; }
    void ShowTitle(void*, const YStr&) override {}

    std::map<std::string, std::vector<std::string>> m_xFolders;
    std::map<std::string, int32_t> m_xLists;
};

}  // namespace wefatest
