/*
 * Forwards the test program's start-up hook to ZEM::StartUp.
 */
#include "testing/tlStartUp.h"
#include "zem/zemStartUp.h"

void tltest::StartUp()
{
    ZEM::StartUp();
}
