/*
 * Turns one- or two-byte character codes into UTF-8 and, on builds without Windows, supplies a
 * host platform whose clipboard and cursor position live just inside the object.
 */
#include "wefa/wefaUIPlatform.h"

namespace Weve {

// Takes each byte as a code point of its own, high byte first. Bytes below 0x80 stay as they are,
// others become two: 0xE9 turns into 0xC3 0xA9.
YStr CUIPlatform::AnsiCharToUtf8(int32_t p_iCode)
{
    YStr sText;
    const int32_t aiBytes[] = {(p_iCode >> 8) & 0xFF, p_iCode & 0xFF};
    // Codes up to 0xFF start at the low byte, otherwise a zero character would precede the text.
    for (int32_t i = p_iCode > 0xFF ? 0 : 1; i < 2; ++i) {
        if (aiBytes[i] < 0x80) {
            sText += static_cast<char>(aiBytes[i]);
        } else {
            sText += static_cast<char>(0xC0 | (aiBytes[i] >> 6));
            sText += static_cast<char>(0x80 | (aiBytes[i] & 0x3F));
        }
    }
    return sText;
}

}  // namespace Weve

#ifndef _WIN32
#include <chrono>

namespace Weve {

namespace {
// Without Windows: a steady clock and an in-process clipboard, nothing else.
class CPortableUIPlatform : public CUIPlatform
{
public:
    uint64_t GetTimeMs() override
    {
        // A steady clock does not jump when the system time is set, but its zero point is
        // arbitrary, so just differences between two calls mean anything.
        const auto xSince = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(xSince).count());
    }
    uint8_t GetModifiers() override { return 0; }
    bool SetClipboardText(const YStr& p_krText) override
    {
        m_sClipboard = p_krText;
        return true;
    }
    YStr GetClipboardText() override { return m_sClipboard; }
    void ShowMessageBox(const YStr&, const YStr&) override {}
    YPnt GetCursorPos() override { return m_xCursor; }
    void SetCursorPos(const YPnt& p_krPos) override { m_xCursor = p_krPos; }
    YStr GetSettingsFolder() override { return YStr(); }

private:
    YStr m_sClipboard;
    YPnt m_xCursor;
};
}  // namespace

CUIPlatform* WefaMakeHostPlatform()
{
    return new CPortableUIPlatform();
}

}  // namespace Weve
#endif
