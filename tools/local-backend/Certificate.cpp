/*
 * Keeps a self-signed TLS certificate and its key in a folder, and makes a new pair when the one
 * there cannot be used. EnsureSelfSigned first asks Usable about the files on disk; if they fail,
 * it makes a key, has MakeCertificate sign a certificate with it, and passes both through ToPem
 * and WriteFile. Both are encoded before either is written, so a failure in OpenSSL leaves the old
 * files as they were.
 */
#include "local-backend/Certificate.hpp"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fmt/format.h>
#include <functional>
#include <memory>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace local_backend {
namespace {

namespace fs = std::filesystem;

// Makes a deleter out of a C free function. The function is part of the type, so it need not be
// passed along when a unique_ptr is made.
template <auto Free>
struct Deleter {
    template <class T>
    void operator()(T* p) const {
        Free(p);
    }
};
using Bio = std::unique_ptr<BIO, Deleter<BIO_free_all>>;
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509_free>>;
using BigNum = std::unique_ptr<BIGNUM, Deleter<BN_free>>;
using Name = std::unique_ptr<X509_NAME, Deleter<X509_NAME_free>>;

// A certificate this close to its end is replaced rather than served.
constexpr long RENEW_MARGIN_SECONDS = 30L * 24 * 3600;

// The names and addresses a client may connect by and still match the certificate. "IP:::1" is the
// prefix "IP:" followed by ::1.
constexpr const char* SUBJECT_ALT_NAMES = "IP:127.0.0.1,IP:::1,DNS:localhost";

bool Usable(const fs::path& certPath, const fs::path& keyPath) {
    Bio certFile(BIO_new_file(certPath.c_str(), "r"));
    Bio keyFile(BIO_new_file(keyPath.c_str(), "r"));
    if (!certFile || !keyFile) {
        return false;
    }
    Cert cert(PEM_read_bio_X509(certFile.get(), nullptr, nullptr, nullptr));
    Key key(PEM_read_bio_PrivateKey(keyFile.get(), nullptr, nullptr, nullptr));
    if (!cert || !key || X509_check_private_key(cert.get(), key.get()) != 1) {
        return false;
    }
    time_t renewBy = time(nullptr) + RENEW_MARGIN_SECONDS;
    // X509_cmp_time gives 0 when it cannot read a time, which passes neither test, so a bad date
    // counts as unusable. A certificate with 29 days left is replaced, one with 31 is kept.
    return X509_cmp_time(X509_get0_notAfter(cert.get()), &renewBy) > 0 &&
           X509_cmp_current_time(X509_get0_notBefore(cert.get())) < 0;
}

bool AddExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Issuer and subject are the same certificate, as it signs itself. The "hash" key identifier
    // is computed from the subject's public key, so that key must be set before the extension is
    // added.
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) {
        return false;
    }
    // X509_add_ext stores a copy, so the extension made here is freed whether or not it was added.
    const bool added = X509_add_ext(cert, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

Cert MakeCertificate(EVP_PKEY* key) {
    Cert cert(X509_new());
    unsigned char serial[16];
    if (!cert || RAND_bytes(serial, sizeof serial) != 1) {
        return nullptr;
    }
    serial[0] &= 0x7f; // a positive serial
    BigNum serialNumber(BN_bin2bn(serial, sizeof serial, nullptr));
    Name name(X509_NAME_new());
    const auto* org = reinterpret_cast<const unsigned char*>("shell-backend");
    const auto* common = reinterpret_cast<const unsigned char*>("shell-backend local server");
    // The steps run in order and stop at the first failure. Version 2 means X.509 v3, which
    // extensions need. Subject and issuer get the same name because the certificate is
    // self-signed. Signing has to stay last, since the signature covers the fields set before it;
    // X509_sign returns the signature's size, hence the > 0.
    const bool ok =
        serialNumber && name && X509_set_version(cert.get(), 2) == 1 &&
        BN_to_ASN1_INTEGER(serialNumber.get(), X509_get_serialNumber(cert.get())) &&
        // An hour back, so that a client whose clock is a little behind still accepts it.
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) &&
        X509_time_adj_ex(X509_getm_notAfter(cert.get()), Certificate::VALID_DAYS, 0, nullptr) &&
        X509_NAME_add_entry_by_txt(name.get(), "O", MBSTRING_ASC, org, -1, -1, 0) == 1 &&
        X509_NAME_add_entry_by_txt(name.get(), "CN", MBSTRING_ASC, common, -1, -1, 0) == 1 &&
        X509_set_subject_name(cert.get(), name.get()) == 1 &&
        X509_set_issuer_name(cert.get(), name.get()) == 1 &&
        X509_set_pubkey(cert.get(), key) == 1 &&
        AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") &&
        AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") &&
        AddExtension(cert.get(), NID_ext_key_usage, "serverAuth") &&
        AddExtension(cert.get(), NID_subject_alt_name, SUBJECT_ALT_NAMES) &&
        AddExtension(cert.get(), NID_subject_key_identifier, "hash") &&
        X509_sign(cert.get(), key, EVP_sha256()) > 0;
    return ok ? std::move(cert) : nullptr;
}

