// The local backend the benchmarks talk to: one for the whole program, started on first use in a
// temporary folder of its own (its certificate lives there), so that no measurement includes
// starting it.
#pragma once

#include "local-backend/LocalBackend.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>

class BenchBackend {
public:
    static BenchBackend& Get();
    BenchBackend(const BenchBackend&) = delete;
    BenchBackend& operator=(const BenchBackend&) = delete;

    // Null when it did not start; `Error` says why.
    local_backend::LocalBackend* Server() { return m_server.get(); }
    const std::string& Error() const { return m_error; }
    const std::string& TitleId() const { return m_titleId; }
    // Makes the map's avatar its placeholder picture, fetched over its certificate, as in a run
    // of the shell; false, with `state` skipped and why, when it did not start.
    bool ServeAvatar(benchmark::State& state);
    // Its temporary folder, removed when the program ends.
    const std::filesystem::path& Folder() const { return m_dir; }

private:
    BenchBackend();
    ~BenchBackend();

    std::filesystem::path m_dir;
    std::string m_error;
    std::string m_titleId;
    std::unique_ptr<local_backend::LocalBackend> m_server;
};
