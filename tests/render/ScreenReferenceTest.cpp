// The screens a player sees, compared with the pictures committed in tests/render/screens/: the
// shell runs the start-up on the simulated clock with a fixed seed and takes its pictures, and
// each is compared at half size as `ScreenComparison.hpp` compares pictures. A failed
// comparison leaves the picture taken and a difference picture (what differs in red) in
// "screen-differences" beside the test's output and says where. To accept changed screens, run
// the test with SHELL_UPDATE_SCREENS=1 and look at what it wrote before committing it.
#include "ScreenComparison.hpp"
#include "support/Programs.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace {

using render_testing::Picture;

struct ShellRun {
    std::string name;
    std::vector<std::string> options;
    std::vector<std::string> script; // "{out}" stands for the pictures' folder
    // Whole numbers the store holds before the run starts.
    std::vector<std::pair<std::string, int>> stored = {};
};

// A player who has won the first two levels, with three stars and one: the map shows them
// played, the third current and the rest locked.
const std::vector<std::pair<std::string, int>> PROGRESS = {
    {"ReachedLevel", 3}, {"Level.001.StarsCount", 3}, {"Level.002.StarsCount", 1}};

// Runs the shell and compares its pictures with those named after `Screens()` and the screen.
class ScreenTest : public ::testing::Test {
protected:
    // What the pictures' names start with, e.g. "portrait".
    virtual std::string Screens() const = 0;
    // The options that set the screen up.
    virtual std::vector<std::string> ScreenOptions() const = 0;
    // How many times the pictures are halved before they are compared (and kept).
    virtual int Halvings() const { return 1; }

    void SetUp() override {
        m_root = std::filesystem::temp_directory_path() /
                 ("screens-" + std::to_string(::getpid()) + "-" + Screens());
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    // Runs the shell; the pictures land in the run's folder.
    std::filesystem::path Shoot(const ShellRun& run) {
        const auto folder = m_root / run.name;
        std::filesystem::create_directories(folder);
        std::ofstream script(folder / "script.txt");
        for (std::string line : run.script) {
            if (const auto at = line.find("{out}"); at != std::string::npos) {
                line.replace(at, 5, folder.string());
            }
            script << line << '\n';
        }
        script.close();
        for (const auto& [key, value] : run.stored) {
            EXPECT_EQ(testing_support::RunProgram({SHELL_PROGRAM, "prefs", "set", key,
                                                   std::to_string(value), "--type", "int",
                                                   "--data-dir", (folder / "data").string()},
                                                  folder / "prefs.txt"),
                      0)
                << key;
        }
        std::vector<std::string> args = {SHELL_PROGRAM,
                                         "--clock",
                                         "simulated",
                                         "--seed",
                                         "1",
                                         "--max-seconds",
                                         "60",
                                         "--data-dir",
                                         (folder / "data").string(),
                                         "--device-id",
                                         "screens",
                                         "--screenshots",
                                         (folder / "shots").string(),
                                         "--script",
                                         (folder / "script.txt").string()};
        const std::vector<std::string> screen = ScreenOptions();
        args.insert(args.end(), screen.begin(), screen.end());
        args.insert(args.end(), run.options.begin(), run.options.end());
        const int code = testing_support::RunProgram(args, folder / "log.txt");
        EXPECT_EQ(code, 3) << run.name << ": the script ends in quit; see " << folder / "log.txt";
        return folder;
    }

    // The one picture in `folder` whose name ends so, or an empty path.
    static std::filesystem::path Find(const std::filesystem::path& folder,
                                      const std::string& ending) {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
            if (entry.path().filename().string().ends_with(ending)) {
                return entry.path();
            }
        }
        return {};
    }

