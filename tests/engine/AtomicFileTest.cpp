/*
 * Checks how an atomic write behaves on a real file system: a file is written aside, next to its
 * target, and takes the target's place only when it is committed. The tests go through both ways
 * in, the one-call Write and a Create followed by writes to the descriptor and a Commit, then look
 * at the folder from outside with lstat and a directory listing. Further checks cover asides left
 * by writers that have ended, which are told from those of live writers by the process id in their
 * names.
 */
#include "engine/AtomicFile.hpp"

#include "support/EngineTest.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public testing_support::EngineTest {
protected:
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static std::vector<std::string> Names(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        // Sorted because a directory is read in no particular order; hidden names come first, as a
        // dot sorts before letters.
        std::sort(names.begin(), names.end());
        return names;
    }

    // The file type bits of what stands at the path, or 0 when nothing does. It uses lstat, so a
    // symbolic link counts as a link and cannot pass for the regular file it points to.
    static mode_t KindAt(const fs::path& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
    }

    // The id of a process that has ended.
    static pid_t GonePid() {
        // The child is waited for before its id is used: until then it stays as a zombie, whose id
        // still counts as an existing process.
        const pid_t child = ::fork();
        if (child == 0) {
            ::_exit(0);
        }
        ::waitpid(child, nullptr, 0);
        return child;
    }
};

TEST_F(AtomicFileTest, PutsTheNewFileInPlaceOfAFileALinkOrNothing) {
    const fs::path victim = DataDir() / "victim";
    // Stands outside the case folders and is read again after the last case, when a write that
    // followed the link would show in it.
    std::ofstream(victim) << "the user's own file";
    const struct {
        const char* name;
        void (*make)(const fs::path& target, const fs::path& victim);
    } cases[] = {
        {"absent", [](const fs::path&, const fs::path&) {}},
        {"regular",
         [](const fs::path& target, const fs::path&) { std::ofstream(target) << "old"; }},
        // The link itself is replaced: what it points to is never written through it.
        {"link", [](const fs::path& target,
                    const fs::path& victim) { fs::create_symlink(victim, target); }},
    };
    for (const auto& c : cases) {
        const fs::path folder = DataDir() / c.name;
        fs::create_directory(folder);
        const fs::path target = folder / "out.json";
        c.make(target, victim);

        ASSERT_TRUE(engine::AtomicFile::Write(target, "new\n").Ok()) << c.name;

        EXPECT_EQ(KindAt(target), S_IFREG) << c.name;
        EXPECT_EQ(Read(target), "new\n") << c.name;
        EXPECT_EQ(Names(folder), std::vector<std::string>{"out.json"})
            << c.name << ": nothing is left beside it";
    }
    EXPECT_EQ(Read(victim), "the user's own file");
}

TEST_F(AtomicFileTest, RefusesAnyOtherKindOfTargetNamingItAndReplacesNothing) {
    const fs::path folder = DataDir() / "out";
    fs::create_directory(folder);
    const fs::path fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path inner = folder / "folder";
    fs::create_directory(inner);
    const fs::path socketPath = folder / "socket";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path has to fit the fixed array with its closing zero byte; the address starts zeroed,
    // so copying at most one byte less than the array keeps it terminated.
    ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
    socketPath.string().copy(address.sun_path, sizeof address.sun_path - 1);
    // It is bind that creates the socket file at the path.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const struct {
        fs::path target;
        mode_t kind;
        const char* named;
    } cases[] = {
        {fifo, S_IFIFO, "a FIFO"},
        {inner, S_IFDIR, "a folder"},
        {socketPath, S_IFSOCK, "a socket"},
    };
    for (const auto& c : cases) {
        const engine::Status written = engine::AtomicFile::Write(c.target, "dump");
        ASSERT_FALSE(written.Ok()) << c.target;
        EXPECT_EQ(written.Error(), "cannot write " + c.target.string() + ": it is " + c.named +
                                       ", not a regular file");
        EXPECT_EQ(KindAt(c.target), c.kind) << c.target;
    }
    // A refused write must leave no aside either, neither beside the targets nor inside the folder
    // that was one of them.
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"fifo", "folder", "socket"}));
    EXPECT_TRUE(fs::is_empty(inner));
    ::close(listener);

    // Only looked at, never written: a test may run as root.
    const engine::Status device = engine::AtomicFile::CheckTarget("/dev/null");
    ASSERT_FALSE(device.Ok());
    EXPECT_EQ(device.Error(),
              "cannot write /dev/null: it is a character device, not a regular file");
}

