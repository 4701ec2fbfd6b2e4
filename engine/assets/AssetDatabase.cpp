/*
 * Turns the JSON files under one root folder into definition assets, templates and scene objects,
 * and gathers the problems found on the way. A load normalises the path into a key, looks for it
 * on the stack of files being loaded, then takes the cached entry or reads the file. Readers come
 * back in through ResolvePath and NestedTemplate for the files they refer to, so loads nest and
 * the stack is what stops a cycle. Entries, failed ones included, stay cached until Clear, and
 * they own the objects handed out. Scene files are read afresh on each load, and validation runs
 * registered checks over the same readers.
 */
#include "engine/assets/AssetDatabase.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/assets/TemplateReader.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace {

// Relative to the root: it is both the key under which ValidateFile finds the plain-data check and
// the file that LoadLayers reads.
constexpr const char* LAYERS_FILE = "layers.json";

// `pointer` is the JSON pointer to the offending place; an empty one means the file as a whole.
AssetProblem MakeError(const std::string& file, std::string pointer, std::string message) {
    return {ProblemLevel::ERROR, {file, std::move(pointer), std::move(message)}};
}

bool HasError(const std::vector<AssetProblem>& problems) { return FirstError(problems) != nullptr; }

/// A warning for every top-level member of a template or scene file besides `known`.
void WarnUnknownMembers(const Json& doc, const std::string& file, std::string_view what,
                        std::initializer_list<std::string_view> known, std::vector<AssetProblem>& out) {
    // Comparing against an empty object means that the names in `known` are the only ones
    // accepted.
    std::vector<JsonError> unknown;
    FindUnknownMembers(doc, Json::object(), file, "", what, unknown, known);
    for (auto& w : unknown) out.push_back({ProblemLevel::WARNING, std::move(w)});
}

// Definition assets have no ids; they refer to other files only.
class AssetFileContext final : public JsonReadContext {
public:
    explicit AssetFileContext(AssetDatabase& db) : database(db) {}
    Object* ResolveLocal(std::string_view id, const std::type_info&, std::string& error) override {
        error = "\"#" + std::string(id) + "\": a definition asset has no objects; refer to other files by their path";
        return nullptr;
    }
    Object* ResolveAsset(std::string_view path, const std::type_info& wanted, std::string& error) override {
        // With no type test, ResolvePath accepts any definition asset, but asks for the exact type
        // `wanted` on a template's root or its components.
        return database.ResolvePath(path, wanted, nullptr, error);
    }
    Object* ResolveAssetOf(std::string_view path, const std::type_info& wanted, TypeTest fits, std::string& error) override {
        return database.ResolvePath(path, wanted, fits, error);
    }

private:
    AssetDatabase& database;
};

// Not owned. Null means that Main uses its own fallback database.
AssetDatabase* mainOverride = nullptr;

}  // namespace

// What is known of one file. Once loaded, it holds either `asset` or `root`; once failed, it holds
// neither, but keeps its problems so that later requests get the same answer. `kind` stays NONE
// when the file fails before its "$type" is read.
struct AssetDatabase::Entry {
    enum class State { LOADING, LOADED, FAILED };
    enum class Kind { NONE, ASSET, TEMPLATE, SCENE, OTHER };
    std::string key;   // normalised path
    State state = State::LOADING;
    Kind kind = Kind::NONE;
    std::string type;  // the file's "$type"
    // The entry is the owner; loads hand out plain pointers that last until the cache is cleared
    // or the database destroyed.
    std::unique_ptr<Asset> asset;
    std::unique_ptr<SceneObject> root;
    std::vector<AssetProblem> problems;
    bool reported = false;  // problems already logged
};

AssetDatabase::AssetDatabase(std::filesystem::path r) : root(std::move(r)) {
    // The layers file is checked as plain data, the path ValidateFile takes for a file without a
    // "$type".
    AddPlainDataFile(LAYERS_FILE, [](const CheckedFile& f, std::vector<AssetProblem>& out) {
        std::vector<JsonError> errors;
        Layers::Check(*f.document, f.path, errors);
        for (JsonError& e : errors) out.push_back({ProblemLevel::ERROR, std::move(e)});
    });
}

