#include "yem/yKeySensor.h"
#include "yem/yPlatform.h"

#include <windows.h>

namespace {

bool ReadKeyboard(uint8_t (&po_rviKeys)[KeySensor::kiKeys])
{
    return GetKeyboardState(po_rviKeys) != FALSE;
}

void DebugLine(const char* p_pkLine)
{
    DebugPrintf("%s", p_pkLine);
}

}  // namespace

bool KeySensor::UsePlatform()
{
    SetSnapshotSource(&ReadKeyboard);
    SetOutput(&DebugLine);
    return true;
}
