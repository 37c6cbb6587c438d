// Add-on info files: the statements of an add-on's description, then the
// questions the add-on manager asks of what was read.
#include "tlFuzzInput.h"
#include "zem/zemAddOnInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CFileInput xFile(p_pkData, p_iSize);
    if (xFile.Get() == nullptr) {
        return 0;
    }
    ZEM::CAddOnInfo xInfo;
    xInfo.Read(xFile.Get(), "fuzz/addon.inf");
    xInfo.SetLanguage("english");
    xInfo.Requires("base");
    xInfo.ReplacesAddOn(xInfo.m_sID);
    for (const ZEM::CAddOnRule& krRule : xInfo.m_axRules) {
        ZEM::CAddOnRule xRule = krRule;
        xRule.SetLanguage("[lang]");
    }
    return 0;
}
