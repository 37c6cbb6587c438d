// The texts of a news ticker record and the ticker's fonts and colours.
#include "clnGui/clnNewsTickerText.h"

#include "clnGui/clnGameUIHost.h"
#include "clnGui/clnTooltipTable.h"
#include "clnGui/clnUIFloatBox.h"
#include "wefa/wefaBmpFont.h"
#include "wefa/wefaLocalizer.h"
#include "wefa/wefaVisualization.h"
#include "zem/zemLevelInfo.h"
#include "zem/zemPlayerSlot.h"

namespace cln {

namespace {

// Turns a news ticker record into two markup texts, one for the notice window and one for the
// history, and also supplies its icon spec and the style of the box that shows it.
// BuildNewsTickerTexts adds a sender prefix where one applies and then the message, both through a
// builder that writes the two texts side by side. The texts refer to colours by name, such as a
// sender's number or "quest_new". DefineNewsTickerStyle has to define those same names in the box,
// so the two must be changed together.
constexpr const char* kpkNewsSeparator = "_NT_ACTOR_TEXT_SEPARATOR";
constexpr int32_t kiNewsColorWord = 2;
constexpr int32_t kiNewsPlayers = 8;
constexpr int32_t kiNewsBoldWeight = 10;
// One size for each of the font numbers 0 to 5, used only when the skin supplies no font.
constexpr int32_t kaiNewsFallbackSizes[6] = {14, 22, 21, 20, 19, 16};

YStr NewsTranslate(const YStr& p_krId)
{
    return Weve::CLocalizer::Get().Translate(p_krId);
}

// Builds both markups at once: markup pieces as they are (the history with
// its own colour codes), text pieces escaped for each.
class CNewsTextBuilder
{
public:
    void Markup(const YStr& p_krMarkup)
    {
        m_xTexts.m_sVeml += p_krMarkup;
        // The codes are shortened in a copy, so the window's text keeps the long form. For example
        // "\{color 3} " becomes "\{co3} " in the history, and the closing code becomes "\{cp}".
        YStr sHistory = p_krMarkup;
        sHistory.Replace("\\{color ", "\\{co");
        sHistory.Replace("\\{/color}", "\\{cp}");
        m_xTexts.m_sHistory += sHistory;
    }
    // The view hands help-markup text on to the formatted text as it is,
    // so the window's text is escaped for both.
    void Text(const YStr& p_krText)
    {
        const YStr sPlain = Weve::CTextFloatDocument::EscapeText(p_krText);
        // The window's text passes through one more reader, so the backslashes still present after
        // the first escaping are doubled here. The history takes the first result alone.
        m_xTexts.m_sVeml += EscapeVemlText(sPlain);
        m_xTexts.m_sHistory += sPlain;
    }
    // The reference lives only as long as the builder; BuildNewsTickerTexts returns a copy.
    const SNewsTickerTexts& Get() const { return m_xTexts; }

private:
    SNewsTickerTexts m_xTexts;
};

// Gives null when there is no host, no level or no such slot, so callers have one case to check.
const ZEM::CPlayerSlot* NewsSenderSlot(int32_t p_iSender)
{
    IGameUIHost* pxHost = IGameUIHost::Get();
    ZEM::CLevelInfo* pxLevel = pxHost != nullptr ? pxHost->GetLevelInfo() : nullptr;
    return pxLevel != nullptr ? pxLevel->GetPlayerSlot(p_iSender) : nullptr;
}

// True when the message part is the AI's localised message.
bool BuildChatPrefix(const ZEM::CNewsTickerData& p_krData, CNewsTextBuilder& p_rxOut)
{
    const ZEM::CPlayerSlot* pkSlot = NewsSenderSlot(p_krData.m_iSenderOwner);
    if (pkSlot == nullptr) {
        return false;
    }
    const YStr sName = pkSlot->GetName();
    // The sender's number is the colour's name; DefineNewsTickerStyle defines "0" to "7" for the
    // players.
    p_rxOut.Markup(YStr::Create("\\{color %d} ", p_krData.m_iSenderOwner));
    // A name starting with an underscore is a translation id: it is translated and followed by the
    // separator. Other names are shown as they are, without one. The length is tested first so
    // that an empty name is not indexed.
    if (sName.GetLength() > 0 && sName.GetAt(0) == '_') {
        p_rxOut.Text(NewsTranslate(sName));
        p_rxOut.Markup(NewsTranslate(kpkNewsSeparator) + " \\{/color}");
    } else {
        p_rxOut.Text(sName);
        p_rxOut.Markup("\\{/color}");
    }
    return pkSlot->IsAIPlayer();
}

void BuildMessage(const ZEM::CNewsTickerData& p_krData, CNewsTextBuilder& p_rxOut)
{
    static constexpr const char* kapkQuestColors[3] = {"quest_new", "quest_accomplished", "quest_unaccomplishable"};
    static constexpr const char* kapkQuestLabels[3] = {"_NT_QuestNew", "_NT_QuestAccomplished",
                                                       "_NT_QuestUnaccomplishable"};
    const uint32_t iType = p_krData.m_dwNTType;
    // The three quest types must be consecutive and in the order of both tables, because the
    // distance from NTT_Quest_New, 0 to 2, picks the colour and the label.
    if (iType >= ZEM::NTT_Quest_New && iType <= ZEM::NTT_Quest_Unaccomplishable) {
        const uint32_t iQuest = iType - ZEM::NTT_Quest_New;
        p_rxOut.Markup(YStr::Create("\\{color %s} ", kapkQuestColors[iQuest]) + NewsTranslate(kapkQuestLabels[iQuest]) +
                       NewsTranslate(kpkNewsSeparator) + " " + NewsTranslate(p_krData.m_sMsg) + " \\{/color}");
    } else if (iType == ZEM::NTT_Chat) {
        // Escaped, so codes typed into a chat line show up as text instead of formatting it.
        // Messages of the remaining types are markup and keep their codes.
        p_rxOut.Text(p_krData.m_sMsg);
    } else {
        p_rxOut.Markup(p_krData.m_sMsg);
    }
}

}  // namespace

YStr EscapeVemlText(const YStr& p_krText)
{
    YStr sOut = p_krText;
    sOut.Replace("\\", "\\\\");
    // Text ending in a backslash gets a space, so that the backslash does not run into markup
    // appended next. A single backslash thus becomes two and a space.
    if (sOut.GetLength() > 0 && sOut.GetAt(sOut.GetLength() - 1) == '\\') {
        sOut += ' ';
    }
    return sOut;
}

// A chat line is the player's own text unless an AI sent it; without a
// sender slot it counts as a player's.
SNewsTickerTexts BuildNewsTickerTexts(const ZEM::CNewsTickerData& p_krData)
{
    CNewsTextBuilder xOut;
    bool bAIMessage = false;
    // The builder only appends, so the prefix has to be written before the message. Types other
    // than chat and system get none.
    if (p_krData.m_dwNTType == ZEM::NTT_Chat) {
        bAIMessage = BuildChatPrefix(p_krData, xOut);
    } else if (p_krData.m_dwNTType == ZEM::NTT_System && p_krData.m_iSenderOwner == -1) {
        // Sender -1 uses the colour named "-1", which the style sets to the box's normal text
        // colour.
        xOut.Markup(YStr::Create("\\{color %d} ", p_krData.m_iSenderOwner) + NewsTranslate("_PN_SYSTEM") +
                    NewsTranslate(kpkNewsSeparator) + " \\{/color}");
    }
    if (bAIMessage) {
        xOut.Markup(CTooltipTable::GetLocalizedNewstickerMsg(p_krData.m_sMsg));
    } else {
        BuildMessage(p_krData, xOut);
    }
    return xOut.Get();
}

YStr NewsTickerIconSpec(const ZEM::CNewsTickerData& p_krData)
{
    // clang-format off
    static constexpr const char* kapkIcons[12] = {
        "chat", "attack", "economy", "diplomacy", "story", "info", "system", nullptr,
        "quest_new", "quest_accomplished", "quest_unaccomplishable", "info"};
    // clang-format on
    const uint32_t iType = p_krData.m_dwNTType;
    // A dialog scene carries its own icon spec and leaves before the table is read.
    if (iType == ZEM::NTT_DialogScene) {
        return p_krData.m_sUserData;
    }
    // Types from 12 upwards fall back to the system icon. Type 1 gives "24, layer
    // nticon_attack_normal".
    const char* pkIcon = iType < 12 ? kapkIcons[iType] : kapkIcons[ZEM::NTT_System];
    return YStr::Create("24, layer nticon_%s_normal", pkIcon);
}

// Can be called again on the same box: fonts and colours are cleared before they are defined anew.
void DefineNewsTickerStyle(Weve::CTextFloatBox& p_rxBox, bool p_bHistory)
{
    p_rxBox.ClearFonts();
    if (p_bHistory) {
        p_rxBox.ClearColors();
    }
    Weve::CDevAbstraction* pxDevice = p_rxBox.GetDevice();
    const Weve::CVisualization* pkSkin =
        pxDevice != nullptr ? Weve::CVisualizationMgr::Get().GetVisualization(pxDevice, p_rxBox.GetVisualizationId())
                            : nullptr;
    Weve::CFont* pxFont = pkSkin != nullptr ? pkSkin->GetFont(Weve::FONT_ToolTip) : nullptr;
    if (pxFont != nullptr) {
        Weve::SFontSpec xSpec;
        // The kind is checked before the cast, since only a bitmap font has this spec. Other kinds
        // pass on the values of a default spec.
        if (pxFont->GetKind() == Weve::kiFontKindBmp) {
            xSpec = static_cast<const Weve::CBmpFont*>(pxFont)->GetSpec();
        }
        p_rxBox.SetNamedFontObject(0, pxFont, "ToolTip", xSpec.m_iSize, xSpec.m_iWeight == kiNewsBoldWeight,
                                   (xSpec.m_iStyle & 1) != 0);
    }
    if (pkSkin != nullptr) {
        p_rxBox.SetTextColor(pkSkin->GetTextColor(Weve::TP_Normal));
    }
    // Depends on ClearFonts above: fonts left from an earlier call would keep the fallback from
    // being defined.
    if (p_rxBox.GetFontTable().NumFonts() == 0) {
        for (int32_t i = 0; i < 6; ++i) {
            p_rxBox.DefineFont(i, "Lucida Console", kaiNewsFallbackSizes[i], false, false);
        }
    }
    if (!p_bHistory) {
        p_rxBox.AppendFromNativeString("\\{ml10}\\{mr10}\\{al}\\{if0}\\{ps6}\\{ls1}\\{is8}\\{fn0}\\{dstext}\\{fn1}"
                                       "\\{dsh1}\\{fn2}\\{dsh2}\\{fn3}\\{dsh3}\\{fn4}\\{dsh4}\\{fn5}\\{dsh5}",
                                       false);
        // The history cleared its colours at the start; the window does so only here, after the
        // formatting string. Either way the definitions below start from an empty table.
        p_rxBox.ClearColors();
    }
    p_rxBox.DefColor("ds_actorcolor", YColor(255, 255, 0, 255));
    p_rxBox.DefColor("quest_new", YColor(255, 204, 0, 255));
    p_rxBox.DefColor("quest_accomplished", YColor(11, 220, 11, 255));
    p_rxBox.DefColor("quest_unaccomplishable", YColor(255, 40, 0, 255));
    // Reads the box's text colour, so the skin's colour must have been set above.
    p_rxBox.DefColor("-1", p_rxBox.GetTextColor());
    if (p_bHistory && pkSkin != nullptr) {
        p_rxBox.DefColor("giw_1", pkSkin->GetColor(Weve::COL_TextBoxText));
    }
    if (p_bHistory) {
        p_rxBox.DefColor("giw_2", YColor(132, 132, 132, 255));
    }
    IGameUIHost* pxHost = IGameUIHost::Get();
    for (int32_t i = 0; pxHost != nullptr && i < kiNewsPlayers; ++i) {
        uint32_t iColor = 0;
        // A slot for which the host has no colour leaves its number undefined. Without a host the
        // loop does not run at all.
        if (pxHost->GetPlayerColor(pxHost->GetSlotPlayer(i), kiNewsColorWord, iColor)) {
            p_rxBox.DefColor(YStr::Create("%d", i), LightenPlayerColor(iColor));
        }
    }
}

}  // namespace cln
