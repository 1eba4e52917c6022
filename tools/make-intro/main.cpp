// make-intro: draws the intro clip's pictures, a three-second sting in the game's palette: gems
// fall into a board column by column (the first picture already shows them coming in), three of
// them make a match, and the game's logo, "Match" in orange letters under three gems, fades in
// under (portrait) or beside (landscape) the board. Each orientation's frames go into a folder of
// their own, one PNG each, beside the clip file that names it, in the given folder. With `--logo`
// it also draws the logo alone, on a transparent ground, for the menu.
//
// Everything is computed from fixed positions and times, so the pictures are the same on every
// run. The frames are small (the renderer scales them to the screen) and drawn in flat colours,
// which keeps the files small.
#include <CLI/CLI.hpp>
#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>
#include <vector>
#include <zlib.h>

// zlib's best level packs these frames a third smaller than stb's own deflate does.
namespace {
unsigned char* Deflate(unsigned char* data, int length, int* outLength, int /*quality*/) {
    uLongf size = compressBound(static_cast<uLong>(length));
    auto* out = static_cast<unsigned char*>(std::malloc(size));
    if (out &&
        compress2(out, &size, data, static_cast<uLong>(length), Z_BEST_COMPRESSION) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *outLength = static_cast<int>(size);
    return out;
}
} // namespace
#define STBIW_ZLIB_COMPRESS Deflate
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

constexpr double LENGTH = 3.0;
constexpr int FPS = 10;
constexpr int FRAMES = static_cast<int>(LENGTH * FPS);
constexpr const char* FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr double PI = std::numbers::pi;
// The menu's logo: wide enough for a tablet's menu at full size.
constexpr int LOGO_WIDTH = 1200;
constexpr int LOGO_HEIGHT = 560;

struct Colour {
    float r, g, b;
};

// The renderer's palette, and two lighter tints of it for the gems.
constexpr Colour NIGHT{18, 32, 74};
constexpr Colour INK{12, 20, 52};
constexpr Colour PANEL{32, 56, 120};
constexpr Colour WELL{25, 44, 98};
constexpr Colour ORANGE{246, 140, 30};
constexpr Colour WHITE{255, 255, 255};
constexpr Colour SKY{110, 160, 240};
constexpr Colour GOLD{250, 200, 90};

Colour Mix(Colour a, Colour b, double t) {
    const auto f = static_cast<float>(std::clamp(t, 0.0, 1.0));
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

double Smooth(double from, double to, double t) {
    const double u = std::clamp((t - from) / (to - from), 0.0, 1.0);
    return u * u * (3 - 2 * u);
}

// One picture, in pixels from the top left: the night sky of a frame, or a transparent ground.
class Canvas {
public:
    Canvas(int width, int height, double coverage = 1)
        : m_width(width), m_height(height),
          m_pixels(static_cast<std::size_t>(width * height), NIGHT),
          m_coverage(static_cast<std::size_t>(width * height), coverage) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const Colour& At(int x, int y) const {
        return m_pixels[static_cast<std::size_t>(y * m_width + x)];
    }
    double CoverageAt(int x, int y) const {
        return m_coverage[static_cast<std::size_t>(y * m_width + x)];
    }

    // `colour` over the pixel with `alpha`.
    void Blend(int x, int y, Colour colour, double alpha) {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height || alpha <= 0) {
            return;
        }
        const auto at = static_cast<std::size_t>(y * m_width + x);
        const double below = m_coverage[at] * (1 - std::min(alpha, 1.0));
        const double total = std::min(alpha, 1.0) + below;
        m_pixels[at] = Mix(colour, m_pixels[at], below / total);
        m_coverage[at] = total;
    }

    // Fills where `distance(dx, dy)` (signed, in pixels, negative inside, from the centre) is
    // below 0, smoothing the edge over a pixel.
    template <class Distance>
    void Fill(double cx, double cy, double reach, Colour colour, double alpha, Distance distance) {
        const int x0 = static_cast<int>(std::floor(cx - reach - 1));
        const int x1 = static_cast<int>(std::ceil(cx + reach + 1));
        const int y0 = static_cast<int>(std::floor(cy - reach - 1));
        const int y1 = static_cast<int>(std::ceil(cy + reach + 1));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const double d = distance(x + 0.5 - cx, y + 0.5 - cy);
                Blend(x, y, colour, alpha * std::clamp(0.5 - d, 0.0, 1.0));
            }
        }
    }

    void RoundedBox(double cx, double cy, double halfW, double halfH, double radius, Colour colour,
                    double alpha) {
        Fill(cx, cy, std::max(halfW, halfH), colour, alpha, [=](double x, double y) {
            const double qx = std::fabs(x) - halfW + radius;
            const double qy = std::fabs(y) - halfH + radius;
            return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) +
                   std::min(std::max(qx, qy), 0.0) - radius;
        });
    }

    void Circle(double cx, double cy, double radius, Colour colour, double alpha) {
        Fill(cx, cy, radius, colour, alpha,
             [=](double x, double y) { return std::hypot(x, y) - radius; });
    }

    void Ring(double cx, double cy, double radius, double width, Colour colour, double alpha) {
        Fill(cx, cy, radius + width, colour, alpha,
             [=](double x, double y) { return std::fabs(std::hypot(x, y) - radius) - width / 2; });
    }

    // Text centred on (cx, cy), each row coloured by `colourAt` from its height in the text (0 at
    // the top, 1 at the bottom); with `outline`, the letters' outline that many pixels wide.
    template <class ColourAt>
    void Text(TTF_Font* font, const char* text, double cx, double cy, double alpha, int outline,
              ColourAt colourAt) {
        TTF_SetFontOutline(font, outline);
        SDL_Surface* lines = TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 255});
        TTF_SetFontOutline(font, 0);
        if (!lines) {
            return;
        }
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(lines, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(lines);
        if (!rgba) {
            return;
        }
        const int left = static_cast<int>(std::lround(cx - rgba->w / 2.0));
        const int top = static_cast<int>(std::lround(cy - rgba->h / 2.0));
        for (int y = 0; y < rgba->h; ++y) {
            const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
            const Colour colour = colourAt(static_cast<double>(y) / rgba->h);
            for (int x = 0; x < rgba->w; ++x) {
                Blend(left + x, top + y, colour, alpha * row[x * 4 + 3] / 255.0);
            }
        }
        SDL_FreeSurface(rgba);
    }

