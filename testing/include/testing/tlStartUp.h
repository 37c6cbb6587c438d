#pragma once
// What the test main runs first: each test program defines it (its tests
// folder's TestStartUp.cpp) with the start-up calls of the libraries it
// links, as a program's main would make them.
namespace tltest {

void StartUp();

}  // namespace tltest
