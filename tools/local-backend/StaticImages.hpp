// The images served under /static/: cross-selling banners and the avatar, drawn in code for each
// request (a millisecond or so) rather than kept, since uncompressed they take 2 MB that a run
// of the shell, which serves them in its own process, would hold throughout. The set is fixed, so
// no request can name a file on disk. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace local_backend {

// PNG bytes of an 8-bit image of `channels` 3 (RGB) or 4 (RGBA); `pixels` holds
// width * height * channels bytes, row by row.
std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& pixels,
                      int channels = 3);

// The PNG bytes of a built-in image by file name, or none.
std::optional<std::string> FindStaticImage(std::string_view name);

} // namespace local_backend
