/*
 * Keeps downloaded pictures as files in one folder and finds them again by hashing their address.
 * Read, Write and Remove all go through FileFor, so they agree on the name and need no index. To
 * these three a missing file is an ordinary miss or already removed, while other file errors come
 * back as a Failure naming the path.
 */
#include "platform/images/ImageCache.hpp"

#include "engine/AtomicFile.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace images {
namespace {

constexpr mode_t PRIVATE_FOLDER = 0700;
constexpr std::string_view LEGACY_ASIDE = ".partial-";

// SHA-256 gives 32 bytes and so 64 hex digits, the high four bits of a byte first: 0xA7 adds a7.
std::string Sha256Hex(const std::string& text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_sha256(), nullptr);
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}

// Takes the error number as an argument so that errno is read before the path's string is built,
// which might change it.
std::string Why(const std::filesystem::path& path, int error) {
    return path.string() + ": " + std::strerror(error);
}

} // namespace

std::filesystem::path ImageCache::FileFor(const std::string& address) const {
    return m_folder / Sha256Hex(address);
}

engine::Result<std::optional<std::string>> ImageCache::Read(const std::string& address,
                                                            std::size_t maxBytes) const {
    const std::filesystem::path file = FileFor(address);
    std::error_code failure;
    const auto size = std::filesystem::file_size(file, failure);
    if (failure) {
        if (failure == std::errc::no_such_file_or_directory) {
            return std::optional<std::string>();
        }
        return engine::Failure{file.string() + ": " + failure.message()};
    }
    // Tested before the bytes are read into memory: a file over the limit is a miss, one exactly
    // at it is read.
    if (size > maxBytes) {
        return std::optional<std::string>();
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return engine::Failure{"cannot read " + file.string()};
    }
    return std::optional<std::string>(
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

engine::Status ImageCache::Write(const std::string& address, const std::string& bytes) const {
    // Makes the last folder only, so its parent must exist; a folder already there is used with
    // the mode it has.
    if (::mkdir(m_folder.c_str(), PRIVATE_FOLDER) != 0 && errno != EEXIST) {
        return engine::Failure{"cannot make " + Why(m_folder, errno)};
    }
    // Private like the folder; an aside's name never looks like a cached address.
    return engine::AtomicFile::Write(FileFor(address), bytes, {.mode = 0600, .durable = true});
}

void ImageCache::RemoveStaleAsides() const {
    engine::AtomicFile::RemoveStaleAsidesIn(m_folder);
    // Asides of the earlier form, ".partial-" and six letters, name no writer: they are removed
    // too, which fails the write of an earlier version's run on the same folder at that moment.
    std::error_code failure;
    // A folder that is missing or cannot be listed sets failure, which ends the loop quietly.
    for (std::filesystem::directory_iterator entry(m_folder, failure), end;
         !failure && entry != end; entry.increment(failure)) {
        const std::string name = entry->path().filename().string();
        // 9 + 6 = 15 characters; cached pictures have 64 hex digits for a name, so they cannot
        // match.
        if (name.size() == LEGACY_ASIDE.size() + 6 && name.starts_with(LEGACY_ASIDE)) {
            ::unlink(entry->path().c_str());
        }
    }
}

engine::Status ImageCache::Remove(const std::string& address) const {
    const std::filesystem::path file = FileFor(address);
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
        return engine::Failure{"cannot remove " + Why(file, errno)};
    }
    return {};
}

} // namespace images