TEST_F(AtomicFileTest, ALinkPlantedWhereAnAsideMightBeIsNotFollowed) {
    const fs::path victim = DataDir() / "victim";
    std::ofstream(victim) << "the user's own file";
    const fs::path target = DataDir() / "dump.json";
    // Where a write aside with a name of its own making would go.
    for (const char* planted : {"dump.json.partial", ".dump.json.partial", "dump.json.tmp"}) {
        fs::create_symlink(victim, DataDir() / planted);
    }

    // Create has to settle on a name that none of the planted links occupies; opening one of them
    // for writing would change the victim.
    auto file = engine::AtomicFile::Create(target);
    ASSERT_TRUE(file) << file.Error();
    ASSERT_EQ(::write(file->Descriptor(), "new", 3), 3);
    ASSERT_TRUE(file->Commit().Ok());

    EXPECT_EQ(Read(target), "new");
    EXPECT_EQ(Read(victim), "the user's own file");
    // The planted links are still listed, so they were neither replaced nor removed as leftovers.
    EXPECT_EQ(Names(DataDir()),
              (std::vector<std::string>{".dump.json.partial", "dump.json", "dump.json.partial",
                                        "dump.json.tmp", "victim"}));
}

TEST_F(AtomicFileTest, AnUncommittedAsideIsRemovedAndTheTargetLeftAsItWas) {
    const fs::path target = DataDir() / "shot.png";
    std::ofstream(target) << "old";
    {
        // The end of this block destroys the file object without a Commit, and that is what
        // removes the aside.
        auto file = engine::AtomicFile::Create(target);
        ASSERT_TRUE(file) << file.Error();
        ASSERT_EQ(::write(file->Descriptor(), "half", 4), 4);
        const std::vector<std::string> names = Names(DataDir());
        // The old target and the aside. The count is asserted because names[0] is indexed next;
        // that is the aside, its dot sorting before the s of shot.png.
        ASSERT_EQ(names.size(), 2u);
        EXPECT_TRUE(names[0].starts_with(".shot.png.partial-" + std::to_string(::getpid()) + "-"))
            << names[0] << ": hidden, and naming its writer";
    }
    EXPECT_EQ(Names(DataDir()), std::vector<std::string>{"shot.png"});
    EXPECT_EQ(Read(target), "old");
}

TEST_F(AtomicFileTest, StaleAsidesOfGoneWritersAreRemovedAndLiveOnesKept) {
    const std::string gone = std::to_string(GonePid());
    const std::string live = std::to_string(::getpid());
    const fs::path target = DataDir() / "end.json";
    // A name counts as an aside's when it has a leading dot, the target's name, .partial-, the
    // writer's process id and a suffix of six characters, as in .end.json.partial-123-a1B2c3. The
    // later rows miss a part of that: a suffix of four, the id 0, a minus before the id, no dot,
    // no target name.
    const struct {
        std::string name;
        bool keptForTarget; // by RemoveStaleAsidesOf(target)
        bool keptInFolder;  // by RemoveStaleAsidesIn(folder)
    } cases[] = {
        {".end.json.partial-" + gone + "-a1B2c3", false, false},
        {".end.json.partial-" + live + "-a1B2c3", true, true},
        {".end.json.partial-1-a1B2c3", true, true}, // a live process, perhaps another user's
        {".other.png.partial-" + gone + "-a1B2c3", true, false},
        // Not names an aside of ours has.
        {".end.json.partial-" + gone + "-a1B2", true, true},
        {".end.json.partial-0-a1B2c3", true, true},
        {".end.json.partial--" + gone + "-a1B2c3", true, true},
        {"end.json.partial-" + gone + "-a1B2c3", true, true},
        {".partial-" + gone + "-a1B2c3", true, true},
        {"end.json.partial", true, true},
    };
    for (const auto& c : cases) {
        std::ofstream(DataDir() / c.name) << "left";
    }
    // A folder under a fitting name stays through both calls, even though its id is that of an
    // ended process.
    fs::create_directory(DataDir() / (".folder.partial-" + gone + "-a1B2c3"));
    // Held open across both clean-ups, so that its own aside, named with this process's id, is at
    // stake as a live one.
    auto writing = engine::AtomicFile::Create(target);
    ASSERT_TRUE(writing) << writing.Error();

    // The call for one target comes first: the one for the folder also removes the aside of
    // other.png, which the first loop still expects to find.
    engine::AtomicFile::RemoveStaleAsidesOf(target);
    for (const auto& c : cases) {
        EXPECT_EQ(fs::exists(DataDir() / c.name), c.keptForTarget) << c.name;
    }
    engine::AtomicFile::RemoveStaleAsidesIn(DataDir());
    for (const auto& c : cases) {
        EXPECT_EQ(fs::exists(DataDir() / c.name), c.keptInFolder) << c.name;
    }
    EXPECT_TRUE(fs::exists(DataDir() / (".folder.partial-" + gone + "-a1B2c3")));
    ASSERT_EQ(::write(writing->Descriptor(), "{}", 2), 2);
    EXPECT_TRUE(writing->Commit().Ok()) << "the live writer's aside is still there to rename";
    EXPECT_EQ(Read(target), "{}");
}

} // namespace
