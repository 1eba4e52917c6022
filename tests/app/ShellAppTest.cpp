// The shell program's pieces: the script and option readers, the store's value texts, the data
// folder, and what counts as shown and tappable when dialogs open over a scene.
#include "app/ButtonTapper.hpp"
#include "app/DataFolder.hpp"
#include "app/DialogWatch.hpp"
#include "app/OnScreen.hpp"
#include "app/PrefsCommand.hpp"
#include "app/ScreenshotTaker.hpp"
#include "app/ScriptRunner.hpp"
#include "app/ShellOptions.hpp"
#include "app/scenes/Scenes.hpp"
#include "engine/Button.hpp"
#include "engine/Canvas.hpp"
#include "engine/CanvasGroup.hpp"
#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/Input.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Resources.hpp"
#include "engine/Screen.hpp"
#include "engine/Text.hpp"
#include "framework/core/BaseController.hpp"
#include "framework/core/BaseDataController.hpp"
#include "framework/core/Bool.hpp"
#include "platform/kit/LevelManager.hpp"
#include "startup/VinhetaController.hpp"
#include "startup/VinhetaStruct.hpp"
#include "support/EngineTest.hpp"
#include "ui/DoubleModalController.hpp"
#include "ui/GenericModalController.hpp"
#include "ui/ModalStruct.hpp"

#include <cstdlib>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Kind = app::ScriptAction::Kind;

// ---- Scripts ------------------------------------------------------------------------------

engine::Result<app::ScriptRunner::Script> ParseScript(const std::string& text) {
    // Parses from memory. "play.txt" is only the name that error messages begin with, and no such
    // file is read.
    std::istringstream in(text);
    return app::ScriptRunner::Parse(in, "play.txt");
}

TEST(ScriptParse, ReadsEachActionWithItsLineSkippingBlanksAndComments) {
    const auto script = ParseScript("# start\n"
                                    "\n"
                                    "  tap   Entrar anonimamente  \r\n"
                                    "wait-scene main\n"
                                    "\t# indented comment\n"
                                    "wait 1.5\n"
                                    "quit\n"
                                    "music-volume 0.25\n"
                                    "sound-volume 1\n"
                                    "snapshot Quiet\n");
    ASSERT_TRUE(script) << script.Error();
    ASSERT_EQ(script->size(), 7u);
    EXPECT_EQ((*script)[0].kind, Kind::Tap);
    EXPECT_EQ((*script)[0].argument, "Entrar anonimamente");
    EXPECT_EQ((*script)[0].line, 3);
    EXPECT_EQ((*script)[1].kind, Kind::WaitScene);
    EXPECT_EQ((*script)[1].argument, "main");
    EXPECT_EQ((*script)[2].kind, Kind::Wait);
    EXPECT_DOUBLE_EQ((*script)[2].seconds, 1.5);
    EXPECT_EQ((*script)[3].kind, Kind::Quit);
    EXPECT_EQ((*script)[3].line, 7);
    EXPECT_EQ((*script)[4].kind, Kind::MusicVolume);
    // A volume is kept in `seconds`, the same member that holds the time of a wait.
    EXPECT_DOUBLE_EQ((*script)[4].seconds, 0.25);
    EXPECT_EQ((*script)[5].kind, Kind::SoundVolume);
    EXPECT_DOUBLE_EQ((*script)[5].seconds, 1);
    EXPECT_EQ((*script)[6].kind, Kind::Snapshot);
    EXPECT_EQ((*script)[6].argument, "Quiet");
}

// Parsing ends at the first bad line with an error and no script, so nothing of a script with a
// mistake in it is run.
TEST(ScriptParse, NamesTheFirstBadLine) {
    // `error` is only the beginning of the expected message, and the full wording is checked in
    // the next test. 8193 x 8192 is 67117056, which is 8192 pixels over the limit though both
    // sides are allowed. 1e300 is a whole number that no int can hold, so its range has to be
    // checked before it is converted.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"tap OK\njump\n", "play.txt:2: unknown action \"jump\""},
        {"tap\n", "play.txt:1: tap needs a button label"},
        {"wait-scene   \n", "play.txt:1: wait-scene needs a scene name"},
        {"wait\n", "play.txt:1: wait needs a number of seconds"},
        {"wait soon\n", "play.txt:1: wait needs a number of seconds, not \"soon\""},
        {"wait -1\n", "play.txt:1: wait needs"},
        {"wait 2s\n", "play.txt:1: wait needs"},
        {"wait nan\n", "play.txt:1: wait needs"},
        {"quit now\n", "play.txt:1: quit takes nothing"},
        {"Tap OK\n", "play.txt:1: unknown action \"Tap\""},
        {"music-volume\n", "play.txt:1: music-volume needs a volume from 0 to 1"},
        {"music-volume 1.5\n", "play.txt:1: music-volume needs a volume from 0 to 1, not \"1.5\""},
        {"sound-volume -0.1\n", "play.txt:1: sound-volume needs a volume"},
        {"sound-volume loud\n", "play.txt:1: sound-volume needs a volume"},
        {"snapshot\n", "play.txt:1: snapshot needs a snapshot name"},
        {"dump\n", "play.txt:1: dump needs a file name"},
        {"\n\ntap OK\nwait 1\nwait-scene\n", "play.txt:5:"},
        {"back now\n", "play.txt:1: back takes nothing"},
        {"press 540\n", "play.txt:1: press needs X Y: two numbers of screen pixels, not \"540\""},
        {"release 540 up\n", "play.txt:1: release needs X Y"},
        {"pointer 1 2 3\n", "play.txt:1: pointer needs X Y"},
        {"press nan 1\n", "play.txt:1: press needs X Y"},
        {"drag 0 0 10 10\n", "play.txt:1: drag needs X1 Y1 X2 Y2 SECONDS"},
        {"drag 0 0 10 10 -1\n", "play.txt:1: drag needs"},
        {"tilt 0 0\n", "play.txt:1: tilt needs AX AY AZ"},
        {"rotate\n", "play.txt:1: rotate needs portrait or landscape, not \"\""},
        {"rotate sideways\n", "play.txt:1: rotate needs portrait or landscape"},
        {"resize 800\n", "play.txt:1: resize needs W H"},
        {"resize 800.5 600\n", "play.txt:1: resize needs W H"},
        {"resize 0 600\n", "play.txt:1: resize needs a screen from 1 to 16384"},
        {"resize 1e300 1\n", "play.txt:1: resize needs a screen from 1 to 16384"},
        {"banner yes\n", "play.txt:1: banner needs on or off"},
        {"play-level\n", "play.txt:1: play-level needs N: a whole level number"},
        {"play-level 2.5\n", "play.txt:1: play-level needs"},
        {"play-level 0\n", "play.txt:1: play-level needs"},
        {"play-level 100001\n", "play.txt:1: play-level needs N: a whole level number from 1 to "
                                "100000"},
        {"tap-banner\n", "play.txt:1: tap-banner needs N: a whole banner number from 1 to 100000"},
        {"tap-banner 0\n", "play.txt:1: tap-banner needs"},
        {"tap-banner 1.5\n", "play.txt:1: tap-banner needs"},
        {"tap-banner 1 2\n", "play.txt:1: tap-banner needs"},
        {"skip-ad now\n", "play.txt:1: skip-ad takes nothing after it"},
        {"resize 16385 100\n", "play.txt:1: resize needs a screen from 1 to 16384 pixels a side "
                               "and from 1 to 67108864 pixels in all, not \"16385 100\""},
        {"resize 100 16385\n", "play.txt:1: resize needs a screen from 1 to 16384"},
        {"resize 8193 8192\n", "play.txt:1: resize needs a screen from 1 to 16384"},
        {"resize 32767 32767\n", "play.txt:1: resize needs a screen from 1 to 16384"},
    };
    for (const auto& c : cases) {
        const auto script = ParseScript(c.text);
        ASSERT_FALSE(script) << c.text;
        EXPECT_TRUE(script.Error().starts_with(c.error)) << c.text << " gave: " << script.Error();
    }
}

