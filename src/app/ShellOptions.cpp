/*
 * Turns the command line into run options, prefs options and a data folder, and tells the caller
 * whether to go on. Parse declares the options, whose validators refuse bad text while CLI11
 * parses; it then checks combinations that one validator cannot see, and last copies the collected
 * texts into optional fields. It returns no value to go on, or the exit code to end with.
 * RunOptions::Screen later lays the device and the separate screen options over the settings'
 * screen. Reworded matches CLI11's messages by their text, so it depends on that library's
 * wording.
 */
#include "app/ShellOptions.hpp"

#include "app/AnswerLatency.hpp"
#include "app/DeviceTable.hpp"
#include "app/ScriptRunner.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string_view>
#include <vector>

namespace app {
namespace {

constexpr const char* DESCRIPTION =
    "Runs the game's application shell headless, from its splash scene to the match-3 kit's\n"
    "\"game\" scene, against a local backend started inside the process. It taps \"Jogar\" when\n"
    "the menu shows, ends once \"game\" has loaded and its script (if any) is done, and prints\n"
    "its log on standard output: scene loads and unloads, every dialog as it opens, each login,\n"
    "each line with the clock's seconds since launch. With --window a player plays it in a\n"
    "desktop window instead: a click taps, a held drag drags, the wheel scrolls the map, Escape\n"
    "is the back key, R turns the phone, and closing the window quits.";

// This is help text alone and nothing ties it to the ExitCode values, so a change to what a code
// means has to be made here too.
constexpr const char* FOOTER =
    "Exit codes:\n"
    "  0  the kit's \"game\" scene loaded (and the script was done)\n"
    "  1  the local backend could not start, or the settings file, its CA file, the device\n"
    "     table of --device, the data folder, the --audio-out or --dump-at-exit file or the\n"
    "     --screenshots folder is unusable, or --window cannot open a window; or the\n"
    "     --dump-at-exit or --audio-out file could not be written, or with --check-layout a\n"
    "     check-layout of the script found a rule broken\n"
    "  2  bad usage (unknown option or value, missing or unreadable --script or --ca-file,\n"
    "     bad script line, unknown scene, a --replay record that is malformed, cut off or\n"
    "     of a newer version)\n"
    "  3  the application quit (a dialog's button, the script's quit, the end of input of\n"
    "     --interactive, the window closed) or no scene was left\n"
    "  4  the time limit of --max-seconds was reached\n"
    "  130, 143  SIGINT or SIGTERM ended the run (the --dump-at-exit file and the\n"
    "     --audio-out file are written as at any end)\n"
    "\n"
    "shell prefs has its own: see shell prefs --help.";

constexpr const char* PREFS_FOOTER =
    "The data folder is --data-dir DIR (given before or after the action), by default\n"
    "$XDG_DATA_HOME/shell or ~/.local/share/shell.\n"
    "\n"
    "Exit codes:\n"
    "  0  done\n"
    "  1  no such key (get, delete), or the store cannot be used\n"
    "  2  bad usage, or a value that does not parse as its type";

// A CLI11 validator returns an empty string to accept and an error text to refuse. This one runs
// ParseSignIn and drops the result, which is why Parse can later dereference a second call without
// a test.
CLI::Validator SignInValidator() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            return ShellOptions::ParseSignIn(text) ? "" : "must be ok, cancel or error:MESSAGE";
        },
        "ok|cancel|error:MESSAGE");
}

CLI::Validator UrlValidator() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            // Plain HTTP would carry the login ticket in the clear.
            return text.starts_with("https://") ? "" : "must start with https://";
        },
        "URL");
}

// A file that is there and can be read now, so that a run does not start to fail later.
CLI::Validator ReadableFile() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            // With the error code, a path that cannot be looked up gives a message here instead of
            // an exception out of the parse.
            std::error_code error;
            const auto status = std::filesystem::status(text, error);
            if (!std::filesystem::exists(status)) {
                return "no such file: " + text;
            }
            // Tested before opening, because on Linux a folder can open as a stream and would then
            // pass as readable.
            if (std::filesystem::is_directory(status)) {
                return text + " is a folder, not a file";
            }
            // The stream is a probe and closes at once; the file is opened anew by whoever reads
            // it.
            if (!std::ifstream(text)) {
                return "cannot read " + text;
            }
            return "";
        },
        "FILE");
}

