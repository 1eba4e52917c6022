/*
 * Exercises PlayerPrefs, a process-wide key-value store held in memory and written to an SQLite
 * file by Save. The fixture gives the tests a file in the data folder and closes the store
 * afterwards; a typical test opens it, sets or deletes keys, saves, then reopens to see what
 * reached the disk. Plain file access and separate SQLite connections prepare or inspect the file
 * independently of the store. Later tests put unusable files, locks and impossible paths in its
 * way and check the return values, the logged errors and the files left behind.
 */
#include "engine/PlayerPrefs.hpp"

#include "engine/Log.hpp"
#include "support/EngineTest.hpp"

#include <SQLiteCpp/Database.h>
#include <bit>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using engine::PlayerPrefs;

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// the same here.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    // The stream is flushed and closed when it goes out of scope, so the bytes are in the file by
    // the time a caller opens the store on it.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs SQL on the file through a connection of its own, as another program would.
void RawSql(const fs::path& file, const std::string& sql) {
    // Creates the file if it is missing and throws if a statement fails. The connection closes on
    // return, so it leaves no lock for the store to run into.
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(sql);
}

// The store's state outlives a single test, so it is closed after each one. Otherwise keys and the
// open file would carry over into the next test.
class PlayerPrefsTest : public testing_support::EngineTest {
protected:
    void TearDown() override {
        // Closed before the base class tears down, while the test environment is still in place.
        PlayerPrefs::Close();
        EngineTest::TearDown();
    }

    fs::path File() const { return DataDir() / "prefs.sqlite"; }

    // The store closed, the data folder emptied and the log cleared, then the store's file made
    // by `make`; its bytes.
    std::string StartWith(const std::function<void(const fs::path&)>& make) {
        // The store must let go of its file before the folder is emptied, or it would go on using
        // a deleted database.
        PlayerPrefs::Close();
        for (const auto& entry : fs::directory_iterator(DataDir())) {
            fs::remove(entry.path());
        }
        // Cleared after Close and before the new file is made, so errors counted later belong to
        // the Open that follows.
        ClearLog();
        make(File());
        return ReadBytes(File());
    }

    // Files in the folder whose names start with the store's name plus ".corrupt-".
    std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(DataDir())) {
            // The prefix also matches side files moved along with a database, such as an aside
            // copy ending in "-wal", so one unusable store can yield several entries.
            if (entry.path().filename().string().starts_with("prefs.sqlite.corrupt-")) {
                found.push_back(entry.path());
            }
        }
        // Directory order is unspecified; sorting makes the result repeatable.
        std::sort(found.begin(), found.end());
        return found;
    }

    // Does not save first, so what a test reads afterwards is what an earlier Save wrote. A failed
    // ASSERT here leaves this helper but not the test that called it.
    void Reopen() {
        PlayerPrefs::Close();
        ASSERT_TRUE(PlayerPrefs::Open(File()));
    }
};

// Runs without opening a file: the store works from memory alone.
TEST_F(PlayerPrefsTest, MissingKeysAndOtherTypesGiveTheDefault) {
    PlayerPrefs::SetInt("i", 7);
    PlayerPrefs::SetFloat("f", 2.5f);
    PlayerPrefs::SetString("s", "text");

    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        const char* asString;
    };
    // "I" is there because keys are case-sensitive.
    const Case cases[] = {
        {"i", 7, -1.5f, "none"},        {"f", -1, 2.5f, "none"},  {"s", -1, -1.5f, "text"},
        {"missing", -1, -1.5f, "none"}, {"I", -1, -1.5f, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(PlayerPrefs::GetFloat(c.key, -1.5f), c.asFloat);
        EXPECT_EQ(PlayerPrefs::GetString(c.key, "none"), c.asString);
    }
    // With no default passed, a key of another type gives 0, 0.0f or an empty string; the stored
    // value is not converted.
    EXPECT_EQ(PlayerPrefs::GetInt("s"), 0);
    EXPECT_EQ(PlayerPrefs::GetFloat("i"), 0.0f);
    EXPECT_EQ(PlayerPrefs::GetString("f"), "");
    EXPECT_FALSE(PlayerPrefs::GetValue("missing").has_value());
    EXPECT_TRUE(ErrorLines().empty());
}

