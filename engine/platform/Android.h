#pragma once
// The bridge to the phone's Java classes: classes, static fields and methods reached by name,
// with Java's argument types, so that device code reads the same as it will on the phone:
//
//   int sdk = android::JavaClass("android.os.Build$VERSION").GetStatic<int>("SDK_INT");
//   android::JavaObject activity =
//       android::JavaClass(android::PLAYER_CLASS).GetStatic<android::JavaObject>("currentActivity");
//   android::JavaObject vibrator = activity.Call<android::JavaObject>("getSystemService", "vibrator");
//   vibrator.Call("vibrate", int64_t{25});
//
// Argument types map as Java sees them: bool -> boolean, 32-bit integers -> int, 64-bit integers
// -> long, float, double, texts -> String, std::vector<int64_t> -> long[], std::vector<int32_t>
// -> int[], JavaObject -> object (a null JavaObject is Java's null). Overloads are told apart by
// those types, as in Java, so `vibrate(25)` (an int) is not `vibrate(25L)`.
//
// Failures do what a Java exception would do to the caller's callback, without a crash: an unknown
// class, method or field, wrong argument types, a result of another type than asked, or an
// argument the method refuses is logged at error level and the call returns a default value
// (0, false, "", a null object).
//
// On the desktop the classes are stand-ins (AndroidDevice.h): the vibrator records every call and
// rumbles the first game controller, the build version and the system settings are settings.
// Main thread only.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace engine::android {

/// The engine's player class: its static field "currentActivity" is the running activity.
inline constexpr const char* PLAYER_CLASS = "org.tetherrace.engine.EnginePlayer";

class JavaInstance;
class JavaValue;

/// A reference to a Java object (or to nothing: Java's null).
class JavaObject {
public:
    JavaObject() = default;
    explicit JavaObject(std::shared_ptr<JavaInstance> instance_) : instance(std::move(instance_)) {}

    bool IsNull() const { return instance == nullptr; }
    /// "java.lang.Object"-style name, "" for null. A reference: calls name their owner on every
    /// call, in frames that must not allocate.
    const std::string& ClassName() const;
    JavaInstance* Instance() const { return instance.get(); }

    /// Calls the instance method `method`. R is void or one of the bridge's types.
    template <class R = void, class... A>
    R Call(std::string_view method, const A&... args) const;
    /// Reads the instance field `field`.
    template <class T>
    T Get(std::string_view field) const;

private:
    std::shared_ptr<JavaInstance> instance;
};

using JavaLongArray = std::vector<int64_t>;
using JavaIntArray = std::vector<int32_t>;

/// A value crossing the bridge, typed as Java types it. Empty is void or null.
class JavaValue {
public:
    using Storage = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string, JavaLongArray,
                                 JavaIntArray, JavaObject>;
    JavaValue() = default;
    template <class T>
        requires std::is_constructible_v<Storage, T&&>
    JavaValue(T&& v) : value(std::forward<T>(v)) {}

    template <class T> const T* Get() const { return std::get_if<T>(&value); }
    bool IsEmpty() const { return std::holds_alternative<std::monostate>(value); }
    /// The Java name of the value's type: "int", "long[]", "String", an object's class, "null".
    std::string TypeName() const;

private:
    Storage value;
};

/// One side of a Java class or object: what the desktop stand-ins implement. A class's statics
/// are the methods and fields of its class instance.
class JavaInstance {
public:
    explicit JavaInstance(std::string className_) : className(std::move(className_)) {}
    virtual ~JavaInstance() = default;
    const std::string& ClassName() const { return className; }

    /// Runs `method` with `args` into `result`. False with `error` (the text of the exception
    /// Java would throw) when there is no such method for these argument types or the arguments
    /// are refused.
    virtual bool Invoke(std::string_view method, std::span<const JavaValue> args, JavaValue& result, std::string& error);
    /// Reads `field` into `result`; false with `error` when there is none.
    virtual bool GetField(std::string_view field, JavaValue& result, std::string& error);
    /// For a class: false while the device does not have it (a class of a later SDK level).
    virtual bool IsAvailable() const { return true; }

private:
    std::string className;
};

/// A Java class found by its name ("android.os.Build$VERSION").
class JavaClass {
public:
    /// Looks the class up; an unknown class logs an error, and every use of it fails.
    explicit JavaClass(std::string_view name);

    bool IsValid() const { return statics != nullptr; }
    const std::string& Name() const { return name; }

    template <class R = void, class... A>
    R CallStatic(std::string_view method, const A&... args) const;
    template <class T>
    T GetStatic(std::string_view field) const;

private:
    std::string name;
    std::shared_ptr<JavaInstance> statics;
};

