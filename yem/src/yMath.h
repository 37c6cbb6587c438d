#pragma once
// The base library's float value types: vectors, quaternions and matrices.
#include "yem/yMat.h"
#include "yem/yQuat.h"
#include "yem/yVec.h"
