#include "app/Settings.hpp"

#include "support/EngineTest.hpp"

#include <fstream>

namespace {

class SettingsTest : public testing_support::EngineTest {
protected:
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
    EXPECT_TRUE(shipped->warnings.empty());

    const auto partial = app::Settings::Load(Write("[playfab]\ntitle_id = \"ABCD\"\n"));
    ASSERT_TRUE(partial) << partial.Error();
    EXPECT_EQ(partial->titleId, "ABCD");
    EXPECT_TRUE(partial->baseAddress.empty());
}

TEST_F(SettingsTest, ACaFileIsRelativeToTheSettingsFile) {
    const auto settings = app::Settings::Load(Write("[tls]\nextra_ca_file = \"certs/ca.pem\"\n"));
    ASSERT_TRUE(settings) << settings.Error();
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
    const auto missing = app::Settings::Load(DataDir() / "missing.toml");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.Error().find("missing.toml"), std::string::npos);
}

} // namespace
