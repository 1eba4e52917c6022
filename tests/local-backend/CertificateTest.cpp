// TLS: the self-signed certificate (made once, reused, what it holds), peer verification, one's
// own certificate, plain HTTP, and where the certificate goes by default.
#include "local-backend/Certificate.hpp"

#include "BackendHarness.hpp"

#include <fstream>
#include <iterator>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

namespace backend_test {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Lets a unique_ptr release the certificate through OpenSSL, which allocated it; plain delete
// would be wrong here.
struct X509Free {
    void operator()(X509* cert) const { X509_free(cert); }
};

std::unique_ptr<X509, X509Free> LoadCertificate(const fs::path& path) {
    BIO* bio = BIO_new_file(path.c_str(), "r");
    // Null stands for both a file that cannot be opened and one that does not parse. Reading does
    // not take over the BIO, so it is freed here in either case, and BIO_free accepts null.
    X509* cert = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    return std::unique_ptr<X509, X509Free>(cert);
}

// Returns the raw result and not a Reply, because some callers expect the connection to fail and
// ToReply would record that as a test failure. Without a CA file, verification stays on and falls
// back on the system's trusted certificates.
httplib::Result GetRoot(std::uint16_t port, const std::optional<fs::path>& ca) {
    httplib::SSLClient client("127.0.0.1", port);
    if (ca) {
        client.set_ca_cert_path(ca->string());
    }
    client.enable_server_certificate_verification(true);
    return client.Get("/");
}

// There is no SetUp, unlike in the other fixtures: each test starts the backend itself, with its
// own options, or does without one.
class CertificateTest : public BackendTest {};

TEST_F(CertificateTest, ClientsConnectOnlyWhenTheyTrustTheCertificate) {
    StartBackend();
    const auto trusted = GetRoot(Backend().Port(), Backend().CertificatePath());
    ASSERT_TRUE(trusted) << httplib::to_string(trusted.error());
    EXPECT_EQ(trusted->status, 200);

    EXPECT_EQ(GetRoot(Backend().Port(), std::nullopt).error(),
              httplib::Error::SSLServerVerification);

    std::string error;
    // The stranger comes from the same function and so covers the same names, but it has a key of
    // its own. Being refused with it shows that the client checks the signature and not just the
    // address.
    const auto stranger =
        local_backend::Certificate::EnsureSelfSigned(m_dir.Path() / "other", error);
    ASSERT_TRUE(stranger) << error;
    EXPECT_EQ(GetRoot(Backend().Port(), stranger->cert).error(),
              httplib::Error::SSLServerVerification);
}

TEST_F(CertificateTest, SelfSignedCertificateIsMadeOnceAndReused) {
    const fs::path dir = m_dir.Path() / "certs";
    StartBackend();
    EXPECT_EQ(Backend().CertificatePath(), dir / "cert.pem");
    const std::string cert = ReadFile(dir / "cert.pem");
    const std::string key = ReadFile(dir / "key.pem");
    struct stat info {};
    ASSERT_EQ(stat((dir / "key.pem").c_str(), &info), 0);
    // The mask strips the file type from st_mode and leaves the permission bits: the owner may
    // read and write, and nobody else may do anything.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The restart uses the same folder. Equal file contents mean that clients that already trust
    // the certificate can keep using it.
    StartBackend();
    EXPECT_EQ(ReadFile(dir / "cert.pem"), cert);
    EXPECT_EQ(ReadFile(dir / "key.pem"), key);
    EXPECT_TRUE(GetRoot(Backend().Port(), Backend().CertificatePath()));

    // A damaged file is replaced by a working pair.
    StopBackend();
    // The temporary stream is closed at the end of this statement, so the damaged text is on disk
    // before the backend starts.
    std::ofstream(dir / "cert.pem") << "-----BEGIN CERTIFICATE-----\ngarbage\n";
    StartBackend();
    EXPECT_NE(ReadFile(dir / "cert.pem"), cert);
    // Only the certificate was damaged, yet the key changes too: the two are made together as a
    // new pair.
    EXPECT_NE(ReadFile(dir / "key.pem"), key);
    EXPECT_TRUE(GetRoot(Backend().Port(), Backend().CertificatePath()));
}

TEST_F(CertificateTest, CertificateIsItsOwnCaForLoopbackNames) {
    std::string error;
    const auto files = local_backend::Certificate::EnsureSelfSigned(m_dir.Path() / "c", error);
    ASSERT_TRUE(files) << error;
    EXPECT_TRUE(files->created);
    const auto cert = LoadCertificate(files->cert);
    ASSERT_TRUE(cert);
    // The certificate has to be marked as a CA because clients load the very same file as their
    // trust anchor.
    EXPECT_EQ(X509_check_ca(cert.get()), 1);
    EXPECT_EQ(X509_check_ip_asc(cert.get(), "127.0.0.1", 0), 1);
    EXPECT_EQ(X509_check_ip_asc(cert.get(), "::1", 0), 1);
    EXPECT_EQ(X509_check_host(cert.get(), "localhost", 0, 0, nullptr), 1);
    // OpenSSL returns 1 for a match, 0 for none and negative values for errors, so this accepts
    // anything but a match.
    EXPECT_NE(X509_check_ip_asc(cert.get(), "10.0.0.1", 0), 1);
    EXPECT_EQ(X509_get_signature_nid(cert.get()), NID_ecdsa_with_SHA256);

    int days = 0;
    int seconds = 0;
    // A null start time means the present, by the system clock and not by m_clock. The bounds of
    // 3640 and 3660 days leave room around ten years, which is 3652 or 3653 days with leap days.
    ASSERT_EQ(ASN1_TIME_diff(&days, &seconds, nullptr, X509_get0_notAfter(cert.get())), 1);
    EXPECT_GT(days, 3640);
    EXPECT_LE(days, 3660);

    // The second call finds the pair from the first and reports that it made nothing new.
    EXPECT_FALSE(local_backend::Certificate::EnsureSelfSigned(m_dir.Path() / "c", error)->created);
}

TEST_F(CertificateTest, OwnCertificateAndPlainHttp) {
    std::string error;
    const auto own = local_backend::Certificate::EnsureSelfSigned(m_dir.Path() / "own", error);
    ASSERT_TRUE(own) << error;
    StartBackend([&](local_backend::Options& options) {
        options.tlsCert = own->cert;
        options.tlsKey = own->key;
    });
    EXPECT_EQ(Backend().CertificatePath(), own->cert);
    EXPECT_TRUE(GetRoot(Backend().Port(), own->cert));
    // With both files supplied, the folder from BaseOptions is not even created.
    EXPECT_FALSE(fs::exists(m_dir.Path() / "certs"));

    // Restarting without TLS leaves no certificate to load, so the requests below use a plain
    // httplib::Client instead of the harness's helpers, which speak HTTPS.
    StartBackend([](local_backend::Options& options) { options.plainHttp = true; });
    EXPECT_EQ(Backend().Address(), "http://127.0.0.1:" + std::to_string(Backend().Port()));
    EXPECT_TRUE(Backend().CertificatePath().empty());
    // Several requests on one kept connection, the admin ones seeing the loopback peer.
    httplib::Client plain("127.0.0.1", Backend().Port());
    plain.set_keep_alive(true);
    for (int i = 0; i < 3; ++i) {
        const auto result = plain.Get("/");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
    }
    const auto seeded =
        plain.Post("/admin/players", R"({"CustomId": "plain"})", "application/json");
    ASSERT_TRUE(seeded);
    EXPECT_EQ(seeded->status, 200) << seeded->body;
}

// Start is called directly because StartBackend would fail the test on a null backend. Each step
// checks one word of the message, enough to tell the causes apart without fixing the full wording.
TEST_F(CertificateTest, StartFailsClearly) {
    std::string error;
    local_backend::Options options = BaseOptions();
    // A certificate without its key is refused before the file matters; it does not exist here,
    // and the message still speaks of needing both.
    options.tlsCert = m_dir.Path() / "cert.pem";
    EXPECT_EQ(local_backend::LocalBackend::Start(options, error), nullptr);
    EXPECT_NE(error.find("both"), std::string::npos) << error;

    // Now both options are set but neither file exists, and the message has to name the
    // certificate file.
    options.tlsKey = m_dir.Path() / "key.pem";
    EXPECT_EQ(local_backend::LocalBackend::Start(options, error), nullptr);
    EXPECT_NE(error.find("cert.pem"), std::string::npos) << error;

    // A key that is not the certificate's.
    const auto one = local_backend::Certificate::EnsureSelfSigned(m_dir.Path() / "one", error);
    const auto two = local_backend::Certificate::EnsureSelfSigned(m_dir.Path() / "two", error);
    // Each file is valid by itself, so only checking the key against the certificate can find the
    // mismatch.
    options.tlsCert = one->cert;
    options.tlsKey = two->key;
    EXPECT_EQ(local_backend::LocalBackend::Start(options, error), nullptr);
    EXPECT_NE(error.find("cannot use"), std::string::npos) << error;

    StartBackend();
    // Starting again from BaseOptions drops the mismatched pair, which leaves the occupied port as
    // the only reason to fail. The backend holding that port must stay up until the end.
    options = BaseOptions();
    options.port = Backend().Port();
    EXPECT_EQ(local_backend::LocalBackend::Start(options, error), nullptr);
    EXPECT_NE(error.find(std::to_string(Backend().Port())), std::string::npos) << error;
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
}

TEST_F(CertificateTest, DefaultFolderFollowsTheDataFileThenXdgThenHome) {
    EXPECT_EQ(local_backend::DefaultCertDir(fs::path("/srv/game/players.db")), "/srv/game");
    // A bare file name has an empty parent path, so the current folder is expected as "." and not
    // as an empty path.
    EXPECT_EQ(local_backend::DefaultCertDir(fs::path("players.db")), ".");
    // Each test runs in its own process, so changing the environment here touches no other.
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(local_backend::DefaultCertDir(std::nullopt), "/xdg/data/shell-backend");
    // A relative XDG_DATA_HOME counts as unset, so the folder under HOME is used, just as when the
    // variable is removed below.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(local_backend::DefaultCertDir(std::nullopt),
              "/home/someone/.local/share/shell-backend");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(local_backend::DefaultCertDir(std::nullopt),
              "/home/someone/.local/share/shell-backend");

    setenv("XDG_DATA_HOME", m_dir.Path().c_str(), 1);
    // BaseOptions always fills in certDir, so it has to be cleared for the default to apply.
    StartBackend([](local_backend::Options& options) { options.certDir.clear(); });
    EXPECT_EQ(Backend().CertificatePath(), m_dir.Path() / "shell-backend" / "cert.pem");
    // XDG_DATA_HOME is still set here, so this also shows that the data file's folder takes
    // precedence over it. The tweak runs before Start, so the folder exists by the time the
    // backend needs it.
    StartBackend([this](local_backend::Options& options) {
        options.certDir.clear();
        options.dataFile = m_dir.Path() / "data" / "players.db";
        fs::create_directories(m_dir.Path() / "data");
    });
    EXPECT_EQ(Backend().CertificatePath(), m_dir.Path() / "data" / "cert.pem");
}

} // namespace
} // namespace backend_test
