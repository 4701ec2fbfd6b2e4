#pragma once
// Reading and writing of field lists as JSON. A type lists its fields once:
//
//   template <class V> void Visit(V& v) { v("delay", delay); v("unscaledTime", unscaledTime); }
//
// JsonWriter writes the members in that order (ordered_json keeps it); JsonReader reads the
// members that are present and keeps the defaults of the others. Supported fields: bool,
// integers, floats, strings, enums (by their numbers), Vector2/3/4, Quaternion (array of 4, or of
// 3 Euler degrees), Color (array or "#RRGGBB[AA]"), std::vector of any of these, nested structs
// with a Visit, and Ref<T> ("#id" inside the same template or scene, or an asset path).
// Every error names the file and the JSON pointer of the bad value; reading never throws.
#include <nlohmann/json.hpp>

#include <cctype>
#include <concepts>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Reflect.h"

namespace engine {

using Json = nlohmann::ordered_json;

template <class T> struct IsOptionalT : std::false_type {};
template <class T> struct IsOptionalT<std::optional<T>> : std::true_type {};
template <class T> inline constexpr bool IS_OPTIONAL = IsOptionalT<T>::value;

/// Optional names of an enum's values, so designers may write "lit" where the number 0 would
/// do. Specialise with `static constexpr std::pair<const char*, E> VALUES[] = {...};`. Values are
/// still written as numbers (stored files keep their format).
template <class E>
struct EnumNames {
    static constexpr bool DEFINED = false;
};
template <class E>
concept NamedEnum = requires { EnumNames<E>::VALUES; };

/// Resolves references while reading (the asset database and the template loader provide it).
class JsonReadContext {
public:
    virtual ~JsonReadContext() = default;
    /// "#id" (without the '#') inside the template or scene being read; `wanted` is the field's
    /// target type. Null with `error` set when nothing fits.
    virtual Object* ResolveLocal(std::string_view id, const std::type_info& wanted, std::string& error) = 0;
    /// An asset path relative to the assets folder.
    virtual Object* ResolveAsset(std::string_view path, const std::type_info& wanted, std::string& error) = 0;

    /// Tells whether an object is of the field's target type (the reader's dynamic_cast), so a
    /// context can pick the first fitting component for a field of a base type (Ref<Collider>).
    using TypeTest = bool (*)(const Object&);
    template <class T> static bool Fits(const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; }
    /// The reader calls these; by default they ignore the test and use the two above.
    virtual Object* ResolveLocalOf(std::string_view id, const std::type_info& wanted, TypeTest /*fits*/, std::string& error) {
        return ResolveLocal(id, wanted, error);
    }
    virtual Object* ResolveAssetOf(std::string_view path, const std::type_info& wanted, TypeTest /*fits*/, std::string& error) {
        return ResolveAsset(path, wanted, error);
    }
};

/// Names references while writing.
class JsonWriteContext {
public:
    virtual ~JsonWriteContext() = default;
    /// "#id" or an asset path for `target`; empty when it cannot be named (written as null).
    virtual std::string NameOf(const Object& target) = 0;
};

/// One problem found while reading: file, JSON pointer and message.
struct JsonError {
    std::string file;
    std::string pointer;
    std::string message;
    std::string ToString() const;
};

/// Types that rebuild derived state after their fields were read: `bool OnAfterDeserialize(std::string& error)`
/// (false rejects the value with that message), and that refresh their fields before being
/// written: `void OnBeforeSerialize()`.
template <class T>
concept HasAfterDeserialize = requires(T& t, std::string& e) { { t.OnAfterDeserialize(e) } -> std::convertible_to<bool>; };
template <class T>
concept HasBeforeSerialize = requires(T& t) { t.OnBeforeSerialize(); };

class JsonReader {
public:
    JsonReader(const Json& node, std::string file, std::string pointer, JsonReadContext* context,
               std::vector<JsonError>* errors);

    /// Reads member `name` of the current node into `field` if present.
    template <class F>
    void operator()(const char* name, F& field) {
        if (!node.is_object()) return;
        auto it = node.find(name);
        if (it == node.end()) return;
        Read(*it, field, pointer + "/" + Escape(name));
    }

    /// Reads `j` (found at JSON pointer `ptr`) into `field`; false after logging an error.
    template <class F>
    bool Read(const Json& j, F& field, const std::string& ptr);