// `write` must return 1 on success, as the PEM_write_bio functions do. An empty string stands for
// failure.
std::string ToPem(const std::function<int(BIO*)>& write) {
    Bio memory(BIO_new(BIO_s_mem()));
    if (!memory || write(memory.get()) != 1) {
        return {};
    }
    char* data = nullptr;
    const long size = BIO_get_mem_data(memory.get(), &data);
    // `data` points into the BIO's own memory, so it is copied before the BIO is freed on return.
    return std::string(data, static_cast<std::size_t>(size));
}

// Writes `contents` to a temporary file made with `mode` and renames it over `path`, so that a
// reader sees the old file or the new one, never half of one.
std::string WriteFile(const fs::path& path, const std::string& contents, mode_t mode) {
    // Placed next to the target so that the rename stays in one folder; the process id keeps two
    // running servers from sharing a temporary file.
    const fs::path temporary = path.string() + fmt::format(".tmp{}", getpid());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        return fmt::format("cannot write {}: {}", temporary.string(), std::strerror(errno));
    }
    // The umask may have taken bits away; the mode must be exactly this either way.
    bool ok = fchmod(fd, mode) == 0;
    for (std::size_t written = 0; ok && written < contents.size();) {
        // write may take less than it was given: if 1000 of 3000 bytes go out, the next turn
        // starts at byte 1000.
        const ssize_t n = write(fd, contents.data() + written, contents.size() - written);
        ok = n > 0;
        written += ok ? static_cast<std::size_t>(n) : 0;
    }
    // fsync stands before `ok` so that it runs after a failed write too, and so does close below.
    // Syncing before the rename keeps a crash from leaving the final name on incomplete data.
    ok = fsync(fd) == 0 && ok;
    const int savedErrno = errno;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
        // If `ok` still holds, it was the rename that failed, and errno is read afresh.
        const std::string message = fmt::format("cannot write {}: {}", path.string(),
                                                std::strerror(ok ? errno : savedErrno));
        unlink(temporary.c_str());
        return message;
    }
    return {};
}

} // namespace

std::optional<CertificateFiles> Certificate::EnsureSelfSigned(const fs::path& dir,
                                                              std::string& error) {
    CertificateFiles files{dir / "cert.pem", dir / "key.pem", false};
    std::error_code code;
    if (!fs::exists(dir, code)) {
        fs::create_directories(dir, code);
        if (code) {
            error = fmt::format("cannot create certificate folder {}: {}", dir.string(),
                                code.message());
            return std::nullopt;
        }
        // Applies to a folder just created; one that already existed keeps its mode.
        fs::permissions(dir, fs::perms::owner_all, code);
    }
    if (Usable(files.cert, files.key)) {
        // A key left readable by others (an older copy, a careless restore) is closed again.
        chmod(files.key.c_str(), 0600);
        return files;
    }

    Key key(EVP_EC_gen("P-256"));
    Cert cert = key ? MakeCertificate(key.get()) : nullptr;
    if (!cert) {
        error = "cannot make a TLS certificate: OpenSSL failed";
        return std::nullopt;
    }
    // No cipher is given, so the key is written unencrypted and the file mode 0600 is what limits
    // who can read it.
    const std::string keyPem = ToPem([&](BIO* bio) {
        return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    const std::string certPem =
        ToPem([&](BIO* bio) { return PEM_write_bio_X509(bio, cert.get()); });
    if (keyPem.empty() || certPem.empty()) {
        error = "cannot encode the TLS certificate: OpenSSL failed";
        return std::nullopt;
    }
    // Should the second write fail, the mismatched pair left behind is replaced at next start.
    error = WriteFile(files.key, keyPem, 0600);
    if (error.empty()) {
        error = WriteFile(files.cert, certPem, 0644);
    }
    if (!error.empty()) {
        return std::nullopt;
    }
    // Set last, so that it is true only when this call made the pair and wrote both files.
    files.created = true;
    return files;
}

} // namespace local_backend
