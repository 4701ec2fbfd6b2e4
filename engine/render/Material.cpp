#include "engine/render/Material.h"

#include "engine/core/Log.h"

namespace engine {

bool Material::OnLoaded(std::string& error) {
    int s = static_cast<int>(shading);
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
    static Material fallback;
    return fallback;
}

void Material::SetFloat(std::string_view name, float value) {
    ++propertyVersion;
    for (FloatProperty& p : floats)
        if (p.name == name) {
            p.value = value;
            return;
        }
    floats.push_back({std::string(name), value});
}

float Material::GetFloat(std::string_view name, float fallback) const {
    for (const FloatProperty& p : floats)
        if (p.name == name) return p.value;
    return fallback;
}

void Material::SetVectorArray(std::string_view name, std::span<const Vector4> values) {
    ++propertyVersion;
    for (ArrayProperty& p : arrays)
        if (p.name == name) {
            p.values.assign(values.begin(), values.end());
            return;
        }
    arrays.push_back({std::string(name), std::vector<Vector4>(values.begin(), values.end())});
}

std::span<const Vector4> Material::GetVectorArray(std::string_view name) const {
    for (const ArrayProperty& p : arrays)
        if (p.name == name) return p.values;
    return {};
}

}  // namespace engine
