#pragma once
// Text ids to display texts: a master file lists every id with its master
// text and longest length, translation files give each language's texts.
// Besides the normal mode, a ruler mode shows rows of "W" of the permitted
// length and an id mode shows the ids.
#include "wefa/wefaScriptLife.h"
#include "yem/yStr.h"
#include "zsl/zslBindCall.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Weve {

class CCSVFile;

// Encodings, as scripts name them.
constexpr int32_t LE_Invalid = -1;
constexpr int32_t LE_ASCII = 0;
constexpr int32_t LE_UTF8 = 1;
constexpr int32_t LE_UNICODE16 = 2;
constexpr int32_t LE_UNICODE32 = 3;

class CLocalizer
{
public:
    static constexpr const char* kpkLogChannel = "Wefa.Locale";
    static constexpr int32_t kiNumBuckets = 1024;
    // Longer rulers would only make huge texts of a damaged master file.
    static constexpr int32_t kiMaxRulerLength = 4096;

    static CLocalizer& Get();
    static void ShutStatic();

    CLocalizer() = default;
    CLocalizer(const CLocalizer&) = delete;
    CLocalizer& operator=(const CLocalizer&) = delete;

    bool LoadMasterFile(const YStr& p_krFile);
    bool LoadTranslationFile(const YStr& p_krFile);
    bool SetLanguage(const YStr& p_krLanguageId);
    YStr GetCurrentLanguageID() const;
    int32_t GetCurrentEncodingType() const;
    void SetEncodingOverride(int32_t p_iMode) { m_iEncodingOverride = p_iMode; }
    int32_t GetEncodingOverride() const { return m_iEncodingOverride; }
    bool IsTranslated(int32_t p_iMasterIndex) const;
    YStr Translate(const YStr& p_krTextId) const;
    void SetNormalMode() { m_iMode = kiModeNormal; }
    void SetRulerMode() { m_iMode = kiModeRuler; }
    void SetIDMode() { m_iMode = kiModeId; }
    const YStr& GetLastError() const { return m_sLastError; }
    // The ids in hash order, for listing them.
    int32_t NumKeys() const { return m_iNumKeys; }
    bool GetKey(int32_t p_iIndex, YStr& po_rsKey) const;
    // The master text of the id at that place in hash order.
    bool GetKeyText(int32_t p_iIndex, YStr& po_rsText) const;
    int32_t NumMasterEntries() const { return static_cast<int32_t>(m_axMaster.size()); }
    // Script wrappers of the localiser die with it (ShutStatic).
    const CClassInstance::CLifePtr& GetScriptLife() const { return m_xScriptLife.Get(); }

private:
    static constexpr int32_t kiModeNormal = 0;
    static constexpr int32_t kiModeRuler = 1;
    static constexpr int32_t kiModeId = 2;

    struct SMasterEntry
    {
        YStr m_sText;
        int32_t m_iRulerLength = 0;
    };
    struct STranslation
    {
        YStr m_sLanguage;
        int32_t m_iEncoding = LE_ASCII;
        std::vector<YStr> m_asTexts;
    };
    using CBucket = std::vector<std::pair<YStr, int32_t>>;

    // -1 when the id is not in the hash.
    int32_t FindId(const YStr& p_krId) const;
    // The id and master index at that place in hash order; null beyond.
    const std::pair<YStr, int32_t>* FindKeyEntry(int32_t p_iIndex) const;
    void InsertId(const YStr& p_krId, int32_t p_iIndex);
    void Fail(const YStr& p_krMessage);
    bool ReadMasterLines(CCSVFile& p_rxFile, const YStr& p_krFile);
    bool ReadTranslationLines(CCSVFile& p_rxFile, const YStr& p_krFile, STranslation& p_rxTranslation);
    STranslation& TakeTranslation(const YStr& p_krLanguage, int32_t p_iEncoding);

    YStr m_sLastError{"no error"};
    std::vector<SMasterEntry> m_axMaster;
    std::vector<std::unique_ptr<STranslation>> m_axTranslations;
    STranslation* m_pxCurrent = nullptr;
    int32_t m_iMode = kiModeNormal;
    int32_t m_iEncodingOverride = LE_Invalid;
    int32_t m_iNumKeys = 0;
    CBucket m_axBuckets[kiNumBuckets];
    CScriptLife m_xScriptLife;

    static CLocalizer* ms_pxInstance;
};

}  // namespace Weve

template <>
struct CZslNativeLife<Weve::CLocalizer>
{
    static CClassInstance::CLifePtr Of(const Weve::CLocalizer* p_pkLocalizer) { return p_pkLocalizer->GetScriptLife(); }
};
