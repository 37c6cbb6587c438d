#pragma once
// The toolkit's name for the script runtime's native life.
#include "zsl/zslScriptLife.h"

namespace Weve {

using CScriptLife = ::CZslScriptLife;

}  // namespace Weve