AssetDatabase::~AssetDatabase() {
    // Keeps Main from returning a destroyed database; an override that names another database is
    // left alone.
    if (mainOverride == this) mainOverride = nullptr;
}

std::filesystem::path AssetDatabase::DefaultRoot() {
    const char* env = std::getenv("TR_ASSETS");
    // A variable that is set but empty counts as unset. The default is relative, so it depends on
    // the working directory.
    return env && *env ? std::filesystem::path(env) : std::filesystem::path("assets");
}

AssetDatabase& AssetDatabase::Main() {
    if (mainOverride) return *mainOverride;
    // Made on the first call that finds no override, then kept until the program ends, even if an
    // override is set later.
    static AssetDatabase fallback;
    return fallback;
}

// Takes no ownership, so the database must outlive its use as the main one; null goes back to the
// fallback.
void AssetDatabase::SetMain(AssetDatabase* database) { mainOverride = database; }

// Makes the cache key, so that different spellings of a path share one entry: "ropes/./a.json" and
// "ropes/x/../a.json" both become "ropes/a.json". It works on the text alone and does not look at
// the disk. An empty result means failure, with the reason in `error`.
std::string AssetDatabase::NormalisePath(std::string_view path, std::string& error) {
    if (path.empty()) {
        error = "empty asset path";
        return {};
    }
    std::filesystem::path p(path);
    if (p.is_absolute() || p.has_root_name()) {
        error = "asset path " + Quoted(path) + " must be relative to the assets folder";
        return {};
    }
    std::string key = p.lexically_normal().generic_string();
    // Normalising leaves a ".." that climbs out of the folder at the front, so testing the start
    // is enough: "a/../../b.json" becomes "../b.json" and is refused, while a name such as
    // "..a.json" passes. A trailing slash names a folder.
    if (key.empty() || key == "." || key == ".." || key.rfind("../", 0) == 0 || key.back() == '/') {
        error = "asset path " + Quoted(path) + " does not name a file inside the assets folder";
        return {};
    }
    return key;
}

void AssetDatabase::Clear() {
    // Destroys the cached assets and templates, so pointers obtained from earlier loads must no
    // longer be used. The path map goes with them because it is keyed by address, and a later
    // object could get the same one. It must not run during a load, which holds references to
    // entries.
    cache.clear();
    pathByObject.clear();
    layersLoaded = false;
}

// ---- reading files ---------------------------------------------------------------------------