private:
    int m_width;
    int m_height;
    std::vector<Colour> m_pixels;
    std::vector<double> m_coverage; // the alpha of the picture so far
};

enum class Gem { Diamond, Round, Square, Hexagon };

// Rows top to bottom; the diamonds in the middle row are the match.
constexpr int GRID = 5;
constexpr Gem BOARD[GRID][GRID] = {
    {Gem::Round, Gem::Square, Gem::Hexagon, Gem::Round, Gem::Square},
    {Gem::Hexagon, Gem::Round, Gem::Square, Gem::Square, Gem::Hexagon},
    {Gem::Square, Gem::Diamond, Gem::Diamond, Gem::Diamond, Gem::Round},
    {Gem::Round, Gem::Hexagon, Gem::Round, Gem::Square, Gem::Hexagon},
    {Gem::Square, Gem::Square, Gem::Hexagon, Gem::Round, Gem::Round},
};
constexpr double MATCH_AT = 1.75;
constexpr double MATCH_SECONDS = 0.45;

Colour GemColour(Gem gem) {
    switch (gem) {
    case Gem::Diamond:
        return ORANGE;
    case Gem::Round:
        return WHITE;
    case Gem::Square:
        return SKY;
    case Gem::Hexagon:
        return GOLD;
    }
    return WHITE;
}

