#pragma once
// A material: a colour and a way of shading, shared by pointer between renderers. Painting an
// object a different colour switches its renderers to another material object (all objects of
// one colour share one material); changing a material changes every renderer that uses it.
//
// Named parameters (floats, vectors and vector arrays) feed shaders that need more than the
// colour, such as the Verlet rope's: the renderer sets each uniform of the program that draws the
// material from the parameter of the same name. Setting them reuses storage: after the first call
// with a given size nothing is allocated.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Json.h"
#include "engine/core/Math.h"

namespace engine {

enum class Shading {
    LIT,       // sun, sky light and shadows
    UNLIT,     // flat colour
    EMISSIVE,  // glows: the colour brightened by `emission`, never shadowed
};

/// Which program draws the material.
enum class ShaderKind {
    STANDARD,     // meshes with normals and vertex colours
    VERLET_ROPE,  // vertices placed from the rope's points and width (see VerletRopeRenderer)
};

}  // namespace engine

template <>
struct engine::EnumNames<engine::Shading> {
    static constexpr std::pair<const char*, engine::Shading> VALUES[] = {
        {"lit", engine::Shading::LIT}, {"unlit", engine::Shading::UNLIT}, {"emissive", engine::Shading::EMISSIVE}};
};
template <>
struct engine::EnumNames<engine::ShaderKind> {
    static constexpr std::pair<const char*, engine::ShaderKind> VALUES[] = {
        {"standard", engine::ShaderKind::STANDARD}, {"verletRope", engine::ShaderKind::VERLET_ROPE}};
};

namespace engine {

/// The component-wise product of two colours: a material's colour under a renderer's tint.
inline Color Tint(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

/// A named input of a material's shader. The renderer sets the uniform of the same name in the
/// program that draws the material: a FLOAT a float uniform, a VECTOR a vec4, a VECTOR_ARRAY a
/// vec4 array (as many elements as both have).
struct MaterialParameter {
    enum class Kind { FLOAT, VECTOR, VECTOR_ARRAY };
    std::string name;
    Kind kind = Kind::FLOAT;
    Vector4 value{0.f};          // FLOAT: x; VECTOR: all four
    std::vector<Vector4> array;  // VECTOR_ARRAY
};

class Material : public Asset {
public:
    Color color{1.f, 1.f, 1.f, 1.f};  // alpha below 1 draws blended, after the opaque objects
    Shading shading = Shading::LIT;
    float emission = 0.5f;     // EMISSIVE: extra brightness, 0 = as bright as unlit
    bool doubleSided = false;  // draw back faces too (open meshes, ribbons)
    ShaderKind shader = ShaderKind::STANDARD;

    template <class V> void Visit(V& v) {
        v("color", color);
        v("shading", shading);
        v("emission", emission);
        v("doubleSided", doubleSided);
        v("shader", shader);
    }
    bool OnLoaded(std::string& error) override;

    bool IsTransparent() const { return color.a < 0.999f; }

    /// Reads {"color": "#RRGGBB" | [r,g,b(,a)], "shading": "lit"|"unlit"|"emissive"|0..2,
    /// "emission": n, "doubleSided": b, "shader": "standard"|"verletRope"|0..1}. Missing fields keep their defaults. On a bad field,
    /// `error` names it (JSON pointer and reason) and `out` is left as the default material.
    static bool FromJson(const Json& j, Material& out, std::string& error);
    /// The shared fallback: white, lit. Used when a renderer has no material or a load failed.
    static Material& Default();

    void SetFloat(std::string_view name, float value);
    /// The value, or `fallback` when no float of that name was set.
    float GetFloat(std::string_view name, float fallback = 0.f) const;
    void SetVector(std::string_view name, const Vector4& value);
    /// The value, or `fallback` when no vector of that name was set.
    Vector4 GetVector(std::string_view name, const Vector4& fallback = Vector4(0.f)) const;
    void SetVectorArray(std::string_view name, std::span<const Vector4> values);
    /// Empty when no vector array of that name was set.
    std::span<const Vector4> GetVectorArray(std::string_view name) const;
    /// The parameter named `name` (of any kind), or null. Setting a name again with another kind
    /// changes its kind.
    const MaterialParameter* FindParameter(std::string_view name) const;
    /// Grows whenever a parameter changes (lets the renderer skip uploads).
    unsigned PropertyVersion() const { return propertyVersion; }

private:
    MaterialParameter& Parameter(std::string_view name, MaterialParameter::Kind kind);
    std::vector<MaterialParameter> parameters;
    unsigned propertyVersion = 0;
};

}  // namespace engine
