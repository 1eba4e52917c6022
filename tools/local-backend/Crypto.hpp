// Random identifiers and SHA-256 digests from OpenSSL. Any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace local_backend {

// `bytes` random bytes as lower-case hex, from OpenSSL's CSPRNG; throws if it has no entropy.
std::string RandomHex(std::size_t bytes);

std::string Sha256Hex(std::string_view data);

} // namespace local_backend
