/*
 * Turns template and scene JSON into trees of scene objects, collecting problems instead of
 * stopping at the first one. Build makes objects and components and records ids, but only queues
 * component fields and overrides, as pointers into the JSON and the new tree. Finish reads them
 * afterwards, with this reader as the context whose Resolve methods look up the recorded ids or
 * ask the database. So Build comes before Finish, and both the JSON and the built objects must
 * live until Finish returns. TakeProblems then hands over what was gathered.
 */
#include "engine/assets/TemplateReader.h"

#include <algorithm>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

constexpr int MAX_LAYER = 31;

bool IsOneOf(std::string_view key, std::initializer_list<std::string_view> keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

// Walks both values in step: objects by key, arrays by index up to the shorter length, so three
// elements against two known ones compare indexes 0 and 1 only. Where the two differ in kind,
// nothing is reported. Values are not compared, only which members exist.
void FindUnknownMembers(const Json& input, const Json& known, const std::string& file, const std::string& pointer,
                        std::string_view typeName, std::vector<JsonError>& out,
                        std::initializer_list<std::string_view> ignored) {
    if (input.is_object() && known.is_object()) {
        for (auto it = input.begin(); it != input.end(); ++it) {
            if (IsOneOf(it.key(), ignored)) continue;
            // A key may contain "/" or "~", which have a meaning of their own in a JSON pointer,
            // so it is escaped before it is joined on.
            std::string ptr = pointer + "/" + JsonReader::Escape(it.key());
            auto k = known.find(it.key());
            if (k == known.end()) {
                out.push_back({file, ptr, "unknown member " + Quoted(it.key()) + " of " + std::string(typeName) + " (ignored)"});
                continue;
            }
            // `ignored` is not passed down, so a nested object with an "enabled" member of its own
            // is still checked for it.
            FindUnknownMembers(it.value(), *k, file, ptr, typeName, out);
        }
    } else if (input.is_array() && known.is_array()) {
        size_t n = std::min(input.size(), known.size());
        for (size_t i = 0; i < n; ++i)
            FindUnknownMembers(input[i], known[i], file, pointer + "/" + std::to_string(i), typeName, out);
    }
}

TemplateReader::TemplateReader(AssetDatabase& db, std::string f) : database(db), file(std::move(f)) {}

void TemplateReader::Error(const std::string& pointer, std::string message) {
    errors.push_back({file, pointer, std::move(message)});
}

void TemplateReader::Warning(const std::string& pointer, std::string message) {
    warnings.push_back({file, pointer, std::move(message)});
}

// Moves the problems out and empties both lists, so HasErrors is false afterwards and a second
// call returns nothing. Ask HasErrors first if the answer is still needed.
std::vector<AssetProblem> TemplateReader::TakeProblems() {
    std::vector<AssetProblem> out;
    out.reserve(errors.size() + warnings.size());
    for (auto& e : errors) out.push_back({ProblemLevel::ERROR, std::move(e)});
    for (auto& w : warnings) out.push_back({ProblemLevel::WARNING, std::move(w)});
    errors.clear();
    warnings.clear();
    return out;
}

// The presence of "$template" alone decides the form: a node that also has "components" is still
// read as a nested template, and its "components" only earns a warning.
std::unique_ptr<SceneObject> TemplateReader::Build(const Json& node, const std::string& pointer) {
    if (!node.is_object()) {
        Error(pointer, "expected an object (a scene object or a nested template)");
        return nullptr;
    }
    if (node.contains("$template")) return BuildNested(node, pointer);
    return BuildObject(node, pointer);
}

// Records a plain pointer to the object. Moving the owning unique_ptr to a parent later does not
// change that address, but destroying the object before Finish would leave the entry dangling.
void TemplateReader::RegisterId(SceneObject& object, const Json& node, const std::string& pointer) {
    auto it = node.find("id");
    if (it == node.end()) return;
    std::string ptr = pointer + "/id";
    if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
        Error(ptr, "expected a non-empty string");
        return;
    }
    const std::string& id = it->get_ref<const std::string&>();
    // ResolveLocalOf splits a reference at its first '.', so an id "gate.left" would be looked up
    // as the id "gate" with the component type "left" and never be found.
    if (id.find('.') != std::string::npos) {
        Error(ptr, "an id cannot contain '.' (\"#id.TypeName\" picks a component)");
        return;
    }
    // emplace keeps the entry already there, so references go on meaning the first object with
    // this id while the second one is reported.
    if (!ids.emplace(id, &object).second) Error(ptr, "duplicate id " + Quoted(id) + " in this file");
}

