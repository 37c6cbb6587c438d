// Key names, modifier texts and display texts of accelerators.
#include "wefa/wefaAccelerator.h"

namespace Weve {

namespace {
// Translates between the text of a shortcut and its numbers. One table maps the names used in
// definitions to key codes, and a second maps codes to the names shown to the user. Parsing goes
// from SplitDefinition to KeyCode and ModifierBits, while DisplayText goes the other way. Codes
// below 256 stand for characters and the named keys mostly use codes from 257 up. The functions
// keep no state beyond the constant tables.
struct SAccelKeyName
{
    const char* m_pkName;
    int32_t m_iCode;
};

// Searched in this order: longer names that hold shorter ones come first.
const SAccelKeyName kaxAccelKeyNames[] = {
    {"SHIFT", 261},   {"BACKSPACE", 257}, {"TAB", 258},        {"CONTROL", 262},  {"RETURN", 260},  {"ALT", 263},
    {"ESC", 266},     {"SPACE", 32},      {"PAGEUP", 268},     {"PAGEDOWN", 269}, {"END", 270},     {"HOME", 271},
    {"LEFT", 272},    {"UP", 273},        {"RIGHT", 274},      {"DOWN", 275},     {"PRINT", 277},   {"INSERT", 280},
    {"DELETE", 281},  {"NUMPAD0", 286},   {"NUMPAD1", 287},    {"NUMPAD2", 288},  {"NUMPAD3", 289}, {"NUMPAD4", 290},
    {"NUMPAD5", 291}, {"NUMPAD6", 292},   {"NUMPAD7", 293},    {"NUMPAD8", 294},  {"NUMPAD9", 295}, {"MUL", 296},
    {"ADD", 297},     {"SUB", 299},       {"DECIMALPAD", 300}, {"COMMA", 44},     {"DIV", 301},     {"F10", 311},
    {"F11", 312},     {"F12", 313},       {"F1", 302},         {"F2", 303},       {"F3", 304},      {"F4", 305},
    {"F5", 306},      {"F6", 307},        {"F7", 308},         {"F8", 309},       {"F9", 310},      {"CLEAR", 259},
    {"PAUSE", 264},
};

// Numpad digits and function keys are not listed because AccelKeyDisplayName computes their names
// from the code.
const SAccelKeyName kaxAccelDisplayNames[] = {
    {"Backspace", 257}, {"Tab", 258},
    {"Return", 260},    {"Pause", 264},
    {"Capital", 265},   {"Esc", 266},
    {"Space", 267},     {"PageUp", 268},
    {"PageDown", 269},  {"End", 270},
    {"Home", 271},      {"Left", 272},
    {"Up", 273},        {"Right", 274},
    {"Down", 275},      {"Print", 277},
    {"Snapshot", 279},  {"Insert", 280},
    {"Delete", 281},    {"*NumPad", 296},
    {"+NumPad", 297},   {"Unknown-NumPad", 298},
    {"-NumPad", 299},   {".NumPad", 300},
    {"/NumPad", 301},
};

YStr AccelKeyDisplayName(int32_t p_iKey)
{
    if (p_iKey > 32 && p_iKey < 256) {
        return YStr(static_cast<char>(p_iKey));
    }
    // The digit is the distance from 286, so 290 gives "NumPad4".
    if (p_iKey >= 286 && p_iKey <= 295) {
        return YStr::Create("NumPad%d", p_iKey - 286);
    }
    // Function keys count from 1, hence 301 as the base: 302 gives "F1" and 313 gives "F12".
    if (p_iKey >= 302 && p_iKey <= 313) {
        return YStr::Create("F%d", p_iKey - 301);
    }
    for (const SAccelKeyName& xName : kaxAccelDisplayNames) {
        if (xName.m_iCode == p_iKey) {
            return YStr(xName.m_pkName);
        }
    }
    return YStr();
}
}  // namespace

// A single character is its own code, with capital letters folded to lower case, so "C" and "c"
// both give 99. Longer texts are looked up by name, and an unknown one gives 0.
int32_t CAcceleratorTable::KeyCode(const YStr& p_krName)
{
    if (p_krName.GetLength() == 1) {
        const auto iChar = static_cast<unsigned char>(p_krName.GetAt(0));
        if (iChar >= 'A' && iChar <= 'Z') {
            return iChar - 'A' + 'a';
        }
        return iChar;
    }
    for (const SAccelKeyName& xName : kaxAccelKeyNames) {
        // A name counts when it occurs anywhere in the text, so the table order decides: "F12"
        // also contains "F1", and "PAGEUP" contains "UP". A new name that contains an existing one
        // must be placed before it.
        if (p_krName.Find(xName.m_pkName) >= 0) {
            return xName.m_iCode;
        }
    }
    return 0;
}

// Names are searched inside the text, so separators are optional: "CONTROL|SHIFT" and
// "CONTROLSHIFT" give the same bits. A text with none of the three names, such as "NONE", leaves
// no modifier set.
uint8_t CAcceleratorTable::ModifierBits(const YStr& p_krText)
{
    uint8_t iBits = kiKeyModNone;
    if (p_krText.Find("CONTROL") >= 0) {
        iBits |= kiKeyModControl;
    }
    if (p_krText.Find("SHIFT") >= 0) {
        iBits |= kiKeyModShift;
    }
    if (p_krText.Find("ALT") >= 0) {
        iBits |= kiKeyModAlt;
    }
    return iBits;
}

// Builds the key name, a comma and the modifiers in the fixed order Shift, Ctrl, Alt. Key 99 with
// Control and Shift gives "c,SHIFT|CTRL". The text is for display: ModifierBits looks for
// "CONTROL" and would not recognise "CTRL".
YStr CAcceleratorTable::DisplayText(int32_t p_iKey, uint8_t p_iModifiers)
{
    YStr sText = AccelKeyDisplayName(p_iKey);
    sText += ",";
    if (p_iModifiers == kiKeyModNone) {
        sText += "NONE";
        return sText;
    }
    // Empty for the first modifier found and "|" from then on, so no separator leads or trails.
    const char* pkSeparator = "";
    const struct
    {
        uint8_t m_iBit;
        const char* m_pkName;
    } kaxParts[] = {{kiKeyModShift, "SHIFT"}, {kiKeyModControl, "CTRL"}, {kiKeyModAlt, "ALT"}};
    for (const auto& xPart : kaxParts) {
        if ((p_iModifiers & xPart.m_iBit) != 0) {
            sText += pkSeparator;
            sText += xPart.m_pkName;
            pkSeparator = "|";
        }
    }
    return sText;
}

// Blanks are removed everywhere, also inside a piece, so " C, CONTROL , Open File" gives "C",
// "CONTROL" and "OpenFile". Empty pieces are left out, which means callers check the number of
// pieces and cannot tell which one was missing.
DynArray<YStr> CAcceleratorTable::SplitDefinition(const YStr& p_krDefinition, YStr* po_pCleaned)
{
    YStr sTrimmed(p_krDefinition);
    sTrimmed.TrimLeft();
    sTrimmed.TrimRight();
    YStr sCleaned;
    for (int32_t i = 0; i < sTrimmed.GetLength(); ++i) {
        const char cChar = sTrimmed.GetAt(i);
        if (cChar != ' ' && cChar != '\t') {
            sCleaned += cChar;
        }
    }
    DynArray<YStr> asPieces;
    int32_t iStart = 0;
    // The last piece ends at the text's length, which sets the start one past it and ends the
    // loop.
    while (iStart <= sCleaned.GetLength()) {
        int32_t iComma = sCleaned.Find(',', iStart);
        if (iComma < 0) {
            iComma = sCleaned.GetLength();
        }
        // A line end left by a file reader or a script belongs to no piece.
        YStr sPiece = sCleaned.Mid(iStart, iComma - iStart);
        sPiece.TrimLeft();
        sPiece.TrimRight();
        if (!sPiece.IsEmpty()) {
            asPieces.AddEntry(sPiece);
        }
        iStart = iComma + 1;
    }
    // The cleaned text is optional; AddAccelerator asks for it to put it in its error message.
    if (po_pCleaned != nullptr) {
        *po_pCleaned = sCleaned;
    }
    return asPieces;
}

}  // namespace Weve