double GemDistance(Gem gem, double x, double y, double radius) {
    switch (gem) {
    case Gem::Diamond:
        return (std::fabs(x) + std::fabs(y) * 0.85 - radius) / std::numbers::sqrt2;
    case Gem::Round:
        return std::hypot(x, y) - radius * 0.9;
    case Gem::Square: {
        const double half = radius * 0.78;
        const double corner = radius * 0.25;
        const double qx = std::fabs(x) - half + corner;
        const double qy = std::fabs(y) - half + corner;
        return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) -
               corner;
    }
    case Gem::Hexagon: {
        // Pointy-topped: the largest of the distances to its three pairs of sides.
        const double ax = std::fabs(x);
        const double ay = std::fabs(y);
        const double apothem = radius * 0.86;
        return std::max(ax, ax * 0.5 + ay * std::sqrt(3.0) / 2) - apothem;
    }
    }
    return 0;
}

void DrawGem(Canvas& canvas, Gem gem, double cx, double cy, double radius, double glow,
             double alpha) {
    const Colour body = Mix(GemColour(gem), WHITE, glow);
    // A shade over the body's lower half, a lighter facet in the upper, and a glint.
    // The diamond reaches a sixth beyond its radius at its points.
    const double reach = radius * 1.2;
    canvas.Fill(cx, cy, reach, Mix(body, NIGHT, 0.22), alpha,
                [=](double x, double y) { return GemDistance(gem, x, y, radius); });
    canvas.Fill(cx, cy - radius * 0.08, reach, body, alpha, [=](double x, double y) {
        return std::max(GemDistance(gem, x, y - radius * 0.08, radius * 0.97), y - radius * 0.25);
    });
    canvas.Fill(cx, cy - radius * 0.12, radius, Mix(body, WHITE, 0.35), alpha,
                [=](double x, double y) { return GemDistance(gem, x, y, radius * 0.5); });
    canvas.Circle(cx - radius * 0.32, cy - radius * 0.38, radius * 0.12, WHITE, alpha * 0.9);
}

// The game's logo centred on (cx, cy), its letters `size` pixels high: "Match" in orange letters
// with a gloss, a dark outline and a shadow, under three gems, the middle one the match's diamond.
void DrawLogo(Canvas& canvas, double cx, double cy, int size, double alpha) {
    TTF_Font* font = TTF_OpenFont(FONT, size);
    if (!font) {
        std::fprintf(stderr, "make-intro: cannot open %s: %s\n", FONT, TTF_GetError());
        return;
    }
    const Gem gems[] = {Gem::Square, Gem::Diamond, Gem::Hexagon};
    for (int i = 0; i < 3; ++i) {
        const double radius = size * (i == 1 ? 0.27 : 0.2);
        DrawGem(canvas, gems[i], cx + (i - 1) * size * 0.6, cy - size * (i == 1 ? 0.84 : 0.74),
                radius, 0, alpha);
    }
    const char* name = "Match";
    const int outline = std::max(2, size * 7 / 100);
    const auto ink = [](double) { return INK; };
    canvas.Text(font, name, cx, cy + size * 0.07, alpha * 0.55, outline, ink);
    canvas.Text(font, name, cx, cy, alpha, outline, ink);
    // Pale gold above the middle of the letters, then gold deepening to orange at their foot.
    canvas.Text(font, name, cx, cy, alpha, 0, [](double y) {
        return y < 0.47 ? Mix(GOLD, WHITE, 0.35) : Mix(GOLD, ORANGE, (y - 0.47) / 0.3);
    });
    TTF_CloseFont(font);
}

struct Layout {
    const char* name;
    int width;
    int height;
    double boardX, boardY;
    double cell;
    double titleX, titleY;
    int titleSize;
};

// Twinkling points of the night sky, the same on every frame save for their brightness.
void DrawStars(Canvas& canvas, double t) {
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / static_cast<double>(1u << 24);
    };
    for (int i = 0; i < 28; ++i) {
        const double x = next() * canvas.Width();
        const double y = next() * canvas.Height();
        const double phase = next() * 2 * PI;
        const double size = 0.8 + next() * 1.2;
        const double shine = 0.25 + 0.25 * std::sin(t * 4 + phase);
        canvas.Circle(x, y, size, WHITE, shine);
    }
}

