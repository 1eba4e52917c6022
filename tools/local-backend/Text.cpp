/*
 * Walks UTF-8 one code point at a time, with Decode as the one judge of what is valid.
 * CodePointCount gives up at the first bad sequence. FoldCase sends each good code point through
 * Fold and Encode and copies bad bytes as they are, so it has a result for any input.
 */
#include "local-backend/Text.hpp"

#include <cstdint>

namespace local_backend {
namespace {

// Decodes one code point at `pos`, advancing it; nullopt for a malformed, overlong or surrogate
// sequence.
std::optional<char32_t> Decode(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    int length = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xe0) == 0xc0) {
        length = 2;
        value = lead & 0x1f;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3;
        value = lead & 0x0f;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4;
        value = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // Tested before the loop so that no read passes the end. On every failure pos is left where it
    // was.
    if (pos + length > text.size()) {
        return std::nullopt;
    }
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xc0) != 0x80) {
            return std::nullopt;
        }
        // Each continuation byte adds six bits: c3 a9 starts as 3 and becomes (3 << 6) | 0x29 =
        // 0xe9.
        value = (value << 6) | (next & 0x3f);
    }
    // The smallest value that needs each length, indexed by length. The bytes c0 80 decode to 0,
    // below 0x80, and are refused as overlong.
    static constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < SMALLEST[length] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) {
        return std::nullopt;
    }
    pos += length;
    return value;
}

void Encode(char32_t c, std::string& out) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xc0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xe0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    } else {
        out.push_back(static_cast<char>(0xf0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    }
}

char32_t Fold(char32_t c) {
    // 0xd7 is the multiplication sign, which sits among the Latin-1 capitals and has no small
    // form.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xc0 && c <= 0xde && c != 0xd7)) {
        return c + 0x20;
    }
    // Latin Extended-A pairs capitals with the next code point, in two runs with İ and ĸ between.
    if ((c >= 0x100 && c <= 0x12f) || (c >= 0x132 && c <= 0x137) || (c >= 0x14a && c <= 0x177)) {
        return (c % 2 == 0) ? c + 1 : c;
    }
    // Here the capitals are the odd code points, the reverse of the runs above: 0x139 becomes
    // 0x13a.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17e)) {
        return (c % 2 == 1) ? c + 1 : c;
    }
    // The small form of this letter lies back in Latin-1.
    if (c == 0x178) {
        return 0xff;
    }
    // 0x3a2 is an unassigned gap among the Greek capitals.
    if (c >= 0x391 && c <= 0x3ab && c != 0x3a2) {
        return c + 0x20;
    }
    // Greek capitals with tonos sit apart from the rest, in no regular pattern.
    switch (c) {
    case 0x386:
        return 0x3ac;
    case 0x388:
    case 0x389:
    case 0x38a:
        return c + 0x25;
    case 0x38c:
        return 0x3cc;
    case 0x38e:
    case 0x38f:
        return c + 0x3f;
    }
    if (c >= 0x410 && c <= 0x42f) {
        return c + 0x20;
    }
    // This Cyrillic row lies further from its small letters: 0x401 becomes 0x451.
    if (c >= 0x400 && c <= 0x40f) {
        return c + 0x50;
    }
    return c;
}

} // namespace

std::optional<std::size_t> CodePointCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count) {
        if (!Decode(text, pos)) {
            return std::nullopt;
        }
    }
    return count;
}

std::string FoldCase(std::string_view text) {
    std::string folded;
    // Each mapping in Fold keeps the encoded length, so this reserve is enough.
    folded.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        if (const auto c = Decode(text, pos)) {
            Encode(Fold(*c), folded);
        } else {
            // Only one byte is passed over, and decoding resumes right after it: a stray e9
            // followed by A gives e9 and a.
            folded.push_back(text[start]);
            pos = start + 1;
        }
    }
    return folded;
}

} // namespace local_backend