// A key has one value of one type. Going from int to string to float must replace the same row, so
// a single key remains at the end.
TEST_F(PlayerPrefsTest, SettingAnotherTypeReplacesValueAndTypeInMemoryAndOnDisk) {
    ASSERT_TRUE(PlayerPrefs::Open(File()));
    PlayerPrefs::SetInt("k", 5);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetString("k", "five");
    EXPECT_EQ(PlayerPrefs::GetInt("k", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("k"), "five");
    ASSERT_TRUE(PlayerPrefs::Save());

    Reopen();
    EXPECT_EQ(PlayerPrefs::GetValue("k"), PlayerPrefs::Value(std::string("five")));
    PlayerPrefs::SetFloat("k", 5.5f);
    ASSERT_TRUE(PlayerPrefs::Save());

    Reopen();
    EXPECT_EQ(PlayerPrefs::GetValue("k"), PlayerPrefs::Value(5.5f));
    EXPECT_EQ(PlayerPrefs::Keys(), std::vector<std::string>{"k"});
    EXPECT_TRUE(ErrorLines().empty());
}

// Keys sort by byte value: the empty key first, then "B" (0x42) before "a" (0x61). Deleting a key
// that was never set is not an error.
TEST_F(PlayerPrefsTest, HasKeyDeleteKeyDeleteAllAndSortedKeys) {
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    PlayerPrefs::SetInt("b", 1);
    PlayerPrefs::SetInt("a", 2);
    PlayerPrefs::SetInt("B", 3);
    PlayerPrefs::SetString("", "empty key");
    EXPECT_TRUE(PlayerPrefs::HasKey(""));
    EXPECT_EQ(PlayerPrefs::Keys(), (std::vector<std::string>{"", "B", "a", "b"}));

    PlayerPrefs::DeleteKey("a");
    PlayerPrefs::DeleteKey("never set");
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::GetInt("a", -1), -1);
    EXPECT_TRUE(PlayerPrefs::HasKey("b"));

    PlayerPrefs::DeleteAll();
    EXPECT_TRUE(PlayerPrefs::Keys().empty());
    EXPECT_FALSE(PlayerPrefs::HasKey(""));
    EXPECT_TRUE(ErrorLines().empty());
}

// Before the first Open there is no file to write, yet Save reports success. This differs from a
// failed Open, after which Save returns false.
TEST_F(PlayerPrefsTest, InMemoryBeforeOpenSavesNothingAndOpenDropsIt) {
    PlayerPrefs::SetInt("early", 1);
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_TRUE(fs::is_empty(DataDir()));
    EXPECT_TRUE(ErrorLines().empty());

    ASSERT_TRUE(PlayerPrefs::Open(File()));
    EXPECT_FALSE(PlayerPrefs::HasKey("early"));
}

