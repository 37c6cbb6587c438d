// The localiser's CSV files: the first byte picks whether the input is a
// master file or a translation file over a small master table; every id
// then translates in every mode within the ruler bound.
#include "tlFuzzInput.h"
#include "wefa/wefaLocalizer.h"

#include <string>

namespace {

const char* const kpkLocFuzzMaster = "Wefa Localization Master File;a;b;c\n_A;Alpha;5;x\n_B;\"B;\"\"b\"\"\";0;x\n";

void LocFuzzCheckAll(Weve::CLocalizer& p_rxLoc)
{
    for (const char* pkMode : {"", "ww", "id"}) {
        p_rxLoc.SetNormalMode();
        p_rxLoc.SetLanguage(pkMode);
        for (int32_t i = 0; i < p_rxLoc.NumKeys(); ++i) {
            YStr sKey;
            if (!p_rxLoc.GetKey(i, sKey)) {
                __builtin_trap();
            }
            if (p_rxLoc.Translate(sKey).GetLength() > Weve::CLocalizer::kiMaxRulerLength && YStr(pkMode) == "ww") {
                __builtin_trap();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    const uint8_t iChoice = xIn.Byte();
    Weve::CLocalizer xLoc;
    if ((iChoice & 1) != 0) {
        xLoc.LoadMasterFile(
            YStr(tlfuzz::WriteScratchFile("master.csv", reinterpret_cast<const uint8_t*>(kpkLocFuzzMaster),
                                          std::char_traits<char>::length(kpkLocFuzzMaster))
                     .c_str()));
    }
    const std::string sPath = tlfuzz::WriteScratchFile("input.csv", xIn.Rest(), xIn.RestSize());
    if ((iChoice & 1) != 0) {
        xLoc.LoadTranslationFile(YStr(sPath.c_str()));
        xLoc.SetLanguage(xLoc.GetCurrentLanguageID());
    } else {
        xLoc.LoadMasterFile(YStr(sPath.c_str()));
    }
    LocFuzzCheckAll(xLoc);
    return 0;
}
