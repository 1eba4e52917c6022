// What a run of the `shell` program sounds like: its --audio-out file, read back and cut at the
// moments its log gives (the menu opening, the taps, the kit's scene loading).
#include "engine/AudioClip.hpp"
#include "support/Programs.hpp"
#include "support/TempDir.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sndfile.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double RATE = engine::AudioClip::SAMPLE_RATE;
constexpr double FRAME = 1.0 / 60;
// The log lines a recording is cut at, by the names the tests use.
const std::map<std::string, std::string> MOMENTS = {{"main", "shell: scene \"main\" loaded"},
                                                    {"tap", "shell: tap \"Jogar\" at 540 949"},
                                                    {"game", "shell: scene \"game\" loaded"}};
// The kit's play action runs this long after the tap on "Jogar".
constexpr double PLAY_DELAY = 1.5;

struct Recording {
    int exitCode = -1;
    std::string log;
    std::map<std::string, double> times; // "main", "tap", "game"
    std::vector<double> taps;            // every tap, the script's and the pointer's, in order
    std::vector<float> left;

    // Samples of [from, to) seconds; the times are frame times, so whole frames of samples.
    std::vector<float> Span(double from, double to) const {
        const auto first = static_cast<std::size_t>(std::lround(from / FRAME) * (RATE * FRAME));
        const auto last = std::min(
            left.size(), static_cast<std::size_t>(std::lround(to / FRAME) * (RATE * FRAME)));
        return first < last ? std::vector<float>(left.begin() + static_cast<std::ptrdiff_t>(first),
                                                 left.begin() + static_cast<std::ptrdiff_t>(last))
                            : std::vector<float>();
    }
};

float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (float sample : samples) {
        peak = std::max(peak, std::fabs(sample));
    }
    return peak;
}

// The largest difference between `scaled` and `factor` times `full`, sample by sample.
float ScaleError(const std::vector<float>& full, const std::vector<float>& scaled, float factor) {
    EXPECT_EQ(full.size(), scaled.size());
    float error = 0;
    for (std::size_t i = 0; i < std::min(full.size(), scaled.size()); ++i) {
        error = std::max(error, std::fabs(scaled[i] - factor * full[i]));
    }
    return error;
}

class ShellAudioTest : public ::testing::Test {
protected:
    std::filesystem::path Folder(const std::string& name) { return m_root / name; }

    // Runs the program on the simulated clock with a fixed seed; the script's lines run first,
    // then the program taps "Jogar" and ends when "game" loads.
    Recording Run(const std::filesystem::path& dataDir, const std::vector<std::string>& script) {
        const auto scriptFile = m_root / ("script" + std::to_string(++m_runs));
        std::ofstream(scriptFile) << [&] {
            std::string text;
            for (const auto& line : script) {
                text += line + "\n";
            }
            return text;
        }();
        const auto wav = m_root / ("run" + std::to_string(m_runs) + ".wav");
        const auto logFile = m_root / ("run" + std::to_string(m_runs) + ".log");
        std::vector<std::string> args = {
            SHELL_PROGRAM, "--clock",  "simulated",        "--max-seconds",  "60",
            "--seed",      "1",        "--data-dir",       dataDir.string(), "--audio-out",
            wav.string(),  "--script", scriptFile.string()};
        Recording recording;
        recording.exitCode = testing_support::RunProgram(args, logFile);
        recording.log =
            std::string(std::istreambuf_iterator<char>(std::ifstream(logFile).rdbuf()), {});
        std::istringstream lines(recording.log);
        for (std::string line; std::getline(lines, line);) {
            const auto close = line.find("] ");
            if (!line.starts_with("[") || close == std::string::npos) {
                continue;
            }
            const double time = std::stod(line.substr(1, close - 1));
            for (const auto& [what, text] : MOMENTS) {
                if (line.substr(close + 2) == text) {
                    recording.times.emplace(what, time);
                }
            }
            if (line.substr(close + 2).starts_with("shell: tap")) {
                recording.taps.push_back(time);
            }
        }
        recording.left = ReadLeft(wav);
        return recording;
    }

private:
    static std::vector<float> ReadLeft(const std::filesystem::path& file) {
        SF_INFO info{};
        SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
        if (!sound) {
            ADD_FAILURE() << "no readable WAV at " << file;
            return {};
        }
        EXPECT_EQ(info.samplerate, engine::AudioClip::SAMPLE_RATE);
        EXPECT_EQ(info.channels, 2);
        std::vector<float> frames(static_cast<std::size_t>(info.frames) * 2);
        frames.resize(static_cast<std::size_t>(sf_readf_float(sound, frames.data(), info.frames)) *
                      2);
        sf_close(sound);
        std::vector<float> left;
        for (std::size_t i = 0; i < frames.size(); i += 2) {
            left.push_back(frames[i]);
        }
        return left;
    }

    testing_support::TempDir m_dir{"shell-audio"};
    const std::filesystem::path m_root = m_dir.Path();
    int m_runs = 0;
};

// A second of the menu before "Jogar" is tapped.
const std::vector<std::string> LISTEN = {"wait-scene main", "wait 1"};

