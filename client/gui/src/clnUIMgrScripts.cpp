/*
 * Passes a key code to KeySensor only when it lies from 0 to kiKeys - 1; other codes give false.
 */
#include "clnGui/clnUIMgrScripts.h"

#include "yem/yKeySensor.h"

namespace cln {

bool IUIMgrScripts::KeyIsPressed(int32_t p_iKeyCode)
{
    return p_iKeyCode >= 0 && p_iKeyCode < KeySensor::kiKeys && KeySensor::IsKeyDown(p_iKeyCode);
}

bool IUIMgrScripts::KeyWasPressed(int32_t p_iKeyCode)
{
    return p_iKeyCode >= 0 && p_iKeyCode < KeySensor::kiKeys && KeySensor::KeyWentDown(p_iKeyCode);
}

}  // namespace cln
