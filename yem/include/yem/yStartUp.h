#pragma once
// The base library's part of a program's start, called once at the top of
// main before anything else runs. It installs the log hook (yLogHook.h): on
// Windows the route to the program's YLog channels and the debugger output,
// elsewhere none, so lines are dropped. On Windows it also puts the
// platform's pieces in place: registry-backed property DBs and replacing
// text saves, the file log's debugger output, the zip failure boxes and the
// key sensor's keyboard. Calling it refers to their win/ objects, so a
// static library keeps them in the program.
//
// Each library with start-up work has such a function that runs the ones of
// the libraries below it first (Vesk::StartUp, ZEM::StartUp); a program calls
// the one of every library it links. Calling one again is harmless.
void YStartUp();
