#pragma once
// Tests a hand-written property-database text file against the layout the
// writer produces: one node per line, tabs for the nesting, "Key = 'value'".
#include "yem/yOK.h"

// Success, or a failure with one message naming the line and the file.
YOK PropDBCheck(const char* p_pkPath);
