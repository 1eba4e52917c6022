#include "app/PrefsCommand.hpp"

#include "app/DataFolder.hpp"
#include "engine/Log.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

namespace app {
namespace {

using engine::PlayerPrefs;

// Keeps each entry of a listing on one line of three tab-separated fields.
std::string Escaped(const std::string& text) {
    // The backslash is escaped too, so the text stays reversible: a real tab becomes `\t`, while a
    // backslash followed by a t becomes `\\t`.
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Accepts only text that is a number from its first character to its last, whatever the locale.
// "12x" stops early and is refused, and so are " 12" and "+12", because from_chars skips neither
// blanks nor a plus sign.
template <class T>
std::optional<T> Number(const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, value);
    if (text.empty() || failure != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<PlayerPrefs::Value> PrefsCommand::ParseValue(const std::string& text,
                                                           const std::string& type) {
    if (type == "int") {
        if (auto value = Number<int>(text)) {
            return *value;
        }
    } else if (type == "float") {
        // from_chars reads "inf" and "nan" as floats, hence the extra check.
        if (auto value = Number<float>(text); value && std::isfinite(*value)) {
            return *value;
        }
    } else if (type == "string") {
        // Any text is a valid string, the empty one included.
        return text;
    }
    return std::nullopt;
}

std::string PrefsCommand::TypeName(const PlayerPrefs::Value& value) {
    // Indexed by the variant's alternative, so the names must stay in the order in which
    // PlayerPrefs::Value lists its types.
    static constexpr const char* NAMES[] = {"int", "float", "string"};
    return NAMES[value.index()];
}

std::string PrefsCommand::Text(const PlayerPrefs::Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    if (const auto* number = std::get_if<int>(&value)) {
        return std::to_string(*number);
    }
    char buffer[32];
    // Without a precision, to_chars writes the shortest form that reads back exactly, such as 0.1
    // for 0.1f, which fits easily in 32 characters. It adds no terminating null, so the end comes
    // from `result.ptr`.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::get<float>(value));
    return std::string(buffer, result.ptr);
}

int PrefsCommand::Run(const PrefsOptions& options, const std::filesystem::path& dataDir) {
    std::optional<PlayerPrefs::Value> value;
    if (options.action == PrefsOptions::Action::Set) {
        value = ParseValue(options.value, options.type);
        if (!value) {
            m_err << "shell: \"" << options.value << "\" is not a value of type " << options.type
                  << "\n";
            return ExitCode::BAD_USAGE;
        }
    }
    const bool writes = options.action == PrefsOptions::Action::Set ||
                        options.action == PrefsOptions::Action::Delete;
    std::filesystem::path file;
    if (writes) {
        const auto folder = DataFolder::Prepare(dataDir);
        if (!folder) {
            m_err << "shell: " << folder.Error() << "\n";
            return ExitCode::FAILED;
        }
        if (folder->Warning()) {
            m_err << "shell: warning: " << *folder->Warning() << "\n";
        }
        file = folder->PrefsFile();
    } else {
        const std::filesystem::path folder = dataDir.empty() ? DataFolder::Default() : dataDir;
        if (folder.empty()) {
            m_err << "shell: there is no data folder: set --data-dir, XDG_DATA_HOME or HOME\n";
            return ExitCode::FAILED;
        }
        file = folder / DataFolder::PREFS_FILE;
        std::error_code error;
        const auto status = std::filesystem::status(file, error);
        if (status.type() == std::filesystem::file_type::none) {
            m_err << "shell: cannot use the store " << file.string() << ": " << error.message()
                  << "\n";
            return ExitCode::FAILED;
        }
        // Reading a folder that holds no store leaves no store behind.
        if (!std::filesystem::exists(status)) {
            return options.action == PrefsOptions::Action::List ? 0 : Missing(options.key);
        }
    }
    if (!Open(file)) {
        return ExitCode::FAILED;
    }
    int code = 0;
    switch (options.action) {
    case PrefsOptions::Action::List:
        code = List();
        break;
    case PrefsOptions::Action::Get:
        code = Get(options.key);
        break;
    case PrefsOptions::Action::Set:
        code = Set(options.key, *value);
        break;
    case PrefsOptions::Action::Delete:
        code = Delete(options.key);
        break;
    }
    PlayerPrefs::Close();
    return code;
}

bool PrefsCommand::Open(const std::filesystem::path& file) {
    // The store's own error line says why it cannot be used; it is the command's one line.
    bool said = false;
    auto previous =
        engine::Log::SetSink([this, &said](engine::LogLevel level, double, std::string_view line) {
            if (level == engine::LogLevel::Error) {
                m_err << "shell: " << line << "\n";
                said = true;
            }
        });
    // Only a run, which needs a store to go on, moves an unusable one aside.
    const bool opened = PlayerPrefs::Open(file, PlayerPrefs::IfUnusable::Keep);
    engine::Log::SetSink(std::move(previous));
    if (opened) {
        return true;
    }
    if (!said) {
        m_err << "shell: cannot use the store " << file.string() << "\n";
    }
    PlayerPrefs::Close();
    return false;
}

int PrefsCommand::Missing(const std::string& key) {
    m_err << "shell: no key \"" << key << "\" in the store\n";
    return ExitCode::NO_SUCH_KEY;
}

int PrefsCommand::List() {
    for (const std::string& key : PlayerPrefs::Keys()) {
        // A key that yields no value is left out of the listing.
        if (const auto value = PlayerPrefs::GetValue(key)) {
            m_out << Escaped(key) << '\t' << TypeName(*value) << '\t' << Escaped(Text(*value))
                  << '\n';
        }
    }
    return 0;
}

int PrefsCommand::Get(const std::string& key) {
    const auto value = PlayerPrefs::GetValue(key);
    if (!value) {
        return Missing(key);
    }
    m_out << Text(*value) << '\n';
    return 0;
}

int PrefsCommand::Set(const std::string& key, const PlayerPrefs::Value& value) {
    // The type held in the variant picks the setter, so the entry is stored with the type given on
    // the command line.
    if (const auto* number = std::get_if<int>(&value)) {
        PlayerPrefs::SetInt(key, *number);
    } else if (const auto* real = std::get_if<float>(&value)) {
        PlayerPrefs::SetFloat(key, *real);
    } else {
        PlayerPrefs::SetString(key, std::get<std::string>(value));
    }
    return Save();
}

int PrefsCommand::Delete(const std::string& key) {
    if (!PlayerPrefs::HasKey(key)) {
        return Missing(key);
    }
    PlayerPrefs::DeleteKey(key);
    return Save();
}

int PrefsCommand::Save() {
    if (!PlayerPrefs::Save()) {
        m_err << "shell: the store could not be saved\n";
        return ExitCode::FAILED;
    }
    return 0;
}

} // namespace app