CLI::Validator SecondsValidator() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            double value = 0;
            const char* end = text.data() + text.size();
            // from_chars ignores the locale and stops at the first character that does not fit.
            // "30s" yields 30 with `stop` on the s, which the comparison with `end` catches.
            const auto [stop, failure] = std::from_chars(text.data(), end, value);
            // from_chars also reads "inf" and "nan", hence the test for a finite value.
            if (failure != std::errc() || stop != end || !std::isfinite(value) || value <= 0) {
                return "must be a number of seconds above 0, such as 30 or 2.5, not \"" + text +
                       "\"";
            }
            return "";
        },
        "N");
}

// The whole text as one number; whole numbers only with `whole`.
std::optional<double> Number(std::string_view text, bool whole = false) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, value);
    // `whole` judges the value, not the spelling: "1080.0" and "1e3" pass, "2.5" does not. Text
    // left over after the number, a leading space or a plus sign is refused.
    if (text.empty() || failure != std::errc() || stop != end || !std::isfinite(value) ||
        (whole && value != std::floor(value))) {
        return std::nullopt;
    }
    return value;
}

// Builds a validator from a yes-or-no test. `what` completes the sentence "must be ..., not ..."
// and `name` is the label of the value in the help. Both the test and the text are moved into the
// validator, which outlives this call.
CLI::Validator Checked(std::function<bool(const std::string&)> valid, std::string what,
                       std::string name) {
    return CLI::Validator(
        [valid = std::move(valid), what = std::move(what)](std::string& text) -> std::string {
            return valid(text) ? "" : "must be " + what + ", not \"" + text + "\"";
        },
        std::move(name));
}

// A number from `least` to `most`, whole when `whole`; `what` names it in the error.
CLI::Validator NumberFrom(double least, double most, bool whole, std::string what) {
    // Captures copies, since the test runs during the parse, long after these parameters are gone.
    // Number has already refused nan, so the two comparisons are enough.
    return Checked(
        [=](const std::string& text) {
            const auto value = Number(text, whole);
            return value && *value >= least && *value <= most;
        },
        std::move(what), "N");
}

// One of `words`, named in the error as "a, b or c" and in the help as "a|b|c".
CLI::Validator OneOf(std::vector<std::string> words) {
    // Needs at least one word; front() on an empty list is undefined.
    std::string what = words.front();
    for (std::size_t i = 1; i < words.size(); ++i) {
        // The last word gets " or ", those before it a comma: int, float, string becomes "int,
        // float or string".
        what += (i + 1 == words.size() ? " or " : ", ") + words[i];
    }
    // Has to be built before the words are moved into the test below.
    std::string name = fmt::format("{}", fmt::join(words, "|"));
    return Checked(
        [words = std::move(words)](const std::string& text) {
            return std::find(words.begin(), words.end(), text) != words.end();
        },
        std::move(what), std::move(name));
}

// `text` cut at the first `separator`, when it holds one.
std::optional<std::pair<std::string, std::string>> Split(std::string_view text,
                                                         std::string_view separator) {
    // Cuts at the first separator, and later ones stay in the second part: "a = b = c" at " = "
    // gives "a" and "b = c". Either part may be empty, which Reworded uses to tell whether a
    // phrase stands at the start or the end of a message.
    const auto at = text.find(separator);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    return std::pair{std::string(text.substr(0, at)),
                     std::string(text.substr(at + separator.size()))};
}

