/*
 * Turns text ids into display texts through one shared CLocalizer. LoadMasterFile appends texts
 * and ruler lengths to m_axMaster and maps the ids to their indices there through hashed, sorted
 * buckets. Translation files must be loaded afterwards, since ids unknown to the master are
 * skipped; they fill one text array per language under the same indices. SetLanguage picks the
 * current array or a mode, and Translate then answers from the mode, the current language or the
 * master text. Load errors go through Fail, which logs them and keeps the latest.
 */
#include "wefa/wefaLocalizer.h"

#include "wefaCSVFile.h"
#include "yem/DynArray.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>

namespace Weve {

namespace {
constexpr const char* kpkLocMasterHeader = "Wefa Localization Master File";
constexpr const char* kpkLocFileHeader = "Wefa Localization File";

// Compares an entry with a bare id, as std::lower_bound needs. FindId and InsertId must share this
// order, or searches would miss ids that are present.
bool LocIdLess(const std::pair<YStr, int32_t>& p_krEntry, const YStr& p_krId)
{
    return p_krEntry.first.Compare(p_krId.c_str()) < 0;
}

int32_t LocBucketOf(const YStr& p_krId)
{
    // The mask picks a bucket evenly only if kiNumBuckets is a power of two. With 8 buckets, a
    // hash of 13 would land in 13 & 7 = 5.
    return static_cast<int32_t>(p_krId.Hash() & (CLocalizer::kiNumBuckets - 1));
}
}  // namespace

CLocalizer* CLocalizer::ms_pxInstance = nullptr;

// Made on first use. A call after ShutStatic makes a new, empty instance, and references obtained
// earlier are dead by then.
CLocalizer& CLocalizer::Get()
{
    if (ms_pxInstance == nullptr) {
        ms_pxInstance = new CLocalizer();
    }
    return *ms_pxInstance;
}

void CLocalizer::ShutStatic()
{
    delete ms_pxInstance;
    ms_pxInstance = nullptr;
}

void CLocalizer::Fail(const YStr& p_krMessage)
{
    YLogHook::Log(kpkLogChannel, kiLogError, "CLocalizer: Error: %s", p_krMessage.c_str());
    m_sLastError = p_krMessage;
}

int32_t CLocalizer::FindId(const YStr& p_krId) const
{
    const CBucket& rkBucket = m_axBuckets[LocBucketOf(p_krId)];
    auto it = std::lower_bound(rkBucket.begin(), rkBucket.end(), p_krId, LocIdLess);
    return it != rkBucket.end() && it->first.Compare(p_krId.c_str()) == 0 ? it->second : -1;
}

void CLocalizer::InsertId(const YStr& p_krId, int32_t p_iIndex)
{
    CBucket& rxBucket = m_axBuckets[LocBucketOf(p_krId)];
    auto it = std::lower_bound(rxBucket.begin(), rxBucket.end(), p_krId, LocIdLess);
    // A repeated id is not added again but pointed at the newer master entry. m_iNumKeys stays as
    // it is, so it keeps matching the sum of the bucket sizes, on which FindKeyEntry relies.
    if (it != rxBucket.end() && it->first.Compare(p_krId.c_str()) == 0) {
        it->second = p_iIndex;
        return;
    }
    rxBucket.insert(it, {p_krId, p_iIndex});
    ++m_iNumKeys;
}

bool CLocalizer::LoadMasterFile(const YStr& p_krFile)
{
    CCSVFile xFile;
    xFile.Open(p_krFile);
    std::vector<YStr> vsFields;
    xFile.ReadLine(vsFields);
    if (vsFields.size() != 4) {
        Fail(YStr::Create("Master file %s must have 4 rows; line 1 has %d", p_krFile.c_str(),
                          static_cast<int32_t>(vsFields.size())));
        return false;
    }
    if (vsFields[0] != kpkLocMasterHeader) {
        Fail("Master file Header not found");
        return false;
    }
    const bool bRead = ReadMasterLines(xFile, p_krFile);
    // Done even after a failed read, because the entries before the bad line stay in m_axMaster.
    // The text arrays must be as long as the master, since ReadTranslationLines indexes them with
    // whatever FindId returns.
    for (auto& rxTranslation : m_axTranslations) {
        rxTranslation->m_asTexts.resize(m_axMaster.size());
    }
    return bRead;
}

// Fields 0 to 2 are id, text and ruler length; the fourth must be present but is not read. The
// "rows" in the messages are the fields of one line.
bool CLocalizer::ReadMasterLines(CCSVFile& p_rxFile, const YStr& p_krFile)
{
    std::vector<YStr> vsFields;
    while (p_rxFile.ReadLine(vsFields)) {
        if (vsFields.empty()) {
            continue;
        }
        if (vsFields.size() != 4) {
            Fail(YStr::Create("Master file %s must have 4 rows; Line %d has %d", p_krFile.c_str(),
                              p_rxFile.GetLineNumber(), static_cast<int32_t>(vsFields.size())));
            return false;
        }
        int32_t iRuler = YTextToInt32(vsFields[2].c_str());
        if (iRuler > kiMaxRulerLength) {
            YLogHook::Log(kpkLogChannel, kiLogWarn, "ruler length %d of text id %s in file %s held at %d", iRuler,
                          vsFields[0].c_str(), p_krFile.c_str(), kiMaxRulerLength);
            iRuler = kiMaxRulerLength;
        }
        m_axMaster.push_back({vsFields[1], iRuler});
        InsertId(vsFields[0], static_cast<int32_t>(m_axMaster.size()) - 1);
    }
    return true;
}

// A language already present keeps its first encoding, and p_iEncoding is ignored. Translations
// are held by pointer, so m_pxCurrent and the returned reference stay valid when the vector grows.
CLocalizer::STranslation& CLocalizer::TakeTranslation(const YStr& p_krLanguage, int32_t p_iEncoding)
{
    for (auto& rxTranslation : m_axTranslations) {
        if (rxTranslation->m_sLanguage == p_krLanguage) {
            return *rxTranslation;
        }
    }
    auto pxNew = std::make_unique<STranslation>();
    pxNew->m_sLanguage = p_krLanguage;
    pxNew->m_iEncoding = p_iEncoding;
    pxNew->m_asTexts.resize(m_axMaster.size());
    m_axTranslations.push_back(std::move(pxNew));
    return *m_axTranslations.back();
}

bool CLocalizer::LoadTranslationFile(const YStr& p_krFile)
{
    CCSVFile xFile;
    xFile.Open(p_krFile);
    std::vector<YStr> vsFields;
    xFile.ReadLine(vsFields);
    if (vsFields.size() != 2) {
        Fail(YStr::Create("Localization file must have 2 rows; line 1 only %d (file %s)",
                          static_cast<int32_t>(vsFields.size()), p_krFile.c_str()));
        return false;
    }
    if (vsFields[0] != kpkLocFileHeader) {
        Fail(YStr::Create("CLocalizer: Error: Translation file header not found in file %s", p_krFile.c_str()));
        return false;
    }
    // The second header field looks like "de UTF8": language id, then encoding. TakeTranslation
    // comes after these checks, so a refused header adds no language.
    DynArray<YStr> vsParts;
    vsFields[1].Split(vsParts, " \t", true);
    if (vsParts.NumEntries() != 2) {
        Fail(YStr::Create("Localization file header must contain language id and encoding type (file %s)",
                          p_krFile.c_str()));
        return false;
    }
    const int32_t iEncoding = vsParts[1] == "ASCII" ? LE_ASCII : (vsParts[1] == "UTF8" ? LE_UTF8 : LE_Invalid);
    if (iEncoding == LE_Invalid) {
        Fail(YStr::Create("Unknown or unsupported encoding type %s (file %s)", vsParts[1].c_str(), p_krFile.c_str()));
        return false;
    }
    return ReadTranslationLines(xFile, p_krFile, TakeTranslation(vsParts[0], iEncoding));
}

bool CLocalizer::ReadTranslationLines(CCSVFile& p_rxFile, const YStr& p_krFile, STranslation& p_rxTranslation)
{
    std::vector<YStr> vsFields;
    while (p_rxFile.ReadLine(vsFields)) {
        if (vsFields.empty()) {
            continue;
        }
        if (vsFields.size() != 2) {
            Fail(YStr::Create("Translation file must have 2 rows; Line %d has %d (file %s)", p_rxFile.GetLineNumber(),
                              static_cast<int32_t>(vsFields.size()), p_krFile.c_str()));
            return false;
        }
        const int32_t iIndex = FindId(vsFields[0]);
        // An unknown id costs only its own line, while a wrong field count ends the load. Texts
        // stored before that stay.
        if (iIndex < 0) {
            YLogHook::Log(kpkLogChannel, kiLogWarn, "skipping unknown text id %s in file %s, Line %d",
                          vsFields[0].c_str(), p_krFile.c_str(), p_rxFile.GetLineNumber());
            continue;
        }
        p_rxTranslation.m_asTexts[static_cast<size_t>(iIndex)] = vsFields[1];
    }
    return true;
}

// Loaded languages are tried first, then the two mode names. "ww" and "id" switch the mode yet
// return false, so false alone does not mean that nothing changed; m_pxCurrent is left as it was.
bool CLocalizer::SetLanguage(const YStr& p_krLanguageId)
{
    for (auto& rxTranslation : m_axTranslations) {
        if (rxTranslation->m_sLanguage == p_krLanguageId) {
            m_pxCurrent = rxTranslation.get();
            return true;
        }
    }
    if (p_krLanguageId == "ww") {
        m_iMode = kiModeRuler;
    } else if (p_krLanguageId == "id") {
        m_iMode = kiModeId;
    }
    return false;
}

YStr CLocalizer::GetCurrentLanguageID() const
{
    return m_pxCurrent != nullptr ? m_pxCurrent->m_sLanguage : YStr();
}

int32_t CLocalizer::GetCurrentEncodingType() const
{
    if (m_iEncodingOverride != LE_Invalid) {
        return m_iEncodingOverride;
    }
    return m_pxCurrent != nullptr ? m_pxCurrent->m_iEncoding : LE_ASCII;
}

bool CLocalizer::IsTranslated(int32_t p_iMasterIndex) const
{
    return m_pxCurrent != nullptr && p_iMasterIndex >= 0 &&
           p_iMasterIndex < static_cast<int32_t>(m_pxCurrent->m_asTexts.size()) &&
           !m_pxCurrent->m_asTexts[static_cast<size_t>(p_iMasterIndex)].IsEmpty();
}

// An unknown id comes back unchanged, as does any id in id mode. A ruler length of 5 gives
// "WWWWW", and zero or less an empty string. With a current language, an untranslated entry gives
// an empty string, not the master text; IsTranslated tells the two apart.
YStr CLocalizer::Translate(const YStr& p_krTextId) const
{
    const int32_t iIndex = m_iMode == kiModeId ? -1 : FindId(p_krTextId);
    if (iIndex < 0) {
        return p_krTextId;
    }
    const size_t iAt = static_cast<size_t>(iIndex);
    if (m_iMode == kiModeRuler) {
        const int32_t iLength = m_axMaster[iAt].m_iRulerLength;
        return iLength > 0 ? YStr(std::string(static_cast<size_t>(iLength), 'W').c_str()) : YStr();
    }
    if (m_pxCurrent != nullptr) {
        return iAt < m_pxCurrent->m_asTexts.size() ? m_pxCurrent->m_asTexts[iAt] : YStr();
    }
    return m_axMaster[iAt].m_sText;
}

bool CLocalizer::GetKey(int32_t p_iIndex, YStr& po_rsKey) const
{
    const std::pair<YStr, int32_t>* pkEntry = FindKeyEntry(p_iIndex);
    if (pkEntry == nullptr) {
        return false;
    }
    po_rsKey = pkEntry->first;
    return true;
}

// Gives the master text whatever the language or mode, and leaves po_rsText untouched when it
// returns false.
bool CLocalizer::GetKeyText(int32_t p_iIndex, YStr& po_rsText) const
{
    const std::pair<YStr, int32_t>* pkEntry = FindKeyEntry(p_iIndex);
    if (pkEntry == nullptr || pkEntry->second < 0 || pkEntry->second >= NumMasterEntries()) {
        return false;
    }
    po_rsText = m_axMaster[static_cast<size_t>(pkEntry->second)].m_sText;
    return true;
}

// Numbers the keys bucket by bucket, not in file order. With bucket sizes 3, 0 and 4, index 4
// becomes 1 after the first bucket and picks the second entry of the third. The pointer may go
// stale at the next InsertId.
const std::pair<YStr, int32_t>* CLocalizer::FindKeyEntry(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= m_iNumKeys) {
        return nullptr;
    }
    int32_t iLeft = p_iIndex;
    for (const CBucket& rkBucket : m_axBuckets) {
        if (iLeft < static_cast<int32_t>(rkBucket.size())) {
            return &rkBucket[static_cast<size_t>(iLeft)];
        }
        iLeft -= static_cast<int32_t>(rkBucket.size());
    }
    return nullptr;
}

}  // namespace Weve
