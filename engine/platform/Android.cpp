/*
 * Routes Java calls made by name to JavaInstance objects held in one process-wide registry.
 * FindClass has the desktop classes registered on its first use and hands a JavaClass its statics.
 * The header's call templates then pass through detail::Invoke or ReadField, which turn a null
 * target or a refused call into an error log and false, and the template answers false with a
 * default value.
 */
#include "engine/platform/Android.h"

#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/platform/AndroidDevice.h"

namespace engine::android {

namespace {

struct Registry {
    std::unordered_map<std::string, std::shared_ptr<JavaInstance>> classes;
    bool desktopRegistered = false;
};

Registry& GetRegistry() {
    static Registry r;
    return r;
}

// Calling vibrate with an int64_t gives "vibrate(long)"; the types are spelled out because they
// tell overloads apart.
std::string Signature(std::string_view method, std::span<const JavaValue> args) {
    std::string s(method);
    s += '(';
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) s += ", ";
        s += args[i].TypeName();
    }
    s += ')';
    return s;
}

}  // namespace

const std::string& JavaObject::ClassName() const {
    // Handed out by reference for a null object, so it has to outlive the call.
    static const std::string none;
    return instance ? instance->ClassName() : none;
}

std::string JavaValue::TypeName() const {
    struct Namer {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool) const { return "boolean"; }
        std::string operator()(int32_t) const { return "int"; }
        std::string operator()(int64_t) const { return "long"; }
        std::string operator()(float) const { return "float"; }
        std::string operator()(double) const { return "double"; }
        std::string operator()(const std::string&) const { return "String"; }
        std::string operator()(const JavaLongArray&) const { return "long[]"; }
        std::string operator()(const JavaIntArray&) const { return "int[]"; }
        std::string operator()(const JavaObject& o) const { return o.IsNull() ? "null" : o.ClassName(); }
    };
    return std::visit(Namer{}, value);
}

// The base class knows no methods: it fails with the signature asked for and leaves the result
// untouched.
bool JavaInstance::Invoke(std::string_view method, std::span<const JavaValue> args, JavaValue&, std::string& error) {
    error = "NoSuchMethodError: " + className + "." + Signature(method, args);
    return false;
}

bool JavaInstance::GetField(std::string_view field, JavaValue&, std::string& error) {
    error = "NoSuchFieldError: " + className + "." + std::string(field);
    return false;
}

void RegisterClass(std::shared_ptr<JavaInstance> statics) {
    if (!statics) return;
    std::string name = statics->ClassName();
    // Replaces an earlier entry of that name, but a JavaClass made before keeps its shared_ptr to
    // the old one.
    GetRegistry().classes[name] = std::move(statics);
}

std::shared_ptr<JavaInstance> FindClass(std::string_view className) {
    Registry& r = GetRegistry();
    if (!r.desktopRegistered) {
        // Set before the call, so a FindClass made during registration does not start it again.
        r.desktopRegistered = true;
        RegisterDesktopClasses();
    }
    auto it = r.classes.find(std::string(className));
    if (it == r.classes.end()) return nullptr;
    // Asked at each lookup, so the answer may change after registration; a JavaClass already
    // holding the instance does not ask again.
    if (!it->second->IsAvailable()) return nullptr;
    return it->second;
}

JavaClass::JavaClass(std::string_view name_) : name(name_), statics(FindClass(name_)) {
    if (!statics) Log::Error("android: ClassNotFoundException: {}", name);
}

namespace detail {

bool Invoke(JavaInstance* target, const std::string& owner, std::string_view method, std::span<const JavaValue> args,
            JavaValue& result) {
    // An empty owner stands for a null JavaObject; a JavaClass that was not found still passes its
    // name.
    if (!target) {
        Log::Error("android: NullPointerException: {} called on {}", Signature(method, args),
                   owner.empty() ? std::string("a null object") : "missing class " + owner);
        return false;
    }
    std::string error;
    if (!target->Invoke(method, args, result, error)) {
        Log::Error("android: {}", error);
        return false;
    }
    return true;
}

bool ReadField(JavaInstance* target, const std::string& owner, std::string_view field, JavaValue& result) {
    if (!target) {
        Log::Error("android: NullPointerException: field {} read on {}", field,
                   owner.empty() ? std::string("a null object") : "missing class " + owner);
        return false;
    }
    std::string error;
    if (!target->GetField(field, result, error)) {
        Log::Error("android: {}", error);
        return false;
    }
    return true;
}

// FromJava wants an exact type match without widening: if SDK_INT holds an int, reading it as
// int64_t logs "gives int, not long".
void ReportWrongResult(const std::string& owner, std::string_view member, const JavaValue& got, const char* wanted) {
    Log::Error("android: {}.{} gives {}, not {}", owner, member, got.TypeName(), wanted);
}

}  // namespace detail

}  // namespace engine::android
