/*
 * Makes picture data in memory in two ways. MakePng and MakeJpeg hand a gradient to the stb
 * encoder, which returns its output through Append. The other functions assemble a PNG from its
 * parts: PngChunk frames type and data, PngHeader puts the signature before the first chunk, and
 * zlib deflates the rows.
 */
#include "support/Pictures.hpp"

#include <cstdint>
#include <stb_image_write.h>
#include <vector>
#include <zlib.h>

namespace testing_support {
namespace {

std::vector<std::uint8_t> Gradient(int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto* pixel = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            // Stays below 255: at width 240 the last column gives 239 * 255 / 240 = 253.
            pixel[0] = static_cast<std::uint8_t>(x * 255 / width);
            pixel[1] = static_cast<std::uint8_t>(y * 255 / height);
            pixel[2] = static_cast<std::uint8_t>((x ^ y) & 0xff);
        }
    }
    return pixels;
}

// The encoder may deliver its output in several pieces, so each is added to the string behind
// `context`.
void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

// Highest byte first, as PNG wants its numbers: 0x01020304 becomes the bytes 01 02 03 04.
std::string BigEndian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

} // namespace

std::string PngHeader(int width, int height, int bitDepth, int colourType) {
    // 13 bytes: two sizes of 4, then depth, colour type, and zeros for the compression, filter and
    // interlace methods.
    const std::string header =
        BigEndian(static_cast<std::uint32_t>(width)) +
        BigEndian(static_cast<std::uint32_t>(height)) +
        std::string{static_cast<char>(bitDepth), static_cast<char>(colourType), 0, 0, 0};
    return "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", header);
}

std::string PngChunk(std::string_view type, std::string_view data) {
    const std::string body = std::string(type) + std::string(data);
    // The CRC covers the type and the data but not the length before them.
    const auto crc =
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return BigEndian(static_cast<std::uint32_t>(data.size())) + body +
           BigEndian(static_cast<std::uint32_t>(crc));
}

std::string Deflate(std::string_view rows) {
    // The worst-case size goes in; compress replaces it with the real one, to which the string is
    // then cut.
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size,
             reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size()));
    out.resize(size);
    return out;
}

std::string MakeFlatPng(int width, int height) {
    // One filter byte, 0 for no filter, then four bytes per pixel, so the alphas sit at 4, 8, 12
    // and so on.
    std::string row(static_cast<std::size_t>(width) * 4 + 1, '\0');
    for (std::size_t i = 4; i < row.size(); i += 4) {
        row[i] = '\xff'; // opaque
    }
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    std::string data;
    char out[65536];
    for (int y = 0; y < height; ++y) {
        stream.next_in = reinterpret_cast<Bytef*>(row.data());
        stream.avail_in = static_cast<uInt>(row.size());
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled buffer may mean more output is waiting, so deflate is called again
        // until some room is left.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, flush);
            data.append(out, sizeof out - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return PngHeader(width, height, 8, 6) + PngChunk("IDAT", data) + PngChunk("IEND", "");
}

std::string MakePng(int width, int height) {
    std::string png;
    stbi_write_png_to_func(Append, &png, width, height, 3, Gradient(width, height).data(),
                           width * 3);
    return png;
}

std::string MakeJpeg(int width, int height) {
    std::string jpeg;
    stbi_write_jpg_to_func(Append, &jpeg, width, height, 3, Gradient(width, height).data(), 90);
    return jpeg;
}

} // namespace testing_support
