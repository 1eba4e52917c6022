/*
 * Turns a run's start, data files, frames and end into single lines of JSON, and reads such lines
 * back into a checked RunRecord. The four line builders return text without a newline; Read loads
 * a file up to a size limit and hands its text to Parse. Parse wraps each row's object in a Line,
 * whose readers throw a Problem when a member is missing, mistyped or out of bounds, and catches
 * it to add the record's name and the row number. The start line comes first, and nothing may
 * follow the end line. Builders and readers share the member names by hand, so a change to one
 * side needs the same change on the other.
 */
#include "app/RunRecord.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <map>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <set>
#include <sstream>
#include <unistd.h>

namespace app {
namespace {

using Json = nlohmann::json;

// A line's problem, caught where the line's number is known.
struct Problem {
    // The message without file or line, since the code that throws it knows neither; Parse puts
    // both in front.
    std::string what;
};

// The words must match the map in ReadFrame, which turns them back into kinds. The return after
// the switch is reached just by a value outside the three enumerators.
const char* KindName(engine::PointerEvent::Kind kind) {
    switch (kind) {
    case engine::PointerEvent::Kind::Down:
        return "down";
    case engine::PointerEvent::Kind::Move:
        return "move";
    case engine::PointerEvent::Kind::Up:
        return "up";
    }
    return "move";
}

// Base64 gives 4 characters for every 3 bytes begun, and the encoder adds a closing zero byte,
// hence the extra 1. For 4 bytes the buffer is 4 * ((4 + 2) / 3) + 1 = 9, the encoder returns 8,
// and the resize drops the zero. The length passes through an int, so callers must bound their
// input; RunRecorder::Open does so with MAX_FILE_BYTES.
std::string Base64(const std::string& bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// Gives nothing for a text the decoder refuses or whose length is not a multiple of 4. An empty
// text gives empty bytes, which is a valid result and differs from nullopt, so callers must test
// the optional and not the string.
std::optional<std::string> FromBase64(const std::string& text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::string bytes(text.size() / 4 * 3, '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                       reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    if (length < 0) {
        return std::nullopt;
    }
    // The block decoder counts the padding as zero bytes.
    std::size_t padding = 0;
    // Each trailing '=' stands for one byte that was not there. "QQ==" decodes to 3 bytes, two of
    // them padding, so 1 byte stays; "QUI=" keeps 2. A group of four has at most two such signs,
    // hence the limit.
    for (auto at = text.rbegin(); at != text.rend() && *at == '=' && padding < 2; ++at) {
        ++padding;
    }
    bytes.resize(static_cast<std::size_t>(length) - padding);
    return bytes;
}

// The members of one line's object, each read with its bounds.
class Line {
public:
    explicit Line(const Json& object) : m_object(object) {}

    // True for a member that is present but null, so a null "step" still goes on to Number and is
    // refused there.
    bool Has(const char* key) const { return m_object.contains(key); }

    // The way to a required member: the other readers go through it, so a missing name gives the
    // same message everywhere. The reference points into the parsed object and lasts no longer
    // than it does.
    const Json& Member(const char* key) const {
        const auto found = m_object.find(key);
        if (found == m_object.end()) {
            throw Problem{fmt::format("\"{}\" is missing", key)};
        }
        return *found;
    }
    // Checks a value that has no key of its own, such as a list's element, with `what` naming it
    // in the message. Both bounds are inclusive. The finite check is needed beside them because a
    // NaN compares false with both and would pass.
    static double Number(const Json& value, const std::string& what, double min, double max) {
        if (!value.is_number() || !std::isfinite(value.get<double>()) ||
            value.get<double>() < min || value.get<double>() > max) {
            throw Problem{fmt::format("{} must be a number from {} to {}", what, min, max)};
        }
        return value.get<double>();
    }
    double Number(const char* key, double min, double max) const {
        return Number(Member(key), fmt::format("\"{}\"", key), min, max);
    }
    // The JSON library stores a literal without sign, point or exponent as unsigned, so 5 passes
    // while -1 and 5.0 are refused. Both bounds are inclusive, and the callers' casts to narrower
    // types rely on the maximum they pass.
    static std::uint64_t Whole(const Json& value, const std::string& what, std::uint64_t min,
                               std::uint64_t max) {
        if (!value.is_number_unsigned() || value.get<std::uint64_t>() < min ||
            value.get<std::uint64_t>() > max) {
            throw Problem{fmt::format("{} must be a whole number from {} to {}", what, min, max)};
        }
        return value.get<std::uint64_t>();
    }
    std::uint64_t Whole(const char* key, std::uint64_t min, std::uint64_t max) const {
        return Whole(Member(key), fmt::format("\"{}\"", key), min, max);
    }
    bool Bool(const char* key) const {
        const Json& value = Member(key);
        if (!value.is_boolean()) {
            throw Problem{fmt::format("\"{}\" must be true or false", key)};
        }
        return value.get<bool>();
    }
    // The limit counts the bytes of the unescaped string, not its characters. The size is read
    // through a reference, so an overlong text is refused before it is copied.
    std::string Text(const char* key, std::size_t maxBytes = MAX_SHORT) const {
        const Json& value = Member(key);
        if (!value.is_string() || value.get_ref<const std::string&>().size() > maxBytes) {
            throw Problem{fmt::format("\"{}\" must be a text of at most {} bytes", key, maxBytes)};
        }
        return value.get<std::string>();
    }
    // The member must be there: null says that there is no text, while a missing name is a
    // problem. StartLine writes the null for this reason.
    std::optional<std::string> TextOrNull(const char* key, std::size_t maxBytes) const {
        if (Member(key).is_null()) {
            return std::nullopt;
        }
        return Text(key, maxBytes);
    }
    // Bounds the count from above only. A caller that needs an exact count, as for "scroll" or
    // "safe_area", checks the size again, and each caller checks the elements' types itself.
    const Json& List(const char* key, std::size_t maxSize) const {
        const Json& value = Member(key);
        if (!value.is_array() || value.size() > maxSize) {
            throw Problem{fmt::format("\"{}\" must be a list of at most {}", key, maxSize)};
        }
        return value;
    }

    // The limit for names and other short texts. The settings, the script and a file's data pass
    // their own.
    static constexpr std::size_t MAX_SHORT = 4096;

private:
    // A reference, not a copy: the JSON object must outlive the Line, and a temporary must not be
    // passed in. In Parse the row's object lives as long as the loop's turn that reads it.
    const Json& m_object;
};

// Reads the first line's members after Parse has checked its format and version. Every member is
// required; "max_seconds", "safe_area", "settings" and "script" may be null. The settings and the
// script are kept as text here and are parsed by Parse once all lines are read.
RecordedStart ReadStart(const Line& line) {
    RecordedStart start;
    const std::string clock = line.Text("clock");
    if (clock != "real" && clock != "simulated") {
        throw Problem{"\"clock\" must be \"real\" or \"simulated\""};
    }
    start.realClock = clock == "real";
    start.window = line.Bool("window");
    start.fonts = line.Bool("fonts");
    start.seed = static_cast<std::uint32_t>(line.Whole("seed", 0, UINT32_MAX));
    start.scene = line.Text("scene");
    // Number's lower bound is inclusive, so 0 gets through it and is refused by a check of its
    // own.
    if (!line.Member("max_seconds").is_null()) {
        start.maxSeconds = line.Number("max_seconds", 0, 1e9);
        if (*start.maxSeconds <= 0) {
            throw Problem{"\"max_seconds\" must be above 0"};
        }
    }
    start.offline = line.Bool("offline");
    start.signIn = line.Text("sign_in");
    // Parsed just to check it: the record keeps the text as the command line takes it.
    if (!ShellOptions::ParseSignIn(start.signIn)) {
        throw Problem{"\"sign_in\" must be ok, cancel or error:MESSAGE"};
    }
    // Building the Line reads nothing, so the type can be checked after it, before the first
    // member is read.
    const Line screen(line.Member("screen"));
    if (!line.Member("screen").is_object()) {
        throw Problem{"\"screen\" must be an object"};
    }
    // Each side is bounded first, which keeps the casts to int in range; then the pair is checked,
    // since two allowed sides may still not be drawable together.
    start.screen.width = static_cast<int>(screen.Whole("width", 1, DeviceScreen::MAX_SIDE));
    start.screen.height = static_cast<int>(screen.Whole("height", 1, DeviceScreen::MAX_SIDE));
    if (!DeviceScreen::Drawable(start.screen.width, start.screen.height)) {
        throw Problem{"the screen must be " + DeviceScreen::SizeLimits()};
    }
    start.screen.dpi =
        static_cast<float>(screen.Number("dpi", DeviceScreen::MIN_DPI, DeviceScreen::MAX_DPI));
    if (!screen.Member("safe_area").is_null()) {
        const Json& area = screen.List("safe_area", 4);
        if (area.size() != 4) {
            throw Problem{"\"safe_area\" must be null or X, Y, W, H"};
        }
        // The four values are bounded one by one, then checked as a rectangle against the width
        // and height read above, so the screen's size must be set before this point.
        std::array<float, 4> values{};
        for (std::size_t i = 0; i < 4; ++i) {
            values[i] = static_cast<float>(
                Line::Number(area[i], "\"safe_area\"", 0, DeviceScreen::MAX_SIDE));
        }
        start.screen.safeArea = engine::Rect{values[0], values[1], values[2], values[3]};
        if (!start.screen.SafeAreaFits()) {
            throw Problem{"\"safe_area\" must lie within the screen"};
        }
    }
    const std::string platform = screen.Text("platform");
    if (platform != "android" && platform != "desktop") {
        throw Problem{"\"platform\" must be \"android\" or \"desktop\""};
    }
    // StartLine writes "desktop" for any platform but Android, so such a platform comes back as
    // LinuxPlayer.
    start.screen.platform = platform == "android" ? engine::RuntimePlatform::Android
                                                  : engine::RuntimePlatform::LinuxPlayer;
    start.deviceId = line.Text("device_id");
    if (start.deviceId.empty()) {
        throw Problem{"\"device_id\" is empty"};
    }
    start.settings = line.TextOrNull("settings", RunRecord::MAX_TEXT_BYTES);
    start.script = line.TextOrNull("script", RunRecord::MAX_TEXT_BYTES);
    return start;
}

// FrameLine leaves out what a frame does not have, so a missing member means the default: no
// events, no scroll, false. The order of frames and repeated answers need the other frames too and
// are checked in Parse.
RecordedFrame ReadFrame(const Line& line, bool realClock) {
    RecordedFrame frame;
    frame.frame = line.Whole("frame", 1, RunRecord::MAX_FRAMES);
    // On the real clock a step is required, since it cannot be worked out afterwards. On the
    // simulated clock it may be left out, and one that is given is still checked and kept.
    if (line.Has("step")) {
        frame.step = line.Number("step", 0, RunRecord::MAX_STEP);
    } else if (realClock) {
        throw Problem{"a frame of the real clock has no \"step\""};
    }
    if (line.Has("pointer")) {
        for (const Json& event : line.List("pointer", RunRecord::MAX_PER_FRAME)) {
            // The shape is checked before any element is used, because the indexing below relies
            // on there being three. The two positions are checked as numbers when they are read.
            if (!event.is_array() || event.size() != 3 || !event[0].is_string()) {
                throw Problem{"each of \"pointer\" must be [\"down\"|\"move\"|\"up\", X, Y]"};
            }
            const std::string kind = event[0].get<std::string>();
            using Kind = engine::PointerEvent::Kind;
            // The counterpart of KindName: a new kind needs its word in both.
            const std::map<std::string, Kind> kinds{
                {"down", Kind::Down}, {"move", Kind::Move}, {"up", Kind::Up}};
            const auto found = kinds.find(kind);
            if (found == kinds.end()) {
                throw Problem{"each of \"pointer\" must be [\"down\"|\"move\"|\"up\", X, Y]"};
            }
            // Takes the index in the event's list: 1 is X and 2 is Y, after the kind at 0.
            // Negative positions are allowed, within the same bound on either side.
            const auto at = [&](std::size_t i) {
                return static_cast<float>(Line::Number(event[i], "a pointer's position",
                                                       -RunRecord::MAX_COORDINATE,
                                                       RunRecord::MAX_COORDINATE));
            };
            frame.pointer.push_back({found->second, {at(1), at(2)}});
        }
    }
    if (line.Has("scroll")) {
        const Json& scroll = line.List("scroll", 2);
        if (scroll.size() != 2) {
            throw Problem{"\"scroll\" must be [X, Y]"};
        }
        const auto notches = [&](std::size_t i) {
            return static_cast<float>(Line::Number(
                scroll[i], "\"scroll\"", -RunRecord::MAX_COORDINATE, RunRecord::MAX_COORDINATE));
        };
        frame.scroll = {notches(0), notches(1)};
    }
    // FrameLine writes these flags just when they are set, so a missing one is false. A written
    // false is accepted too, but a value that is not a boolean is refused.
    frame.back = line.Has("back") && line.Bool("back");
    frame.rotate = line.Has("rotate") && line.Bool("rotate");
    frame.close = line.Has("close") && line.Bool("close");
    if (line.Has("actions")) {
        for (const Json& action : line.List("actions", RunRecord::MAX_PER_FRAME)) {
            if (!action.is_string() || action.get_ref<const std::string&>().size() > 4096) {
                throw Problem{"each of \"actions\" must be a script line"};
            }
            frame.actions.push_back(action.get<std::string>());
        }
    }
    if (line.Has("answers")) {
        for (const Json& answer : line.List("answers", RunRecord::MAX_PER_FRAME)) {
            if (!answer.is_array() || answer.size() != 2) {
                throw Problem{"each of \"answers\" must be [REQUEST, SENT FRAME]"};
            }
            // The bound is the most requests a record could hold: 5,184,000 frames times 10,000
            // answers each, or 51,840,000,000, which needs the 64-bit type.
            const std::uint64_t request =
                Line::Whole(answer[0], "a request's number", 0,
                            RunRecord::MAX_FRAMES * RunRecord::MAX_PER_FRAME);
            // An answer must belong to an earlier frame: one handed over in frame 120 may name a
            // request sent in frame 119 at the latest. The subtraction cannot wrap, since the
            // frame's number is at least 1.
            const std::uint64_t sent =
                Line::Whole(answer[1], "a request's frame", 0, frame.frame - 1);
            frame.answers.emplace_back(request, sent);
        }
    }
    return frame;
}

// The whole file, or why not: at most `limit` bytes, so that an endless file stops there.
engine::Result<std::string> ReadWhole(const std::filesystem::path& file, std::size_t limit) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return engine::Failure{"cannot read the record " + file.string() + ": " +
                               std::strerror(errno)};
    }
    std::string text;
    char buffer[1 << 16];
    int failure = 0;
    // Goes on while the text is no longer than the limit, so a file of exactly `limit` bytes gets
    // one more read, which finds its end. A longer one passes the limit by at most one buffer of
    // 64 KiB, and that excess is what the check after the loop sees.
    while (text.size() <= limit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal that arrives during the read is no failure; the same read is tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero is the end of the file, and a negative count is an error. The error number is saved
        // now because closing the file may change errno before the message is made.
        if (n <= 0) {
            failure = n < 0 ? errno : 0;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (failure != 0) {
        return engine::Failure{"cannot read the record " + file.string() + ": " +
                               std::strerror(failure)};
    }
    if (text.size() > limit) {
        return engine::Failure{fmt::format(
            "the record {} is longer than a record may be ({} bytes)", file.string(), limit)};
    }
    return text;
}

} // namespace

// RunRecorder::Open writes the files in this order, and Parse accepts just these names, so a file
// added here is both recorded and allowed in a record. The list is built on the first call and the
// same one is returned afterwards.
const std::vector<std::string>& RunRecord::FolderFiles() {
    // The store and the embedded backend's players, each with its write-ahead log, which holds
    // what a run killed before its last checkpoint committed.
    static const std::vector<std::string> files = {
        "prefs.sqlite", "prefs.sqlite-wal", "backend/players.sqlite", "backend/players.sqlite-wal"};
    return files;
}

// Returns the section and name of the first such setting found, not the address itself, so a
// message can say which setting to change. With several set, the later ones show up after the
// first is cleared.
std::string RunRecord::OutsideAddress(const Settings& settings) {
    if (!settings.baseAddress.empty()) {
        return "[playfab] base_address";
    }
    if (!settings.probeAddress.empty()) {
        return "[connectivity] probe_address";
    }
    if (!settings.avatarPlaceholderAddress.empty()) {
        return "[avatar] placeholder_address";
    }
    return {};
}

// Writes every member ReadStart asks for, with null where there is no value: leaving one out would
// make the record unreadable.
std::string RunRecord::StartLine(const RecordedStart& start) {
    Json screen = {{"width", start.screen.width},
                   {"height", start.screen.height},
                   {"dpi", start.screen.dpi},
                   {"platform", start.screen.platform == engine::RuntimePlatform::Android
                                    ? "android"
                                    : "desktop"}};
    screen["safe_area"] = nullptr;
    // The order X, Y, width, height is the one in which ReadStart fills its rectangle.
    if (const auto& area = start.screen.safeArea) {
        screen["safe_area"] = {area->x, area->y, area->width, area->height};
    }
    Json line = {{"format", FORMAT},
                 {"version", VERSION},
                 {"clock", start.realClock ? "real" : "simulated"},
                 {"window", start.window},
                 {"fonts", start.fonts},
                 {"seed", start.seed},
                 {"scene", start.scene},
                 {"offline", start.offline},
                 {"sign_in", start.signIn},
                 {"screen", screen},
                 {"device_id", start.deviceId}};
    line["max_seconds"] = start.maxSeconds ? Json(*start.maxSeconds) : Json(nullptr);
    line["settings"] = start.settings ? Json(*start.settings) : Json(nullptr);
    line["script"] = start.script ? Json(*start.script) : Json(nullptr);
    // A text that is not UTF-8 is kept byte for byte as far as JSON allows.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// JSON strings hold UTF-8 text and a database file is arbitrary bytes, so the contents go through
// base64. The plain dump throws on text that is not UTF-8, so the name must be UTF-8, as those in
// FolderFiles are.
std::string RunRecord::FileLine(const std::string& name, const std::string& bytes) {
    return Json{{"file", name}, {"data", Base64(bytes)}}.dump();
}

// Leaves out everything at its default, which keeps a quiet frame's line short: frame 7 with just
// the back key gives {"back":true,"frame":7}. The frame's number is written in any case, even when
// nothing else is; leaving out empty frames is up to the caller.
std::string RunRecord::FrameLine(const RecordedFrame& frame) {
    Json line = {{"frame", frame.frame}};
    if (frame.step) {
        line["step"] = *frame.step;
    }
    if (!frame.pointer.empty()) {
        Json pointer = Json::array();
        for (const engine::PointerEvent& event : frame.pointer) {
            pointer.push_back({KindName(event.kind), event.position.x, event.position.y});
        }
        line["pointer"] = std::move(pointer);
    }
    if (!(frame.scroll == engine::Vector2{})) {
        line["scroll"] = {frame.scroll.x, frame.scroll.y};
    }
    for (const auto& [key, set] :
         {std::pair{"back", frame.back}, {"rotate", frame.rotate}, {"close", frame.close}}) {
        if (set) {
            line[key] = true;
        }
    }
    if (!frame.actions.empty()) {
        line["actions"] = frame.actions;
    }
    if (!frame.answers.empty()) {
        Json answers = Json::array();
        // Request first, then the frame it was sent in, as ReadFrame reads them by position.
        for (const auto& [request, sent] : frame.answers) {
            answers.push_back({request, sent});
        }
        line["answers"] = std::move(answers);
    }
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// `frames` must not be below the last frame written, or Parse refuses the record.
std::string RunRecord::EndLine(std::uint64_t frames, bool stopped) {
    return Json{{"end", frames}, {"stopped", stopped}}.dump();
}

// A failure to open or read names the path in its own message; for the contents, Parse gets the
// path as the record's name.
engine::Result<RunRecord> RunRecord::Read(const std::filesystem::path& file) {
    auto whole = ReadWhole(file, MAX_BYTES);
    if (!whole) {
        return engine::Failure{whole.Error()};
    }
    return Parse(*whole, file.string());
}

// Goes through the rows in order, keeping what later rows are checked against: the clock from the
// start, the last frame's number, the files held so far and the requests answered. Any problem
// ends the reading with a failure, so a caller gets a whole record or none.
engine::Result<RunRecord> RunRecord::Parse(const std::string& text, const std::string& name) {
    if (text.empty()) {
        return engine::Failure{name + ": not a record: it is empty"};
    }
    // The recorder ends each line with a newline, so a text without one at its end was cut within
    // a line. This is checked up front because the cut row could still parse as valid JSON. The
    // empty text is refused before, as back() needs a character.
    if (text.back() != '\n') {
        return engine::Failure{name + ": truncated: its last line is cut off"};
    }
    RunRecord record;
    std::istringstream lines(text);
    int number = 0;
    bool ended = false;
    // Covers the whole record, not one frame, so a request answered in frame 10 cannot be answered
    // again in frame 50.
    std::set<std::uint64_t> requests;
    try {
        for (std::string row; std::getline(lines, row);) {
            ++number;
            // With exceptions turned off, text that is not JSON gives a discarded value, which is
            // no object, so it ends in the same problem as a row holding a list or a number. An
            // empty row fails here too.
            const Json object = Json::parse(row, nullptr, false);
            if (!object.is_object()) {
                throw Problem{"not a JSON object"};
            }
            const Line line(object);
            if (number == 1) {
                // The member is looked for first because indexing a const JSON object by a missing
                // key is undefined.
                if (!line.Has("format") || object["format"] != FORMAT) {
                    return engine::Failure{fmt::format(
                        "{}: not a record: its first line does not say \"format\": \"{}\"", name,
                        FORMAT)};
                }
                // Read before the rest of the start line, so that a record in a newer format is
                // refused for its version and not for some member it has changed.
                const std::uint64_t version = line.Whole("version", 1, UINT32_MAX);
                if (version > VERSION) {
                    return engine::Failure{
                        fmt::format("{}: version {} is newer than this shell reads ({})", name,
                                    version, VERSION)};
                }
                record.start = ReadStart(line);
                continue;
            }
            if (ended) {
                throw Problem{"a line after the end"};
            }
            if (line.Has("file")) {
                const std::string path = line.Text("file");
                const auto& known = FolderFiles();
                // The name must equal one in the list, so a path such as "../prefs.sqlite" is
                // refused, and a second copy of a file is too.
                if (std::find(known.begin(), known.end(), path) == known.end() ||
                    std::any_of(record.files.begin(), record.files.end(),
                                [&](const auto& held) { return held.first == path; })) {
                    throw Problem{"\"file\" must name one of the data folder's files, once: " +
                                  fmt::format("{}", fmt::join(known, ", "))};
                }
                // The bound is the base64 length of the largest file: 67,108,864 / 3 * 4 + 4 =
                // 89,478,488 characters. The 4 covers the last, incomplete group, which the
                // whole-number division drops.
                auto bytes = FromBase64(line.Text("data", MAX_FILE_BYTES / 3 * 4 + 4));
                if (!bytes) {
                    throw Problem{"\"data\" is not base64"};
                }
                record.files.emplace_back(path, std::move(*bytes));
            } else if (line.Has("frame")) {
                RecordedFrame frame = ReadFrame(line, record.start.realClock);
                // With 0 standing for "no frame yet", a real-clock record must begin at frame 1
                // and go up by one. A simulated one may begin anywhere and skip frames, but must
                // rise: 3 then 9 is taken, 9 then 9 is not.
                const std::uint64_t previous =
                    record.frames.empty() ? 0 : record.frames.back().frame;
                // The real clock's frames are each there, for their steps.
                if (record.start.realClock ? frame.frame != previous + 1
                                           : frame.frame <= previous) {
                    throw Problem{fmt::format("frame {} follows frame {}", frame.frame, previous)};
                }
                for (const auto& answer : frame.answers) {
                    if (!requests.insert(answer.first).second) {
                        throw Problem{fmt::format("request {} is answered twice", answer.first)};
                    }
                }
                record.frames.push_back(std::move(frame));
            } else if (line.Has("end")) {
                record.end = line.Whole("end", 0, MAX_FRAMES);
                record.stopped = line.Bool("stopped");
                // The end may lie well past the last frame written, as frames without input have
                // no line on the simulated clock: a last frame of 40 with an end of 300 is valid.
                // A record with no frames compares against 0.
                const std::uint64_t last = record.frames.empty() ? 0 : record.frames.back().frame;
                if (record.end < last) {
                    throw Problem{
                        fmt::format("the end, frame {}, is before frame {}", record.end, last)};
                }
                ended = true;
            } else {
                throw Problem{"neither a \"file\", a \"frame\" nor the \"end\""};
            }
        }
        if (number == 0) {
            return engine::Failure{name + ": not a record: it is empty"};
        }
        // Each row was whole, but the end line is missing, as when a run is killed between two
        // writes.
        if (!ended) {
            return engine::Failure{
                fmt::format("{}: truncated: it stops at line {} without its end", name, number)};
        }
        number = 0;
        // Without settings text the record keeps default settings. The address check needs the
        // parsed values, so it comes after the parsing and refuses the record before anyone can
        // use them.
        if (record.start.settings) {
            auto settings = Settings::Parse(*record.start.settings, name + ": the settings");
            if (!settings) {
                return engine::Failure{settings.Error()};
            }
            record.settings = std::move(*settings);
            if (const std::string outside = OutsideAddress(record.settings); !outside.empty()) {
                return engine::Failure{name + ": the settings' " + outside +
                                       " points the run elsewhere; a replay runs against its own "
                                       "local backend only"};
            }
        }
        // The recorded text goes through the same parser as a script file; without one the
        // record's script stays as it was constructed.
        if (record.start.script) {
            std::istringstream script(*record.start.script);
            auto parsed = ScriptRunner::Parse(script, name + ": the script");
            if (!parsed) {
                return engine::Failure{parsed.Error()};
            }
            record.script = std::move(*parsed);
        }
    } catch (const Problem& problem) {
        // Gives a line such as "run.jsonl:12: \"data\" is not base64" without the backslashes,
        // counting rows from 1.
        return engine::Failure{fmt::format("{}:{}: {}", name, number, problem.what)};
    }
    return record;
}

} // namespace app