TEST(ScriptParse, SaysWhatEachShapeOfArgumentNeeds) {
    // The lines stand without a line break, which the loop adds. Here the messages are compared
    // whole, so any change of wording shows, and a new action has to be added to the list in the
    // last case.
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        // Nothing after the verb.
        {"watch-ad now", "watch-ad takes nothing after it"},
        // The rest of the line.
        {"screenshot", "screenshot needs a file name"},
        // One number.
        {"wait", "wait needs a number of seconds, not \"\""},
        {"sound-volume loud", "sound-volume needs a volume from 0 to 1, not \"loud\""},
        {"sound-volume -0.1", "sound-volume needs a volume from 0 to 1, not \"-0.1\""},
        {"wait 1 2", "wait needs a number of seconds, not \"1 2\""},
        // Numbers.
        {"tilt", "tilt needs AX AY AZ: three numbers in g, not \"\""},
        {"tilt 0 0 z", "tilt needs AX AY AZ: three numbers in g, not \"0 0 z\""},
        {"play-level 2.5",
         "play-level needs N: a whole level number from 1 to 100000, not \"2.5\""},
        {"swap 1 1 2", "swap needs C1 R1 C2 R2: two board cells, each a column and a row from 1, "
                       "not \"1 1 2\""},
        {"swap 0 1 1 1", "swap needs C1 R1 C2 R2: two board cells, each a column and a row from "
                         "1, not \"0 1 1 1\""},
        {"win-level now", "win-level takes nothing after it"},
        {"tap-banner 100001",
         "tap-banner needs N: a whole banner number from 1 to 100000, not \"100001\""},
        {"drag 0 0 1 1 -0.5", "drag needs X1 Y1 X2 Y2 SECONDS: four numbers of screen pixels and "
                              "the seconds, not negative, not \"0 0 1 1 -0.5\""},
        {"resize 800 600 1", "resize needs W H: two whole numbers of pixels, not \"800 600 1\""},
        {"resize 0 600", "resize needs a screen from 1 to 16384 pixels a side and from 1 to "
                         "67108864 pixels in all, not \"0 600\""},
        // One word of a set.
        {"banner", "banner needs on or off, not \"\""},
        {"rotate sideways", "rotate needs portrait or landscape, not \"sideways\""},
        {"rotate landscape now", "rotate needs portrait or landscape, not \"landscape now\""},
        {"buy Hammer", "buy needs Bomb or ColorBomb, not \"Hammer\""},
        // The local backend's fault option.
        {"fault GetUserInventory",
         "fault: fault \"GetUserInventory\" is not OPERATION:ITEM[,ITEM...]"},
        {"fault Nope:ServiceUnavailable",
         "fault: fault \"Nope:ServiceUnavailable\": there is no Client operation \"Nope\""},
        // No such verb: the line lists them all.
        {"jump", "unknown action \"jump\" (the actions: tap LABEL, wait-scene NAME, wait SECONDS, "
                 "quit, offline, online, fault OPERATION:ITEMS, music-volume V, sound-volume V, "
                 "snapshot NAME, back, pointer X Y, press X Y, release X Y, drag X1 Y1 X2 Y2 "
                 "SECONDS, tilt AX AY AZ, rotate portrait|landscape, resize W H, banner on|off, "
                 "play-level N, swap C1 R1 C2 R2, win-level, lose-level, tap-banner N, "
                 "buy Bomb|ColorBomb, tap-any N, watch-ad, skip-ad, dump FILE, screenshot FILE, "
                 "check-layout)"},
    };
    for (const auto& c : cases) {
        const auto script = ParseScript(std::string(c.line) + "\n");
        ASSERT_FALSE(script) << c.line;
        EXPECT_EQ(script.Error(), std::string("play.txt:1: ") + c.error);
    }
}

