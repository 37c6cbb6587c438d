#pragma once

// The product's name word ("Tessaland"): settings folders, settings file
// names and the ".paths" file are named after it. A constant, so static
// initialisers may ask for it too.
const char* GetProductName();