// The command-line library's own messages in the program's words; any other stays as it is.
std::string Reworded(const std::string& message) {
    // "Could not convert: --dpi = abc" splits into an empty first part and "--dpi = abc", then
    // becomes: --dpi: cannot take "abc". A message that has the phrase further in is left for the
    // checks below.
    if (const auto parts = Split(message, "Could not convert: "); parts && parts->first.empty()) {
        if (const auto value = Split(parts->second, " = ")) {
            return value->first + ": cannot take \"" + value->second + "\"";
        }
    }
    // "--seed: At Most 1 required but received 2" becomes "--seed is given 2 times; give it once".
    if (const auto parts = Split(message, ": At Most 1 required but received ")) {
        return parts->first + " is given " + parts->second + " times; give it once";
    }
    // The library words one and several arguments differently, so both forms are tried.
    for (const std::string_view prefix : {"The following argument was not expected: ",
                                          "The following arguments were not expected: "}) {
        if (const auto parts = Split(message, prefix); parts && parts->first.empty()) {
            // The library lists them last first.
            std::vector<std::string> words;
            // Words are split at white space and each is put in front of those before it, so "c b
            // a" comes out as "a b c".
            std::istringstream in(parts->second);
            for (std::string word; in >> word;) {
                words.insert(words.begin(), word);
            }
            return fmt::format("unknown option or argument: {}", fmt::join(words, " "));
        }
    }
    // prefs is the one command here that requires a subcommand, so the message can name its
    // actions.
    if (message == "A subcommand is required") {
        return "prefs needs an action: list, get KEY, set KEY VALUE --type int|float|string or "
               "delete KEY";
    }
    // Takes just a single word followed by the phrase and nothing more: "KEY is required" becomes
    // "KEY is missing". Longer sentences with the same phrase pass on unchanged.
    if (const auto parts = Split(message, " is required");
        parts && parts->second.empty() && parts->first.find(' ') == std::string::npos) {
        return parts->first + " is missing";
    }
    // Serves options tied together by needs(), so "--window-scale requires --window" becomes
    // "--window-scale needs --window".
    if (const auto parts = Split(message, " requires ")) {
        return parts->first + " needs " + parts->second;
    }
    return message;
}

// A usage error's lines on standard error; the exit code for it.
int Usage(const std::string& message) {
    std::cerr << "shell: " << message << "\nRun with --help for more information.\n";
    return ExitCode::BAD_USAGE;
}

// What --help says of --device: the devices, or why there are none.
std::string DeviceHelp(const engine::Result<DeviceTable>& table) {
    std::string text =
        "The phone or tablet the run pretends to be, from the device table config/devices.toml";
    // A table that cannot be read is told in the help rather than ending the program, because runs
    // without --device do not need it.
    if (!table) {
        return text + " (which cannot be read: " + table.Error() + ")";
    }
    std::vector<std::string> devices;
    for (const auto& [name, screen] : table->Devices()) {
        devices.push_back(fmt::format("{} ({}x{}, {} dpi{})", name, screen.width, screen.height,
                                      screen.dpi, screen.safeArea ? ", with a cut-out" : ""));
    }
    return text + ": " + fmt::format("{}", fmt::join(devices, ", ")) +
           ". It replaces the settings' [screen]; --dpi, --safe-area and --platform given too "
           "override its own";
}

} // namespace

// The order gives the precedence. A device replaces the settings' screen as a whole, then each
// separate option overrides its own part. With settings of 1080x2340 at 440 dpi, --dpi 320 alone
// gives 1080x2340 at 320.
DeviceScreen RunOptions::Screen(const DeviceScreen& settings) const {
    DeviceScreen screen = device.value_or(settings);
    if (screenSize) {
        std::tie(screen.width, screen.height) = *screenSize;
    }
    screen.dpi = dpi.value_or(screen.dpi);
    screen.platform = platform.value_or(screen.platform);
    // Without the option, a safe area from the device or the settings stays in place.
    if (safeArea) {
        screen.safeArea = safeArea;
    }
    return screen;
}

std::optional<std::pair<int, int>> ShellOptions::ParseScreenSize(const std::string& text) {
    // Cuts at the first x. In "1x2x3" the second part is "2x3", which Number refuses.
    const auto cross = text.find('x');
    if (cross == std::string::npos) {
        return std::nullopt;
    }
    const auto width = Number(std::string_view(text).substr(0, cross), true);
    const auto height = Number(std::string_view(text).substr(cross + 1), true);
    // The limits are tested on the doubles, so a huge side is refused before the casts to int,
    // where it would be undefined.
    if (!width || !height || !DeviceScreen::Drawable(*width, *height)) {
        return std::nullopt;
    }
    return std::pair{static_cast<int>(*width), static_cast<int>(*height)};
}

