/*
 * Finds an asset by its path, reads it when no usable copy is cached, and shares the object. One
 * function-local registry holds the root folder, the loaders and two caches. LoadAsset checks the
 * path, looks in the caches, then on disk, where a .json file goes through LoadJson to the loader
 * for its type, and another kind to the loader for its extension. A loader must be registered
 * before a load that needs it. The caller's type test comes last, on cached and new assets alike.
 */
#include "engine/Resources.hpp"

#include "engine/Demangle.hpp"
#include "engine/Log.hpp"

#include <fstream>
#include <map>

namespace engine {
namespace {

struct Registry {
    std::filesystem::path root = SHELL_ASSETS_DIR;
    std::map<std::string, Resources::JsonLoader> jsonTypes;
    std::map<std::string, Resources::FileLoader> fileLoaders;
    // JSON assets stay loaded, since callers change them in place (design variables) and the
    // next caller must see that; a file's asset (a picture, a clip) is kept while some holder has
    // it, so that a scene's pictures go with the scene.
    std::map<std::string, std::shared_ptr<Asset>> cache;
    std::map<std::string, std::weak_ptr<Asset>> files;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

std::shared_ptr<Asset> LoadJson(const std::filesystem::path& file) {
    Registry& registry = TheRegistry();
    std::ifstream in(file);
    // The false argument makes a parse failure yield a discarded value instead of throwing. A file
    // that cannot be opened reads as empty input and ends up there too.
    const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded()) {
        Log::Error("Resources: malformed JSON in " + file.string());
        return nullptr;
    }
    if (!json.is_object() || !json.contains("type") || !json["type"].is_string()) {
        Log::Error("Resources: " + file.string() + " has no \"type\" member");
        return nullptr;
    }
    const std::string type = json["type"];
    auto loader = registry.jsonTypes.find(type);
    if (loader == registry.jsonTypes.end()) {
        Log::Error("Resources: " + file.string() + " holds an unknown type \"" + type + "\"");
        return nullptr;
    }
    // A loader may throw, for instance when a JSON member is absent or of another kind; that
    // becomes a log line and a null result here.
    try {
        return loader->second(json);
    } catch (const std::exception& error) {
        Log::Error("Resources: " + file.string() + " is not a valid " + type + ": " + error.what());
        return nullptr;
    }
}

} // namespace

void Resources::SetRoot(std::filesystem::path root) {
    // Cache keys are paths relative to the root, so after a change the same key would mean another
    // file. Registered loaders are kept.
    TheRegistry().root = std::move(root);
    TheRegistry().cache.clear();
    TheRegistry().files.clear();
}

bool Resources::IsResourcePath(const std::string& path) {
    const std::filesystem::path relative(path);
    // On Windows "C:x" is not absolute yet names a drive, hence the root name test. The loop below
    // compares whole parts: "a/../b" is refused, "a..b" is accepted.
    if (path.empty() || relative.is_absolute() || relative.has_root_name()) {
        return false;
    }
    for (const auto& part : relative) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

std::filesystem::path Resources::Root() {
    return TheRegistry().root;
}

void Resources::RegisterJsonType(std::string typeName, JsonLoader loader) {
    // The first loader for a type name stays. Load registers its type on each call, so repeats
    // must change nothing; for file extensions the last loader wins instead.
    TheRegistry().jsonTypes.try_emplace(std::move(typeName), std::move(loader));
}

void Resources::RegisterFileLoader(std::string extension, FileLoader loader) {
    TheRegistry().fileLoaders.insert_or_assign(std::move(extension), std::move(loader));
}

std::shared_ptr<Asset> Resources::LoadAsset(const std::string& path, const std::string& wanted,
                                            bool missingIsError,
                                            const std::function<bool(const Asset&)>& isWanted) {
    Registry& registry = TheRegistry();
    if (!IsResourcePath(path)) {
        Log::Error("Resources: \"" + path + "\" is not a path inside the assets folder");
        return nullptr;
    }
    std::shared_ptr<Asset> asset;
    std::filesystem::path file;
    if (auto cached = registry.cache.find(path); cached != registry.cache.end()) {
        asset = cached->second;
    } else if (auto held = registry.files.find(path); held != registry.files.end()) {
        // Gives null once the last holder has let go, which leads into the disk lookup below.
        asset = held->second.lock();
    }
    if (!asset) {
        const std::filesystem::path base = registry.root / path;
        std::error_code error;
        std::string extensions = "json";
        // The extension is appended, not replaced, so "ui/v1.2" looks for "ui/v1.2.json".
        if (std::filesystem::is_regular_file(base.string() + ".json", error)) {
            file = base.string() + ".json";
            asset = LoadJson(file);
        } else {
            // Extensions are tried in map order: with both "png" and "wav" present, "png" is
            // taken. A loader that fails ends the search as well.
            for (const auto& [extension, loader] : registry.fileLoaders) {
                const std::filesystem::path candidate = base.string() + "." + extension;
                if (std::filesystem::is_regular_file(candidate, error)) {
                    file = candidate;
                    asset = loader(candidate);
                    break;
                }
                extensions += "," + extension;
            }
        }
        // An empty file means that nothing was found; when a loader failed, file is set and this
        // line is not logged.
        if (file.empty() && missingIsError) {
            const bool one = extensions.find(',') == std::string::npos;
            Log::Error("Resources: no asset \"" + path + "\": there is no " + base.string() + "." +
                       (one ? extensions : "{" + extensions + "}"));
        }
        if (!asset) {
            return nullptr;
        }
        asset->Name = std::filesystem::path(path).filename().string();
        if (file.extension() == ".json") {
            registry.cache.emplace(path, asset);
        } else {
            // Assigns rather than emplaces, because an expired entry may still sit under this
            // path.
            registry.files.insert_or_assign(path, asset);
        }
    }
    // Tested after caching, so an asset of another type stays available to callers that want that
    // type. Load relies on this test for its static cast.
    if (!isWanted(*asset)) {
        const Asset& held = *asset;
        Log::Error("Resources: \"" + path + "\" holds a " + Demangle(typeid(held).name()) +
                   ", not a " + wanted);
        return nullptr;
    }
    return asset;
}

} // namespace engine
