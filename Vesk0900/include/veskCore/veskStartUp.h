#pragma once
// The engine's part of a program's start (see yStartUp.h): runs YStartUp,
// then on Windows puts the process's global configuration in place as the
// engine's settings and the system's messages as the text of Direct3D
// results.

namespace Vesk {

void StartUp();

}  // namespace Vesk
