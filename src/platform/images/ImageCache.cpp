/*
 * Stores and finds bytes by address with no index beyond the file names: Read, Write and Remove
 * each derive the same path through FileFor. Write fills a temporary file in the cache folder,
 * flushes it, renames it over the final name and flushes the folder. A missing file is an ordinary
 * answer for Read and Remove, while other file errors come back as a Failure that names the path.
 */
#include "platform/images/ImageCache.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace images {
namespace {

constexpr mode_t PRIVATE_FOLDER = 0700;

// Each byte gives two digits, high half first: 0x3a becomes "3a". SHA-256 yields 32 bytes, so
// names are 64 characters whatever the address contains, slashes included.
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

std::string Why(const std::filesystem::path& path, int error) {
    return path.string() + ": " + std::strerror(error);
}

// Writes everything, retrying short writes and interruptions.
bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

engine::Status SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return engine::Failure{Why(folder, errno)};
    }
    const int synced = ::fsync(fd);
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (synced != 0) {
        return engine::Failure{Why(folder, error)};
    }
    return {};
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
    // Checked before reading, so an oversized file is not loaded; the caller sees the same empty
    // answer as for a missing one.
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
    // An existing folder is accepted and keeps its mode. Only the last level is created, so the
    // parent must exist.
    if (::mkdir(m_folder.c_str(), PRIVATE_FOLDER) != 0 && errno != EEXIST) {
        return engine::Failure{"cannot make " + Why(m_folder, errno)};
    }
    // mkstemp makes the file 0600; its name never looks like a cached address.
    std::string partial = (m_folder / ".partial-XXXXXX").string();
    const int fd = ::mkostemp(partial.data(), O_CLOEXEC);
    if (fd < 0) {
        return engine::Failure{"cannot write in " + Why(m_folder, errno)};
    }
    // The data is flushed before the rename; otherwise a crash could leave the final name pointing
    // at incomplete contents.
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const int error = errno;
    const bool closed = ::close(fd) == 0;
    const std::filesystem::path file = FileFor(address);
    if (!written || !closed || ::rename(partial.c_str(), file.c_str()) != 0) {
        // A failed write or fsync reports the errno saved before close; a failed close or rename
        // reports the current one.
        const int why = !written ? error : errno;
        ::unlink(partial.c_str());
        return engine::Failure{"cannot write " + Why(file, why)};
    }
    // Makes the rename itself durable. If this flush fails, the caller gets a Failure although the
    // new file is already in place.
    return SyncFolder(m_folder);
}

engine::Status ImageCache::Remove(const std::string& address) const {
    const std::filesystem::path file = FileFor(address);
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
        return engine::Failure{"cannot remove " + Why(file, errno)};
    }
    return {};
}

} // namespace images