void DrawFrame(Canvas& canvas, const Layout& layout, double t) {
    DrawStars(canvas, t);
    const double half = layout.cell * GRID / 2 + layout.cell * 0.18;
    canvas.RoundedBox(layout.boardX, layout.boardY, half, half, layout.cell * 0.3, PANEL, 1);
    const double radius = layout.cell * 0.4;
    for (int row = 0; row < GRID; ++row) {
        for (int column = 0; column < GRID; ++column) {
            const double x = layout.boardX + (column - (GRID - 1) / 2.0) * layout.cell;
            const double y = layout.boardY + (row - (GRID - 1) / 2.0) * layout.cell;
            canvas.RoundedBox(x, y, layout.cell * 0.45, layout.cell * 0.45, layout.cell * 0.14,
                              WELL, 1);
            // Columns left to right, the bottom row of each first; each falls as from gravity
            // and settles with a small bounce.
            // Begun before the first picture, so that it shows them coming in.
            const double start = -0.6 + column * 0.12 + (GRID - 1 - row) * 0.07;
            const double fall = 0.42;
            const double p = std::clamp((t - start) / fall, 0.0, 1.0);
            const double from = -radius - (GRID - row) * layout.cell * 0.6;
            double at = from + (y - from) * p * p;
            if (p >= 1) {
                const double q = std::clamp((t - start - fall) / 0.2, 0.0, 1.0);
                at -= std::sin(PI * q) * layout.cell * 0.12 * (1 - q);
            }
            if (t < start) {
                continue;
            }
            double glow = 0;
            double scale = 1;
            const Gem gem = BOARD[row][column];
            if (gem == Gem::Diamond) {
                const double m = std::clamp((t - MATCH_AT) / MATCH_SECONDS, 0.0, 1.0);
                glow = 0.6 * std::sin(PI * m);
                scale = 1 + 0.22 * std::sin(PI * m);
                if (m > 0 && m < 1) {
                    canvas.Ring(x, y, radius * (1 + 1.4 * m), 3, WHITE, 0.8 * (1 - m));
                }
            }
            DrawGem(canvas, gem, x, at, radius * scale, glow, 1);
        }
    }
    // The logo rises into place as it fades in.
    const double shown = Smooth(1.9, 2.5, t);
    const double rise = (1 - shown) * 18;
    DrawLogo(canvas, layout.titleX, layout.titleY + rise, layout.titleSize, shown);
}

// One PNG a frame, 0.png first, in `folder` (made when missing); the frames' total size in bytes,
// or -1 when one cannot be written.
std::intmax_t WriteFrames(const Layout& layout, const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::intmax_t total = 0;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(layout.width) * layout.height * 3, 0);
    for (int frame = 0; frame < FRAMES; ++frame) {
        Canvas canvas(layout.width, layout.height);
        DrawFrame(canvas, layout, frame * LENGTH / FRAMES);
        for (int y = 0; y < layout.height; ++y) {
            for (int x = 0; x < layout.width; ++x) {
                const Colour& c = canvas.At(x, y);
                std::uint8_t* out = &rgb[(static_cast<std::size_t>(y) * layout.width + x) * 3];
                out[0] = static_cast<std::uint8_t>(std::lround(std::clamp(c.r, 0.0f, 255.0f)));
                out[1] = static_cast<std::uint8_t>(std::lround(std::clamp(c.g, 0.0f, 255.0f)));
                out[2] = static_cast<std::uint8_t>(std::lround(std::clamp(c.b, 0.0f, 255.0f)));
            }
        }
        const auto file = folder / (std::to_string(frame) + ".png");
        if (stbi_write_png(file.c_str(), layout.width, layout.height, 3, rgb.data(),
                           layout.width * 3) == 0) {
            std::fprintf(stderr, "make-intro: cannot write %s\n", file.c_str());
            return -1;
        }
        total += static_cast<std::intmax_t>(std::filesystem::file_size(file, error));
    }
    return total;
}

