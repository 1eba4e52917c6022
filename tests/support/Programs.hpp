// Runs a program of the build (the shell, above all) as a player's machine would: its own
// process, its output into a file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// Runs `args` (the program first), standard output and error into `output`; its exit code, or
// -1 when it could not be started or did not exit by itself.
int RunProgram(const std::vector<std::string>& args, const std::filesystem::path& output);

} // namespace testing_support
