/*
 * Makes lower-case hex text from OpenSSL's random bytes or from a SHA-256 digest, both through one
 * shared converter.
 */
#include "local-backend/Crypto.hpp"

#include <array>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <stdexcept>
#include <vector>

namespace local_backend {
namespace {

// High half of the byte first, two digits each with leading zeros kept: 0x0a becomes "0a". The
// text is thus exactly twice the input's size.
std::string ToHex(const unsigned char* data, std::size_t size) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        hex.push_back(DIGITS[data[i] >> 4]);
        hex.push_back(DIGITS[data[i] & 0x0f]);
    }
    return hex;
}

} // namespace

std::string RandomHex(std::size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    // For zero bytes the generator is not called and the result is an empty string.
    if (bytes > 0 && RAND_bytes(buffer.data(), static_cast<int>(bytes)) != 1) {
        throw std::runtime_error("the random number generator failed");
    }
    return ToHex(buffer.data(), buffer.size());
}

std::string Sha256Hex(std::string_view data) {
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest.data());
    return ToHex(digest.data(), digest.size());
}

} // namespace local_backend
