/*
 * Turns printf-style calls into single text lines, filters them per named channel and hands them
 * to one replaceable output function. A module first registers its name and gets back an index
 * into a fixed table of channels, and that index then travels in the context of its writes. The
 * constructor fills the table and the flags from the config, and registering a new name writes
 * them back to the user layer. Registration runs under a lock, while writing takes none and reads
 * the output function from an atomic.
 */
#include "yem/yLog.h"

#include "yem/yConfig.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const kpkDefaultLevelKey = "YLog/Settings/DefaultLevel";
const char* const kpkStoreDefaultsKey = "YLog/Settings/StoreDefaultLevels";
const char* const kpkPrependExeKey = "YLog/Settings/PrependExeName";
const char* const kpkModulesGroup = "YLog/Modules";

struct CLevelName
{
    int32_t m_iLevel;
    const char* m_pkName;
};

// Searched in both directions. kiLogNothing has no row because both lookups fall back to it: the
// word "Nothing" matches no entry and so yields kiLogNothing, which LevelName turns into "Nothing"
// again.
const CLevelName kaxLevelNames[] = {
    {kiLogAll, "LogAll"}, {kiLogSpam, "Spam"},   {kiLogInfo, "Info"},
    {kiLogWarn, "Warn"},  {kiLogError, "Error"}, {kiLogDefault, "Default"},
};

// Copies at most p_iMax characters and terminates.
void CopyCut(char* po_pcDest, const char* p_pkSource, size_t p_iMax)
{
    // strnlen bounds the read as well, so the source needs no terminator within p_iMax characters.
    // The target must hold p_iMax + 1 bytes.
    const size_t iLen = strnlen(p_pkSource, p_iMax);
    std::memcpy(po_pcDest, p_pkSource, iLen);
    po_pcDest[iLen] = 0;
}

// Appends to the line, which never grows beyond YLog::kiMaxLineChars.
void AppendV(char* p_pcLine, int32_t& p_riLen, const char* p_pkFormat, va_list p_xArgs)
{
    // The extra one is the terminator's place, so the buffer must hold kiMaxLineChars + 1 bytes.
    // On a full line only that byte is left, and further appends change nothing.
    const size_t iRoom = static_cast<size_t>(YLog::kiMaxLineChars - p_riLen) + 1;
    const int iWritten = std::vsnprintf(p_pcLine + p_riLen, iRoom, p_pkFormat, p_xArgs);
    if (iWritten > 0) {
        // vsnprintf returns the length the uncut text would have had, hence the 64-bit sum and the
        // cap. With room for 10 characters and a text of 25, the line grows by 10.
        const int64_t iLen = static_cast<int64_t>(p_riLen) + iWritten;
        p_riLen = iLen < YLog::kiMaxLineChars ? static_cast<int32_t>(iLen) : YLog::kiMaxLineChars;
    }
    // Some C runtimes leave a cut text unterminated, others a failed one.
    p_pcLine[p_riLen] = 0;
}

void Append(char* p_pcLine, int32_t& p_riLen, const char* p_pkFormat, ...) YSTR_PRINTF_FORMAT(3, 4);

void Append(char* p_pcLine, int32_t& p_riLen, const char* p_pkFormat, ...)
{
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    AppendV(p_pcLine, p_riLen, p_pkFormat, xArgs);
    va_end(xArgs);
}

}  // namespace

YLog::YLog(YConfig* p_pxConfig, const char* p_pkExePath, OutputFunc p_pfOutput)
    : m_pxChannels(new CChannel[kiMaxChannels]), m_pxConfig(p_pxConfig), m_pfOutput(p_pfOutput)
{
    CopyCut(m_vcExeName, ExeNameOf(p_pkExePath).c_str(), kiMaxExeNameChars);
    LoadSettings();
}

YLog::~YLog()
{
    if (m_bSavePending) {
        SaveSettings();
    }
}

// ---- levels ----

int32_t YLog::LevelFromName(const char* p_pkName)
{
    for (const CLevelName& krEntry : kaxLevelNames) {
        if (p_pkName != nullptr && YStr(krEntry.m_pkName).CompareNoCase(p_pkName) == 0) {
            return krEntry.m_iLevel;
        }
    }
    return kiLogNothing;
}

const char* YLog::LevelName(int32_t p_iLevel)
{
    for (const CLevelName& krEntry : kaxLevelNames) {
        if (krEntry.m_iLevel == p_iLevel) {
            return krEntry.m_pkName;
        }
    }
    return "Nothing";
}

