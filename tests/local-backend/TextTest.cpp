// Counting characters and folding case for display names.
#include "local-backend/Text.hpp"

#include <gtest/gtest.h>

namespace local_backend {
namespace {

TEST(Text, CountsCodePointsAndRejectsBrokenUtf8) {
    EXPECT_EQ(CodePointCount("abc"), 3u);
    EXPECT_EQ(CodePointCount("çãé"), 3u);
    // Four bytes that make up one code point, so bytes are not what is counted.
    EXPECT_EQ(CodePointCount("\xF0\x9F\x98\x80"), 1u);
    // In order: a byte UTF-8 never uses, a lead byte without its continuation, an overlong slash,
    // a surrogate, a value above U+10FFFF, and a three-byte sequence cut short.
    for (const char* broken :
         {"\xff", "a\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82"}) {
        EXPECT_FALSE(CodePointCount(broken)) << broken;
    }
}

TEST(Text, FoldsCapitalsOfTheScriptsPlayersType) {
    const std::pair<const char*, const char*> same[] = {
        {"JOÃO", "joão"},       {"ÇÉÜÑ", "çéüñ"}, {"ŁÓDŹ", "łódź"},
        {"ŒUVRE", "œuvre"},     {"ŸVES", "ÿves"}, {"ΣΟΦΊΑ", "σοφία"},
        {"ДМИТРИЙ", "дмитрий"}, {"ЁЖИК", "ёжик"}, {"ŠKODA", "škoda"},
    };
    for (const auto& [upper, lower] : same) {
        EXPECT_EQ(FoldCase(upper), FoldCase(lower)) << upper;
    }
    // Letters that only look alike stay apart.
    EXPECT_NE(FoldCase("ß"), FoldCase("ss"));
    // These signs are U+00D7 and U+00F7, 32 apart like the Latin-1 letter pairs around them, so
    // folding by adding 32 to the whole range would merge them.
    EXPECT_NE(FoldCase("×"), FoldCase("÷"));
    EXPECT_NE(FoldCase("Joao"), FoldCase("João"));
}

} // namespace
} // namespace local_backend
