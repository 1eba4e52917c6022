// A temporary folder of the test's own, removed with everything in it when the object goes.
#pragma once

#include <filesystem>
#include <string_view>

namespace testing_support {

class TempDir {
public:
    // Made under the system's temporary folder as PREFIX-XXXXXX.
    explicit TempDir(std::string_view prefix = "shell-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace testing_support
