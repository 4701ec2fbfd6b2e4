#pragma once
// Desktop stand-in for the publisher, analytics and social SDKs that a phone build links.
//
// Every call becomes one JSON line appended to "analytics.jsonl" in the data folder and one
// information message in the log:
//
//   {"sdk":"publisher","event":"GameStarted","fields":{"levelNumber":"level_5"}}
//
// The API is deliberately generic (which SDK, an event name, ordered key/values); the game's
// bridge code decides what each of its calls sends. Lines are appended whole: a failed append
// leaves the earlier lines as they were, is logged at error level, and is not retried.
// Main thread only.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine::sdk {

inline constexpr std::string_view LOG_FILE = "analytics.jsonl";

/// One value sent with an event: nothing, a flag, an integer, a number or a text.
class Value {
public:
    enum class Kind { NONE, BOOL, INT, FLOAT, TEXT };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : kind(Kind::BOOL), boolValue(b) {}
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
    Value(T i) : kind(Kind::INT), intValue(static_cast<int64_t>(i)) {}
    Value(float f) : kind(Kind::FLOAT), floatValue(f), isSingle(true) {}
    Value(double d) : kind(Kind::FLOAT), floatValue(d) {}
    Value(const char* s) : kind(s ? Kind::TEXT : Kind::NONE), text(s ? s : "") {}
    Value(std::string_view s) : kind(Kind::TEXT), text(s) {}
    Value(std::string s) : kind(Kind::TEXT), text(std::move(s)) {}

    Kind GetKind() const { return kind; }
    bool AsBool() const { return boolValue; }
    int64_t AsInt() const { return intValue; }
    double AsFloat() const { return floatValue; }
    bool IsSingle() const { return isSingle; }  // came from a float: written with float precision
    const std::string& AsText() const { return text; }

private:
    Kind kind = Kind::NONE;
    bool boolValue = false;
    int64_t intValue = 0;
    double floatValue = 0.0;
    bool isSingle = false;
    std::string text;
};

using Field = std::pair<std::string_view, Value>;

/// Records one call of SDK `sdkName` ("publisher", "analytics", "social"). `fields` are written in
/// the order given. Returns false (after logging an error) when the line could not be appended.
bool Send(std::string_view sdkName, std::string_view event, std::span<const Field> fields);
inline bool Send(std::string_view sdkName, std::string_view event, std::initializer_list<Field> fields = {}) {
    return Send(sdkName, event, std::span<const Field>(fields.begin(), fields.size()));
}

/// The JSON line Send writes, without the line break (exposed for tests and tools).
std::string FormatLine(std::string_view sdkName, std::string_view event, std::span<const Field> fields);

}  // namespace engine::sdk