TEST_F(PlayerPrefsTest, ValuesSurviveCloseAndReopenExactly) {
    const std::string bigString(200'000, 'x');
    // The length is given because the literal would otherwise end at the NUL. The string serves as
    // both a value and a key below, so neither may be cut short.
    const std::string withNul("a\0b", 3);
    // Picks values that are easily lost on the way through SQL: the limits of int and float,
    // negative zero, quotes, NUL bytes and an empty key. SQLite turns a NaN bound as a
    // floating-point value into NULL, so the NaN survives only if it is stored another way.
    const std::vector<std::pair<std::string, PlayerPrefs::Value>> stored = {
        {"int min", INT_MIN},
        {"int max", INT_MAX},
        {"zero", 0},
        {"tenth", 0.1f},
        {"negative zero", -0.0f},
        {"smallest subnormal", std::numeric_limits<float>::denorm_min()},
        {"largest", std::numeric_limits<float>::max()},
        {"lowest", std::numeric_limits<float>::lowest()},
        {"infinity", std::numeric_limits<float>::infinity()},
        {"minus infinity", -std::numeric_limits<float>::infinity()},
        {"nan with payload", std::bit_cast<float>(uint32_t{0x7fc12345})},
        {"empty string", std::string()},
        {"quotes", std::string("it's \"quoted\"")},
        {"injection", std::string("'); DROP TABLE prefs; --")},
        {"unicode", std::string("h\xc3\xa9llo \xe2\x9c\x93 \xe6\x97\xa5\xe6\x9c\xac")},
        {"nul inside", withNul},
        {"big", bigString},
        {"", std::string("empty key")},
        {"key with 'quote' and \"double\"", 1},
        {"%_*? ; --", 2},
        {withNul, 3},
    };
    ASSERT_TRUE(PlayerPrefs::Open(File()));
    for (const auto& [key, value] : stored) {
        std::visit(
            [&key](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // The type held by the variant selects the setter, so each value is stored under
                // the type it is later compared with.
                if constexpr (std::is_same_v<T, int>) {
                    PlayerPrefs::SetInt(key, v);
                } else if constexpr (std::is_same_v<T, float>) {
                    PlayerPrefs::SetFloat(key, v);
                } else {
                    PlayerPrefs::SetString(key, v);
                }
            },
            value);
    }
    ASSERT_TRUE(PlayerPrefs::Save());

    Reopen();
    // An equal count shows that no two keys merged, as "a" followed by a NUL might with a key cut
    // at that point.
    EXPECT_EQ(PlayerPrefs::Keys().size(), stored.size());
    for (const auto& [key, value] : stored) {
        SCOPED_TRACE(key);
        const auto loaded = PlayerPrefs::GetValue(key);
        ASSERT_TRUE(loaded.has_value());
        // Checked first because std::get<float> below throws if the loaded value has another type.
        ASSERT_EQ(loaded->index(), value.index());
        if (const float* f = std::get_if<float>(&value)) {
            // Compared by bits: a NaN never equals itself, and -0.0f == 0.0f would hide a lost
            // sign.
            EXPECT_EQ(std::bit_cast<uint32_t>(std::get<float>(*loaded)),
                      std::bit_cast<uint32_t>(*f));
        } else {
            EXPECT_EQ(*loaded, value);
        }
    }
    EXPECT_TRUE(ErrorLines().empty());
}

// Covers the three kinds of pending change: an overwritten value, a new key and a deletion.
// Reopening must bring back the state of the last Save for each.
TEST_F(PlayerPrefsTest, UnsavedWritesAreLostOnReopen) {
    ASSERT_TRUE(PlayerPrefs::Open(File()));
    PlayerPrefs::SetInt("saved", 1);
    PlayerPrefs::SetInt("kept", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetInt("saved", 2);
    PlayerPrefs::SetInt("unsaved", 3);
    PlayerPrefs::DeleteKey("kept");

    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("saved"), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("unsaved"));
    EXPECT_TRUE(PlayerPrefs::HasKey("kept"));
}

TEST_F(PlayerPrefsTest, OpeningAnotherFileDropsTheFirstWithoutSaving) {
    ASSERT_TRUE(PlayerPrefs::Open(File()));
    PlayerPrefs::SetInt("a", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetInt("a", 2);

    // Opened without a Close in between. The pending value 2 must reach neither file: the new one
    // starts empty and the first still holds 1.
    ASSERT_TRUE(PlayerPrefs::Open(DataDir() / "other.sqlite"));
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));

    ASSERT_TRUE(PlayerPrefs::Open(File()));
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
}

