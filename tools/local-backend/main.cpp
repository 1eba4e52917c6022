// `shell-backend`: serves the local backend until SIGINT or SIGTERM, printing its address, the
// certificate to trust and one line per request.
#include "local-backend/LocalBackend.hpp"

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <fmt/format.h>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>

namespace {

// The process's exit status, for scripts to tell a bad command line from a server that could not
// start.
enum ExitCode { STOPPED = 0, CANNOT_START = 1, BAD_USAGE = 2 };

constexpr const char* FAULT_HELP =
    "Make a Client operation fail or answer late, as POST /admin/faults does; repeatable.\n"
    "OPERATION:ITEM[,ITEM...] where an ITEM is an error name (InvalidParams, AccountNotFound,\n"
    "NotAuthenticated, InternalServerError, ServiceUnavailable, ... set code and status),\n"
    "code=N, status=N, delay=MS, count=N (that many calls, else every call) or\n"
    "message=TEXT (last: it takes the rest). Examples:\n"
    "  GetUserInventory:ServiceUnavailable   GetUserInventory:delay=8000\n"
    "  LoginWithCustomID:InternalServerError,count=2\n"
    "  GetTitleData:Throttled,code=1199,status=429,message=Slow down";

// A message as one line of its own, whatever it holds.
std::string OneLine(std::string text) {
    // Each break becomes one space, so "\r\n" leaves two and the length stays the same.
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

// Only prints; the caller still has to return the exit code.
void Fail(const std::string& message) {
    std::fprintf(stderr, "shell-backend: %s\n", OneLine(message).c_str());
}

} // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Serves a local subset of the PlayFab Client API over HTTPS, with a stand-in\n"
                 "Google sign-in, built-in banner images and loopback-only admin endpoints.\n"
                 "Prints its address and the certificate to trust, then one line per request,\n"
                 "until SIGINT or SIGTERM.\n\n"
                 "Exit codes: 0 stopped by a signal, 1 cannot start, 2 bad usage.",
                 "shell-backend"};
    // The literals are joined at compile time, so SHELL_VERSION must be defined as a quoted
    // string.
    cli.set_version_flag("--version", "shell-backend " SHELL_VERSION, "Print the version and exit");
    cli.failure_message([](const CLI::App*, const CLI::Error& error) {
        return "shell-backend: " + OneLine(error.what()) + " (see --help)\n";
    });
    local_backend::Options options;
    std::string dataFile;
    std::string certDir;
    std::string tlsCert;
    std::string tlsKey;
    std::string titleFile;
    std::vector<std::string> faultOptions;
    // Options bound straight to `options` keep the default already there when not given, and
    // capture_default_str() copies that default into the help text.
    cli.add_option("--port", options.port, "Port to listen on; 0 picks a free one")
        ->capture_default_str();
    cli.add_option("--host", options.host, "Address to listen on")->capture_default_str();
    // The paths go into plain strings first. One left empty means "not given", and the matching
    // field of `options` is then not touched.
    cli.add_option("--data", dataFile, "SQLite file that keeps the players; in memory without it");
    cli.add_option("--cert-dir", certDir,
                   "Folder of the self-signed certificate (cert.pem, key.pem), made on first\n"
                   "start; default: the folder of --data, else $XDG_DATA_HOME/shell-backend\n"
                   "or ~/.local/share/shell-backend");
    auto* certOption = cli.add_option("--tls-cert", tlsCert, "Serve this PEM certificate instead");
    auto* keyOption = cli.add_option("--tls-key", tlsKey, "The PEM private key of --tls-cert");
    // Each option needs the other, so a certificate without its key, or a key without its
    // certificate, is a usage error. The copying below relies on this when it tests only the
    // certificate.
    certOption->needs(keyOption)->check(CLI::ExistingFile);
    keyOption->needs(certOption)->check(CLI::ExistingFile);
    auto* plainOption =
        cli.add_flag("--plain-http", options.plainHttp, "Serve plain HTTP (debugging only)");
    plainOption->excludes(certOption)->excludes(keyOption);
    cli.add_option("--title-id", options.titleId, "The title id logins must carry")
        ->capture_default_str();
    cli.add_option("--title", titleFile,
                   "TOML title file ([currencies], [title_data]); built-in title without it")
        ->check(CLI::ExistingFile);
    cli.add_option("--player-name", options.playerName,
                   "Google player that POST /google/sign-in signs in by default")
        ->capture_default_str();
    cli.add_option("--fault", faultOptions, FAULT_HELP);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // exit() prints the help, the version or the error message. It returns 0 for --help and
        // --version, which also arrive as exceptions; CLI11's various error codes all become 2.
        const int code = cli.exit(error);
        return code == 0 ? STOPPED : BAD_USAGE;
    }

    std::vector<std::pair<std::string, local_backend::Fault>> faults;
    // Faults are parsed before the server starts, so that a mistyped one ends as bad usage with
    // nothing running. They wait in `faults` until there is a backend to give them to.
    for (const auto& text : faultOptions) {
        std::string error;
        auto fault = local_backend::Faults::FromOption(text, error);
        if (!fault) {
            Fail(error);
            return BAD_USAGE;
        }
        faults.push_back(std::move(*fault));
    }
    if (!dataFile.empty()) {
        options.dataFile = dataFile;
    }
    if (!certDir.empty()) {
        options.certDir = certDir;
    }
    if (!tlsCert.empty()) {
        options.tlsCert = tlsCert;
        options.tlsKey = tlsKey;
    }
    if (!titleFile.empty()) {
        options.titleFile = titleFile;
    }
    // Static, so the lambda can use it without capturing it and it outlives every local of main.
    static std::mutex outputMutex;
    options.log = [](const std::string& line) {
        // The lock keeps whole lines apart when several threads log, and the flush makes each
        // appear at once even when stdout is a pipe or a file.
        std::lock_guard lock(outputMutex);
        std::fprintf(stdout, "%s\n", line.c_str());
        std::fflush(stdout);
    };

    // Blocked before the server's threads exist, so that they inherit it and only sigwait below
    // sees these signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Otherwise writing to a connection the other end has closed could kill the process; with the
    // signal ignored, the write fails with an error instead.
    std::signal(SIGPIPE, SIG_IGN);

    std::string error;
    std::unique_ptr<local_backend::LocalBackend> backend;
    try {
        // Failure comes either as a null result with `error` filled in or as an exception. The
        // handler turns the second into the first, as `backend` is still null then, and one check
        // below serves both.
        backend = local_backend::LocalBackend::Start(options, error);
    } catch (const std::exception& failure) {
        error = fmt::format("cannot start: {}", failure.what());
    }
    if (!backend) {
        Fail(error);
        return CANNOT_START;
    }
    // Set before the address is printed, so a client that waits for that line meets the faults
    // from its first call.
    for (auto& [operation, fault] : faults) {
        backend->SetFault(operation, std::move(fault));
    }
    {
        // The enclosing block releases the lock before the wait below; held any longer, it would
        // stall every thread that logs a request.
        std::lock_guard lock(outputMutex);
        std::fprintf(stdout, "shell-backend: listening on %s\n", backend->Address().c_str());
        if (!options.plainHttp) {
            std::fprintf(stdout, "shell-backend: certificate %s\n",
                         backend->CertificatePath().c_str());
        }
        std::fflush(stdout);
    }

    int signal = 0;
    // A signal that arrived during start-up has stayed pending because it is blocked, so this call
    // takes it at once and it is not lost.
    sigwait(&stopSignals, &signal);
    // Stopping comes before the last message, so that "stopped" is printed only once Stop() has
    // returned.
    backend->Stop();
    std::fprintf(stdout, "shell-backend: stopped (%s)\n", signal == SIGINT ? "SIGINT" : "SIGTERM");
    return STOPPED;
}