/// Makes `className` findable by JavaClass (replaces an earlier binding of that name).
void RegisterClass(std::shared_ptr<JavaInstance> statics);
/// Null when no class of that name exists (the stand-in device decides, e.g. by SDK level).
std::shared_ptr<JavaInstance> FindClass(std::string_view className);

// ---- implementation ------------------------------------------------------------------------

namespace detail {

template <class T> struct AlwaysFalse : std::false_type {};

template <class T>
JavaValue ToJava(const T& v) {
    if constexpr (std::is_same_v<T, bool>) return JavaValue(v);
    else if constexpr (std::is_integral_v<T> && sizeof(T) == 4) return JavaValue(static_cast<int32_t>(v));
    else if constexpr (std::is_integral_v<T> && sizeof(T) == 8) return JavaValue(static_cast<int64_t>(v));
    else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) return JavaValue(v);
    else if constexpr (std::is_convertible_v<const T&, std::string_view>) return JavaValue(std::string(std::string_view(v)));
    else if constexpr (std::is_same_v<T, JavaLongArray> || std::is_same_v<T, JavaIntArray> || std::is_same_v<T, JavaObject>)
        return JavaValue(v);
    else static_assert(AlwaysFalse<T>::value, "this C++ type has no Java counterpart on the bridge");
}

/// Calls and logs failures; false when the call failed (the error is logged).
bool Invoke(JavaInstance* target, const std::string& owner, std::string_view method, std::span<const JavaValue> args,
            JavaValue& result);
bool ReadField(JavaInstance* target, const std::string& owner, std::string_view field, JavaValue& result);
void ReportWrongResult(const std::string& owner, std::string_view member, const JavaValue& got, const char* wanted);

template <class S>
constexpr const char* JavaTypeName() {
    if constexpr (std::is_same_v<S, bool>) return "boolean";
    else if constexpr (std::is_same_v<S, int32_t>) return "int";
    else if constexpr (std::is_same_v<S, int64_t>) return "long";
    else if constexpr (std::is_same_v<S, float>) return "float";
    else if constexpr (std::is_same_v<S, double>) return "double";
    else if constexpr (std::is_same_v<S, std::string>) return "String";
    else if constexpr (std::is_same_v<S, JavaLongArray>) return "long[]";
    else if constexpr (std::is_same_v<S, JavaIntArray>) return "int[]";
    else return "object";
}

template <class R>
R FromJava(const JavaValue& v, const std::string& owner, std::string_view member) {
    if constexpr (std::is_void_v<R>) {
        return;
    } else {
        // The bridge's own type for R: int and long by size, the others as they are.
        using S = std::conditional_t<std::is_same_v<R, bool>, bool,
                  std::conditional_t<std::is_integral_v<R> && sizeof(R) == 4, int32_t,
                  std::conditional_t<std::is_integral_v<R> && sizeof(R) == 8, int64_t, R>>>;
        static_assert(std::is_constructible_v<JavaValue::Storage, S>, "this C++ type has no Java counterpart on the bridge");
        if constexpr (std::is_same_v<R, JavaObject>) {
            if (v.IsEmpty()) return JavaObject();  // Java's null
        }
        if (const S* s = v.Get<S>()) return static_cast<R>(*s);
        ReportWrongResult(owner, member, v, JavaTypeName<S>());
        return R{};
    }
}

}  // namespace detail

template <class R, class... A>
R JavaObject::Call(std::string_view method, const A&... args) const {
    const JavaValue list[sizeof...(A) + 1] = {detail::ToJava(args)...};
    JavaValue result;
    const std::string& owner = ClassName();
    if (!detail::Invoke(instance.get(), owner, method, std::span<const JavaValue>(list, sizeof...(A)), result)) {
        if constexpr (std::is_void_v<R>) return; else return R{};
    }
    return detail::FromJava<R>(result, owner, method);
}

template <class T>
T JavaObject::Get(std::string_view field) const {
    JavaValue result;
    const std::string& owner = ClassName();
    if (!detail::ReadField(instance.get(), owner, field, result)) return T{};
    return detail::FromJava<T>(result, owner, field);
}

template <class R, class... A>
R JavaClass::CallStatic(std::string_view method, const A&... args) const {
    const JavaValue list[sizeof...(A) + 1] = {detail::ToJava(args)...};
    JavaValue result;
    if (!detail::Invoke(statics.get(), name, method, std::span<const JavaValue>(list, sizeof...(A)), result)) {
        if constexpr (std::is_void_v<R>) return; else return R{};
    }
    return detail::FromJava<R>(result, name, method);
}

template <class T>
T JavaClass::GetStatic(std::string_view field) const {
    JavaValue result;
    if (!detail::ReadField(statics.get(), name, field, result)) return T{};
    return detail::FromJava<T>(result, name, field);
}

}  // namespace engine::android
