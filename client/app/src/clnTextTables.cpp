/*
 * Feeds a localiser from list files: each list is read line by line, every accepted line becomes a
 * path inside the data root, and the paths go to the localiser in list order, masters before
 * translations. The language is selected after both loads, and the optional check comes last
 * because it asks for texts in that language. CWefaLocalizer passes the calls on to a framework
 * object that it holds by reference and that must outlive it. CLocalizerTable stands apart from
 * this path.
 */
#include "clnTextTables.h"

#include "clnAppLog.h"
#include "wefa/wefaLocalizer.h"
#include "yem/yFileOpen.h"
#include "yem/yLog.h"
#include "yem/yPathFuncs.h"
#include "zem/zemLog.h"

#include <cstdio>
#include <cstring>

namespace cln {

namespace {

// One line of at most 512 characters; po_rbTooLong when it went on (the rest
// is read and dropped). False at the end of the file.
bool TextListReadLine(FILE* p_pxFile, YStr& po_rsLine, bool& po_rbTooLong)
{
    // Room for 512 characters, the newline and the closing zero, so a line of exactly 512 still
    // fits. A last line without a newline is accepted up to the same length.
    char vcBuffer[kiTextListMaxLine + 2];
    po_rbTooLong = false;
    if (std::fgets(vcBuffer, sizeof(vcBuffer), p_pxFile) == nullptr) {
        return false;
    }
    po_rsLine = YStr(vcBuffer);
    if (std::strchr(vcBuffer, '\n') != nullptr || std::strlen(vcBuffer) <= static_cast<size_t>(kiTextListMaxLine)) {
        return true;
    }
    po_rbTooLong = true;
    // Reads on to the newline or the end of the file, so that the next call starts at a new line
    // and not inside this one.
    while (std::strchr(vcBuffer, '\n') == nullptr && std::fgets(vcBuffer, sizeof(vcBuffer), p_pxFile) != nullptr) {
    }
    return true;
}

}  // namespace

std::vector<YStr> ReadTextFileList(const YStr& p_krDataRoot, const char* p_pkListName)
{
    std::vector<YStr> vsFiles;
    const YStr sList = p_krDataRoot + "/data/base/texts/" + p_pkListName;
    FILE* pxFile = yfopen(sList.c_str(), "r");
    if (pxFile == nullptr) {
        return vsFiles;
    }
    YStr sLine;
    bool bTooLong = false;
    while (TextListReadLine(pxFile, sLine, bTooLong)) {
        sLine.TrimLeft(" \t\r\n");
        sLine.TrimRight(" \t\r\n");
        if (sLine.IsEmpty() || sLine.c_str()[0] == '#') {
            continue;
        }
        // The line is appended to the data root: its leading separators
        // name no other root.
        sLine.TrimLeft("/\\");
        YStr sPath;
        // The length is tested first, so a cut line is never resolved to a path. A refused line
        // costs only itself; the list goes on.
        if (bTooLong || !YConfinePath(p_krDataRoot.c_str(), sLine.c_str(), sPath)) {
            ZEM::LogPrint(kpkAppChannel, kiLogWarn, "%s: line '%s' refused", p_pkListName, sLine.c_str());
            continue;
        }
        vsFiles.push_back(sPath);
    }
    yfclose(pxFile);
    return vsFiles;
}

void LoadTextTables(ILocalizer& p_rxLocalizer, const YStr& p_krDataRoot, const YStr& p_krLanguage, bool p_bCheck)
{
    for (const YStr& krPath : ReadTextFileList(p_krDataRoot, "_lmflist.txt")) {
        p_rxLocalizer.LoadMasterFile(krPath);
    }
    for (const YStr& krPath : ReadTextFileList(p_krDataRoot, "_ltflist.txt")) {
        p_rxLocalizer.LoadTranslationFile(krPath);
    }
    p_rxLocalizer.SetLanguage(p_krLanguage);
    if (!p_bCheck) {
        return;
    }
    const int32_t iCount = p_rxLocalizer.GetMasterCount();
    for (int32_t i = 0; i < iCount; ++i) {
        YStr sText;
        if (!p_rxLocalizer.HasTranslation(i) && p_rxLocalizer.GetMasterText(i, sText)) {
            ZEM::LogPrint(kpkAppChannel, kiLogError, "Missing translation: '%s'", sText.c_str());
        }
    }
}

bool CWefaLocalizer::LoadMasterFile(const YStr& p_krPath)
{
    return m_rxLocalizer.LoadMasterFile(p_krPath);
}

bool CWefaLocalizer::LoadTranslationFile(const YStr& p_krPath)
{
    return m_rxLocalizer.LoadTranslationFile(p_krPath);
}

void CWefaLocalizer::SetLanguage(const YStr& p_krLanguage)
{
    // A language without a translation keeps the master texts.
    (void)m_rxLocalizer.SetLanguage(p_krLanguage);
}

int32_t CWefaLocalizer::GetMasterCount() const
{
    return m_rxLocalizer.NumMasterEntries();
}

bool CWefaLocalizer::HasTranslation(int32_t p_iIndex) const
{
    return m_rxLocalizer.IsTranslated(p_iIndex);
}

bool CWefaLocalizer::GetMasterText(int32_t p_iIndex, YStr& po_rsText) const
{
    return m_rxLocalizer.GetKeyText(p_iIndex, po_rsText);
}

// Hashes the key's bytes with the factor 31, wrapping at 32 bits: "ab" gives 97 * 31 + 98 = 3105,
// and 3105 % 1024 puts it in bucket 33. A key added twice gives two entries.
void CLocalizerTable::Add(const YStr& p_krKey, const YStr& p_krText)
{
    uint32_t iHash = 0;
    for (const char* pkChar = p_krKey.c_str(); *pkChar != 0; ++pkChar) {
        iHash = iHash * 31u + static_cast<uint8_t>(*pkChar);
    }
    m_vxBuckets[iHash % kiBuckets].push_back({p_krKey, p_krText});
}

// Takes each bucket's size off the index until the rest falls inside a bucket. With 2, 0 and 3
// entries in the first three, index 3 leaves 1 and gives the second entry of bucket 2. An index
// out of range leaves po_rsText as it was.
bool CLocalizerTable::GetTextByIndex(int32_t p_iIndex, YStr& po_rsText) const
{
    if (p_iIndex < 0) {
        return false;
    }
    size_t iLeft = static_cast<size_t>(p_iIndex);
    for (const std::vector<CEntry>& krBucket : m_vxBuckets) {
        if (iLeft < krBucket.size()) {
            po_rsText = krBucket[iLeft].m_sText;
            return true;
        }
        iLeft -= krBucket.size();
    }
    return false;
}

int32_t CLocalizerTable::Count() const
{
    size_t iCount = 0;
    for (const std::vector<CEntry>& krBucket : m_vxBuckets) {
        iCount += krBucket.size();
    }
    return static_cast<int32_t>(iCount);
}

}  // namespace cln
