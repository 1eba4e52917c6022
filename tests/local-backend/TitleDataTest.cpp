// Title data (built in and from a TOML file), "{base}" substitution, the Keys filter, the
// images the banners point at, and title files that must stop the server from starting.
#include "BackendHarness.hpp"
#include "local-backend/TitleConfig.hpp"

#include <fstream>

namespace backend_test {
namespace {

class TitleDataTest : public BackendTest {
protected:
    // Returns the entries by key. Each value is a string, even where its text is itself JSON, so
    // callers parse it once more if they need what is inside.
    json TitleData(const std::string& ticket, const json& body) {
        const Reply reply = Call("GetTitleData", body, ticket);
        EXPECT_EQ(reply.status, 200) << reply.raw;
        return reply.body["data"]["Data"];
    }
};

TEST_F(TitleDataTest, BuiltInCrossSellingBannersPointAtServedImages) {
    StartBackend();
    const std::string ticket = TicketFor("p");
    const json data = TitleData(ticket, json::object());
    ASSERT_EQ(data.size(), 2u);
    for (const char* key : {"crossSelling", "crossSellingHorizontal"}) {
        const json banners = json::parse(data[key].get<std::string>());
        ASSERT_EQ(banners.size(), 3u) << key;
        for (const json& banner : banners) {
            EXPECT_TRUE(banner["IosLink"].get<std::string>().starts_with("https://")) << banner;
            // Both the web address of the store and the market scheme are accepted for Android.
            const std::string store = banner["AndroidLink"];
            EXPECT_TRUE(store.starts_with("https://play.google.com/store/apps/details?id=") ||
                        store.starts_with("market://details?id="))
                << banner;
            const std::string link = banner["BannerLink"];
            const std::string base = Backend().Address() + "/static/";
            ASSERT_TRUE(link.starts_with(base)) << link;
            // Cutting off the server's address leaves the path that Get takes. The assertion on
            // the prefix has to come first, or the cut could fall in the wrong place.
            const Reply image = Get(link.substr(Backend().Address().size()));
            EXPECT_EQ(image.status, 200) << link;
            EXPECT_EQ(image.contentType, "image/png");
        }
    }
    EXPECT_NE(data["crossSelling"], data["crossSellingHorizontal"]);
}

TEST_F(TitleDataTest, KeysPickEntriesAndLeaveOutUnknownOnes) {
    StartBackend();
    const std::string ticket = TicketFor("p");
    // The unfiltered answer serves as the reference: a filter may drop entries but must not change
    // their values.
    const json all = TitleData(ticket, json::object());
    struct Case {
        json body;
        std::vector<std::string> keys;
    };
    // Null and an empty list both mean no filter. A list that names only unknown keys is still a
    // filter and gives an empty object, not everything.
    const Case cases[] = {
        {{{"Keys", {"crossSelling"}}}, {"crossSelling"}},
        {{{"Keys", {"crossSelling", "nothing"}}}, {"crossSelling"}},
        {{{"Keys", {"nothing"}}}, {}},
        {{{"Keys", nullptr}}, {"crossSelling", "crossSellingHorizontal"}},
        {{{"Keys", json::array()}}, {"crossSelling", "crossSellingHorizontal"}},
    };
    for (const Case& c : cases) {
        const json data = TitleData(ticket, c.body);
        std::vector<std::string> keys;
        // Keys are collected in the order the object yields them, so the lists in the cases have
        // to be written in that same order.
        for (const auto& [key, value] : data.items()) {
            keys.push_back(key);
            EXPECT_EQ(value, all[key]);
        }
        EXPECT_EQ(keys, c.keys) << c.body;
    }
    // A bare string is not taken as a list of one, and a single element of the wrong type spoils
    // the whole list.
    ExpectInvalidParams(Call("GetTitleData", {{"Keys", "crossSelling"}}, ticket), "Keys");
    ExpectInvalidParams(Call("GetTitleData", {{"Keys", {"a", 1}}}, ticket), "Keys");
}

TEST_F(TitleDataTest, TitleFileValuesHaveBaseReplaced) {
    const auto file = m_dir.Path() / "title.toml";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the server starts and reads it. The triple quotes make a TOML literal string, in which the
    // inner double quotes need no escaping.
    std::ofstream(file) << R"([currencies]
GC = 0
[title_data]
crossSelling = '''[{"BannerLink": "{base}/static/banner-vertical-1.png"}]'''
twice = "{base}|{base}"
plain = "no placeholder"
)";
    StartBackend([&](local_backend::Options& options) { options.titleFile = file; });
    const std::string base = Backend().Address();
    // The whole object is compared, which also shows that the file's title data replaces the
    // built-in entries instead of adding to them, and that both placeholders in one value are
    // filled in.
    EXPECT_EQ(
        TitleData(TicketFor("p"), json::object()),
        (json{{"crossSelling", "[{\"BannerLink\": \"" + base + "/static/banner-vertical-1.png\"}]"},
              {"twice", base + "|" + base},
              {"plain", "no placeholder"}}));
}

TEST_F(TitleDataTest, UnusableTitleFilesStopTheStart) {
    struct Case {
        const char* toml;
        const char* mentions;
    };
    // A syntax error has to name its line, the other cases the entry at fault. Currency codes such
    // as gc, GCX and G1 are refused, and so are amounts that are text, fractions or above the
    // signed 32-bit maximum of 2,147,483,647. Unknown tables, stray top-level keys and title data
    // that is not a string are errors too, so a typing mistake is not silently ignored.
    const Case cases[] = {
        {"[currencies\nGC = 0\n", "line 1"},
        {"[currencies]\ngc = 0\n", "\"gc\""},
        {"[currencies]\nGCX = 0\n", "\"GCX\""},
        {"[currencies]\n\"G1\" = 0\n", "\"G1\""},
        {"[currencies]\nGC = \"0\"\n", "GC"},
        {"[currencies]\nGC = 1.5\n", "GC"},
        {"[currencies]\nGC = 3000000000\n", "GC"},
        {"[currency]\nGC = 0\n", "\"currency\""},
        {"name = \"x\"\n", "\"name\""},
        {"[title_data]\nbanners = 3\n", "\"banners\""},
    };
    for (const Case& c : cases) {
        const auto file = m_dir.Path() / "bad.toml";
        // Opening the stream truncates the file, so one name can serve every case without traces
        // of the previous one.
        std::ofstream(file) << c.toml;
        std::string error;
        EXPECT_FALSE(local_backend::TitleConfig::Load(file, error)) << c.toml;
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.toml << " -> " << error;
    }

    local_backend::Options options = BaseOptions();
    options.titleFile = m_dir.Path() / "missing.toml";
    std::string error;
    // A file that cannot be loaded leaves no half-configured server: Start returns null and the
    // reason is in error.
    EXPECT_EQ(local_backend::LocalBackend::Start(options, error), nullptr);
    EXPECT_NE(error.find("missing.toml"), std::string::npos) << error;
}

TEST_F(TitleDataTest, MissingTablesReadAsEmpty) {
    const auto file = m_dir.Path() / "title.toml";
    // A file with nothing but a comment is valid TOML. Both tables are optional, and their absence
    // does not bring back the built-in values.
    std::ofstream(file) << "# nothing yet\n";
    std::string error;
    const auto title = local_backend::TitleConfig::Load(file, error);
    ASSERT_TRUE(title) << error;
    EXPECT_TRUE(title->currencies.empty());
    EXPECT_TRUE(title->titleData.empty());
}

} // namespace
} // namespace backend_test
