/*
 * Checks how a TOML settings file becomes the program's settings or an error text. Each test
 * writes a small file, loads it and compares the members, the warnings or the error. Missing keys
 * leave defaults and unknown ones only warn, while a known key with a wrong type or a value out of
 * range fails the whole load. The limits are tested at the last value accepted and just beyond it,
 * so a changed limit has to be changed here too.
 */
#include "app/Settings.hpp"

#include "support/EngineTest.hpp"

#include <fstream>

namespace {

class SettingsTest : public testing_support::EngineTest {
protected:
    // Every call replaces the same shell.toml, so load one text before writing the next. The
    // temporary stream closes at the end of its statement, which puts the text on disk before the
    // path is returned.
    std::filesystem::path Write(const std::string& text) {
        const auto file = DataDir() / "shell.toml";
        std::ofstream(file) << text;
        return file;
    }
};

TEST_F(SettingsTest, TheShippedFileReadsAndMissingMembersKeepTheirDefaults) {
    const auto shipped = app::Settings::Load(SHELL_CONFIG_FILE);
    ASSERT_TRUE(shipped) << shipped.Error();
    EXPECT_EQ(shipped->titleId, "LOCAL");
    // A key in the shipped file that the reader doesn't know would show up here as a warning, so
    // the two have to be renamed together.
    EXPECT_TRUE(shipped->warnings.empty());

    const auto partial = app::Settings::Load(Write("[playfab]\ntitle_id = \"ABCD\"\n"));
    ASSERT_TRUE(partial) << partial.Error();
    EXPECT_EQ(partial->titleId, "ABCD");
    EXPECT_TRUE(partial->baseAddress.empty());
}

TEST_F(SettingsTest, TheScreenSectionDescribesThePhone) {
    // An empty file is valid and gives every default.
    const auto defaults = app::Settings::Load(Write(""));
    ASSERT_TRUE(defaults) << defaults.Error();
    EXPECT_EQ(defaults->screen.width, 1080);
    EXPECT_EQ(defaults->screen.height, 2340);
    EXPECT_EQ(defaults->screen.dpi, 440);
    // No safe area is set at all, which differs from a rectangle of the screen's size.
    EXPECT_FALSE(defaults->screen.safeArea);
    EXPECT_EQ(defaults->screen.platform, engine::RuntimePlatform::Android);

    const auto given = app::Settings::Load(Write("[screen]\nwidth = 2340\nheight = 1080\n"
                                                 "dpi = 480.5\nsafe_area = [90, 0, 2250.5, 1080]\n"
                                                 "platform = \"desktop\"\n"));
    ASSERT_TRUE(given) << given.Error();
    EXPECT_EQ(given->screen.width, 2340);
    EXPECT_EQ(given->screen.height, 1080);
    // 480.5 and the 2250.5 below have exact binary forms, so they can be compared with == as
    // floats.
    EXPECT_EQ(given->screen.dpi, 480.5f);
    EXPECT_EQ(given->screen.safeArea, (engine::Rect{90, 0, 2250.5f, 1080}));
    EXPECT_EQ(given->screen.platform, engine::RuntimePlatform::LinuxPlayer);
    EXPECT_TRUE(given->warnings.empty());

    for (const char* bad :
         {"width = 0", "width = 10.5", "height = \"tall\"", "dpi = 0", "dpi = \"440\"",
          "safe_area = [0, 0, 10]", "safe_area = [0, 0, -1, 5]", "safe_area = [0, 0, \"a\", 5]",
          "safe_area = 5", "platform = \"ios\""}) {
        const auto settings = app::Settings::Load(Write(std::string("[screen]\n") + bad + "\n"));
        ASSERT_FALSE(settings) << bad;
        // The key is the text before the first space: "width = 10.5" gives "width". A line added
        // to the list needs that space, or the count passed to the string is npos and its
        // constructor throws.
        const std::string key(bad, std::string_view(bad).find(' '));
        EXPECT_NE(settings.Error().find("[screen] " + key + " must be"), std::string::npos)
            << settings.Error();
    }
}

TEST_F(SettingsTest, TheAdsSectionSetsUpTheAdNetwork) {
    const auto defaults = app::Settings::Load(Write(""));
    ASSERT_TRUE(defaults) << defaults.Error();
    EXPECT_EQ(defaults->ads.fillRate, 1);
    EXPECT_EQ(defaults->ads.rewardAmount, 5);
    EXPECT_EQ(defaults->ads.rewardType, "Gemas");
    EXPECT_FALSE(defaults->ads.seed);

    const auto given = app::Settings::Load(
        Write("[ads]\nfill_rate = 0.25\nload_delay = 0\nwatch_time = 30\nreward_amount = 10\n"
              "reward_type = \"Moedas\"\nseed = 4294967295\n"));
    ASSERT_TRUE(given) << given.Error();
    EXPECT_EQ(given->ads.fillRate, 0.25);
    EXPECT_EQ(given->ads.loadDelaySeconds, 0);
    EXPECT_EQ(given->ads.watchSeconds, 30);
    EXPECT_EQ(given->ads.rewardAmount, 10);
    EXPECT_EQ(given->ads.rewardType, "Moedas");
    // The largest unsigned 32-bit number is still a seed. One more, 4294967296, is among the
    // refused values below.
    EXPECT_EQ(given->ads.seed, 4294967295u);
    EXPECT_TRUE(given->warnings.empty());

    // TOML has nan and inf as numbers, so the file parses and the range check itself must refuse
    // them. A nan compares false with both bounds, so a check that only looks for values below or
    // above them would let it through.
    for (const char* bad :
         {"fill_rate = 1.5", "fill_rate = -0.1", "fill_rate = nan", "load_delay = -1",
          "watch_time = inf", "watch_time = \"15\"", "reward_amount = 0", "reward_amount = 2.5",
          "reward_type = \"\"", "reward_type = 5", "seed = -1", "seed = 4294967296"}) {
        const auto settings = app::Settings::Load(Write(std::string("[ads]\n") + bad + "\n"));
        ASSERT_FALSE(settings) << bad;
        const std::string key(bad, std::string_view(bad).find(' '));
        EXPECT_NE(settings.Error().find("[ads] " + key + " must be"), std::string::npos)
            << settings.Error();
    }
}

TEST_F(SettingsTest, ValuesBeyondALimitNameBothItsBounds) {
    // 16384 x 4096 is 67108864, so this screen is at the limit of a side and of the pixels in all
    // at once.
    const auto largest = app::Settings::Load(
        Write("[screen]\nwidth = 16384\nheight = 4096\ndpi = 10000\n[ads]\nload_delay = 86400\n"
              "watch_time = 86400\nreward_amount = 1000000\n"));
    ASSERT_TRUE(largest) << largest.Error();
    EXPECT_EQ(largest->screen.width, 16384);
    EXPECT_EQ(largest->screen.dpi, 10000);
    const auto smallest = app::Settings::Load(Write("[screen]\nwidth = 1\nheight = 1\ndpi = 1\n"));
    ASSERT_TRUE(smallest) << smallest.Error();

    struct Case {
        const char* text;
        const char* problem;
    };
    // Expected whole in the two cases where each side is allowed but their product isn't, so that
    // the message gives both limits.
    const std::string screen = "a screen from 1 to 16384 pixels a side and from 1 to 67108864 "
                               "pixels in all";
    // 16384 x 4097 is 67125248, one row of 16384 pixels too many, and 8192 x 16384 is twice the
    // limit. A dpi of 1e39 is beyond the largest float, about 3.4e38, and must still get the plain
    // range message.
    for (const Case& c : {
             Case{"[screen]\nwidth = 16385", "[screen] width must be a whole number of pixels "
                                             "from 1 to 16384"},
             Case{"[screen]\nheight = 100000", "[screen] height must be a whole number of "
                                               "pixels from 1 to 16384"},
             Case{"[screen]\nwidth = 16384\nheight = 4097", "[screen] width and height must be"},
             Case{"[screen]\nwidth = 8192\nheight = 16384", "[screen] width and height must be"},
             Case{"[screen]\ndpi = 1e39", "[screen] dpi must be a number from 1 to 10000"},
             Case{"[screen]\ndpi = 10000.5", "[screen] dpi must be a number from 1 to 10000"},
             Case{"[screen]\ndpi = 0.5", "[screen] dpi must be a number from 1 to 10000"},
             Case{"[ads]\nload_delay = 86401", "[ads] load_delay must be a number of seconds "
                                               "from 0 to 86400"},
             Case{"[ads]\nwatch_time = -1", "[ads] watch_time must be a number of seconds from 0 "
                                            "to 86400"},
             Case{"[ads]\nreward_amount = 1000001", "[ads] reward_amount must be a whole number "
                                                    "from 1 to 1000000"},
         }) {
        const auto settings = app::Settings::Load(Write(std::string(c.text) + "\n"));
        ASSERT_FALSE(settings) << c.text;
        EXPECT_NE(settings.Error().find(c.problem), std::string::npos) << settings.Error();
        // Picks out the two cases about the product by the end of their expected text. A new case
        // of that kind has to end the same way to have its limits checked.
        if (std::string_view(c.problem).ends_with("width and height must be")) {
            EXPECT_NE(settings.Error().find(screen), std::string::npos) << settings.Error();
        }
    }
}

TEST_F(SettingsTest, ACaFileIsRelativeToTheSettingsFile) {
    const auto settings = app::Settings::Load(Write("[tls]\nextra_ca_file = \"certs/ca.pem\"\n"));
    ASSERT_TRUE(settings) << settings.Error();
    // The path is joined to the folder of shell.toml, not to the working directory. No such
    // certificate file is made here, so Load doesn't ask for it to exist.
    EXPECT_EQ(settings->extraCaFile, DataDir() / "certs/ca.pem");
}

TEST_F(SettingsTest, UnknownSectionsAndKeysAreNamedAndTheRestStillReads) {
    const auto settings = app::Settings::Load(Write("debug = true\n"
                                                    "[playfab]\n"
                                                    "title_id = \"ABCD\"\n"
                                                    "titel_id = \"EFGH\"\n"
                                                    "[conectivity]\n"
                                                    "probe_address = \"https://x/\"\n"));
    ASSERT_TRUE(settings) << settings.Error();
    EXPECT_EQ(settings->titleId, "ABCD");
    EXPECT_TRUE(settings->probeAddress.empty());
    const std::string file = (DataDir() / "shell.toml").string();
    // The whole list is compared, so order and number count: three lines, in the order of the
    // file. The probe_address inside the unknown section gets no line of its own.
    EXPECT_EQ(settings->warnings, (std::vector<std::string>{
                                      file + ": unknown key \"debug\", ignored",
                                      file + ": unknown key \"titel_id\" in [playfab], ignored",
                                      file + ": unknown section [conectivity], ignored",
                                  }));
}

TEST_F(SettingsTest, UnreadableFilesNameTheFileAndTheProblem) {
    struct Case {
        std::string text;
        std::string problem;
    };
    for (const Case& c : {Case{"[playfab\n", "shell.toml"},
                          Case{"[playfab]\ntitle_id = 7\n", "title_id must be a string"},
                          Case{"[connectivity]\nprobe_address = [1]\n", "probe_address"},
                          Case{"tls = \"ca.pem\"\n", "tls must be a section"}}) {
        const auto settings = app::Settings::Load(Write(c.text));
        ASSERT_FALSE(settings) << c.text;
        EXPECT_NE(settings.Error().find(c.problem), std::string::npos) << settings.Error();
    }
    // A folder is no file, not an empty one.
    const auto folder = app::Settings::Load(DataDir());
    // On Linux a folder can be opened like a file and only reading it fails. A reader that checked
    // just the opening would take it for an empty file and return the defaults.
    ASSERT_FALSE(folder);
    EXPECT_NE(folder.Error().find("is a folder"), std::string::npos) << folder.Error();
    const auto missing = app::Settings::Load(DataDir() / "missing.toml");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.Error().find("missing.toml"), std::string::npos);
}

} // namespace
