/*
 * Draws a fixed set of pictures in memory and returns each as the bytes of a PNG file. A lookup by
 * name runs the drawing function stored under it, which paints either through Canvas (banners,
 * hard edges) or by sampling shapes several times a pixel (the avatar, smooth edges and alpha).
 * Both hand plain rows of pixels to EncodePng, which builds the PNG chunks and wraps the rows in a
 * zlib stream without compressing them. Finished pictures are not kept: calls share only constant
 * tables.
 */
#include "local-backend/StaticImages.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <map>

namespace local_backend {
namespace {

// The CRC-32 that PNG puts after each chunk, taken a byte at a time through a table. The table is
// built on the first call, and the language makes concurrent first calls wait for it.
std::uint32_t Crc32(std::string_view data) {
    static const auto TABLE = [] {
        std::array<std::uint32_t, 256> table{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                // One step of dividing by the polynomial, lowest bit first: 0xedb88320 is its
                // bit-reversed form, so the shifts here and in the loop over the data must both go
                // right.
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

// The checksum that ends a zlib stream. Reducing after every byte keeps both sums below 65521, so
// each fits its 16-bit half of the result. Empty input gives 1, since `a` starts there.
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

// Most significant byte first, as PNG's numbers and zlib's checksum need: 480 (0x1e0) becomes 00
// 00 01 e0.
void PutBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xff));
    }
}

// The length counts the data alone, while the CRC covers type and data together; that is why the
// two are joined before the checksum is taken.
void PutChunk(std::string& png, std::string_view type, std::string_view data) {
    PutBigEndian(png, static_cast<std::uint32_t>(data.size()));
    std::string typed(type);
    typed.append(data);
    png.append(typed);
    PutBigEndian(png, Crc32(typed));
}

// A zlib stream of stored (uncompressed) deflate blocks: larger files, but no codec to trust.
std::string StoredZlib(std::string_view raw) {
    // A stored block gives its length in 16 bits, so 65535 is the most one can hold. A 240 x 480
    // banner has 480 rows of 721 bytes, 346080 in all: five full blocks and a last one of 18405.
    constexpr std::size_t BLOCK = 65535;
    // Read as one big-endian number the two header bytes are 30721, a multiple of 31, which zlib
    // checks; changing either byte means adjusting the other.
    std::string out = {0x78, 0x01};
    std::size_t pos = 0;
    // The body runs once even for empty input, because a deflate stream needs a block marked as
    // last.
    do {
        const std::size_t size = std::min(BLOCK, raw.size() - pos);
        const bool last = pos + size == raw.size();
        // Bit 0 marks the last block and the two bits above it, left 0, mean "stored". A stored
        // block's length starts on a byte boundary, so this header can take a whole byte.
        out.push_back(last ? 1 : 0);
        // The length and then its ones' complement, both low byte first, unlike the big-endian
        // checksum at the end. A decoder rejects the block if the two do not match.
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

// The capitals the banners' game names use, 5 x 7, a row a string from the top.
const std::map<char, std::array<const char*, 7>> GLYPHS{
    {'A', {"01110", "10001", "10001", "11111", "10001", "10001", "10001"}},
    {'C', {"01111", "10000", "10000", "10000", "10000", "10000", "01111"}},
    {'D', {"11110", "10001", "10001", "10001", "10001", "10001", "11110"}},
    {'E', {"11111", "10000", "10000", "11110", "10000", "10000", "11111"}},
    {'F', {"11111", "10000", "10000", "11110", "10000", "10000", "10000"}},
    {'I', {"11111", "00100", "00100", "00100", "00100", "00100", "11111"}},
    {'J', {"00111", "00010", "00010", "00010", "00010", "10010", "01100"}},
    {'M', {"10001", "11011", "10101", "10101", "10001", "10001", "10001"}},
    {'N', {"10001", "11001", "10101", "10011", "10001", "10001", "10001"}},
    {'O', {"01110", "10001", "10001", "10001", "10001", "10001", "01110"}},
    {'P', {"11110", "10001", "10001", "11110", "10000", "10000", "10000"}},
    {'R', {"11110", "10001", "10001", "11110", "10100", "10010", "10001"}},
    {'T', {"11111", "00100", "00100", "00100", "00100", "00100", "00100"}},
    {'U', {"10001", "10001", "10001", "10001", "10001", "10001", "01110"}},
};

// An RGB picture without alpha, three bytes a pixel, row by row from the top. Later shapes
// overwrite earlier ones, so the order of the calls decides what lies in front.
class Canvas {
public:
    Canvas(int width, int height, Colour background)
        : m_width(width), m_height(height), m_rgb(static_cast<std::size_t>(width) * height * 3) {
        Fill([](int, int) { return true; }, background);
    }

    // Paints every pixel for which `inside(x, y)` holds (y from the top).
    template <class Inside>
    void Fill(Inside inside, Colour c) {
        // The shape is asked about each pixel of the canvas and nothing outside it, so shapes that
        // reach over an edge are clipped without any check of their own. The price is a full pass
        // over the picture for each call.
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                if (inside(x, y)) {
                    std::uint8_t* pixel = &m_rgb[(static_cast<std::size_t>(y) * m_width + x) * 3];
                    pixel[0] = c.r;
                    pixel[1] = c.g;
                    pixel[2] = c.b;
                }
            }
        }
    }

    // A line of text centred on `centreY`, each glyph pixel `scale` pixels wide, with a shadow.
    void Text(std::string_view text, int centreY, int scale, Colour c) {
        // Five columns of glyph and one of gap. The last letter needs no gap, so `left` gives one
        // `scale` back: "DOCE MANIA" at scale 7 on a 480-wide banner is 10 * 42 - 7 = 413 wide and
        // starts at x = 33.
        const int advance = 6 * scale;
        const int left = (m_width - static_cast<int>(text.size()) * advance + scale) / 2;
        const int top = centreY - 7 * scale / 2;
        // The shadow first, then the letters. Not a structured binding: the lambda below reads
        // the offset, and clang does not let a lambda capture a binding.
        for (const auto& pass : {std::pair{scale / 2, Colour{30, 20, 40}}, {0, c}}) {
            // The shadow lies half a glyph pixel down and to the right: 3 pixels at scale 7. At
            // scale 1 it is 0, and the letters cover it entirely.
            const int offset = pass.first;
            const Colour colour = pass.second;
            for (std::size_t i = 0; i < text.size(); ++i) {
                // A character without a glyph still takes up its width, as positions come from the
                // index `i`. A new name therefore needs its letters in GLYPHS, or it shows blanks.
                const auto glyph = GLYPHS.find(text[i]);
                if (glyph == GLYPHS.end()) {
                    continue; // a space
                }
                const int x0 = left + static_cast<int>(i) * advance + offset;
                Fill(
                    [&](int x, int y) {
                        // Integer division rounds toward zero, so pixels just left of or above the
                        // glyph would also get index 0. The comparisons with x0 and the top edge
                        // exclude them, and must come before the glyph is indexed.
                        const int gx = (x - x0) / scale;
                        const int gy = (y - top - offset) / scale;
                        return x >= x0 && y >= top + offset && gx < 5 && gy < 7 &&
                               glyph->second[gy][gx] == '1';
                    },
                    colour);
            }
        }
    }

    // Comparing squares avoids a root. The edge itself counts as inside, so a radius of 26 paints
    // 53 pixels across.
    void Disc(int cx, int cy, int radius, Colour c) {
        Fill([&](int x,
                 int y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; },
             c);
    }

    void Diamond(int cx, int cy, int radius, Colour c) {
        Fill([&](int x, int y) { return std::abs(x - cx) + std::abs(y - cy) <= radius; }, c);
    }

    std::string Png() const { return EncodePng(m_width, m_height, m_rgb); }

private:
    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_rgb;
};

// What sets one banner apart from another; sizes and positions come from Banner. The name lines
// are views, so they must refer to text that outlives the Game, as string literals do.
struct Game {
    std::vector<std::string_view> nameLines; // joined on one line across a landscape banner
    Colour background;
    Colour text;
    std::array<Colour, 3> pieces;
};

// A banner for a game: its name in big letters on its colour, a frame, and a row of three of its
// pieces (a disc, a diamond, a disc) below.
std::string Banner(int width, int height, const Game& game) {
    // The whole canvas takes the dark frame colour first; the fill below then covers all but a
    // border, 6 pixels wide when the shorter side is 240.
    Canvas canvas(width, height, {20, 20, 30});
    const int frame = std::max(3, std::min(width, height) / 40);
    canvas.Fill(
        [&](int x, int y) {
            return x >= frame && y >= frame && x < width - frame && y < height - frame;
        },
        game.background);
    const bool portrait = height > width;
    // A landscape banner has room for the whole name on one line.
    std::vector<std::string> lines;
    for (std::string_view line : game.nameLines) {
        // The check for an empty list also makes the first landscape line start a string, so that
        // back() has one to append to.
        if (portrait || lines.empty()) {
            lines.emplace_back(line);
        } else {
            lines.back().append(" ").append(line);
        }
    }
    // Smaller letters for a name too long to fit across at the usual size.
    std::size_t longest = 1;
    for (const std::string& line : lines) {
        longest = std::max(longest, line.size());
    }
    // The second limit keeps the longest line within nine tenths of the width. In portrait at 240
    // wide, "MANIA" allows 216 / 30 = 7 and the usual size of 6 wins, but "FRUTOPIA" allows only
    // 216 / 48 = 4. `longest` starts at 1, so the divisor is not zero even without a name.
    const int scale = std::max(1, std::min(portrait ? width / 40 : height / 28,
                                           width * 9 / 10 / (6 * static_cast<int>(longest))));
    // Seven rows of glyph and two of space. `textTop` is the centre of the first line, not its
    // upper edge, because Text centres on the height it is given.
    const int lineHeight = 9 * scale;
    const int textTop = portrait ? height / 4 : height / 3;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        canvas.Text(lines[i], textTop + static_cast<int>(i) * lineHeight, scale, game.text);
    }
    const int radius = std::min(width, height) / (portrait ? 9 : 8);
    const int row = height * 3 / 4;
    for (int i = 0; i < 3; ++i) {
        // Centres lie two and a half radii apart. For a radius of 26 on a 240-wide banner they are
        // 55, 120 and 185; the diamond, enlarged to 32 to look as big as the discs, still leaves 7
        // pixels to each.
        const int cx = width / 2 + (i - 1) * radius * 5 / 2;
        if (i == 1) {
            canvas.Diamond(cx, row, radius + radius / 4, game.pieces[i]);
        } else {
            canvas.Disc(cx, row, radius, game.pieces[i]);
        }
    }
    return canvas.Png();
}

