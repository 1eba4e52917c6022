/*
 * Picks a decoder by the first bytes and runs it in stages: read the header, check the declared
 * size, choose a shrink factor, check the bytes the result would take, allocate a Picture, then
 * feed it rows from top to bottom and take the texture out of it. Both decoders keep their working
 * data in a state object on the heap. Any failure after setjmp writes its text into that state and
 * jumps back, where the text becomes a Failure and the state's destructor frees the library's
 * structures, the row buffers and the pixels.
 */
#include "engine/PictureDecoder.hpp"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <optional>
#include <png.h>
#include <string>
#include <vector>

// libpng and libjpeg report errors by longjmp. No object with a destructor is made between a
// setjmp and the calls that may jump to it: whatever must be freed lives in a state made
// before the setjmp, and the messages are kept in its character arrays.

namespace engine {
namespace {

constexpr std::string_view PNG_SIGNATURE = "\x89PNG\r\n\x1a\n";
constexpr std::string_view JPEG_SIGNATURE = "\xff\xd8\xff";

bool StartsWith(std::string_view bytes, std::string_view signature) {
    // substr stops at the end of the input, so bytes shorter than the signature, or none, simply
    // compare unequal.
    return bytes.substr(0, signature.size()) == signature;
}

// The smallest whole factor by which width x height fits the limits.
int ShrinkFactor(std::size_t width, std::size_t height, const PictureDecoder::Limits& limits) {
    std::size_t factor = 1;
    if (limits.fitWidth > 0) {
        // Rounds up, since rounding down could leave the result too wide: 1000 pixels into 300
        // gives (1000 + 299) / 300 = 4 and a width of 250, where a factor of 3 would give 334. The
        // larger factor of the two sides wins, which keeps the proportions.
        factor = std::max(factor, (width + limits.fitWidth - 1) / limits.fitWidth);
    }
    if (limits.fitHeight > 0) {
        factor = std::max(factor, (height + limits.fitHeight - 1) / limits.fitHeight);
    }
    return static_cast<int>(factor);
}

bool TooLarge(std::size_t width, std::size_t height, const PictureDecoder::Limits& limits,
              char* why, std::size_t whySize) {
    const auto side = static_cast<std::size_t>(limits.maxSide);
    // A side of zero is refused here too, under the same message, so the code after this check has
    // at least one pixel to work with.
    if (width > 0 && height > 0 && width * height <= limits.maxPixels &&
        (side == 0 || (width <= side && height <= side))) {
        return false;
    }
    std::snprintf(why, whySize, "picture of %zux%zu pixels is larger than allowed", width, height);
    return true;
}

// What a decode that ended early says: why, after what the bytes were not, unless they may well
// be a picture (too many bytes decoded).
Failure Failed(std::string_view format, std::string_view why) {
    if (why.starts_with(PictureDecoder::TOO_MANY_BYTES)) {
        return Failure{std::string(why)};
    }
    return Failure{"not a decodable " + std::string(format) + ": " + std::string(why)};
}

bool TooManyBytes(std::size_t width, std::size_t height, int factor,
                  const PictureDecoder::Limits& limits, char* why, std::size_t whySize) {
    // The same rounding up as in Picture's constructor, so this is the size it will allocate: 1001
    // x 500 at a factor of 2 makes 501 x 250 pixels, or 501000 bytes.
    const std::size_t bytes = (width + factor - 1) / factor * ((height + factor - 1) / factor) * 4;
    if (bytes <= limits.maxBytes) {
        return false;
    }
    // The text has to begin with TOO_MANY_BYTES, because Failed looks for that prefix to decide
    // whether to pass the message on as it is.
    std::snprintf(why, whySize, "%.*s%zu bytes, more than the %zu allowed",
                  static_cast<int>(PictureDecoder::TOO_MANY_BYTES.size()),
                  PictureDecoder::TOO_MANY_BYTES.data(), bytes, limits.maxBytes);
    return true;
}

// The decoded picture, made of RGBA rows given top to bottom: each block of factor x factor
// pixels becomes one, averaged by alpha so that transparent pixels lend no colour to an edge.
class Picture {
public:
    // The sums are needed only when shrinking, one group of four per output column. Their size is
    // computed from m_outWidth, so that member has to stay declared before m_sums. The pixels
    // start uninitialised; a decoder must write every row before it calls Take.
    Picture(int width, int height, int factor)
        : m_width(width), m_height(height), m_factor(factor),
          m_outWidth((width + factor - 1) / factor), m_outHeight((height + factor - 1) / factor),
          m_sums(factor > 1 ? static_cast<std::size_t>(m_outWidth) * 4 : 0) {
        const std::size_t size = static_cast<std::size_t>(m_outWidth) * m_outHeight * 4;
        m_pixels =
            PixelBuffer::Adopt(static_cast<std::uint8_t*>(std::malloc(size)), size, std::free);
    }