// The logo alone on a transparent ground, as one PNG at `file`; its size in bytes, or -1 when it
// cannot be written.
std::intmax_t WriteLogo(const std::filesystem::path& file) {
    Canvas canvas(LOGO_WIDTH, LOGO_HEIGHT, 0);
    DrawLogo(canvas, LOGO_WIDTH / 2.0, LOGO_HEIGHT * 0.66, LOGO_WIDTH / 4, 1);
    std::vector<std::uint8_t> rgba;
    rgba.reserve(static_cast<std::size_t>(LOGO_WIDTH) * LOGO_HEIGHT * 4);
    for (int y = 0; y < LOGO_HEIGHT; ++y) {
        for (int x = 0; x < LOGO_WIDTH; ++x) {
            const Colour& c = canvas.At(x, y);
            for (const float channel : {c.r, c.g, c.b}) {
                rgba.push_back(
                    static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 255.0f))));
            }
            rgba.push_back(static_cast<std::uint8_t>(std::lround(canvas.CoverageAt(x, y) * 255)));
        }
    }
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (stbi_write_png(file.c_str(), LOGO_WIDTH, LOGO_HEIGHT, 4, rgba.data(), LOGO_WIDTH * 4) ==
        0) {
        std::fprintf(stderr, "make-intro: cannot write %s\n", file.c_str());
        return -1;
    }
    return static_cast<std::intmax_t>(std::filesystem::file_size(file, error));
}

int Draw(const std::filesystem::path& folder, const std::filesystem::path& logo) {
    const Layout layouts[] = {
        {"VinhetaVertical", 360, 780, 180, 330, 64, 180, 640, 64},
        {"VinhetaHorizontal", 780, 360, 230, 180, 60, 560, 200, 68},
    };
    int status = 0;
    for (const Layout& layout : layouts) {
        const auto frames = folder / layout.name;
        const std::intmax_t bytes = WriteFrames(layout, frames);
        if (bytes < 0) {
            status = 1;
            continue;
        }
        const nlohmann::ordered_json clip = {{"type", "VideoClip"},
                                             {"Length", LENGTH},
                                             {"Frames", std::string("Video/") + layout.name},
                                             {"FrameCount", FRAMES},
                                             {"Audio", "Audio/Clips/Vinheta"}};
        const auto clipFile = folder / (std::string(layout.name) + ".json");
        std::ofstream out(clipFile);
        out << clip.dump() << "\n";
        if (!out.flush()) {
            std::fprintf(stderr, "make-intro: cannot write %s\n", clipFile.c_str());
            status = 1;
            continue;
        }
        std::printf("%s: %d frames of %dx%d, %jd bytes\n", frames.c_str(), FRAMES, layout.width,
                    layout.height, bytes);
    }
    if (!logo.empty()) {
        const std::intmax_t bytes = WriteLogo(logo);
        if (bytes < 0) {
            return 1;
        }
        std::printf("%s: %dx%d, %jd bytes\n", logo.c_str(), LOGO_WIDTH, LOGO_HEIGHT, bytes);
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Draws the intro clips' frames, one PNG each, and writes the clip files"};
    std::filesystem::path folder;
    app.add_option("folder", folder,
                   "where the frames' folders and the clip files go (assets/Video)")
        ->required();
    std::filesystem::path logo;
    app.add_option("--logo", logo, "also draw the game's logo for the menu into this PNG file");
    CLI11_PARSE(app, argc, argv);

    if (TTF_Init() != 0) {
        std::fprintf(stderr, "make-intro: %s\n", TTF_GetError());
        return 1;
    }
    const int status = Draw(folder, logo);
    TTF_Quit();
    return status;
}
