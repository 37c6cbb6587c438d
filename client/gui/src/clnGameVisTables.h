#pragma once
// The game skins' fixed data: picture names and definition-file keys with
// their defaults.
#include <cstdint>

namespace cln {

// A picture of the skins: a place in a frame set, or a single picture.
struct SGameVisImageRow
{
    static constexpr int8_t kiSingle = -1;

    int8_t m_iSet;
    int8_t m_iPart;            // place in the set, or the single picture
    const char* m_pkGameFile;  // below the control-bitmap folder; null: "GAME" has none
    const char* m_pkKey;       // null: "GAM2" loads the default by its plain name
    const char* m_pkDefault;   // "GAM2"'s default
    bool m_bFolder;            // the default lies in the control-bitmap folder
};

// A definition-file key or setting, its default and the colour or font it sets.
struct SGameVisKey
{
    const char* m_pkKey;
    const char* m_pkDefault;
    int32_t m_iTarget;
};

extern const SGameVisImageRow kaxGameVisImages[];
extern const int32_t kiGameVisImageRows;
// In colour order.
extern const SGameVisKey kaxGameVisColors[];
// "GAM2"'s font keys in reading order (the tooltip font from "Fonts/Normal").
extern const SGameVisKey kaxGameVisFonts[];
// "GAME"'s presets below "UI/Fonts/Presets/".
extern const SGameVisKey kaxGameVisPresets[];
// "GAME"'s font sizes with UTF-8 text, in font order.
extern const int32_t kaiGameVisUtf8Sizes[];

}  // namespace cln
