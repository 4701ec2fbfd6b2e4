#pragma once
// Reading of templates and scene files: object trees described in JSON.
//
// Template file:   {"$type": "Template", "root": OBJECT}
// Scene file:      {"$type": "Scene", "objects": [OBJECT | NESTED, ...]}
//
// OBJECT = {
//   "name": "Gate",                       required
//   "id": "gate",                         optional; what "#gate" names inside this file
//   "active": true,                       optional (default true)
//   "layer": "Triggers" | 3,              optional; a layer name (Layers, from layers.json) or a
//                                         number 0..31
//   "position": [x, y, z],                optional, local
//   "rotation": [x, y, z] | [x, y, z, w], optional, local; Euler degrees or a quaternion
//   "scale": [x, y, z],                   optional, local
//   "components": [{"$type": "TypeName", "enabled"?: bool, ...fields}],
//   "children": [OBJECT | NESTED, ...]
// }
// NESTED = {
//   "$template": "templates/socket.json", the nested template (path from the assets folder)
//   "id": "socketA",                      optional; names the nested copy's root in this file
//   "overrides": {                        optional; applied to the nested copy's root
//     "name"?, "active"?, "position"?, "rotation"?, "scale"?,
//     "components": {"TypeName": {fields...}}   fields of the root's first component of that type
//   }
// }
//
// References in component fields: "#id" is the object with that id in the same file (for a
// component-typed field: its first component of the field's type), "#id.TypeName" picks the
// first component of that registered type; a path is an asset (for an object or component field,
// a template's root or that root's component: that is how a component refers to a template to
// spawn). Ids are scoped per file: the ids inside a nested template stay inside it, and only the
// nested root's outer "id" is visible to the file that nests it.
//
// Reading runs in three passes so that "#id" may refer forward: (1) every object is built and
// every component constructed (nested templates are copied in), (2) every component's fields
// are read, (3) the overrides of nested templates are applied. Errors (wrong types, unknown
// component types, bad references, bad overrides) fail the file; an unknown member of a
// component or object is only a warning (the member is ignored), which --validate lists.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/AssetProblem.h"
#include "engine/core/Json.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class AssetDatabase;

class TemplateReader final : public JsonReadContext {
public:
    TemplateReader(AssetDatabase& database, std::string file);

    /// Pass 1 for one OBJECT or NESTED found at JSON pointer `pointer`; null after an error that
    /// leaves nothing to build (the error is recorded).
    std::unique_ptr<SceneObject> Build(const Json& node, const std::string& pointer);
    /// Passes 2 and 3. The JSON given to Build must still be alive.
    void Finish();

    bool HasErrors() const { return !errors.empty(); }
    /// Errors first, then warnings.
    std::vector<AssetProblem> TakeProblems();

    Object* ResolveLocal(std::string_view id, const std::type_info& wanted, std::string& error) override;
    Object* ResolveAsset(std::string_view path, const std::type_info& wanted, std::string& error) override;
    Object* ResolveLocalOf(std::string_view id, const std::type_info& wanted, TypeTest fits, std::string& error) override;
    Object* ResolveAssetOf(std::string_view path, const std::type_info& wanted, TypeTest fits, std::string& error) override;

private:
    struct PendingFields {
        Component* component;
        const ComponentType* type;
        const Json* node;
        std::string pointer;
    };
    struct PendingOverrides {
        SceneObject* root;
        const Json* node;
        std::string pointer;
    };

    std::unique_ptr<SceneObject> BuildObject(const Json& node, const std::string& pointer);
    std::unique_ptr<SceneObject> BuildNested(const Json& node, const std::string& pointer);
    void BuildComponent(SceneObject& object, const Json& node, const std::string& pointer);
    void ReadPlacement(SceneObject& object, const Json& node, const std::string& pointer);
    void ReadLayer(SceneObject& object, const Json& value, const std::string& pointer);
    void RegisterId(SceneObject& object, const Json& node, const std::string& pointer);
    void ReadComponentFields(Component& c, const ComponentType& type, const Json& node, const std::string& pointer);
    void ApplyOverrides(const PendingOverrides& o);
    void Error(const std::string& pointer, std::string message);
    void Warning(const std::string& pointer, std::string message);

    AssetDatabase& database;
    std::string file;
    std::unordered_map<std::string, SceneObject*> ids;
    // Ids of nested templates that failed to load, with that failure: a reference to one repeats
    // it (a follow-up that tools can fold), instead of claiming that the id does not exist.
    std::unordered_map<std::string, std::string> failedNestedIds;
    std::vector<PendingFields> pendingFields;
    std::vector<PendingOverrides> pendingOverrides;
    std::vector<JsonError> errors;
    std::vector<JsonError> warnings;
};

/// Warnings for every member of `input` that `known` (the same value written back from what was
/// read) does not have, looking into nested objects and into arrays element by element.
/// `ignored` members of the top level are skipped ("$type", "enabled").
void FindUnknownMembers(const Json& input, const Json& known, const std::string& file, const std::string& pointer,
                        std::string_view typeName, std::vector<JsonError>& out,
                        std::initializer_list<std::string_view> ignored = {});

}  // namespace engine
