#include "local-backend/StaticImages.hpp"

#include <array>
#include <map>

namespace local_backend {
namespace {

std::uint32_t Crc32(std::string_view data) {
    static const auto TABLE = [] {
        std::array<std::uint32_t, 256> table{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            }
            table[n] = c;
        }
        return table;
    }();
    std::uint32_t crc = 0xffffffffu;
    for (const char byte : data) {
        crc = TABLE[(crc ^ static_cast<std::uint8_t>(byte)) & 0xff] ^ (crc >> 8);
    }
    return crc ^ 0xffffffffu;
}

std::uint32_t Adler32(std::string_view data) {
    constexpr std::uint32_t MOD = 65521;
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const char byte : data) {
        a = (a + static_cast<std::uint8_t>(byte)) % MOD;
        b = (b + a) % MOD;
    }
    return (b << 16) | a;
}

void PutBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xff));
    }
}

void PutChunk(std::string& png, std::string_view type, std::string_view data) {
    PutBigEndian(png, static_cast<std::uint32_t>(data.size()));
    std::string typed(type);
    typed.append(data);
    png.append(typed);
    PutBigEndian(png, Crc32(typed));
}

// A zlib stream of stored (uncompressed) deflate blocks: larger files, but no codec to trust.
std::string StoredZlib(std::string_view raw) {
    constexpr std::size_t BLOCK = 65535;
    std::string out = {0x78, 0x01};
    std::size_t pos = 0;
    do {
        const std::size_t size = std::min(BLOCK, raw.size() - pos);
        const bool last = pos + size == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<char>(size & 0xff));
        out.push_back(static_cast<char>(size >> 8));
        out.push_back(static_cast<char>(~size & 0xff));
        out.push_back(static_cast<char>((~size >> 8) & 0xff));
        out.append(raw.substr(pos, size));
        pos += size;
    } while (pos < raw.size());
    PutBigEndian(out, Adler32(raw));
    return out;
}

struct Colour {
    std::uint8_t r, g, b;
};

// A banner: a background with a lighter band across its middle and a dark frame, so that the
// four can be told apart at a glance.
std::string Banner(int width, int height, Colour background, Colour band) {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(width) * height * 3);
    const int frame = std::max(2, std::min(width, height) / 30);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Colour c = background;
            if (x < frame || y < frame || x >= width - frame || y >= height - frame) {
                c = {20, 20, 30};
            } else if (y > height * 2 / 5 && y < height * 3 / 5) {
                c = band;
            }
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        }
    }
    return EncodePng(width, height, rgb);
}

// A light disc on a coloured square.
std::string Avatar(int size) {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(size) * size * 3);
    const int centre = size / 2;
    const int radius = size * 3 / 8;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int dx = x - centre;
            const int dy = y - centre;
            const Colour c =
                dx * dx + dy * dy <= radius * radius ? Colour{250, 224, 190} : Colour{66, 133, 244};
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        }
    }
    return EncodePng(size, size, rgb);
}

} // namespace

std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& rgb) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    // Bit depth 8, colour type 2 (RGB), deflate, adaptive filtering, no interlace.
    header.append({8, 2, 0, 0, 0});
    PutChunk(png, "IHDR", header);

    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    std::string raw;
    raw.reserve((stride + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.append(reinterpret_cast<const char*>(rgb.data()) + y * stride, stride);
    }
    PutChunk(png, "IDAT", StoredZlib(raw));
    PutChunk(png, "IEND", {});
    return png;
}

const std::string* FindStaticImage(std::string_view name) {
    static const std::map<std::string, std::string, std::less<>> IMAGES{
        {"banner-vertical-1.png", Banner(150, 300, {230, 80, 60}, {255, 200, 70})},
        {"banner-vertical-2.png", Banner(150, 300, {60, 120, 220}, {140, 220, 255})},
        {"banner-horizontal-1.png", Banner(300, 150, {50, 170, 90}, {190, 240, 130})},
        {"banner-horizontal-2.png", Banner(300, 150, {140, 70, 190}, {240, 150, 230})},
        {"avatar.png", Avatar(96)},
    };
    const auto it = IMAGES.find(name);
    return it == IMAGES.end() ? nullptr : &it->second;
}

} // namespace local_backend
