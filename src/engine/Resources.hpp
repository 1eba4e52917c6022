// Resources loaded by path and type from the assets folder, like "GameDesign/ShowBanner".
//
// A path names a file without its extension. JSON files say what they hold with a "type" member
// ({"type": "Bool", "Value": true}); a JSON asset class makes itself loadable by giving a
// `TYPE_NAME` and a static `FromJson(const nlohmann::json&)`. Other file kinds (sound clips,
// images) register a loader for their extension. Loaded assets are cached by path, so every
// caller of the same path shares one object: a JSON asset for the whole run, a file's asset for
// as long as something holds it, after which the next caller reads the file again.
//
// Main thread only. A missing file reads as absent with one error line naming the path, except
// through `LoadIfPresent`, for assets that may be left out; a file of another type, malformed
// JSON, or a path that leaves the assets folder reads as absent with one error line.
#pragma once

#include "engine/Asset.hpp"
#include "engine/Demangle.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeinfo>

namespace engine {

class Resources {
public:
    using JsonLoader = std::function<std::shared_ptr<Asset>(const nlohmann::json&)>;
    using FileLoader = std::function<std::shared_ptr<Asset>(const std::filesystem::path&)>;

    static void SetRoot(std::filesystem::path root);
    static std::filesystem::path Root();
    // Whether `path` is relative and stays inside the assets folder.
    static bool IsResourcePath(const std::string& path);

    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        return Load<T>(path, true);
    }

    // As `Load`, but no file at the path is no error.
    template <class T>
    static std::shared_ptr<T> LoadIfPresent(const std::string& path) {
        return Load<T>(path, false);
    }

    // Makes type T loadable before its first `Load<T>` (for loads through a base). A file type
    // names its `FILE_EXTENSIONS` and gives a static `FromFile(const std::filesystem::path&)`
    // that logs its own error line and returns null on failure.
    template <class T>
    static void RegisterType() {
        if constexpr (requires {
                          T::TYPE_NAME;
                          T::FromJson(nlohmann::json());
                      }) {
            RegisterJsonType(std::string(T::TYPE_NAME), [](const nlohmann::json& json) {
                return std::shared_ptr<Asset>(T::FromJson(json));
            });
        }
        if constexpr (requires {
                          T::FILE_EXTENSIONS;
                          T::FromFile(std::filesystem::path());
                      }) {
            for (std::string_view extension : T::FILE_EXTENSIONS) {
                RegisterFileLoader(std::string(extension), [](const std::filesystem::path& file) {
                    return std::shared_ptr<Asset>(T::FromFile(file));
                });
            }
        }
    }

    static void RegisterJsonType(std::string typeName, JsonLoader loader);
    // `extension` without the dot, such as "wav".
    static void RegisterFileLoader(std::string extension, FileLoader loader);

private:
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path, bool missingIsError) {
        RegisterType<T>();
        auto asset = LoadAsset(path, TypeName<T>(), missingIsError, [](const Asset& candidate) {
            return dynamic_cast<const T*>(&candidate) != nullptr;
        });
        return std::static_pointer_cast<T>(asset);
    }

    template <class T>
    static std::string TypeName() {
        if constexpr (requires { T::TYPE_NAME; }) {
            return std::string(T::TYPE_NAME);
        } else {
            return Demangle(typeid(T).name());
        }
    }

    static std::shared_ptr<Asset> LoadAsset(const std::string& path, const std::string& wanted,
                                            bool missingIsError,
                                            const std::function<bool(const Asset&)>& isWanted);
};

} // namespace engine
