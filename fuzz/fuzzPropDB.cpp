// The property database in its text form (the settings and data files) and
// its archive form; what was read is written again in both forms. (The text
// form has no quoting, so a value holding a quote does not read back the
// same: no round-trip check there.)
#include "tlFuzzInput.h"
#include "yem/yPropDB.h"

namespace {

void PropDBText(const std::string& p_krText)
{
    CPropDB xDB;
    if (xDB.LoadFromString(p_krText.c_str()).IsFailed()) {
        return;
    }
    const YStr sText = xDB.ToText();
    CPropDB xAgain;
    xAgain.LoadFromString(sText.c_str());
    CMemChannel xOut;
    YArc xArc;
    xArc.OpenWrite(&xOut);
    xDB.DoYArc(xArc);
}

void PropDBArchive(const uint8_t* p_pkData, size_t p_iSize)
{
    CPropDB xDB;
    tlfuzz::CArcInput xIn(p_pkData, p_iSize);
    xDB.DoYArc(xIn.Arc());
    xDB.ToText();
    CMemChannel xOut;
    YArc xArc;
    xArc.OpenWrite(&xOut);
    xDB.DoYArc(xArc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    if ((xIn.Byte() & 1) == 0) {
        PropDBText(xIn.RestText());
    } else {
        PropDBArchive(xIn.Rest(), xIn.RestSize());
    }
    return 0;
}