TEST(ScriptParse, ReadsThePhonesActionsWithTheirNumbers) {
    // Numbers may be parted by several spaces or a tab and written with an exponent: "1e2" gives
    // 100. The press at -3 shows that a pointer position may lie outside the screen.
    const auto script = ParseScript("back\n"
                                    "pointer 10 20\n"
                                    "press 540.5 -3\n"
                                    "release  1e2\t7\n"
                                    "drag 1 2 3 4 0.5\n"
                                    "tilt 0 -0.5 -1\n"
                                    "rotate landscape\n"
                                    "resize 800 600\n"
                                    "banner off\n"
                                    "play-level 12\n");
    ASSERT_TRUE(script) << script.Error();
    // An action fills either `numbers` or `argument`, and the other stays empty. The numbers can
    // be compared exactly because their fractions are halves.
    const struct {
        Kind kind;
        std::vector<double> numbers;
        const char* argument;
    } expected[] = {
        {Kind::Back, {}, ""},
        {Kind::Pointer, {10, 20}, ""},
        {Kind::Press, {540.5, -3}, ""},
        {Kind::Release, {100, 7}, ""},
        {Kind::Drag, {1, 2, 3, 4, 0.5}, ""},
        {Kind::Tilt, {0, -0.5, -1}, ""},
        {Kind::Rotate, {}, "landscape"},
        {Kind::Resize, {800, 600}, ""},
        {Kind::Banner, {}, "off"},
        {Kind::PlayLevel, {12}, ""},
    };
    // Fatal, because the loop below uses the script's index in the table too and would run past
    // its end if the script were longer.
    ASSERT_EQ(script->size(), std::size(expected));
    for (std::size_t i = 0; i < script->size(); ++i) {
        EXPECT_EQ((*script)[i].kind, expected[i].kind) << i;
        EXPECT_EQ((*script)[i].numbers, expected[i].numbers) << i;
        EXPECT_EQ((*script)[i].argument, expected[i].argument) << i;
    }
}

// ---- Options and values -------------------------------------------------------------------

class ScriptFileTest : public testing_support::EngineTest {};

TEST_F(ScriptFileTest, AFileThatCannotBeReadWholeOrIsTooLongIsNamedWithWhy) {
    // On Linux this file opens, but reading it from the start fails, since nothing is mapped at
    // address 0. That gives an error in the middle of reading rather than on opening.
    const auto io = app::ScriptRunner::ParseFile("/proc/self/mem");
    ASSERT_FALSE(io) << "an unreadable file is no empty script";
    EXPECT_EQ(io.Error(), "cannot read the script /proc/self/mem: Input/output error");
    // This device never ends, so the reader has to stop at its limit instead of reading to the end
    // first.
    const auto endless = app::ScriptRunner::ParseFile("/dev/zero");
    ASSERT_FALSE(endless);
    EXPECT_EQ(endless.Error(), "cannot read the script /dev/zero: it is longer than a script may "
                               "be, from 0 to 1048576 bytes");

    // A script of the largest size reads, a byte more does not.
    const auto file = DataDir() / "long.txt";
    // "quit" and its line break are 5 bytes and the last line break is 1, so with MAX_SCRIPT_BYTES
    // - 6 signs between them the text has exactly the largest size. The signs form one long
    // comment, which leaves quit as the only action.
    const std::string text =
        "quit\n" + std::string(app::ScriptRunner::MAX_SCRIPT_BYTES - 6, '#') + "\n";
    std::ofstream(file, std::ios::binary) << text;
    const auto largest = app::ScriptRunner::ParseFile(file);
    ASSERT_TRUE(largest) << largest.Error();
    ASSERT_EQ(largest->size(), 1u);
    EXPECT_EQ(largest->front().kind, Kind::Quit);
    // Appends a single byte, an empty line that would otherwise be harmless, so only the size can
    // be the reason for the refusal.
    std::ofstream(file, std::ios::binary | std::ios::app) << "\n";
    EXPECT_FALSE(app::ScriptRunner::ParseFile(file));
}

TEST(ScreenOptions, ReadSizesAndSafeAreasWhole) {
    EXPECT_EQ(app::ShellOptions::ParseScreenSize("1080x2340"), (std::pair{1080, 2340}));
    EXPECT_EQ(app::ShellOptions::ParseScreenSize("2340x1080"), (std::pair{2340, 1080}));
    // 65536 x 65536 is 2 to the power of 32, which wraps to 0 in 32-bit arithmetic, so a product
    // taken in that width would hide the excess. "0x100" is a width of zero here, not a
    // hexadecimal number.
    for (const char* bad : {"", "1080", "1080x", "x2340", "1080X2340", "0x100", "-5x100",
                            "10.5x100", "1080x2340x1", " 1080x2340", "1e9x10", "16385x1", "1x16385",
                            "8193x8192", "24000x24000", "65536x65536"}) {
        EXPECT_FALSE(app::ShellOptions::ParseScreenSize(bad)) << bad;
    }
    // The renderer's limits themselves: a side and the pixels in all.
    EXPECT_EQ(app::ShellOptions::ParseScreenSize("16384x1"), (std::pair{16384, 1}));
    // This and the 8192 x 8192 below both have 67108864 pixels, the most allowed.
    EXPECT_EQ(app::ShellOptions::ParseScreenSize("16384x4096"), (std::pair{16384, 4096}));
    EXPECT_EQ(app::ShellOptions::ParseScreenSize("8192x8192"), (std::pair{8192, 8192}));
    EXPECT_EQ(app::ShellOptions::ParseSafeArea("0,100,1080,2140"),
              (engine::Rect{0, 100, 1080, 2140}));
    // The position may be negative and the size may be zero. Only a negative size is refused, as
    // "0,0,-1,10" shows below.
    EXPECT_EQ(app::ShellOptions::ParseSafeArea("-1,0.5,0,0"), (engine::Rect{-1, 0.5f, 0, 0}));
    for (const char* bad : {"", "0,0,1080", "0,0,1080,2340,1", "0,0,-1,10", "a,0,1,1", "0,,1,1",
                            "0, 0,1,1", "0,0,1,1,"}) {
        EXPECT_FALSE(app::ShellOptions::ParseSafeArea(bad)) << bad;
    }
}

