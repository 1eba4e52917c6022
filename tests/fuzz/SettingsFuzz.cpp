// The settings file (TOML) as Settings::Load reads it, from a file in memory.
#include "app/Settings.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A file only this process sees, named by its descriptor, that each input replaces.
int SettingsFile() {
    static const int fd = [] {
        const int made = memfd_create("settings.toml", 0);
        if (made < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        return made;
    }();
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = SettingsFile();
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) {
        std::perror("writing the settings file");
        std::abort();
    }
    (void)app::Settings::Load("/proc/self/fd/" + std::to_string(fd));
    return 0;
}
