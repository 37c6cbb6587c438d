#pragma once
// The base library's float value types: vectors, quaternions and matrices.
#include "yMat.h"
#include "yQuat.h"
#include "yVec.h"
