#pragma once
// What version of the program runs. The build name, number and date lie in
// the program image as fixed-width marked blocks that a build tool finds and
// overwrites in place after linking.
#include "yem/yStr.h"

#include <cstdint>

namespace ZEM {

class CVersionInfo
{
public:
    // The value fields' lengths, the final "$$$" included.
    static constexpr int32_t kiNameField = 93;
    static constexpr int32_t kiNumberField = 25;
    static constexpr int32_t kiDateField = 33;

    enum class EField
    {
        Name,
        Number,
        Date
    };

    // "1.05 (Jan 19 2007)".
    static YStr GetVersionString();
    // "1.05 Data:" and the add-ons' data version, built on the first call and
    // kept as it is afterwards.
    static YStr GetCompatibleVersionsString();
    static YStr GetBuildName();
    // Read once and cached.
    static int32_t GetBuildNumber();
    static YStr GetBuildDate();

    static bool IsReleaseBuild() { return true; }
    static bool IsDebugBuild() { return false; }
    static bool IsCheckedBuild() { return false; }

    // Where the data version comes from; null: the process's add-on manager.
    using DataVersionFunc = YStr (*)();
    static void SetDataVersionSource(DataVersionFunc p_pfSource);

    // The marker and the field as they stand in the image now.
    static YStr GetMarker(EField p_eField);
    static YStr ReadRawField(EField p_eField);

    // A field's value: without its final three characters, trimmed; a field
    // shorter than that gives the empty text.
    static YStr ParseField(const YStr& p_krField);
    // The decimal number at the start of the text (after white space and an
    // optional sign), saturated to the 32-bit range; 0 when there is none.
    static int32_t ParseNumber(const YStr& p_krText);
};

}  // namespace ZEM