    void Error(const std::string& ptr, std::string message);
    const std::string& File() const { return file; }
    const std::string& Pointer() const { return pointer; }
    const Json& Node() const { return node; }
    JsonReadContext* Context() const { return context; }
    bool HadErrors() const { return errorCount > 0; }
    static std::string Escape(std::string_view key);

private:
    template <class T>
    bool ReadRef(const Json& j, Ref<T>& field, const std::string& ptr);
    /// An integer that `I` holds exactly: JSON integers and floats with no fraction. Anything
    /// beyond the type's range is an error, never wrapped or truncated (9223372036854775808
    /// is not -9223372036854775808, and 4294967296 is not 0).
    template <class I>
    bool ReadInteger(const Json& j, I& out, const std::string& ptr);
    bool ReadNumber(const Json& j, double& out, const std::string& ptr);
    /// A finite number that a float can hold (1e39 would turn into infinity).
    bool ReadFloat(const Json& j, float& out, const std::string& ptr);
    bool ReadFloats(const Json& j, float* out, int n, const std::string& ptr);

    const Json& node;
    std::string file;
    std::string pointer;
    JsonReadContext* context;
    std::vector<JsonError>* errors;
    int errorCount = 0;
};

class JsonWriter {
public:
    explicit JsonWriter(Json& out, JsonWriteContext* context = nullptr) : node(out), context(context) {
        if (!node.is_object()) node = Json::object();
    }
    template <class F>
    void operator()(const char* name, const F& field) { node[name] = Write(field); }

    template <class F>
    Json Write(const F& field);

private:
    Json& node;
    JsonWriteContext* context;
};

/// Shortest text that reads back as the same float, as a double (so 0.1f prints "0.1").
double FloatForJson(float v);

// ---- implementation ------------------------------------------------------------------------

template <class T>
bool JsonReader::ReadRef(const Json& j, Ref<T>& field, const std::string& ptr) {
    if (j.is_null()) { field = nullptr; return true; }
    if (!j.is_string()) { Error(ptr, "expected a reference (\"#id\" or an asset path) or null"); return false; }
    const std::string& s = j.get_ref<const std::string&>();
    if (s.empty()) { field = nullptr; return true; }
    if (!context) { Error(ptr, "references cannot be resolved here"); return false; }
    std::string err;
    Object* o = s[0] == '#' ? context->ResolveLocalOf(std::string_view(s).substr(1), typeid(T), &JsonReadContext::Fits<T>, err)
                            : context->ResolveAssetOf(s, typeid(T), &JsonReadContext::Fits<T>, err);
    if (!o) { Error(ptr, err.empty() ? "unresolved reference \"" + s + "\"" : err); return false; }
    T* t = dynamic_cast<T*>(o);
    if (!t) { Error(ptr, "reference \"" + s + "\" is not of the expected type"); return false; }
    field = t;
    return true;
}

template <class I>
bool JsonReader::ReadInteger(const Json& j, I& out, const std::string& ptr) {
    bool inRange = false;
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        inRange = std::in_range<I>(u);
        if (inRange) out = static_cast<I>(u);
    } else if (j.is_number_integer()) {
        const auto i = j.get<std::int64_t>();
        inRange = std::in_range<I>(i);
        if (inRange) out = static_cast<I>(i);
    } else if (j.is_number_float() && std::isfinite(j.get<double>()) && std::floor(j.get<double>()) == j.get<double>()) {
        // 2^63 and 2^64 are exact doubles: the bounds are tested as such, before any conversion.
        const double d = j.get<double>();
        if (d >= -9223372036854775808.0 && d < 0) {
            const auto i = static_cast<std::int64_t>(d);
            inRange = std::in_range<I>(i);
            if (inRange) out = static_cast<I>(i);
        } else if (d >= 0 && d < 18446744073709551616.0) {
            const auto u = static_cast<std::uint64_t>(d);
            inRange = std::in_range<I>(u);
            if (inRange) out = static_cast<I>(u);
        }
    } else {
        Error(ptr, "expected an integer");
        return false;
    }
    if (!inRange) Error(ptr, "integer out of range");
    return inRange;
}

