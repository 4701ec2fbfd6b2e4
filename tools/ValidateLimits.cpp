// The validator's limits: numbers in templates and definitions that load fine but make no sense
// (a negative cable length, a grid of 70000 x 70000 positions), position generators that feed
// on themselves, and transitions whose step could never complete. See Validate.h for the list.
#include "tools/ValidateLimits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <set>
#include <string_view>

#include "game/core/CoreDef.h"
#include "game/levels/CachedPositionsDef.h"
#include "game/levels/PositionsDef.h"
#include "game/levels/PositionsGrid.h"
#include "game/levels/RandomizedPositions.h"
#include "game/levels/SpawnAtPosition.h"
#include "game/levels/Transition.h"
#include "game/race/NewAnchorTrigger.h"
#include "tools/TemplateWalk.h"

namespace tools {
namespace {

using engine::AssetProblem;
using engine::Json;
using engine::SceneObject;

void Add(Problems& out, engine::ProblemLevel level, const std::string& file, const std::string& pointer, std::string message) {
    AssetProblem p;
    p.level = level;
    p.where = {file, pointer, std::move(message)};
    out.push_back(std::move(p));
}
void Error(Problems& out, const std::string& file, const std::string& pointer, std::string message) {
    Add(out, engine::ProblemLevel::ERROR, file, pointer, std::move(message));
}

std::string Number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", v);
    return buffer;
}

// ---- ranges of single fields ---------------------------------------------------------------

struct FieldLimit {
    std::string_view type;   // component or record type as written in "$type" (or "*" for any)
    std::string_view field;
    double low, high;
    std::string_view what;   // what the number is, for the message
};

// Far past anything a designer needs, well inside what the game computes with.
constexpr double MAX_WORLD = 1000.0;         // world units: a section is some 100 long
constexpr double MAX_COUNT = PositionsDef::MAX_SPAWN_POSITIONS;
constexpr double MAX_WEIGHT = 1000000.0;     // pool weights; their sum must stay far inside 32 bits
constexpr double MAX_DIFFICULTY = 1000.0;

constexpr FieldLimit FIELD_LIMITS[] = {
    {"NewAnchorTrigger", "lengthNewAnchor", 0.01, MAX_WORLD, "the cable length a socket grants"},
    {"PickupLength", "lengthToAdd", 0.0, MAX_WORLD, "the cable length a pickup adds"},
    {"Section", "difficulty", 0.0, MAX_DIFFICULTY, "a difficulty"},
    {"SphereCollider", "radius", 0.0, MAX_WORLD, "a radius"},
    {"CapsuleCollider", "radius", 0.0, MAX_WORLD, "a radius"},
    {"CapsuleCollider", "height", 0.0, MAX_WORLD, "a height"},
    {"PositionsPoisson", "maxRadius", 0.0, MAX_WORLD, "a radius"},
    {"PositionsPoisson", "spaceBetweenPositions", 0.01, MAX_WORLD, "the space between positions"},
    {"PositionsGrid", "xCount", 0.0, MAX_COUNT, "a count of positions"},
    {"PositionsGrid", "zCount", 0.0, MAX_COUNT, "a count of positions"},
    {"PositionsGrid", "spacing", -MAX_WORLD, MAX_WORLD, "a spacing"},
    {"PositionsLineBehind", "xCount", 1.0, MAX_COUNT, "a count of positions per row"},
    {"PositionsLineBehind", "spacing", -MAX_WORLD, MAX_WORLD, "a spacing"},
    {"PositionsPyramidalStairs", "maxZBack", 0.0, 100.0, "a count of steps"},
    {"PositionsPyramidalStairs", "xSpacing", 0.01, MAX_WORLD, "a spacing"},
    {"PositionsPyramidalStairs", "ySpacing", -MAX_WORLD, MAX_WORLD, "a spacing"},
    {"PositionsPyramidalStairs", "zSpacing", 0.01, MAX_WORLD, "a spacing"},
    {"PositionsForceCount", "forceCount", 0.0, MAX_COUNT, "a count of positions"},
    {"PositionsSpiral", "minDistance", -MAX_WORLD, MAX_WORLD, "a distance"},
    {"PositionsSpiral", "distancePerIndex", -MAX_WORLD, MAX_WORLD, "a distance"},
    {"PositionsRandomCircle", "distanceGain", -MAX_WORLD, MAX_WORLD, "a distance"},
    {"*", "weight", 0.0, MAX_WEIGHT, "a weight"},
    {"LevelDef", "levelCount", 0.0, 1000000.0, "a count of levels"},
    {"LevelDef", "sectionCount", 0.0, 100.0, "a count of sections"},
    {"DifficultyPoolElem", "element", 0.0, MAX_DIFFICULTY, "a difficulty"},
};

/// Every number of `value` (a number, or an array of numbers: vectors) against the limit.
void CheckNumber(const FieldLimit& limit, const Json& value, const std::string& file, const std::string& pointer, Problems& out) {
    auto check = [&](const Json& v, const std::string& ptr) {
        if (!v.is_number()) return;  // the reader reports wrong types
        const double d = v.get<double>();
        if (d >= limit.low && d <= limit.high) return;
        Error(out, file, ptr,
              std::string(limit.what) + " of " + Number(d) + " makes no sense here: expected " + Number(limit.low) + " to " +
                  Number(limit.high));
    };
    if (value.is_array())
        for (size_t i = 0; i < value.size(); ++i) check(value[i], pointer + "/" + std::to_string(i));
    else
        check(value, pointer);
}

/// The limited fields of one record of type `type` written as `fields`, and of the records
/// nested inside it (pool rows, level definitions), by walking the JSON.
void CheckFields(std::string_view type, const Json& fields, const std::string& file, const std::string& pointer, Problems& out) {
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const std::string ptr = pointer + "/" + engine::JsonReader::Escape(it.key());
            for (const FieldLimit& limit : FIELD_LIMITS)
                if ((limit.type == type || limit.type == "*") && limit.field == it.key()) CheckNumber(limit, it.value(), file, ptr, out);
            // Records inside records: rows of pools and level definitions carry no "$type".
            std::string_view inner = it.key() == "levels"                                             ? "LevelDef"
                                     : it.key() == "randomDiffPool" || it.key() == "randomDiffPoolAlt" ? "DifficultyPoolElem"
                                                                                                       : "";
            if (it.value().is_array())
                for (size_t i = 0; i < it.value().size(); ++i)
                    if (it.value()[i].is_object()) CheckFields(inner, it.value()[i], file, ptr + "/" + std::to_string(i), out);
        }
    }
}

