#pragma once
// The Windows message box of compile error reports.

// From now on Report's box flag shows a modal box without owner ("ZSL
// Error", one OK button); standard output and the log go on as before. A
// program that compiles in batch ("-compile") does not call this.
void UseCompileErrorBoxes();
