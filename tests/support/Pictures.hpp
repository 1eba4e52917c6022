// Small pictures made on the spot, as a server would send them.
#pragma once

#include <string>

namespace testing_support {

// A PNG or JPEG of that size with a gradient, so that decoding it is real work.
std::string MakePng(int width, int height);
std::string MakeJpeg(int width, int height);

} // namespace testing_support
