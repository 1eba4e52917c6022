// UTF-8 text rules for display names: counting characters and comparing without case. Any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace local_backend {

// Unicode code points in `text`; nullopt when it is not valid UTF-8.
std::optional<std::size_t> CodePointCount(std::string_view text);

// A key under which names that differ only in case are equal. Folds ASCII, Latin-1, Latin
// Extended-A, Greek and Cyrillic capitals, which covers the names players type; other
// characters are kept as they are. Invalid UTF-8 is kept byte for byte.
std::string FoldCase(std::string_view text);

} // namespace local_backend
