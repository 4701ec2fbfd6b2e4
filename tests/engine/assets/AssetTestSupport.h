/*
 * Gives the asset tests types with fields of many kinds, and a fixture that turns strings into
 * files on disk and loads them through a real database. Each type lists its fields in a Visit
 * template, and loading and writing both follow that list. A test writes its files first, then
 * asks db for them, and gets back either an object or problems, which Errors, Warnings and Join
 * sort and print. SetUp registers the names that files use in "$type", so it has to run before the
 * first load.
 */
#pragma once
// Test-only components and definition assets, and a fixture that writes a tiny assets folder
// into a fresh temporary directory for each test.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AnimationCurve.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Registration.h"
#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "support/TempFolder.h"

namespace assets_test {

using namespace engine;

// A plain record, not an Asset: it has no "$type" and is read in place as a member of its owner,
// so a mistake inside it is reported under the owner's path, such as /walk/camFollow.
struct WalkDef {
    float maxMoveSpeed = 7.f;
    bool camFollow = false;
    template <class V> void Visit(V& v) {
        v("maxMoveSpeed", maxMoveSpeed);
        v("camFollow", camFollow);
    }
};

class TuningDef : public Asset {
public:
    float delay = 1.2f;
    int count = 0;
    std::string label = "green";
    WalkDef walk;
    std::vector<int> steps;
    AnimationCurve curve;
    Ref<TuningDef> next;
    Ref<SceneObject> racer;  // a template to spawn
    // The order here is the order of members in written JSON, which one test compares as exact
    // text. Moving a line changes that text.
    template <class V> void Visit(V& v) {
        v("delay", delay);
        v("count", count);
        v("label", label);
        v("walk", walk);
        v("steps", steps);
        v("curve", curve);
        v("next", next);
        v("racer", racer);
    }
};

class SpecialTuningDef : public TuningDef {
public:
    bool special = false;
    template <class V> void Visit(V& v) {
        // Base fields come first. Without this call "count" in a SpecialTuningDef file would not
        // reach the object.
        TuningDef::Visit(v);
        v("special", special);
    }
};

class OtherDef : public Asset {
public:
    int value = 0;
    template <class V> void Visit(V& v) { v("value", value); }
    // Runs after the fields are read, since it judges value. Returning false turns a well-formed
    // file into a failed load, with error as the message.
    bool OnLoaded(std::string& error) override {
        if (value < 0) {
            error = "value must not be negative";
            return false;
        }
        return true;
    }
};

/// Abstract-ish base that is never registered: fields of this type must still resolve.
class Shape : public Component {
public:
    float radius = 1.f;
};

class Ball : public Shape {
public:
    // Shape has no Visit, so the inherited radius is listed here.
    template <class V> void Visit(V& v) { v("radius", radius); }
};

class Marker : public Component {
public:
    int value = 0;
    template <class V> void Visit(V& v) { v("value", value); }
};

/// Records what it could see when its creation hook ran.
class Probe : public Component {
public:
    float speed = 0.f;
    Ref<SceneObject> target;
    Ref<Probe> buddy;
    Ref<Transform> anchor;
    Ref<Marker> marker;
    Ref<Shape> shape;
    Ref<TuningDef> tuning;
    Ref<SceneObject> spawn;
    Ref<Marker> spawnMarker;
    std::vector<Ref<SceneObject>> list;

    // Observations (not serialised).
    bool created = false;
    // Two separate facts: the reference may already point at the buddy while the buddy is not yet
    // in a scene.
    bool buddyWiredAtCreate = false;
    bool buddyInSceneAtCreate = false;
    size_t rootsAtCreate = 0;
    // Shared by all probes and not owned. A test points it at a local vector and must set it back
    // to null before that vector goes away.
    static inline std::vector<std::string>* createLog = nullptr;

    template <class V> void Visit(V& v) {
        v("speed", speed);
        v("target", target);
        v("buddy", buddy);
        v("anchor", anchor);
        v("marker", marker);
        v("shape", shape);
        v("tuning", tuning);
        v("spawn", spawn);
        v("spawnMarker", spawnMarker);
        v("list", list);
    }

protected:
    void OnCreate() override {
        created = true;
        buddyWiredAtCreate = buddy.Get() != nullptr;
        buddyInSceneAtCreate = buddy.Get() && buddy->GetScene() != nullptr;
        // Stays 0 when the hook runs outside a scene.
        rootsAtCreate = GetScene() ? GetScene()->RootCount() : 0;
        if (createLog) createLog->push_back(Name());
    }
};

// Called from every SetUp, so it repeats within one process. Shape is left out on purpose.
inline void RegisterTestTypes() {
    RegisterCoreTypes();
    RegisterAssetTypes();
    TypeRegistry& r = TypeRegistry::Instance();
    r.RegisterAsset<TuningDef>("TuningDef");
    r.RegisterAsset<SpecialTuningDef>("SpecialTuningDef");
    r.RegisterAsset<OtherDef>("OtherDef");
    r.Register<Ball>("Ball");
    r.Register<Marker>("Marker");
    r.Register<Probe>("Probe");
}

/// A fresh assets folder per test, and a database over it.
class AssetFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestTypes();
        db = std::make_unique<AssetDatabase>(folder);
    }
    void TearDown() override {
        // The database goes first, while the folder it was opened on still exists; temp is a
        // member and is removed only after TearDown.
        db.reset();
        Layers::ResetToDefaults();  // a folder's layers.json becomes the engine's table
    }
    void Write(const std::string& path, const std::string& text) { temp.Write(path, text); }
    static std::vector<AssetProblem> Errors(const std::vector<AssetProblem>& problems) {
        std::vector<AssetProblem> out;
        for (const AssetProblem& p : problems)
            if (p.IsError()) out.push_back(p);
        return out;
    }
    static std::string Join(const std::vector<AssetProblem>& problems) {
        std::string out;
        for (const AssetProblem& p : problems) out += (p.IsError() ? "error: " : "warning: ") + p.ToString() + "\n";
        return out;
    }
    static std::vector<AssetProblem> Warnings(const std::vector<AssetProblem>& problems) {
        std::vector<AssetProblem> out;
        for (const AssetProblem& p : problems)
            if (!p.IsError()) out.push_back(p);
        return out;
    }

    // Must be declared before folder, which is a reference bound to temp.path. Members are
    // destroyed in reverse order, so a db still held would also go before the folder.
    tr::test::TempFolder temp{"tr-assets"};
    const std::filesystem::path& folder = temp.path;
    std::unique_ptr<AssetDatabase> db;
};

}  // namespace assets_test