const char* YLog::LevelText(int32_t p_iLevel)
{
    // Indexed by the distance from kiLogSpam, so the levels from spam to error must stay
    // consecutive and in this order. The equal width of the texts keeps the lines aligned.
    static const char* const s_vpkTexts[] = {"SPAM ", "INFO ", "WARN ", "ERROR"};
    return p_iLevel >= kiLogSpam && p_iLevel <= kiLogError ? s_vpkTexts[p_iLevel - kiLogSpam] : "INVALID";
}

YStr YLog::ExeNameOf(const char* p_pkPath)
{
    YStr sName(p_pkPath);
    // Cutting at each separator in turn copes with mixed paths: "C:\bin/tools\game.exe" becomes
    // "tools\game.exe", then "game.exe" and finally "game".
    sName = sName.Mid(sName.FindRev('/') + 1);
    sName = sName.Mid(sName.FindRev('\\') + 1);
    const int32_t iLen = sName.GetLength();
    if (iLen >= 4 && sName.Right(4) == ".exe") {
        sName = sName.Left(iLen - 4);
    }
    return sName;
}

// ---- channels ----

int32_t YLog::GetThreshold(int32_t p_iChannel) const
{
    return p_iChannel >= 0 && p_iChannel < kiMaxChannels ? m_pxChannels[p_iChannel].m_iThreshold : kiLogDefault;
}

const char* YLog::GetModuleName(int32_t p_iChannel) const
{
    return p_iChannel >= 0 && p_iChannel < kiMaxChannels ? m_pxChannels[p_iChannel].m_vcName : "";
}

// Does not check the index: the caller must pass one from 0 to kiMaxChannels - 1.
void YLog::SetChannel(int32_t p_iIndex, const char* p_pkName, int32_t p_iThreshold)
{
    CopyCut(m_pxChannels[p_iIndex].m_vcName, p_pkName, kiMaxNameChars);
    m_pxChannels[p_iIndex].m_iThreshold = p_iThreshold;
}

// Returns the index of the name's record, or -1 if the name is new and the table is full.
// po_rbAdded tells a new record from one that was already there.
int32_t YLog::FindOrAdd(const char* p_pkName, bool& po_rbAdded)
{
    po_rbAdded = false;
    char vcName[kiMaxNameChars + 1];
    // The table holds cut names, so the cut has to come before the comparison. Two names that
    // differ only after kiMaxNameChars characters share one channel.
    CopyCut(vcName, p_pkName, kiMaxNameChars);
    int32_t iFree = -1;
    for (int32_t i = 0; i < kiMaxChannels; ++i) {
        const char* pkName = m_pxChannels[i].m_vcName;
        if (std::strcmp(pkName, vcName) == 0) {
            return i;
        }
        // Only remembered here, since the name itself may still follow in a later record.
        if (iFree < 0 && pkName[0] == 0) {
            iFree = i;
        }
    }
    if (iFree >= 0) {
        SetChannel(iFree, vcName, kiLogDefault);
        po_rbAdded = true;
    }
    return iFree;
}

int32_t YLog::AddModule(const char* p_pkName)
{
    // An empty name marks a free record.
    if (p_pkName == nullptr || p_pkName[0] == 0) {
        return -1;
    }
    // Held over both the search and the save, so two threads that register the same name get the
    // same index.
    std::lock_guard<std::mutex> xGuard(m_xRegisterLock);
    bool bAdded = false;
    const int32_t iIndex = FindOrAdd(p_pkName, bAdded);
    // A new channel starts at kiLogDefault, so its name reaches the config only if
    // m_bStoreDefaultLevels is set.
    if (bAdded) {
        m_bSavePending = true;
        SaveSettings();
    }
    return iIndex;
}

// ---- lines ----

bool YLog::Passes(const YLogContext& p_krContext) const
{
    // WriteV relies on this range check, as it indexes the table with the same channel number
    // afterwards.
    if (p_krContext.m_iChannel < 0 || p_krContext.m_iChannel >= kiMaxChannels) {
        return false;
    }
    const int32_t iThreshold = m_pxChannels[p_krContext.m_iChannel].m_iThreshold;
    // kiLogDefault stands for m_iDefaultLevel on either side. If that is kiLogWarn, a channel left
    // at kiLogDefault passes an error line and stops an info line.
    const int32_t iPass = iThreshold == kiLogDefault ? m_iDefaultLevel : iThreshold;
    const int32_t iLevel = p_krContext.m_iLevel == kiLogDefault ? m_iDefaultLevel : p_krContext.m_iLevel;
    return iLevel >= iPass;
}

int32_t YLog::Write(const YLogContext& p_krContext, const char* p_pkFormat, ...)
{
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    WriteV(p_krContext, p_pkFormat, xArgs);
    va_end(xArgs);
    return 0;
}

