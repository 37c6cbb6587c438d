/*
 * Reads and writes named settings in the user layer of a shared configuration. Reading goes
 * through Find, while writing and the work on sub-entries go through Make, which logs a warning
 * when it gets no node. Typed writes are turned into text and end in the string form of Set.
 * Changes are reported to the configuration through Modified, which marks the user layer.
 */
#include "zem/zemSettings.h"

#include "zem/zemLog.h"

#include "yem/yLog.h"

#include <cstdio>

namespace ZEM {

namespace {
const char* const kpkSettingsChannel = "Zem.Shared.Settings";
}

bool CSettings::Get(const YStr& p_krName, YStr& po_rsValue) const
{
    const CPropDB::CNode* pkNode = Find(p_krName);
    return pkNode != nullptr && pkNode->GetValue(YStr(), po_rsValue);
}

bool CSettings::Get(const YStr& p_krName, float& po_rfValue) const
{
    const CPropDB::CNode* pkNode = Find(p_krName);
    // The node delivers a double, so it is read into a local and narrowed; po_rfValue keeps the
    // caller's value, such as a default, when the lookup fails.
    double fValue = 0.0;
    if (pkNode == nullptr || !pkNode->GetValue(YStr(), fValue)) {
        return false;
    }
    po_rfValue = static_cast<float>(fValue);
    return true;
}

bool CSettings::Get(const YStr& p_krName, int32_t& po_riValue) const
{
    const CPropDB::CNode* pkNode = Find(p_krName);
    return pkNode != nullptr && pkNode->GetValue(YStr(), po_riValue);
}

bool CSettings::Get(const YStr& p_krName, uint32_t& po_riValue) const
{
    int32_t iValue = 0;
    if (!Get(p_krName, iValue)) {
        return false;
    }
    // Undoes the cast made by the unsigned Set: 4000000000 is stored as -294967296 and converts
    // back to 4000000000 here.
    po_riValue = static_cast<uint32_t>(iValue);
    return true;
}

void CSettings::Set(const YStr& p_krName, const YStr& p_krValue)
{
    CPropDB::CNode* pxNode = Make(p_krName);
    if (pxNode == nullptr) {
        return;
    }
    bool bChanged = false;
    pxNode->SetValueS(YStr(), p_krValue, &bChanged);
    // Writing the value a setting already has does not mark the layer as changed.
    if (bChanged) {
        Modified();
    }
}

void CSettings::Set(const YStr& p_krName, float p_fValue)
{
    // "%f" writes six decimals, so 0.1 is stored as "0.100000".
    Set(p_krName, YStr::Create("%f", static_cast<double>(p_fValue)));
}

void CSettings::Set(const YStr& p_krName, int32_t p_iValue)
{
    Set(p_krName, YStr::Create("%i", p_iValue));
}

void CSettings::Set(const YStr& p_krName, uint32_t p_iValue)
{
    Set(p_krName, static_cast<int32_t>(p_iValue));
}

int32_t CSettings::NumSubs(const YStr& p_krName)
{
    const CPropDB::CNode* pkNode = Make(p_krName);
    // A missing node counts as having no entries, so loops over the sub-entries simply do not run.
    return pkNode != nullptr ? pkNode->NumChildren() : 0;
}

YStr CSettings::GetSubName(const YStr& p_krName, int32_t p_iEntryIdx)
{
    const CPropDB::CNode* pkNode = Make(p_krName);
    const CPropDB::CNode* pkChild = pkNode != nullptr ? pkNode->GetChild(p_iEntryIdx) : nullptr;
    if (pkChild == nullptr) {
        // A missing node and an index without a child end in the same warning and an empty name.
        LogPrint(kpkSettingsChannel, kiLogWarn, "CSettings::GetSubName: '%s' has no entry %d", p_krName.c_str(),
                 p_iEntryIdx);
        return YStr();
    }
    return pkChild->Name();
}

void CSettings::Rem(const YStr& p_krName, int32_t p_iEntryIdx)
{
    CPropDB::CNode* pxNode = Make(p_krName);
    // The layer is marked as changed only after a child was really deleted.
    if (pxNode == nullptr || !pxNode->DeleteChild(p_iEntryIdx)) {
        LogPrint(kpkSettingsChannel, kiLogWarn, "CSettings::Rem: '%s' has no entry %d", p_krName.c_str(), p_iEntryIdx);
        return;
    }
    Modified();
}

void CSettings::RemAllSubs(const YStr& p_krName)
{
    CPropDB::CNode* pxNode = Make(p_krName);
    if (pxNode != nullptr) {
        pxNode->DeleteChildren();
    }
    // Marks the layer even when there was no node to empty.
    Modified();
}

void CSettings::Save()
{
    // Does nothing beyond marking the user layer as changed.
    Modified();
}

YStr CSettings::GetAppTempDir() const
{
    return m_rxConfig.GetTempPath();
}

YStr CSettings::GetUserSettingsDir() const
{
    const YStr& krPath = m_rxConfig.GetLayerPath(YConfig::kiUserLayer);
    YStr sFolder;
    YStr sFile;
    SplitPathLast(krPath, sFolder, sFile);
    // The folder has no trailing slash, and it is empty if the layer's path contains no slash.
    return sFolder;
}

CPropDB::CNode* CSettings::Find(const YStr& p_krName) const
{
    // Both lookups name the user layer explicitly; they differ in the last argument, false here
    // and true in Make.
    return m_rxConfig.FindNode(p_krName.c_str(), YConfig::kiUserLayer, false);
}

CPropDB::CNode* CSettings::Make(const YStr& p_krName)
{
    CPropDB::CNode* pxNode = m_rxConfig.FindNode(p_krName.c_str(), YConfig::kiUserLayer, true);
    if (pxNode == nullptr) {
        LogPrint(kpkSettingsChannel, kiLogWarn, "CSettings: no node for '%s'", p_krName.c_str());
    }
    return pxNode;
}

void CSettings::Modified()
{
    m_rxConfig.SetModified(YConfig::kiUserLayer);
}

// Splits at the last slash, which goes to neither part: "a/b/user.txt" gives "a/b" and "user.txt",
// and "a/" gives "a" and an empty string. po_rsFirst must not be the same string as p_krPath,
// because it is written before the second part is read.
void SplitPathLast(const YStr& p_krPath, YStr& po_rsFirst, YStr& po_rsLast)
{
    const int32_t iSlash = p_krPath.FindRev('/');
    if (iSlash < 0) {
        po_rsFirst = YStr();
        po_rsLast = p_krPath;
        return;
    }
    po_rsFirst = p_krPath.Mid(0, iSlash);
    po_rsLast = p_krPath.Mid(iSlash + 1);
}

}  // namespace ZEM
