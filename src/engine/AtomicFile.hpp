// Writes a file where a user points the program without ever writing through what is there: the
// new contents go to an aside file made in the target's folder under a name no one can predict
// (created exclusively, never through a symbolic link), which is then renamed over the target. A
// reader finds the old file or the whole new one; a target that exists and is not a regular file
// (a device, a FIFO, a socket, a folder) is refused, so that /dev/null stays /dev/null and a FIFO
// with no reader blocks nothing. A symbolic link at the target is itself replaced, and what it
// pointed to is left alone.
//
// An aside's name holds its writer's process id: ".NAME.partial-PID-XXXXXX". Asides whose writer
// is gone (killed before its rename) are removed by `RemoveStaleAsides*`; those of a live process
// are kept, as is an aside of a process that reused a dead writer's id.
//
// Any thread; one object per writer. Not supported: keeping the replaced file's mode or owner,
// locking out a second writer of the same target (the last rename wins, whole).
#pragma once

#include "engine/Result.hpp"

#include <filesystem>
#include <string_view>
#include <sys/types.h>

namespace engine {

class AtomicFile {
public:
    struct Options {
        mode_t mode = 0666; // before the umask
        // Flushes the file to the disk before the rename and the folder after it, so that a
        // power cut leaves the old file or the whole new one too.
        bool durable = false;
    };

    // Checks the target and makes its aside.
    static Result<AtomicFile> Create(const std::filesystem::path& target, Options options);
    static Result<AtomicFile> Create(const std::filesystem::path& target) {
        return Create(target, Options{});
    }
    // The whole of `bytes` as the target's new contents.
    static Status Write(const std::filesystem::path& target, std::string_view bytes,
                        Options options);
    static Status Write(const std::filesystem::path& target, std::string_view bytes) {
        return Write(target, bytes, Options{});
    }
    // Whether the target may be replaced: it is absent, a regular file or a symbolic link. The
    // failure is one line naming the target and what it is.
    static Status CheckTarget(const std::filesystem::path& target);

    // Removes the asides of `target` left by writers that are gone.
    static void RemoveStaleAsidesOf(const std::filesystem::path& target);
    // Removes every aside in `folder` left by a writer that is gone.
    static void RemoveStaleAsidesIn(const std::filesystem::path& folder);

    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&&) = delete;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    // Removes the aside unless it was committed.
    ~AtomicFile();

    // The aside, open for writing; closed by `Commit`.
    int Descriptor() const { return m_fd; }
    const std::filesystem::path& Target() const { return m_target; }
    // Closes the aside and renames it over the target; on failure the aside is removed and the
    // target left as it was.
    Status Commit();

private:
    AtomicFile(std::filesystem::path target, std::filesystem::path aside, int fd, bool durable);
    Failure Failed(const std::string& reason) const;

    std::filesystem::path m_target;
    std::filesystem::path m_aside; // empty once committed or moved from
    int m_fd;
    bool m_durable;
};

} // namespace engine