std::vector<std::string> With(std::vector<std::string> first, std::vector<std::string> then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

TEST_F(ShellAudioTest, TheMenuMusicThePlaySoundAndTheButtonCanBeHeard) {
    const Recording music = Run(Folder("a"), LISTEN);
    ASSERT_EQ(music.exitCode, 0) << music.log;
    ASSERT_EQ(music.times.size(), 3u) << music.log;
    const double main = music.times.at("main"), tap = music.times.at("tap"),
                 game = music.times.at("game");
    EXPECT_NEAR(static_cast<double>(music.left.size()) / RATE, game, 2 * FRAME);
    // The intro's jingle from the first frames, then the music with the frame that loads the menu.
    EXPECT_GT(Peak(music.Span(0, 0.25)), 0.02f) << "the intro's jingle from the start";
    EXPECT_GT(Peak(music.Span(0, 1)), 0.1f) << "the intro's jingle";
    EXPECT_GT(Peak(music.Span(main + FRAME, tap)), 0.1f) << "the menu music";
    EXPECT_LT(Peak(music.left), 1.0f);

    // Without the music (and the jingle, which follows its volume), what is left is the play
    // sound and the tap sound at the tap, and the kit's button sound when its play action runs.
    const Recording effects = Run(Folder("b"), With({"music-volume 0"}, LISTEN));
    ASSERT_EQ(effects.exitCode, 0) << effects.log;
    const double tapped = effects.times.at("tap");
    EXPECT_EQ(Peak(effects.Span(0, tapped - FRAME)), 0);
    EXPECT_GT(Peak(effects.Span(tapped, tapped + 0.5)), 0.1f) << "the play sound";
    EXPECT_EQ(Peak(effects.Span(tapped + 1.0, tapped + PLAY_DELAY)), 0);
    EXPECT_GT(Peak(effects.Span(tapped + PLAY_DELAY, effects.times.at("game") + FRAME)), 0.05f)
        << "the button sound";
    EXPECT_EQ(effects.log.find("error:"), std::string::npos) << effects.log;
}

TEST_F(ShellAudioTest, EveryTapOnTheMapPlaysTheTapSoundTheShellsButtonsAndTheKitsAlike) {
    // A button of the shell, the kit's menu buttons, a level's node by the pointer and a banner.
    const Recording run =
        Run(Folder("taps"),
            {"music-volume 0", "tap Jogar", "wait-scene game", "wait 1", "tap Power-ups", "wait 1",
             "tap Fechar", "wait 1", "press 540 1170", "release 540 1170", "wait 1", "tap Fechar",
             "wait 1", "tap Mais jogos", "wait 1", "tap-banner 1", "wait 1"});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.taps.size(), 7u) << run.log;
    for (std::size_t i = 1; i < run.taps.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "tap " << i + 1 << " at " << run.taps[i]);
        // After the sounds of the tap before, and of the kit's scene opening.
        const double quiet = std::max(run.taps[i - 1], run.times.at("game")) + 0.75;
        // The pointer's tap is logged in the frame after its release.
        const double tapped = run.taps[i] - 2 * FRAME;
        EXPECT_EQ(Peak(run.Span(quiet, tapped)), 0) << "silence before";
        EXPECT_GT(Peak(run.Span(tapped, run.taps[i] + 0.15)), 0.1f) << "the tap sound";
    }
}

TEST_F(ShellAudioTest, VolumesFromTheScriptOrTheStoreScaleTheMix) {
    const Recording full = Run(Folder("full"), With({"music-volume 0"}, LISTEN));
    const Recording fullMusic = Run(Folder("music"), LISTEN);
    // Set by the script, then read from the store by the next run in the same folder.
    const Recording half =
        Run(Folder("half"), With({"music-volume 0.5", "sound-volume 0.25"}, LISTEN));
    const Recording storedMusic = Run(Folder("half"), LISTEN);
    const Recording stored = Run(Folder("half"), {"wait-scene main", "music-volume 0", "wait 1"});
    for (const Recording* run : {&full, &fullMusic, &half, &stored, &storedMusic}) {
        ASSERT_EQ(run->exitCode, 0) << run->log;
    }
    auto menu = [](const Recording& run) {
        return run.Span(run.times.at("main"), run.times.at("tap"));
    };
    auto play = [](const Recording& run) {
        return run.Span(run.times.at("tap"), run.times.at("tap") + 1);
    };
    ASSERT_GT(Peak(menu(fullMusic)), 0.1f);
    EXPECT_LT(ScaleError(menu(fullMusic), menu(half), 0.5f), 1e-5f);
    EXPECT_LT(ScaleError(menu(fullMusic), menu(storedMusic), 0.5f), 1e-5f);
    ASSERT_GT(Peak(play(full)), 0.1f);
    EXPECT_LT(ScaleError(play(full), play(stored), 0.25f), 1e-5f);
}

TEST_F(ShellAudioTest, ASnapshotSwitchesTheMixAndAnUnknownOneIsAnErrorLine) {
    const Recording muted =
        Run(Folder("mute"), {"wait-scene main", "snapshot Nope", "snapshot Mute", "wait 1"});
    ASSERT_EQ(muted.exitCode, 0) << muted.log;
    EXPECT_EQ(Peak(muted.Span(muted.times.at("main") + FRAME, muted.times.at("game"))), 0);
    EXPECT_NE(muted.log.find("error: SoundManager: mixer not found with this string - Nope"),
              std::string::npos)
        << muted.log;
}

} // namespace
