#pragma once
// The natives of the tests' "CWindow" script class.
#include "wefa/wefaZslWindow.h"
#include "yem/yMsgBlock.h"