template <class F>
bool JsonReader::Read(const Json& j, F& field, const std::string& ptr) {
    if constexpr (std::is_same_v<F, bool>) {
        if (!j.is_boolean()) { Error(ptr, "expected true or false"); return false; }
        field = j.get<bool>();
    } else if constexpr (std::is_enum_v<F>) {
        if constexpr (NamedEnum<F>) {
            if (j.is_string()) {
                const std::string& name = j.get_ref<const std::string&>();
                for (const auto& [n, value] : EnumNames<F>::VALUES)
                    if (name == n) { field = value; return true; }
                std::string known;
                for (const auto& [n, value] : EnumNames<F>::VALUES) known += (known.empty() ? "" : ", ") + std::string(n);
                Error(ptr, "unknown value \"" + name + "\" (expected one of: " + known + ")");
                return false;
            }
        }
        if (!j.is_number_integer()) {
            Error(ptr, NamedEnum<F> ? "expected a name or an integer (enum value)" : "expected an integer (enum value)");
            return false;
        }
        std::underlying_type_t<F> number{};
        if (!ReadInteger(j, number, ptr)) return false;
        field = static_cast<F>(number);
    } else if constexpr (std::is_same_v<F, char>) {
        static_assert(sizeof(F) == 0, "read a char field as a string or a small integer type");
    } else if constexpr (std::is_integral_v<F>) {
        return ReadInteger(j, field, ptr);
    } else if constexpr (std::is_same_v<F, float>) {
        return ReadFloat(j, field, ptr);
    } else if constexpr (std::is_floating_point_v<F>) {
        double d;
        if (!ReadNumber(j, d, ptr)) return false;
        field = static_cast<F>(d);
    } else if constexpr (std::is_same_v<F, std::string>) {
        if (!j.is_string()) { Error(ptr, "expected a string"); return false; }
        field = j.get<std::string>();
    } else if constexpr (std::is_same_v<F, Vector2>) {
        return ReadFloats(j, &field.x, 2, ptr);
    } else if constexpr (std::is_same_v<F, Vector3>) {
        return ReadFloats(j, &field.x, 3, ptr);
    } else if constexpr (std::is_same_v<F, Vector4>) {
        return ReadFloats(j, &field.x, 4, ptr);
    } else if constexpr (std::is_same_v<F, Quaternion>) {
        if (j.is_array() && j.size() == 3) {
            Vector3 e;
            if (!ReadFloats(j, &e.x, 3, ptr)) return false;
            field = math::Euler(e);
        } else {
            float q[4];
            if (!ReadFloats(j, q, 4, ptr)) return false;
            field = glm::normalize(Quaternion(q[3], q[0], q[1], q[2]));
        }
    } else if constexpr (std::is_same_v<F, Color>) {
        if (j.is_string()) {
            const std::string& s = j.get_ref<const std::string&>();
            unsigned v = 0;
            bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
            for (size_t i = 1; ok && i < s.size(); ++i) ok = std::isxdigit(static_cast<unsigned char>(s[i])) != 0;
            if (!ok) { Error(ptr, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\""); return false; }
            v = static_cast<unsigned>(std::stoul(s.substr(1), nullptr, 16));
            if (s.size() == 7) v = (v << 8) | 0xFFu;
            field = Color(((v >> 24) & 0xFF) / 255.f, ((v >> 16) & 0xFF) / 255.f, ((v >> 8) & 0xFF) / 255.f, (v & 0xFF) / 255.f);
        } else if (j.is_array() && j.size() == 3) {
            field.a = 1.f;
            return ReadFloats(j, &field.r, 3, ptr);
        } else {
            return ReadFloats(j, &field.r, 4, ptr);
        }
    } else if constexpr (IS_REF<F>) {
        return ReadRef(j, field, ptr);
    } else if constexpr (IS_OPTIONAL<F>) {
        if (j.is_null()) { field.reset(); return true; }
        typename F::value_type v{};
        if (!Read(j, v, ptr)) return false;
        field = std::move(v);
    } else if constexpr (IS_VECTOR<F>) {
        if (!j.is_array()) { Error(ptr, "expected an array"); return false; }
        F out;
        out.reserve(j.size());
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i) {
            typename F::value_type e{};
            if (Read(j[i], e, ptr + "/" + std::to_string(i))) out.push_back(std::move(e));
            else { ok = false; out.push_back(std::move(e)); }
        }
        field = std::move(out);
        return ok;
    } else if constexpr (VisitableWith<F, JsonReader>) {
        if (!j.is_object()) { Error(ptr, "expected an object"); return false; }
        int before = errorCount;
        JsonReader sub(j, file, ptr, context, errors);
        field.Visit(sub);
        errorCount += sub.errorCount;
        if constexpr (HasAfterDeserialize<F>) {
            std::string err;
            if (errorCount == before && !field.OnAfterDeserialize(err)) Error(ptr, err);
        }
        return errorCount == before;
    } else {
        static_assert(sizeof(F) == 0, "this field type cannot be read from JSON");
    }
    return true;
}