void TemplateReader::ReadLayer(SceneObject& object, const Json& value, const std::string& pointer) {
    if (value.is_number_integer()) {
        // The range is checked on the wide value, before the cast to int: 4294967296 is refused
        // here, while casting it first could turn it into layer 0.
        long long n = value.get<long long>();
        if (n < 0 || n > MAX_LAYER) {
            Error(pointer, "layer number out of range (0.." + std::to_string(MAX_LAYER) + ")");
            return;
        }
        object.SetLayer(static_cast<int>(n));
    } else if (value.is_string()) {
        const std::string& name = value.get_ref<const std::string&>();
        int index = database.LayerIndex(name);
        if (index < 0) {
            Error(pointer, "unknown layer " + Quoted(name) + " (layers are named in layers.json)");
            return;
        }
        object.SetLayer(index);
    } else {
        Error(pointer, "expected a layer name or number");
    }
}

// Shared by new objects and by overrides. Each value starts from what the object has now and is
// set only when the read succeeds, so a member that is absent or bad leaves that part of the
// placement as it was.
void TemplateReader::ReadPlacement(SceneObject& object, const Json& node, const std::string& pointer) {
    JsonReader r(node, file, pointer, this, &errors);
    Transform& t = object.GetTransform();
    if (auto it = node.find("position"); it != node.end()) {
        Vector3 p = t.LocalPosition();
        if (r.Read(*it, p, pointer + "/position")) t.SetLocalPosition(p);
    }
    if (auto it = node.find("rotation"); it != node.end()) {
        Quaternion q = t.LocalRotation();
        if (r.Read(*it, q, pointer + "/rotation")) t.SetLocalRotation(q);
    }
    if (auto it = node.find("scale"); it != node.end()) {
        Vector3 s = t.LocalScale();
        if (r.Read(*it, s, pointer + "/scale")) t.SetLocalScale(s);
    }
    if (auto it = node.find("active"); it != node.end()) {
        if (it->is_boolean()) object.SetActive(it->get<bool>());
        else Error(pointer + "/active", "expected true or false");
    }
}

// Without a usable name nothing is built: the whole subtree is skipped, its ids stay unregistered
// and problems inside it are not reported. Errors found after that point are recorded but the
// object is still returned, so one load can report many of them; the caller has to check HasErrors
// and not just the pointer.
std::unique_ptr<SceneObject> TemplateReader::BuildObject(const Json& node, const std::string& pointer) {
    auto nameIt = node.find("name");
    if (nameIt == node.end()) {
        Error(pointer, "a scene object needs a \"name\"");
        return nullptr;
    }
    if (!nameIt->is_string()) {
        Error(pointer + "/name", "expected a string");
        return nullptr;
    }
    auto object = std::make_unique<SceneObject>(nameIt->get<std::string>());
    RegisterId(*object, node, pointer);
    ReadPlacement(*object, node, pointer);
    // Read here and not in ReadPlacement, because ApplyOverrides uses that method too and "layer"
    // is not among the members it lets a nested template override.
    if (auto it = node.find("layer"); it != node.end()) ReadLayer(*object, *it, pointer + "/layer");

    if (auto it = node.find("components"); it != node.end()) {
        if (!it->is_array()) {
            Error(pointer + "/components", "expected an array of components");
        } else {
            for (size_t i = 0; i < it->size(); ++i)
                BuildComponent(*object, (*it)[i], pointer + "/components/" + std::to_string(i));
        }
    }
    if (auto it = node.find("children"); it != node.end()) {
        if (!it->is_array()) {
            Error(pointer + "/children", "expected an array of objects");
        } else {
            // A child that fails gives null and is left out, while its siblings are still built so
            // that their problems are found as well.
            for (size_t i = 0; i < it->size(); ++i)
                if (auto child = Build((*it)[i], pointer + "/children/" + std::to_string(i)))
                    object->AdoptChild(std::move(child));
        }
    }
    for (auto it = node.begin(); it != node.end(); ++it) {
        if (IsOneOf(it.key(), {"name", "id", "active", "layer", "position", "rotation", "scale", "components", "children"}))
            continue;
        Warning(pointer + "/" + JsonReader::Escape(it.key()), "unknown member " + Quoted(it.key()) + " of a scene object (ignored)");
    }
    return object;
}