    bool Allocated() const { return !m_pixels.empty(); }
    bool Shrinks() const { return m_factor > 1; }
    // Where an unshrunk picture's row goes.
    std::uint8_t* Row(int y) { return m_pixels.data() + static_cast<std::size_t>(y) * m_width * 4; }

    // Takes the next row, m_width RGBA pixels. Unshrunk rows are copied straight in; otherwise the
    // row is added to the sums of its block, which Emit turns into an output row once the block is
    // complete.
    void Add(const std::uint8_t* rgba) {
        if (!Shrinks()) {
            std::memcpy(Row(m_row), rgba, static_cast<std::size_t>(m_width) * 4);
            ++m_row;
            return;
        }
        for (int x = 0; x < m_width; ++x) {
            const std::uint8_t* pixel = rgba + static_cast<std::size_t>(x) * 4;
            std::uint64_t* sum = &m_sums[static_cast<std::size_t>(x / m_factor) * 4];
            // Colours are weighted by their alpha here and divided by the summed alpha in Emit.
            // The alpha itself is summed unweighted.
            sum[0] += pixel[0] * pixel[3];
            sum[1] += pixel[1] * pixel[3];
            sum[2] += pixel[2] * pixel[3];
            sum[3] += pixel[3];
        }
        ++m_row;
        // The last block may hold fewer than m_factor rows, so the final row of the picture also
        // closes a block.
        if (m_row % m_factor == 0 || m_row == m_height) {
            Emit();
        }
    }

    // Moves the pixels out, so it can be called only once, after the last row.
    std::shared_ptr<Texture> Take() {
        auto texture = std::make_shared<Texture>();
        texture->Width = m_outWidth;
        texture->Height = m_outHeight;
        texture->Pixels = std::move(m_pixels);
        return texture;
    }

private:
    void Emit() {
        // m_row already counts the row just added, hence the - 1. With a height of 10 and a factor
        // of 4, the last call sees m_row = 10: the block holds 9 % 4 + 1 = 2 rows and goes to
        // output row 9 / 4 = 2.
        const int rows = (m_row - 1) % m_factor + 1;
        std::uint8_t* out =
            m_pixels.data() + static_cast<std::size_t>((m_row - 1) / m_factor) * m_outWidth * 4;
        for (int o = 0; o < m_outWidth; ++o) {
            std::uint64_t* sum = &m_sums[static_cast<std::size_t>(o) * 4];
            // The pixels that really fell into this block, as the right edge may cut it short: a
            // width of 10 at a factor of 4 leaves 10 - 8 = 2 columns for the third block.
            const std::uint64_t count =
                static_cast<std::uint64_t>(std::min(m_factor, m_width - o * m_factor)) * rows;
            // Adding half the divisor rounds to nearest. An opaque pixel of red 200 beside a fully
            // transparent one gives sums of 51000 and 255, so red stays 200 while alpha becomes
            // (255 + 1) / 2 = 128. A block with no alpha at all gets black instead of a division
            // by zero.
            for (int c = 0; c < 3; ++c) {
                out[c] = static_cast<std::uint8_t>(sum[3] ? (sum[c] + sum[3] / 2) / sum[3] : 0);
            }
            out[3] = static_cast<std::uint8_t>((sum[3] + count / 2) / count);
            // The same sums serve the next block of rows, so they must start again from zero.
            std::fill(sum, sum + 4, 0);
            out += 4;
        }
    }

