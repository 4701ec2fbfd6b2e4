#pragma once
// The asset database: every JSON file of the content pack, loaded by its path relative to the
// assets folder ("defs/core.json", "templates/racer.json"), cached by that path and owned here
// until the database goes away.
//
// A file says what it holds with its "$type":
//   - a registered definition-asset type ({"$type": "CoreDef", ...fields}): `Load<T>` gives the
//     record; the "$type" must name T or a type derived from T;
//   - "Template": `LoadTemplate` gives its root object, kept OUTSIDE any scene, so no hook ever
//     runs on it; instantiating it (engine::Instantiate) makes the live copies;
//   - "Scene": `LoadScene` places its top-level objects in a running scene (a fresh build every
//     call; scenes are not cached).
// The file formats of templates and scenes are described in TemplateReader.h.
//
// Failure: a bad file never crashes and never throws. Every error names the file and the JSON
// pointer of the bad value. `Load...` logs the problems (once per file) and returns null; the
// `TryLoad...` forms log nothing and hand the problems back. A failed load is cached too: asking
// again returns the same failure without touching the disk. A file that refers back to one of the
// files that are loading it (nesting or references, at any depth) is an error that names the chain.
//
// Paths are relative to the root, with '/' separators; "." and ".." are folded, and a path that
// leaves the root is refused. References inside a file are also relative to the root, not to
// the referring file.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/assets/AssetProblem.h"
#include "engine/core/Asset.h"
#include "engine/core/Json.h"
#include "engine/core/SceneObject.h"

namespace engine {

class Scene;

/// What a check registered with `AddCheck` is shown of one file.
struct CheckedFile {
    std::string path;                              // relative to the root
    std::string type;                              // its "$type" (or the plain-data file name)
    const Json* document = nullptr;                // the parsed file
    const Asset* asset = nullptr;                  // definition assets
    const SceneObject* templateRoot = nullptr;     // templates
    std::vector<const SceneObject*> sceneObjects;  // scenes: the top-level objects, built detached
};
/// An extra check of one kind of file; it appends what it finds to `problems`.
using AssetCheck = std::function<void(const CheckedFile& file, std::vector<AssetProblem>& problems)>;

class AssetDatabase {
public:
    /// `root` is the assets folder; it need not exist (every load then fails cleanly).
    explicit AssetDatabase(std::filesystem::path root = DefaultRoot());
    ~AssetDatabase();
    AssetDatabase(const AssetDatabase&) = delete;
    AssetDatabase& operator=(const AssetDatabase&) = delete;

    /// $TR_ASSETS when set and not empty, else "assets".
    static std::filesystem::path DefaultRoot();
    const std::filesystem::path& Root() const { return root; }

    /// The program's database (the one Resources reads): the one given to SetMain, else one over
    /// DefaultRoot() made on first use. SetMain(nullptr) goes back to that default; the caller
    /// keeps ownership of what it passes and must reset it before destroying it.
    static AssetDatabase& Main();
    static void SetMain(AssetDatabase* database);

    // ---- definition assets -------------------------------------------------------------------
    template <class T = Asset>
    T* Load(std::string_view path) {
        LoadResult<Asset> r = LoadAsset(path, typeid(T), &JsonReadContext::Fits<T>, true);
        return static_cast<T*>(r.value);
    }
    template <class T = Asset>
    LoadResult<T> TryLoad(std::string_view path) {
        LoadResult<Asset> r = LoadAsset(path, typeid(T), &JsonReadContext::Fits<T>, false);
        return {static_cast<T*>(r.value), std::move(r.problems)};
    }

    // ---- templates and scenes ----------------------------------------------------------------
    /// The root of the template in `path`, owned by the database and outside any scene.
    SceneObject* LoadTemplate(std::string_view path);
    LoadResult<SceneObject> TryLoadTemplate(std::string_view path);

    /// Builds the scene file's objects detached, wires every reference across the whole file,
    /// then places the top-level objects in `scene` in file order. Their creation hooks run only
    /// once all of them are placed. On any error nothing is placed and false is returned.
    /// `placed`, when given, receives every top-level object placed.
    bool LoadScene(std::string_view path, Scene& scene, std::vector<SceneObject*>* placed = nullptr);
    /// Same without logging; the value is `&scene` on success.
    LoadResult<Scene> TryLoadScene(std::string_view path, Scene& scene, std::vector<SceneObject*>* placed = nullptr);

    /// Builds a template from `text` as if it were the file `file`, without caching it
    /// (tools, benchmarks). Null when it has errors; `problems` gets everything found.
    std::unique_ptr<SceneObject> ParseTemplate(std::string_view text, std::string_view file,
                                               std::vector<AssetProblem>& problems);

