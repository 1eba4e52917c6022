/*
 * Settles where the program keeps its data, makes that folder private, and reads or creates the
 * device id inside it. Prepare is the way in: it picks the given path or the default, makes what
 * is missing through MakePrivateFolder, and returns a folder that may carry a warning. DeviceId
 * then works on that folder's path. Failures come back as results with a message for the user.
 */
#include "app/DataFolder.hpp"

#include "engine/AtomicFile.hpp"
#include "engine/SystemInfo.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fmt/format.h>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace app {
namespace {

constexpr mode_t PRIVATE_FOLDER = 0700;
constexpr mode_t PRIVATE_FILE = 0600;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Strips blanks and line ends from both ends, so an id saved as "abc\r\n" reads as "abc"; text of
// blanks alone becomes empty.
std::string Trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

std::filesystem::path DataFolder::Default() {
    // As the XDG base directory rules say, a relative XDG_DATA_HOME is ignored.
    const std::filesystem::path xdg = Environment("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.is_absolute()) {
        return xdg / "shell";
    }
    const std::string home = Environment("HOME");
    if (!home.empty()) {
        return std::filesystem::path(home) / ".local" / "share" / "shell";
    }
    return {};
}

engine::Status DataFolder::MakePrivateFolder(const std::filesystem::path& path) {
    // The missing folders, innermost first; each is made with its mode, so none is ever open
    // to others, whatever the umask.
    std::vector<std::filesystem::path> missing;
    std::error_code failure;
    // For /a/b/c where only /a exists, this collects /a/b/c and then /a/b, and the loop below
    // makes them in reverse. The walk ends at a folder that exists, at the root, which is its own
    // parent, or at the empty parent of a relative path.
    for (std::filesystem::path folder = path; !folder.empty(); folder = folder.parent_path()) {
        if (std::filesystem::exists(folder, failure) || folder == folder.parent_path()) {
            break;
        }
        missing.push_back(folder);
    }
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
        // EEXIST is no failure here: another process may have made the folder meanwhile, or a
        // trailing slash may have listed it twice. Whether the path really is a folder is checked
        // after the loop.
        if (::mkdir(folder->c_str(), PRIVATE_FOLDER) != 0 && errno != EEXIST) {
            return engine::Failure{"cannot make " + folder->string() + ": " + std::strerror(errno)};
        }
    }
    if (!std::filesystem::is_directory(path, failure)) {
        return engine::Failure{path.string() + " is " +
                               (failure ? "unusable: " + failure.message() : "not a folder")};
    }
    return {};
}

engine::Result<DataFolder> DataFolder::Prepare(const std::filesystem::path& given) {
    const std::filesystem::path path = given.empty() ? Default() : given;
    if (path.empty()) {
        return engine::Failure{"there is no data folder: set --data-dir, XDG_DATA_HOME or HOME"};
    }
    // A folder on the way that cannot be entered (or a loop of links) leaves the status unknown.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // A path that merely does not exist has the type not_found and goes on to be made; none means
    // that the status could not be read.
    if (status.type() == std::filesystem::file_type::none) {
        return engine::Failure{"the data folder is unusable: cannot reach " + path.string() + ": " +
                               error.message()};
    }
    // Noted before the folder is made, since only a folder that was already there can have a mode
    // chosen by someone else.
    const bool existed = std::filesystem::exists(status);
    if (auto made = MakePrivateFolder(path); !made) {
        return engine::Failure{"the data folder is unusable: " + made.Error()};
    }
    DataFolder folder(path);
    struct stat info {};
    // 077 selects the group's and others' permissions: 0755 leaves 055 and warns, 0700 leaves 0.
    // The folder is still used, its mode unchanged.
    if (existed && ::stat(path.c_str(), &info) == 0 && (info.st_mode & 077) != 0) {
        folder.m_warning = fmt::format(
            "the data folder {0} is open to other users (mode {1:04o}) and holds the device id "
            "that signs this player in; chmod 700 {0} keeps it private",
            path.string(), info.st_mode & 07777);
    }
    return folder;
}

// The first line of the file is the id. A missing file or a blank first line leads to a new one,
// so later runs find the same id once it has been written.
engine::Result<std::string> DataFolder::DeviceId() const {
    const std::filesystem::path file = m_path / DEVICE_ID_FILE;
    if (std::ifstream in(file); in) {
        std::string line;
        std::getline(in, line);
        if (std::string id = Trimmed(line); !id.empty()) {
            return id;
        }
    }
    // Written aside and renamed, so that a reader never finds half an identifier.
    const std::string id = engine::SystemInfo::NewIdentifier();
    engine::AtomicFile::RemoveStaleAsidesOf(file);
    if (auto written = engine::AtomicFile::Write(file, id + '\n', {.mode = PRIVATE_FILE});
        !written) {
        // An id that could not be saved is not handed out, since the next run would make a
        // different one.
        return engine::Failure{written.Error()};
    }
    return id;
}

} // namespace app
