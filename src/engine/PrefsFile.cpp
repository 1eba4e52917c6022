/*
 * Translates between preference values and the key, type and value of a database row, and does the
 * file work around opening a database: checking the header, creating an empty file and moving an
 * unusable one aside. Encode and Decode have to stay exact inverses, so Decode refuses a value
 * that Encode would not have produced instead of converting it. Nothing here keeps state between
 * calls, and failures come back as results whose text the callers put in their own messages.
 */
#include "engine/PrefsFile.hpp"

#include <bit>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fmt/format.h>
#include <fstream>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace engine::prefs_file {
namespace {

namespace fs = std::filesystem;

// The numbers in the type column are part of the file format.
constexpr std::int64_t TYPE_INT = 1;
constexpr std::int64_t TYPE_FLOAT = 2;
constexpr std::int64_t TYPE_STRING = 3;

// Side files SQLite may keep next to a database; they belong to it and move with it.
constexpr const char* SIDE_SUFFIXES[] = {"-wal", "-shm", "-journal"};

// Takes the stored value by non-const reference so that a text can be moved out; a refused value
// is left as it was.
std::optional<PlayerPrefs::Value> DecodeValue(std::int64_t type, Stored& stored) {
    switch (type) {
    case TYPE_INT:
        if (const auto* value = std::get_if<std::int64_t>(&stored)) {
            if (*value >= INT32_MIN && *value <= INT32_MAX) {
                return static_cast<int>(*value);
            }
        }
        return std::nullopt;
    case TYPE_FLOAT:
        if (const auto* value = std::get_if<double>(&stored)) {
            // Converting a finite double beyond the float range is undefined, so 1e39 is refused
            // before the cast. An infinity goes on and survives the cast.
            if (std::isfinite(*value) && std::fabs(*value) > FLT_MAX) {
                return std::nullopt;
            }
            const auto narrowed = static_cast<float>(*value);
            // Only a double that is exactly a float passes: 0.5 does, while 0.1 changes when
            // narrowed and is refused. A NaN stored as a real fails too, as it never equals
            // itself.
            if (static_cast<double>(narrowed) != *value) {
                return std::nullopt;
            }
            return narrowed;
        }
        if (const auto* bits = std::get_if<std::int64_t>(&stored)) {
            // An integer is accepted only as the bits of a NaN. 2143289344 (0x7FC00000) is one,
            // while 1065353216 (0x3F800000) is 1.0, which Encode stores as a real, so it is
            // refused.
            if (*bits >= 0 && *bits <= UINT32_MAX) {
                const auto value = std::bit_cast<float>(static_cast<uint32_t>(*bits));
                if (std::isnan(value)) {
                    return value;
                }
            }
        }
        return std::nullopt;
    case TYPE_STRING:
        if (auto* text = std::get_if<std::string>(&stored)) {
            return std::move(*text);
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// The names must stay in the order of Stored's alternatives, because index() picks among them.
const char* StorageName(const Stored& stored) {
    constexpr const char* NAMES[] = {"null", "an integer", "a real", "text", "a blob"};
    return NAMES[stored.index()];
}

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    fs::path result = file;
    result += std::string(suffix);
    return result;
}

// Looks at links themselves, so a dangling one counts as taken. Side names are checked too,
// because a rename would silently replace a file already there.
bool TakenWithSideFiles(const fs::path& candidate) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(candidate, ec))) {
        return true;
    }
    for (const char* suffix : SIDE_SUFFIXES) {
        if (fs::exists(fs::symlink_status(WithSuffix(candidate, suffix), ec))) {
            return true;
        }
    }
    return false;
}

} // namespace

Encoded Encode(const PlayerPrefs::Value& value) {
    if (const int* i = std::get_if<int>(&value)) {
        return {TYPE_INT, std::int64_t{*i}};
    }
    if (const float* f = std::get_if<float>(&value)) {
        // SQLite stores NaN as NULL, so a NaN keeps its exact bits as an integer instead.
        if (std::isnan(*f)) {
            // The bits go through an unsigned type, so a NaN with its sign bit set stays positive
            // and inside the range DecodeValue accepts.
            return {TYPE_FLOAT, std::int64_t{std::bit_cast<uint32_t>(*f)}};
        }
        return {TYPE_FLOAT, static_cast<double>(*f)};
    }
    // Refers to the caller's string without copying it, so the value must outlive the result and
    // any statement bound to it.
    return {TYPE_STRING, std::cref(std::get<std::string>(value))};
}

Result<Row> Decode(Stored key, const Stored& type, Stored value) {
    auto* keyText = std::get_if<std::string>(&key);
    const auto* typeNumber = std::get_if<std::int64_t>(&type);
    if (!keyText || !typeNumber) {
        return Failure{"a row has a key or type of the wrong kind"};
    }
    const char* storage = StorageName(value);
    auto decoded = DecodeValue(*typeNumber, value);
    if (!decoded) {
        return Failure{fmt::format("key \"{}\" has a value its type {} does not allow ({})",
                                   *keyText, *typeNumber, storage)};
    }
    return Row{std::move(*keyText), std::move(*decoded)};
}

// Compares the whole list, so an extra, missing or reordered column fails.
bool HasTheColumns(const std::vector<std::pair<std::string, int>>& columns) {
    static const std::vector<std::pair<std::string, int>> expected = {
        {"key", 1}, {"type", 0}, {"value", 0}};
    return columns == expected;
}

Status CheckHeader(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Failure{"cannot read it"};
    }
    char header[16] = {};
    in.read(header, sizeof header);
    // An empty file is a valid empty database to SQLite. One left behind by a stop between
    // creating the file and making its table is therefore accepted at the next opening.
    if (in.gcount() == 0) {
        return {};
    }
    // The 16 bytes are the literal's 15 characters and its terminating zero, which belongs to the
    // header. A file of 1 to 15 bytes is refused as too short.
    if (in.gcount() != sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0) {
        return Failure{"not an SQLite database"};
    }
    return {};
}

Status CreateEmpty(const fs::path& file) {
    // Fails if the name exists in any form, even as a dangling link, so nothing is overwritten.
    // The mode lets only the owner read and write the file.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return Failure{std::strerror(errno)};
    }
    ::close(fd);
    return {};
}

Result<fs::path> MoveAside(const fs::path& file) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const fs::path base = WithSuffix(file, fmt::format(".corrupt-{}", stamp));
    fs::path aside = base;
    // The stamp counts whole seconds, so two moves within one second can meet. The number is added
    // to base rather than to the last attempt, giving -1 and then -2, not -1-2.
    for (int n = 1; TakenWithSideFiles(aside); ++n) {
        aside = WithSuffix(base, fmt::format("-{}", n));
    }
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        return Failure{ec.message()};
    }
    // SQLite finds side files by the main file's name, so each gets the new name with its own
    // suffix and the set stays together.
    for (const char* suffix : SIDE_SUFFIXES) {
        const fs::path side = WithSuffix(file, suffix);
        if (!fs::exists(fs::symlink_status(side, ec))) {
            continue;
        }
        // A side file left behind would be read as part of the fresh database.
        fs::rename(side, WithSuffix(aside, suffix), ec);
        if (ec) {
            return Failure{fmt::format("{} stayed behind: {}", side.string(), ec.message())};
        }
    }
    return aside;
}

} // namespace engine::prefs_file