bool AssetDatabase::ReadDocument(const std::string& key, Json& doc, std::vector<AssetProblem>& problems) {
    // Binary mode keeps the byte offsets in parse errors equal to those in the file.
    std::ifstream in(root / key, std::ios::binary);
    if (!in) {
        problems.push_back(MakeError(key, "", "cannot open the file (in " + root.generic_string() + ")"));
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    try {
        doc = Json::parse(text.str());
    } catch (const Json::parse_error& e) {
        problems.push_back(MakeError(key, "", "malformed JSON at byte " + std::to_string(e.byte) + ": " + e.what()));
        return false;
    } catch (const std::exception& e) {
        // Parsing can also throw other types, for instance out_of_range for a number too large for
        // a double.
        problems.push_back(MakeError(key, "", std::string("malformed JSON: ") + e.what()));
        return false;
    }
    return true;
}

// Shows the loop alone, without the files that led to it: with a, b and c on the stack and key b
// the text is "b -> c -> b".
std::string AssetDatabase::CycleText(const std::string& key) const {
    auto it = std::find(loadingStack.begin(), loadingStack.end(), key);
    std::string chain;
    for (; it != loadingStack.end(); ++it) chain += *it + " -> ";
    return chain + key;
}

std::unique_ptr<Asset> AssetDatabase::ReadAsset(const Json& doc, const std::string& file, std::vector<AssetProblem>& problems) {
    // The caller has already made sure that "$type" is a string; get_ref would throw on another
    // type.
    const std::string& typeName = doc["$type"].get_ref<const std::string&>();
    const AssetType* type = TypeRegistry::Instance().FindAsset(typeName);
    if (!type || !type->create) {
        problems.push_back(MakeError(file, "/$type", "unknown asset type " + Quoted(typeName)));
        return nullptr;
    }
    std::unique_ptr<Asset> asset = type->create();
    // Set before reading, so the path is already there when the reader and OnLoaded run.
    asset->SetAssetPath(file);
    std::vector<JsonError> errors;
    AssetFileContext context(*this);
    if (type->read) {
        JsonReader r(doc, file, "", &context, &errors);
        type->read(*asset, r);
    }
    std::vector<JsonError> warnings;
    // The finished asset is written back to learn which members its type knows; a member of the
    // file that the writer did not produce becomes a warning. "$type" is allowed by name, since it
    // belongs to the file format and not to the type.
    Json known = Json::object();
    if (type->write) {
        JsonWriter w(known);
        type->write(*asset, w);
    }
    FindUnknownMembers(doc, known, file, "", type->name, warnings, {"$type"});
    for (auto& e : errors) problems.push_back({ProblemLevel::ERROR, std::move(e)});
    for (auto& w : warnings) problems.push_back({ProblemLevel::WARNING, std::move(w)});
    // The messages were moved out above, but the vector keeps its size, so this test still holds.
    // Leaving here keeps OnLoaded from seeing a half-read asset.
    if (!errors.empty()) return nullptr;
    std::string err;
    if (!asset->OnLoaded(err)) {
        // A type may refuse without giving a reason; the fallback text makes sure the message is
        // not blank.
        problems.push_back(MakeError(file, "", err.empty() ? "rejected by " + type->name : err));
        return nullptr;
    }
    return asset;
}

// Fills the entry and reports through its problems alone; LoadEntry judges from them whether the
// load succeeded. `type` and `kind` are set as soon as they are known, so messages can name them.
void AssetDatabase::LoadFile(Entry& e, const std::string& key) {
    Json doc;
    if (!ReadDocument(key, doc, e.problems)) return;
    if (!doc.is_object()) {
        e.problems.push_back(MakeError(key, "", "expected an object with a \"$type\""));
        return;
    }
    auto typeIt = doc.find("$type");
    if (typeIt == doc.end()) {
        e.problems.push_back(MakeError(key, "", "missing \"$type\""));
        return;
    }
    if (!typeIt->is_string()) {
        e.problems.push_back(MakeError(key, "/$type", "expected a type name"));
        return;
    }
    e.type = typeIt->get<std::string>();
    if (e.type == "Template") {
        e.kind = Entry::Kind::TEMPLATE;
        auto rootIt = doc.find("root");
        // BuildTemplate indexes the const document with "root", which requires the member to
        // exist, so it is tested first.
        if (rootIt == doc.end()) {
            e.problems.push_back(MakeError(key, "", "a template needs a \"root\" object"));
            return;
        }
        e.root = BuildTemplate(key, doc, e.problems);
    } else if (e.type == "Scene") {
        e.kind = Entry::Kind::SCENE;
        // Being an error, this makes the entry fail: a scene never becomes something a reference
        // can point to.
        e.problems.push_back(MakeError(key, "/$type", "a scene is loaded into a running scene, not referred to"));
    } else {
        e.kind = Entry::Kind::ASSET;
        e.asset = ReadAsset(doc, key, e.problems);
    }
}

// Callers that can run during a load must look for the key on the loading stack first, because a
// file still being read is already in the cache and would be returned half built. A failed entry
// is returned as it is, without reading the file again until Clear.
AssetDatabase::Entry& AssetDatabase::LoadEntry(const std::string& key) {
    auto found = cache.find(key);
    if (found != cache.end()) return *found->second;
    // The entry lives behind a unique_ptr, so this reference stays good while nested loads add
    // entries of their own to the cache.
    Entry& e = *cache.emplace(key, std::make_unique<Entry>()).first->second;
    e.key = key;
    // On the stack just while the file is read, so that a reference leading back to it is seen as
    // a cycle.
    loadingStack.push_back(key);
    LoadFile(e, key);
    loadingStack.pop_back();
    // Warnings do not fail a load. No object and no error would leave the caller without a reason,
    // so one is added below.
    bool ok = !HasError(e.problems) && (e.asset || e.root);
    e.state = ok ? Entry::State::LOADED : Entry::State::FAILED;
    if (!ok) {
        e.asset.reset();
        e.root.reset();
        if (!HasError(e.problems)) e.problems.push_back(MakeError(key, "", "nothing was loaded"));
    }
    // Lets PathOf go from an object back to its file. For a template just the root is recorded,
    // not its children.
    if (e.asset) pathByObject[e.asset.get()] = key;
    if (e.root) pathByObject[e.root.get()] = key;
    return e;
}

void AssetDatabase::Report(Entry& e) {
    // The entry's problems are logged once, however often the file is asked for afterwards.
    if (e.reported) return;
    e.reported = true;
    LogProblems(e.problems);
}

// ---- public loads ----------------------------------------------------------------------------

LoadResult<Asset> AssetDatabase::LoadAsset(std::string_view path, const std::type_info& wanted,
                                           JsonReadContext::TypeTest fits, bool log) {
    LoadResult<Asset> result;
    std::string error;
    std::string key = NormalisePath(path, error);
    if (key.empty()) {
        result.problems.push_back(MakeError(std::string(path), "", error));
    } else if (std::find(loadingStack.begin(), loadingStack.end(), key) != loadingStack.end()) {
        // A cycle is the fault of this request, not of the cached entry, so it goes into the
        // result alone.
        result.problems.push_back(MakeError(key, "", "reference cycle: " + CycleText(key)));
    } else {
        Entry& e = LoadEntry(key);
        if (e.state == Entry::State::FAILED) {
            if (log) Report(e);
            result.problems = e.problems;
            return result;
        }
        result.problems = e.problems;  // warnings
        if (e.kind != Entry::Kind::ASSET) {
            // A wrong kind or type is also kept out of the entry: the same file may be right for
            // another caller, who must still get it.
            result.problems.push_back(MakeError(key, "/$type", "is a " + e.type + ", not a definition asset"));
        } else if (fits && !fits(*e.asset)) {
            result.problems.push_back(MakeError(key, "/$type", "is a " + e.type + ", not a " + TypeDisplayName(wanted)));
        } else {
            result.value = e.asset.get();
            if (log) Report(e);
            return result;
        }
    }
    if (log) LogProblems(result.problems);
    return result;
}

// Same steps as LoadAsset, but for templates. The root it returns is the cached one, shared by
// everyone who asks for this path.
LoadResult<SceneObject> AssetDatabase::LoadTemplateEntry(std::string_view path, bool log) {
    LoadResult<SceneObject> result;
    std::string error;
    std::string key = NormalisePath(path, error);
    if (key.empty()) {
        result.problems.push_back(MakeError(std::string(path), "", error));
    } else if (std::find(loadingStack.begin(), loadingStack.end(), key) != loadingStack.end()) {
        result.problems.push_back(MakeError(key, "", "cyclic nesting: " + CycleText(key)));
    } else {
        Entry& e = LoadEntry(key);
        result.problems = e.problems;
        if (e.state == Entry::State::FAILED) {
            if (log) Report(e);
            return result;
        }
        if (e.kind == Entry::Kind::TEMPLATE) {
            result.value = e.root.get();
            if (log) Report(e);
            return result;
        }
        result.problems.push_back(MakeError(key, "/$type", "is a " + e.type + ", not a template"));
    }
    if (log) LogProblems(result.problems);
    return result;
}

SceneObject* AssetDatabase::LoadTemplate(std::string_view path) { return LoadTemplateEntry(path, true).value; }
LoadResult<SceneObject> AssetDatabase::TryLoadTemplate(std::string_view path) { return LoadTemplateEntry(path, false); }

// Serves references met while another file is being read. Any failure becomes one line of text for
// the place that refers to it: just the first error of the target is quoted, and the two text
// arguments fit the wording to the kind of reference.
AssetDatabase::Entry* AssetDatabase::ReferencedEntry(std::string_view path, const char* cycleText, const char* loadText,
                                                     std::string& error) {
    std::string key = NormalisePath(path, error);
    if (key.empty()) return nullptr;
    if (std::find(loadingStack.begin(), loadingStack.end(), key) != loadingStack.end()) {
        // The brackets matter: they build a std::string first, as two plain character pointers
        // cannot be added.
        error = cycleText + (": " + CycleText(key));
        return nullptr;
    }
    Entry& e = LoadEntry(key);
    if (e.state == Entry::State::FAILED) {
        const AssetProblem* p = FirstError(e.problems);
        error = loadText + (" " + Quoted(key)) + ": " + (p ? p->ToString() : std::string("failed"));
        return nullptr;
    }
    return &e;
}

const SceneObject* AssetDatabase::NestedTemplate(std::string_view path, std::string& error) {
    Entry* e = ReferencedEntry(path, "cyclic nesting", "cannot load template", error);
    if (!e) return nullptr;
    if (e->kind != Entry::Kind::TEMPLATE) {
        error = Quoted(e->key) + " is a " + e->type + ", not a template";
        return nullptr;
    }
    return e->root.get();
}

Object* AssetDatabase::ResolvePath(std::string_view path, const std::type_info& wanted, JsonReadContext::TypeTest fits,
                                   std::string& error) {
    Entry* found = ReferencedEntry(path, "reference cycle", "cannot load", error);
    if (!found) return nullptr;
    Entry& e = *found;
    const std::string& key = e.key;
    // Without a test function the dynamic type must be exactly `wanted`; a derived class does not
    // match.
    auto matches = [&](const Object& o) { return fits ? fits(o) : typeid(o) == wanted; };
    if (e.kind == Entry::Kind::ASSET) {
        if (!fits || fits(*e.asset)) return e.asset.get();
        error = Quoted(key) + " is a " + e.type + ", not a " + TypeDisplayName(wanted);
        return nullptr;
    }
    // A loaded entry that is not an asset is a template, so `root` is set here.
    SceneObject& r = *e.root;
    // The root object itself is tried first, then its components in order, and the first match
    // wins. Children are not searched.
    if (matches(r)) return &r;
    for (size_t i = 0; i < r.ComponentCount(); ++i)
        if (matches(r.ComponentAt(i))) return &r.ComponentAt(i);
    error = "the root of template " + Quoted(key) + " has no " + TypeDisplayName(wanted);
    return nullptr;
}

std::unique_ptr<SceneObject> AssetDatabase::ParseTemplate(std::string_view text, std::string_view file,
                                                          std::vector<AssetProblem>& problems) {
    // The name is used as given, for messages and for the loading stack. The result belongs to the
    // caller and does not enter the cache.
    std::string key(file);
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::parse_error& e) {
        problems.push_back(MakeError(key, "", "malformed JSON at byte " + std::to_string(e.byte) + ": " + e.what()));
        return nullptr;
    }
    if (!doc.is_object() || doc.value("$type", std::string()) != "Template" || !doc.contains("root")) {
        problems.push_back(MakeError(key, "", "expected {\"$type\": \"Template\", \"root\": {...}}"));
        return nullptr;
    }
    // A nested reference to this same name is then reported as a cycle.
    loadingStack.push_back(key);
    std::unique_ptr<SceneObject> built = BuildTemplate(key, doc, problems);
    loadingStack.pop_back();
    return built;
}

