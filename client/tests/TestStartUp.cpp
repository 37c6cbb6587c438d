/*
 * Forwards the tests' start-up call to the engine's own start-up.
 */
#include "tlStartUp.h"
#include "zemStartUp.h"

void tltest::StartUp()
{
    ZEM::StartUp();
}
