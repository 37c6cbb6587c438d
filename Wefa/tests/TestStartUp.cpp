/*
 * Implements the test library's start-up function by calling YStartUp.
 */
#include "testing/tlStartUp.h"
#include "yem/yStartUp.h"

void tltest::StartUp()
{
    YStartUp();
}