const Game DOCE_MANIA{{"DOCE", "MANIA"},
                      {230, 80, 120},
                      {255, 240, 250},
                      {{{255, 210, 60}, {120, 220, 255}, {160, 255, 140}}}};
const Game JOIA_RARA{{"JOIA", "RARA"},
                     {50, 60, 150},
                     {255, 220, 90},
                     {{{230, 60, 80}, {90, 230, 160}, {200, 120, 255}}}};
const Game FRUTOPIA{{"FRUTOPIA"},
                    {60, 170, 80},
                    {255, 250, 220},
                    {{{250, 120, 40}, {250, 230, 60}, {220, 50, 60}}}};

// The share of a pixel inside a shape, from 4 x 4 samples: the shapes' edges are smooth.
template <class Inside>
double Coverage(int x, int y, Inside inside) {
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
            // Samples sit at the middles of a 4 x 4 grid, at 0.125, 0.375, 0.625 and 0.875 of the
            // pixel. A pixel with half its samples inside gives 0.5.
            hits += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4) ? 1 : 0;
        }
    }
    return hits / 16.0;
}

// A player's silhouette, head and shoulders, on a dark blue disc in an orange ring, in the game's
// palette; the corners are transparent, so that it sits round on whatever lies behind it.
std::string Avatar(int size) {
    const double centre = size / 2.0;
    const double outer = size / 2.0;
    const double inner = outer * 0.84;
    // Tests an ellipse whose centre is given relative to the middle of the picture, with y growing
    // downwards; equal radii make it a circle.
    const auto within = [centre](double x, double y, double cx, double cy, double rx, double ry) {
        const double dx = (x - centre - cx) / rx;
        const double dy = (y - centre - cy) / ry;
        return dx * dx + dy * dy <= 1;
    };
    constexpr Colour RING{246, 140, 30};
    constexpr Colour INSIDE{32, 56, 120};
    constexpr Colour FIGURE{170, 195, 240};
    std::vector<std::uint8_t> rgba;
    rgba.reserve(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double disc = Coverage(
                x, y, [&](double px, double py) { return within(px, py, 0, 0, outer, outer); });
            const double inside = Coverage(
                x, y, [&](double px, double py) { return within(px, py, 0, 0, inner, inner); });
            const double figure = Coverage(x, y, [&](double px, double py) {
                const double r = inner;
                const bool head = within(px, py, 0, -0.22 * r, 0.34 * r, 0.36 * r);
                const bool shoulders = within(px, py, 0, 0.78 * r, 0.66 * r, 0.56 * r);
                // The shoulders reach 1.34 r below the centre, beyond the inner disc, so the first
                // test cuts them off at the ring.
                return within(px, py, 0, 0, r, r) && (head || shoulders);
            });
            // The ring, then the inside over it, then the figure over that.
            double colour[3];
            const std::uint8_t ring[3] = {RING.r, RING.g, RING.b};
            const std::uint8_t back[3] = {INSIDE.r, INSIDE.g, INSIDE.b};
            const std::uint8_t front[3] = {FIGURE.r, FIGURE.g, FIGURE.b};
            for (int i = 0; i < 3; ++i) {
                // With `inside` at 0.5 the red channel goes from 246 halfway to 32, giving 139.
                // The byte operands are promoted to int, so a negative difference works.
                colour[i] = ring[i] + (back[i] - ring[i]) * inside;
                colour[i] += (front[i] - colour[i]) * figure;
                rgba.push_back(static_cast<std::uint8_t>(colour[i] + 0.5));
            }
            // Only alpha fades at the outer edge; the colour stays the ring's, as PNG stores
            // colour not multiplied by alpha. Multiplying it here would darken the rim.
            rgba.push_back(static_cast<std::uint8_t>(disc * 255 + 0.5));
        }
    }
    return EncodePng(size, size, rgba, 4);
}

} // namespace