std::unique_ptr<SceneObject> AssetDatabase::BuildTemplate(const std::string& key, const Json& doc,
                                                          std::vector<AssetProblem>& problems) {
    TemplateReader reader(*this, key);
    std::unique_ptr<SceneObject> built = reader.Build(doc["root"], "/root");
    // Finish comes before the question about errors, so that whatever it reports still counts.
    reader.Finish();
    const bool failed = reader.HasErrors() || !built;
    std::vector<AssetProblem> found = reader.TakeProblems();
    problems.insert(problems.end(), found.begin(), found.end());
    // Added after `failed` was settled: an unknown member is a warning and does not refuse the
    // template.
    WarnUnknownMembers(doc, key, "a template", {"$type", "root"}, problems);
    if (failed) return nullptr;
    return built;
}

// ---- scenes ----------------------------------------------------------------------------------

bool AssetDatabase::BuildSceneObjects(const std::string& key, const Json& doc,
                                      std::vector<std::unique_ptr<SceneObject>>& built, std::vector<AssetProblem>& problems) {
    if (!doc.is_object() || !doc.contains("$type")) {
        problems.push_back(MakeError(key, "", "missing \"$type\""));
        return false;
    }
    if (doc["$type"] != "Scene") {
        problems.push_back(MakeError(key, "/$type", "expected \"Scene\""));
        return false;
    }
    auto objects = doc.find("objects");
    if (objects == doc.end() || !objects->is_array()) {
        // A missing member has no place of its own to point at, so the message then refers to the
        // whole file.
        problems.push_back(MakeError(key, objects == doc.end() ? "" : "/objects", "a scene needs an \"objects\" array"));
        return false;
    }
    loadingStack.push_back(key);
    TemplateReader reader(*this, key);
    // An object that cannot be built is passed over and the rest are still read, so one run
    // reports the problems of them all.
    for (size_t i = 0; i < objects->size(); ++i)
        if (auto o = reader.Build((*objects)[i], "/objects/" + std::to_string(i))) built.push_back(std::move(o));
    reader.Finish();
    loadingStack.pop_back();
    bool failed = reader.HasErrors();
    std::vector<AssetProblem> found = reader.TakeProblems();
    problems.insert(problems.end(), found.begin(), found.end());
    WarnUnknownMembers(doc, key, "a scene", {"$type", "objects"}, problems);
    // All or nothing: after an error the objects that did get built are dropped too, so no part of
    // a scene is used.
    if (failed) built.clear();
    return !failed;
}

