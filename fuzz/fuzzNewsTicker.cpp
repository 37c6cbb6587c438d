// News ticker records into the ticker window's help markup and the
// history's formatted text. The first bytes are the choices: the record's
// type (0-11, or 99 above 11), the sender (signed), the sender slot's type
// (human, AI, free); the rest holds the slot's name, the message and the
// user data, separated by bytes 1. Both texts are parsed as the windows
// parse them; for a human's chat line both must hold the name and the
// message only as text: no pictures, links or other tags, every non-blank
// byte shown.
#include "clnGui/clnGameUIHost.h"
#include "clnGui/clnNewsTickerText.h"
#include "clnGui/clnNewsTickerWindow.h"
#include "tlFuzzInput.h"
#include "wefa/wefaTextFloatDoc.h"
#include "wefa/wefaVemlParser.h"
#include "zem/zemLevelInfo.h"
#include "zem/zemPlayerSlot.h"

#include <memory>
#include <string>
#include <vector>

namespace {

class CNewsFuzzHost : public cln::IGameUIHost
{
public:
    const Weve::CVisualization* GetDesktopSkin() override { return nullptr; }
    bool GetPlayerColor(int32_t, int32_t, uint32_t&) override { return false; }
    int32_t GetSlotPlayer(int32_t) override { return -1; }
    Weve::CBitmapPtr ComposeCard(const YStr&) override { return Weve::CBitmapPtr(); }
    ZEM::CLevelInfo* GetLevelInfo() override { return &m_xLevel; }

    ZEM::CLevelInfo m_xLevel;
};

std::string NewsFuzzField(const std::string& p_krText, size_t& p_riPos)
{
    const size_t iEnd = p_krText.find('\x01', p_riPos);
    const std::string sField = p_krText.substr(p_riPos, iEnd == std::string::npos ? std::string::npos : iEnd - p_riPos);
    p_riPos = iEnd == std::string::npos ? p_krText.size() : iEnd + 1;
    return sField;
}

std::string NewsFuzzShownBytes(const std::string& p_krText)
{
    std::string sOut;
    for (const char cByte : p_krText) {
        if (static_cast<unsigned char>(cByte) > 0x20) {
            sOut += cByte;
        }
    }
    return sOut;
}

// Formatted text that must hold plain text only; gives its shown bytes.
std::string NewsFuzzPlainShown(const YStr& p_krMarkup)
{
    Weve::CTextFloatDocument xDoc;
    xDoc.Parse(p_krMarkup.c_str(), false);
    std::string sShown;
    for (int32_t i = 0; i < xDoc.NumItems(); ++i) {
        const Weve::CTextFloatItem& krItem = xDoc.GetItem(i);
        if (krItem.IsPicture() || krItem.m_iLink != 0) {
            __builtin_trap();
        }
        if (krItem.m_iType == Weve::TFT_Text) {
            sShown.append(krItem.m_sText.c_str(), static_cast<size_t>(krItem.m_sText.GetLength()));
        }
    }
    return NewsFuzzShownBytes(sShown);
}

// The window's document: a colour span holding the name, then text; the
// view hands every text run to the formatted text as it is.
std::string NewsFuzzVemlShown(const Weve::CVemlNode& p_krNode)
{
    const int32_t iKind = p_krNode.GetKind();
    if (iKind != Weve::VT_Root && iKind != Weve::VT_Color && iKind != Weve::VT_Text) {
        __builtin_trap();
    }
    std::string sShown;
    if (iKind == Weve::VT_Text) {
        for (const YStr& krRun : p_krNode.GetArgs()) {
            sShown += NewsFuzzPlainShown(krRun);
        }
    }
    for (int32_t i = 0; i < p_krNode.NumChildren(); ++i) {
        sShown += NewsFuzzVemlShown(*p_krNode.GetChild(i));
    }
    return sShown;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    static CNewsFuzzHost s_xHost;
    cln::IGameUIHost::Set(&s_xHost);
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    ZEM::CNewsTickerData xData;
    const uint8_t iType = xIn.Byte();
    xData.m_dwNTType = iType <= ZEM::NTT_Gameplay ? iType : 99;
    xData.m_iSenderOwner = static_cast<int8_t>(xIn.Byte());
    static const char* const kapkTypes[3] = {"human", "ai_hard", "invalid"};
    const char* pkSlotType = kapkTypes[xIn.Byte() % 3];
    std::string sRest = xIn.RestText();
    sRest.resize(std::char_traits<char>::length(sRest.c_str()));
    size_t iPos = 0;
    const std::string sName = NewsFuzzField(sRest, iPos);
    xData.m_sMsg = NewsFuzzField(sRest, iPos).c_str();
    xData.m_sUserData = NewsFuzzField(sRest, iPos).c_str();
    ZEM::CPlayerSlot* pxSlot = s_xHost.m_xLevel.GetPlayerSlot(xData.m_iSenderOwner);
    if (pxSlot != nullptr) {
        pxSlot->SetName(sName.c_str());
        pxSlot->SetType(pkSlotType);
    }

    const cln::SNewsTickerTexts xTexts = cln::BuildNewsTickerTexts(xData);
    std::vector<Weve::STextFloatImage> axTable;
    const YStr sWindow = cln::CNewsTickerWindow::BuildWindowText(xData, axTable);
    Weve::CVemlParser xParser;
    std::unique_ptr<Weve::CVemlDocument> pxDoc(xParser.Parse(sWindow.c_str()));
    Weve::CTextFloatDocument xHistory;
    xHistory.Parse(xTexts.m_sHistory.c_str(), true);

    const bool bHumanChat = xData.m_dwNTType == ZEM::NTT_Chat && pxSlot != nullptr && pxSlot->IsHuman();
    if (bHumanChat) {
        const std::string sSeparator = !sName.empty() && sName[0] == '_' ? "_NT_ACTOR_TEXT_SEPARATOR" : "";
        const std::string sExpected = NewsFuzzShownBytes(sName + sSeparator + xData.m_sMsg.c_str());
        if (xParser.GetErrorLine() != -1 || NewsFuzzVemlShown(pxDoc->GetRoot()) != sExpected ||
            NewsFuzzPlainShown(xTexts.m_sHistory) != sExpected) {
            __builtin_trap();
        }
    }
    cln::IGameUIHost::Set(nullptr);
    return 0;
}