void TemplateReader::BuildComponent(SceneObject& object, const Json& node, const std::string& pointer) {
    if (!node.is_object()) {
        Error(pointer, "expected a component object {\"$type\": ...}");
        return;
    }
    auto typeIt = node.find("$type");
    if (typeIt == node.end()) {
        Error(pointer, "a component needs a \"$type\"");
        return;
    }
    if (!typeIt->is_string()) {
        Error(pointer + "/$type", "expected a component type name");
        return;
    }
    const std::string& typeName = typeIt->get_ref<const std::string&>();
    const ComponentType* type = TypeRegistry::Instance().Find(typeName);
    if (!type) {
        Error(pointer + "/$type", "unknown component type " + Quoted(typeName));
        return;
    }
    // Compared by type and not by the name in the JSON, so the check holds under whatever name
    // Transform is registered.
    if (type->info && *type->info == typeid(Transform)) {
        Error(pointer + "/$type", "every object has its Transform; give \"position\", \"rotation\" and \"scale\" instead");
        return;
    }
    if (!type->create) {
        Error(pointer + "/$type", "component type " + Quoted(typeName) + " cannot be created from data");
        return;
    }
    Component* c = object.AddComponent(type->create());
    // "enabled" refers to no other object, so it is set at once and does not wait for Finish.
    // ReadComponentFields passes over it for the same reason.
    if (auto it = node.find("enabled"); it != node.end()) {
        if (it->is_boolean()) c->SetEnabled(it->get<bool>());
        else Error(pointer + "/enabled", "expected true or false");
    }
    // The entry keeps the address of the JSON node, not a copy, and the component stays owned by
    // its object.
    pendingFields.push_back({c, type, &node, pointer});
}

std::unique_ptr<SceneObject> TemplateReader::BuildNested(const Json& node, const std::string& pointer) {
    const Json& pathValue = node["$template"];
    std::string pathPtr = pointer + "/$template";
    if (!pathValue.is_string()) {
        Error(pathPtr, "expected the path of a template");
        return nullptr;
    }
    std::string error;
    const SceneObject* nested = database.NestedTemplate(pathValue.get_ref<const std::string&>(), error);
    if (!nested) {
        // RegisterId is never reached for a copy that does not exist, so the id is remembered
        // here. ResolveLocalOf can then repeat the real cause for a reference such as "#socketA"
        // instead of calling the id unknown.
        if (auto id = node.find("id"); id != node.end() && id->is_string()) failedNestedIds.emplace(id->get<std::string>(), error);
        Error(pathPtr, error);
        return nullptr;
    }
    // The database's object is const and only serves as the model: overrides are applied to this
    // clone, so nesting the same template twice gives two objects that can differ.
    std::unique_ptr<SceneObject> copy = CloneDetached(*nested);
    RegisterId(*copy, node, pointer);
    if (auto it = node.find("overrides"); it != node.end()) {
        // Only queued: the overrides may hold component fields with "#id" references, and those
        // need all objects of the file to exist.
        if (it->is_object()) pendingOverrides.push_back({copy.get(), &*it, pointer + "/overrides"});
        else Error(pointer + "/overrides", "expected an object");
    }
    for (auto it = node.begin(); it != node.end(); ++it) {
        if (IsOneOf(it.key(), {"$template", "id", "overrides"})) continue;
        Warning(pointer + "/" + JsonReader::Escape(it.key()),
                "unknown member " + Quoted(it.key()) + " of a nested template (ignored; placement and fields go in \"overrides\")");
    }
    return copy;
}

// Reads the fields, then writes the component back to learn which members its type has; a member
// of the JSON that does not come back is reported as unknown. For a type without a write function
// `known` stays empty, so every member except "$type" and "enabled" gets a warning.
void TemplateReader::ReadComponentFields(Component& c, const ComponentType& type, const Json& node, const std::string& pointer) {
    if (type.read) {
        JsonReader r(node, file, pointer, this, &errors);
        type.read(c, r);
    }
    Json known = Json::object();
    if (type.write) {
        JsonWriter w(known);
        type.write(c, w);
    }
    FindUnknownMembers(node, known, file, pointer, type.name, warnings, {"$type", "enabled"});
}

// Works on the nested copy's root only, through the same placement and field readers as ordinary
// objects. A bad entry is reported and skipped, and the remaining ones are still applied.
void TemplateReader::ApplyOverrides(const PendingOverrides& o) {
    const Json& node = *o.node;
    SceneObject& root = *o.root;
    if (auto it = node.find("name"); it != node.end()) {
        if (it->is_string()) root.SetName(it->get<std::string>());
        else Error(o.pointer + "/name", "expected a string");
    }
    ReadPlacement(root, node, o.pointer);
    if (auto it = node.find("components"); it != node.end()) {
        std::string cptr = o.pointer + "/components";
        if (!it->is_object()) {
            Error(cptr, "expected an object {\"TypeName\": {fields...}}");
        } else {
            for (auto ct = it->begin(); ct != it->end(); ++ct) {
                std::string ptr = cptr + "/" + JsonReader::Escape(ct.key());
                const ComponentType* type = TypeRegistry::Instance().Find(ct.key());
                if (!type) {
                    Error(ptr, "unknown component type " + Quoted(ct.key()));
                    continue;
                }
                if (!ct->is_object()) {
                    Error(ptr, "expected an object of fields");
                    continue;
                }
                Component* target = nullptr;
                // The search starts at 1, so the component at index 0 is never a target. It ends
                // at the first match: with the wanted type at indexes 1 and 3, the one at 1 gets
                // the fields.
                for (size_t i = 1; i < root.ComponentCount() && !target; ++i)
                    if (typeid(root.ComponentAt(i)) == *type->info) target = &root.ComponentAt(i);
                if (!target) {
                    Error(ptr, "the nested template's root " + Quoted(root.Name()) + " has no " + type->name);
                    continue;
                }
                if (auto en = ct->find("enabled"); en != ct->end()) {
                    if (en->is_boolean()) target->SetEnabled(en->get<bool>());
                    else Error(ptr + "/enabled", "expected true or false");
                }
                ReadComponentFields(*target, *type, *ct, ptr);
            }
        }
    }
    for (auto it = node.begin(); it != node.end(); ++it) {
        // Stricter than BuildObject, which only warns about members it does not know: here "layer"
        // or "children" is an error and fails the file.
        if (IsOneOf(it.key(), {"name", "active", "position", "rotation", "scale", "components"})) continue;
        Error(o.pointer + "/" + JsonReader::Escape(it.key()),
              "cannot override " + Quoted(it.key()) + " (name, active, position, rotation, scale, components)");
    }
}

