/*
 * Keeps two lookup tables: fonts by number and colours by name. Defining a font stores just its
 * description and drops the font held in that slot; GetFont creates it through the device on first
 * use and returns the caller's fallback when there is none. Each slot remembers whether the table
 * created its font, and only those are released. Colours lie in hash buckets sorted by name, so
 * defining and finding must use the same hash and order.
 */
#include "wefa/wefaTextTables.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <cinttypes>

namespace Weve {

namespace {
// clang-format off
struct STextTableColor { const char* m_pkName; int32_t m_iRed, m_iGreen, m_iBlue; };
const STextTableColor kaxTextTableColors[] = {
    {"1", 0, 0, 255},         {"2", 255, 0, 0},           {"3", 0, 255, 0},
    {"4", 255, 255, 0},       {"5", 0, 255, 255},         {"6", 255, 255, 255},
    {"red", 255, 0, 0},       {"blue", 0, 0, 255},        {"green", 0, 255, 0},
    {"yellow", 255, 255, 0},  {"pink", 255, 0, 255},      {"cyan", 0, 255, 255},
    {"white", 255, 255, 255}, {"black", 0, 0, 0},         {"lightred", 255, 120, 80},
    {"lightblue", 80, 120, 255}, {"lightgreen", 80, 255, 120},
};
// clang-format on

constexpr int32_t kiTextTableMaxIndex = 4096;
}  // namespace

// Empties the slot's font but keeps its description, so GetFont can create it again. A font handed
// in from outside is not owned, and its pointer is simply dropped.
void CTextFontTable::Forget(SEntry& p_rxEntry)
{
    if (p_rxEntry.m_bOwned && p_rxEntry.m_pxFont != nullptr && m_pxDevice != nullptr) {
        m_pxDevice->ReleaseFont(p_rxEntry.m_pxFont);
    }
    p_rxEntry.m_pxFont = nullptr;
    p_rxEntry.m_bOwned = false;
}

void CTextFontTable::DefineFont(int32_t p_iIndex, const YStr& p_krFace, int32_t p_iSize, bool p_bBold, bool p_bItalic)
{
    // Indices come from markup: a bound keeps a stray number from growing
    // the table without end.
    if (p_iIndex < 0 || p_iIndex >= kiTextTableMaxIndex) {
        return;
    }
    if (static_cast<size_t>(p_iIndex) >= m_axFonts.size()) {
        // Slots in between are filled with default entries: defining index 5 in a table of three
        // makes six slots.
        m_axFonts.resize(static_cast<size_t>(p_iIndex) + 1);
    }
    SEntry& rxEntry = m_axFonts[static_cast<size_t>(p_iIndex)];
    // Has to come before the new description: a font made from the old one is released, and
    // GetFont then builds a new one. Pointers to the released font must no longer be used.
    Forget(rxEntry);
    rxEntry.m_sFace = p_krFace;
    rxEntry.m_iSize = p_iSize;
    rxEntry.m_bBold = p_bBold;
    rxEntry.m_bItalic = p_bItalic;
}

void CTextFontTable::SetFontObject(int32_t p_iIndex, CFont* p_pxFont)
{
    DefineFont(p_iIndex, YStr(), -1, false, false);
    // DefineFont ignores an index out of bounds without telling, so the slot may not exist.
    if (p_iIndex < 0 || p_iIndex >= NumFonts()) {
        return;
    }
    SEntry& rxEntry = m_axFonts[static_cast<size_t>(p_iIndex)];
    // The address in full: a 64-bit pointer has more than eight digits.
    rxEntry.m_sFace =
        YStr::Create("%0*" PRIxPTR, static_cast<int>(sizeof(void*) * 2), reinterpret_cast<uintptr_t>(p_pxFont));
    // DefineFont left m_bOwned false, so the table uses this font but does not release it.
    rxEntry.m_pxFont = p_pxFont;
}

void CTextFontTable::SetNamedFontObject(int32_t p_iIndex, CFont* p_pxFont, const YStr& p_krFace, int32_t p_iSize,
                                        bool p_bBold, bool p_bItalic)
{
    SetFontObject(p_iIndex, p_pxFont);
    if (p_iIndex >= 0 && p_iIndex < NumFonts()) {
        SEntry& rxEntry = m_axFonts[static_cast<size_t>(p_iIndex)];
        // Replaces the address that SetFontObject wrote as the face name with the real
        // description.
        rxEntry.m_sFace = p_krFace;
        rxEntry.m_iSize = p_iSize;
        rxEntry.m_bBold = p_bBold;
        rxEntry.m_bItalic = p_bItalic;
    }
}

CFont* CTextFontTable::GetFont(int32_t p_iIndex, CFont* p_pxFallback)
{
    if (p_iIndex < 0 || p_iIndex >= NumFonts()) {
        return p_pxFallback;
    }
    SEntry& rxEntry = m_axFonts[static_cast<size_t>(p_iIndex)];
    // A failed creation is not remembered: the slot stays empty, the caller gets the fallback, and
    // the next call tries again.
    if (rxEntry.m_pxFont == nullptr && m_pxDevice != nullptr) {
        rxEntry.m_pxFont = m_pxDevice->CreateFont(rxEntry.m_iSize, rxEntry.m_sFace, 0, false, rxEntry.m_bBold ? 10 : 5,
                                                  rxEntry.m_bItalic ? 1 : 0);
        rxEntry.m_bOwned = rxEntry.m_pxFont != nullptr;
    }
    return rxEntry.m_pxFont != nullptr ? rxEntry.m_pxFont : p_pxFallback;
}

void CTextFontTable::ClearFonts()
{
    for (SEntry& rxEntry : m_axFonts) {
        // Owned fonts go back to the device before the entries holding their pointers disappear.
        Forget(rxEntry);
    }
    m_axFonts.clear();
}

void CTextFontTable::SetStandardFonts()
{
    DefineFont(0, "Tahoma", 12, false, false);
    DefineFont(1, "Tahoma", 14, false, false);
    DefineFont(2, "Tahoma", 18, false, false);
}

void CTextColorTable::DefColor(const YStr& p_krName, const YColor& p_krColor)
{
    // Masking in place of a modulo picks a valid bucket evenly only if kiBuckets is a power of
    // two.
    auto& raxBucket = m_axBuckets[p_krName.Hash() & (kiBuckets - 1)];
    const auto it =
        std::lower_bound(raxBucket.begin(), raxBucket.end(), p_krName,
                         [](const SEntry& p_krEntry, const YStr& p_krKey) { return p_krEntry.m_sName < p_krKey; });
    if (it != raxBucket.end() && it->m_sName == p_krName) {
        it->m_xColor = p_krColor;
    } else {
        // Inserting at the lower bound keeps the bucket sorted, which both binary searches depend
        // on.
        raxBucket.insert(it, SEntry{p_krName, p_krColor});
    }
}

YColor CTextColorTable::GetColor(const YStr& p_krName) const
{
    const auto& raxBucket = m_axBuckets[p_krName.Hash() & (kiBuckets - 1)];
    const auto it =
        std::lower_bound(raxBucket.begin(), raxBucket.end(), p_krName,
                         [](const SEntry& p_krEntry, const YStr& p_krKey) { return p_krEntry.m_sName < p_krKey; });
    if (it != raxBucket.end() && it->m_sName == p_krName) {
        return it->m_xColor;
    }
    // An unknown name is logged on each lookup, and the caller still gets a usable colour.
    YLogHook::Log(YLogHook::kpkDebugger, kiLogError, "Unknown color '%s'", p_krName.c_str());
    return YColor(0xFF000000u);
}

void CTextColorTable::ClearColors()
{
    for (auto& raxBucket : m_axBuckets) {
        raxBucket.clear();
    }
}

void CTextColorTable::SetStandardColors()
{
    for (const STextTableColor& rkColor : kaxTextTableColors) {
        // Goes through DefColor, so a colour already defined under a standard name is overwritten
        // while other names stay.
        DefColor(rkColor.m_pkName, YColor(rkColor.m_iRed, rkColor.m_iGreen, rkColor.m_iBlue, 255));
    }
}

}  // namespace Weve