LoadResult<Scene> AssetDatabase::LoadSceneImpl(std::string_view path, Scene& scene, std::vector<SceneObject*>* placed, bool log) {
    LoadResult<Scene> result;
    std::string error;
    std::string key = NormalisePath(path, error);
    std::vector<std::unique_ptr<SceneObject>> built;
    Json doc;
    auto finish = [&]() {
        if (log) LogProblems(result.problems);
        return result;
    };
    if (key.empty()) {
        result.problems.push_back(MakeError(std::string(path), "", error));
        return finish();
    }
    if (!ReadDocument(key, doc, result.problems)) return finish();
    // The scene is untouched up to this point, so a file that cannot be read or built leaves it as
    // it was.
    if (!BuildSceneObjects(key, doc, built, result.problems)) return finish();

    // Every top-level object goes in switched off first, so that no creation hook runs before
    // all of them are in the scene; then they are switched on in file order.
    std::vector<bool> wasActive;
    // Borrowed pointers, in file order and parallel to `wasActive`; the objects pass to the scene
    // in Adopt.
    std::vector<SceneObject*> roots;
    for (auto& o : built) {
        wasActive.push_back(o->IsSelfActive());
        o->SetActive(false);
        roots.push_back(scene.Adopt(std::move(o)));
    }
    // An object that the file has switched off stays off.
    for (size_t i = 0; i < roots.size(); ++i)
        if (wasActive[i]) roots[i]->SetActive(true);
    // Appended after whatever the caller's list already holds, switched-off objects included.
    if (placed) placed->insert(placed->end(), roots.begin(), roots.end());
    result.value = &scene;
    return finish();
}

