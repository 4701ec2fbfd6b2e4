#pragma once
// Walks over a template's or scene's JSON, shared by the validator's checks: every component
// entry and override block with its JSON pointer, and the plain objects in step with the tree
// that was built from them, so checks can read built components and still point at the JSON.
#include <algorithm>
#include <string>
#include <string_view>

#include "engine/core/Json.h"
#include "engine/core/SceneObject.h"

namespace tools {

/// Calls fn(type, fields, pointer, isOverride) for each component of an OBJECT / NESTED node and
/// its children: the entries of "components" (fields hold "$type"), and for a nested template
/// each block of its "overrides"/"components" (only the overridden fields).
template <class Fn>
void ForEachComponentJson(const engine::Json& node, const std::string& pointer, Fn&& fn) {
    if (!node.is_object()) return;
    if (node.contains("$template")) {
        auto ov = node.find("overrides");
        if (ov == node.end() || !ov->is_object()) return;
        auto comps = ov->find("components");
        if (comps == ov->end() || !comps->is_object()) return;
        for (auto it = comps->begin(); it != comps->end(); ++it)
            fn(std::string_view(it.key()), it.value(), pointer + "/overrides/components/" + engine::JsonReader::Escape(it.key()), true);
        return;
    }
    if (auto comps = node.find("components"); comps != node.end() && comps->is_array())
        for (size_t i = 0; i < comps->size(); ++i) {
            const engine::Json& c = (*comps)[i];
            if (c.is_object() && c.contains("$type") && c["$type"].is_string())
                fn(std::string_view(c["$type"].get_ref<const std::string&>()), c, pointer + "/components/" + std::to_string(i), false);
        }
    if (auto children = node.find("children"); children != node.end() && children->is_array())
        for (size_t i = 0; i < children->size(); ++i) ForEachComponentJson((*children)[i], pointer + "/children/" + std::to_string(i), fn);
}

/// The built component that entry `index` of an object's "components" array became: the
/// transform comes first on every object, the listed components follow in order.
inline const engine::Component* BuiltComponent(const engine::SceneObject& object, size_t index) {
    return index + 1 < object.ComponentCount() ? &object.ComponentAt(index + 1) : nullptr;
}

/// Visits every plain (not nested) object of a template with its JSON node and pointer, in
/// step with the built tree.
template <class Fn>
void WalkPlain(const engine::SceneObject& object, const engine::Json& node, const std::string& pointer, Fn&& fn) {
    if (!node.is_object() || node.contains("$template")) return;
    fn(object, node, pointer);
    auto children = node.find("children");
    if (children == node.end() || !children->is_array()) return;
    const size_t n = std::min(children->size(), object.ChildCount());
    for (size_t i = 0; i < n; ++i) WalkPlain(object.Child(i), (*children)[i], pointer + "/children/" + std::to_string(i), fn);
}

}  // namespace tools