template <class F>
Json JsonWriter::Write(const F& field) {
    if constexpr (std::is_same_v<F, bool>) {
        return field;
    } else if constexpr (std::is_enum_v<F>) {
        return static_cast<std::underlying_type_t<F>>(field);
    } else if constexpr (std::is_integral_v<F>) {
        return field;
    } else if constexpr (std::is_same_v<F, float>) {
        return FloatForJson(field);
    } else if constexpr (std::is_floating_point_v<F>) {
        return static_cast<double>(field);
    } else if constexpr (std::is_same_v<F, std::string>) {
        return field;
    } else if constexpr (std::is_same_v<F, Vector2>) {
        return Json::array({FloatForJson(field.x), FloatForJson(field.y)});
    } else if constexpr (std::is_same_v<F, Vector3>) {
        return Json::array({FloatForJson(field.x), FloatForJson(field.y), FloatForJson(field.z)});
    } else if constexpr (std::is_same_v<F, Vector4>) {
        return Json::array({FloatForJson(field.x), FloatForJson(field.y), FloatForJson(field.z), FloatForJson(field.w)});
    } else if constexpr (std::is_same_v<F, Quaternion>) {
        return Json::array({FloatForJson(field.x), FloatForJson(field.y), FloatForJson(field.z), FloatForJson(field.w)});
    } else if constexpr (std::is_same_v<F, Color>) {
        return Json::array({FloatForJson(field.r), FloatForJson(field.g), FloatForJson(field.b), FloatForJson(field.a)});
    } else if constexpr (IS_OPTIONAL<F>) {
        return field ? Write(*field) : Json(nullptr);
    } else if constexpr (IS_REF<F>) {
        Object* o = field.GetObject();
        if (!o || !context) return nullptr;
        std::string name = context->NameOf(*o);
        return name.empty() ? Json(nullptr) : Json(name);
    } else if constexpr (IS_VECTOR<F>) {
        Json arr = Json::array();
        for (const auto& e : field) {
            if constexpr (std::is_same_v<F, std::vector<bool>>) arr.push_back(static_cast<bool>(e));
            else arr.push_back(Write(e));
        }
        return arr;
    } else if constexpr (VisitableWith<F, JsonWriter>) {
        Json obj = Json::object();
        JsonWriter sub(obj, context);
        if constexpr (HasBeforeSerialize<F>) const_cast<F&>(field).OnBeforeSerialize();
        const_cast<F&>(field).Visit(sub);
        return obj;
    } else {
        static_assert(sizeof(F) == 0, "this field type cannot be written as JSON");
    }
}

/// Reads every field of `object` from `node` (a whole record).
template <class T>
bool ReadFields(const Json& node, T& object, const std::string& file, std::vector<JsonError>& errors,
                JsonReadContext* context = nullptr, const std::string& pointer = "") {
    JsonReader r(node, file, pointer, context, &errors);
    if (!node.is_object()) {
        r.Error(pointer, "expected an object");
        return false;
    }
    object.Visit(r);
    if constexpr (HasAfterDeserialize<T>) {
        std::string err;
        if (!r.HadErrors() && !object.OnAfterDeserialize(err)) r.Error(pointer, err);
    }
    return !r.HadErrors();
}

/// Writes every field of `object` as a JSON object, in declaration order.
template <class T>
Json WriteFields(const T& object, JsonWriteContext* context = nullptr) {
    Json out = Json::object();
    JsonWriter w(out, context);
    if constexpr (HasBeforeSerialize<T>) const_cast<T&>(object).OnBeforeSerialize();
    const_cast<T&>(object).Visit(w);
    return out;
}

}  // namespace engine
