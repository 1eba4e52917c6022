// Small pictures made on the spot, as a server would send them.
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// A PNG or JPEG of that size with a gradient, so that decoding it is real work.
std::string MakePng(int width, int height);
std::string MakeJpeg(int width, int height);

// A PNG put together chunk by chunk, so that a test can break any part of it: the signature and
// an IHDR chunk, then chunks with their length and CRC, the pixel data deflated by zlib (each
// row of `rows` starting with its filter byte).
std::string PngHeader(int width, int height, int bitDepth, int colourType);
std::string PngChunk(std::string_view type, std::string_view data);
std::string Deflate(std::string_view rows);
// A width x height opaque black PNG, deflated a row at a time: a large picture in a few bytes.
std::string MakeFlatPng(int width, int height);

} // namespace testing_support