std::optional<engine::Rect> ShellOptions::ParseSafeArea(const std::string& text) {
    std::array<float, 4> values{};
    std::string_view rest = text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The last value looks for no comma and takes the whole rest. With a fifth number, as in
        // "0,0,1080,2240,5", that rest is "2240,5", and Number refuses it.
        const auto comma = i + 1 < values.size() ? rest.find(',') : std::string_view::npos;
        if (i + 1 < values.size() && comma == std::string_view::npos) {
            return std::nullopt;
        }
        const auto value = Number(rest.substr(0, comma));
        // X and Y may be negative, W and H may not. This is the same rule that the settings'
        // safe_area follows.
        if (!value || (i >= 2 && *value < 0)) {
            return std::nullopt;
        }
        values[i] = static_cast<float>(*value);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return engine::Rect{values[0], values[1], values[2], values[3]};
}

std::optional<SignInChoice> ShellOptions::ParseSignIn(const std::string& text) {
    constexpr std::string_view ERROR_PREFIX = "error:";
    if (text == "ok") {
        return SignInChoice{SignInChoice::Outcome::Succeed, {}};
    }
    if (text == "cancel") {
        return SignInChoice{SignInChoice::Outcome::Cancel, {}};
    }
    // The message after the colon must not be empty: "error:" alone is refused, while "error:no
    // network" fails the sign-in with "no network".
    if (text.starts_with(ERROR_PREFIX) && text.size() > ERROR_PREFIX.size()) {
        return SignInChoice{SignInChoice::Outcome::Fail, text.substr(ERROR_PREFIX.size())};
    }
    return std::nullopt;
}

