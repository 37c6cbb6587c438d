#include "yStartUp.h"

#include "yLogHook.h"

#if defined(_WIN32)
#include "yFileOpen.h"
#include "yKeySensor.h"
#include "yPropDB.h"
#include "yZip.h"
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