    int m_width;
    int m_height;
    int m_factor;
    int m_outWidth;
    int m_outHeight;
    std::vector<std::uint64_t> m_sums;
    PixelBuffer m_pixels;
    int m_row = 0;
};

// ---- PNG --------------------------------------------------------------------------------------

struct PngState {
    // A view of the caller's bytes, which must outlive the decode; offset is how far PngRead has
    // got.
    std::string_view bytes;
    std::size_t offset = 0;
    char error[200] = {};
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<std::uint8_t> rows; // one row, or the whole picture when it is interlaced
    std::vector<std::uint8_t> rgba; // a row of palette indexes as colours
    std::optional<Picture> picture;

    // Runs on success and after a jump alike. libpng accepts null pointers here, so it also suits
    // a state whose png or info was never created.
    ~PngState() { png_destroy_read_struct(&png, &info, nullptr); }
};

void PngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding to offset, so a huge length cannot wrap round.
    // offset never passes the end, so the subtraction cannot wrap either.
    if (length > state->bytes.size() - state->offset) {
        png_error(png, "the picture is cut short");
    }
    std::memcpy(out, state->bytes.data() + state->offset, length);
    state->offset += length;
}

// libpng requires its error handler not to return. The message is copied first, cut to fit the
// array, because the jump leaves the calls that may own it.
[[noreturn]] void PngFail(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    std::snprintf(state->error, sizeof state->error, "%s", message);
    png_longjmp(png, 1);
}

// What libpng only warns about (an unknown colour profile, say) leaves the picture showable.
void PngWarn(png_structp, png_const_charp) {}

// Palette indexes into RGBA; an index past the palette fails the picture rather than showing
// whatever lies after it.
void PngPaletteRow(PngState& state, const std::uint8_t* indexes, int width) {
    png_colorp palette = nullptr;
    int colours = 0;
    png_get_PLTE(state.png, state.info, &palette, &colours);
    png_bytep alpha = nullptr;
    int alphas = 0;
    if (png_get_valid(state.png, state.info, PNG_INFO_tRNS)) {
        png_get_tRNS(state.png, state.info, &alpha, &alphas, nullptr);
    }
    std::uint8_t* out = state.rgba.data();
    for (int x = 0; x < width; ++x, out += 4) {
        const int index = indexes[x];
        if (index >= colours) {
            std::snprintf(state.error, sizeof state.error,
                          "palette index %d past the %d colours of the palette", index, colours);
            png_longjmp(state.png, 1);
        }
        out[0] = palette[index].red;
        out[1] = palette[index].green;
        out[2] = palette[index].blue;
        // The transparency chunk may list fewer entries than the palette has, and the rest are
        // opaque: with 3 alphas for 16 colours, indexes 3 to 15 get 255. Without the chunk, alphas
        // stays 0 and every colour is opaque.
        out[3] = index < alphas ? alpha[index] : 255;
    }
}

// Indexes have to become colours before they reach Picture, since averaging the indexes themselves
// would give meaningless colours.
void PngAdd(PngState& state, const std::uint8_t* row, int width, bool palette) {
    if (palette) {
        PngPaletteRow(state, row, width);
        row = state.rgba.data();
    }
    state.picture->Add(row);
}

Result<std::shared_ptr<Texture>> DecodePng(std::string_view bytes,
                                           const PictureDecoder::Limits& limits) {
    // The pointer is set before setjmp and not changed afterwards, so it still holds its value
    // after a jump; a local variable changed in between might not.
    auto state = std::make_unique<PngState>();
    state->bytes = bytes;
    state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state.get(), PngFail, PngWarn);
    if (state->png) {
        state->info = png_create_info_struct(state->png);
    }
    // Covers both allocations, because info also stays null when png could not be created.
    if (!state->info) {
        return Failure{"out of memory for a PNG decoder"};
    }
    if (setjmp(png_jmpbuf(state->png))) {
        return Failed("PNG", state->error);
    }
    png_structp png = state->png;
    png_infop info = state->info;
    png_set_read_fn(png, state.get(), PngRead);
    // Checksums are checked: a CRC error in any chunk, critical or not, fails the picture, as
    // does a wrong Adler-32 sum of the pixel data.
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_set_option(png, PNG_IGNORE_ADLER32, 0);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (TooLarge(width, height, limits, state->error, sizeof state->error)) {
        png_longjmp(png, 1);
    }
    const int type = png_get_color_type(png, info);
    const bool palette = type == PNG_COLOR_TYPE_PALETTE;
    // Palette pictures stay as indexes so that PngPaletteRow can check each one. Everything else
    // is brought to 8-bit RGBA: 16-bit samples are cut to 8, grey is widened to RGB, a transparent
    // colour becomes alpha, and the filler adds an opaque alpha where there is none.
    if (palette) {
        png_set_packing(png); // one byte per index
    } else {
        png_set_strip_16(png);
        png_set_expand_gray_1_2_4_to_8(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS)) {
            png_set_tRNS_to_alpha(png);
        }
        png_set_gray_to_rgb(png);
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    }
    // Has to come before png_read_update_info, which settles the row layout from the
    // transformations asked for so far. The result is 1 for a picture that is not interlaced.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    // The row buffers and the direct writes into the picture rely on this layout: a width of 300
    // must give 1200 bytes, or 300 for palette indexes.
    if (rowBytes != static_cast<std::size_t>(width) * (palette ? 1 : 4)) {
        png_error(png, "unexpected row layout");
    }
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    const int factor = ShrinkFactor(width, height, limits);
    if (TooManyBytes(width, height, factor, limits, state->error, sizeof state->error)) {
        png_longjmp(png, 1);
    }
    state->picture.emplace(w, h, factor);
    if (!state->picture->Allocated()) {
        png_error(png, "out of memory for the pixels");
    }
    if (palette) {
        state->rgba.resize(static_cast<std::size_t>(width) * 4);
    }
    if (passes > 1) {
        // Each pass fills in pixels all over the picture, so it is decoded whole first.
        state->rows.resize(rowBytes * height);
        // Each pass gets the same row buffers again, because a pass writes only its own pixels and
        // the earlier ones must still be there.
        for (int pass = 0; pass < passes; ++pass) {
            for (int y = 0; y < h; ++y) {
                png_read_row(png, state->rows.data() + rowBytes * y, nullptr);
            }
        }
        for (int y = 0; y < h; ++y) {
            PngAdd(*state, state->rows.data() + rowBytes * y, w, palette);
        }
    } else if (!palette && !state->picture->Shrinks()) {
        // Rows already in their final form are decoded in place, without a copy; Add is not called
        // on this path.
        for (int y = 0; y < h; ++y) {
            png_read_row(png, state->picture->Row(y), nullptr);
        }
    } else {
        state->rows.resize(rowBytes);
        for (int y = 0; y < h; ++y) {
            png_read_row(png, state->rows.data(), nullptr);
            PngAdd(*state, state->rows.data(), w, palette);
        }
    }
    // The chunks after the pixels, so that their CRCs are checked too.
    png_read_end(png, nullptr);
    return state->picture->Take();
}