TEST(SignInOption, AcceptsOkCancelAndAnErrorWithItsMessage) {
    using Outcome = app::SignInChoice::Outcome;
    // Only the first colon parts the word from the message, so "error:a:b" fails the sign-in with
    // "a:b". An error without a message is refused, and the words are matched in lower case only.
    const struct {
        const char* text;
        std::optional<Outcome> outcome;
        const char* message;
    } cases[] = {
        {"ok", Outcome::Succeed, ""},
        {"cancel", Outcome::Cancel, ""},
        {"error:Conta indisponível", Outcome::Fail, "Conta indisponível"},
        {"error:a:b", Outcome::Fail, "a:b"},
        {"error:", std::nullopt, ""},
        {"error", std::nullopt, ""},
        {"OK", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto choice = app::ShellOptions::ParseSignIn(c.text);
        // Has to be fatal: a choice returned for a refused text would make the lines below read an
        // outcome the case doesn't have.
        ASSERT_EQ(choice.has_value(), c.outcome.has_value()) << c.text;
        if (choice) {
            EXPECT_EQ(choice->outcome, *c.outcome) << c.text;
            EXPECT_EQ(choice->failMessage, c.message) << c.text;
        }
    }
}

TEST(PrefsValues, ParseWholeValuesOfTheirTypeAndPrintThemBack) {
    // The int cases sit at the ends of 32 bits: -2147483648 is taken and 2147483648, one above the
    // largest, is refused. 1e99 is too large for a float. An empty text is a valid string but not
    // a number, and a leading space isn't skipped.
    const struct {
        const char* text;
        const char* type;
        const char* printed; // null: refused
        const char* typeName;
    } cases[] = {
        {"12", "int", "12", "int"},         {"-2147483648", "int", "-2147483648", "int"},
        {"2147483648", "int", nullptr, ""}, {"1.5", "int", nullptr, ""},
        {"", "int", nullptr, ""},           {" 3", "int", nullptr, ""},
        {"0.1", "float", "0.1", "float"},   {"1e3", "float", "1000", "float"},
        {"1e99", "float", nullptr, ""},     {"inf", "float", nullptr, ""},
        {"x", "float", nullptr, ""},        {"a\tb", "string", "a\tb", "string"},
        {"", "string", "", "string"},       {"1", "bool", nullptr, ""},
    };
    for (const auto& c : cases) {
        const auto value = app::PrefsCommand::ParseValue(c.text, c.type);
        ASSERT_EQ(value.has_value(), c.printed != nullptr) << c.text << " as " << c.type;
        if (value) {
            // A float prints in its short form, 0.1 and not the digits of its nearest binary
            // value, so that a printed value can be typed back in.
            EXPECT_EQ(app::PrefsCommand::Text(*value), c.printed);
            EXPECT_EQ(app::PrefsCommand::TypeName(*value), c.typeName);
        }
    }
}

// ---- Data folder ----------------------------------------------------------------------------

TEST(ScreenshotNames, KeepLettersDigitsAndAccentsAndNothingAFileNameShouldNotHold) {
    // A run of characters that can't stay becomes one dash, and a dash at the end is dropped:
    // "-../../etc/passwd" turns into "-etc-passwd", so no path is left in the name. The number is
    // padded to three digits, and its own dash stays even when the text is empty.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"main", "003-main.png"},
        {"GenericModal-OPS!", "003-GenericModal-OPS.png"},
        {"DoubleModal-Sem conexão", "003-DoubleModal-Sem-conexão.png"},
        {"GenericModal-../../etc/passwd", "003-GenericModal-etc-passwd.png"},
        {"GenericModal-", "003-GenericModal.png"},
        {"", "003-.png"},
    };
    for (const auto& [what, file] : cases) {
        EXPECT_EQ(app::ScreenshotTaker::FileName(3, what), file) << what;
    }
}

class DataFolderTest : public testing_support::EngineTest {
protected:
    // A umask that lets others read, as most users have, so that only the program's own modes
    // keep its files private.
    DataFolderTest() : m_umask(::umask(022)) {}
    // The umask belongs to the whole process, so the tests that follow would inherit it if it
    // weren't put back.
    ~DataFolderTest() override { ::umask(m_umask); }

    // Keeps the permission bits with the set-id and sticky bits and drops the file type. A failed
    // stat is reported and gives 0, as the struct starts zeroed.
    static unsigned Mode(const std::filesystem::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }

private:
    // The mask from before the test. umask returns the old value only while setting a new one, so
    // the constructor both reads and replaces it.
    mode_t m_umask;
};

TEST_F(DataFolderTest, MakesAPrivateFolderAndKeepsOneDeviceIdInAPrivateFile) {
    const auto folder = app::DataFolder::Prepare(DataDir() / "a" / "b");
    ASSERT_TRUE(folder) << folder.Error();
    EXPECT_FALSE(folder->Warning());
    // Under the umask of 022 a folder made with the usual mode would be 0755, so 0700 can only
    // come from the mode the program asks for.
    EXPECT_EQ(Mode(DataDir() / "a"), 0700u) << "a parent it makes too";
    EXPECT_EQ(Mode(DataDir() / "a" / "b"), 0700u);
    const auto first = folder->DeviceId();
    ASSERT_TRUE(first) << first.Error();
    EXPECT_EQ(first->size(), 32u);
    EXPECT_EQ(Mode(DataDir() / "a" / "b" / app::DataFolder::DEVICE_ID_FILE), 0600u);
    // The second call has to find the id in the file, since a newly made one would differ.
    EXPECT_EQ(*folder->DeviceId(), *first);

    // Only the blanks around the text are dropped. The seven characters of "phone-7" are accepted
    // although an id the program makes has 32.
    std::ofstream(DataDir() / "a" / "b" / app::DataFolder::DEVICE_ID_FILE) << "  phone-7 \n";
    EXPECT_EQ(*folder->DeviceId(), "phone-7") << "an edited file is taken as it stands";
}

