/*
 * Builds the CSettings that works on the global YConfig.
 */
#include "zem/zemSettings.h"

namespace ZEM {

CSettings CSettings::Global()
{
    return CSettings(YConfig::GetGlobal());
}

}  // namespace ZEM
