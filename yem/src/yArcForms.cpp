#include "yem/yArc.h"

namespace {

// Beyond this a string buffer's size would not fit its 32-bit header.
const int32_t kiMostStrCount = 0x7FFFFF00;

void WriteStr(YArc& p_rxArc, const YStr& p_krStr)
{
    int32_t iCount = p_krStr.GetLength() + 1;
    DoYArc(p_rxArc, iCount);
    // Writing only reads from the buffer.
    p_rxArc.DoData(const_cast<char*>(p_krStr.c_str()), static_cast<uint32_t>(iCount));
}

// The buffer grows as bytes arrive, so a damaged count cannot make it huge.
void ReadStrText(YArc& p_rxArc, YStr& po_rxStr, int32_t p_iCount)
{
    int32_t iHave = 0;
    char* pcText = nullptr;
    do {
        const int32_t iRoom = iHave + YArc::GrowStep(iHave, p_iCount, 1);
        pcText = po_rxStr.GetBuffer(iRoom);
        iHave += p_rxArc.DoData(pcText + iHave, static_cast<uint32_t>(iRoom - iHave));
        if (iHave < iRoom) {
            break;
        }
    } while (iHave < p_iCount);
    // The stream's own zero may be missing in damaged data.
    pcText[iHave] = 0;
}

void ReadStr(YArc& p_rxArc, YStr& po_rxStr)
{
    int32_t iCount = 0;
    DoYArc(p_rxArc, iCount);
    if (!p_rxArc.Reading()) {
        return;
    }
    if (iCount < 1 || iCount > kiMostStrCount) {
        p_rxArc.Drop();
        return;
    }
    if (iCount == 1) {
        char cZero = 0;
        p_rxArc.DoData(&cZero, 1);
        po_rxStr.Empty();
        return;
    }
    ReadStrText(p_rxArc, po_rxStr, iCount);
}

}  // namespace

YArc& DoYArc(YArc& p_rxArc, bool& p_rbValue)
{
    uint8_t iByte = p_rbValue ? 1 : 0;
    if (p_rxArc.DoData(&iByte, 1) == 1 && p_rxArc.Reading()) {
        p_rbValue = iByte != 0;
    }
    return p_rxArc;
}

YArc& DoYArc(YArc& p_rxArc, YStr& p_rxStr)
{
    if (p_rxArc.Writing()) {
        WriteStr(p_rxArc, p_rxStr);
    } else if (p_rxArc.Reading()) {
        ReadStr(p_rxArc, p_rxStr);
    }
    return p_rxArc;
}

void YStr::DoYArc(YArc& p_rxArc)
{
    ::DoYArc(p_rxArc, *this);
}