TEST_F(DataFolderTest, AnIdMadeAfterAKilledStartIsPrivateAndLeavesNothingBeside) {
    const auto folder = app::DataFolder::Prepare(DataDir() / "data");
    ASSERT_TRUE(folder) << folder.Error();
    // Gives the process id of a process that has surely ended: the child leaves at once and is
    // waited for. _exit keeps the child from running the parent's exit handlers and from writing
    // out its copy of the buffered output.
    const pid_t killed = ::fork();
    if (killed == 0) {
        ::_exit(0);
    }
    ::waitpid(killed, nullptr, 0);
    // What a start killed while writing its id left: half an id, readable by others.
    const auto left = DataDir() / "data" /
                      fmt::format(".{}.partial-{}-a1B2c3", app::DataFolder::DEVICE_ID_FILE, killed);
    // The file's name holds the dead process's id. DeviceId below has to make a fresh private file
    // and remove this one, instead of taking "half" as the id or leaving its readable mode on the
    // new file.
    std::ofstream(left) << "half";
    std::filesystem::permissions(left, std::filesystem::perms(0644));
    ASSERT_TRUE(folder->DeviceId());
    EXPECT_EQ(Mode(DataDir() / "data" / app::DataFolder::DEVICE_ID_FILE), 0600u);
    EXPECT_FALSE(std::filesystem::exists(left));
}

TEST_F(DataFolderTest, AnExistingFolderOthersCanEnterIsKeptWithAWarning) {
    // The modes cover reading by everyone, entry by the group, and entry by others without
    // reading. Only 0700 shuts everyone else out and so gives no warning.
    for (const unsigned mode : {0755u, 0750u, 0701u, 0700u}) {
        // to_string writes the mode in decimal, so 0755 makes a folder called "mode-493". The name
        // only has to differ from case to case.
        const auto path = DataDir() / ("mode-" + std::to_string(mode));
        std::filesystem::create_directory(path);
        // Set after the folder is made because create_directory uses a fixed mode cut by the
        // umask.
        std::filesystem::permissions(path, std::filesystem::perms(mode));
        const auto folder = app::DataFolder::Prepare(path);
        ASSERT_TRUE(folder) << folder.Error();
        EXPECT_EQ(Mode(path), mode) << "the user's own choice is not changed";
        if (mode == 0700u) {
            EXPECT_FALSE(folder->Warning());
            continue;
        }
        ASSERT_TRUE(folder->Warning()) << std::oct << mode;
        EXPECT_NE(folder->Warning()->find(path.string()), std::string::npos) << *folder->Warning();
        // The warning gives the mode as four octal digits, such as "0750", the way chmod takes it.
        EXPECT_NE(folder->Warning()->find(fmt::format("{:04o}", mode)), std::string::npos)
            << *folder->Warning();
    }
}

TEST_F(DataFolderTest, AFolderThatCannotBeMadeIsAFailureNamingIt) {
    std::ofstream(DataDir() / "file") << "not a folder";
    // First the path itself is a file, then a file stands where a parent folder should be. The
    // text looked for is also the beginning of the second path, so an error naming either of the
    // two passes.
    for (const auto& path : {DataDir() / "file", DataDir() / "file" / "data"}) {
        const auto folder = app::DataFolder::Prepare(path);
        ASSERT_FALSE(folder) << path;
        EXPECT_NE(folder.Error().find((DataDir() / "file").string()), std::string::npos)
            << folder.Error();
    }
}

TEST_F(DataFolderTest, AFolderThatCannotBeReachedIsAFailureNotAnException) {
    // A loop of links stops the way to the folder for every user, root included.
    std::filesystem::create_symlink("loop", DataDir() / "loop");
    // The std::filesystem calls that take no error_code throw on such a path. Prepare has to turn
    // that into a Result, because an exception would fail this test before its first check.
    const auto folder = app::DataFolder::Prepare(DataDir() / "loop" / "data");
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.Error(), "the data folder is unusable: cannot reach " +
                                  (DataDir() / "loop" / "data").string() +
                                  ": Too many levels of symbolic links");
}

TEST_F(DataFolderTest, DefaultFollowsXdgDataHomeWhenAbsoluteElseHome) {
    const char* savedHome = std::getenv("HOME");
    // Copied at once because setenv may change or free the text that getenv returned. Afterwards
    // the pointers serve only to tell whether the variable was set.
    const std::string home = savedHome ? savedHome : "";
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const std::string xdg = savedXdg ? savedXdg : "";
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(app::DataFolder::Default(), "/data/xdg/shell");
    // The XDG base directory specification has relative paths ignored, so the default goes back to
    // the folder under HOME.
    setenv("XDG_DATA_HOME", "relative/xdg", 1);
    EXPECT_EQ(app::DataFolder::Default(), "/home/someone/.local/share/shell");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(app::DataFolder::Default(), "/home/someone/.local/share/shell");
    // The variable is unset at this point, so it needs putting back only if it had a value before.
    if (savedXdg) {
        setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    }
    if (savedHome) {
        setenv("HOME", home.c_str(), 1);
    }
}

// ---- The intro ----------------------------------------------------------------------------

class IntroTest : public testing_support::EngineTest {};

TEST_F(IntroTest, AMissingClipIsNamedAndTheIntroEndsInsteadOfStallingTheStartUp) {
    // This folder is never made, so both clips are missing while the scene itself can still be
    // built.
    engine::Resources::SetRoot(DataDir() / "assets");
    engine::SceneManager::RegisterScene(std::string(VinhetaController::SCENE_NAME),
                                        app::BuildVinheta);
    bool finished = false;
    // The callback stands for the rest of the start-up, which goes on only when the intro calls
    // it.
    BaseDataController<VinhetaStruct>::Show(VinhetaStruct{[&finished] { finished = true; }},
                                            VinhetaController::SCENE_NAME,
                                            engine::LoadSceneMode::Additive, false);
    ASSERT_TRUE(RunUntil([&] { return finished; }, 10));
    const auto errors = ErrorLines();
    // Fatal, and exactly two: a further error on the way through the missing clips would show
    // here.
    ASSERT_EQ(errors.size(), 2u) << "one line for each orientation's clip";
    for (const char* clip : {"Video/VinhetaHorizontal", "Video/VinhetaVertical"}) {
        EXPECT_EQ(CountLog(std::string("no asset \"") + clip + "\": there is no " +
                           (DataDir() / "assets" / clip).string() + ".json"),
                  1)
            << clip;
    }
    EXPECT_EQ(CountLog("Vinheta: the intro is skipped"), 1);
    // The start-up is told to go on first, and the intro's scene may take some more frames to
    // unload.
    EXPECT_TRUE(RunUntil(
        [] {
            return !engine::SceneManager::GetSceneByName(VinhetaController::SCENE_NAME).IsLoaded();
        },
        60));
}

