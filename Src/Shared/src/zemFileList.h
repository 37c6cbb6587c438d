#pragma once
// The file-list reader moved to the public headers; old includes keep working.
#include "zem/zemFileList.h"