// ---- JPEG -------------------------------------------------------------------------------------

struct JpegState {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    std::jmp_buf jump{};
    // format_message is given no size and may write up to JMSG_LENGTH_MAX characters, so the array
    // must never be shorter than that.
    char error[JMSG_LENGTH_MAX > 200 ? JMSG_LENGTH_MAX : 200] = {};
    std::vector<std::uint8_t> row;
    std::optional<Picture> picture;

    ~JpegState() { jpeg_destroy_decompress(&info); }
};

[[noreturn]] void JpegFail(j_common_ptr info) {
    auto* state = static_cast<JpegState*>(info->client_data);
    (*info->err->format_message)(info, state->error);
    std::longjmp(state->jump, 1);
}

// libjpeg only warns of corrupt data (a file cut short, a bad Huffman code) and goes on with grey
// pixels; such a picture is refused instead.
void JpegMessage(j_common_ptr info, int level) {
    // Negative levels are warnings; the others are trace messages and are dropped.
    if (level < 0) {
        JpegFail(info);
    }
}

Result<std::shared_ptr<Texture>> DecodeJpeg(std::string_view bytes,
                                            const PictureDecoder::Limits& limits) {
    auto state = std::make_unique<JpegState>();
    // The error handlers and client_data are set before jpeg_create_decompress, which can already
    // fail and keeps both when it resets the structure.
    state->info.err = jpeg_std_error(&state->errors);
    state->errors.error_exit = JpegFail;
    state->errors.emit_message = JpegMessage;
    state->info.client_data = state.get();
    if (setjmp(state->jump)) {
        return Failed("JPEG", state->error);
    }
    jpeg_decompress_struct& info = state->info;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (TooLarge(info.image_width, info.image_height, limits, state->error, sizeof state->error)) {
        std::longjmp(state->jump, 1);
    }
    const int factor = ShrinkFactor(info.image_width, info.image_height, limits);
    info.scale_num = 1;
    // libjpeg does the largest halving that does not exceed the factor, and Picture does what
    // remains. A width of 3000 into 500 needs a factor of 6, so libjpeg decodes at 1/4 to 750
    // pixels and a second factor of 2 brings that to 375.
    info.scale_denom = factor >= 8 ? 8 : factor >= 4 ? 4 : factor >= 2 ? 2 : 1;
    info.out_color_space = JCS_EXT_RGBA;
    // Gives the scaled size before decompression starts, so the bytes can be checked before
    // anything is allocated for the pixels.
    jpeg_calc_output_dimensions(&info);
    const int w = static_cast<int>(info.output_width);
    const int h = static_cast<int>(info.output_height);
    const int shrink = ShrinkFactor(info.output_width, info.output_height, limits);
    if (TooManyBytes(info.output_width, info.output_height, shrink, limits, state->error,
                     sizeof state->error)) {
        std::longjmp(state->jump, 1);
    }
    jpeg_start_decompress(&info);
    state->picture.emplace(w, h, shrink);
    if (!state->picture->Allocated()) {
        std::snprintf(state->error, sizeof state->error, "out of memory for the pixels");
        std::longjmp(state->jump, 1);
    }
    state->row.resize(static_cast<std::size_t>(w) * 4);
    while (info.output_scanline < info.output_height) {
        // Read before the call below, which advances output_scanline and so ends the loop.
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW row = state->picture->Shrinks() ? state->row.data() : state->picture->Row(y);
        jpeg_read_scanlines(&info, &row, 1);
        if (state->picture->Shrinks()) {
            state->picture->Add(row);
        }
    }
    // Reads on to the end marker, so a warning about data missing there still fails the picture.
    jpeg_finish_decompress(&info);
    return state->picture->Take();
}

} // namespace

Result<std::shared_ptr<Texture>> PictureDecoder::Decode(std::string_view bytes,
                                                        const Limits& limits) {
    if (StartsWith(bytes, PNG_SIGNATURE)) {
        return DecodePng(bytes, limits);
    }
    if (StartsWith(bytes, JPEG_SIGNATURE)) {
        return DecodeJpeg(bytes, limits);
    }
    return Failure{"not a PNG or JPEG picture"};
}

} // namespace engine