    // ---- validation and naming ---------------------------------------------------------------
    /// Loads every .json file under the root by its "$type" and returns every problem found
    /// (errors and warnings, file by file in path order), the registered checks' included.
    /// Files without a "$type" are skipped unless they are known plain data (AddPlainDataFile).
    std::vector<AssetProblem> ValidateAll();
    /// Runs `check` on every file whose "$type" is `type` ("Template", "Scene", an asset type
    /// name, or a plain-data file name) during ValidateAll, after it loaded without error. A
    /// "$type" that is neither a built-in nor a registered asset type is accepted when a check
    /// is registered for it: that check is then its whole validation.
    void AddCheck(std::string type, AssetCheck check);
    /// Declares a file without "$type" that ValidateAll must still check (by its path relative
    /// to the root, e.g. "layers.json"); `check` may be empty (parse only).
    void AddPlainDataFile(std::string path, AssetCheck check);

    /// Number of a named layer in the engine's layer table (Layers), or -1. The first call loads
    /// the root's layers.json into that table (LoadLayers).
    int LayerIndex(std::string_view name);
    /// Makes the root's layers.json the engine's layer table (Layers::Load), once until Clear:
    /// the names templates give and the pairs the physics lets meet then come from the pack.
    /// Without the file the table in force stays; a bad file is logged and changes nothing.
    /// Call it before any collider is made (the game does at start-up).
    void LoadLayers();

    /// The path of a cached definition asset, template root or component of a template root;
    /// empty for anything else.
    std::string PathOf(const Object& object) const;

    /// Normalised cache key for `path`, or empty with `error` set when the path is unusable.
    static std::string NormalisePath(std::string_view path, std::string& error);

    /// Forgets every cached file, successes and failures alike. Pointers handed out before are
    /// dangling afterwards (Refs to them read empty): only for tools and tests.
    void Clear();

    // ---- for the readers (TemplateReader and the definition-asset reader) --------------------
    /// Resolves an asset path found in `fromFile`: a definition asset, or for a template its root
    /// object or the first component of its root that `fits`. Null with `error` set otherwise.
    Object* ResolvePath(std::string_view path, const std::type_info& wanted, JsonReadContext::TypeTest fits,
                        std::string& error);
    /// The cached root of a nested template, loading it if needed; null with `error` set.
    const SceneObject* NestedTemplate(std::string_view path, std::string& error);

private:
    struct Entry;
    Entry& LoadEntry(const std::string& key);
    /// The loaded entry of a file named inside another one; null with `error` set when the path
    /// is unusable, the file is one of those loading it ("<cycleText>: a -> b -> a"), or it
    /// failed ("<loadText> \"path\": first error").
    Entry* ReferencedEntry(std::string_view path, const char* cycleText, const char* loadText, std::string& error);
    void LoadFile(Entry& e, const std::string& key);
    std::unique_ptr<Asset> ReadAsset(const Json& doc, const std::string& file, std::vector<AssetProblem>& problems);
    LoadResult<Asset> LoadAsset(std::string_view path, const std::type_info& wanted, JsonReadContext::TypeTest fits, bool log);
    LoadResult<SceneObject> LoadTemplateEntry(std::string_view path, bool log);
    LoadResult<Scene> LoadSceneImpl(std::string_view path, Scene& scene, std::vector<SceneObject*>* placed, bool log);
    /// The root of a template document (an object with a "root"); null when it has errors.
    /// Appends every problem found to `problems`.
    std::unique_ptr<SceneObject> BuildTemplate(const std::string& key, const Json& doc, std::vector<AssetProblem>& problems);
    bool BuildSceneObjects(const std::string& key, const Json& doc, std::vector<std::unique_ptr<SceneObject>>& built,
                           std::vector<AssetProblem>& problems);
    bool ReadDocument(const std::string& key, Json& doc, std::vector<AssetProblem>& problems);
    std::string CycleText(const std::string& key) const;
    void Report(Entry& e);
    void ValidateFile(const std::string& key, std::vector<AssetProblem>& out);

    std::filesystem::path root;
    std::unordered_map<std::string, std::unique_ptr<Entry>> cache;
    std::unordered_map<const Object*, std::string> pathByObject;
    std::vector<std::string> loadingStack;  // files being loaded, outermost first
    std::unordered_map<std::string, std::vector<AssetCheck>> checks;
    std::unordered_map<std::string, AssetCheck> plainData;
    bool layersLoaded = false;
};

/// Logs every problem (errors at error level, warnings at warning level).
void LogProblems(const std::vector<AssetProblem>& problems);
/// Registered name of a definition-asset or component type, else its readable C++ name.
std::string TypeDisplayName(const std::type_info& info);

}  // namespace engine
