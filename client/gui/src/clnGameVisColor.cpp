// The colour texts of the skin definition file.
#include "clnGui/clnGameVisualization.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>

namespace cln {

namespace {
bool GameVisIsDigit(char p_cChar)
{
    return p_cChar >= '0' && p_cChar <= '9';
}

// The decimal number at the text, held at 256 so long digit runs stay bounded.
int32_t GameVisReadComponent(const char*& p_rpkText)
{
    int32_t iValue = 0;
    while (GameVisIsDigit(*p_rpkText)) {
        iValue = std::min(iValue * 10 + (*p_rpkText - '0'), 256);
        ++p_rpkText;
    }
    return iValue;
}
}  // namespace

YColor CGameVisualization::ParseColor(const YStr& p_krSpec)
{
    int32_t aiParts[4] = {0, 0, 0, 255};
    int32_t iFound = 0;
    const char* pkText = p_krSpec.c_str();
    while (*pkText != '\0' && !GameVisIsDigit(*pkText)) {
        ++pkText;
    }
    while (iFound < 4 && GameVisIsDigit(*pkText)) {
        aiParts[iFound++] = GameVisReadComponent(pkText);
        while (*pkText != '\0' && !GameVisIsDigit(*pkText)) {
            ++pkText;
        }
    }
    if (iFound < 3) {
        YLogHook::Log(kpkGameVisChannel, kiLogWarn, "Invalid color spec in UI vis: %s", p_krSpec.c_str());
    }
    return YColor(std::min(aiParts[0], 255), std::min(aiParts[1], 255), std::min(aiParts[2], 255),
                  std::min(aiParts[3], 255));
}

}  // namespace cln
