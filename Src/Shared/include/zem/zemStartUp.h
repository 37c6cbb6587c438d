#pragma once
// The shared model's part of a program's start (see yStartUp.h): runs
// Vesk::StartUp, then on Windows puts the program's add-on environment, the
// application timer as the message statistics' clock and the level-info file
// opener in place.

namespace ZEM {

void StartUp();

}  // namespace ZEM