int32_t YLog::WriteV(const YLogContext& p_krContext, const char* p_pkFormat, va_list p_xArgs)
{
    // Loaded once, so that the pointer tested is the pointer called even if SetOutput swaps it
    // meanwhile.
    const OutputFunc pfOutput = m_pfOutput.load();
    if (pfOutput == nullptr || !Passes(p_krContext)) {
        return 0;
    }
    // One line per call: network threads print at the same time as the main thread.
    char vcLine[kiMaxLineChars + 1];
    int32_t iLen = 0;
    const char* pkChannel = m_pxChannels[p_krContext.m_iChannel].m_vcName;
    const char* pkLevel = LevelText(p_krContext.m_iLevel);
    if (m_bPrependExeName) {
        Append(vcLine, iLen, "%s %s %s:", m_vcExeName, pkChannel, pkLevel);
    } else {
        Append(vcLine, iLen, "%s %s:", pkChannel, pkLevel);
    }
    AppendV(vcLine, iLen, p_pkFormat != nullptr ? p_pkFormat : "", p_xArgs);
    if (p_krContext.m_pkFile != nullptr) {
        Append(vcLine, iLen, "  (%s,%d)", p_krContext.m_pkFile, p_krContext.m_iLine);
    }
    pfOutput(vcLine);
    return 0;
}

YLog::OutputFunc YLog::SetOutput(OutputFunc p_pfOutput)
{
    // The caller gets the previous function and can put it back later. A null function turns
    // output off.
    return m_pfOutput.exchange(p_pfOutput);
}

// ---- settings ----

void YLog::LoadSettings()
{
    if (m_pxConfig == nullptr) {
        return;
    }
    // A missing key counts as "Error". An unknown word such as "loud" becomes kiLogNothing and is
    // stored as "Nothing" below.
    m_iDefaultLevel = LevelFromName(m_pxConfig->GetS(kpkDefaultLevelKey, "Error").c_str());
    // Normalises the spelling, or a word that names no level.
    m_pxConfig->SetS(kpkDefaultLevelKey, LevelName(m_iDefaultLevel), YConfig::kiUserLayer);
    m_bStoreDefaultLevels = m_pxConfig->GetB(kpkStoreDefaultsKey, false);
    m_bPrependExeName = m_pxConfig->GetB(kpkPrependExeKey, false);
    LoadModules();
}

void YLog::LoadModules()
{
    const CPropDB::CNode* pkGroup = m_pxConfig->FindNode(kpkModulesGroup, YConfig::kiAnyLayer, false);
    int32_t iRecord = 0;
    for (int32_t i = 0; pkGroup != nullptr && i < pkGroup->NumChildren() && iRecord < kiMaxChannels; ++i) {
        const CPropDB::CNode* pkEntry = pkGroup->GetChild(i);
        // A second entry of a name could never be reached by registration.
        bool bAdded = false;
        // An empty name has to be passed over, because FindOrAdd would take a free record for its
        // match.
        const int32_t iIndex = pkEntry->Name().IsEmpty() ? -1 : FindOrAdd(pkEntry->Name().c_str(), bAdded);
        // Only the first entry of a name sets the threshold; later ones find the record already
        // present.
        if (bAdded) {
            m_pxChannels[iIndex].m_iThreshold = LevelFromName(pkEntry->Value().c_str());
            ++iRecord;
        }
    }
}

void YLog::SaveSettings()
{
    m_bSavePending = false;
    if (m_pxConfig == nullptr) {
        return;
    }
    m_pxConfig->SetS(kpkDefaultLevelKey, LevelName(m_iDefaultLevel), YConfig::kiUserLayer);
    m_pxConfig->SetB(kpkStoreDefaultsKey, m_bStoreDefaultLevels, YConfig::kiUserLayer);
    m_pxConfig->SetB(kpkPrependExeKey, m_bPrependExeName, YConfig::kiUserLayer);
    SaveModules();
}

void YLog::SaveModules()
{
    CPropDB::CNode* pxGroup = nullptr;
    for (int32_t i = 0; i < kiMaxChannels; ++i) {
        const CChannel& krChannel = m_pxChannels[i];
        if (krChannel.m_vcName[0] == 0 || (krChannel.m_iThreshold == kiLogDefault && !m_bStoreDefaultLevels)) {
            continue;
        }
        // Fetched, and created if need be, only once there is a channel to store, so that no empty
        // group is made.
        if (pxGroup == nullptr) {
            pxGroup = m_pxConfig->FindNode(kpkModulesGroup, YConfig::kiUserLayer, true);
        }
        // The name is one child, even when it holds "/": the group is read
        // back child by child.
        if (pxGroup != nullptr) {
            pxGroup->SetValueS(YStr(krChannel.m_vcName), YStr(LevelName(krChannel.m_iThreshold)));
        }
    }
}
