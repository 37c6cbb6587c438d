// The Windows side of the property database: registry trees, the debugger
// dump and the application-data folder.
#include "yem/yPropDB.h"
#include "yem/yPlatform.h"

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

namespace {

// Larger values are skipped rather than read: settings are short texts.
const DWORD kiMaxValueBytes = 1 << 20;

// The hive of a registry name; po_rsKey takes the key path below it.
HKEY HiveOf(const char* p_pkPath, std::string& po_rsKey)
{
    po_rsKey = p_pkPath + 5;
    for (char& rcChar : po_rsKey) {
        if (rcChar == '/') {
            rcChar = '\\';
        }
    }
    return p_pkPath[2] == 'C' ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

bool SetText(HKEY p_xKey, const char* p_pkName, const YStr& p_krText)
{
    const BYTE* pkData = reinterpret_cast<const BYTE*>(p_krText.c_str());
    const DWORD iBytes = static_cast<DWORD>(p_krText.GetLength()) + 1;
    return RegSetValueExA(p_xKey, p_pkName, 0, REG_SZ, pkData, iBytes) == ERROR_SUCCESS;
}

// Registry data need not end in a zero; the buffer has room for one.
YStr TextOfData(std::vector<char>& p_rvcData, DWORD p_iBytes)
{
    p_rvcData[p_iBytes < p_rvcData.size() ? p_iBytes : p_rvcData.size() - 1] = 0;
    return YStr(p_rvcData.data());
}

// A sub-key name must be one plain key name.
bool IsKeyName(const YStr& p_krName)
{
    return !p_krName.IsEmpty() && p_krName.Find('\\') < 0;
}

}  // namespace

void CPropDB::CNode::Dump() const
{
    std::string sText;
    ToText(sText, 0);
    size_t iStart = 0;
    while (iStart < sText.size()) {
        size_t iEnd = sText.find("\r\n", iStart);
        if (iEnd == std::string::npos) {
            iEnd = sText.size();
        }
        // Long lines go in pieces, since the output cuts each call.
        do {
            const size_t iMost = static_cast<size_t>(kiDebugPrintfMax);
            const size_t iPiece = iEnd - iStart < iMost ? iEnd - iStart : iMost;
            DebugPrintf("%.*s", static_cast<int>(iPiece), sText.c_str() + iStart);
            iStart += iPiece;
        } while (iStart < iEnd);
        iStart = iEnd + 2;
    }
}

void CPropDB::CNode::LoadFromRegistry(HKEY p_xKey)
{
    LoadFromRegistryAt(p_xKey, 0);
}

void CPropDB::CNode::LoadFromRegistryAt(HKEY p_xKey, int32_t p_iDepth)
{
    DWORD iMaxName = 0;
    DWORD iMaxData = 0;
    if (RegQueryInfoKeyA(p_xKey, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &iMaxName, &iMaxData,
                         nullptr, nullptr) != ERROR_SUCCESS) {
        return;
    }
    std::vector<char> vcName(iMaxName + 1);
    std::vector<char> vcData((iMaxData < kiMaxValueBytes ? iMaxData : kiMaxValueBytes) + 1);
    DWORD iBytes = static_cast<DWORD>(vcData.size() - 1);
    if (RegQueryValueExA(p_xKey, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(vcData.data()), &iBytes) ==
        ERROR_SUCCESS) {
        m_sValue = TextOfData(vcData, iBytes);
    }
    // Deeper keys are left out so that no later tree walk runs out of stack.
    for (DWORD i = 0; p_iDepth < kiMaxDepth; ++i) {
        char vcKey[256];
        DWORD iKeyLength = sizeof vcKey;
        if (RegEnumKeyExA(p_xKey, i, vcKey, &iKeyLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            break;
        }
        CNode* pxChild = AddValue(vcKey, YStr());
        HKEY xSubKey = nullptr;
        if (RegOpenKeyExA(p_xKey, vcKey, 0, KEY_READ, &xSubKey) == ERROR_SUCCESS) {
            pxChild->LoadFromRegistryAt(xSubKey, p_iDepth + 1);
            RegCloseKey(xSubKey);
        }
    }
    for (DWORD i = 0;; ++i) {
        DWORD iNameLength = static_cast<DWORD>(vcName.size());
        DWORD iDataBytes = static_cast<DWORD>(vcData.size() - 1);
        const LONG iStatus = RegEnumValueA(p_xKey, i, vcName.data(), &iNameLength, nullptr, nullptr,
                                           reinterpret_cast<BYTE*>(vcData.data()), &iDataBytes);
        if (iStatus == ERROR_MORE_DATA) {
            continue;  // too large for a setting; the rest still count
        }
        if (iStatus != ERROR_SUCCESS) {
            break;
        }
        if (iNameLength > 0) {
            AddValue(vcName.data(), TextOfData(vcData, iDataBytes));
        }
    }
}

bool CPropDB::CNode::SaveToRegistry(HKEY p_xParentKey) const
{
    if (m_sName.IsEmpty()) {
        return false;  // would overwrite the parent's own value
    }
    if (m_vpxChildren.NumEntries() == 0) {
        return SetText(p_xParentKey, m_sName.c_str(), m_sValue);
    }
    if (!IsKeyName(m_sName)) {
        return false;
    }
    // The whole old key goes, so no entry of an earlier save survives.
    RegDeleteTreeA(p_xParentKey, m_sName.c_str());
    HKEY xKey = nullptr;
    if (RegCreateKeyExA(p_xParentKey, m_sName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &xKey, nullptr) !=
        ERROR_SUCCESS) {
        return false;
    }
    bool bAll = true;
    for (const CNode* pkChild : m_vpxChildren) {
        bAll = pkChild->SaveToRegistry(xKey) && bAll;
    }
    bAll = SetText(xKey, nullptr, m_sValue) && bAll;
    RegCloseKey(xKey);
    return bAll;
}

YOK CPropDB::LoadRegistry(const char* p_pkPath)
{
    std::string sKey;
    const HKEY xHive = HiveOf(p_pkPath, sKey);
    HKEY xKey = nullptr;
    if (RegOpenKeyExA(xHive, sKey.c_str(), 0, KEY_READ, &xKey) != ERROR_SUCCESS) {
        return YOK::Fail();
    }
    m_pxRoot->LoadFromRegistry(xKey);
    RegCloseKey(xKey);
    // Freshly loaded, as after a text load.
    m_bModified = false;
    return YOK();
}

YOK CPropDB::SaveRegistry(const char* p_pkPath) const
{
    std::string sKey;
    const HKEY xHive = HiveOf(p_pkPath, sKey);
    HKEY xKey = nullptr;
    if (RegCreateKeyExA(xHive, sKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &xKey, nullptr) != ERROR_SUCCESS) {
        return YOK("can't set registry key");
    }
    bool bAll = true;
    for (const CNode* pkChild : m_pxRoot->m_vpxChildren) {
        bAll = pkChild->SaveToRegistry(xKey) && bAll;
    }
    bAll = SetText(xKey, nullptr, m_pxRoot->m_sValue) && bAll;
    RegCloseKey(xKey);
    return bAll ? YOK() : YOK("can't set registry key");
}

bool CPropDB::UseRegistry()
{
    ms_pfLoadRegistry = &CPropDB::LoadRegistry;
    ms_pfSaveRegistry = &CPropDB::SaveRegistry;
    return true;
}

YStr CPropDB::BuildAppDataFilename(const char* p_pkCompany, const char* p_pkApplication, const char* p_pkFileName,
                                   bool p_bMakeFolders)
{
    char vcFolder[MAX_PATH] = {};
    if (SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, vcFolder) != S_OK) {
        vcFolder[0] = 0;
    }
    const YStr sCompany = YStr(vcFolder) + "\\" + p_pkCompany;
    const YStr sApplication = sCompany + "\\" + p_pkApplication;
    if (p_bMakeFolders) {
        // Existing folders make these fail harmlessly.
        CreateDirectoryA(vcFolder, nullptr);
        CreateDirectoryA(sCompany.c_str(), nullptr);
        CreateDirectoryA(sApplication.c_str(), nullptr);
    }
    return sApplication + "\\" + p_pkFileName;
}
