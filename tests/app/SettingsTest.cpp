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
    std::string error;
    const auto shipped = app::Settings::Load(SHELL_CONFIG_FILE, error);
    ASSERT_TRUE(shipped) << error;
    EXPECT_EQ(shipped->titleId, "LOCAL");

    const auto partial = app::Settings::Load(Write("[playfab]\ntitle_id = \"ABCD\"\n"), error);
    ASSERT_TRUE(partial) << error;
    EXPECT_EQ(partial->titleId, "ABCD");
    EXPECT_TRUE(partial->baseAddress.empty());
}

TEST_F(SettingsTest, ACaFileIsRelativeToTheSettingsFile) {
    std::string error;
    const auto settings =
        app::Settings::Load(Write("[tls]\nextra_ca_file = \"certs/ca.pem\"\n"), error);
    ASSERT_TRUE(settings) << error;
    EXPECT_EQ(settings->extraCaFile, DataDir() / "certs/ca.pem");
}

TEST_F(SettingsTest, UnreadableFilesNameTheFileAndTheProblem) {
    struct Case {
        std::string text;
        std::string problem;
    };
    for (const Case& c : {Case{"[playfab\n", "shell.toml"},
                          Case{"[playfab]\ntitle_id = 7\n", "title_id must be a string"},
                          Case{"[connectivity]\nprobe_address = [1]\n", "probe_address"}}) {
        std::string error;
        EXPECT_FALSE(app::Settings::Load(Write(c.text), error)) << c.text;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(app::Settings::Load(DataDir() / "missing.toml", error));
    EXPECT_NE(error.find("missing.toml"), std::string::npos);
}

} // namespace
