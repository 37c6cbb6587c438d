#include "clnApp/clnAppTitle.h"

namespace cln {

YStr MakeWindowTitle(YRandom& p_rxRandom, const YStr& p_krVersion, const YStr& p_krBuild)
{
    YStr sTitle = kpkTitleWord;
    const uint32_t iLength = static_cast<uint32_t>(sTitle.GetLength());
    for (int32_t iRaised = 0; iRaised < 2;) {
        const int32_t iAt = static_cast<int32_t>((p_rxRandom.Rand() & 0x7fffu) % iLength);
        const char cChar = sTitle.GetAt(iAt);
        // A position already raised is drawn again, so two different
        // letters end up upper case.
        if (cChar >= 'a' && cChar <= 'z') {
            sTitle.SetAt(iAt, static_cast<char>(cChar - 'a' + 'A'));
            ++iRaised;
        }
    }
    sTitle += YStr("   ");
    sTitle += p_krVersion;
    sTitle += ' ';
    sTitle += p_krBuild;
    return sTitle;
}

}  // namespace cln