TEST_F(PlayerPrefsTest, DeletionsArePersistedBySave) {
    ASSERT_TRUE(PlayerPrefs::Open(File()));
    PlayerPrefs::SetInt("gone", 1);
    PlayerPrefs::SetInt("stays", 2);
    PlayerPrefs::SetInt("back", 3);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::DeleteKey("gone");
    PlayerPrefs::DeleteKey("back");
    // Deleted and set again as another type before one Save. The later set must win, or the key
    // would vanish or keep its old int.
    PlayerPrefs::SetString("back", "again");
    ASSERT_TRUE(PlayerPrefs::Save());

    Reopen();
    EXPECT_EQ(PlayerPrefs::Keys(), (std::vector<std::string>{"back", "stays"}));
    EXPECT_EQ(PlayerPrefs::GetString("back"), "again");

    // Clearing must remove the saved rows without also removing the key set after it in the same
    // Save.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt("after clear", 4);
    ASSERT_TRUE(PlayerPrefs::Save());

    Reopen();
    EXPECT_EQ(PlayerPrefs::Keys(), std::vector<std::string>{"after clear"});
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(PlayerPrefsTest, SaveWritesOnlyTheKeysChangedSinceTheLastSave) {
    ASSERT_TRUE(PlayerPrefs::Open(File()));
    PlayerPrefs::SetInt("untouched", 1);
    PlayerPrefs::SetInt("changed", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    // A row rewritten behind the store's back shows whether the next Save rewrites it too.
    RawSql(File(), "UPDATE prefs SET value = 99 WHERE key = 'untouched'");

    PlayerPrefs::SetInt("changed", 2);
    ASSERT_TRUE(PlayerPrefs::Save());
    // A Save with nothing pending still succeeds.
    ASSERT_TRUE(PlayerPrefs::Save());

    Reopen();
    // 99 means the row was left alone; 1 would mean Save had written the unchanged value again
    // from memory.
    EXPECT_EQ(PlayerPrefs::GetInt("untouched"), 99);
    EXPECT_EQ(PlayerPrefs::GetInt("changed"), 2);
}

TEST_F(PlayerPrefsTest, FailedSaveKeepsTheChangesForTheNextSave) {
    ASSERT_TRUE(PlayerPrefs::Open(File()));
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("doomed", 1);
    ASSERT_TRUE(PlayerPrefs::Save());

    PlayerPrefs::SetInt("a", 2);
    PlayerPrefs::SetString("b", "new");
    PlayerPrefs::DeleteKey("doomed");

    // Another writer holding the lock makes the Save fail.
    SQLite::Database blocker(File().string(), SQLite::OPEN_READWRITE);
    // IMMEDIATE takes the write lock at once, without needing to change a row, so the store's own
    // write is turned away.
    blocker.exec("BEGIN IMMEDIATE");
    EXPECT_FALSE(PlayerPrefs::Save());
    ASSERT_EQ(ErrorLines().size(), 1u);
    EXPECT_NE(ErrorLines()[0].find(File().string()), std::string::npos) << ErrorLines()[0];
    // Releases the lock; the next Save can then succeed with the same pending changes, without the
    // test setting them again.
    blocker.exec("ROLLBACK");

    EXPECT_TRUE(PlayerPrefs::Save());
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 2);
    EXPECT_EQ(PlayerPrefs::GetString("b"), "new");
    EXPECT_FALSE(PlayerPrefs::HasKey("doomed"));
    // Still the one error from the blocked Save: neither the retry nor the reopen logs another.
    EXPECT_EQ(ErrorLines().size(), 1u);
}

// Each case leaves something at the store's path that must not be taken for a store.
struct BadFile {
    // Shown by SCOPED_TRACE to tell which case failed.
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*make)(const fs::path& file);
};

// Builds the table layout the store accepts, filled with string rows (type 3) named key1, key2 and
// so on, each value 200 characters long. The number of rows therefore controls how many pages the
// file takes.
void MakeValidStore(const fs::path& file, int rows) {
    RawSql(file, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
                 "WITHOUT ROWID");
    RawSql(file, fmt::format("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                             "WHERE i < {}) INSERT INTO prefs SELECT 'key' || i, 3, "
                             "printf('%.200c', 'v') FROM n",
                             rows));
}

// The text goes into the statement unescaped, as SQL literals for key, type and value. A good row,
// key1, sits beside the bad one, so the tests also show that one bad row condemns the whole file.
void MakeStoreWithRow(const fs::path& file, const char* values) {
    MakeValidStore(file, 1);
    RawSql(file, fmt::format("INSERT INTO prefs VALUES({})", values));
}