bool AssetDatabase::LoadScene(std::string_view path, Scene& scene, std::vector<SceneObject*>* placed) {
    return LoadSceneImpl(path, scene, placed, true).value != nullptr;
}

LoadResult<Scene> AssetDatabase::TryLoadScene(std::string_view path, Scene& scene, std::vector<SceneObject*>* placed) {
    return LoadSceneImpl(path, scene, placed, false);
}

// ---- layers, naming --------------------------------------------------------------------------

void AssetDatabase::LoadLayers() {
    if (layersLoaded) return;
    // Set before the file is read, so a missing or faulty one is not tried again on every lookup;
    // Clear allows another attempt.
    layersLoaded = true;
    std::error_code ec;
    // The error code form of exists does not throw; without the file the layers stay as they are.
    if (std::filesystem::exists(root / LAYERS_FILE, ec)) Layers::Load((root / LAYERS_FILE).string());
}

int AssetDatabase::LayerIndex(std::string_view name) {
    LoadLayers();
    return Layers::NameToLayer(name);
}

std::string AssetDatabase::PathOf(const Object& object) const {
    if (auto it = pathByObject.find(&object); it != pathByObject.end()) return it->second;
    // A component is not recorded itself, so it answers with the path of its scene object. Objects
    // below a template's root are unknown to the map and give an empty string.
    if (auto* c = dynamic_cast<const Component*>(&object); c && c->GetSceneObjectPtr())
        if (auto it = pathByObject.find(c->GetSceneObjectPtr()); it != pathByObject.end()) return it->second;
    return {};
}

// ---- validation ------------------------------------------------------------------------------

