/*
 * Gives the test program's start-up hook its body, which simply runs YStartUp.
 */
#include "tlStartUp.h"
#include "yStartUp.h"

void tltest::StartUp()
{
    YStartUp();
}
