// The `shell` command line: the run's options, or the `prefs` sub-command and its action.
#pragma once

#include "app/Settings.hpp"
#include "engine/Application.hpp"
#include "engine/Vector.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace app {

// What the Google Play Games sign-in answers.
struct SignInChoice {
    enum class Outcome { Succeed, Cancel, Fail };
    Outcome outcome = Outcome::Succeed;
    std::string failMessage; // for Fail
};

struct RunOptions {
    std::string scene; // empty: "Splash"
    bool simulatedClock = false;
    std::optional<double> maxSeconds;
    std::optional<std::filesystem::path> configFile;
    std::string backend; // empty: the settings' address, else a local backend
    std::optional<std::filesystem::path> caFile;
    std::optional<std::string> deviceId;
    bool offline = false;
    SignInChoice signIn;
    std::optional<std::filesystem::path> scriptFile;
    bool interactive = false;
    // The whole run's sound as a 48 kHz stereo WAV file.
    std::optional<std::filesystem::path> audioOut;
    // A folder that gets one PNG of the screen per scene load.
    std::optional<std::filesystem::path> screenshots;
    // The loaded scenes as the scene inspector's JSON, written when the run ends.
    std::optional<std::filesystem::path> dumpAtExit;
    // A script's `check-layout` that found a broken rule makes the run fail.
    bool checkLayout = false;
    // Seeds the random clips and pitches, so that a simulated run's sound repeats.
    std::optional<std::uint32_t> seed;
    // On the simulated clock, each web answer comes 1 to this many frames after its request,
    // drawn from the seed; without it, in the next frame.
    std::optional<int> latency;
    // The run kills itself with SIGKILL at the start of this frame, as the phone's system
    // would, nothing saved on the way.
    std::optional<std::uint64_t> killAtFrame;
    // Played in a desktop window, with the sound device; the window's size is the screen's times
    // the scale (empty: as large as fits the desktop, at most 1).
    bool window = false;
    std::optional<float> windowScale;
    // The phone: a device of the device table in place of the settings' [screen], and these
    // over either.
    std::optional<DeviceScreen> device;
    std::optional<std::pair<int, int>> screenSize;
    std::optional<float> dpi;
    std::optional<engine::Rect> safeArea;
    std::optional<engine::RuntimePlatform> platform;
    // Where the run's record is written, to replay it; and the record this run replays.
    std::optional<std::filesystem::path> record;
    std::optional<std::filesystem::path> replay;

    // The phone the run pretends to be, given the settings' [screen].
    DeviceScreen Screen(const DeviceScreen& settings) const;
};

struct PrefsOptions {
    enum class Action { List, Get, Set, Delete };
    Action action = Action::List;
    std::string key;
    std::string value;
    std::string type; // "int", "float" or "string", for Set
};

// The program's exit codes, as `--help` and the README give them.
struct ExitCode {
    static constexpr int REACHED_GAME = 0;
    // The local backend, the settings, the data folder, or a file the run writes.
    static constexpr int FAILED = 1;
    static constexpr int BAD_USAGE = 2;
    static constexpr int QUIT = 3;
    static constexpr int TIMED_OUT = 4;
    // Plus the number of the stop signal that ended the run, as shells report it: 130 for
    // SIGINT, 143 for SIGTERM.
    static constexpr int SIGNALLED = 128;
    // The prefs sub-command: the key is missing, or the store cannot be used.
    static constexpr int NO_SUCH_KEY = 1;
};

class ShellOptions {
public:
    enum class Command { Run, Prefs };

    // Reads the command line. Empty when it was understood; otherwise the exit code to end with,
    // after help or a usage error has been printed.
    std::optional<int> Parse(int argc, char** argv);

    // "--sign-in" values: ok, cancel, error:MESSAGE. Empty when `text` is none of them.
    static std::optional<SignInChoice> ParseSignIn(const std::string& text);
    // "--screen WxH" (whole pixels above 0) and "--safe-area X,Y,W,H" (pixels, W and H not
    // negative). Empty when `text` is not one.
    static std::optional<std::pair<int, int>> ParseScreenSize(const std::string& text);
    static std::optional<engine::Rect> ParseSafeArea(const std::string& text);

    // Where `--device` looks its name up; empty: the repository's config/devices.toml.
    std::optional<std::filesystem::path> deviceTable;

    Command command = Command::Run;
    // As given; empty: the per-user folder.
    std::filesystem::path dataDir;
    RunOptions run;
    PrefsOptions prefs;
};

} // namespace app
