/*
 * Collects naming-prefix violations in one process-wide list that the functions here append to,
 * count, clear and print.
 */
#include "zslcMessages.h"

#include "yem/DynArray.h"

namespace {

DynArray<YStr>& PrefixViolations()
{
    // Built on the first call, so it is ready even for callers that run during static
    // initialisation.
    static DynArray<YStr> s_vsLines;
    return s_vsLines;
}

}  // namespace

void ZslcAddPrefixViolation(const YStr& p_krLine)
{
    PrefixViolations().AddEntry(p_krLine);
}

void ZslcClearPrefixViolations()
{
    PrefixViolations().Clear();
}

int32_t ZslcPrefixViolationCount()
{
    return PrefixViolations().NumEntries();
}

bool GetCompilerErrorText(YStr& po_rsOut)
{
    const DynArray<YStr>& rkLines = PrefixViolations();
    if (rkLines.NumEntries() == 0) {
        return false;
    }
    for (const YStr& rkLine : rkLines) {
        po_rsOut += rkLine;
        po_rsOut += '\n';
    }
    return true;
}
