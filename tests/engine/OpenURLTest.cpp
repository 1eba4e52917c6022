/*
 * Checks which links Application::OpenURL accepts and what becomes of them. A refused link gives
 * one error and does not reach the opener; an accepted one is either logged or passed to xdg-open,
 * depending on the platform and on whether a display is set. The fixture's constructor removes the
 * display variables, so a test that wants the desktop path must set DISPLAY and the platform
 * before it calls OpenURL. The opener is static state, which TearDown resets.
 */
#include "engine/Application.hpp"
#include "support/EngineTest.hpp"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using engine::Application;
using engine::RuntimePlatform;

class OpenURLTest : public testing_support::EngineTest {
protected:
    OpenURLTest() {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
    void TearDown() override {
        // A test's opener may capture that test's locals by reference, so it must not stay set for
        // the next test.
        Application::SetOpenerForTests({});
        EngineTest::TearDown();
    }
};

TEST_F(OpenURLTest, RefusesEverythingButWebLinksWithAHostAndStoreLinksWithAnId) {
    std::vector<std::string> opened;
    Application::SetOpenerForTests([&](const std::string& url) { opened.push_back(url); });
    for (const std::string url : {
             "javascript:alert(1)",
             "file:///etc/passwd",
             "intent://x#Intent;end",
             "https://example.com/$(reboot)",
             "https://example.com/`reboot`",
             "https://example.com/a;reboot",
             "https://example.com/a|sh",
             "https://a b",
             "https://example.com/\ttab",
             "https://example.com/\nnext",
             "https://example.com/a%zz",
             "",
             "https://",
             "https:///path",
             "http://:8080/",
             "https://user@/x",
             "ftp://example.com/file",
             "market://details",
             "market://details?id=",
             "market://details?id=com.example;reboot",
         }) {
        // Clearing here ties the counts of 1 below to the current link.
        ClearLog();
        Application::OpenURL(url);
        EXPECT_EQ(CountErrors(), 1) << url;
        EXPECT_EQ(CountLog("Application: refused to open "), 1) << url;
    }
    EXPECT_TRUE(opened.empty());
}

TEST_F(OpenURLTest, ControlCharactersReachTheLogEscaped) {
    // The explicit length of 15 keeps the NUL and the "b" after it; a plain C string would end at
    // the NUL.
    Application::OpenURL(std::string("https://a\x1b[2J\0b", 15));
    ASSERT_EQ(ErrorLines().size(), 1u);
    EXPECT_EQ(ErrorLines()[0], "Application: refused to open https://a\\x1b[2J\\x00b");
}

TEST_F(OpenURLTest, GoodLinksAreLoggedWhenThereIsNoDesktopToOpenThem) {
    const std::vector<std::string> links{
        "https://play.google.com/store/apps/details?id=com.example.game&hl=pt_BR",
        "http://127.0.0.1:8080/page#top",
        "https://[::1]:443/",
        "HTTPS://Example.com/",
        "market://details?id=com.example.game",
        "market://details?referrer=x&id=com.example_two",
    };
    // Neither platform has a display here, so both must fall back to logging the link.
    for (RuntimePlatform platform : {RuntimePlatform::Android, RuntimePlatform::LinuxPlayer}) {
        Application::SetPlatform(platform);
        ClearLog();
        for (const auto& link : links) {
            Application::OpenURL(link);
        }
        EXPECT_EQ(CountErrors(), 0);
        for (const auto& link : links) {
            EXPECT_EQ(CountLog("Abrindo endereço: " + link), 1) << link;
        }
    }
}

TEST_F(OpenURLTest, OnTheDesktopXdgOpenGetsTheLinkAsOneArgument) {
    // A stand-in for xdg-open first on the PATH, writing its arguments (one a line) aside and
    // renaming them into place, so that the file is whole once it is there.
    const auto bin = DataDir() / "bin";
    std::filesystem::create_directory(bin);
    const auto seen = DataDir() / "seen";
    {
        std::ofstream script(bin / "xdg-open");
        // "$@" in quotes keeps the arguments apart, and printf repeats its format for each, giving
        // one line per argument.
        script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << seen.string() << ".part\"\nmv \""
               << seen.string() << ".part\" \"" << seen.string() << "\"\n";
    }
    // Without the execute bit the script could not be started.
    chmod((bin / "xdg-open").c_str(), 0700);
    // The old PATH stays behind the new folder because the script itself still needs mv.
    setenv("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str(), 1);
    setenv("DISPLAY", ":99", 1);
    Application::SetPlatform(RuntimePlatform::LinuxPlayer);

    // The characters ?, & and # mean something to a shell, which would cut an unquoted link at the
    // &.
    const std::string link = "https://example.com/a?b=1&c=2#d";
    Application::OpenURL(link);
    // The child runs on its own; wait for its file, within a bound.
    for (int i = 0; i < 1000 && !std::filesystem::exists(seen); ++i) {
        // At most 1000 waits of 10 ms, so about ten seconds before the checks below fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(seen);
    std::string first;
    std::string second;
    std::getline(in, first);
    EXPECT_EQ(first, link);
    // A second line would mean that xdg-open got a second argument.
    EXPECT_FALSE(std::getline(in, second));
    // A link that was handed over is not logged as well.
    EXPECT_EQ(CountLog("Abrindo endereço"), 0);
    EXPECT_EQ(CountErrors(), 0);
}

} // namespace