// ---- What is on screen ------------------------------------------------------------------------

class OnScreenTest : public testing_support::EngineTest {
protected:
    // The menu's button has the label "Continuar" on purpose: the two-button dialog has one with
    // the same label, so a search by label has to choose between them.
    OnScreenTest() {
        engine::SceneManager::RegisterScene("GenericModal", app::BuildGenericModal);
        engine::SceneManager::RegisterScene("DoubleModal", app::BuildDoubleModal);
        engine::Scene menu = MakeScene("Menu");
        m_canvas = menu.CreateUiObject("Canvas");
        m_canvas->AddComponent<engine::Canvas>();
        m_button = AddButton(menu, m_canvas, "Continuar");
    }

    // The label is a Text on a child object, and the button's own object takes the same text as
    // its name.
    static engine::Button* AddButton(engine::Scene& scene, engine::GameObject* parent,
                                     const char* label) {
        engine::GameObject* object = scene.CreateUiObject(label, parent->GetTransform());
        scene.CreateUiObject("Label", object->GetTransform())
            ->AddComponent<engine::Text>()
            ->SetText(label);
        return object->AddComponent<engine::Button>();
    }

    // Loads the dialog beside the menu and waits until its scene is there. For a dialog that is
    // already open the wait ends at once, and the call only gives it new content. A failed wait
    // leaves this helper and not the test.
    void Open(const char* scene, const char* title, const char* text) {
        ModalStruct record;
        record.Title = title;
        record.Description = text;
        BaseDataController<ModalStruct>::Show(record, scene, engine::LoadSceneMode::Additive,
                                              false);
        ASSERT_TRUE(RunUntil(
            [scene] { return engine::SceneManager::GetSceneByName(scene).IsLoaded(); }, 10));
    }

    engine::GameObject* m_canvas = nullptr;
    engine::Button* m_button = nullptr;
};

TEST_F(OnScreenTest, ADialogTakesTheTapsOfTheSceneBelowUntilItCloses) {
    EXPECT_EQ(app::OnScreen::TappableButton("Continuar"), m_button);
    Open("DoubleModal", "Erro!", "Houve um erro");
    // The label now fits two buttons, and the search has to return the one that can be tapped, not
    // the first it meets.
    engine::Button* dialogButton = app::OnScreen::TappableButton("Continuar");
    ASSERT_NE(dialogButton, nullptr);
    EXPECT_NE(dialogButton, m_button) << "the dialog's own button of that label";
    // Being shown and taking taps are separate questions: the menu's button is still drawn but
    // can't be reached under the dialog.
    EXPECT_FALSE(app::OnScreen::TakesTaps(*m_button));
    EXPECT_TRUE(app::OnScreen::IsShown(*m_button)) << "still drawn beneath the dialog";

    BaseController::Hide("DoubleModal");
    // The dialog doesn't go within Hide itself. Its scene needs frames to unload before the menu's
    // button can be tapped again.
    RunFrames(2);
    EXPECT_EQ(app::OnScreen::TappableButton("Continuar"), m_button);
}

TEST_F(OnScreenTest, AButtonTakesTapsWhenThePointerAtItsCentreWouldReachIt) {
    // A panel made later is drawn over the button's centre.
    engine::GameObject* panel =
        m_canvas->GetScene().CreateUiObject("Panel", m_canvas->GetTransform());
    panel->AddComponent<engine::Image>();
    EXPECT_FALSE(app::OnScreen::TakesTaps(*m_button));
    EXPECT_EQ(app::OnScreen::TappableButton("Continuar"), nullptr);
    // The panel stays where it is and is still drawn. Only its group stops catching the pointer,
    // so what matters is what the pointer hits and not what lies on top.
    auto* group = panel->AddComponent<engine::CanvasGroup>();
    group->BlocksRaycasts = false;
    EXPECT_TRUE(app::OnScreen::TakesTaps(*m_button)) << "the panel lets the pointer through";
    group->BlocksRaycasts = true;
    // Catches the pointer again but is moved aside, which leaves the button's centre free. Only
    // that point is tested, not the button's whole area.
    static_cast<engine::RectTransform*>(panel->GetTransform())->AnchoredPosition = {0, 60};
    EXPECT_TRUE(app::OnScreen::TakesTaps(*m_button)) << "the panel moved off its centre";
}

TEST_F(OnScreenTest, AButtonInATransparentOrShutGroupIsNotTappable) {
    auto* group = m_canvas->AddComponent<engine::CanvasGroup>();
    // Each cause is undone before the next is tried, so every check depends on one of them: a
    // transparent group, a group that takes no input, and an inactive button. Only the first two
    // are compared with IsShown, and of these only transparency hides the button.
    group->Alpha = 0;
    EXPECT_FALSE(app::OnScreen::IsShown(*m_button));
    EXPECT_EQ(app::OnScreen::TappableButton("Continuar"), nullptr);
    group->Alpha = 1;
    group->Interactable = false;
    EXPECT_TRUE(app::OnScreen::IsShown(*m_button));
    EXPECT_EQ(app::OnScreen::TappableButton("Continuar"), nullptr);
    group->Interactable = true;
    m_button->GetGameObject()->SetActive(false);
    EXPECT_EQ(app::OnScreen::TappableButton("Continuar"), nullptr);
}

