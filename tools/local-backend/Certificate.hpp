// The server's self-signed TLS certificate: made on first start in a folder (cert.pem, and
// key.pem readable by the owner only) and reused while it is a valid, matching pair. It is its
// own CA, so a client can trust the file directly. Start-up only: one caller at a time per
// folder within a process; files are written to temporary names and renamed into place.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace local_backend {

struct CertificateFiles {
    std::filesystem::path cert;
    std::filesystem::path key;
    // True when this call made them.
    bool created = false;
};

class Certificate {
public:
    static constexpr int VALID_DAYS = 3650;

    // The pair in `dir`, made (with the folder) when missing, unreadable, mismatched or near
    // its end. nullopt and `error` set when the folder or files cannot be written.
    static std::optional<CertificateFiles> EnsureSelfSigned(const std::filesystem::path& dir,
                                                            std::string& error);
};

} // namespace local_backend