void AssetDatabase::AddCheck(std::string type, AssetCheck check) {
    // Several checks may be added for one type and run in the order they were added; an empty
    // function is ignored.
    if (check) checks[std::move(type)].push_back(std::move(check));
}

// A second call for the same path replaces the first. An empty check is kept and merely marks the
// file as known.
void AssetDatabase::AddPlainDataFile(std::string path, AssetCheck check) { plainData[std::move(path)] = std::move(check); }

void AssetDatabase::ValidateFile(const std::string& key, std::vector<AssetProblem>& out) {
    Json doc;
    if (!ReadDocument(key, doc, out)) return;
    // Handed to the checks with pointers to the document and objects of this call or the cache, so
    // a check must not keep it.
    CheckedFile file;
    file.path = key;
    file.document = &doc;
    auto runChecks = [&](const std::string& type) {
        file.type = type;
        if (auto it = checks.find(type); it != checks.end())
            for (const AssetCheck& check : it->second) check(file, out);
    };
    auto typeIt = doc.is_object() ? doc.find("$type") : doc.end();
    if (typeIt == doc.end()) {
        auto plain = plainData.find(key);
        if (plain == plainData.end()) return;  // not an asset of ours (or not yet known)
        file.type = key;
        if (plain->second) plain->second(file, out);
        // Checks added with AddCheck under the file's path instead of a type name run as well.
        runChecks(key);
        return;
    }
    if (!typeIt->is_string()) {
        out.push_back(MakeError(key, "/$type", "expected a type name"));
        return;
    }
    const std::string type = typeIt->get<std::string>();
    if (type == "Scene") {
        // Built just for the checks and destroyed on return; the objects are never put into a
        // scene.
        std::vector<std::unique_ptr<SceneObject>> built;
        if (!BuildSceneObjects(key, doc, built, out)) return;
        for (auto& o : built) file.sceneObjects.push_back(o.get());
        runChecks(type);
        return;
    }
    // Types the registry knows take the normal load below. So does an unknown type without checks,
    // which LoadEntry then reports as unknown.
    if (type != "Template" && !TypeRegistry::Instance().FindAsset(type) && checks.count(type)) {
        runChecks(type);  // a kind of file another layer reads itself
        return;
    }
    // Uses the cache, so a file already loaded through a reference is not built twice, and its
    // stored problems are copied to the report here.
    Entry& e = LoadEntry(key);
    out.insert(out.end(), e.problems.begin(), e.problems.end());
    if (e.state != Entry::State::LOADED) return;
    file.asset = e.asset.get();
    file.templateRoot = e.root.get();
    runChecks(type);
}

std::vector<AssetProblem> AssetDatabase::ValidateAll() {
    std::vector<AssetProblem> out;
    std::vector<std::string> files;
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) {
        out.push_back(MakeError(root.generic_string(), "", "the assets folder does not exist"));
        return out;
    }
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec); !ec && it != std::filesystem::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        // Relative with forward slashes, the same form as the keys NormalisePath makes.
        files.push_back(it->path().lexically_relative(root).generic_string());
    }
    // If listing breaks off, the files found so far are still validated.
    if (ec) out.push_back(MakeError(root.generic_string(), "", "cannot list the assets folder: " + ec.message()));
    // Directory order is unspecified; sorting gives the same report on every machine.
    std::sort(files.begin(), files.end());
    for (const std::string& key : files) ValidateFile(key, out);
    return out;
}

// ---- free helpers ----------------------------------------------------------------------------

void LogProblems(const std::vector<AssetProblem>& problems) {
    for (const AssetProblem& p : problems) {
        if (p.IsError()) Log::Error(p.ToString());
        else Log::Warning(p.ToString());
    }
}

// Prefers the registered name, the one data files use, and falls back to the C++ name without its
// "engine::" prefix, whose length is 8.
std::string TypeDisplayName(const std::type_info& info) {
    const TypeRegistry& registry = TypeRegistry::Instance();
    if (const AssetType* a = registry.FindAsset(info)) return a->name;
    if (const ComponentType* c = registry.Find(info)) return c->name;
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : info.name();
    // The demangler allocates its result with malloc, so it is freed here, after the copy; freeing
    // null does nothing.
    std::free(demangled);
    if (name.rfind("engine::", 0) == 0) name = name.substr(8);
    return name;
}

}  // namespace engine