/// Components and override blocks of every object of a template or scene file.
void WalkComponents(const Json& node, const std::string& file, const std::string& pointer, Problems& out) {
    ForEachComponentJson(node, pointer, [&](std::string_view type, const Json& fields, const std::string& ptr, bool) {
        CheckFields(type, fields, file, ptr, out);
    });
}

// ---- built components ----------------------------------------------------------------------

/// The generator `g` feeds on (its source), or null.
PositionsDef* SourceOf(const PositionsDef& g) {
    if (auto* r = dynamic_cast<const RandomizedPositions*>(&g)) return r->source.Get();
    if (auto* c = dynamic_cast<const CachedPositionsDef*>(&g)) return c->sourcePositions.Get();
    return nullptr;
}
const char* SourceField(const PositionsDef& g) {
    return dynamic_cast<const RandomizedPositions*>(&g) ? "source" : "sourcePositions";
}

std::string Describe(const PositionsDef& g) { return engine::Quoted(g.GetSceneObject().Name()) + " (" + g.TypeName() + ")"; }

void CheckGenerator(const PositionsDef& g, const std::string& file, const std::string& pointer, Problems& out) {
    // A source that leads back: the generator yields nothing sensible, and spawns nothing.
    if (dynamic_cast<const RandomizedPositions*>(&g) || dynamic_cast<const CachedPositionsDef*>(&g)) {
        std::vector<const PositionsDef*> chain{&g};
        for (const PositionsDef* s = SourceOf(g); s; s = SourceOf(*s)) {
            if (std::find(chain.begin(), chain.end(), s) != chain.end()) {
                std::string path;
                for (const PositionsDef* c : chain) path += c->GetSceneObject().Name() + " -> ";
                Error(out, file, pointer + "/" + SourceField(g),
                      "the source of " + Describe(g) + " leads back to itself (" + path + s->GetSceneObject().Name() +
                          "): it has no positions to give");
                break;
            }
            chain.push_back(s);
        }
        if (!SourceOf(g))
            Error(out, file, pointer + "/" + SourceField(g), "the generator " + Describe(g) + " has no source");
    }
    if (auto* grid = dynamic_cast<const PositionsGrid*>(&g)) {
        // Each side past the limit is already reported by its field.
        const std::int64_t count = static_cast<std::int64_t>(grid->xCount) * grid->zCount;
        if (grid->xCount <= MAX_COUNT && grid->zCount <= MAX_COUNT && count > PositionsDef::MAX_SPAWN_POSITIONS)
            Error(out, file, pointer,
                  "a grid of " + std::to_string(grid->xCount) + " x " + std::to_string(grid->zCount) + " = " + std::to_string(count) +
                      " positions; a spawner places at most " + std::to_string(PositionsDef::MAX_SPAWN_POSITIONS));
    }
}