// Types 1, 2 and 3 mark int, float and string. The value column has no declared type, so SQLite
// keeps '12' as text. 1 << 40 does not fit an int, 0.1 as a double equals no float, and 1e300 is
// far above the largest float, about 3.4e38.
const BadFile BAD_FILES[] = {
    {"garbage bytes",
     [](const fs::path& file) {
         std::string bytes;
         for (int i = 0; i < 5000; ++i) {
             // A fixed pattern, 7, 138, 13 and onwards, gives the same bytes on each run and does
             // not begin with SQLite's file header.
             bytes += static_cast<char>((i * 131 + 7) % 256);
         }
         WriteBytes(file, bytes);
     }},
    {"damaged page",
     [](const fs::path& file) {
         MakeValidStore(file, 200);
         std::string bytes = ReadBytes(file);
         const size_t pageSize = 4096;
         ASSERT_GT(bytes.size(), 4 * pageSize);
         // Overwrites the third page, bytes 8192 to 12287. The header and schema on the first page
         // stay whole, so the file still looks like a database and the damage shows only further
         // in.
         std::fill_n(bytes.begin() + 2 * pageSize, pageSize, '\x5a');
         WriteBytes(file, bytes);
     }},
    {"another program's database",
     [](const fs::path& file) { RawSql(file, "CREATE TABLE scores(name TEXT, points INTEGER)"); }},
    {"prefs table with other columns",
     [](const fs::path& file) { RawSql(file, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value)"); }},
    {"int out of range", [](const fs::path& file) { MakeStoreWithRow(file, "'k', 1, 1 << 40"); }},
    {"int stored as text", [](const fs::path& file) { MakeStoreWithRow(file, "'k', 1, '12'"); }},
    {"float not exactly a float",
     [](const fs::path& file) { MakeStoreWithRow(file, "'k', 2, 0.1"); }},
    {"float beyond float range",
     [](const fs::path& file) { MakeStoreWithRow(file, "'k', 2, 1e300"); }},
    {"string stored as blob",
     [](const fs::path& file) { MakeStoreWithRow(file, "'k', 3, x'00'"); }},
    {"unknown type", [](const fs::path& file) { MakeStoreWithRow(file, "'k', 9, 1"); }},
    {"null value", [](const fs::path& file) { MakeStoreWithRow(file, "'k', 1, NULL"); }},
};

TEST_F(PlayerPrefsTest, UnusableFileIsKeptAsideAndReplacedByAnEmptyStore) {
    for (const BadFile& bad : BAD_FILES) {
        SCOPED_TRACE(bad.name);
        const std::string original = StartWith(bad.make);

        // Open succeeds although the file was unusable, because an empty store takes its place.
        // The single error must name both the original path and the aside copy, so the old data
        // can be found.
        EXPECT_TRUE(PlayerPrefs::Open(File()));
        ASSERT_EQ(ErrorLines().size(), 1u);
        EXPECT_NE(ErrorLines()[0].find(File().string()), std::string::npos) << ErrorLines()[0];
        const auto aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of raw bytes.
        EXPECT_TRUE(ReadBytes(aside[0]) == original);
        EXPECT_NE(ErrorLines()[0].find(aside[0].string()), std::string::npos) << ErrorLines()[0];

        EXPECT_TRUE(PlayerPrefs::Keys().empty());
        PlayerPrefs::SetInt("fresh", 1);
        EXPECT_TRUE(PlayerPrefs::Save());
        // The replacement must be a proper store: it opens again without a second error or another
        // aside copy.
        Reopen();
        EXPECT_EQ(PlayerPrefs::GetInt("fresh"), 1);
        EXPECT_EQ(ErrorLines().size(), 1u);
    }
}

TEST_F(PlayerPrefsTest, AnUnusableFileAskedToBeKeptIsLeftAsItIsAndNothingIsSaved) {
    for (const BadFile& bad : BAD_FILES) {
        SCOPED_TRACE(bad.name);
        const std::string original = StartWith(bad.make);

        // With Keep, the same files make Open fail instead of being moved away. The store then
        // runs in memory, and Save must refuse rather than write over the file.
        EXPECT_FALSE(PlayerPrefs::Open(File(), PlayerPrefs::IfUnusable::Keep));
        ASSERT_EQ(ErrorLines().size(), 1u);
        EXPECT_NE(ErrorLines()[0].find(File().string()), std::string::npos) << ErrorLines()[0];
        EXPECT_TRUE(ReadBytes(File()) == original);
        // No aside copy, no new store and no side files beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(DataDir()), fs::directory_iterator()), 1);
        PlayerPrefs::SetInt("k", 1);
        EXPECT_FALSE(PlayerPrefs::Save());
        EXPECT_TRUE(ReadBytes(File()) == original);
    }
}

TEST_F(PlayerPrefsTest, SideFilesMoveWithTheFileAndNoEarlierCopyIsOverwritten) {
    const std::string first(64, '\x01');
    const std::string firstWal(32, '\x02');
    WriteBytes(File(), first);
    WriteBytes(fs::path(File().string() + "-wal"), firstWal);
    EXPECT_TRUE(PlayerPrefs::Open(File()));
    // Closing lets the next bad file be written over the new empty store that Open left at this
    // path.
    PlayerPrefs::Close();

    const std::string second(64, '\x03');
    WriteBytes(File(), second);
    // Comes right after the first replacement, so the name chosen for the aside copy must differ
    // even when the two happen almost together.
    EXPECT_TRUE(PlayerPrefs::Open(File()));
    EXPECT_EQ(ErrorLines().size(), 2u);

    const auto aside = AsideFiles();
    std::vector<std::string> contents;
    for (const fs::path& file : aside) {
        contents.push_back(ReadBytes(file));
    }
    // Ordered by content rather than by file name, which is not known in advance. The first bytes
    // 1, 2 and 3 give the expected order.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{first, firstWal, second}));
    // The side file goes under the name of the main file it belongs to.
    for (const fs::path& file : aside) {
        // An aside database is found again by its content; its log must carry the same name plus
        // "-wal", since that is where SQLite looks for it.
        if (ReadBytes(file) == first) {
            EXPECT_EQ(ReadBytes(fs::path(file.string() + "-wal")), firstWal);
        }
    }
}

TEST_F(PlayerPrefsTest, FilesTheStoreCreatesAreForItsOwnerOnly) {
    // A permissive umask, so that only the store's own choice of mode can pass.
    struct Umask {
        // Setting the mask returns the old one, which the destructor puts back even when an ASSERT
        // leaves the test early. Under 022, a file created with mode 0666 would end up as 644, not
        // 600.
        mode_t previous = umask(022);
        ~Umask() { umask(previous); }
    } umaskForTheTest;
    const struct {
        const char* name;
        const char* before; // what is at the path first; null for nothing
    } cases[] = {{"new file", nullptr}, {"replacing an unusable file", "not a database at all"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerPrefs::Close();
        for (const auto& entry : fs::directory_iterator(DataDir())) {
            fs::remove(entry.path());
        }
        if (c.before) {
            WriteBytes(File(), c.before);
        }
        ASSERT_TRUE(PlayerPrefs::Open(File()));
        // Writing and saving a value brings the log and the index into use before their modes are
        // checked.
        PlayerPrefs::SetString("token", "secret");
        ASSERT_TRUE(PlayerPrefs::Save());
        // While the store is open, SQLite keeps the log and the shared-memory index beside it.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            const fs::path file = File().string() + suffix;
            SCOPED_TRACE(file.string());
            ASSERT_TRUE(fs::exists(file));
            // Formatted in octal so a failure reads like a chmod mode.
            EXPECT_EQ(fmt::format("{:o}", static_cast<unsigned>(fs::status(file).permissions())),
                      "600");
        }
    }
}

TEST_F(PlayerPrefsTest, UnopenablePathRunsInMemoryAndEverySaveFails) {
    WriteBytes(DataDir() / "plain file", "not a folder");
    fs::create_directory(DataDir() / "a folder");
    // The first path runs through a plain file, so its parent can never be a folder; the second is
    // itself a folder. Neither can hold a database, nor be replaced by a new one.
    const fs::path paths[] = {DataDir() / "plain file" / "prefs.sqlite", DataDir() / "a folder"};
    for (const fs::path& path : paths) {
        SCOPED_TRACE(path.string());
        ClearLog();
        EXPECT_FALSE(PlayerPrefs::Open(path));
        ASSERT_EQ(ErrorLines().size(), 1u);
        EXPECT_NE(ErrorLines()[0].find(path.string()), std::string::npos) << ErrorLines()[0];

        PlayerPrefs::SetInt("k", 4);
        EXPECT_EQ(PlayerPrefs::GetInt("k"), 4);
        EXPECT_FALSE(PlayerPrefs::Save());
        EXPECT_FALSE(PlayerPrefs::Save());
        // One error from Open and one from each failed Save: repeated failures are reported again,
        // not silenced.
        ASSERT_EQ(ErrorLines().size(), 3u);
        EXPECT_NE(ErrorLines()[2].find(path.string()), std::string::npos) << ErrorLines()[2];
    }
    // Whatever stood in the way must be left as it was, with nothing moved aside.
    EXPECT_EQ(ReadBytes(DataDir() / "plain file"), "not a folder");
    EXPECT_TRUE(fs::is_empty(DataDir() / "a folder"));
    EXPECT_TRUE(AsideFiles().empty());
}

} // namespace
