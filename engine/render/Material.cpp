/*
 * Loads and validates materials from JSON, and stores named shader parameters set at run time.
 * FromJson reads into a temporary, has OnLoaded check the enum values, and only then copies the
 * fields out. The setters all go through Parameter, which finds or adds the entry by name, while
 * the getters use FindParameter and also check the kind.
 */
#include "engine/render/Material.h"

#include "engine/core/Log.h"

namespace engine {

bool Material::OnLoaded(std::string& error) {
    int s = static_cast<int>(shading);
    // The enums may hold any number read from a file, so the range is tested on the integer; a bad
    // value is put back to the default before failing.
    if (s < 0 || s > static_cast<int>(Shading::EMISSIVE)) {
        error = fmt::format("/shading: unknown shading {} (0 lit, 1 unlit, 2 emissive)", s);
        shading = Shading::LIT;
        return false;
    }
    int k = static_cast<int>(shader);
    if (k < 0 || k > static_cast<int>(ShaderKind::VERLET_ROPE)) {
        error = fmt::format("/shader: unknown shader {} (0 standard, 1 verletRope)", k);
        shader = ShaderKind::STANDARD;
        return false;
    }
    return true;
}

// `out` is reset to the defaults first, so a failed load leaves a plain white lit material and not
// the previous one. Its parameters are not touched.
bool Material::FromJson(const Json& j, Material& out, std::string& error) {
    out.color = Color(1.f, 1.f, 1.f, 1.f);
    out.shading = Shading::LIT;
    out.emission = 0.5f;
    out.doubleSided = false;
    out.shader = ShaderKind::STANDARD;
    if (!j.is_object()) {
        error = "(root): expected an object";
        return false;
    }
    const Json& copy = j;
    Material loaded;
    std::vector<JsonError> errors;
    if (!ReadFields(copy, loaded, "", errors)) {
        // Only the first error is reported, with the JSON pointer to its field in front.
        error = errors.empty() ? "unreadable material" : errors.front().pointer + ": " + errors.front().message;
        return false;
    }
    if (!loaded.OnLoaded(error)) return false;
    out.color = loaded.color;
    out.shading = loaded.shading;
    out.emission = loaded.emission;
    out.doubleSided = loaded.doubleSided;
    out.shader = loaded.shader;
    return true;
}

Material& Material::Default() {
    // One shared instance, handed out by mutable reference: a change made through it shows for
    // every user.
    static Material fallback;
    return fallback;
}

MaterialParameter& Material::Parameter(std::string_view name, MaterialParameter::Kind kind) {
    // Counts each set, even one that writes the value already there.
    ++propertyVersion;
    for (MaterialParameter& p : parameters)
        if (p.name == name) {
            // Setting a name again with another kind converts the entry: after SetFloat and then
            // SetVector on one name, GetFloat returns its fallback.
            p.kind = kind;
            return p;
        }
    MaterialParameter& p = parameters.emplace_back();
    p.name = name;
    p.kind = kind;
    return p;
}

const MaterialParameter* Material::FindParameter(std::string_view name) const {
    for (const MaterialParameter& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}

void Material::SetFloat(std::string_view name, float value) {
    Parameter(name, MaterialParameter::Kind::FLOAT).value = Vector4(value, 0.f, 0.f, 0.f);
}

float Material::GetFloat(std::string_view name, float fallback) const {
    const MaterialParameter* p = FindParameter(name);
    return p && p->kind == MaterialParameter::Kind::FLOAT ? p->value.x : fallback;
}

void Material::SetVector(std::string_view name, const Vector4& value) {
    Parameter(name, MaterialParameter::Kind::VECTOR).value = value;
}

Vector4 Material::GetVector(std::string_view name, const Vector4& fallback) const {
    const MaterialParameter* p = FindParameter(name);
    return p && p->kind == MaterialParameter::Kind::VECTOR ? p->value : fallback;
}

void Material::SetVectorArray(std::string_view name, std::span<const Vector4> values) {
    Parameter(name, MaterialParameter::Kind::VECTOR_ARRAY).array.assign(values.begin(), values.end());
}

std::span<const Vector4> Material::GetVectorArray(std::string_view name) const {
    const MaterialParameter* p = FindParameter(name);
    if (!p || p->kind != MaterialParameter::Kind::VECTOR_ARRAY) return {};
    // A view into the parameter's own storage, so setting that array again can leave it dangling.
    return p->array;
}

}  // namespace engine
