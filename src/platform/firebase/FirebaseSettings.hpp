// How this machine's Firebase stand-in behaves: what the dependency check answers and where crash
// reports are written. Set by the program or a test before the services are used.
//
// Main thread only; the data folder must not change while crash reports may be written from
// other threads.
#pragma once

#include "platform/firebase/DependencyStatus.hpp"

#include <filesystem>
#include <string>

namespace Firebase {

class FirebaseSettings {
public:
    // What `CheckAndFixDependenciesAsync` answers.
    static inline DependencyStatus DependencyCheckAnswer = DependencyStatus::Available;
    // The check fails outright with this message instead of answering a status.
    static inline bool DependencyCheckFails = false;
    static inline std::string DependencyCheckFailMessage = "Firebase dependency check failed";
    // Where `crash-reports.jsonl` goes; empty: the working folder. Made when missing.
    static inline std::filesystem::path DataFolder;
};

} // namespace Firebase
