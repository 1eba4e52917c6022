// The remote-image loader's cache on the device: one file per address, named by the SHA-256 of
// the address in hex, holding the bytes as they were downloaded.
//
// Main thread only. Files are written durably by `engine::AtomicFile`, so that a process killed at
// any moment leaves either the whole picture or none under the address's name. The folder is made
// for the user alone (0700), the files likewise (0600). Not supported: expiry, a size limit,
// sharing the folder between processes that write the same address at once (the last rename wins,
// whole).
#pragma once

#include "engine/Result.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace images {

class ImageCache {
public:
    explicit ImageCache(std::filesystem::path folder) : m_folder(std::move(folder)) {}

    std::filesystem::path FileFor(const std::string& address) const;
    // The bytes kept for the address; nothing when there are none (or more than `maxBytes`,
    // which no write of ours leaves).
    engine::Result<std::optional<std::string>> Read(const std::string& address,
                                                    std::size_t maxBytes) const;
    engine::Status Write(const std::string& address, const std::string& bytes) const;
    engine::Status Remove(const std::string& address) const;
    // Removes what killed writes left in the folder.
    void RemoveStaleAsides() const;

private:
    std::filesystem::path m_folder;
};

} // namespace images