TEST_F(OnScreenTest, TheTopDialogIsTheOneDrawnOverTheOther) {
    // Opened first and yet on top in the end, so the order comes from how the dialogs are sorted
    // and not from when they were opened.
    Open("GenericModal", "OPS!", "Sem conexão");
    Open("DoubleModal", "Erro!", "Houve um erro");
    ASSERT_EQ(app::OnScreen::Dialogs().size(), 2u);
    const auto top = app::OnScreen::TopDialog();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->Describe(), "\"OPS!\": \"Sem conexão\" [OK]")
        << "the one-button dialog sorts above the two-button one";
    // "Cancelar" belongs to the dialog underneath, which is on screen but can't be tapped.
    EXPECT_EQ(app::OnScreen::TappableButton("Cancelar"), nullptr);
}

TEST_F(OnScreenTest, EachDialogIsReportedOnceAndAgainWhenItsContentChanges) {
    app::DialogWatch watch;
    // Polls the one `watch` by reference, so each call returns only what is new since the call
    // before.
    const auto described = [&] {
        std::vector<std::string> lines;
        for (const app::DialogOnScreen& dialog : watch.Poll()) {
            lines.push_back(dialog.Describe());
        }
        return lines;
    };
    using Lines = std::vector<std::string>;
    Open("DoubleModal", "Erro!", "Houve um erro");
    EXPECT_EQ(described(), Lines{"\"Erro!\": \"Houve um erro\" [Continuar] [Cancelar]"});
    EXPECT_EQ(described(), Lines{});

    // The dialog is still open, so this replaces its texts in the same scene, and the changed
    // content alone is enough for a new report.
    Open("DoubleModal", "Aviso", "De novo");
    EXPECT_EQ(described(), Lines{"\"Aviso\": \"De novo\" [Continuar] [Cancelar]"});

    BaseController::Hide("DoubleModal");
    RunFrames(2);
    // This poll sees that the dialog has gone. The same texts opened again afterwards count as
    // new, although they equal the last ones reported.
    EXPECT_EQ(described(), Lines{});
    Open("DoubleModal", "Aviso", "De novo");
    EXPECT_EQ(described().size(), 1u) << "a dialog opened again is reported again";
}

TEST_F(OnScreenTest, TapsOnlyAfterTheButtonHasWaitedAFrameAndOnceEachWhenAsked) {
    int taps = 0;
    m_button->OnClick.AddListener([&taps] { ++taps; });
    app::ButtonTapper tapper;
    // The wait is counted in calls: no frame runs in this test, so one call stands for one frame.
    // The first only notes that the button is ready, and the second taps it.
    EXPECT_FALSE(tapper.TapWhenReady("Continuar", true));
    EXPECT_EQ(taps, 0);
    EXPECT_TRUE(tapper.TapWhenReady("Continuar", true));
    EXPECT_EQ(taps, 1);
    // With onceEach set, a button that was tapped and is still there isn't tapped again, however
    // often it is asked for.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(tapper.TapWhenReady("Continuar", true));
    }
    EXPECT_EQ(taps, 1);
    // Without onceEach the wait starts over after each tap, so one call passes without a tap and
    // the next one taps.
    EXPECT_FALSE(tapper.TapWhenReady("Continuar"));
    EXPECT_TRUE(tapper.TapWhenReady("Continuar")) << "without onceEach it taps again";
    EXPECT_EQ(taps, 2);
}

// ---- The phone's actions ----------------------------------------------------------------------

class DeviceActionsTest : public testing_support::EngineTest {
protected:
    // A script that doesn't parse is reported and replaced by an empty one, because ASSERT can't
    // be used in a function that returns a value. A run without `safeArea` has no safe area of its
    // own.
    app::ScriptRunner Runner(const std::string& text,
                             std::optional<engine::Rect> safeArea = std::nullopt) {
        auto script = ParseScript(text);
        EXPECT_TRUE(script) << script.Error();
        return app::ScriptRunner(script ? *script : app::ScriptRunner::Script{}, m_tapper, {},
                                 safeArea);
    }

    app::ButtonTapper m_tapper;
};

TEST_F(DeviceActionsTest, TheSafeAreaTurnsWithTheScreenAndIsClippedToANewSize) {
    using engine::ScreenOrientation;
    // Rectangles are x, y, width and height from the bottom left. Turning to landscape moves the
    // top inset of 90 to the left, the left one of 10 to the bottom and the bottom one of 50 to
    // the right. A resize doesn't turn the insets but cuts the rectangle to the new screen: at 900
    // x 2000 the width is 900 - 10 = 890 and the height 2000 - 50 = 1950.
    const struct {
        const char* action;
        int width, height;
        ScreenOrientation orientation;
        engine::Rect safeArea;
    } given[] = {
        // Insets: 10 on the left, 70 on the right, 50 at the bottom, 90 at the top (the notch).
        {"rotate portrait", 1080, 2340, ScreenOrientation::Portrait, {10, 50, 1000, 2200}},
        {"rotate landscape", 2340, 1080, ScreenOrientation::LandscapeLeft, {90, 10, 2200, 1000}},
        {"rotate landscape", 2340, 1080, ScreenOrientation::LandscapeLeft, {90, 10, 2200, 1000}},
        {"rotate portrait", 1080, 2340, ScreenOrientation::Portrait, {10, 50, 1000, 2200}},
        {"resize 900 2000", 900, 2000, ScreenOrientation::Portrait, {10, 50, 890, 1950}},
        {"resize 2000 900", 2000, 900, ScreenOrientation::LandscapeLeft, {10, 50, 1000, 850}},
        {"resize 1080 2340", 1080, 2340, ScreenOrientation::Portrait, {10, 50, 1000, 2200}},
        {"rotate landscape", 2340, 1080, ScreenOrientation::LandscapeLeft, {90, 10, 2200, 1000}},
        {"resize 2000 1000", 2000, 1000, ScreenOrientation::LandscapeLeft, {90, 10, 1910, 990}},
    };
    // Each step runs the actions up to it from the start, so that what a resize clipped away
    // can be seen coming back.
    std::string actions;
    for (const auto& step : given) {
        actions += std::string(step.action) + "\n";
        // The list of actions grows by one with each step and is played again from this size, so
        // it has to be set back each time.
        engine::Screen::SetSize(1080, 2340);
        // One Step runs the whole list, since none of these actions waits for anything.
        Runner(actions, engine::Rect{10, 50, 1000, 2200}).Step(0);
        EXPECT_EQ(engine::Screen::Width(), step.width) << step.action;
        EXPECT_EQ(engine::Screen::Height(), step.height) << step.action;
        EXPECT_EQ(engine::Screen::Orientation(), step.orientation) << step.action;
        EXPECT_EQ(engine::Screen::SafeArea(), step.safeArea) << step.action;
    }

    // Without a safe area of the run's own, it is the whole screen whatever the screen does.
    engine::Screen::SetSafeArea({0, 0, 5, 5});
    // The last step above left a screen of 2000 x 1000, which is landscape already, so its size
    // stays and only the 5 x 5 area set just before is replaced.
    Runner("rotate landscape").Step(0);
    EXPECT_EQ(engine::Screen::SafeArea(), (engine::Rect{0, 0, 2000, 1000}));
    Runner("rotate portrait\nresize 800 600").Step(0);
    EXPECT_EQ(engine::Screen::SafeArea(), (engine::Rect{0, 0, 800, 600}));
    // The earlier turns to portrait were logged with 1080x2340, so the size in the text picks out
    // this one.
    EXPECT_EQ(CountLog("shell: rotate portrait (1000x2000)"), 1);
    EXPECT_EQ(CountLog("shell: resize 800 600"), 1);
}