// An empty result means go on; a value, 0 included, is the exit code to end with. Several options
// write straight into `run` and `prefs` during the parse, so after a returned code these may be
// partly filled.
std::optional<int> ShellOptions::Parse(int argc, char** argv) {
    CLI::App cli{DESCRIPTION, "shell"};
    cli.footer(FOOTER);
    cli.set_version_flag("--version", std::string("shell ") + SHELL_VERSION,
                         "Print the program's version and exit");

    // CLI11 keeps references to these variables and writes to them in cli.parse, so they have to
    // live until then. Empty text later counts as an option not given.
    std::string dataDirText;
    std::string configText;
    std::string caFileText;
    std::string scriptText;
    std::string deviceId;
    std::string signIn = "ok";
    std::string clock = "real";
    cli.add_option("--config", configText,
                   "Settings file (TOML); default: the repository's config/shell.toml if it "
                   "exists, else built-in settings")
        ->option_text("FILE");
    cli.add_option("--data-dir", dataDirText,
                   "Keeps the persistent store, the device id, crash reports and the local "
                   "backend's files; default $XDG_DATA_HOME/shell or ~/.local/share/shell")
        ->option_text("DIR");
    cli.add_option("--backend", run.backend,
                   "A running shell-backend or PlayFab title at this address instead of a local "
                   "backend")
        ->check(UrlValidator())
        ->option_text("URL");
    cli.add_option("--ca-file", caFileText,
                   "PEM certificates trusted besides the system's, for a backend at an address")
        ->check(ReadableFile())
        ->option_text("FILE");
    // Empty text is refused aloud here, because the copying at the end would take it for an absent
    // option and drop it silently.
    cli.add_option("--device-id", deviceId, "This device identifier instead of the stored one")
        ->check(CLI::Validator(
            [](std::string& text) { return text.empty() ? std::string("is empty") : ""; }, ""))
        ->option_text("ID");
    cli.add_flag("--offline", run.offline, "The connectivity probe fails");
    cli.add_option("--sign-in", signIn, "What the Google Play Games sign-in answers")
        ->check(SignInValidator())
        ->option_text("ok|cancel|error:MESSAGE (default ok)");
    cli.add_option("--script", scriptText,
                   "Actions, one a line: " + ScriptRunner::Actions() +
                       "; then the run goes on as without a script. Coordinates are screen "
                       "pixels from the bottom left")
        ->check(ReadableFile())
        ->option_text("FILE");
    // Throwing Success ends the parse like --help does: the catch below sees the success code and
    // returns 0.
    cli.add_flag_callback(
        "--script-actions",
        [] {
            std::cout << ScriptRunner::ActionsTable();
            throw CLI::Success();
        },
        "Print the script's actions as a Markdown table and exit");
    cli.add_flag("--interactive", run.interactive,
                 "Ask on the terminal which button of a waiting dialog to tap");
    cli.add_option("--scene", run.scene, "Open this registered scene instead of \"Splash\"")
        ->option_text("NAME");
    // Kept as text until the parse is over, since the checks of --window and --latency compare it
    // before it becomes a flag.
    cli.add_option("--clock", clock,
                   "real: 60 frames a second in real time; simulated: fixed steps, no sleeping")
        ->check(OneOf({"real", "simulated"}))
        ->option_text("real|simulated (default real)");
    std::string dumpAtExitText;
    cli.add_option("--dump-at-exit", dumpAtExitText,
                   "When the run ends, write the loaded scenes to this file as JSON (the scene "
                   "inspector's)")
        ->option_text("FILE");
    cli.add_flag("--check-layout", run.checkLayout,
                 "End with exit code 1 when a check-layout of the script found a rule broken");
    std::string screenshotsText;
    cli.add_option("--screenshots", screenshotsText,
                   "Write one PNG of the screen per scene load, dialog and overlay into this "
                   "folder (made when missing), named in order: 001-Splash.png, ...")
        ->option_text("DIR");
    std::string audioOutText;
    cli.add_option("--audio-out", audioOutText,
                   "Write everything the run plays to this WAV file (48 kHz stereo), replacing it")
        ->option_text("FILE");
    // Parses as the 32-bit type itself, so 4294967296 is out of range and a minus sign is refused.
    // NumberFrom would also let through spellings such as "1e3".
    cli.add_option("--seed", run.seed,
                   "Seed of the random clips and pitches (default: a new one each run)")
        ->check(Checked(
            [](const std::string& text) {
                std::uint32_t value = 0;
                const char* end = text.data() + text.size();
                const auto [stop, failure] = std::from_chars(text.data(), end, value);
                return !text.empty() && failure == std::errc() && stop == end;
            },
            "a whole number from 0 to 4294967295", "N"))
        ->option_text("N");
    // This 0 does not reach the run, as the value is copied just when the option was given.
    int latency = 0;
    cli.add_option("--latency", latency,
                   "On the simulated clock, each web answer comes 1 to N frames after its "
                   "request, drawn from the seed (default: in the next frame)")
        ->check(NumberFrom(
            1, AnswerLatency::MAX_LATENCY, true,
            fmt::format("a whole number of frames from 1 to {}", AnswerLatency::MAX_LATENCY)))
        ->option_text("N");
    // The bound of 1e15 lies below 2^53, so each whole number up to it is exact in the double that
    // the check compares.
    cli.add_option("--kill-at-frame", run.killAtFrame,
                   "Kill the run with SIGKILL at the start of frame N (from 1), saving nothing, "
                   "as the phone's system would")
        ->check(NumberFrom(1, 1e15, true, "a whole number of frames from 1"))
        ->option_text("N");
    cli.add_option("--max-seconds", run.maxSeconds, "Stop after this many seconds of clock time")
        ->check(SecondsValidator())
        ->option_text("N");

    // Loaded before the parse because the help of --device lists its devices. A failure is held
    // back until --device is really used.
    const auto table = DeviceTable::Load(deviceTable.value_or(SHELL_DEVICE_TABLE));
    std::string deviceText;
    const CLI::Option* deviceOption =
        cli.add_option("--device", deviceText, DeviceHelp(table))->option_text("NAME");
    std::string screenText;
    std::string safeAreaText;
    std::string platformText;
    float dpi = 0;
    // The check parses the size and drops it; the same function runs again after the parse to fill
    // run.screenSize.
    cli.add_option("--screen", screenText,
                   "The screen's size in pixels, portrait when at least as tall as wide (default "
                   "1080x2340, or the settings' [screen])")
        ->check(Checked([](const std::string& text) { return ParseScreenSize(text).has_value(); },
                        "WIDTHxHEIGHT in whole pixels, " + DeviceScreen::SizeLimits() +
                            ", such as 1080x2340",
                        "WxH"))
        ->option_text("WxH");
    cli.add_option("--dpi", dpi, "The screen's density in dots per inch (default 440)")
        ->check(NumberFrom(DeviceScreen::MIN_DPI, DeviceScreen::MAX_DPI, false,
                           "a number " + DeviceScreen::DpiLimits() + ", such as 440"))
        ->option_text("N");
    cli.add_option("--safe-area", safeAreaText,
                   "The part of the screen free of notches and bars, in pixels from the bottom "
                   "left (default: the whole screen)")
        ->check(Checked([](const std::string& text) { return ParseSafeArea(text).has_value(); },
                        "X,Y,W,H in pixels, W and H not negative, such as 0,0,1080,2240",
                        "X,Y,W,H"))
        ->option_text("X,Y,W,H");
    cli.add_option("--platform", platformText, "The platform the application runs on")
        ->check(OneOf({"android", "desktop"}))
        ->option_text("android|desktop (default android)");

    // The pointer is kept so that --window-scale can be tied to this flag.
    CLI::Option* windowFlag =
        cli.add_flag("--window", run.window,
                     "Play in a desktop window with the mouse and the sound device: no taps of the "
                     "program's own, and the run ends when the window closes");
    float windowScale = 0;
    // needs() makes the parse fail when --window is not given as well.
    cli.add_option("--window-scale", windowScale,
                   "The window's size over the screen's (default: as large as fits the desktop, "
                   "at most 1)")
        ->check(Checked(
            [](const std::string& text) {
                const auto value = Number(text);
                return value && *value > 0 && *value <= DeviceScreen::MAX_SIDE;
            },
            fmt::format("a number above 0 and at most {}, such as 0.5", DeviceScreen::MAX_SIDE),
            "S"))
        ->needs(windowFlag)
        ->option_text("S");

    std::string recordText;
    CLI::Option* recordOption =
        cli.add_option("--record", recordText,
                       "Write what the run needs to be replayed to this file (JSON lines, "
                       "replacing it): its settings, seed, phone, script and data folder, and "
                       "every input with its frame")
            ->option_text("FILE");
    std::string replayText;
    CLI::Option* replayOption =
        cli.add_option("--replay", replayText,
                       "Replay the run recorded in this file on the simulated clock, headless or "
                       "with --window, in a data folder of its own; it takes what it writes "
                       "(--dump-at-exit, --audio-out, --screenshots) from this command line")
            ->check(ReadableFile())
            ->option_text("FILE");
    // What the record fixes cannot be given again, nor what cannot be recorded.
    for (const char* fixed :
         {"--record", "--clock", "--seed", "--scene", "--offline", "--sign-in", "--script",
          "--config", "--device", "--screen", "--dpi", "--safe-area", "--platform", "--backend",
          "--ca-file", "--device-id", "--max-seconds", "--interactive", "--data-dir"}) {
        // CLI11 looks the name up at once and throws if there is no such option, so this loop has
        // to stay below the declarations of the options it names.
        replayOption->excludes(fixed);
    }
    recordOption->excludes("--interactive")->excludes("--backend");

    CLI::App* prefsCommand =
        cli.add_subcommand("prefs", "Shows and edits the persistent store of the data folder "
                                    "(--data-dir): list, get KEY, set KEY VALUE --type "
                                    "int|float|string, delete KEY");
    prefsCommand->footer(PREFS_FOOTER);
    // Lets an option that prefs does not know go up to the main command, so --data-dir also works
    // after "prefs". The actions below do the same one level down.
    prefsCommand->fallthrough();
    // Exactly one action per command line; without one the parse fails and Reworded lists the
    // choices.
    prefsCommand->require_subcommand(1);
    auto addAction = [&](const char* name, const char* description, PrefsOptions::Action action) {
        CLI::App* command = prefsCommand->add_subcommand(name, description);
        command->fallthrough();
        // Runs during the parse, when addAction has returned, so `action` is captured by value.
        // The callback of the action given is what sets prefs.action.
        command->callback([this, action] { prefs.action = action; });
        return command;
    };
    addAction("list", "Prints key<TAB>type<TAB>value lines, sorted by key",
              PrefsOptions::Action::List);
    // get, set and delete share prefs.key, which works because a command line holds a single
    // action.
    addAction("get", "Prints a key's bare value", PrefsOptions::Action::Get)
        ->add_option("KEY", prefs.key, "The key")
        ->required();
    CLI::App* set = addAction("set", "Sets and saves a key's value", PrefsOptions::Action::Set);
    set->add_option("KEY", prefs.key, "The key")->required();
    set->add_option("VALUE", prefs.value, "The value")->required();
    // Checks the name of the type alone; whether VALUE parses as that type is not tested here.
    set->add_option("--type", prefs.type, "The value's type")
        ->required()
        ->check(OneOf({"int", "float", "string"}));
    addAction("delete", "Removes a key and saves", PrefsOptions::Action::Delete)
        ->add_option("KEY", prefs.key, "The key")
        ->required();

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // --help and --version end the parse this way too, and print as the library does.
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            // Prints the help or version, if that was asked for, and returns 0, so the caller ends
            // there without an error.
            return cli.exit(error);
        }
        return Usage(Reworded(error.what()));
    }

    command = prefsCommand->parsed() ? Command::Prefs : Command::Run;
    // This check and the next are limited to Run, so run options given beside prefs do not stop it
    // here.
    if (command == Command::Run && run.window && clock == "simulated") {
        // A player needs the frames in real time.
        return Usage("--window: plays on the real clock, not --clock simulated");
    }
    // Asks whether the option was given, not what it holds. As the clock defaults to real,
    // --latency without --clock simulated is refused too.
    if (command == Command::Run && cli.count("--latency") > 0) {
        if (clock != "simulated") {
            // The real clock's answers come when they come.
            return Usage("--latency: draws answer frames on the simulated clock, not --clock real");
        }
        run.latency = latency;
    }
    if (deviceOption->count() > 0) {
        // The command line may be right while the file is not, so this returns FAILED rather than
        // the usage code.
        if (!table) {
            std::cerr << "shell: cannot read the device table: " << table.Error() << "\n";
            return ExitCode::FAILED;
        }
        const DeviceScreen* device = table->Find(deviceText);
        if (!device) {
            return Usage("--device: there is no device \"" + deviceText + "\"; there are " +
                         table->Names());
        }
        // A safe area in pixels fits only the size it was measured on.
        if (!screenText.empty()) {
            return Usage("--screen: --device " + deviceText +
                         " sets the screen's size; give one "
                         "of them");
        }
        // Copied, because the table it points into ends with this function.
        run.device = *device;
    }
    if (cli.count("--window-scale") > 0) {
        run.windowScale = windowScale;
    }
    // Stays empty without the option; the default folder is not chosen here.
    dataDir = dataDirText;
    run.simulatedClock = clock == "simulated";
    // Dereferenced without a test: the text is either the default "ok" or has passed
    // SignInValidator, which ran the same function.
    run.signIn = *ParseSignIn(signIn);
    // An option left out stays absent rather than becoming an empty path.
    const auto given = [](const std::string& text, auto& option) {
        if (!text.empty()) {
            option = text;
        }
    };
    given(configText, run.configFile);
    given(caFileText, run.caFile);
    given(scriptText, run.scriptFile);
    given(deviceId, run.deviceId);
    given(dumpAtExitText, run.dumpAtExit);
    given(screenshotsText, run.screenshots);
    given(audioOutText, run.audioOut);
    given(recordText, run.record);
    given(replayText, run.replay);
    if (!screenText.empty()) {
        // The text has passed the same function as a check, so the result holds a size.
        run.screenSize = ParseScreenSize(screenText);
    }
    // A number has no empty form to mark it as absent, so the count decides. The local 0 would
    // otherwise override the density of the device or the settings.
    if (cli.count("--dpi") > 0) {
        run.dpi = dpi;
    }
    if (!safeAreaText.empty()) {
        run.safeArea = ParseSafeArea(safeAreaText);
    }
    if (!platformText.empty()) {
        // OneOf let through two words, so whatever is not "android" is "desktop" here.
        run.platform = platformText == "android" ? engine::RuntimePlatform::Android
                                                 : engine::RuntimePlatform::LinuxPlayer;
    }
    return std::nullopt;
}

} // namespace app
