/*
 * Hands the tests' start-up call on to Vesk::StartUp and nothing more.
 */
#include "testing/tlStartUp.h"
#include "veskCore/veskStartUp.h"

void tltest::StartUp()
{
    Vesk::StartUp();
}
