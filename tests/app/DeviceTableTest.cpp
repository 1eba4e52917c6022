/*
 * Checks named devices from both ends: loading their table from a TOML file, and picking a screen
 * from it with the shell's command-line options. The fixture's Write puts a damaged table into the
 * test's data folder, and Parse runs ShellOptions over a made-up command line. A parse that
 * returns no value lets the run go on, while an exit code ends it. The parsed options stay in
 * m_options, so a test calls Parse first and then asks m_options.run for the resulting screen.
 */
#include "app/DeviceTable.hpp"

#include "app/Settings.hpp"
#include "app/ShellOptions.hpp"
#include "support/EngineTest.hpp"

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::RuntimePlatform;

class DeviceTableTest : public testing_support::EngineTest {
protected:
    // The file name is fixed, so a later call replaces the text of an earlier one. The stream is a
    // temporary that closes at the end of its statement, so the text is written out before the
    // path is returned.
    std::filesystem::path Write(const std::string& text) {
        const auto file = DataDir() / "devices.toml";
        std::ofstream(file) << text;
        return file;
    }

    // Parses `shell ARGS...` with the device table `table` (empty: the shipped one).
    std::optional<int> Parse(std::vector<std::string> args,
                             std::optional<std::filesystem::path> table = std::nullopt) {
        // Takes the place of the program's name, argv[0], so that the caller's arguments start at
        // argv[1].
        args.insert(args.begin(), "shell");
        // The pointers lead into the strings of args, so args must not grow from here on: that
        // could move the strings and leave the pointers dangling.
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        // Fresh options for each call, so that a device or size from one case cannot leak into the
        // next.
        m_options = app::ShellOptions{};
        // Has to be set before Parse, which already looks up the --device name while it reads the
        // arguments.
        m_options.deviceTable = std::move(table);
        return m_options.Parse(static_cast<int>(argv.size()), argv.data());
    }

    app::ShellOptions m_options;
};

TEST_F(DeviceTableTest, TheShippedTableHoldsEachPhoneAndTablet) {
    const auto table = app::DeviceTable::Load(SHELL_DEVICE_TABLE_FILE);
    ASSERT_TRUE(table) << table.Error();
    // The order of the rows counts: they are compared with Devices() by index, and Names() lists
    // them in the same order.
    const struct {
        const char* name;
        int width, height;
        float dpi;
        std::optional<engine::Rect> safeArea;
    } expected[] = {
        {"small-phone", 720, 1280, 320, std::nullopt},
        {"phone", 1080, 1920, 420, std::nullopt},
        {"reference-phone", 1080, 2340, 440, engine::Rect{0, 0, 1080, 2240}},
        {"tall-phone", 1440, 3200, 560, engine::Rect{0, 0, 1440, 3074}},
        {"tablet-7", 1200, 1920, 320, std::nullopt},
        {"tablet-10", 1536, 2048, 320, std::nullopt},
    };
    // An ASSERT, because the loop would index past the end of a shorter table.
    ASSERT_EQ(table->Devices().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& [name, screen] = table->Devices()[i];
        EXPECT_EQ(name, expected[i].name);
        EXPECT_EQ(screen.width, expected[i].width) << name;
        EXPECT_EQ(screen.height, expected[i].height) << name;
        EXPECT_EQ(screen.dpi, expected[i].dpi) << name;
        EXPECT_EQ(screen.safeArea, expected[i].safeArea) << name;
        EXPECT_EQ(screen.platform, RuntimePlatform::Android) << name;
        // Compares addresses: Find points at the table's own entry, not at a copy.
        EXPECT_EQ(table->Find(name), &screen);
    }
    // The lookup minds upper and lower case, and a miss gives null.
    EXPECT_EQ(table->Find("Phone"), nullptr);
    EXPECT_EQ(table->Names(),
              "small-phone, phone, reference-phone, tall-phone, tablet-7, tablet-10");

    // The reference phone is the one the shipped settings describe, but for the notch they
    // leave out.
    const auto settings = app::Settings::Load(SHELL_CONFIG_FILE);
    ASSERT_TRUE(settings) << settings.Error();
    const app::DeviceScreen& reference = *table->Find("reference-phone");
    EXPECT_EQ(settings->screen.width, reference.width);
    EXPECT_EQ(settings->screen.height, reference.height);
    EXPECT_EQ(settings->screen.dpi, reference.dpi);
    EXPECT_EQ(settings->screen.platform, reference.platform);
}

