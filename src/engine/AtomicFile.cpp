/*
 * Replaces a file by filling a sibling and renaming it over the target. `Create` vets the target
 * and opens the aside, `Write` or the caller fills its descriptor, and `Commit` flushes if asked,
 * closes and renames, in that order. The aside's path doubles as the cleanup flag: while it is
 * non-empty the destructor unlinks it, so giving up after `Create` needs no extra step. The
 * process id put into the name is parsed back by the stale sweep to learn whether the writer still
 * runs.
 */
#include "engine/AtomicFile.hpp"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

constexpr std::string_view ASIDE_MARK = ".partial-";
constexpr std::size_t RANDOM_LETTERS = 6;
// As many names as mkstemp tries before it gives up.
constexpr int NAME_ATTEMPTS = 100;

// A bare name such as "save.json" has an empty parent path, which cannot be opened or listed as a
// folder, so "." stands in for it.
std::filesystem::path FolderOf(const std::filesystem::path& target) {
    const std::filesystem::path folder = target.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

std::string RandomLetters() {
    static constexpr char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Not the engine's seeded generator: a run's draws must not depend on the files it writes.
    std::random_device device;
    // Both bounds are inclusive and `sizeof` counts the terminating null: 63 - 2 = 61 is the index
    // of the last of the 62 letters.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string text(RANDOM_LETTERS, ' ');
    for (char& c : text) {
        c = letters[pick(device)];
    }
    return text;
}

const char* KindOf(mode_t mode) {
    switch (mode & S_IFMT) {
    case S_IFDIR:
        return "a folder";
    case S_IFIFO:
        return "a FIFO";
    case S_IFSOCK:
        return "a socket";
    case S_IFCHR:
        return "a character device";
    case S_IFBLK:
        return "a block device";
    default:
        return "not a regular file";
    }
}

// What every aside of `target` is named from: ".NAME.partial-". Built by appending, which GCC 12's
// restrict check does not misread at -O3 as it does a literal before a temporary string.
std::string AsidePrefix(const std::filesystem::path& target) {
    std::string prefix = ".";
    prefix += target.filename().string();
    prefix += ASIDE_MARK;
    return prefix;
}

// The writer's process id of an aside named ".NAME.partial-PID-XXXXXX"; 0 for any other name.
pid_t WriterOf(std::string_view name) {
    // Searching from the end lets a target whose own name contains the mark still parse. In
    // ".a.partial-12-AbCdEf" the mark is at 2 and the rest is "12-AbCdEf", with 9 - 2 - 1 = 6
    // letters after the dash. A mark before index 2 would mean an empty NAME.
    const auto mark = name.rfind(ASIDE_MARK);
    if (name.size() < 2 || name[0] != '.' || mark == std::string_view::npos || mark < 2) {
        return 0;
    }
    const std::string_view rest = name.substr(mark + ASIDE_MARK.size());
    const auto dash = rest.find('-');
    if (dash == std::string_view::npos || rest.size() - dash - 1 != RANDOM_LETTERS) {
        return 0;
    }
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + dash, pid);
    // The digits must run right up to the dash, so "12x-" is no id. Zero is refused because `kill`
    // would take it for the caller's own process group.
    if (error != std::errc() || end != rest.data() + dash || pid <= 0) {
        return 0;
    }
    return pid;
}

// Signal 0 delivers nothing; it only tests whether the process exists.
bool IsGone(pid_t pid) {
    // EPERM: the process lives, under another user.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Removes the asides in `folder` whose name starts with `prefix` and whose writer is gone.
void RemoveStale(const std::filesystem::path& folder, std::string_view prefix) {
    std::error_code failure;
    // A folder that cannot be opened or read any further ends the sweep quietly, while an entry
    // whose type cannot be read is merely skipped.
    for (std::filesystem::directory_iterator entry(folder, failure), end; !failure && entry != end;
         entry.increment(failure)) {
        const std::string name = entry->path().filename().string();
        if (!name.starts_with(prefix) || !entry->is_regular_file(failure) || failure) {
            failure.clear();
            continue;
        }
        if (const pid_t writer = WriterOf(name); writer != 0 && IsGone(writer)) {
            ::unlink(entry->path().c_str());
        }
    }
}

Status WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // One call may take fewer bytes than offered, so the loop goes on with the remainder; an
        // interrupted call is simply repeated.
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A result of zero sets no `errno`, so it is reported as EIO instead of looping forever.
        if (written <= 0) {
            return Failure{std::strerror(written < 0 ? errno : EIO)};
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

Status SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return Failure{std::strerror(errno)};
    }
    const int synced = ::fsync(fd);
    // Saved before `close`, which may overwrite `errno`.
    const int error = errno;
    ::close(fd);
    if (synced != 0) {
        return Failure{std::strerror(error)};
    }
    return {};
}

} // namespace

