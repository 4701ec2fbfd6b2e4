/*
 * Finds mistakes in a pack's templates, scenes, game definition and progression, then prints them
 * as a report with an exit status. RunValidate calls ValidatePack, which has AddGameChecks
 * register a callback per asset kind before the database's ValidateAll runs. The template checks
 * read two views of one file side by side: the built objects show whether references resolved and
 * what values they hold, while the JSON gives the pointer that a message names. Findings are
 * appended to a list that is passed along, so one bad entry does not hide the next. The template
 * and scene checks share one set of colour names, loaded on first use; when it can't be loaded,
 * colour checks are skipped and the other checks still run.
 */
#include "tools/Validate.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <spdlog/fmt/fmt.h>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/core/CoreDef.h"
#include "game/core/CoreController.h"
#include "game/levels/Section.h"
#include "game/levels/SectionBuilder.h"
#include "game/levels/Transition.h"
#include "game/race/DoorTrigger.h"
#include "game/race/NewAnchorTrigger.h"
#include "game/race/StartMarker.h"
#include "game/race/WinMarker.h"
#include "tools/ProblemChain.h"
#include "tools/TemplateWalk.h"
#include "tools/ValidateABTests.h"
#include "tools/ValidateLimits.h"

namespace tools {
namespace {

using engine::AssetProblem;
using engine::Json;
using engine::SceneObject;

// These are exact counts, not minimums: a start part with three or five active markers is reported
// just like one with none, and the same goes for the sockets of a transition below.
constexpr int START_MARKERS = 4;
constexpr size_t TO3_SOCKETS = 3;
constexpr size_t TO2_SOCKETS = 2;

// Whatever is reported through here is an error, never a warning, so a single call is enough to
// make RunValidate return 1. The pointer is a JSON pointer into the file; an empty one stands for
// the file as a whole.
void Add(Problems& out, const std::string& file, const std::string& pointer, std::string message) {
    AssetProblem p;
    p.level = engine::ProblemLevel::ERROR;
    p.where = {file, pointer, std::move(message)};
    out.push_back(std::move(p));
}

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

/// Picks fields out of a Visit list by name: the builder keeps its candidate lists private, and
/// the visitor is the one public way to read them.
template <class F>
struct FieldPicker {
    // Compared by content with the name that Visit passes, so it must be spelled exactly as there,
    // odd spellings included.
    std::string_view wanted;
    // Stays null when no field has both the wanted name and the exact type F. Once set, it points
    // into the visited object and is valid only as long as that object is.
    const F* found = nullptr;
    template <class T> void operator()(const char* name, T& field) {
        // The type test has to be made at compile time: Visit calls this operator for fields of
        // many types, and taking the address of one that is not an F would not compile.
        if constexpr (std::is_same_v<T, F>)
            if (name == wanted) found = &field;
    }
};
// F comes first so that a caller can name the field type and leave T to be deduced. The object is
// taken as non-const because Visit is not const.
template <class F, class T>
const F* PickField(T& object, std::string_view name) {
    FieldPicker<F> picker{name};
    object.Visit(picker);
    return picker.found;
}

// ---- colours -------------------------------------------------------------------------------

/// The colour names of the game definition; empty (with `ok` false) when it does not load.
std::set<std::string> DefinedColors(engine::AssetDatabase& db, const std::string& coreDefPath, bool& ok) {
    // The names are copied into the set, so the result does not depend on how long the load result
    // lives.
    std::set<std::string> names;
    auto r = db.TryLoad<CoreDef>(coreDefPath);
    ok = r.value != nullptr;
    // When the load failed the loop is skipped, and the empty set must not be taken for a
    // definition without colours; `ok` tells the two apart.
    if (ok)
        for (const RopeColors& c : r.value->ropeColors) names.insert(c.name);
    return names;
}

// The comparison is exact, so a name that differs only in case counts as undefined.
void CheckColorName(const std::set<std::string>& defined, const Json& value, const std::string& file,
                    const std::string& pointer, Problems& out) {
    if (!value.is_string()) return;  // the reader reports wrong types
    const std::string name = value.get<std::string>();
    if (!defined.contains(name))
        Add(out, file, pointer, "colour " + Quote(name) + " is not defined in the game definition's ropeColors");
}

/// The colour fields of one component's JSON (a component entry or an override block).
void CheckColorFields(const std::set<std::string>& defined, std::string_view type, const Json& fields,
                      const std::string& file, const std::string& pointer, bool isOverride, Problems& out) {
    // Both rope string types fall back to "green" when a full component entry leaves its colour
    // out, so that default must itself be defined. With no field in the JSON to point at, the
    // message then names the component. An override block that leaves the colour out merely keeps
    // the nested template's value, so nothing is checked.
    if (!fields.is_object()) return;
    if (type == "ColorRopeString") {
        auto it = fields.find("color");
        if (it != fields.end()) CheckColorName(defined, *it, file, pointer + "/color", out);
        else if (!isOverride) CheckColorName(defined, Json("green"), file, pointer, out);  // the default
    } else if (type == "ColorListRopeString") {
        // A missing list and an empty one are different cases: missing means the default colour,
        // while an empty list is an error of its own. In a list, each bad name gets its own
        // pointer, for instance ".../colors/1" for the second one.
        auto it = fields.find("colors");
        if (it == fields.end()) {
            if (!isOverride) CheckColorName(defined, Json("green"), file, pointer, out);
            return;
        }
        if (!it->is_array()) return;
        if (it->empty()) Add(out, file, pointer + "/colors", "the list of accepted colours is empty");
        for (size_t i = 0; i < it->size(); ++i)
            CheckColorName(defined, (*it)[i], file, pointer + "/colors/" + std::to_string(i), out);
    }
}

/// Every colour name of an OBJECT / NESTED node of a template or scene file.
void WalkColors(const std::set<std::string>& defined, const Json& node, const std::string& file,
                const std::string& pointer, Problems& out) {
    // The isOverride flag is passed through because an absent field means "default" in a component
    // entry but "unchanged" in an override block.
    ForEachComponentJson(node, pointer, [&](std::string_view type, const Json& fields, const std::string& ptr, bool isOverride) {
        CheckColorFields(defined, type, fields, file, ptr, isOverride, out);
    });
}

// ---- template trees ----------------------------------------------------------------------

/// Components of `T` at or below `object`, counting only objects active themselves down the
/// tree (templates live outside any scene).
template <class T>
void CollectActive(const SceneObject& object, std::vector<const T*>& out) {
    // An inactive object cuts off its whole subtree, so an active marker under an inactive parent
    // is not counted.
    if (!object.IsSelfActive()) return;
    for (size_t i = 0; i < object.ComponentCount(); ++i)
        if (auto* t = dynamic_cast<const T*>(&object.ComponentAt(i))) out.push_back(t);
    // The results are appended and the list is never cleared, so a caller starts with an empty one
    // for each part.
    for (size_t i = 0; i < object.ChildCount(); ++i) CollectActive(object.Child(i), out);
}

/// Whether a floor collider (one the racers walk on, its top at or below the ground plane) lies
/// on a navigation layer at or below `object`. Walls carry blocks on those layers too, so that
/// the navigation routes round them; those are obstacles, not ground.
bool HasNavGround(engine::AssetDatabase& db, const SceneObject& object) {
    // As in CollectActive, an inactive object hides everything below it.
    if (object.IsSelfActive()) {
        const int layer = object.Layer();
        bool navLayer = false;
        for (const char* name : Section::NAV_LAYERS) navLayer = navLayer || db.LayerIndex(name) == layer;
        // Default settings are used here, so "at or below the ground plane" means the default
        // ground height plus the default tolerance.
        const engine::PhysicsSettings physics;
        if (navLayer)
            for (size_t i = 0; i < object.ComponentCount(); ++i)
                if (auto* c = dynamic_cast<const engine::Collider*>(&object.ComponentAt(i));
                    c && !c->isTrigger && c->Bounds().max.y <= physics.groundHeight + physics.floorTolerance)
                    return true;
        // The children are searched even if this object is on another layer or its own colliders
        // did not qualify, since each object is judged by its own layer.
        for (size_t i = 0; i < object.ChildCount(); ++i)
            if (HasNavGround(db, object.Child(i))) return true;
    }
    return false;
}

// Reports door entries that are empty once the template is built. The JSON tree and the built tree
// are walked together: the built component shows whether a door resolved, and the node supplies
// the pointer.
void CheckDoorTriggers(const engine::CheckedFile& f, Problems& out) {
    auto checkDoors = [&](const DoorTrigger& d, const std::string& pointer) {
        for (size_t k = 0; k < d.doors.size(); ++k)
            if (!d.doors[k].Get())
                Add(out, f.path, pointer + "/doors/" + std::to_string(k), "the door socket lists an empty door");
    };
    // A std::function gives the lambda a name through which it can call itself. It captures itself
    // by reference, which is fine because it is only called before this function returns.
    std::function<void(const SceneObject&, const Json&, const std::string&)> walk =
        [&](const SceneObject& object, const Json& node, const std::string& pointer) {
            if (!node.is_object()) return;
            if (node.contains("$template")) {
                // Only what this file overrides is its own; the nested file checks the rest.
                const Json* doors = nullptr;
                // Each level of the override block may be absent or of the wrong type, so `doors`
                // stays null unless the whole path down to the "doors" field exists.
                if (auto ov = node.find("overrides"); ov != node.end() && ov->is_object())
                    if (auto comps = ov->find("components"); comps != ov->end() && comps->is_object())
                        if (auto dt = comps->find("DoorTrigger"); dt != comps->end() && dt->is_object())
                            if (auto it = dt->find("doors"); it != dt->end()) doors = &*it;
                // The JSON only tells that this file sets the list; the entries are read from the
                // built component, where the references have been resolved.
                if (doors)
                    if (auto* d = object.Find<DoorTrigger>())
                        checkDoors(*d, pointer + "/overrides/components/DoorTrigger");
                return;
            }
            // Entry i is looked up as built component i + 1, because the transform takes place 0:
            // entry 0 is component 1. The cast gives null for other component types and for an
            // index past the end, and both are passed over.
            if (auto comps = node.find("components"); comps != node.end() && comps->is_array())
                for (size_t i = 0; i < comps->size(); ++i)
                    if (auto* d = dynamic_cast<const DoorTrigger*>(BuiltComponent(object, i)))
                        checkDoors(*d, pointer + "/components/" + std::to_string(i));
            // The smaller of the two counts bounds the loop, so a child that was not built is
            // never asked for.
            if (auto children = node.find("children"); children != node.end() && children->is_array())
                for (size_t i = 0; i < std::min(children->size(), object.ChildCount()); ++i)
                    walk(object.Child(i), (*children)[i], pointer + "/children/" + std::to_string(i));
        };
    if (f.templateRoot && f.document && f.document->contains("root")) walk(*f.templateRoot, (*f.document)["root"], "/root");
}

// Checks the candidate parts, transitions and course positions that a builder refers to. The
// pointer is that of the builder's own component entry, and most messages extend it with a field
// name and an index. The section root is needed as well, because the walkable ground may lie
// outside the builder.
void CheckSectionBuilder(engine::AssetDatabase& db, const engine::CheckedFile& f, const SceneObject& sectionRoot,
                         const SectionBuilder& builder, const std::string& pointer, Problems& out) {
    auto& b = const_cast<SectionBuilder&>(builder);  // Visit is not const; nothing is changed
    using Objects = std::vector<engine::Ref<SceneObject>>;
    using Transitions = std::vector<engine::Ref<Transition>>;
    using Points = std::vector<engine::Ref<engine::Transform>>;
    // The field names below are matched as text against those the builder's Visit reports, and the
    // types must match too. Renaming a field or changing its type there without doing so here ends
    // in the "internal" error below.
    const Objects* starts = PickField<Objects>(b, "elligibleStarts");
    const Objects* wins = PickField<Objects>(b, "elligibleWin");
    const Objects* pickups = PickField<Objects>(b, "elligiblePartPickups");
    const Transitions* to3 = PickField<Transitions>(b, "elligibleTransitionsTo3");
    const Transitions* to2 = PickField<Transitions>(b, "elligibleTransitionsTo2");
    const Points* slots = PickField<Points>(b, "positionPickups");
    // A null here means that the lookup failed, not that the pack is wrong. It returns at once
    // because everything after it dereferences these pointers.
    if (!starts || !wins || !pickups || !to3 || !to2 || !slots) {
        Add(out, f.path, pointer, "internal: the section builder's fields could not be read");
        return;
    }
    auto emptyList = [&](const auto& list, const char* field) {
        if (list.empty()) Add(out, f.path, pointer + "/" + field, std::string("the candidate list ") + field + " is empty");
    };
    emptyList(*starts, "elligibleStarts");
    emptyList(*wins, "elligibleWin");
    // Pickup parts are needed only if there is a position to put one at; without positions an
    // empty list is valid.
    if (!slots->empty()) emptyList(*pickups, "elligiblePartPickups");

    // Becomes true as soon as the section itself or one of its start parts supplies ground, and is
    // judged after the start parts have been gone through.
    bool ground = HasNavGround(db, sectionRoot);
    for (size_t k = 0; k < starts->size(); ++k) {
        const SceneObject* part = (*starts)[k].Get();
        if (!part) continue;  // an unresolved reference is the reader's error
        std::vector<const StartMarker*> markers;
        CollectActive(*part, markers);
        if (markers.size() != START_MARKERS)
            Add(out, f.path, pointer + "/elligibleStarts/" + std::to_string(k),
                "start part " + Quote(part->Name()) + " has " + std::to_string(markers.size()) +
                    " active StartMarkers; a start part needs " + std::to_string(START_MARKERS));
        ground = ground || HasNavGround(db, *part);
    }
    // Unlike start markers, win markers have no exact number: one active marker is enough.
    for (size_t k = 0; k < wins->size(); ++k) {
        const SceneObject* part = (*wins)[k].Get();
        if (!part) continue;
        std::vector<const WinMarker*> markers;
        CollectActive(*part, markers);
        if (markers.empty())
            Add(out, f.path, pointer + "/elligibleWin/" + std::to_string(k),
                "win part " + Quote(part->Name()) + " has no active WinMarker (the section would have no end position)");
    }
    // Counts the sockets that resolve and compares that number with both the wanted count and the
    // list's length. For a transition to three racers, three entries of which one is empty give n
    // = 2 and are reported. Four entries of which one is empty give n = 3, the wanted number, yet
    // are still reported because 3 differs from the length 4.
    auto sockets = [&](const Transitions& list, const char* field, size_t wanted, const char* what) {
        for (size_t k = 0; k < list.size(); ++k) {
            const Transition* t = list[k].Get();
            if (!t) continue;
            size_t n = 0;
            for (const auto& a : t->anchors) n += a.Get() ? 1 : 0;
            if (n != wanted || n != t->anchors.size())
                Add(out, f.path, pointer + "/" + field + "/" + std::to_string(k),
                    std::string("transition ") + Quote(t->GetSceneObject().Name()) + " " + what + " lists " +
                        std::to_string(n) + " sockets" + (n != t->anchors.size() ? " and empty entries" : "") +
                        "; it needs " + std::to_string(wanted));
        }
    };
    sockets(*to3, "elligibleTransitionsTo3", TO3_SOCKETS, "to three racers");
    sockets(*to2, "elligibleTransitionsTo2", TO2_SOCKETS, "to two racers");

    // The course runs along growing z: start, transition to three, transition to two, win. A
    // step placed out of that order is met first, or never counts.
    using Point = engine::Ref<engine::Transform>;
    // The order of this array is the order the course must have, as the loop below compares each
    // position with the one before it. A field that can't be picked is a null pointer here and is
    // passed over like an unset position.
    const std::pair<const char*, const Point*> course[] = {
        {"positionStart", PickField<Point>(b, "positionStart")},
        {"positionTransitionTo3", PickField<Point>(b, "positionTransitionTo3")},
        {"positionTransitionTo2", PickField<Point>(b, "positionTransitionTo2")},
        {"positionWin", PickField<Point>(b, "positionWin")},
    };
    const char* previous = nullptr;
    float previousZ = 0.f;
    for (const auto& [field, point] : course) {
        const engine::Transform* t = point ? point->Get() : nullptr;
        // A position that is not set leaves `previous` as it was, so the next one is compared with
        // the last position that was set.
        if (!t) continue;
        const float z = t->Position().z;
        // Equal z counts as out of order too. With start 0, transition to three 40, transition to
        // two 30 and win 45, only the transition to two is reported: 30 is not above 40, and win
        // is then compared with 30.
        if (previous && z <= previousZ)
            Add(out, f.path, pointer + "/" + field,
                std::string(field) + " (z " + fmt::format("{:g}", z) + ") is not after " + previous + " (z " + fmt::format("{:g}", previousZ) +
                    "): the course runs start, transition to three, transition to two, win along growing z");
        // Moves on even after a report, so each message is about a pair of neighbouring positions.
        previous = field;
        previousZ = z;
    }
    if (!ground)
        Add(out, f.path, "/root",
            "the section has no ground collider on the layers \"Ground\" or \"PathFindingPath\" (neither itself nor "
            "its start parts): the navigation mesh would be empty");
}

// A socket's elimination step is the section builder's to number, on the sockets a transition
// lists: anywhere else a step other than -1 is one the section never has, and the elimination
// rule would count it against a step that does not exist.
void CheckSocketSteps(const engine::CheckedFile& f, Problems& out) {
    // The walk below reads both the tree and the document's root node, so it needs both to be
    // present.
    if (!f.templateRoot || !f.document || !f.document->contains("root")) return;
    std::vector<const Transition*> transitions;
    // The transitions are gathered before the walk because a socket may come earlier in the tree
    // than the transition that lists it.
    f.templateRoot->FindAllInDescendants(transitions, true);
    // Sockets are matched by identity, not by name, so two sockets with the same name are never
    // confused.
    auto listed = [&](const NewAnchorTrigger* socket) {
        return std::any_of(transitions.begin(), transitions.end(), [&](const Transition* t) {
            return std::any_of(t->anchors.begin(), t->anchors.end(), [&](const auto& a) { return a.Get() == socket; });
        });
    };
    // Accepts null, which is what the casts below give when the entry is not a socket. A step of
    // -1 passes at once; another value passes only if some transition of this template lists the
    // socket.
    auto check = [&](const NewAnchorTrigger* socket, const std::string& pointer) {
        if (socket && socket->eliminationStep != -1 && !listed(socket))
            Add(out, f.path, pointer + "/eliminationStep",
                "socket " + Quote(socket->Name()) + " has elimination step " + std::to_string(socket->eliminationStep) +
                    " but no transition lists it: only -1 is valid here (the section builder numbers the sockets of its transitions)");
    };
    std::function<void(const SceneObject&, const Json&, const std::string&)> walk =
        [&](const SceneObject& object, const Json& node, const std::string& pointer) {
            if (!node.is_object()) return;
            if (node.contains("$template")) {
                // Only a step this file sets is its own; the nested file checks the rest.
                if (auto ov = node.find("overrides"); ov != node.end() && ov->is_object())
                    if (auto comps = ov->find("components"); comps != ov->end() && comps->is_object())
                        if (auto s = comps->find("NewAnchorTrigger"); s != comps->end() && s->is_object() && s->contains("eliminationStep"))
                            check(object.Find<NewAnchorTrigger>(), pointer + "/overrides/components/NewAnchorTrigger");
                return;
            }
            // Only entries that write the field themselves are checked, so the pointer always
            // leads to a line that exists in this file.
            if (auto comps = node.find("components"); comps != node.end() && comps->is_array())
                for (size_t i = 0; i < comps->size(); ++i)
                    if ((*comps)[i].is_object() && (*comps)[i].contains("eliminationStep"))
                        check(dynamic_cast<const NewAnchorTrigger*>(BuiltComponent(object, i)), pointer + "/components/" + std::to_string(i));
            if (auto children = node.find("children"); children != node.end() && children->is_array())
                for (size_t i = 0; i < std::min(children->size(), object.ChildCount()); ++i)
                    walk(object.Child(i), (*children)[i], pointer + "/children/" + std::to_string(i));
        };
    walk(*f.templateRoot, (*f.document)["root"], "/root");
}

// Runs the colour, door and socket checks on any template, then the builder checks on those with a
// Section. `colors` may be null, which leaves out the colour check alone.
void CheckTemplate(engine::AssetDatabase& db, const std::set<std::string>* colors, const engine::CheckedFile& f,
                   Problems& out) {
    if (!f.document || !f.templateRoot) return;
    const Json& doc = *f.document;
    if (colors && doc.contains("root")) WalkColors(*colors, doc["root"], f.path, "/root", out);
    CheckDoorTriggers(f, out);
    CheckSocketSteps(f, out);
    if (!doc.contains("root")) return;
    const SceneObject& root = *f.templateRoot;
    const Section* section = root.Find<Section>();
    // Most of what follows concerns sections; a template without one is done here.
    if (!section) return;
    // The section's own builder reference decides which builder counts.
    bool found = false;
    // WalkPlain does not go into nested templates, so a builder that sits inside one is not found
    // and is reported below as not being part of this template.
    WalkPlain(root, doc["root"], "/root", [&](const SceneObject& object, const Json& node, const std::string& pointer) {
        auto comps = node.find("components");
        if (comps == node.end() || !comps->is_array()) return;
        for (size_t i = 0; i < comps->size(); ++i)
            if (auto* b = dynamic_cast<const SectionBuilder*>(BuiltComponent(object, i)); b && b == section->builder.Get()) {
                found = true;
                CheckSectionBuilder(db, f, root, *b, pointer + "/components/" + std::to_string(i), out);
            }
    });
    if (!found) {
        // The message points at the Section's builder field if the root lists such a component.
        // With Section as the second entry that is "/root/components/1/builder"; otherwise it
        // stays "/root".
        std::string ptr = "/root";
        if (auto comps = doc["root"].find("components"); comps != doc["root"].end() && comps->is_array())
            for (size_t i = 0; i < comps->size(); ++i)
                if ((*comps)[i].value("$type", "") == "Section") ptr = "/root/components/" + std::to_string(i) + "/builder";
        Add(out, f.path, ptr, section->builder.Get() ? "the section's builder is not part of its template"
                                                      : "the section has no builder");
    }
}

// Scenes have only their colour names checked here, so without those names there is nothing to do.
// A scene keeps its nodes in an "objects" array rather than under "root".
void CheckScene(const std::set<std::string>* colors, const engine::CheckedFile& f, Problems& out) {
    if (!colors || !f.document) return;
    auto objects = f.document->find("objects");
    if (objects == f.document->end() || !objects->is_array()) return;
    for (size_t i = 0; i < objects->size(); ++i) WalkColors(*colors, (*objects)[i], f.path, "/objects/" + std::to_string(i), out);
}

void CheckCoreDef(const engine::CheckedFile& f, Problems& out) {
    // The cast also covers a file whose asset is null: it gives null, and the check ends without a
    // message.
    const auto* def = dynamic_cast<const CoreDef*>(f.asset);
    if (!def) return;
    std::set<std::string> seen;
    bool hasPlayer = false, hasOther = false;
    for (size_t i = 0; i < def->ropeColors.size(); ++i) {
        const RopeColors& c = def->ropeColors[i];
        const std::string p = "/ropeColors/" + std::to_string(i);
        if (c.name.empty()) Add(out, f.path, p + "/name", "a colour needs a name");
        else if (!seen.insert(c.name).second)
            Add(out, f.path, p + "/name", "colour " + Quote(c.name) + " is defined twice (the first one would always win)");
        // The two flags are gathered over the whole list and judged after the loop. With only
        // "green" defined and "green" as the player's colour, hasPlayer is true but hasOther stays
        // false, so the opponents' colour is reported as missing. An unnamed colour does not count
        // as one for the opponents.
        hasPlayer = hasPlayer || c.name == def->playerColor;
        hasOther = hasOther || (!c.name.empty() && c.name != def->playerColor);
        // Pairs each material with its field name, so that one loop can test them all and still
        // point at the right field. The pairs hold pointers, so no reference is copied.
        const std::pair<const char*, const engine::Ref<engine::Material>*> mats[] = {
            {"ropeMat", &c.ropeMat}, {"ropeChargingMat", &c.ropeChargingMat}, {"triggerMat", &c.triggerMat}, {"AnchorMat", &c.AnchorMat}};
        for (const auto& [field, ref] : mats)
            if (!ref->Get()) Add(out, f.path, p + "/" + field, "colour " + Quote(c.name) + " has no " + field);
    }
    if (!hasPlayer)
        Add(out, f.path, "/playerColor", "colour " + Quote(def->playerColor) + " is not defined in the game definition's ropeColors");
    if (!hasOther) Add(out, f.path, "/ropeColors", "ropeColors needs at least one colour besides the player's for the opponents");
    // An unset template is reported by itself; only a set one is handed to RacerTemplateProblem,
    // whose empty answer means that it found nothing. The flag is true for the player's template
    // and false for the computer racers'.
    if (!def->player.prefab.Get()) Add(out, f.path, "/player/prefab", "the player's racer template is not set");
    else if (std::string why = CoreController::RacerTemplateProblem(def->player.prefab.Get(), true); !why.empty())
        Add(out, f.path, "/player/prefab", why);
    if (!def->ai.prefab.Get()) Add(out, f.path, "/ai/prefab", "the computer racers' template is not set");
    else if (std::string why = CoreController::RacerTemplateProblem(def->ai.prefab.Get(), false); !why.empty())
        Add(out, f.path, "/ai/prefab", why);
    if (!def->GetProgression()) Add(out, f.path, "/progression", "the progression is not set");
}

void CheckProgression(const engine::CheckedFile& f, Problems& out) {
    const auto* prog = dynamic_cast<const ProgressionDef*>(f.asset);
    if (!prog) return;
    // The difficulties that the section pool offers, collected before the levels are looked at
    // because the pool check below compares against them. The initial and final sections are not
    // included.
    std::set<int> difficulties;
    for (const auto& s : prog->sections)
        if (const SceneObject* root = s.Get())
            if (const Section* section = root->Find<Section>()) difficulties.insert(section->difficulty);
    for (size_t k = 0; k < prog->sections.size(); ++k)
        if (const SceneObject* root = prog->sections[k].Get(); root && !root->Find<Section>())
            Add(out, f.path, "/sections/" + std::to_string(k), "template " + Quote(root->Name()) + " has no Section on its root");
    // An empty pool is an error only when there is no initial and no final section either.
    if (prog->sections.empty() && !prog->initialSection.Get() && !prog->finalSection.Get())
        Add(out, f.path, "/sections", "the section pool is empty: no level can be drawn");
    if (prog->levels.empty()) Add(out, f.path, "/levels", "the progression has no levels");
    for (size_t i = 0; i < prog->levels.size(); ++i) {
        const LevelDef& level = prog->levels[i];
        const std::string p = "/levels/" + std::to_string(i);
        // Forced sections take the place of the draw, so such a level may have an empty pool or a
        // section count of 0, and its pools are not examined further.
        const bool forced = !level.forcedSections.empty();
        if (!forced && level.randomDiffPool.empty())
            Add(out, f.path, p + "/randomDiffPool", "the level's section pool is empty (no difficulty to draw and no forced sections)");
        if (level.sectionCount < 1 && !forced) Add(out, f.path, p + "/sectionCount", "the level draws no section");
        if (forced) continue;
        auto pool = [&](const std::vector<DifficultyPoolElem>& list, const char* field) {
            // A 64-bit sum, so that several large weights can't overflow an int while being added
            // up.
            std::int64_t total = 0;
            for (size_t k = 0; k < list.size(); ++k) {
                total += list[k].weight;
                // An entry with weight 0 may name a difficulty that no section has. With sections
                // of difficulty 1 and 2, an entry for 3 is reported at weight 5 but not at weight
                // 0.
                if (list[k].weight > 0 && !difficulties.contains(list[k].element))
                    Add(out, f.path, p + "/" + field + "/" + std::to_string(k) + "/element",
                        "no section of the pool has difficulty " + std::to_string(list[k].element));
            }
            // An empty list is left alone here: for the main pool it has been reported above, and
            // the alternative pool may be empty.
            if (!list.empty() && total <= 0)
                Add(out, f.path, p + "/" + field, "every weight of the pool is 0");
        };
        pool(level.randomDiffPool, "randomDiffPool");
        pool(level.randomDiffPoolAlt, "randomDiffPoolAlt");
    }
}

}  // namespace

// Registers the checks but runs none of them. The callbacks keep a reference to the database, so
// it must still exist when they are called.
void AddGameChecks(engine::AssetDatabase& db, const ValidateOptions& options) {
    // The colour names are read once per validation, on the first file that needs them.
    struct Shared {
        bool read = false;
        bool ok = false;
        std::set<std::string> colors;
    };
    // Held by shared pointer because the callbacks outlive this function and each keeps its own
    // copy of the `colors` lambda; through the pointer, all copies see the same names.
    auto shared = std::make_shared<Shared>();
    auto colors = [&db, shared, path = options.coreDefPath]() -> const std::set<std::string>* {
        if (!shared->read) {
            // Set before the load, so a definition that fails to load is not tried again for each
            // further file.
            shared->read = true;
            shared->colors = DefinedColors(db, path, shared->ok);
        }
        // Null means that the names are unknown, which the checks must not treat as an empty set:
        // every colour in the pack would then be reported as undefined.
        return shared->ok ? &shared->colors : nullptr;
    };
    db.AddCheck("Template", [&db, colors](const engine::CheckedFile& f, Problems& out) {
        CheckTemplate(db, colors(), f, out);
        CheckLimits(f, out);
    });
    db.AddCheck("Scene", [colors](const engine::CheckedFile& f, Problems& out) {
        CheckScene(colors(), f, out);
        CheckLimits(f, out);
    });
    db.AddCheck("CoreDef", [](const engine::CheckedFile& f, Problems& out) { CheckCoreDef(f, out); });
    db.AddCheck("ProgressionDef", [](const engine::CheckedFile& f, Problems& out) {
        CheckProgression(f, out);
        CheckLimits(f, out);
    });
    AddABTestChecks(db);
}

// The checks have to be registered before ValidateAll, which is what calls them.
std::vector<AssetProblem> ValidatePack(engine::AssetDatabase& db, const ValidateOptions& options) {
    AddGameChecks(db, options);
    std::vector<AssetProblem> problems = db.ValidateAll();
    // Without the game definition no colour can be checked: say so instead of passing quietly,
    // unless its own errors are listed already (the line would only repeat them).
    const bool listed = std::any_of(problems.begin(), problems.end(),
                                    [&](const AssetProblem& p) { return p.IsError() && p.where.file == options.coreDefPath; });
    // A mere warning on the game definition does not count as listed, so a failed load is still
    // reported in that case.
    if (!listed && !db.TryLoad<CoreDef>(options.coreDefPath).value)
        Add(problems, options.coreDefPath, "", "the game definition does not load: colour names were not checked");
    return problems;
}

// The return value is meant as an exit status: 1 if there was at least one error, 0 otherwise, so
// warnings alone still pass.
int RunValidate(engine::AssetDatabase& db, std::ostream& out, const ValidateOptions& options) {
    // A broken file is listed once with its own problems, followed by the files that fail to load
    // because of it, instead of once more inside each of their messages.
    const FoldedProblems folded = FoldFollowUps(ValidatePack(db, options));
    int errors = 0, warnings = 0, failingBecause = 0;
    const std::vector<AssetProblem>& problems = folded.problems;
    for (size_t i = 0; i < problems.size(); ++i) {
        const AssetProblem& p = problems[i];
        out << (p.IsError() ? "error: " : "warning: ") << p.ToString() << "\n";
        (p.IsError() ? errors : warnings)++;
        // The line about dependent files is printed after the last problem of the file that caused
        // them. This relies on the problems of one file standing next to each other; if they were
        // scattered, the line would appear once for each group.
        const bool lastOfFile = i + 1 == problems.size() || problems[i + 1].where.file != p.where.file;
        auto dependents = folded.dependents.find(p.where.file);
        if (!lastOfFile || dependents == folded.dependents.end()) continue;
        out << "  so " << dependents->second.size() << " more file(s) fail to load:";
        for (const std::string& f : dependents->second) out << " " << f;
        out << "\n";
        // Files that fail because of another are counted apart from the errors. One that depends
        // on two broken files is counted under both, so this can exceed the number of distinct
        // files.
        failingBecause += static_cast<int>(dependents->second.size());
    }
    out << "validate: " << errors << " error(s), " << warnings << " warning(s)";
    if (failingBecause > 0) out << ", " << failingBecause << " file(s) failing because of them";
    out << "\n";
    return errors > 0 ? 1 : 0;
}

}  // namespace tools
