/*
 * Gives each test its own local backend and points the process-wide client settings at it. Both
 * constructors end in `Start`, so the backend is already up when a derived fixture's `SetUp` asks
 * for its address. During a test, `Fail` plants errors in the backend, while `Players` and
 * `SetBalances` go to its admin endpoint with an HTTP client of their own, apart from the engine's
 * requests. `TearDown` ends the backend last.
 */
#include "support/ShellBackendTest.hpp"

#include "backend/InternetConnection.hpp"
#include "engine/SystemInfo.hpp"
#include "engine/WebRequest.hpp"
#include "platform/playfab/PlayFabSettings.hpp"

#include <fstream>
#include <httplib.h>

namespace backend_test {

ShellBackendTest::ShellBackendTest() {
    Start({});
}

ShellBackendTest::ShellBackendTest(const std::string& titleToml) {
    local_backend::Options options;
    options.titleFile = DataDir() / "title.toml";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // backend starts.
    std::ofstream(*options.titleFile) << titleToml;
    Start(std::move(options));
}

void ShellBackendTest::Start(local_backend::Options options) {
    options.certDir = DataDir() / "backend";
    std::string error;
    m_backend = local_backend::LocalBackend::Start(options, error);
    if (!m_backend) {
        // A constructor cannot use the ASSERT macros; the exception keeps the test from running
        // without a backend.
        throw std::runtime_error("the local backend did not start: " + error);
    }
    // From here on the settings are taken from the running backend, so they can only follow its
    // start.
    engine::WebRequest::SetExtraCaFile(m_backend->CertificatePath());
    engine::SystemInfo::SetDeviceUniqueIdentifier(DEVICE_ID);
    PlayFab::PlayFabSettings::TitleId = options.titleId;
    PlayFab::PlayFabSettings::BaseAddress = m_backend->Address();
    Utility::InternetConnection::ProbeAddress = m_backend->Address() + "/";
    SignInWith(GooglePlayGames::SignInSettings::Outcome::Succeed);
}

void ShellBackendTest::TearDown() {
    // The base class is torn down first, while the backend still exists to answer.
    EngineTest::TearDown();
    m_backend.reset();
}

void ShellBackendTest::Fail(const std::string& operation, const std::string& errorName,
                            const std::string& message) {
    local_backend::Fault fault;
    fault.error = local_backend::errors::Known(errorName);
    // Only the message is replaced; the rest of the error stays as `Known` gives it for that name.
    fault.error->errorMessage = message;
    m_backend->SetFault(operation, fault);
}

nlohmann::json ShellBackendTest::Players() {
    httplib::SSLClient client("127.0.0.1", m_backend->Port());
    client.set_ca_cert_path(m_backend->CertificatePath().c_str());
    client.enable_server_certificate_verification(true);
    auto reply = client.Get("/admin/players");
    if (!reply || reply->status != 200) {
        ADD_FAILURE() << "the admin endpoint did not answer";
        // The test is already marked as failed; an empty array lets the caller go on without
        // parsing a missing reply.
        return nlohmann::json::array();
    }
    return nlohmann::json::parse(reply->body);
}

void ShellBackendTest::SetBalances(const std::string& customId,
                                   const nlohmann::json& virtualCurrency) {
    httplib::SSLClient client("127.0.0.1", m_backend->Port());
    client.set_ca_cert_path(m_backend->CertificatePath().c_str());
    client.enable_server_certificate_verification(true);
    const nlohmann::json body = {{"CustomId", customId}, {"VirtualCurrency", virtualCurrency}};
    auto reply = client.Post("/admin/players", body.dump(), "application/json");
    if (!reply || reply->status != 200) {
        ADD_FAILURE() << "the admin endpoint refused the balances";
    }
}

void ShellBackendTest::SignInWith(GooglePlayGames::SignInSettings::Outcome outcome,
                                  const std::string& failMessage) {
    GooglePlayGames::SignInSettings settings;
    settings.outcome = outcome;
    settings.endpoint = m_backend->Address() + "/google/sign-in";
    // An empty message keeps the default one of the settings.
    if (!failMessage.empty()) {
        settings.failMessage = failMessage;
    }
    GooglePlayGames::PlayGamesPlatform::Configure(settings);
}

} // namespace backend_test
