#pragma once
// The UI's localisation tables at start-up: the master and translation
// files named in "_lmflist.txt" and "_ltflist.txt" below the data root's
// texts folder, the language, and the optional check for missing
// translations. ILocalizer is the little the loading needs of the UI
// framework's localiser; CWefaLocalizer is that localiser behind it.
#include "yem/yStr.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Weve {
class CLocalizer;
}

namespace cln {

class ILocalizer
{
public:
    virtual ~ILocalizer() = default;

    virtual bool LoadMasterFile(const YStr& p_krPath) = 0;
    virtual bool LoadTranslationFile(const YStr& p_krPath) = 0;
    virtual void SetLanguage(const YStr& p_krLanguage) = 0;
    virtual int32_t GetMasterCount() const = 0;
    // Whether the master entry has a text in the selected language.
    virtual bool HasTranslation(int32_t p_iIndex) const = 0;
    virtual bool GetMasterText(int32_t p_iIndex, YStr& po_rsText) const = 0;
};

// The master text of an index counts the ids in hash order, as the
// master table does.
class CWefaLocalizer : public ILocalizer
{
public:
    explicit CWefaLocalizer(Weve::CLocalizer& p_rxLocalizer) : m_rxLocalizer(p_rxLocalizer) {}

    bool LoadMasterFile(const YStr& p_krPath) override;
    bool LoadTranslationFile(const YStr& p_krPath) override;
    void SetLanguage(const YStr& p_krLanguage) override;
    int32_t GetMasterCount() const override;
    bool HasTranslation(int32_t p_iIndex) const override;
    bool GetMasterText(int32_t p_iIndex, YStr& po_rsText) const override;

private:
    Weve::CLocalizer& m_rxLocalizer;
};

constexpr int32_t kiTextListMaxLine = 512;

// Each line of the list, trimmed; empty lines and lines starting with "#"
// are skipped, longer lines than 512 characters and names that would leave
// the data root are refused with a log line. A missing list gives nothing.
std::vector<YStr> ReadTextFileList(const YStr& p_krDataRoot, const char* p_pkListName);

// Loads both lists, selects the language and, when p_bCheck, logs every
// master text without a translation as "Missing translation: '%s'".
void LoadTextTables(ILocalizer& p_rxLocalizer, const YStr& p_krDataRoot, const YStr& p_krLanguage, bool p_bCheck);

// The localiser's master table: entries hashed by key into 1024 buckets;
// the running index counts bucket 0's entries first, in their order.
class CLocalizerTable
{
public:
    static constexpr int32_t kiBuckets = 1024;

    void Add(const YStr& p_krKey, const YStr& p_krText);
    bool GetTextByIndex(int32_t p_iIndex, YStr& po_rsText) const;
    int32_t Count() const;

private:
    struct CEntry
    {
        YStr m_sKey;
        YStr m_sText;
    };
    std::array<std::vector<CEntry>, kiBuckets> m_vxBuckets;
};

}  // namespace cln
