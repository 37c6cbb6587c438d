/*
 * On Windows, selects the platform's implementations for several services and gives the process
 * log hook a line function; elsewhere it installs a null hook.
 */
#include "yem/yStartUp.h"

#include "yem/yLogHook.h"

#if defined(_WIN32)
#include "yem/yKeySensor.h"
#include "yem/yFileOpen.h"
#include "yem/yPropDB.h"
#include "yem/yZip.h"
#endif

void YStartUp()
{
#if defined(_WIN32)
    CPropDB::UseRegistry();
    CPropDB::UseFileReplace();
    YFileLog::SetDebugOutput(&YFileLog::DebuggerLine);
    YZip::SetFailureHook(&YZip::ShowFailureBoxes);
    KeySensor::UsePlatform();
    YLogHook::Process().Install(&YLogHook::ProgramLine);
#else
    YLogHook::Process().Install(nullptr);
#endif
}