TEST_F(DeviceTableTest, ADamagedTableNamesTheFileAndWhatIsWrong) {
    // The base that several cases extend with one bad line. Its height is the limit in the case
    // with [0, 100, 800, 1200]: 100 + 1200 = 1300, which is beyond 1280.
    const std::string device = "[pad]\nwidth = 800\nheight = 1280\ndpi = 213\n";
    const struct {
        std::string text;
        const char* problem;
    } cases[] = {
        {"[pad\n", ": "},
        {"pad = 3\n", ": pad must be a section"},
        {"[pad]\nwidth = 800\ndpi = 213\n", ": [pad] height is missing"},
        {device + "safe-area = [0, 0, 800, 1200]\n", ": [pad] has an unknown key \"safe-area\""},
        {device + "safe_area = [0, 0, 800]\n", ": [pad] safe_area must be [x, y, width, height]"},
        {device + "safe_area = [0, 100, 800, 1200]\n",
         ": [pad] safe_area must lie within the screen, 800x1280"},
        {"[pad]\nwidth = 800\nheight = 1280\ndpi = 0\n", ": [pad] dpi must be a number"},
        {device + "platform = \"ios\"\n", ": [pad] platform must be \"android\" or \"desktop\""},
    };
    for (const auto& c : cases) {
        const auto file = Write(c.text);
        const auto table = app::DeviceTable::Load(file);
        ASSERT_FALSE(table) << c.text;
        // Only the start is compared, path first and then the problem, so the message may go on
        // with details.
        EXPECT_TRUE(table.Error().starts_with(file.string() + c.problem)) << table.Error();
        EXPECT_EQ(table.Error().find('\n'), std::string::npos) << table.Error();
    }
    const auto folder = app::DeviceTable::Load(DataDir());
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.Error(), DataDir().string() + " is a folder, not a device table");
}

TEST_F(DeviceTableTest, ADeviceReplacesTheSettingsScreenAndOptionsGivenWithItOverrideIt) {
    // Each of these values differs from those of the devices used below, so a field taken from the
    // wrong source shows up.
    app::DeviceScreen settings;
    settings.width = 2000;
    settings.height = 3000;
    settings.dpi = 100;
    settings.safeArea = engine::Rect{0, 0, 2000, 2900};
    settings.platform = RuntimePlatform::LinuxPlayer;

    // A device replaces all five values, and an option given with it replaces just its own: with
    // --dpi 500 the tall phone keeps 1440x3200 but loses its 560 dpi. Without a device, --screen
    // changes the size alone and the settings' safe area stays.
    const struct {
        std::vector<std::string> args;
        int width, height;
        float dpi;
        std::optional<engine::Rect> safeArea;
        RuntimePlatform platform;
    } cases[] = {
        {{}, 2000, 3000, 100, engine::Rect{0, 0, 2000, 2900}, RuntimePlatform::LinuxPlayer},
        // Without a cut-out of its own, the whole screen, not the settings' safe area.
        {{"--device", "tablet-7"}, 1200, 1920, 320, std::nullopt, RuntimePlatform::Android},
        {{"--device", "tall-phone"},
         1440,
         3200,
         560,
         engine::Rect{0, 0, 1440, 3074},
         RuntimePlatform::Android},
        {{"--device", "tall-phone", "--dpi", "500", "--safe-area", "0,50,1440,3000", "--platform",
          "desktop"},
         1440,
         3200,
         500,
         engine::Rect{0, 50, 1440, 3000},
         RuntimePlatform::LinuxPlayer},
        {{"--screen", "800x600", "--dpi", "200"},
         800,
         600,
         200,
         engine::Rect{0, 0, 2000, 2900},
         RuntimePlatform::LinuxPlayer},
    };
    for (const auto& c : cases) {
        const std::string args = testing::PrintToString(c.args);
        ASSERT_EQ(Parse(c.args), std::nullopt) << args;
        const app::DeviceScreen screen = m_options.run.Screen(settings);
        EXPECT_EQ(screen.width, c.width) << args;
        EXPECT_EQ(screen.height, c.height) << args;
        EXPECT_EQ(screen.dpi, c.dpi) << args;
        EXPECT_EQ(screen.safeArea, c.safeArea) << args;
        EXPECT_EQ(screen.platform, c.platform) << args;
    }
}

TEST_F(DeviceTableTest, AnUnknownNameADamagedTableAndASizeOfItsOwnAreRefused) {
    // Has to start before the first Parse. The messages of all the calls below end up in one
    // string, which is why they are searched for with find.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Parse({"--device", "watch"}), app::ExitCode::BAD_USAGE);
    // An empty name counts as an unknown device, not as no device.
    EXPECT_EQ(Parse({"--device", ""}), app::ExitCode::BAD_USAGE);
    EXPECT_EQ(Parse({"--device", "phone", "--screen", "1080x2340"}), app::ExitCode::BAD_USAGE);
    const auto damaged = Write("[pad\n");
    // The command line is fine here and the file is not, hence FAILED instead of BAD_USAGE.
    EXPECT_EQ(Parse({"--device", "phone"}, damaged), app::ExitCode::FAILED);
    // A run that names no device does not need the table.
    EXPECT_EQ(Parse({}, damaged), std::nullopt);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("shell: --device: there is no device \"watch\"; there are small-phone, "
                           "phone, reference-phone, tall-phone, tablet-7, tablet-10\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("shell: --screen: --device phone sets the screen's size; give one of "
                           "them\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("shell: cannot read the device table: " + damaged.string() + ": "),
              std::string::npos)
        << printed;
}

} // namespace