TEST_F(DeviceActionsTest, ADragPressesMovesEachFrameAndReleasesWhenItsTimeIsUp) {
    // The second goes from one end of the floats to the other.
    const std::pair<engine::Vector2, engine::Vector2> drags[] = {
        {{100, 100}, {200, 50}}, {{-3e38f, 3e38f}, {3e38f, -3e38f}}};
    // The second drag covers 6e38 in each direction, more than the largest float of about 3.4e38.
    // Taking the difference in floats would give infinity and lose the positions between.
    auto runner = Runner("drag 100 100 200 50 0.1\ndrag -3e38 3e38 3e38 -3e38 0.1\nback");
    std::vector<std::vector<engine::PointerEvent>> seen;
    bool backPressed = false;
    // Each frame first collects its pointer events and then lets the runner go on, so the events
    // are read at the same point of every frame.
    Runtime().AddFrameHook([&] {
        for (const engine::PointerEvent& event : engine::Input::FrameEvents()) {
            // A press opens a new list, which keeps the two drags apart. Adding to the last list
            // counts on a press coming before any other event.
            if (event.kind == engine::PointerEvent::Kind::Down) {
                seen.emplace_back();
            }
            seen.back().push_back(event);
        }
        // Kept once seen, because the key counts as pressed down only for a moment. "back" is the
        // script's last action, so its key also tells that both drags are over.
        backPressed = backPressed || engine::Input::GetKeyDown(engine::KeyCode::Escape);
        runner.Step(Runtime().RealtimeSinceStartup());
    });
    ASSERT_TRUE(RunUntil([&] { return backPressed; }, 60));
    ASSERT_EQ(seen.size(), std::size(drags));
    for (std::size_t d = 0; d < seen.size(); ++d) {
        const auto& [from, to] = drags[d];
        const auto& events = seen[d];
        SCOPED_TRACE(to.x);
        ASSERT_GE(events.size(), 6u) << "a move a frame for 0.1 s";
        EXPECT_EQ(events.front().position, from);
        EXPECT_EQ(events.back().kind, engine::PointerEvent::Kind::Up);
        EXPECT_EQ(events.back().position, to);
        // Leaves out the first event, the press, and the last, the release, which are checked
        // above. Everything between has to be a move.
        for (std::size_t i = 1; i + 1 < events.size(); ++i) {
            const engine::Vector2 at = events[i].position;
            EXPECT_EQ(events[i].kind, engine::PointerEvent::Kind::Move);
            // Both drags go from left to right, so x has to grow from one event to the next, and a
            // move that stays in place fails.
            EXPECT_GT(at.x, events[i - 1].position.x) << "along the line, onwards";
            // The share of the way is taken from x and y has to match it: in the first drag x =
            // 150 is half the way, so y has to be 75. The casts to double keep the second drag's
            // difference finite.
            const double share = (double{at.x} - from.x) / (double{to.x} - from.x);
            // The tolerance goes with the drag's height, 0.00005 pixels for the first one. A fixed
            // one would mean nothing at values near 3e38.
            EXPECT_NEAR(at.y, from.y + (double{to.y} - from.y) * share,
                        std::abs(double{to.y} - from.y) * 1e-6);
        }
    }
    EXPECT_EQ(CountLog("shell: drag 100 100 200 50 0.1"), 1);
    EXPECT_EQ(CountLog("shell: back"), 1);
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(DeviceActionsTest, TheBannerFlagAndALevelOnceTheLevelManagerIsThere) {
    auto flag = BaseVariable::GetGameDesignStruct<Bool>("IsShowingBanner");
    ASSERT_TRUE(flag);
    auto runner = Runner("banner on\nplay-level 7\nbanner off");
    // Step returns false while actions are left. The banner is switched on in this call, and
    // play-level then holds up the rest of the script.
    EXPECT_FALSE(runner.Step(0)) << "no level manager yet";
    EXPECT_TRUE(flag->Value);
    // Nothing has changed, so play-level is tried again and waits without an error.
    EXPECT_FALSE(runner.Step(0));
    auto* levels =
        MakeScene("game").CreateGameObject("LevelManager")->AddComponent<kit::LevelManager>();
    // Once the manager is there, a single step starts the level and also runs the "banner off"
    // that was waiting behind it.
    EXPECT_TRUE(runner.Step(0));
    EXPECT_EQ(levels->currentLevel, 7);
    EXPECT_EQ(levels->GetGameStatus(), kit::GameState::PrepareGame);
    EXPECT_FALSE(flag->Value);
    // Logged once although it was tried in three steps, so an action is logged when it is carried
    // out and not at each try.
    EXPECT_EQ(CountLog("shell: play-level 7"), 1);
}

} // namespace
