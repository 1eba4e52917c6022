#include "render/PngFile.hpp"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <string>
#include <unistd.h>

namespace render {
namespace {

// Measured on the shell's 1080 x 2340 screens: level 4 is where deflate starts looking for
// lazy matches, which halves the size of a flat picture for less than twice the time; the
// higher levels gain a few per cent and cost up to four times as much on noisy pictures.
constexpr int ZLIB_LEVEL = 4;

struct Failed {
    char message[200] = "";
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto* failed = static_cast<Failed*>(png_get_error_ptr(png));
    std::snprintf(failed->message, sizeof failed->message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// No C++ object with a destructor lives in this frame: libpng leaves it by longjmp on errors,
// which come from its own calls, once the row source has returned.
bool WriteRows(std::FILE* out, int width, int height, const PngFile::RowSource& row,
               Failed& failed) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failed, OnError, OnWarning);
    if (!png) {
        std::snprintf(failed.message, sizeof failed.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_compression_level(png, ZLIB_LEVEL);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, row(y));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

engine::Status PngFile::Write(int fd, int width, int height, const RowSource& row) {
    // A stream of its own on a copy of the descriptor, so that closing it leaves `fd` open.
    const int copy = ::dup(fd);
    std::FILE* out = copy < 0 ? nullptr : ::fdopen(copy, "wb");
    if (!out) {
        const int error = errno;
        if (copy >= 0) {
            ::close(copy);
        }
        return engine::Failure{std::strerror(error)};
    }
    Failed failed;
    const bool written = WriteRows(out, width, height, row, failed);
    const bool closed = std::fclose(out) == 0;
    if (!written) {
        return engine::Failure{failed.message};
    }
    if (!closed) {
        return engine::Failure{std::strerror(errno)};
    }
    return {};
}

} // namespace render