    void Compare(const std::string& screen, const std::filesystem::path& taken) {
        SCOPED_TRACE(screen);
        ASSERT_FALSE(taken.empty()) << "no picture of " << screen << " was taken";
        const Picture actual = Picture::Read(taken);
        ASSERT_FALSE(actual.rgba.empty()) << taken << " is no picture";
        Picture half = actual.Halved();
        for (int i = 1; i < Halvings(); ++i) {
            half = half.Halved();
        }
        const std::string name = Screens() + "-" + screen;
        const std::filesystem::path reference =
            std::filesystem::path(SHELL_SCREENS_DIR) / (name + ".png");
        if (std::getenv("SHELL_UPDATE_SCREENS")) {
            ASSERT_TRUE(half.Write(reference));
            return;
        }
        const Picture expected = Picture::Read(reference);
        ASSERT_FALSE(expected.rgba.empty())
            << "no reference picture " << reference
            << " (SHELL_UPDATE_SCREENS=1 writes one from the screen as it is)";

        Picture difference = half;
        long differing = 0;
        const bool sameSize = expected.width == half.width && expected.height == half.height;
        for (std::size_t i = 0; sameSize && i < half.rgba.size(); i += 4) {
            const bool differs = render_testing::Differs(&half.rgba[i], &expected.rgba[i]);
            differing += differs;
            // What differs in red over a faded copy of the picture.
            for (int c = 0; c < 3; ++c) {
                difference.rgba[i + c] =
                    differs ? (c == 0 ? 255 : 0) : static_cast<unsigned char>(half.rgba[i + c] / 4);
            }
        }
        const long allowed =
            static_cast<long>(render_testing::DIFFERING_SHARE * half.width * half.height);
        if (!sameSize || differing > allowed) {
            const auto out = std::filesystem::current_path() / "screen-differences";
            std::filesystem::create_directories(out);
            std::filesystem::copy_file(taken, out / (name + ".png"),
                                       std::filesystem::copy_options::overwrite_existing);
            difference.Write(out / (name + "-difference.png"));
            ADD_FAILURE() << screen << ": "
                          << (sameSize ? std::to_string(differing) + " of " +
                                             std::to_string(half.width * half.height) +
                                             " pixels differ from "
                                       : "not the size of ")
                          << reference << "; the picture taken and the difference are in " << out;
        }
    }

    std::filesystem::path m_root;
};

class ScreenReferenceTest : public ScreenTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::string Screens() const override { return GetParam(); }
    std::vector<std::string> ScreenOptions() const override {
        return {"--screen", Screens() == "portrait" ? "1080x2340" : "2340x1080"};
    }
};

TEST_P(ScreenReferenceTest, TheStartUpTheMenuTheMapAndItsOverlaysLookAsCommitted) {
    // Through the sign-in error to the menu, its quit box, the map of a player with some
    // progress, a rewarded video, the power-ups panel, the cross-selling overlay and a level in
    // play on its background, then won. Pictures waiting on downloads are taken once they have
    // faded in.
    const auto main = Shoot({"main",
                             {"--sign-in", "cancel"},
                             {"wait 1.5",
                              "screenshot {out}/intro.png",
                              "tap Entrar anonimamente",
                              "wait-scene main",
                              "back",
                              "wait 0.5",
                              "screenshot {out}/quit-box.png",
                              "tap Não",
                              "tap Jogar",
                              "wait-scene game",
                              "wait 2",
                              "screenshot {out}/map.png",
                              "tap Assistir vídeo",
                              "wait 1",
                              "screenshot {out}/rewarded-video.png",
                              "tap Fechar",
                              "tap Power-ups",
                              "wait 0.5",
                              "screenshot {out}/power-ups.png",
                              "tap Fechar",
                              "tap Mais jogos",
                              "tap-banner 1",
                              "wait 2",
                              "screenshot {out}/cross-selling.png",
                              "tap Fechar",
                              "play-level 20",
                              "wait 1",
                              "screenshot {out}/level-background.png",
                              "win-level",
                              "skip-ad",
                              "wait 1",
                              "screenshot {out}/level-won.png",
                              "quit"},
                             PROGRESS});
    Compare("splash", Find(main / "shots", "-Splash.png"));
    Compare("intro", main / "intro.png");
    Compare("sign-in-error", Find(main / "shots", "-DoubleModal-Erro.png"));
    Compare("menu", Find(main / "shots", "-main.png"));
    Compare("quit-box", main / "quit-box.png");
    Compare("map", main / "map.png");
    Compare("rewarded-video", main / "rewarded-video.png");
    Compare("power-ups", main / "power-ups.png");
    Compare("cross-selling", main / "cross-selling.png");
    Compare("level-background", main / "level-background.png");
    Compare("level-won", main / "level-won.png");

    const auto offline =
        Shoot({"offline", {"--offline"}, {"wait-scene GenericModal", "wait 0.5", "quit"}});
    Compare("no-connection", Find(offline / "shots", "-GenericModal-OPS.png"));

    const auto anonymous =
        Shoot({"anonymous",
               {"--sign-in", "cancel"},
               {"wait-scene DoubleModal", "offline", "tap Entrar anonimamente", "wait 3", "quit"}});
    Compare("anonymous-no-connection", Find(anonymous / "shots", "-Aviso.png"));
}

