#pragma once
// Settings access for scripts: every method works on the configuration's
// written layer (layer 3) by a path of group and key names joined by "/".
#include "yem/yConfig.h"
#include "yem/yStr.h"

#include <cstdint>

namespace ZEM {

class CSettings
{
public:
    explicit CSettings(YConfig& p_rxConfig) : m_rxConfig(p_rxConfig) {}
    // Over the program's configuration. (Windows)
    static CSettings Global();

    // False when the node is absent; the out value is then untouched.
    bool Get(const YStr& p_krName, YStr& po_rsValue) const;
    // "FLT_NEG_MIN" and "FLT_POS_MAX" read as the float extremes.
    bool Get(const YStr& p_krName, float& po_rfValue) const;
    bool Get(const YStr& p_krName, int32_t& po_riValue) const;
    bool Get(const YStr& p_krName, uint32_t& po_riValue) const;

    // Missing nodes are created; the layer is marked modified only when the
    // value changes.
    void Set(const YStr& p_krName, const YStr& p_krValue);
    void Set(const YStr& p_krName, float p_fValue);
    void Set(const YStr& p_krName, int32_t p_iValue);
    // Written as a signed integer: 4294967295 stores "-1".
    void Set(const YStr& p_krName, uint32_t p_iValue);

    // Creates the node when it is missing.
    int32_t NumSubs(const YStr& p_krName);
    // The empty text (logged) for an index outside the children.
    YStr GetSubName(const YStr& p_krName, int32_t p_iEntryIdx);
    // An index outside the children removes nothing (logged).
    void Rem(const YStr& p_krName, int32_t p_iEntryIdx);
    void RemAllSubs(const YStr& p_krName);
    // Marks the layer modified so that it is written back.
    void Save();

    YStr GetAppTempDir() const;
    YStr GetUserSettingsDir() const;

private:
    CPropDB::CNode* Find(const YStr& p_krName) const;
    CPropDB::CNode* Make(const YStr& p_krName);
    void Modified();

    YConfig& m_rxConfig;
};

// Splits at the last "/": "a/b/c" gives "a/b" and "c"; a path without "/"
// gives "" and the whole path.
void SplitPathLast(const YStr& p_krPath, YStr& po_rsFirst, YStr& po_rsLast);

}  // namespace ZEM