Status AtomicFile::CheckTarget(const std::filesystem::path& target) {
    // `lstat` examines a link itself, so a link passes even if it dangles or points to a device.
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            return {};
        }
        return Failure{"cannot write " + target.string() + ": " + std::strerror(errno)};
    }
    if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) {
        return {};
    }
    return Failure{"cannot write " + target.string() + ": it is " + KindOf(info.st_mode) +
                   ", not a regular file"};
}

Result<AtomicFile> AtomicFile::Create(const std::filesystem::path& target, Options options) {
    if (auto allowed = CheckTarget(target); !allowed) {
        return Failure{allowed.Error()};
    }
    // A path ending in a slash passes the check above when nothing exists there, but it has no
    // file name to build an aside from.
    if (target.filename().empty()) {
        return Failure{"cannot write " + target.string() + ": it names a folder"};
    }
    // For "out/a.txt" and process 812 this is "out/.a.txt.partial-812-". Staying in the target's
    // folder keeps the later rename within one directory.
    const std::string stem =
        (FolderOf(target) / AsidePrefix(target)).string() + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        const std::string aside = stem + RandomLetters();
        const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              options.mode);
        if (fd >= 0) {
            return AtomicFile(target, aside, fd, options.durable);
        }
        // Only a name already taken is worth another draw; an error such as a missing folder would
        // just repeat.
        if (errno != EEXIST) {
            return Failure{"cannot write " + target.string() + ": " + std::strerror(errno)};
        }
    }
    return Failure{"cannot write " + target.string() + ": no free name for the file beside it"};
}

Status AtomicFile::Write(const std::filesystem::path& target, std::string_view bytes,
                         Options options) {
    auto file = Create(target, options);
    if (!file) {
        return Failure{file.Error()};
    }
    // On failure `file` goes out of scope uncommitted, and its destructor removes the partial
    // aside.
    if (auto written = WriteAll(file->Descriptor(), bytes); !written) {
        return file->Failed(written.Error());
    }
    return file->Commit();
}

void AtomicFile::RemoveStaleAsidesOf(const std::filesystem::path& target) {
    if (!target.filename().empty()) {
        RemoveStale(FolderOf(target), AsidePrefix(target));
    }
}

void AtomicFile::RemoveStaleAsidesIn(const std::filesystem::path& folder) {
    // The dot only narrows the search to hidden names; `WriterOf` decides which of them are
    // asides.
    RemoveStale(folder, ".");
}

AtomicFile::AtomicFile(std::filesystem::path target, std::filesystem::path aside, int fd,
                       bool durable)
    : m_target(std::move(target)), m_aside(std::move(aside)), m_fd(fd), m_durable(durable) {}

// The source is left with an empty path and descriptor -1, so its destructor neither closes nor
// unlinks what now belongs to this object.
AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : m_target(std::move(other.m_target)), m_aside(std::exchange(other.m_aside, {})),
      m_fd(std::exchange(other.m_fd, -1)), m_durable(other.m_durable) {}

AtomicFile::~AtomicFile() {
    // The two tests are separate because a `Commit` that fails at the rename has closed the
    // descriptor but still leaves an aside to remove.
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    if (!m_aside.empty()) {
        ::unlink(m_aside.c_str());
    }
}

Failure AtomicFile::Failed(const std::string& reason) const {
    return Failure{"cannot write " + m_target.string() + ": " + reason};
}

Status AtomicFile::Commit() {
    // The contents must reach the disk before the rename, or a power cut could leave the target's
    // name on unwritten data.
    if (m_durable && ::fsync(m_fd) != 0) {
        return Failed(std::strerror(errno));
    }
    // The descriptor is given up before the result is known, so the destructor cannot close the
    // same number again, even when `close` fails.
    const int closed = ::close(std::exchange(m_fd, -1));
    if (closed != 0) {
        return Failed(std::strerror(errno));
    }
    if (::rename(m_aside.c_str(), m_target.c_str()) != 0) {
        return Failed(std::strerror(errno));
    }
    // The aside's name ceased to exist with the rename; emptying the path stops the destructor
    // from unlinking it.
    m_aside.clear();
    if (m_durable) {
        if (auto synced = SyncFolder(FolderOf(m_target)); !synced) {
            return Failed(synced.Error());
        }
    }
    return {};
}

} // namespace engine
