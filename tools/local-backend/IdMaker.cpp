#include "local-backend/IdMaker.hpp"

#include "local-backend/Crypto.hpp"

#include <cctype>
#include <fmt/format.h>

namespace local_backend {

std::string IdMaker::Hex(std::size_t bytes, std::string_view purpose) {
    if (!m_seed) {
        return RandomHex(bytes);
    }
    std::uint64_t drawn = 0;
    {
        std::lock_guard lock(m_mutex);
        drawn = m_drawn[std::string(purpose)]++;
    }
    // A digest of 32 bytes a block, as many blocks as the length needs.
    std::string hex;
    for (std::uint64_t block = 0; hex.size() < bytes * 2; ++block) {
        hex += Sha256Hex(fmt::format("{}/{}/{}/{}", *m_seed, purpose, drawn, block));
    }
    hex.resize(bytes * 2);
    return hex;
}

std::string IdMaker::UpperHex(std::size_t bytes, std::string_view purpose) {
    std::string hex = Hex(bytes, purpose);
    for (char& c : hex) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return hex;
}

} // namespace local_backend