std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& pixels,
                      int channels) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    // Bit depth 8, colour type 2 (RGB) or 6 (RGBA), deflate, adaptive filtering, no interlace.
    header.append({8, static_cast<char>(channels == 4 ? 6 : 2), 0, 0, 0});
    PutChunk(png, "IHDR", header);

    const std::size_t stride = static_cast<std::size_t>(width) * channels;
    std::string raw;
    raw.reserve((stride + 1) * height);
    for (int y = 0; y < height; ++y) {
        // Each row begins with its filter type; 0 means the bytes follow unchanged. Hence the
        // extra byte a row in the reservation above.
        raw.push_back(0);
        raw.append(reinterpret_cast<const char*>(pixels.data()) + y * stride, stride);
    }
    PutChunk(png, "IDAT", StoredZlib(raw));
    PutChunk(png, "IEND", {});
    return png;
}

std::optional<std::string> FindStaticImage(std::string_view name) {
    // The values are functions, so a picture is drawn only when its name is asked for. The
    // transparent std::less<> lets find() take a string_view without building a string.
    static const std::map<std::string, std::function<std::string()>, std::less<>> IMAGES{
        {"banner-vertical-1.png", [] { return Banner(240, 480, DOCE_MANIA); }},
        {"banner-vertical-2.png", [] { return Banner(240, 480, JOIA_RARA); }},
        {"banner-vertical-3.png", [] { return Banner(240, 480, FRUTOPIA); }},
        {"banner-horizontal-1.png", [] { return Banner(480, 240, DOCE_MANIA); }},
        {"banner-horizontal-2.png", [] { return Banner(480, 240, JOIA_RARA); }},
        {"banner-horizontal-3.png", [] { return Banner(480, 240, FRUTOPIA); }},
        {"avatar.png", [] { return Avatar(96); }},
    };
    const auto it = IMAGES.find(name);
    if (it == IMAGES.end()) {
        return std::nullopt;
    }
    return it->second();
}

} // namespace local_backend
