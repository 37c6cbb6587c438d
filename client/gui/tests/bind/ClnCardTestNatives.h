#pragma once
// The native classes behind the card test batch.
#include "clnGui/clnCard.h"
#include "wefa/wefaZslWindow.h"