INSTANTIATE_TEST_SUITE_P(BothWays, ScreenReferenceTest, ::testing::Values("portrait", "landscape"),
                         [](const auto& info) { return std::string(info.param); });

// Every device of config/devices.toml, upright and turned, at the sign-in error, the menu, the map
// of a player with some progress (locks and stars), a rewarded video, the power-ups panel
// refusing a purchase, a level in play and a won level: each passes the layout check and looks
// as committed, compared (and kept) at a quarter of the device's size.
class DeviceMatrixTest
    : public ScreenTest,
      public ::testing::WithParamInterface<std::tuple<const char*, const char*>> {
protected:
    std::string Screens() const override {
        return std::string("device-") + std::get<0>(GetParam()) + "-" + std::get<1>(GetParam());
    }
    std::vector<std::string> ScreenOptions() const override {
        return {"--device", std::get<0>(GetParam())};
    }
    int Halvings() const override { return 2; }
};

TEST_P(DeviceMatrixTest, TheStartUpTheMapItsOverlaysAndALevelPassTheLayoutCheckAndLookAsCommitted) {
    std::vector<std::string> script = {"wait-scene DoubleModal",
                                       "wait 0.5",
                                       "check-layout",
                                       "screenshot {out}/sign-in-error.png",
                                       "tap Entrar anonimamente",
                                       "wait-scene main",
                                       "wait 0.5",
                                       "check-layout",
                                       "screenshot {out}/menu.png",
                                       "tap Jogar",
                                       "wait-scene game",
                                       "wait 2",
                                       "check-layout",
                                       "screenshot {out}/map.png",
                                       "tap Assistir vídeo",
                                       "wait 1",
                                       "check-layout",
                                       "screenshot {out}/rewarded-video.png",
                                       "tap Fechar",
                                       "tap Power-ups",
                                       "buy Bomb",
                                       "wait 0.5",
                                       "check-layout",
                                       "screenshot {out}/power-ups.png",
                                       "tap Fechar",
                                       "play-level 1",
                                       "wait 1",
                                       "check-layout",
                                       "screenshot {out}/level.png",
                                       "win-level",
                                       "skip-ad",
                                       "wait 1",
                                       "check-layout",
                                       "screenshot {out}/level-won.png",
                                       "quit"};
    if (std::get<1>(GetParam()) == std::string("landscape")) {
        script.insert(script.begin(), "rotate landscape");
    }
    // With --check-layout a broken rule makes the run end with 1 instead.
    const auto walk = Shoot({"walk", {"--sign-in", "cancel", "--check-layout"}, script, PROGRESS});
    // Each broken rule, named with the screen whose check found it.
    const std::vector<std::string> screens = {"sign-in-error", "menu", "map", "rewarded-video",
                                              "power-ups", "level", "level-won"};
    std::size_t checked = 0;
    std::ifstream log(walk / "log.txt");
    for (std::string line; std::getline(log, line);) {
        if (const auto at = line.find("shell: layout: "); at != std::string::npos) {
            ADD_FAILURE() << screens[std::min(checked, screens.size() - 1)] << ": "
                          << line.substr(at);
        } else if (line.find("shell: layout checked") != std::string::npos) {
            ++checked;
        }
    }
    for (const std::string& screen : screens) {
        Compare(screen, walk / (screen + ".png"));
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceMatrixTest,
                         ::testing::Combine(::testing::Values("small-phone", "phone",
                                                              "reference-phone", "tall-phone",
                                                              "tablet-7", "tablet-10"),
                                            ::testing::Values("portrait", "landscape")),
                         [](const auto& info) {
                             std::string name = std::string(std::get<0>(info.param)) + "_" +
                                                std::get<1>(info.param);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
