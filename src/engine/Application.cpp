#include "engine/Application.hpp"

#include "engine/Log.hpp"
#include "engine/Runtime.hpp"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace engine {
namespace {

RuntimePlatform g_platform = RuntimePlatform::Android;
std::function<void(const std::string&)> g_opener;

// Case-insensitive, as schemes are; `prefix` is lower case.
bool StartsWith(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

bool IsAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Printable ASCII of a URL, less what a shell or a script that pastes the link into one would
// act on: no spaces, quotes, `$`, backquotes, `;`, `|`, `<`, `>`, brackets of commands or `\`.
// Percent signs must start an escape.
bool HasOnlySafeCharacters(std::string_view url) {
    static constexpr std::string_view allowed = "-._~:/?#[]@&=+,%";
    for (std::size_t i = 0; i < url.size(); ++i) {
        const char c = url[i];
        if (!IsAlnum(c) && allowed.find(c) == std::string_view::npos) {
            return false;
        }
        if (c == '%' && (i + 2 >= url.size() || !IsHex(url[i + 1]) || !IsHex(url[i + 2]))) {
            return false;
        }
    }
    return true;
}

// "http://" or "https://", then a host name or a bracketed address, with an optional port.
bool IsWebLink(std::string_view url) {
    std::string_view rest;
    if (StartsWith(url, "https://")) {
        rest = url.substr(8);
    } else if (StartsWith(url, "http://")) {
        rest = url.substr(7);
    } else {
        return false;
    }
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    if (StartsWith(authority, "[")) {
        const auto close = authority.find(']');
        return close != std::string_view::npos && close > 1;
    }
    const std::string_view host = authority.substr(0, authority.find(':'));
    if (host.empty()) {
        return false;
    }
    for (const char c : host) {
        if (!IsAlnum(c) && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

// "market://details?id=PACKAGE", other parameters allowed beside the id.
bool IsStoreLink(std::string_view url) {
    if (!StartsWith(url, "market://")) {
        return false;
    }
    const auto question = url.find('?');
    if (question == std::string_view::npos) {
        return false;
    }
    std::string_view query = url.substr(question + 1);
    query = query.substr(0, query.find('#'));
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view parameter = query.substr(0, amp);
        if (StartsWith(parameter, "id=") && parameter.size() > 3) {
            for (const char c : parameter.substr(3)) {
                if (!IsAlnum(c) && c != '.' && c != '_') {
                    return false;
                }
            }
            return true;
        }
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    }
    return false;
}

// The link as the log may show it: bytes outside printable ASCII as \xHH.
std::string Printable(std::string_view url) {
    std::string shown;
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f) {
            static constexpr char digits[] = "0123456789abcdef";
            shown += {'\\', 'x', digits[byte >> 4], digits[byte & 15]};
        } else {
            shown += c;
        }
    }
    return shown;
}

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char* value = std::getenv(name); value && *value) {
            return true;
        }
    }
    return false;
}

// xdg-open, with no shell in between and its standard input and output on /dev/null (standard
// output is the program's log). It is not waited for here; a detached thread reaps it, so that
// no zombie is left and no SIGCHLD handler of the process is disturbed.
void Spawn(const std::string& url) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) {
        Log::Error("Application: cannot start xdg-open: " + std::string(std::strerror(failed)));
        return;
    }
    std::thread([pid] {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

} // namespace

RuntimePlatform Application::Platform() {
    return g_platform;
}

void Application::SetPlatform(RuntimePlatform platform) {
    g_platform = platform;
}

void Application::Quit() {
    if (!Runtime::Current().IsQuitRequested()) {
        Log::Info("Application: quit requested");
    }
    Runtime::Current().Quit();
}

bool Application::IsQuitRequested() {
    return Runtime::Current().IsQuitRequested();
}

void Application::OpenURL(const std::string& url) {
    if (!HasOnlySafeCharacters(url) || !(IsWebLink(url) || IsStoreLink(url))) {
        Log::Error("Application: refused to open " + Printable(url));
        return;
    }
    if (g_opener) {
        g_opener(url);
    } else if (g_platform == RuntimePlatform::LinuxPlayer && HasDisplay()) {
        Spawn(url);
    } else {
        Log::Info("Abrindo endereço: " + url);
    }
}

void Application::SetOpenerForTests(std::function<void(const std::string&)> opener) {
    g_opener = std::move(opener);
}

} // namespace engine