void CheckSpawner(const SpawnAtPosition& s, const std::string& file, const std::string& pointer, Problems& out) {
    PositionsDef* g = s.positions.Get();
    if (!g) {
        Error(out, file, pointer + "/positions", "the spawner has no position generator");
        return;
    }
    // Counting walks the sources; a cycle, or a grid too large, is reported on the generator.
    std::set<const PositionsDef*> seen;
    for (const PositionsDef* c = g; c; c = SourceOf(*c))
        if (!seen.insert(c).second || dynamic_cast<const PositionsGrid*>(c)) return;
    const int count = g->GetMaxCount();
    if (count == PositionsDef::UNBOUNDED)
        Add(out, engine::ProblemLevel::WARNING, file, pointer + "/positions",
            "the spawner's generator " + Describe(*g) + " is unbounded: it spawns nothing (put it behind a CachedPositionsDef)");
    else if (count > PositionsDef::MAX_SPAWN_POSITIONS)
        Error(out, file, pointer + "/positions",
              "the spawner's generator " + Describe(*g) + " has " + std::to_string(count) + " positions; a spawner places at most " +
                  std::to_string(PositionsDef::MAX_SPAWN_POSITIONS));
}

void CheckTransition(const Transition& t, const std::string& file, const std::string& pointer, Problems& out) {
    for (size_t i = 0; i < t.anchors.size(); ++i)
        for (size_t k = 0; k < i; ++k)
            if (t.anchors[i].Get() && t.anchors[i].Get() == t.anchors[k].Get()) {
                Error(out, file, pointer + "/anchors/" + std::to_string(i),
                      "socket " + engine::Quoted(t.anchors[i].Get()->GetSceneObject().Name()) + " is listed again (first at /anchors/" +
                          std::to_string(k) + "): the step needs every listed socket taken, so it could never complete");
                break;
            }
}

}  // namespace

void CheckLimits(const engine::CheckedFile& f, Problems& out) {
    if (!f.document) return;
    const Json& doc = *f.document;
    if (f.asset) {
        CheckFields(f.type, doc, f.path, "", out);
        return;
    }
    if (doc.contains("root")) WalkComponents(doc["root"], f.path, "/root", out);
    if (auto objects = doc.find("objects"); objects != doc.end() && objects->is_array())
        for (size_t i = 0; i < objects->size(); ++i) WalkComponents((*objects)[i], f.path, "/objects/" + std::to_string(i), out);
    if (!f.templateRoot || !doc.contains("root")) return;
    WalkPlain(*f.templateRoot, doc["root"], "/root", [&](const SceneObject& object, const Json& node, const std::string& pointer) {
        auto comps = node.find("components");
        if (comps == node.end() || !comps->is_array()) return;
        for (size_t i = 0; i < comps->size(); ++i) {
            const engine::Component* c = BuiltComponent(object, i);
            const std::string ptr = pointer + "/components/" + std::to_string(i);
            if (auto* g = dynamic_cast<const PositionsDef*>(c)) CheckGenerator(*g, f.path, ptr, out);
            if (auto* s = dynamic_cast<const SpawnAtPosition*>(c)) CheckSpawner(*s, f.path, ptr, out);
            if (auto* t = dynamic_cast<const Transition*>(c)) CheckTransition(*t, f.path, ptr, out);
        }
    });
}

}  // namespace tools