// Each queue is emptied after use, because its entries point into the caller's JSON and the object
// tree; a second call finds nothing to do.
void TemplateReader::Finish() {
    // Every object exists by now, so fields may name any id of the file, before or after them.
    for (const PendingFields& p : pendingFields) ReadComponentFields(*p.component, *p.type, *p.node, p.pointer);
    pendingFields.clear();
    // These fields are read with this reader as context, so "#id" in an override means an id of
    // the nesting file, not one inside the nested template.
    for (const PendingOverrides& o : pendingOverrides) ApplyOverrides(o);
    pendingOverrides.clear();
}

// ---- references ------------------------------------------------------------------------------

Object* TemplateReader::ResolveLocalOf(std::string_view ref, const std::type_info& wanted, TypeTest fits, std::string& error) {
    // The reference comes without its "#". "gate.Door" splits into the id "gate" and the type
    // "Door"; "gate", and also "gate." with nothing after the dot, leaves typeName empty and takes
    // the search by wanted type further down.
    std::string_view id = ref;
    std::string_view typeName;
    if (size_t dot = ref.find('.'); dot != std::string_view::npos) {
        id = ref.substr(0, dot);
        typeName = ref.substr(dot + 1);
    }
    auto it = ids.find(std::string(id));
    if (it == ids.end()) {
        auto failed = failedNestedIds.find(std::string(id));
        error = failed != failedNestedIds.end() ? failed->second : "no object with id " + Quoted(id) + " in " + file;
        return nullptr;
    }
    SceneObject& object = *it->second;
    // With a `fits` test that test decides what is accepted. Without one the dynamic type must
    // equal `wanted` exactly, so an object of a derived type does not match.
    auto matches = [&](const Object& o) { return fits ? fits(o) : typeid(o) == wanted; };
    if (!typeName.empty()) {
        const ComponentType* type = TypeRegistry::Instance().Find(typeName);
        if (!type) {
            error = "unknown component type " + Quoted(typeName) + " in \"#" + std::string(ref) + "\"";
            return nullptr;
        }
        for (size_t i = 0; i < object.ComponentCount(); ++i) {
            Component& c = object.ComponentAt(i);
            // The named type must match exactly, and the first component of that type settles the
            // result: if it does not suit the field, the lookup fails and later components are not
            // tried.
            if (typeid(c) != *type->info) continue;
            if (!matches(c)) {
                error = "\"#" + std::string(ref) + "\" is a " + type->name + ", not a " + TypeDisplayName(wanted);
                return nullptr;
            }
            return &c;
        }
        error = "object " + Quoted(id) + " has no " + type->name;
        return nullptr;
    }
    // The object itself is tried before its components, so a field that accepts the object gets
    // it, and a component field gets the first component that matches, in index order.
    if (matches(object)) return &object;
    for (size_t i = 0; i < object.ComponentCount(); ++i)
        if (matches(object.ComponentAt(i))) return &object.ComponentAt(i);
    error = "object " + Quoted(id) + " has no " + TypeDisplayName(wanted);
    return nullptr;
}

// Passes no `fits` test, so only the exact type `wanted` is found.
Object* TemplateReader::ResolveLocal(std::string_view id, const std::type_info& wanted, std::string& error) {
    return ResolveLocalOf(id, wanted, nullptr, error);
}

Object* TemplateReader::ResolveAssetOf(std::string_view path, const std::type_info& wanted, TypeTest fits, std::string& error) {
    return database.ResolvePath(path, wanted, fits, error);
}

Object* TemplateReader::ResolveAsset(std::string_view path, const std::type_info& wanted, std::string& error) {
    return database.ResolvePath(path, wanted, nullptr, error);
}

}  // namespace engine
