#pragma once
// The main window's title: the product word with two different letters
// capitalised at random, then the version and the build name.
#include "yem/yRandom.h"
#include "yem/yStr.h"

namespace cln {

constexpr const char* kpkTitleWord = "tessaland";

YStr MakeWindowTitle(YRandom& p_rxRandom, const YStr& p_krVersion, const YStr& p_krBuild);

}  // namespace cln
